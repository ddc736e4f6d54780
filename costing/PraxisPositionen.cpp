/*
 * Turns the plan records of the shown booking into billable practice positions in tblTZaPos.
 * Berechnen clears the generated rows, loads those that stay into a Sammlung and walks tblPlanung.
 * For each record Satz finds the catalogue lines, ZeileZaehlt decides whether a line applies, and
 * ZeileBuchen picks or creates the row in memory, where Menge and Maximum gather counts and caps.
 * Abschliessen reduces the counts to one quantity, a teeth text and a value and writes the table;
 * Ausschliessen and KlammernPruefen then correct the written rows, so they must come last.
 */
#include "costing/PraxisPositionen.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/KatalogMerker.h"
#include "costing/LaborPositionen.h"
#include "costing/PositionsFelder.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

#include <QVariant>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {
using namespace PositionsFelder;

// Abschliessen finds kept rows again by a key of these fields in this order, so Berechnen must
// have this index active. Abdingung stands before Counter, which is the order Maximum relies on.
const QString PrimaerIndex = QStringLiteral("PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
// The display order. Sort comes right behind the level, so SortWert decides the blocks, and within
// a block material (Kenner 1) follows rows with Kenner 0.
const QString SortIndex = QStringLiteral("PlanungNr;Sort;Kenner;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
// Satz sets its range on the first three fields. The remaining ones fix the order of the lines in
// the range and with it the order in which new rows are made.
const QString ZeilenIndex = QStringLiteral("Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer");
// AbdingungPruefen uses the first three fields as a range, BrueckenSpannenText all four as a key.
const QString PlanSuchIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");

bool B(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsBoolean();
}

bool B(const TPositionsZeile& Z, const char* Feld)
{
    const QVariant W = Z.Wert(QLatin1String(Feld));
    return !W.isNull() && W.toBool();
}

void Leeren(TDataSet& T, const QString& Feld)
{
    T.FieldByName(Feld).Clear();
}

// The table and the in-memory row have helpers of the same names so that the template Werten works
// on both. Keep the pairs alike in effect.
void Leeren(TPositionsZeile& Z, const QString& Feld)
{
    Z.Setzen(Feld, QVariant());
}

void SetI(TDataSet& T, const QString& Feld, int Wert)
{
    T.FieldByName(Feld).SetAsInteger(Wert);
}

void SetI(TPositionsZeile& Z, const QString& Feld, int Wert)
{
    Z.Setzen(Feld, Wert);
}

// Gives 11 to 18, 21 to 28, 31 to 38 and 41 to 48, 32 numbers in all. The teeth text of a position
// lists its teeth in this order.
QList<int> AlleZaehne()
{
    QList<int> Zaehne;
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Stelle = 1; Stelle <= 8; ++Stelle)
            Zaehne << Quadrant * 10 + Stelle;
    return Zaehne;
}

double Summe(const TPositionsZeile& T, const QStringList& Felder)
{
    double Wert = 0;
    for (const QString& Feld : Felder)
        Wert += F(T, Feld);
    return Wert;
}

// The fields a recomputation clears on a row the user changed: everything
// the expansion collects, so the next run counts it afresh.
QStringList GesammelteFelder()
{
    QStringList Felder{S("WertKasse"), S("WertPrivat"), S("Abzug"), S("Arbeit"), S("MaxArbeit"), S("MaxQuadrant"),
                       S("OK"), S("UK"), S("OKAbzug"), S("UKAbzug"), S("OKSpanne"), S("UKSpanne"),
                       S("OKSpanneAbzug"), S("UKSpanneAbzug")};
    for (int q = 1; q <= 4; ++q)
        Felder << Q(q);
    for (int q = 1; q <= 4; ++q)
        Felder << QA(q);
    for (int Zahn : AlleZaehne())
        Felder << M(Zahn);
    return Felder;
}


// The jumbo check assistant is open and holds its work copy of the practice
// lines; an assistant that copied only the laboratory lines leaves the
// catalogue's practice lines in force.
bool ArbeitskopieDa()
{
    if (!dlgPruefAssi)
        return false;
    TDatabase* Db = TSession::Default().FindDatabase(QStringLiteral("DuzozeZevu"));
    return Db && Db->TableExists(QStringLiteral("ZaGZSJumZeil.DB"));
}

// Opens a separate read-only cursor that the caller owns, so key searches on it do not move the
// session's tables. Names and index are set before Open.
std::unique_ptr<TTable> Nachschlagen(const char* Tabelle, const char* Index)
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(QLatin1String(Tabelle));
    T->SetIndexFieldNames(QLatin1String(Index));
    T->ReadOnly = true;
    T->Open();
    return T;
}

// Rows with KoTr below 2 come first with 10, other bearers follow with 20, and deductions with
// KoTr below 2 close the list with 30. KoTr 1 with quantity -1 therefore stands behind the private
// rows.
int SortWert(int KoTr, double Menge)
{
    if (KoTr < 2)
        return Menge < 0 ? 30 : 10;
    return 20;
}
}  // namespace

void TZaPosFelderAnlegen(TTempTable& T)
{
    // Makes repeated calls harmless: BeforeOpen calls this at each opening, and a table that
    // already has fields keeps them.
    if (T.FieldCount() > 0 || T.FieldDefs.Count() > 0)
        return;
    auto Betrag = [&T](const QString& Name) {
        TField& Feld = T.AddDataField(Name, ftFloat);
        Feld.DisplayFormat = QStringLiteral("0,.00");
        Feld.EditFormat = QStringLiteral("0.00");
    };
    T.AddDataField(S("PlanungNr"), ftInteger);
    T.AddDataField(S("Liste"), ftSmallint);
    T.AddDataField(S("Nummer"), ftString, 5);
    T.AddDataField(S("KoTr"), ftSmallint);
    T.AddDataField(S("Manuell"), ftBoolean);
    T.AddDataField(S("Abdingung"), ftSmallint);
    // Numbers the rows as they are appended. It ends the primary key and keeps rows apart that
    // agree in everything before it.
    T.AddDataField(S("Counter"), ftAutoInc);
    Betrag(S("Menge"));
    T.AddDataField(S("Zaehne"), ftString, 96);
    T.AddDataField(S("Punkte"), ftFloat);
    Betrag(S("Faktor"));
    T.AddDataField(S("Kenner"), ftSmallint);
    T.AddDataField(S("Changed"), ftBoolean);
    T.AddDataField(S("Privat"), ftSmallint);
    T.AddCalcField(S("Bezeichnung"), ftString, 40);
    T.AddDataField(S("Begruendung"), ftMemo, 40);
    T.AddDataField(S("FunAest"), ftSmallint);
    T.AddDataField(S("Teleskop"), ftInteger);
    T.AddDataField(S("PreisGruppe"), ftSmallint);
    Betrag(S("WertKasse"));
    Betrag(S("WertPrivat"));
    TField& Gesamt = T.AddCalcField(S("Gesamt"), ftFloat);
    Gesamt.DisplayFormat = QStringLiteral("0,.00");
    Gesamt.EditFormat = QStringLiteral("0.00");
    for (int Zahn : AlleZaehne())
        T.AddDataField(M(Zahn), ftFloat);
    for (const char* Name : {"OKSpanne", "UKSpanne"})
        T.AddDataField(S(Name), ftFloat);
    for (int q = 1; q <= 4; ++q)
        T.AddDataField(Q(q), ftFloat);
    for (const char* Name : {"OK", "UK", "OKSpanneAbzug", "UKSpanneAbzug"})
        T.AddDataField(S(Name), ftFloat);
    for (int q = 1; q <= 4; ++q)
        T.AddDataField(QA(q), ftFloat);
    for (const char* Name : {"OKAbzug", "UKAbzug", "Abzug", "Arbeit", "MaxArbeit", "MaxKiefer", "MaxQuadrant"})
        T.AddDataField(S(Name), ftFloat);
    T.AddDataField(S("Zusatz"), ftMemo, 40);
    Betrag(S("WertAbzug"));
    T.AddDataField(S("Sort"), ftInteger);
}

