/*
 * Writes the plan of the current booking into a sectioned key and value file that another program
 * takes over. PlanungExportieren clears the old file, brings the tooth cross up and hands a fresh
 * file to Schreiben, which runs the section writers in turn. The practice and laboratory writers
 * add up the totals held in the object while they list their lines, and the cost section is worked
 * out from these totals, so it has to come last. The rows come from the session's and main
 * window's tables and from cursors opened here; shared tables that are walked get their position
 * back afterwards.
 */
#include "documents/PlanungExport.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "documents/KuerzelSchreibweise.h"
#include "documents/LaborImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <map>
#include <optional>

namespace {

// Decodes as UTF-8 because the message texts below contain umlauts.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString Daruze = S("Daruze");
const QString VozevaRaved = S("VozevaRaved");
// The key arrays in Satz and ErsterSatz follow this field order; change one and the others must
// change with it.
const QString ZahnIndexOrdnung = S("Buchung;PlanungNr;Zahn;ZahnIndex");
const QString Anzahl = S("Anzahl");

// A cursor of its own on a table, so the screen's cursors keep their place.
void Cursor(TTable& T, const QString& Datenbank, const char* Tabelle, const QString& Index)
{
    T.SetDatabaseName(Datenbank);
    T.SetTableName(S(Tabelle));
    if (!Index.isEmpty())
        T.SetIndexFieldNames(Index);
    T.Open();
}

// A missing field reads as empty text, and as 0 in the two numeric readers below, so a caller
// can't tell it from a blank one.
QString Text(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(S(Feld));
    return F ? F->AsString() : QString();
}

double Zahl(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(S(Feld));
    return F ? F->AsFloat() : 0.0;
}

int Ganz(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(S(Feld));
    return F ? F->AsInteger() : 0;
}

QString Geld(double Wert)
{
    return FormatFloat(S("0.00"), Wert);
}

// Symbols whose code starts with one of these prefixes are kept out of PLANUNG and KASSENPLANUNG.
// The test respects case: "KBP1" is caught, "kbp1" is not.
bool Basissymbol(const QString& Planung)
{
    for (const char* Anfang : {"_", "MG", "GP", "TA", "AB", "KBP"})
        if (Planung.startsWith(S(Anfang)))
            return true;
    return false;
}

// The catalogue and plan look-ups of the tooth sections.
struct TNachschlag {
    // Each look-up moves a cursor that later look-ups share, so a value has to be read before the
    // next call on the same table. Symbole and SymboleNachCode are the same table opened twice,
    // once keyed by counter and once by code.
    TTable Planung, Symbole, SymboleNachCode, Karte, Uebersetzung, LaborKoTr, PraxisKoTr;
    int Buchung = 0;

    explicit TNachschlag(int B) : Buchung(B)
    {
        Cursor(Planung, Daruze, "GZSPlanung.db", ZahnIndexOrdnung);
        Cursor(Symbole, VozevaRaved, "GZSJumSym.DB", S("Counter"));
        Cursor(SymboleNachCode, VozevaRaved, "GZSJumSym.DB", S("Planung"));
        Cursor(Karte, Daruze, "GZSEXPORT.DB", S("Symbol"));
        Cursor(Uebersetzung, Daruze, "GZSTRANSLATE.DB", S("JumboCounterRef"));
        Cursor(LaborKoTr, Daruze, "GZSKoTr.db", S("Counter"));
        Cursor(PraxisKoTr, Daruze, "ZaGZSKoTr.db", S("Counter"));
    }

