/*
 * Sets up a plan session with a voucher, a booking, symbols and cost bearers, and gives tests the
 * means to fill its tables, run the export and read the file it wrote. A test first adds plan
 * records, cross cells, positions, voucher lines or totals, then exports, then compares lines,
 * sections or single values of the file. The helpers work on the one session and booking made in
 * SetUp. Some read the current level at the moment of the call, so a test has to change the level
 * before calling them.
 */
#pragma once
// A plan session on a copy of the demonstration data folder with one voucher
// and one booking, for the hand-over answer file and the laboratory import.
// The catalogue gets a few symbols and export-map rows of the test's own
// (codes starting with "X"), so every expected code is visible in the test.
#include "tests/programsupport/PlanFixture.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/PlanungExport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

inline QString X(const char* Text)
{
    return QString::fromUtf8(Text);
}

class ExportSession : public RecordingSession {};

class ExportTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    ExportSession* Z = nullptr;
    // Key of the booking made in SetUp; Satz and Kreuz write it into their records to tie them to
    // it.
    int Buchung = 0;
    bool DsWinVorher = false;
    QStringList Uebergaben;     // the laboratory hand-overs asked for
    bool UebergabeEcht = false;  // and also carried out
    QString DsWinPfadVorher;

    // Symbols of the test: counter and code; export-map rows by code.
    static constexpr int SymKrone = 9001, SymBefund = 9002, SymBasis = 9003, SymBruecke = 9004;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        // This flag and the path below are global and outlive the test, so they are saved before
        // anything changes them and put back in TearDown.
        DsWinVorher = DsWinVorhanden;
        DsWinPfadVorher = Settings.DsWinPfad;
        DsWinVorhanden = false;
        Z = &EigeneSitzungOeffnen<ExportSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(X("AufNummer")).SetAsString(X("A-4711"));
        H->tblBelege.FieldByName(X("PatAnteil")).SetAsFloat(50);
        H->tblBelege.FieldByName(X("Punktwert")).SetAsFloat(0.9);
        H->tblBelege.FieldByName(X("MwSt_Satz")).SetAsFloat(7);
        H->tblBelege.Post();
        Buchung = AppendBooking(X("Erika Muster"), X("Krone"), 0, 1);
        Buchungsfeld("FremdNr", X("P-17"));
        Buchungsfeld("KoTr", 0);
        Buchungsfeld("KoTrPrivat", 1);
        Buchungsfeld("KoTrPraxis", 0);
        Buchungsfeld("KoTrPraxisPrivat", 1);
        Buchungsfeld("BelegReferenz", 777);
        Z->UebergabeExportDatei = QDir(DataDir()).filePath(X("Planung/Planung.exp"));
        Z->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
        // Plan records hold the counter, not the code: Satz with SymKrone stores 9001, which the
        // catalogue row made here ties to XK.
        for (const auto& [Counter, Code] :
             {std::pair{SymKrone, "XK"}, std::pair{SymBefund, "XB"}, std::pair{SymBasis, "KBPX"},
              std::pair{SymBruecke, "XBR"}})
            Anhaengen(X("VozevaRaved"), X("GZSJumSym.DB"), {{X("Counter"), Counter}, {X("Planung"), X(Code)}});
        // After the symbol come the codes for the columns Befund, Kasse and Privat: XK has no
        // findings code, XK as Kasse and xk as Privat.
        Karte("XK", "", "XK", "xk");
        Karte("XB", "xb", "", "");
        Karte("XBR", "", "XBR", "");
        Karte("KBPX", "", "KBPX", "kbpx");
        // Cost bearers: 90 statutory, 91 private, in both tables.
        for (const char* Tabelle : {"GZSKoTr.db", "ZaGZSKoTr.db"})
            for (const auto& [Counter, Privat] : {std::pair{90, false}, std::pair{91, true}})
                Anhaengen(X("Daruze"), X(Tabelle),
                          {{X("Counter"), Counter}, {X("Kostentraeger"), X("T")}, {X("Privat"), Privat}});
        // Drops the calls recorded during the set-up, so a test sees only its own.
        Calls.clear();
    }
    void TearDown() override
    {
        DsWinVorhanden = DsWinVorher;
        Settings.DsWinPfad = DsWinPfadVorher;
        PlanSessionTest::TearDown();
    }

    QString Datei() const { return Z->UebergabeExportDatei; }

    static void Karte(const char* Symbol, const char* Befund, const char* Kasse, const char* Privat)
    {
        Anhaengen(X("Daruze"), X("GZSEXPORT.DB"),
                  {{X("Symbol"), X(Symbol)}, {X("Befund"), X(Befund)}, {X("Kasse"), X(Kasse)},
                   {X("Privat"), X(Privat)}});
    }

    // A plan record of the booking in a row (ZahnIndex) of the tooth.
    void Satz(int Ebene, int Zahn, int Zeile, int Symbol, const char* Export = "", const char* ExportKasse = "",
              int KoTr = 90, int KoTrPraxis = 90, int Jumbo = 0)
    {
        // Zeile goes into both ZahnIndex and Gruppe. Satz(1, 14, 2, SymKrone) writes level 1,
        // tooth 14, index and group 2, symbol 9001, and 90 for both cost bearers.
        Anhaengen(X("Daruze"), X("GZSPlanung.db"),
                  {{X("Buchung"), Buchung}, {X("PlanungNr"), Ebene}, {X("Zahn"), Zahn}, {X("ZahnIndex"), Zeile},
                   {X("Planung"), Symbol}, {X("Jumbo"), Jumbo}, {X("Gruppe"), Zeile}, {X("Export"), X(Export)},
                   {X("ExportKasse"), X(ExportKasse)}, {X("KoTr"), KoTr}, {X("KoTrPraxis"), KoTrPraxis}});
    }

    // The tooth-cross row of the current level: field -> code.
    void Kreuz(const QList<std::pair<const char*, const char*>>& Zellen)
    {
        // Takes the session's current level, where Satz is told its level. Each call appends a new
        // row, so the cells of one level belong in one call.
        Felder F{{X("Buchung"), Buchung}, {X("PlanungNr"), Z->AktuelleEbene()}};
        for (const auto& [Feld, Code] : Zellen)
            F.append(std::pair<QString, QVariant>(X(Feld), X(Code)));
        Anhaengen(X("Daruze"), X("GZSKreuz.DB"), F);
    }


    // A practice position of the costing's table.
    void Position(const char* Nummer, double Menge, double WertKasse, double WertPrivat, int KoTr = 0,
                  double Punkte = 0, double Faktor = 0)
    {
        TTempTable& T = Z->tblTZaPos;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(X("PlanungNr")).SetAsInteger(Z->AktuelleEbene());
        T.FieldByName(X("Liste")).SetAsInteger(1);
        T.FieldByName(X("Nummer")).SetAsString(X(Nummer));
        T.FieldByName(X("KoTr")).SetAsInteger(KoTr);
        T.FieldByName(X("Menge")).SetAsFloat(Menge);
        T.FieldByName(X("WertKasse")).SetAsFloat(WertKasse);
        T.FieldByName(X("WertPrivat")).SetAsFloat(WertPrivat);
        T.FieldByName(X("Punkte")).SetAsFloat(Punkte);
        T.FieldByName(X("Faktor")).SetAsFloat(Faktor);
        T.FieldByName(X("Zaehne")).SetAsString(X("14,16"));
        T.Post();
    }

    // A voucher line of the host and, when Eigenlabor is given, its article.
    void Zeile(const char* Nummer, const char* Text, double Menge, double Preis, int Typ = 0, int Sonder = 0,
               int Abteilung = 1, const char* Eigenlabor = "N", int PrGruppe = 0)
    {
        TTempTable& T = H->tblBTZeilen;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(X("Liste")).SetAsInteger(97);
        T.FieldByName(X("LNummer")).SetAsString(X(Nummer));
        T.FieldByName(X("Bezeichnung")).SetAsString(X(Text));
        T.FieldByName(X("Menge")).SetAsFloat(Menge);
        T.FieldByName(X("Preis")).SetAsFloat(Preis);
        T.FieldByName(X("Typ")).SetAsInteger(Typ);
        T.FieldByName(X("Sonder")).SetAsInteger(Sonder);
        T.FieldByName(X("Abteilung")).SetAsInteger(Abteilung);
        T.FieldByName(X("PrGruppe")).SetAsInteger(PrGruppe);
        T.Post();
        // The article shares list 97 and the number with the line, which ties the two. nullptr
        // leaves the article out, for a line without one or for a further line with a number
        // already entered.
        if (Eigenlabor)
            Anhaengen(X("Daruze"), X("ARTIKEL.DB"),
                      {{X("Liste"), 97}, {X("Nummer"), X(Nummer)}, {X("Bezeichnung"), X(Text)},
                       {X("Eigenlabor"), X(Eigenlabor)}});
    }

    void Summen(double Festzuschuss, double PatAnteil)
    {
        TTempTable& T = Z->TtblSummen;
        if (!T.Active())
            T.Open();
        // Keeps the table at one record: the first call appends it, a later one overwrites it.
        // After Summen(100, 20) and Summen(120, 0) there is one row with 120 and 0.
        if (T.IsEmpty())
            T.Append();
        else
            T.Edit();
        T.FieldByName(X("Festzuschuss")).SetAsFloat(Festzuschuss);
        T.FieldByName(X("PatAnteil")).SetAsFloat(PatAnteil);
        T.Post();
    }

    // An export whose laboratory hand-overs the test sees.
    void Konfigurieren(TPlanungExport& E)
    {
        // The original function is copied before it is replaced, and the lambda holds that copy;
        // calling the member instead would recurse without end. The lambda also holds this, so E
        // must not be used after the fixture is gone.
        auto Echt = E.LaborleistungUebergeben;
        E.LaborleistungUebergeben = [this, Echt](const QString& Nummer, const QString& Text, const QString& Code,
                                                 double Preis, bool Material, int Gruppe, int PreisGruppe) {
            // Noted even when nothing is carried out. For example 0010, Krone, XK, 12.5, false, 1,
            // 0 becomes "0010|Krone|XK|12.5|0|1|0".
            Uebergaben << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                              .arg(Nummer, Text, Code)
                              .arg(Preis)
                              .arg(int(Material))
                              .arg(Gruppe)
                              .arg(PreisGruppe);
            if (UebergabeEcht)
                Echt(Nummer, Text, Code, Preis, Material, Gruppe, PreisGruppe);
        };
    }
    void Exportieren()
    {
        TPlanungExport E(*Z);
        Konfigurieren(E);
        E.PlanungExportieren();
    }

    // The file's lines (CR LF split), as bytes in code page 1252 decoded.
    QStringList Zeilen() const
    {
        QFile F(Datei());
        if (!F.open(QIODevice::ReadOnly))
            return {};
        const QByteArray B = F.readAll();
        QStringList L = QString::fromLatin1(B).split(X("\r\n"));
        // The CR LF after the last line leaves an empty piece at the end, which is dropped: two
        // ended lines split into three pieces and give two. An empty file therefore gives an empty
        // list, just like a missing one.
        if (!L.isEmpty() && L.last().isEmpty())
            L.removeLast();
        return L;
    }
    // The lines of one section, without its header.
    QStringList Abschnitt(const char* Name) const
    {
        QStringList L;
        bool Drin = false;
        for (const QString& Z_ : Zeilen()) {
            if (Z_.startsWith(QLatin1Char('['))) {
                // Each header switches the flag on or off, so a section ends at the next header.
                // The name must match in full and in case; a section that occurs twice gives the
                // lines of both.
                Drin = Z_ == X("[") + X(Name) + X("]");
                continue;
            }
            if (Drin)
                L << Z_;
        }
        return L;
    }
    QString Wert(const char* Sektion, const char* Key) const
    {
        // The default text tells a missing key or file from a key written with an empty value.
        return TIniFile(Datei()).ReadString(X(Sektion), X(Key), X("<fehlt>"));
    }
};