// ---------------------------------------------------------------------------
// Handlers of the table

void TPraxisPositionen::BeforeOpen(TTempTable& T)
{
    TZaPosFelderAnlegen(T);
    for (const QString& Feld : SortIndex.split(QLatin1Char(';')))
        if (T.FieldDefs.IndexOf(Feld) < 0)
            return;  // a table of other fields gets no display order
    if (T.IndexDefs.IndexOf(S("BySort")) < 0) {
        // A table made before knows only its primary index.
        TDatabase* Db = TSession::Default().FindDatabase(T.DatabaseName());
        const bool Vorhanden = Db && Db->TableExists(T.TableName());
        // The definition serves a table that is yet to be created; one that already exists needs
        // AddIndex as well. That is why its existence is checked first.
        T.IndexDefs.Add(S("BySort"), SortIndex, ixCaseInsensitive);
        if (Vorhanden)
            T.AddIndex(S("BySort"), SortIndex, ixCaseInsensitive);
    }
}

// Both flags start as false rather than null. Rows built in memory do not pass through this
// handler, so ZeileBuchen sets the same two values itself.
void TPraxisPositionen::NewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName(S("Manuell")).SetAsBoolean(false);
    DataSet.FieldByName(S("Changed")).SetAsBoolean(false);
}

void TPraxisPositionen::CalcFields(TDataSet& DataSet, TKatalogMerker* Merker)
{
    // Tag 1 switches the calculation off while Abschliessen and KlammernPruefen append rows;
    // Berechnen's cleanup sets it back to 0.
    if (DataSet.Tag == 1)
        return;
    if (TField* Gesamt = DataSet.FindField(S("Gesamt")))
        Gesamt->SetAsFloat(F(DataSet, S("WertKasse")) + F(DataSet, S("WertPrivat")) + F(DataSet, S("WertAbzug")));
    TField* Bezeichnung = DataSet.FindField(S("Bezeichnung"));
    if (!Bezeichnung || !GzsDB || !GzsDB->tblZaArtikel.Active())
        return;
    const QVariant Liste = DataSet.FieldByName(S("Liste")).Value();
    const QVariant Nummer = DataSet.FieldByName(S("Nummer")).Value();
    auto Lesen = [&] {
        return GzsDB->tblZaArtikel.Lookup(S("Liste;Nummer"), QVariantList{Liste, Nummer}, S("Bezeichnung"));
    };
    // The cache is keyed by list and number, so it is asked only when both are present; otherwise
    // the catalogue is read directly.
    Bezeichnung->SetValue(Merker && !Liste.isNull() && !Nummer.isNull() ? Merker->Bezeichnung(Liste.toInt(), Nummer.toString(), Lesen)
                                                    : Lesen());
}

// ---------------------------------------------------------------------------
// The run

// One plan record of the run.
struct TPraxisPositionen::Lauf {
    int Zahn = 0, Quadrant = 0, Gruppe = 0, TeleskopPrivat = 0, Teleskop = 0;
    double Anzahl = 0;
    bool Privat = false;
    // Filled on first need, so AndersartigeVersorgung is asked at most once per plan record.
    bool AbweichungBekannt = false, Abweichung = false;
    // This pointer and those below are borrowed from Berechnen and are valid only during its walk.
    TTable* Wahl = nullptr;
    // The practice cost bearer the walk found last, and the jumbos it read.
    std::optional<int>* KoTrGefunden = nullptr;
    TJumboLauf* Jumbos = nullptr;
    Sammlung* Gesammelt = nullptr;
};

// The rows of the level the expansion counts into (all but the hand-made
// ones), held in memory while the walk collects: the rows the table kept, in
// the order of its primary index, then the new ones in the order the walk
// made them, which is the order their numbers take when they are written.
struct TPraxisPositionen::Sammlung {
    struct Eintrag {
        TPositionsZeile Zeile;
        int Liste = 0, KoTr = 0, Abdingung = 0;
        QString Nummer;           // as the table keeps it
        QVariantList Schluessel;  // the primary key of a kept row; empty for a new one
    };
    // A deque, because appending to it leaves references to earlier rows intact; Aufnehmen hands
    // out such a reference. No row is removed, so the positions stored in Nach stay right.
    std::deque<Eintrag> Zeilen;
    // Where the rows of a service and cost bearer stand, in that order.
    std::map<std::tuple<int, QString, int>, std::vector<size_t>> Nach;

    // List, number and cost bearer are read back from the row, so the lookup key has the form the
    // table's fields give them. An empty Schluessel marks a row that is not in the table yet.
    Eintrag& Aufnehmen(TPositionsZeile Zeile, int Abdingung, QVariantList Schluessel)
    {
        Eintrag& E = Zeilen.emplace_back(Eintrag{std::move(Zeile), 0, 0, Abdingung, QString(), std::move(Schluessel)});
        E.Liste = I(E.Zeile, "Liste");
        E.KoTr = I(E.Zeile, "KoTr");
        E.Nummer = E.Zeile.Wert(S("Nummer")).toString();
        Nach[std::make_tuple(E.Liste, E.Nummer, E.KoTr)].push_back(Zeilen.size() - 1);
        return E;
    }
    // Null when no row exists for the service and bearer. The positions come in the order the rows
    // were taken in, so the first match is the earliest one.
    const std::vector<size_t>* Von(int Liste, const QString& Nummer, int KoTr) const
    {
        const auto It = Nach.find(std::make_tuple(Liste, Nummer, KoTr));
        return It == Nach.end() ? nullptr : &It->second;
    }
};