    // The plan record of the level on the tooth in the row; false when none.
    bool Satz(int Ebene, int Zahn, int Zeile) { return Planung.FindKey({Buchung, Ebene, Zahn, Zeile}); }
    // The first plan record of the level on the tooth.
    bool ErsterSatz(int Ebene, int Zahn)
    {
        // The range narrows the table to one tooth so that First finds its lowest row. The
        // bookmark is taken inside the range and used after CancelRange: the cursor ends on the
        // record while later FindKey calls search the whole table again.
        Planung.SetRange({Buchung, Ebene, Zahn}, {Buchung, Ebene, Zahn});
        Planung.First();
        const bool Da = !Planung.Eof();
        const TBookmark Stelle = Da ? Planung.GetBookmark() : TBookmark();
        Planung.CancelRange();
        if (Da)
            Planung.GotoBookmark(Stelle);
        return Da;
    }
    // The export-map row of a symbol by its counter.
    bool KartenZeile(int Symbol)
    {
        // Two steps: the counter gives the symbol's code, and the code is the key of the map. On
        // false, Karte doesn't stand on a row for this symbol and must not be read.
        if (!Symbole.FindKey({Symbol}))
            return false;
        return Karte.FindKey({Symbole.FieldByName(S("Planung")).AsString()});
    }
    // A counter without a cost-bearer record counts as not private.
    bool Privat(TTable& KoTr, int Counter)
    {
        return KoTr.FindKey({Counter}) && KoTr.FieldByName(S("Privat")).AsBoolean();
    }
};

TfrmMain& Host()
{
    if (!frmMain)
        throw Exception(S("Das Hauptfenster fehlt."));
    return *frmMain;
}

using TWerte = std::vector<std::pair<QString, QString>>;

}  // namespace

TPlanungExport::TPlanungExport(TPlanSitzung& S) : Z(S)
{
    // Default hand-over for laboratory materials, bound to this session. EigenlaborAbfragen tests
    // it before the call, so an empty function simply switches the hand-over off.
    LaborleistungUebergeben = [this](const QString& Nummer, const QString& Text, const QString& Eigenlabor,
                                     double Preis, bool Material, int Gruppe, int PreisGruppe) {
        PlanLaborleistungUebergeben(Z, Nummer, Text, Eigenlabor, Preis, Material, Gruppe, PreisGruppe);
    };
}
TPlanungExport::~TPlanungExport() = default;

// Either flag turns on the DS-WIN treatment of the laboratory lines. The closing notice in
// PlanungExportieren asks only for ModusDsWin.
bool TPlanungExport::DsWin() const
{
    return DsWinVorhanden || Z.ModusDsWin;
}

// Runs after the last key of a section, while the export is still inside its try block: an
// exception thrown by the callback aborts the export and removes the file.
void TPlanungExport::Fertig(const QString& Abschnitt)
{
    if (AbschnittGeschrieben)
        AbschnittGeschrieben(Abschnitt);
}

void TPlanungExport::PlanungExportieren()
{
    const QString Ziel = NativePath(Z.UebergabeExportDatei);
    // The old answer goes first, in whatever spelling it has: the file holds
    // only this export, and a failed export leaves none.
    QString Alt;
    // Several files may differ only in case, so each pass removes one until none is found. A file
    // that can't be removed throws, which also keeps the loop from running forever; a directory of
    // that name ends it.
    while (FindFileNoCase(Ziel, Alt) && QFileInfo(Alt).isFile())
        if (!QFile::remove(Alt))
            throw EIniFileException(S("Die Datei ") + Alt + S(" kann nicht ersetzt werden."));
    // ZaehneSchreiben reads the stored tooth cross, so the cross page's enter step is run first
    // when another page is active. The old file is already gone by now, so a failure here leaves
    // none either.
    if (Z.Anzeige.AktiveSeite != TPlanSeite::tshZahnkreuz)
        Z.tshZahnkreuzEnter();
    try {
        // Datei lives inside the try block, so its destructor has run before the handler looks for
        // the partial file and deletes it. The exception is then passed on to the caller.
        TIniFile Datei(Ziel);
        Datei.BeginUpdate();
        Schreiben(Datei);
        Datei.EndUpdate();
    } catch (...) {
        QString Rest;
        if (FindFileNoCase(Ziel, Rest))
            QFile::remove(Rest);
        throw;
    }
    // Reached only after a complete export, since a failure leaves through the rethrow above.
    if (Z.ModusDsWin && Z.UebergabePlanGeaendert) {
        MessageBeep(TBeepKind::Plain);
        ShowMessage(S("Sie haben einen Therapieplan bearbeitet !\rBitte überprüfen Sie die Regelversorgung\r"
                      "nach der Übernahme in DS-WIN-PLUS !"));
    }
}

