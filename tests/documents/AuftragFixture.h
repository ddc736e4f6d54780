#pragma once
// The order file tests: the import fixture's session and host with the order
// folder and the practice system's folder inside the test's tree, symbols of
// the test's own with export codes, pictures made by the test, and helpers
// that read tables, ini files and containers back.
#include "tests/documents/ImportFixture.h"

#include "core/TSettings.h"
#include "documents/Auftrag.h"
#include "documents/AuftragEmpfang.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "patients/Austausch.h"
#include "patients/AustauschBilder.h"
#include "plan/PlanCursor.h"
#include "platform/os/TIniFile.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>

// The session of the receiving tests: the new-plan button, the laboratory
// switch and its display are recorded only.
class AuftragSession : public RecordingSession {
public:
    QStringList Aufrufe;
    // The plan shown stands for the new one, noted as it starts.
    void btnNeuePlanungClick() override
    {
        Aufrufe << QStringLiteral("btnNeuePlanungClick");
        StandMerken();
    }
    void LaborAnzeigen() override { Aufrufe << QStringLiteral("LaborAnzeigen"); }
    void LaborWechseln(const QString& Labor) override { Aufrufe << QStringLiteral("LaborWechseln(") + Labor + QLatin1Char(')'); }
};

class AuftragTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    AuftragSession* Z = nullptr;
    int Buchung = 0;
    // Symbols of the test with their export codes.
    static constexpr int SymA = 9101, SymB = 9102, SymC = 9103, SymD = 9104, SymE = 9105;
    bool DsWinVorher = false;
    QString DsWinPfadVorher;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<AuftragSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(50);
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(0.9);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        DsWinVorher = DsWinVorhanden;
        DsWinPfadVorher = Settings.DsWinPfad;
        DsWinVorhanden = false;
        Settings.AuftragPfad = Tree.Path(S("Auftrag"));
        Settings.DsWinPfad = Tree.Path(S("dswin"));
        QDir().mkpath(Settings.AuftragPfad);
        QDir().mkpath(QDir(DataDir()).filePath(S("Photos")));
        for (const auto& [Counter, Export] : {std::pair{SymA, "XA"}, std::pair{SymB, "XB"}, std::pair{SymC, "XC"},
                                              std::pair{SymD, "XD"}, std::pair{SymE, "XE"}})
            Anhaengen(S("VozevaRaved"), S("GZSJumSym.DB"),
                      {{S("Counter"), Counter}, {S("Planung"), S(Export)}, {S("PlanungExport"), S(Export)}});
        if (!H->tblTTermine.Active())
            H->tblTTermine.Open();
        Calls.clear();
    }
    void TearDown() override
    {
        DsWinVorhanden = DsWinVorher;
        Settings.DsWinPfad = DsWinPfadVorher;
        SetClockForTests(0);
        TAuftragEmpfang::SeiteUmwandeln = [](const QString& Jpeg, const QString& Emf) { JpegToMetafile(Jpeg, Emf); };
        PlanSessionTest::TearDown();
    }

    QString Ordner(const char* Name = nullptr) const
    {
        return Name ? QDir(Settings.AuftragPfad).filePath(S(Name)) : Settings.AuftragPfad;
    }

    // A plan record of a booking, every field the order file carries set.
    void Satz(int B, int Ebene, int Zahn, int Index, int Symbol, int Jumbo, bool Schalter = false)
    {
        Anhaengen(S("Daruze"), S("GZSPlanung.db"),
                  {{S("Buchung"), B}, {S("PlanungNr"), Ebene}, {S("Zahn"), Zahn}, {S("ZahnIndex"), Index},
                   {S("Planung"), Symbol}, {S("Jumbo"), Jumbo}, {S("Gruppe"), Index + 2}, {S("Funktion"), Schalter},
                   {S("Aest"), !Schalter}, {S("Zaehne"), Schalter}, {S("Gold"), true}, {S("Fertigteile"), false},
                   {S("KoTr"), 3}, {S("KoTrPraxis"), 4}, {S("Teleskop"), Index % 2}, {S("TeleskopPrivat"), 1},
                   {S("Export"), S("X") + QChar('A' + Symbol - SymA)}, {S("Defekt"), 0}});
    }

    // The plan records of a booking: level|tooth|row|symbol|jumbo|the other fields.
    static QStringList PlanSaetze(int B)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.SetIndexFieldNames(S("Buchung;PlanungNr;Zahn;ZahnIndex"));
        T.Open();
        T.SetRange({B}, {B});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList W;
            for (const char* F : {"PlanungNr", "Zahn", "ZahnIndex", "Planung", "Jumbo", "Gruppe", "Funktion", "Aest",
                                  "Zaehne", "Gold", "Fertigteile", "KoTr", "KoTrPraxis", "Teleskop", "TeleskopPrivat",
                                  "Export"})
                W << T.FieldByName(S(F)).AsString();
            L << W.join(QLatin1Char('|'));
        }
        return L;
    }

    // Rows of a table of a booking, the named fields joined.
    static QStringList Zeilen(const char* Tabelle, const char* Schluessel, int B, const QList<const char*>& Felder)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S(Tabelle));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(S(Schluessel)).AsInteger() != B)
                continue;
            QStringList W;
            for (const char* F : Felder)
                W << T.FieldByName(S(F)).AsString();
            L << W.join(QLatin1Char('|'));
        }
        L.sort();
        return L;
    }

    // A picture of one colour as the program stores it (".cmp").
    static void BildAnlegen(const QString& Cmp, const QColor& Farbe, int Breite = 24, int Hoehe = 16)
    {
        QImage Bild(Breite, Hoehe, QImage::Format_RGB888);
        Bild.fill(Farbe);
        const QString Bmp = Cmp + S(".bmp");
        ASSERT_TRUE(Bild.save(Bmp, "BMP"));
        CopyIntoLead(Bmp, Cmp, 24, 0);
        QFile::remove(Bmp);
        ASSERT_TRUE(QFileInfo(Cmp).isFile());
    }
    // A JPEG of one colour.
    static void JpegAnlegen(const QString& Jpg, const QColor& Farbe)
    {
        QImage Bild(32, 20, QImage::Format_RGB888);
        Bild.fill(Farbe);
        const QString Bmp = Jpg + S(".bmp");
        ASSERT_TRUE(Bild.save(Bmp, "BMP"));
        BitmapToJpeg(Bmp, Jpg, 100);
        QFile::remove(Bmp);
    }
    // The picture of a stored ".cmp" file.
    static QImage CmpBild(const QString& Cmp)
    {
        const QString Bmp = Cmp + S(".lesen.bmp");
        CopyIntoBMP(Cmp, Bmp, 24);
        QImage Bild(Bmp);
        QFile::remove(Bmp);
        return Bild;
    }
    static bool Aehnlich(const QColor& A, const QColor& B)
    {
        return std::abs(A.red() - B.red()) < 12 && std::abs(A.green() - B.green()) < 12 &&
               std::abs(A.blue() - B.blue()) < 12;
    }
    QString PhotoDatei(int B, int Nr) const
    {
        return QDir(DataDir()).filePath(QStringLiteral("Photos/Photo%1_%2.cmp").arg(B).arg(Nr));
    }

    // An ini file of the test: sections with keys in the order given.
    using Abschnitte = QList<std::pair<QString, QList<std::pair<QString, QString>>>>;
    static void IniSchreiben(const QString& Datei, const Abschnitte& Inhalt)
    {
        QFile::remove(Datei);
        TIniFile Ini(Datei);
        Ini.BeginUpdate();
        for (const auto& [Abschnitt, Werte] : Inhalt)
            for (const auto& [Schluessel, Wert] : Werte)
                Ini.WriteString(Abschnitt, Schluessel, Wert);
        Ini.EndUpdate();
    }
    // A container of the test: the ini and the attachments, packed.
    static void ContainerAnlegen(const QString& Container, const QString& Ini, const QStringList& Anhaenge)
    {
        ASSERT_TRUE(PackContainer(Ini, Anhaenge, Container));
        QFile::remove(Ini);
        for (const QString& A : Anhaenge)
            QFile::remove(A);
    }

    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        TTable& B = Z->tblBuchung;
        if (!InBearbeitung(B))
            B.Edit();
        B.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        B.Post();
    }
    QVariant Buchungswert(const char* Feld) { return Z->tblBuchung.FieldByName(QLatin1String(Feld)).Value(); }
    QVariant Belegwert(const char* Feld) { return H->tblBelege.FieldByName(QLatin1String(Feld)).Value(); }
    void Belegfeld(const char* Feld, const QVariant& Wert)
    {
        TTable& B = H->tblBelege;
        if (!InBearbeitung(B))
            B.Edit();
        B.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        B.Post();
    }
    void Termin(const QString& Text, TDateTime Aus)
    {
        TTable& T = H->tblTTermine;
        T.Append();
        T.FieldByName(S("Bemerkung")).SetAsString(Text);
        T.FieldByName(S("KundeAus")).SetAsDateTime(Aus);
        T.Post();
    }
    // Files of a folder, sorted.
    static QStringList Dateien(const QString& Ordner_)
    {
        QStringList L = QDir(Ordner_).entryList(QDir::Files);
        L.sort();
        return L;
    }
};