// Booking and level are fixed here for the life of the object; a later change on the screen does
// not reach a run in progress.
TPraxisPositionen::TPraxisPositionen(TPlanSitzung& S) : Sitzung(S)
{
    Buchung = S.GezeigteBuchung();
    Ebene = S.AktuelleEbene();
}

TPraxisPositionen::~TPraxisPositionen() = default;

// Any name other than DPARAM2 and BELEG reads tblParam. A missing window, a closed or empty table
// and an unknown field give 0, so a caller cannot tell a missing parameter from a stored zero.
double TPraxisPositionen::Parameter(const char* Tabelle, const char* Feld) const
{
    if (!frmMain)
        return 0;
    TTable& T = qstrcmp(Tabelle, "DPARAM2") == 0 ? frmMain->tblParam2
                : qstrcmp(Tabelle, "BELEG") == 0 ? static_cast<TTable&>(frmMain->tblBelege)
                                                 : frmMain->tblParam;
    if (!T.Active() || T.IsEmpty())
        return 0;
    TField* Wert = T.FindField(QLatin1String(Feld));
    return Wert ? Wert->AsFloat() : 0;
}

// Misses are remembered too, so an unknown service costs one key search per object. Kenner is kept
// twice: as a number for decisions and as the stored value, so that a null stays null in the new
// row.
std::optional<TPraxisPositionen::ArtikelWerte> TPraxisPositionen::Artikel(int Liste, const QString& Nummer)
{
    const std::pair<int, QString> Schluessel{Liste, Nummer};
    auto It = Artikelwerte.find(Schluessel);
    if (It == Artikelwerte.end()) {
        if (!Katalog)
            Katalog = Nachschlagen("ZAARTIKEL.DB", "Liste;Nummer");
        std::optional<ArtikelWerte> Werte;
        if (Katalog->FindKey({Liste, Nummer})) {
            auto Wert = [this](const char* Feld) { return Katalog->FieldByName(QLatin1String(Feld)).Value(); };
            Werte = ArtikelWerte{I(*Katalog, "Kenner"), B(*Katalog, "Versand"), Wert("Kenner"),
                                 Wert("Preis0"),         Wert("Zusatz"),         Wert("Begruendung")};
        }
        It = Artikelwerte.insert(Schluessel, Werte);
    }
    return *It;
}

bool TPraxisPositionen::ListePrivat(int Liste)
{
    auto It = PrivateListen.constFind(Liste);
    if (It != PrivateListen.constEnd())
        return *It;
    if (!Preislisten)
        Preislisten = Nachschlagen("ZAPREISLISTEN.DB", "Counter");
    // A list that is not in the table counts as not private.
    const bool Privat = Preislisten->FindKey({Liste}) && B(*Preislisten, "Privat");
    PrivateListen.insert(Liste, Privat);
    return Privat;
}