void TPlanungExport::Schreiben(TIniFile& Datei)
{
    // The object can export more than once; without the reset a second run would add its amounts
    // to those of the first.
    ZAK = ZAP = KL = KM = PL = PM = 0;
    KopfSchreiben(Datei);
    ZaehneSchreiben(Datei);
    PraxisSchreiben(Datei);
    FestzuschuesseSchreiben(Datei);
    LaborSchreiben(Datei);
    KostenSchreiben(Datei);
}

void TPlanungExport::KopfSchreiben(TIniFile& Datei)
{
    const TTable& B = Z.tblBuchung;
    const TTable& Beleg = Host().tblBelege;
    const QString Auftrag = Text(Beleg, "AufNummer");
    // An empty order number is written as "0", so the key has a value even for a receipt without
    // one.
    Datei.WriteString(S("BUCHUNG"), S("Nummer"), Auftrag.isEmpty() ? S("0") : Auftrag);
    Datei.WriteInteger(S("BUCHUNG"), S("PlanungNr"), Ganz(B, "PlanungNr"));
    Fertig(S("BUCHUNG"));
    Datei.WriteString(S("PATIENT"), S("Nummer"), Text(B, "FremdNr"));
    Datei.WriteString(S("PATIENT"), S("Name"), Text(B, "PatientenName"));
    Datei.WriteString(S("PATIENT"), S("Arbeitsart"), Text(B, "Arbeitsart"));
    Fertig(S("PATIENT"));
    const QString Kotr = S("KOTR");
    Datei.WriteInteger(Kotr, S("KoTrLabKasse"), Ganz(B, "KoTr"));
    Datei.WriteInteger(Kotr, S("KoTrLabPrivat"), Ganz(B, "KoTrPrivat"));
    Datei.WriteInteger(Kotr, S("KoTrZAKasse"), Ganz(B, "KoTrPraxis"));
    Datei.WriteInteger(Kotr, S("KoTrZAPrivat"), Ganz(B, "KoTrPraxisPrivat"));
    Datei.WriteString(Kotr, S("PW"), FloatToStr(Zahl(Beleg, "Punktwert")));
    Datei.WriteString(Kotr, S("KA"), FloatToStr(Zahl(Beleg, "PatAnteil")));
    Fertig(Kotr);
}

// One pass over the 32 teeth fills three lists, which are written section by section afterwards.
// The teeth come in the order 11, 21, 31, 41, 12 and so on up to 48.
void TPlanungExport::ZaehneSchreiben(TIniFile& Datei)
{
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Ganz(Z.tblBuchung, "PlanungNr");
    // Plan records are read from level 1 when the booking's level lies outside 1 to 99, for
    // example 0 or 100. The cross is still looked up with the unchanged number.
    const int L = Ebene >= 1 && Ebene <= 99 ? Ebene : 1;
    TNachschlag N(Buchung);
    // The tooth cross of the level shown, as the screen last built it.
    TTable Kreuz;
    Cursor(Kreuz, Daruze, "GZSKreuz.DB", S("Buchung;PlanungNr"));
    // The booking's own level is tried first, then the level the screen last used for the cross.
    // If neither exists each cell reads as empty: BEFUND and PLANUNG get no keys, while
    // KASSENPLANUNG, which doesn't ask the cross, can still fill.
    const bool KreuzDa = Kreuz.FindKey({Buchung, Ebene}) || Kreuz.FindKey({Buchung, Z.ZahnkreuzPlanungNr});
    auto Zelle = [&Kreuz, KreuzDa](const QString& Feld) {
        const TField* F = KreuzDa ? Kreuz.FindField(Feld) : nullptr;
        return F ? F->AsString().trimmed() : QString();
    };
    TWerte Befund, Planung, Kassenplanung;
    for (int Stelle = 1; Stelle <= 8; ++Stelle) {
        for (int Quadrant = 1; Quadrant <= 4; ++Quadrant) {
            const int Zahn = Quadrant * 10 + Stelle;
            const QString Schluessel = QString::number(Zahn);
            // The cell "11B" decides whether tooth 11 gets a finding at all; its text comes from
            // the level 0 records.
            if (!Zelle(Schluessel + S("B")).isEmpty()) {
                std::optional<QString> Wert;
                // The last row with a mapped finding wins: if rows 0 and 2 both have one, that of
                // row 2 is written. Rows whose map entry is blank don't erase an earlier value.
                for (int Index = 0; Index <= 3; ++Index) {
                    if (!N.Satz(0, Zahn, Index) || !N.KartenZeile(N.Planung.FieldByName(S("Planung")).AsInteger()))
                        continue;
                    const QString B = N.Karte.FieldByName(S("Befund")).AsString();
                    if (!B.isEmpty())
                        Wert = B;
                }
                if (Wert)
                    Befund.emplace_back(Schluessel, *Wert);
            }
            for (int Zeile = 1; Zeile <= 3; ++Zeile) {
                // Tooth and row together name both the cross field and the key in the file: tooth
                // 11, row 3 is "113".
                const QString Key = Schluessel + QString::number(Zeile);
                // The current level.
                const QString Code = Zelle(Key);
                if (!Code.isEmpty() && N.SymboleNachCode.FindKey({Code}) &&
                    !Basissymbol(N.SymboleNachCode.FieldByName(S("Planung")).AsString())) {
                    // Has to be read before the next Satz call moves the same cursor to level L.
                    // Only whether it is empty matters below; its text is not written.
                    QString Kasse = N.Satz(1, Zahn, Zeile) ? N.Planung.FieldByName(S("ExportKasse")).AsString()
                                                           : QString();
                    // The record of this very row is preferred; otherwise the tooth's first record
                    // of the level stands in. Which of the two was found is remembered, because
                    // the translation table is used only for an exact row.
                    const bool Zeilensatz = N.Satz(L, Zahn, Zeile);
                    if (Zeilensatz || N.ErsterSatz(L, Zahn)) {
                        const TTable& R = N.Planung;
                        const QString Export = R.FieldByName(S("Export")).AsString();
                        const int Symbol = R.FieldByName(S("Planung")).AsInteger();
                        // A private laboratory cost bearer overrides the statutory mark, so the
                        // row falls into the branch that picks the private spelling.
                        if (N.Privat(N.LaborKoTr, R.FieldByName(S("KoTr")).AsInteger()))
                            Kasse.clear();
                        // Unset means that nothing was found and no key is written; a found but
                        // blank text still writes the key with an empty value.
                        std::optional<QString> Wert;
                        if (!Kasse.isEmpty()) {
                            if (!Export.isEmpty())
                                Wert = Export;
                            else if (Zeilensatz) {
                                // An exact row without its own Export text is translated through
                                // its Jumbo reference. There is no second try in the export map,
                                // so without a translation the key is left out.
                                if (N.Uebersetzung.FindKey({R.FieldByName(S("Jumbo")).Value()}))
                                    Wert = N.Uebersetzung.FieldByName(S("Export")).AsString();
                            } else if (N.KartenZeile(Symbol))
                                Wert = N.Karte.FieldByName(S("Kasse")).AsString();
                        } else {
                            // Reached only with an empty Kasse, so a private practice cost bearer
                            // or telescope doesn't change a row that kept its statutory mark. Any
                            // one of the three conditions is enough.
                            const bool Privat = N.Privat(N.LaborKoTr, R.FieldByName(S("KoTr")).AsInteger()) ||
                                                N.Privat(N.PraxisKoTr, R.FieldByName(S("KoTrPraxis")).AsInteger()) ||
                                                (R.FieldByName(S("TeleskopPrivat")).AsInteger() == 2 &&
                                                 R.FieldByName(S("Teleskop")).AsInteger() > 0);
                            if (Privat) {
                                // The record's own text goes through KuerzelKleinschreiben to get
                                // its private form; without one, the map's Privat column already
                                // supplies it.
                                if (!Export.isEmpty())
                                    Wert = KuerzelKleinschreiben(Export);
                                else if (N.KartenZeile(Symbol))
                                    Wert = N.Karte.FieldByName(S("Privat")).AsString();
                            } else if (!Export.isEmpty())
                                Wert = Export;
                            else if (N.KartenZeile(Symbol))
                                Wert = N.Karte.FieldByName(S("Kasse")).AsString();
                        }
                        if (Wert)
                            Planung.emplace_back(Key, *Wert);
                    }
                }
                // The standard care.
                if (N.Satz(1, Zahn, Zeile)) {
                    // Taken from level 1 for this exact row, with no fallback to the tooth's first
                    // record and whatever the cross shows. The record's own text again goes before
                    // the map.
                    const QString Export = N.Planung.FieldByName(S("Export")).AsString();
                    const int Symbol = N.Planung.FieldByName(S("Planung")).AsInteger();
                    if (N.Symbole.FindKey({Symbol}) &&
                        !Basissymbol(N.Symbole.FieldByName(S("Planung")).AsString())) {
                        if (!Export.isEmpty())
                            Kassenplanung.emplace_back(Key, Export);
                        else if (N.KartenZeile(Symbol))
                            Kassenplanung.emplace_back(Key, N.Karte.FieldByName(S("Kasse")).AsString());
                    }
                }
            }
        }
    }
    // The list holds pointers so the collected values aren't copied. An empty section writes no
    // keys but is still reported through Fertig.
    for (const auto& [Abschnitt, Werte] : {std::pair{S("BEFUND"), &Befund}, std::pair{S("PLANUNG"), &Planung},
                                           std::pair{S("KASSENPLANUNG"), &Kassenplanung}}) {
        for (const auto& [Key, Wert] : *Werte)
            Datei.WriteString(Abschnitt, Key, Wert);
        Fertig(Abschnitt);
    }
}