void TPraxisPositionen::Berechnen()
{
    TPlanSitzung& Z = Sitzung;
    TTempTable& T = Z.tblTZaPos;

    // Restores the session after success and after an exception. An unfinished edit is cancelled
    // before the range goes. Tag is reset because an exception during an append would leave
    // CalcFields switched off. The span counters return to the values they had on entry, which the
    // constructor call below copies.
    struct Abschluss {
        TPlanSitzung& Z;
        std::array<int, 2> Zaehler;
        QList<int> OhneBruecke;
        ~Abschluss()
        {
            try {
                if (InBearbeitung(Z.tblTZaPos))
                    Z.tblTZaPos.Cancel();
                if (Z.tblTZaPos.Active())
                    Z.tblTZaPos.CancelRange();
            } catch (...) {
            }
            Z.tblTZaPos.Tag = 0;
            Z.tblTZaPos.EnableControls();
            Z.SpannenZaehler = Zaehler;
            Z.SpannenOhneBruecke = OhneBruecke;
            Z.Anzeige.Sanduhr = false;
        }
    };
    // The span count of this run starts from nothing; the laboratory run's
    // count stays as it was.
    Abschluss Ende{Z, Z.SpannenZaehler, Z.SpannenOhneBruecke};
    T.DisableControls();
    Z.SpannenZaehler = {0, 0};
    Z.SpannenOhneBruecke.clear();

    if (!Z.PositionenBehalten) {
        T.Close();
        T.Open();
    } else {
        TabelleOeffnen(T);
        ZeilenLeeren();
    }

    TZeilenZustand Zeilen(Z.tblTmpJumZeil);
    {
        const TKatalogMerkerZeit Merker(Z);
        // Rows are loaded in key order, and the key searches in Abschliessen need the same index.
        T.SetIndexFieldNames(PrimaerIndex);
        Sammlung Gesammelt;
        const QStringList Schluesselfelder = PrimaerIndex.split(QLatin1Char(';'));
        // After ZeilenLeeren the level holds, besides hand-made rows, only rows the user changed.
        // These are loaded so that the walk counts into them; their keys are saved now to find
        // them again for writing.
        for (T.First(); !T.Eof(); T.Next()) {
            if (I(T, "PlanungNr") != Ebene || B(T, "Manuell"))
                continue;
            QVariantList Schluessel;
            for (const QString& Feld : Schluesselfelder)
                Schluessel << T.FieldByName(Feld).Value();
            Gesammelt.Aufnehmen(TPositionsZeile::Gelesen(T), I(T, "Abdingung"), Schluessel);
        }
        TOffen Spannen(Z.tblSpanne);
        std::unique_ptr<TTable> Wahl = Nachschlagen("ZaGZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
        Z.Anzeige.Sanduhr = true;

        TTable& L = Z.tblTmpJumZeil;
        // The table must be closed before it is pointed at another database and index. The master
        // link is removed so that the range set in Satz alone selects the lines.
        L.Close();
        L.SetMasterSource(nullptr);
        L.SetMasterFields(QString());
        L.SetDatabaseName(ArbeitskopieDa() ? S("DuzozeZevu") : S("Daruze"));
        L.SetTableName(S("ZaGZSJumZeil.DB"));
        L.SetIndexFieldNames(ZeilenIndex);
        L.Open();
        TabelleOeffnen(Z.tblTmpJumbo);
        if (GzsDB)
            TabelleOeffnen(GzsDB->tblKoTrPraxis);

        TTable& P = Z.tblPlanung;
        TabelleOeffnen(P);
        {
            // As in the laboratory walk: the plan grids and whatever shows
            // the practice cost bearer follow once, at the end.
            std::optional<TOhneFolgen> KoTrStill;
            if (GzsDB)
                KoTrStill.emplace(GzsDB->tblKoTrPraxis);
            const TOhneFolgen PlanStill(P), JumboStill(Z.tblTmpJumbo);
            const TBookmark Stand = P.GetBookmark();
            // This and Jumbos live outside the loop so that successive plan records share what was
            // already found; Lauf itself starts fresh for each record.
            std::optional<int> KoTrGefunden;
            TJumboLauf Jumbos(Z.tblTmpJumbo);
            for (P.First(); !P.Eof(); P.Next()) {
                Lauf R;
                R.Wahl = Wahl.get();
                R.KoTrGefunden = &KoTrGefunden;
                R.Jumbos = &Jumbos;
                R.Gesammelt = &Gesammelt;
                Satz(R);
            }
            Jumbos.Abschliessen();
            // Done while the notifications are still held back, so whatever follows the plan table
            // sees it on its former record.
            if (P.BookmarkValid(Stand))
                P.GotoBookmark(Stand);
        }
        // The rows must be in the table before the two checks read it, and exclusions go first so
        // that the clasp check does not work on rows about to be deleted.
        Abschliessen(Gesammelt);
        Ausschliessen();
        KlammernPruefen();
    }
    Z.RegelversorgungErstellen(false);
}

// Whether every row is the level's own and nobody touched it, as mostly: the
// table can then be emptied at once, not row by row. Between runs the
// positions carry no range (the run's end takes it off), and a filter hides
// rows from this walk, so a filtered table goes row by row.
bool TPraxisPositionen::NurErzeugteZeilen()
{
    TTempTable& T = Sitzung.tblTZaPos;
    // An empty table answers no as well; the row loop in ZeilenLeeren then ends at once.
    if (T.Filtered() || T.IsEmpty())
        return false;
    for (T.First(); !T.Eof(); T.Next())
        if (I(T, "PlanungNr") != Ebene || B(T, "Manuell") || B(T, "Changed"))
            return false;
    return true;
}

// Rows of the level the expansion made go; a row the user changed keeps its
// quantity and factor and is counted afresh; hand-made rows and the other
// levels stay.
void TPraxisPositionen::ZeilenLeeren()
{
    TTempTable& T = Sitzung.tblTZaPos;
    if (NurErzeugteZeilen()) {
        // If the table cannot be emptied in one go, the error is dropped and the loop below
        // deletes row by row.
        try {
            T.EmptyTable();
            return;
        } catch (const EDatabaseError&) {
        }
    }
    const QStringList Felder = GesammelteFelder();
    T.First();
    while (!T.Eof()) {
        if (I(T, "PlanungNr") != Ebene || B(T, "Manuell")) {
            T.Next();
            continue;
        }
        if (!B(T, "Changed")) {
            // Deleting leaves the cursor on the following row, so a Next here would skip one.
            T.Delete();
            continue;
        }
        T.Edit();
        // None of the cleared fields belongs to an index, so the posted row keeps its place and
        // Next continues behind it.
        for (const QString& Feld : Felder)
            Leeren(T, Feld);
        T.Post();
        T.Next();
    }
}

// Copies the plan record into R and runs through the catalogue lines of its jumbo. A record whose
// jumbo is not found contributes nothing.
void TPraxisPositionen::Satz(Lauf& R)
{
    TPlanSitzung& Z = Sitzung;
    TTable& P = Z.tblPlanung;
    R.Zahn = I(P, "Zahn");
    R.Quadrant = QuadrantVonZahn(R.Zahn);
    R.Gruppe = I(P, "Gruppe");
    R.TeleskopPrivat = I(P, "TeleskopPrivat");
    R.Teleskop = I(P, "Teleskop");
    R.Anzahl = F(P, S("Anzahl"));
    const int KoTrPraxis = I(P, "KoTrPraxis");
    if (GzsDB)
        R.Privat = LaufKostentraegerPrivat(GzsDB->tblKoTrPraxis, KoTrPraxis, *R.KoTrGefunden);
    const std::optional<TJumboLauf::Werte> J = R.Jumbos->Suchen(I(P, "Jumbo"));
    if (!J)
        return;
    // Third part of the line key: 1 for a jumbo with the telescope flag when TeleskopPrivat is 2
    // or 10 and the cost bearer is not private, otherwise 0. The same record with a private bearer
    // thus uses the ordinary lines.
    const int Teleskop =
        J->TeleskopFlag > 0 && (R.TeleskopPrivat == 2 || R.TeleskopPrivat == 10) && !R.Privat ? 1 : 0;
    const int JumboCounter = J->Counter;
    TTable& L = Z.tblTmpJumZeil;
    // The range stands on its first line already; a second First would
    // only check the file and compute the line's fields again. The range
    // stays: the next record sets its own and the walk's end takes the last
    // one off, while taking each one off stood the cursor on its row again.
    for (L.SetRange({JumboCounter, KoTrPraxis, Teleskop}, {JumboCounter, KoTrPraxis, Teleskop}); !L.Eof(); L.Next())
        if (ZeileZaehlt(R, L))
            ZeileBuchen(R, L);
}

// A line has to pass every test here; the ones that need only the line itself come before those
// that search other tables.
bool TPraxisPositionen::ZeileZaehlt(Lauf& R, TTable& L)
{
    const int FunAest = I(L, "FunAest");
    // Leaves 0, 1, 2, 3, 5, 6 and 10. The values 0 and 10 meet no further test of this field
    // below.
    if (FunAest < 0 || FunAest > 10 || FunAest == 4 || FunAest == 7 || FunAest == 8 || FunAest == 9)
        return false;
    if (I(L, "Ausblenden") > 0 || I(L, "AlleAusblenden") > 0)
        return false;
    // For a real tooth the line must have the column of that tooth set, for example Zahn14. Of the
    // other numbers only 1 and -1 pass.
    if (R.Zahn > 10) {
        TField* Gueltig = L.FindField(QStringLiteral("Zahn%1").arg(R.Zahn));
        if (!Gueltig || !Gueltig->AsBoolean())
            return false;
    } else if (R.Zahn != 1 && R.Zahn != -1) {
        return false;
    }
    // Optional lines count only when a choice is stored for exactly this booking, level, jumbo,
    // tooth and service.
    if (FunAest >= 1 && FunAest <= 3 &&
        !R.Wahl->FindKey({Buchung, Ebene, I(L, "Jumbo"), R.Zahn, I(L, "Liste"), L.FieldByName(S("Nummer")).AsString()}))
        return false;
    if (FunAest == 5 || FunAest == 6) {
        if (!R.AbweichungBekannt) {
            R.Abweichung = Sitzung.AndersartigeVersorgung();
            R.AbweichungBekannt = true;
        }
        // Lines with 5 count when the supply does not deviate, lines with 6 when it does, so the
        // two exclude each other.
        if ((FunAest == 5) == R.Abweichung)
            return false;
    }
    // The line's own condition is judged by the laboratory class, so both runs apply the same
    // rule. It is given this run's booking and level.
    TLaborPositionen Bedingung(Sitzung);
    Bedingung.StufeSetzen(Buchung, Ebene);
    return Bedingung.BedingungErfuellt(L, R.Zahn, R.TeleskopPrivat);
}

// Finds the position a line belongs to or creates it, then has the line's count and maximum
// entered.
void TPraxisPositionen::ZeileBuchen(Lauf& R, TTable& L)
{
    const int Liste = I(L, "Liste");
    const QString Nummer = L.FieldByName(S("Nummer")).AsString();
    const int KoTr = I(L, "Kostentraeger");
    const int FunAest = I(L, "FunAest");
    const std::optional<ArtikelWerte> Katalogzeile = Artikel(Liste, Nummer);
    const int Kenner = Katalogzeile ? Katalogzeile->Kenner : 0;

    // Set on levels 2 to 99 when AbdingungPruefen agrees and the catalogue marks the service with
    // Versand. It is part of the row's identity, so the same service can stand in two rows, with
    // and without it.
    const int Abdingung =
        Ebene >= 2 && Ebene <= 99 && AbdingungPruefen(R.Zahn) && Katalogzeile && Katalogzeile->Versand ? 1 : 0;

    // The line's own factor comes first; 0 means none, and the point value of the bearer's side
    // takes its place.
    double Faktor = F(L, S("Faktor"));
    if (Faktor == 0)
        Faktor = Parameter("DPARAM", KoTr < 2 ? "Punktwert" : "PunktwertPrivat");
    // Material has no factor. Its rows have the field cleared, which reads back as 0, so the
    // comparison below still finds them. This has to follow the fallback above.
    if (Kenner == 1)
        Faktor = 0;

    // The row the line counts into: the first of its service, cost bearer
    // and agreement the user changed or that has the line's factor, found
    // by the number as the table keeps it.
    Sammlung& G = *R.Gesammelt;
    TPositionsZeile* T = nullptr;
    if (const std::vector<size_t>* Reihe = G.Von(Liste, Nummer, KoTr))
        for (size_t i : *Reihe) {
            Sammlung::Eintrag& E = G.Zeilen[i];
            // Lines of one service with factors 2.3 and 3.5 therefore get a row each. A row the
            // user changed takes every line of its agreement, since its factor no longer says
            // where it came from.
            if (E.Abdingung == Abdingung && (B(E.Zeile, "Changed") || F(E.Zeile, S("Faktor")) == Faktor)) {
                T = &E.Zeile;
                break;
            }
        }
    if (!T) {
        TPositionsZeile Neu(Sitzung.tblTZaPos);
        // What a new record of the table starts with.
        Neu.Setzen(S("Manuell"), false);
        Neu.Setzen(S("Changed"), false);
        Neu.Setzen(S("PlanungNr"), Ebene);
        Neu.Setzen(S("Liste"), Liste);
        Neu.Setzen(S("Nummer"), Nummer);
        Neu.Setzen(S("FunAest"), FunAest);
        Neu.Setzen(S("KoTr"), KoTr);
        Neu.Setzen(S("PreisGruppe"), 0);
        Leeren(Neu, S("WertPrivat"));
        Leeren(Neu, S("WertKasse"));
        Neu.Setzen(S("Abdingung"), Abdingung);
        // An optional line counts only when its position was chosen.
        const bool Privat = (FunAest >= 1 && FunAest <= 3) || R.Privat || KoTr == 6;
        Neu.Setzen(S("Privat"), Privat ? 1 : 0);
        // A service missing from the catalogue keeps these fields null, so its points read as 0
        // and its value becomes 0.
        if (Katalogzeile) {
            Neu.Setzen(S("Punkte"), Katalogzeile->Preis0);
            Neu.Setzen(S("Zusatz"), Katalogzeile->Zusatz);
            Neu.Setzen(S("Begruendung"), Katalogzeile->Begruendung);
            Neu.Setzen(S("Kenner"), Katalogzeile->KennerWert);
        }
        // The empty key tells Abschliessen to append this row rather than search for it.
        T = &G.Aufnehmen(std::move(Neu), Abdingung, {}).Zeile;
    }
    // A factor set by the user is kept; otherwise the line's factor is entered, or none for
    // material.
    if (!B(*T, "Changed")) {
        if (I(*T, "Kenner") == 1)
            Leeren(*T, S("Faktor"));
        else
            SetF(*T, S("Faktor"), Faktor);
    }
    // Must come before Maximum, which for a maximum per tooth lowers the count entered here.
    Menge(R, *T, L);
    // The maximum, when the line has one, may act on another row.
    Maximum(R, L);
}

// Enters the line's count in the field that fits its basis in JeZKQAM: 0 per tooth, 1 per jaw, 2
// per quadrant, 3 and 4 per work, 5 per span. Tooth counts add up; on the other bases the largest
// count wins, so a service due once per jaw is not multiplied by its teeth. Negative counts go to
// separate deduction fields.
void TPraxisPositionen::Menge(Lauf& R, TPositionsZeile& T, TTable& L)
{
    const double A = F(L, S("Anzahl"));
    const int t = R.Zahn, q = R.Quadrant;
    const bool Oben = q == 1 || q == 2, Unten = q == 3 || q == 4;
    switch (I(L, "JeZKQAM")) {
    case 0:
        // Amounts between -0.1 and 0.1 are ignored. Deductions are added up here, unlike on the
        // other bases, where the lowest one stands.
        if (t > 10) {
            if (A > 0.1)
                AddF(T, M(t), A);
            else if (A < -0.1)
                AddF(T, S("Abzug"), A);
        }
        break;
    case 1: {
        if (!Oben && !Unten)
            break;
        const QString Kiefer = Oben ? S("OK") : S("UK");
        const QString Abzug = Oben ? S("OKAbzug") : S("UKAbzug");
        // With a count of 1 on teeth 14 and 15 the jaw field stays 1, while each tooth field gets
        // its own 1. ZeileAbschliessen prefers the jaw field, but KlammernPruefen needs the teeth.
        if (A > 0.01) {
            if (t > 10)
                AddF(T, M(t), A);
            if (F(T, Kiefer) < A)
                SetF(T, Kiefer, A);
        } else if (A < -0.01 && F(T, Abzug) > A) {
            SetF(T, Abzug, A);
        }
        break;
    }
    case 2:
        if (q > 0) {
            // The current field values serve as the bounds: an empty one reads as 0, so the first
            // positive or negative count is taken in any case.
            if (A > 0 && A > F(T, Q(q)))
                SetF(T, Q(q), A);
            else if (A < 0 && A < F(T, QA(q)))
                SetF(T, QA(q), A);
        }
        break;
    case 3:
    case 4:
        if (A > 0.01 && F(T, S("Arbeit")) < A)
            SetF(T, S("Arbeit"), A);
        else if (A < -0.01 && F(T, S("Abzug")) > A)
            SetF(T, S("Abzug"), A);
        break;
    case 5: {
        // The counter must be brought up to this tooth before it is used. Entry 0 is the upper
        // jaw, entry 1 the lower.
        Sitzung.SpannenZaehlen(t, R.Gruppe);
        if (!Oben && !Unten)
            break;
        // A count of 1 with two spans so far gives 2. The value grows with the counter during the
        // walk, and keeping the larger one leaves the final number.
        const double Wert = A * Sitzung.SpannenZaehler[Oben ? 0 : 1];
        const QString Spanne = Oben ? S("OKSpanne") : S("UKSpanne");
        const QString Abzug = Oben ? S("OKSpanneAbzug") : S("UKSpanneAbzug");
        if (A > 0.01 && Wert > F(T, Spanne))
            SetF(T, Spanne, Wert);
        else if (A < -0.01 && Wert < F(T, Abzug))
            SetF(T, Abzug, Wert);
        break;
    }
    default:
        break;
    }
    // A quantity the user set stays as set.
    if (t < 2 && !B(T, "Changed"))
        AddF(T, S("Menge"), A * R.Anzahl);
}

// Applies the line's maximum, if it has one, to the row of the service. Without a real tooth, a
// target or an amount nothing happens.
void TPraxisPositionen::Maximum(Lauf& R, TTable& L)
{
    const int Auf = I(L, "MaxMengeAuf");
    const double X = F(L, S("MaxMenge"));
    if (Auf <= 0 || X == 0 || R.Zahn <= 10)
        return;
    TField* Gueltig = L.FindField(QStringLiteral("Zahn%1").arg(R.Zahn));
    if (!Gueltig || !Gueltig->AsBoolean())
        return;
    int K = I(L, "Kostentraeger");
    // For a telescope the capped row is chosen by TeleskopPrivat, not by the line: 1 means bearer
    // 1, while 2 and 10 mean bearer 2. This can be a different row from the one just counted into.
    if (R.Teleskop > 0) {
        if (R.TeleskopPrivat == 1)
            K = 1;
        else if (R.TeleskopPrivat == 2 || R.TeleskopPrivat == 10)
            K = 2;
    }
    // The first row of the service and cost bearer in the order of the
    // table's primary index: the lowest agreement, then the oldest row.
    const std::vector<size_t>* Reihe = R.Gesammelt->Von(I(L, "Liste"), L.FieldByName(S("Nummer")).AsString(), K);
    if (!Reihe || Reihe->empty())
        return;
    Sammlung::Eintrag* Erster = nullptr;
    for (size_t i : *Reihe) {
        Sammlung::Eintrag& E = R.Gesammelt->Zeilen[i];
        // The strict comparison keeps the earliest row among equals: agreements 1, 0, 0 select the
        // second row.
        if (!Erster || E.Abdingung < Erster->Abdingung)
            Erster = &E;
    }
    TPositionsZeile& T = Erster->Zeile;
    // The smallest maximum of the lines feeding a row holds; an empty field
    // has none yet.
    auto Kleiner = [&T, X](const QString& Feld) {
        const double Alt = F(T, Feld);
        if (Alt == 0 || X < Alt)
            SetF(T, Feld, X);
    };
    switch (Auf) {
    case 1:
        // Takes effect at once: a tooth count of 3 with a maximum of 2 becomes 2. Since lines are
        // added one after another, the cap is applied again after each line that carries it.
        if (X < F(T, M(R.Zahn)))
            SetF(T, M(R.Zahn), X);
        break;
    case 2:
        if (X > 0.01)
            SetF(T, S("MaxKiefer"), X);
        break;
    case 3:
        // Only noted here. The quadrant and work counts may still grow, so ZeileAbschliessen
        // applies these caps once the walk is over.
        Kleiner(S("MaxQuadrant"));
        break;
    case 4:
        Kleiner(S("MaxArbeit"));
        break;
    default:
        break;
    }
}

// Caps, quantity, teeth text, order and value of every row of every level.
// The rows the walk collected are finished in memory and written once; every
// other row (other levels, hand-made ones) is read, finished and written only
// when that changes it.
void TPraxisPositionen::Abschliessen(Sammlung& Gesammelt)
{
    // Two passes: first the collected rows, then the rest of the table. The second pass skips rows
    // of the first, which are already valued.
    TTempTable& T = Sitzung.tblTZaPos;
    T.CancelRange();
    for (Sammlung::Eintrag& E : Gesammelt.Zeilen) {
        const bool Bleibt = ZeileAbschliessen(E.Zeile);
        if (E.Schluessel.isEmpty()) {
            // A new row that ended with quantity 0 is never written.
            if (!Bleibt)
                continue;
            // Calculated fields are suspended while the record is filled, as they would be worked
            // out from a half-written row.
            T.Tag = 1;
            T.Append();
            E.Zeile.Schreiben(T);
            T.Post();
            T.Tag = 0;
            continue;
        }
        // A row to be dropped must be found even if nothing in it changed; an unchanged row that
        // stays costs no table access.
        if (!Bleibt || E.Zeile.Geaendert()) {
            if (!T.FindKey(E.Schluessel))
                continue;
            if (!Bleibt) {
                T.Delete();
                continue;
            }
            T.Edit();
            E.Zeile.Schreiben(T);
            T.Post();
        }
    }
    T.First();
    while (!T.Eof()) {
        if (I(T, "PlanungNr") == Ebene && !B(T, "Manuell")) {
            T.Next();
            continue;
        }
        TPositionsZeile Zeile = TPositionsZeile::Gelesen(T);
        if (!ZeileAbschliessen(Zeile)) {
            T.Delete();
            continue;
        }
        // The table is in primary-key order, which does not contain Sort, so posting a new Sort
        // value does not move the row and Next neither skips nor repeats one.
        if (Zeile.Geaendert()) {
            T.Edit();
            Zeile.Schreiben(T);
            T.Post();
        }
        T.Next();
    }
}

// Works in a fixed order: caps, quantity, teeth text, then the value, which needs the final
// quantity. The result says whether the row stays in the table.
bool TPraxisPositionen::ZeileAbschliessen(TPositionsZeile& T)
{
    static const QStringList Zahnfelder = [] {
        QStringList Felder;
        for (int Zahn : AlleZaehne())
            Felder << M(Zahn);
        return Felder;
    }();
    static const QStringList Quadranten{Q(1), Q(2), Q(3), Q(4)}, QAbzuege{QA(1), QA(2), QA(3), QA(4)};
    static const char* const QuadrantText[4] = {"18-11", "21-28", "38-31", "41-48"};
    auto Senken = [&T](const QString& Feld, double Grenze) {
        if (F(T, Feld) > Grenze)
            SetF(T, Feld, Grenze);
    };

    const double MaxKiefer = F(T, S("MaxKiefer")), MaxQuadrant = F(T, S("MaxQuadrant")),
                 MaxArbeit = F(T, S("MaxArbeit"));
    // The cap holds for each jaw by itself: with a maximum of 1, counts of 2 above and 1 below end
    // as 1 and 1.
    if (MaxKiefer > 0.01) {
        Senken(S("OK"), MaxKiefer);
        Senken(S("UK"), MaxKiefer);
    }
    if (MaxQuadrant > 0.01)
        for (const QString& Feld : Quadranten)
            Senken(Feld, MaxQuadrant);
    if (MaxArbeit > 0.01)
        Senken(S("Arbeit"), MaxArbeit);

    const bool Manuell = B(T, "Manuell"), Geaendert = B(T, "Changed");
    const double OK = F(T, S("OK")), UK = F(T, S("UK"));
    const double Arbeit = F(T, S("Arbeit"));
    const double QSumme = Summe(T, Quadranten);
    const double Spannen = F(T, S("OKSpanne")) + F(T, S("UKSpanne"));
    double Menge = F(T, S("Menge"));
    // The first basis with a count gives the quantity, in the order work, jaw, quadrant, span,
    // tooth, and last the directly counted amount. With 1 in each jaw and marks on 14, 15 and 34
    // the result is 2, not 3 or 5. Hand-made and changed rows keep their quantity.
    if (!Manuell && !Geaendert) {
        const double Zaehne = Summe(T, Zahnfelder);
        double Wert = 0;
        if (Arbeit != 0)
            Wert = Arbeit;
        else if (OK > 0.01 || UK > 0.01 || OK + UK != 0)
            Wert = OK + UK;
        else if (QSumme != 0)
            Wert = QSumme;
        else if (Spannen != 0)
            Wert = Spannen;
        else if (Zaehne != 0)
            Wert = Zaehne;
        else
            Wert = Menge;
        // Deductions are searched in a similar order but independently of the basis chosen above.
        // They are negative, so adding them reduces the quantity: 3 and -1 give 2.
        double Abzug = F(T, S("Abzug"));
        if (Abzug == 0)
            Abzug = F(T, S("OKAbzug")) + F(T, S("UKAbzug"));
        if (Abzug == 0)
            Abzug = Summe(T, QAbzuege);
        if (Abzug == 0)
            Abzug = F(T, S("OKSpanneAbzug")) + F(T, S("UKSpanneAbzug"));
        Menge = Wert + Abzug;
        SetF(T, S("Menge"), Menge);
    }

    if (!Manuell) {
        QString Text;
        // The text names the basis the quantity came from. Work as a whole concerns no particular
        // teeth and leaves it empty.
        if (Arbeit == 0) {
            if (OK > 0.01 || UK > 0.01) {
                QStringList Teile;
                if (OK != 0)
                    Teile << S("OK");
                if (UK != 0)
                    Teile << S("UK");
                Text = Teile.join(QLatin1Char(','));
            } else if (QSumme != 0) {
                QStringList Teile;
                for (int q = 1; q <= 4; ++q)
                    if (F(T, Q(q)) != 0)
                        Teile << S(QuadrantText[q - 1]);
                Text = Teile.join(QLatin1Char(','));
            } else if (Spannen != 0) {
                // The text depends on the plan and not on the row, so it is built once and reused
                // for the other span rows.
                if (!SpannenTextBekannt) {
                    SpannenText = BrueckenSpannenText();
                    SpannenTextBekannt = true;
                }
                Text = SpannenText;
            } else {
                QStringList Teile;
                for (int Zahn : AlleZaehne())
                    if (F(T, M(Zahn)) != 0)
                        Teile << QString::number(Zahn);
                Text = Teile.join(QLatin1Char(','));
            }
        }
        T.Setzen(S("Zaehne"), Text);
    }
    SetI(T, S("Sort"), SortWert(I(T, "KoTr"), Menge));
    Werten(T);
    // Rows without a quantity are dropped unless the user changed them, so a quantity the user set
    // to 0 does not make the row vanish.
    return F(T, S("Menge")) != 0 || B(T, "Changed");
}

// Services that the statutory billing excludes go from every level and cost
// bearer once a statutory row exists.
void TPraxisPositionen::Ausschliessen()
{
    TTempTable& T = Sitzung.tblTZaPos;
    bool Kasse = false;
    // One row with KoTr below 2 is enough and ends the search. Without one, the exclusion list is
    // not even opened.
    for (T.First(); !T.Eof() && !Kasse; T.Next())
        Kasse = I(T, "KoTr") < 2;
    if (!Kasse)
        return;
    std::unique_ptr<TTable> Not = Nachschlagen("ZAGZSARTNOT.DB", "Liste;Nummer");
    T.First();
    while (!T.Eof()) {
        if (Not->FindKey({I(T, "Liste"), T.FieldByName(S("Nummer")).AsString()}))
            T.Delete();
        else
            T.Next();
    }
}

// Fastening of several clasps per jaw is billed only when a jaw holds two
// or more; otherwise the single-clasp service stands for it.
void TPraxisPositionen::KlammernPruefen()
{
    TTempTable& T = Sitzung.tblTZaPos;
    const QString Mehrere = S("98H/2"), Eine = S("98H/1");
    // Called with 1 it adds up the teeth of quadrants 1 and 2, called with 3 those of quadrants 3
    // and 4.
    auto Kieferwert = [&T](int Erster) {
        double Wert = 0;
        for (int Quadrant = Erster; Quadrant <= Erster + 1; ++Quadrant)
            for (int Stelle = 1; Stelle <= 8; ++Stelle)
                Wert += F(T, M(Quadrant * 10 + Stelle));
        return Wert;
    };
    // Gives the current row, which must be in edit or insert, the catalogue values of the
    // single-clasp service. If the catalogue lacks it, the fields are cleared so that those of the
    // other service do not remain.
    auto Katalogwerte = [this, &T](int Liste) {
        const std::optional<ArtikelWerte> Katalogzeile = Artikel(Liste, S("98H/1"));
        if (!Katalogzeile) {
            for (const char* Feld : {"Punkte", "Zusatz", "Begruendung"})
                Leeren(T, S(Feld));
            return;
        }
        T.FieldByName(S("Punkte")).SetValue(Katalogzeile->Preis0);
        T.FieldByName(S("Zusatz")).SetValue(Katalogzeile->Zusatz);
        T.FieldByName(S("Begruendung")).SetValue(Katalogzeile->Begruendung);
    };
    for (T.First(); !T.Eof(); T.Next()) {
        if (T.FieldByName(S("Nummer")).AsString() != Mehrere)
            continue;
        const double U = Kieferwert(1), D = Kieferwert(3);
        // Neither jaw reaches two, for example one clasp above and one below: the row itself
        // becomes the single-clasp service and keeps its quantity.
        if (U < 2 && D < 2) {
            T.Edit();
            T.FieldByName(S("Nummer")).SetAsString(Eine);
            Katalogwerte(I(T, "Liste"));
            T.Post();
            // Valuation opens the row for editing again, hence the second Post. The method ends
            // here because the number is part of the key and the row may have moved in the order
            // being walked.
            Bewerten();
            T.Post();
            return;
        }
        // One jaw has two or more and the other fewer but not none. With 1 above and 3 below, the
        // row stays with quantity 1 and a single-clasp row with quantity 1 is added. With 3 above
        // and none below nothing changes.
        if ((U != 0 && U < 2 && D >= 2) || (D != 0 && D < 2 && U >= 2)) {
            // List and cost bearer are read now, because after Append the current record is the
            // new, empty one.
            const int Liste = I(T, "Liste");
            const QVariant KoTr = T.FieldByName(S("KoTr")).Value();
            T.Edit();
            SetF(T, S("Menge"), 1);
            T.FieldByName(S("Zaehne")).SetAsString(QString());
            T.Post();
            Bewerten();
            T.Post();
            T.Tag = 1;
            T.Append();
            T.FieldByName(S("Liste")).SetAsInteger(Liste);
            T.FieldByName(S("Nummer")).SetAsString(Eine);
            T.FieldByName(S("KoTr")).SetValue(KoTr);
            SetF(T, S("Menge"), 1);
            T.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
            Katalogwerte(Liste);
            T.Post();
            T.Tag = 0;
            Bewerten();
            T.Post();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Valuation

void TPraxisPositionen::Bewerten()
{
    // Leaves the row in edit; the caller has to post it.
    TTempTable& T = Sitzung.tblTZaPos;
    if (!InBearbeitung(T))
        T.Edit();
    Werten(T);
}

// The row's value by cost bearer, its factor and its place in the order.
template <class Zeile>
void TPraxisPositionen::Werten(Zeile& T)
{
    // Sets exactly one of the three value fields. KoTr below 2 gives an insurer value, or a
    // private one for services of a private price list; other bearers give a private value for a
    // positive quantity and a deduction otherwise.
    const bool p = ListePrivat(I(T, "Liste"));
    // Rows are valued more than once, so an amount from an earlier valuation must not stay beside
    // the new one.
    Leeren(T, S("WertAbzug"));
    Leeren(T, S("WertKasse"));
    Leeren(T, S("WertPrivat"));
    const double Qm = F(T, S("Menge")), P = F(T, S("Punkte")), W = Parameter("BELEG", "Punktwert");
    // Read before the branches below, some of which clear the field.
    const double Faktor = F(T, S("Faktor"));
    const int KoTr = I(T, "KoTr");
    const bool Material = I(T, "Kenner") == 1;
    if (KoTr < 2) {
        if (Material)
            SetF(T, S("WertKasse"), RoundMoney(Qm * P));
        else if (p)
            SetF(T, S("WertPrivat"), RoundMoney(Qm * RoundMoney(P * Faktor)));
        else
            SetF(T, S("WertKasse"), RoundMoney(Qm * RoundMoney(P * W)));
        // The factor is kept only where it entered the value, that is for a private price list.
        if (!p)
            Leeren(T, S("Faktor"));
    } else if (Qm > 0) {
        const int Teleskop = I(T, "Teleskop");
        if (Material) {
            Leeren(T, S("Faktor"));
            SetF(T, S("WertPrivat"), RoundMoney(Qm * P));
        } else if (Teleskop == 2 || Teleskop == 10) {
            SetF(T, S("WertPrivat"), RoundMoney(Qm * RoundMoney(P * W)));
        } else if (p) {
            SetF(T, S("WertPrivat"), RoundMoney(Qm * RoundMoney(P * Faktor)));
        } else {
            SetF(T, S("WertPrivat"), RoundMoney(Qm * RoundMoney(P * W)));
            Leeren(T, S("Faktor"));
        }
    } else {
        SetF(T, S("WertAbzug"), Material ? RoundMoney(Qm * P) : RoundMoney(Qm * RoundMoney(P * W)));
        Leeren(T, S("Faktor"));
    }
    SetI(T, S("Sort"), SortWert(KoTr, Qm));
}

// ---------------------------------------------------------------------------
// Plan-record tests

bool TPraxisPositionen::AbdingungPruefen(int Zahn)
{
    // Compares the plan record tblPlanung stands on with level 1 of the same booking, so the walk
    // must not have moved on. True when level 1 has records for the tooth but none with the same
    // Planung and Jumbo; a tooth without records there gives false.
    if (Ebene < 2 || Ebene > 99)
        return false;
    if (Parameter("DPARAM2", "KPAbdingung") <= 0)
        return false;
    TTable& P = Sitzung.tblPlanung;
    if (!P.Active() || P.IsEmpty())
        return false;
    const QVariant Planung = P.FieldByName(S("Planung")).Value();
    const QVariant Jumbo = P.FieldByName(S("Jumbo")).Value();
    TTable& T = Sitzung.tblPlanSuch;
    TSuchBereich Bereich(T, PlanSuchIndex, {Buchung, 1, Zahn});
    if (T.IsEmpty())
        return false;
    // One match settles it: if level 1 has jumbo 5 for the tooth, the same Planung with jumbo 7
    // passes this test and with jumbo 5 it does not.
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(S("Planung")).Value() == Planung && T.FieldByName(S("Jumbo")).Value() == Jumbo)
            return false;
    return true;
}

QString TPraxisPositionen::BrueckenSpannenText()
{
    TTable& T = Sitzung.tblPlanSuch;
    TOrdnung Ordnung(T, PlanSuchIndex);
    // A range left on the table would hide teeth from the key searches below.
    T.CancelRange();
    auto Traegt = [&](int Zahn, std::initializer_list<int> Gruppen) {
        for (int G : Gruppen)
            if (T.FindKey({Buchung, Ebene, Zahn, G}))
                return true;
        return false;
    };
    // Entries 1 to 16 and 17 to 32 are walked as two separate rows. The 34 entries let the
    // neighbours at i - 1 and i + 1 be read at both ends without leaving the array.
    const std::array<int, 34>& Folge = Sitzung.ZahnFolge;
    QString Text;
    for (const auto& [Von, Bis] : {std::pair{1, 16}, std::pair{17, 32}}) {
        bool Innen = false;
        for (int i = Von; i <= Bis; ++i) {
            const bool Anker = Traegt(Folge[i], {0, 12, 16});
            if (!Innen) {
                // A span opens at a tooth of group 0, 12 or 16 whose next neighbour has group 2,
                // and closes at such a tooth whose previous neighbour has it. If the sequence runs
                // 16, 15, 14 with group 2 on 15 and the others as anchors, the text is "16-14";
                // further spans follow after a comma.
                if (Anker && Traegt(Folge[i + 1], {2})) {
                    Innen = true;
                    if (!Text.isEmpty())
                        Text += QLatin1Char(',');
                    Text += QString::number(Folge[i]);
                }
            } else if (Anker && Traegt(Folge[i - 1], {2})) {
                Innen = false;
                Text += QLatin1Char('-') + QString::number(Folge[i]);
            }
        }
    }
    return Text;
}