void TPlanungExport::PraxisSchreiben(TIniFile& Datei)
{
    const QString K = S("ZALEIK"), P = S("ZALEIP");
    // The zero puts the count key ahead of the numbered entries; the real count replaces it at the
    // end, and stays 0 if the table isn't open.
    Datei.WriteString(K, Anzahl, S("0"));
    Datei.WriteString(P, Anzahl, S("0"));
    int NK = 0, NP = 0;
    TTable& T = Z.tblTZaPos;
    if (T.Active()) {
        const int Ebene = Ganz(Z.tblBuchung, "PlanungNr");
        // This is the session's own table, so its place is kept and restored after the walk. An
        // empty table has no place to keep, which the Valid test below catches.
        const TBookmark Stelle = T.IsEmpty() ? TBookmark() : T.GetBookmark();
        for (T.First(); !T.Eof(); T.Next()) {
            if (Ganz(T, "PlanungNr") != Ebene)
                continue;
            // Cost-bearer kinds 0 and 1 are statutory (the costing values
            // both in WertKasse), 2 and above private.
            const bool Kasse = Ganz(T, "KoTr") < 2;
            const QString& Abschnitt = Kasse ? K : P;
            // The two sections count separately: rows of kind 0, 2, 1 become Nr1 in ZALEIK, Nr1 in
            // ZALEIP and Nr2 in ZALEIK.
            const QString N = QString::number(Kasse ? ++NK : ++NP);
            const double Wert = Zahl(T, Kasse ? "WertKasse" : "WertPrivat");
            Datei.WriteString(Abschnitt, S("Nr") + N, Text(T, "Nummer"));
            Datei.WriteString(Abschnitt, S("Bz") + N, Text(T, "Bezeichnung"));
            Datei.WriteString(Abschnitt, S("Mg") + N, FloatToStr(Zahl(T, "Menge")));
            Datei.WriteString(Abschnitt, S("ZA") + N, Text(T, "Zaehne"));
            Datei.WriteString(Abschnitt, S("SU") + N, Geld(Wert));
            Datei.WriteString(Abschnitt, S("PUNKTE") + N, FormatFloat(S("0.0000"), Zahl(T, "Punkte")));
            Datei.WriteString(Abschnitt, S("FAKTOR") + N, FormatFloat(S("0.0000"), Zahl(T, "Faktor")));
            // Both columns of an exported row go into the totals, not just the one shown under SU:
            // a row listed in ZALEIK still adds its WertPrivat to ZAP.
            ZAK += Zahl(T, "WertKasse");
            ZAP += Zahl(T, "WertPrivat");
        }
        if (Stelle.Valid)
            T.GotoBookmark(Stelle);
    }
    Datei.WriteInteger(K, Anzahl, NK);
    Datei.WriteInteger(P, Anzahl, NP);
    Fertig(K);
    Fertig(P);
}

void TPlanungExport::FestzuschuesseSchreiben(TIniFile& Datei)
{
    const QString F = S("FESTZUSCHUSS");
    TTable Katalog, Zeilen;
    Cursor(Katalog, Daruze, "GZSRV.DB", S("Nummer"));
    Cursor(Zeilen, Daruze, "GZSRVPOS.DB", S("Referenz;PlanungNr;RVNummer"));
    const int Referenz = Ganz(Z.tblBuchung, "BelegReferenz");
    const double PatAnteil = Zahl(Host().tblBelege, "PatAnteil");
    // Limits the walk to this receipt's rows with PlanungNr 0, whatever level the booking shows.
    Zeilen.SetRange({Referenz, 0}, {Referenz, 0});
    Datei.WriteString(F, Anzahl, S("0"));
    int N = 0;
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        const double Menge = Zahl(Zeilen, "Menge");
        // Skipped before the number is raised, so the entries stay numbered without gaps.
        if (!IsNonZeroAmount(Menge))
            continue;
        const QString Nr = Text(Zeilen, "RVNummer");
        // A number missing from the catalogue is still listed, with a notice as its text and a
        // subsidy of 0.
        const bool Da = Katalog.FindKey({Nr});
        const QString I = QString::number(++N);
        const double Zuschuss = Da ? Zahl(Katalog, "Festzuschuss") : 0.0;
        Datei.WriteString(F, S("Nr") + I, Nr);
        Datei.WriteString(F, S("Bz") + I, Da ? Text(Katalog, "Bezeichnung") : S("Nr. nicht gefunden !"));
        Datei.WriteString(F, S("Mg") + I, FloatToStr(Menge));
        Datei.WriteString(F, S("SU") + I, Geld(RoundMoney(Menge * RoundMoney(Zuschuss * 2 * 0.01 * PatAnteil))));
        Datei.WriteString(F, S("ZA") + I, Text(Zeilen, "Zaehne"));
    }
    Datei.WriteInteger(F, Anzahl, N);
    Fertig(F);
}

void TPlanungExport::LaborSchreiben(TIniFile& Datei)
{
    // Only LABLEIK and LABLEIP receive lines, materials included; the other four sections are
    // written with the count 0.
    const QString Abschnitte[] = {S("LABLEIA"), S("LABMATA"), S("LABLEIK"), S("LABLEIP"), S("LABMATK"),
                                  S("LABMATP")};
    for (const QString& A : Abschnitte)
        Datei.WriteString(A, Anzahl, S("0"));
    TfrmMain& H = Host();
    TTable Artikel;
    Cursor(Artikel, H.tblArtikel.DatabaseName().isEmpty() ? Daruze : H.tblArtikel.DatabaseName(), "ARTIKEL.DB",
           S("Liste;Nummer"));
    TTable& T = H.tblBTZeilen;
    int NK = 0, NP = 0;
    if (T.Active()) {
        const TBookmark Stelle = T.IsEmpty() ? TBookmark() : T.GetBookmark();
        for (T.First(); !T.Eof(); T.Next()) {
            const QString Nummer = Text(T, "LNummer");
            // A line whose article isn't in its price list stays in the export and in the totals;
            // it only loses its text and its Eigenlabor mark.
            const bool Da = Artikel.FindKey({Ganz(T, "Liste"), Nummer});
            const QString Bezeichnung = Da ? Text(T, "Bezeichnung") : S("nicht gefunden !");
            const QString Eigenlabor = Da ? Text(Artikel, "Eigenlabor") : QString();
            const int Sonder = Ganz(T, "Sonder");
            // Goodwill (7) and complaint (8) lines are not billed.
            if (Sonder >= 7)
                continue;
            // Sonder up to 1 is statutory; 2 to 6 are private, as 7 and above have already been
            // skipped.
            const bool Kasse = Sonder <= 1;
            const int Typ = Ganz(T, "Typ");
            const double Menge = Zahl(T, "Menge"), Preis = Zahl(T, "Preis");
            // Rounded per line, then added to one of four totals: Typ 1 is material, everything
            // else service. Sonder 2 with Typ 1 thus lands in PM.
            const double Betrag = RoundMoney(Menge * Preis);
            (Kasse ? (Typ == 1 ? KM : KL) : (Typ == 1 ? PM : PL)) += Betrag;
            // Only the counter of the chosen section is raised. ZaNummer is 0 here, so the ZA key
            // is written empty. The call may open a question to the user in the middle of the
            // walk.
            EigenlaborAbfragen(Datei, Kasse ? ++NK : ++NP, 0, Kasse ? S("LABLEIK") : S("LABLEIP"), Nummer,
                               Bezeichnung, Eigenlabor, Menge, Preis, Typ, Ganz(T, "Abteilung"), Sonder,
                               Ganz(T, "PrGruppe"));
        }
        if (Stelle.Valid)
            T.GotoBookmark(Stelle);
    }
    for (const QString& A : Abschnitte) {
        Datei.WriteInteger(A, Anzahl, A == S("LABLEIK") ? NK : A == S("LABLEIP") ? NP : 0);
        Fertig(A);
    }
}

void TPlanungExport::KostenSchreiben(TIniFile& Datei)
{
    const double V = Zahl(Host().tblBelege, "MwSt_Satz");
    const double Alle = KL + PL + KM + PM;
    // The gross total is rounded once and the private parts are found by subtraction, so the four
    // parts add up to LabGes. With KL = PL = 10.05, no material and V = 7, the total is 21.51 and
    // LabLeiK 10.75, leaving 10.76 for LabLeiP; rounding both alone would give only 21.50.
    const double AllesBrutto = RoundMoney(Alle * V * 0.01 + Alle);
    const double LeistungenBrutto = RoundMoney((KL + PL) * V * 0.01 + (KL + PL));
    const double MaterialBrutto = RoundMoney(AllesBrutto - LeistungenBrutto);
    const double LabLeiK = RoundMoney(0.01 * KL * V + KL);
    const double LabMatK = RoundMoney(0.01 * KM * V + KM);
    double Festzuschuss = 0, PatAnteil = 0;
    TTable& Su = Z.TtblSummen;
    // Subsidy and patient's share are taken over from the session's totals, not recomputed;
    // without a totals row both are written as 0.00.
    if (Su.Active() && !Su.IsEmpty()) {
        Festzuschuss = Zahl(Su, "Festzuschuss");
        PatAnteil = Zahl(Su, "PatAnteil");
    }
    const QString K = S("KOSTEN");
    const std::pair<const char*, double> Werte[] = {
        {"LabLeiK", LabLeiK},
        {"LabLeiP", RoundMoney(LeistungenBrutto - LabLeiK)},
        {"LabMatK", LabMatK},
        {"LabMatP", RoundMoney(MaterialBrutto - LabMatK)},
        {"LabGes", AllesBrutto},
        {"ZAK", ZAK},
        {"ZAP", ZAP},
        {"ZAGes", ZAK + ZAP},
        {"KAGes", Festzuschuss},
        {"PatGes", PatAnteil},
    };
    for (const auto& [Key, Wert] : Werte)
        Datei.WriteString(K, S(Key), Geld(Wert));
    Fertig(K);
}

// Writes one numbered laboratory line. Eigenlabor comes by value because it is normalised and may
// be replaced by the user's answer before it is written.
void TPlanungExport::EigenlaborAbfragen(TIniFile& Datei, int N, int ZaNummer, const QString& Abschnitt,
                                        const QString& Nummer, const QString& Text_, QString Eigenlabor,
                                        double Menge, double Preis, int Typ, int Abteilung, int Sonder, int PrGruppe)
{
    const QString I = QString::number(N);
    const bool Ds = DsWin();
    Datei.WriteString(Abschnitt, S("ZA") + I, ZaNummer > 0 ? QString::number(ZaNummer) : QString());
    Datei.WriteString(Abschnitt, S("Bz") + I, Text_);
    QString Nr = Nummer;
    // Materials get a prefix for their department in DS-WIN mode, after a leading B is dropped
    // from a five-character number: "B1234" becomes "m1234" in department 0 and "z1234" in 1. In
    // department 2 "AB12" becomes "ab12" and "1234" becomes "f1234". Other departments add
    // nothing.
    if (Ds && Typ == 1) {
        if (Nr.size() == 5 && Nr.startsWith(QLatin1Char('B')))
            Nr.remove(0, 1);
        switch (Abteilung) {
        case 0:
            Nr = S("m") + Nr;
            break;
        case 1:
            Nr = S("z") + Nr;
            break;
        case 2:
            Nr = Nr.left(2).toUpper() == S("AB") ? S("ab") + Nr.mid(2) : S("f") + Nr;
            break;
        default:
            break;
        }
    }
    Datei.WriteString(Abschnitt, S("Nr") + I, Nr);
    // Materials of department 0 are written times 100 with six decimals, so 1.5 becomes
    // 150.000000. Other amounts are written without decimals, so 2.4 becomes 2. This doesn't
    // depend on DS-WIN mode.
    Datei.WriteString(Abschnitt, S("Mg") + I,
                      Typ == 1 && Abteilung == 0 ? Format(S("%.6f"), Menge * 100) : Format(S("%.0f"), Menge));
    Datei.WriteString(Abschnitt, S("EPr") + I, Format(S("%.6f"), Preis));
    if (Ds) {
        // An unknown mark, such as the empty one of an article not found, counts as N, so no
        // question is asked for it.
        if (Eigenlabor != S("J") && Eigenlabor != S("N") && Eigenlabor != S("A"))
            Eigenlabor = S("N");
        // Hands over the original Nummer without the prefix. It runs before the question below, so
        // the receiver can still get the mark A.
        if (Typ == 1)
            if (LaborleistungUebergeben)
                LaborleistungUebergeben(Nummer, Text_, Eigenlabor, Preis, true, Abteilung, PrGruppe);
        if (Eigenlabor == S("A")) {
            MessageBeep(TBeepKind::Plain);
            const QString Frage = S("Wird die Laborleistung :\r[") + Nummer + S("] ") + Text_ + S("\r(") +
                                  (Sonder == 0 || Sonder == 1 ? S("Regelversorgung") : S("Therapieplan")) +
                                  S(") im Eigenlabor erstellt ?");
            // An answer other than Yes counts as N.
            Eigenlabor = MessageDlg(Frage, mtConfirmation, mbYes | mbNo) == mrYes ? S("J") : S("N");
        }
    }
    // FL is the reverse of Eigenlabor: J is written as N and N as J. Outside DS-WIN mode the mark
    // was not normalised, so an A or an empty mark passes through unchanged.
    Datei.WriteString(Abschnitt, S("FL") + I,
                      Eigenlabor == S("J")   ? S("N")
                      : Eigenlabor == S("N") ? S("J")
                                             : Eigenlabor);
}
