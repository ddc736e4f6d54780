/*
 * Runs an edit session on copies of catalogue lines: Oeffnen builds and fills the work tables, the
 * cursors edit them, Zurueckschreiben carries them back, and Schliessen ends the session. The two
 * line tables are details of tblJumbo, so the cost bearer stored in a work jumbo decides which of
 * its lines are visible. ModusSetzen relies on this: it rewrites that cost bearer and swaps the
 * line and article tables. Copying and writing back use cursors of their own, which read stored
 * rows, so an open edit has to be posted first.
 */
#include "catalogue/PruefAssi.h"

#include "catalogue/LeistungsListe.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/DataSetStateNames.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Database names as Datenbank looks them up. DuzozeZevu holds the work tables, VozevaRaved the
// laboratory articles, jumbos and laboratory lines, Daruze the plan records, practice articles and
// practice lines.
const QString DuzozeZevu = QStringLiteral("DuzozeZevu");
const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString Daruze = QStringLiteral("Daruze");
const QString Counter = QStringLiteral("Counter");
const QString LiveLaborZeilen = QStringLiteral("GZSJumZeil.DB");
const QString LivePraxisZeilen = QStringLiteral("ZaGZSJumZeil.DB");
// The shown lines of a work jumbo: its cost bearer and telescope value.
const QString ZeilenIndex = QStringLiteral("byKoTr");
// Pairs by position with the first three fields of the index byKoTr: Counter with Jumbo,
// Kostentraeger with KoTr, TeleskopFlag with Teleskop. The line's own field Kostentraeger is a
// different value and takes no part in the link.
const QString ZeilenMaster = QStringLiteral("Counter;Kostentraeger;TeleskopFlag");
// Serves ranges of two lengths: ZeilenKopieren limits only Jumbo and KoTr, ZeilenSchreiben adds
// Teleskop.
const QString LiveOrdnung = QStringLiteral("Jumbo;KoTr;Teleskop");
// The order Schliessen gives back to the practice positions; the next one, with Sort and Kenner
// ahead of the list, applies while the assistant shows them.
const QString PraxisPositionenIndex = QStringLiteral("PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
const QString PraxisSeitenIndex = QStringLiteral("PlanungNr;Sort;Kenner;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
constexpr int ListeTitel = 99;

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

void Zaehne(TFieldDefs& F, const char* Vorsilbe)
{
    for (int Zahn : KatalogZaehne())
        F.Add(QLatin1String(Vorsilbe) + QString::number(Zahn), ftBoolean);
}

TArbeitsTabelle JumboLayout()
{
    TArbeitsTabelle T;
    T.Name = QStringLiteral("GZSJumbo.DB");
    TFieldDefs& F = T.Felder;
    F.Add(Counter, ftInteger);
    F.Add(S("JumSym"), ftInteger);
    F.Add(S("Planung"), ftString, 6);
    F.Add(S("Bezeichnung"), ftString, 40);
    F.Add(S("Kostentraeger"), ftSmallint);
    F.Add(S("KdNum"), ftString, 10);
    Zaehne(F, "Zahn");
    F.Add(S("Gold"), ftBoolean);
    F.Add(S("Zaehne"), ftBoolean);
    F.Add(S("Fertigteile"), ftBoolean);
    F.Add(S("TeleskopFlag"), ftInteger);
    Zaehne(F, "KpZahn");
    // Counter is unique here, so a jumbo can be copied in only once; JumbosKopieren keeps a set of
    // the numbers it has already taken.
    T.Indizes.Add(QString(), Counter, ixPrimary | ixUnique);
    return T;
}

// Laboratory and practice lines share this layout and differ only in the table name, which lets
// the same copying, editing and saving code serve both modes.
TArbeitsTabelle ZeilenLayout(const QString& Name)
{
    TArbeitsTabelle T;
    T.Name = Name;
    TFieldDefs& F = T.Felder;
    F.Add(Counter, ftInteger);
    F.Add(S("Jumbo"), ftInteger);
    F.Add(S("Liste"), ftSmallint);
    F.Add(S("Nummer"), ftString, 6);
    F.Add(S("Kostentraeger"), ftSmallint);
    F.Add(S("PosTyp"), ftSmallint);
    F.Add(S("FunAest"), ftSmallint);
    F.Add(S("ZusPos"), ftSmallint);
    F.Add(S("Anzahl"), ftFloat);
    F.Add(S("JeZKQAM"), ftSmallint);
    Zaehne(F, "Zahn");
    F.Add(S("KoTr"), ftInteger);
    F.Add(S("NotFlag"), ftSmallint);
    F.Add(S("NotGruppe"), ftInteger);
    F.Add(S("Flag"), ftSmallint);
    F.Add(S("Teleskop"), ftInteger);
    F.Add(S("Faktor"), ftFloat);
    F.Add(S("MaxMenge"), ftFloat);
    F.Add(S("MaxMengeAuf"), ftSmallint);
    for (int i = 1; i <= 3; ++i) {
        F.Add(QStringLiteral("NotGruppe%1").arg(i), ftInteger);
        F.Add(QStringLiteral("Flag%1").arg(i), ftSmallint);
    }
    F.Add(S("KD_NEU"), ftSmallint);
    F.Add(S("Preis"), ftInteger);
    F.Add(S("AndNotGruppe"), ftInteger);
    F.Add(S("AndNotFlag"), ftSmallint);
    F.Add(S("AndGruppe"), ftInteger);
    F.Add(S("AndFlag"), ftSmallint);
    T.Indizes.Add(QString(), Counter, ixPrimary | ixUnique);
    // The first three fields carry the link to the work jumbo and the range in ZeilenSchreiben;
    // the remaining ones only sort the lines within a jumbo. Putting a field in front of those
    // three would break both uses.
    T.Indizes.Add(ZeilenIndex, S("Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer"), ixCaseInsensitive);
    return T;
}

// Throws for an unknown name instead of returning null, so callers can use the reference without a
// check.
TDatabase& Datenbank(const QString& Name)
{
    TDatabase* Db = TSession::Default().FindDatabase(Name);
    if (!Db)
        throw Exception(QStringLiteral("Die Datenbank %1 ist nicht verfügbar.").arg(Name));
    return *Db;
}

int Wert(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QLatin1String(Feld)).AsInteger();
}

bool Bearbeitet(const TDataSet& D)
{
    return D.State() == dsEdit || D.State() == dsInsert;
}

// Leaves a closed or merely browsing table alone, so it can be called at any time before a step
// that needs stored rows.
void Buchen(TDataSet& D)
{
    if (D.Active() && Bearbeitet(D))
        D.Post();
}

// The names change only between Close and Open, and the old cursor position is lost. The index
// setting is left as it was, so the new table has to offer the same index fields.
void Binden(TTable& T, const QString& Db, const QString& Name)
{
    T.Close();
    T.SetDatabaseName(Db);
    T.SetTableName(Name);
    T.Open();
}

// Copies the row Quelle stands on into a new row of Ziel, field by field in
// their order, as far as Ziel has fields.
void NachPositionKopieren(const TDataSet& Quelle, TDataSet& Ziel)
{
    // The new row stays unposted: the caller may still correct fields, as JumbosKopieren does with
    // the cost bearer, and has to call Post itself.
    Ziel.Append();
    for (int i = 0; i < Ziel.FieldCount() && i < Quelle.FieldCount(); ++i)
        Ziel.Fields(i).SetValue(Quelle.Fields(i).Value());
}

// Sorts by Counter and reads the last row. An empty table gives 0, so a caller adding 1 starts at
// 1; with a highest number of 41 it gets 42.
int HoechsterCounter(const QString& Db, const QString& Tabelle)
{
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(Counter);
    T.ReadOnly = true;
    T.Open();
    T.Last();
    return T.IsEmpty() ? 0 : Wert(T, "Counter");
}

bool GleicherOrdner(const QString& A, const QString& B)
{
    const QString OrdnerA = QFileInfo(Datenbank(A).Directory()).canonicalFilePath();
    const QString OrdnerB = QFileInfo(Datenbank(B).Directory()).canonicalFilePath();
    // canonicalFilePath resolves links and relative parts, but gives an empty text for a folder
    // that does not exist. Without the first test, two missing folders would count as the same
    // one.
    return !OrdnerA.isEmpty() && OrdnerA == OrdnerB;
}

}  // namespace

const TArbeitsTabelle& ArbeitsJumbos()
{
    static const TArbeitsTabelle T = JumboLayout();
    return T;
}

const TArbeitsTabelle& ArbeitsLaborZeilen()
{
    static const TArbeitsTabelle T = ZeilenLayout(QStringLiteral("GZSJumZeil.DB"));
    return T;
}

const TArbeitsTabelle& ArbeitsPraxisZeilen()
{
    static const TArbeitsTabelle T = ZeilenLayout(QStringLiteral("ZaGZSJumZeil.DB"));
    return T;
}

// Entries 0 to 4 are common to both modes. From 5 on an index needs its mode: 5 is
// "Kostenaufstellung" for the laboratory but "Nicht bei Abdingung" for the practice.
const QStringList& PruefAuswahlTexte(bool Praxis)
{
    static const QStringList Gemeinsam{S("Obligat."), S("Ästhetik"), S("Funktion"), S("Wahlpos."),
                                       S("Pos.ausblenden")};
    static const QStringList Labor = Gemeinsam + QStringList{S("Kostenaufstellung"), S("Nur Patientenbeleg")};
    static const QStringList Praxisliste =
        Gemeinsam + QStringList{S("Nicht bei Abdingung"),      S("Nur bei Abdingung"), S("Nur Abd. andere Gruppe"),
                                S("Nicht Abd. andere Gruppe"), S("Nur Abd. gesund"),   S("Nicht Abd. gesund")};
    return Praxis ? Praxisliste : Labor;
}

// The position of a text is the number of its condition: 0 is "immer berechnen", 7 "nur berechnen
// wenn Totale". Inserting or reordering entries would change the meaning of stored numbers.
const QStringList& PruefNotFlagTexte()
{
    static const QStringList T{S("immer berechnen"),
                               S("nicht berechnen wenn :"),
                               S("nur berechnen wenn :"),
                               S("nur in Spanne berechnen"),
                               S("nicht in Spanne berechnen"),
                               S("nur bis 2.Telesk. berechnen"),
                               S("erst ab 3.Telesk. berechnen"),
                               S("nur berechnen wenn Totale"),
                               S("nicht berechnen wenn Totale"),
                               S("nur wenn Restbestand 1 bis 3"),
                               S("nicht wenn Restbestand 1 bis 3"),
                               S("nur wenn Restbestand mehr als 3"),
                               S("nicht wenn Restbestand mehr als 3")};
    return T;
}

const QStringList& PruefFlagTexte()
{
    static const QStringList T{S("auf gleichem Zahn "),   S("auf Nachbarzahn"),
                               S("im gleichen Kiefer"),   S("im gleichen Quadrant vorhanden"),
                               S("in der Arbeit vorhanden"), S("Menge 1 bis 4"),
                               S("Menge 5 bis 8"),        S("Menge größer 8")};
    return T;
}

// ---------------------------------------------------------------------------
// Set-up

TPruefAssi::TPruefAssi(TPlanSitzung& ASitzung) : Sitzung(ASitzung)
{
    // Only names and links are set here; no table is opened, because the work tables have to be
    // created by Oeffnen first.
    tblJumbo.Name = QStringLiteral("tblJumbo");
    tblJumbo.SetDatabaseName(DuzozeZevu);
    tblJumbo.SetTableName(ArbeitsJumbos().Name);
    tblJumbo.SetIndexFieldNames(Counter);
    dsJumbo.SetDataSet(&tblJumbo);

    tblLaborZeilen.Name = QStringLiteral("tblLaborZeilen");
    ZeilenTabelleEinrichten(tblLaborZeilen, ArbeitsLaborZeilen());
    tblPraxisZeilen.Name = QStringLiteral("tblPraxisZeilen");
    ZeilenTabelleEinrichten(tblPraxisZeilen, ArbeitsPraxisZeilen());
    dsZeilen.SetDataSet(&tblLaborZeilen);

    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(VozevaRaved);
    tblArtikel.SetTableName(QStringLiteral("Artikel.db"));
    // Matches the key fields by which ZeilenBerechnen looks up an article; it also stays in force
    // when ArtikelBinden switches to the practice articles.
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    tblArtikel.ReadOnly = true;
    dsArtikel.SetDataSet(&tblArtikel);

    tblGruppe.Name = QStringLiteral("tblGruppe");
    tblGruppe.SetDatabaseName(VozevaRaved);
    tblGruppe.SetTableName(QStringLiteral("GZSGruppe.DB"));
    tblGruppe.ReadOnly = true;
    dsGruppe.SetDataSet(&tblGruppe);

    // Builds a fresh dialog for each search. ArtikelSuchen expects mrOk for a choice and then
    // reads the chosen article from the row on which the table passed in stands.
    ArtikelSuche = [](TTable& Leistungen, int Liste) {
        TdlgArtikelSuchen Dialog;
        return Dialog.ShowSearch(Leistungen, Liste, QString(), 1);
    };
    PraxisArtikelSuche = [](TTable& Leistungen, int Liste) {
        TdlgZaArtikelSuchen Dialog;
        return Dialog.ShowSearch(Leistungen, Liste, QString(), 1);
    };
}

TPruefAssi::~TPruefAssi()
{
    // A destructor must not let an exception out, since that would end the program, so a failure
    // while closing is swallowed here. Call Schliessen directly where the failure should be
    // noticed.
    try {
        Schliessen();
    } catch (...) {
    }
}

void TPruefAssi::ZeilenTabelleEinrichten(TTable& T, const TArbeitsTabelle& Def)
{
    T.SetDatabaseName(DuzozeZevu);
    T.SetTableName(Def.Name);
    for (const TFieldDef& F : Def.Felder)
        T.AddDataField(F.Name);
    // Not part of the stored layout: the text comes from ZeilenBerechnen and is never written to
    // the work table or the catalogue.
    T.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    T.SetIndexName(ZeilenIndex);
    T.SetMasterSource(&dsJumbo);
    T.SetMasterFields(ZeilenMaster);
    // Both handlers keep the address of this object, which is one reason why the class must not be
    // copied.
    T.OnNewRecord = [this](TDataSet& D) { ZeilenNeu(D); };
    T.OnCalcFields = [this](TDataSet& D) { ZeilenBerechnen(D); };
}

int TPruefAssi::KostentraegerLabor() const
{
    return Wert(Sitzung.tblBuchung, "KoTr");
}

int TPruefAssi::KostentraegerPraxis() const
{
    return Wert(Sitzung.tblBuchung, "KoTrPraxis");
}

// ---------------------------------------------------------------------------
// Opening

void TPruefAssi::Oeffnen()
{
    // Set before the first step that can fail, so that Schliessen still cleans up after an opening
    // that broke off halfway.
    Offen = true;
    // Copied lines keep their catalogue numbers, so new work lines have to start above the highest
    // of them: with 5000 in the catalogue the first new line gets 5001. These numbers are
    // provisional, as ZeilenSchreiben assigns fresh ones.
    NaechsteLaborZeile = HoechsterCounter(VozevaRaved, LiveLaborZeilen) + 1;
    NaechstePraxisZeile = HoechsterCounter(Daruze, LivePraxisZeilen) + 1;
    tblGruppe.Open();
    tblArtikel.Open();
    // The order matters: the work tables are created, then filled through separate cursors, and
    // only then opened by the assistant's own cursors.
    ArbeitstabellenAnlegen();
    JumbosKopieren();
    PraxisModus = false;
    LetzteListe = TdlgArtikelSuchen::StartListe();
    tblJumbo.Open();
    tblLaborZeilen.Open();
    tblPraxisZeilen.Open();
    dsZeilen.SetDataSet(&tblLaborZeilen);
    tblJumbo.First();
}

void TPruefAssi::ArbeitstabellenAnlegen()
{
    TDatabase& Db = Datenbank(DuzozeZevu);
    for (const TArbeitsTabelle* T : {&ArbeitsJumbos(), &ArbeitsLaborZeilen(), &ArbeitsPraxisZeilen()})
        Db.CreateTable(T->Name, T->Felder, T->Indizes);
}

// Every jumbo of the booking's plan records once, in the plan table's order;
// its lines follow the cost bearers of the first record that uses it.
void TPruefAssi::JumbosKopieren()
{
    GeladenLabor.clear();
    GeladenPraxis.clear();
    TTable Planung;
    Planung.SetDatabaseName(Daruze);
    Planung.SetTableName(QStringLiteral("GZSPlanung.db"));
    Planung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    Planung.ReadOnly = true;
    Planung.Open();
    const int Buchung = Wert(Sitzung.tblBuchung, "Buchungs-Nr");
    // Limits only the first index field, the booking; the other index fields then give the order
    // in which the first record of a jumbo is found.
    Planung.SetRange({Buchung}, {Buchung});

    TTable Live;
    Live.SetDatabaseName(VozevaRaved);
    Live.SetTableName(QStringLiteral("GZSJumbo.DB"));
    Live.SetIndexFieldNames(Counter);
    Live.ReadOnly = true;
    Live.Open();
    TTable Arbeit;
    Arbeit.SetDatabaseName(DuzozeZevu);
    Arbeit.SetTableName(ArbeitsJumbos().Name);
    Arbeit.Open();

    QSet<int> Kopiert;
    const int KoTr = KostentraegerLabor();
    for (Planung.First(); !Planung.Eof(); Planung.Next()) {
        const int Jumbo = Wert(Planung, "Jumbo");
        // A jumbo can stand in several plan records, and only the first one counts. FindKey also
        // places Live on the row that is copied next, so it must run before NachPositionKopieren;
        // a jumbo missing from the catalogue is passed over.
        if (Kopiert.contains(Jumbo) || !Live.FindKey({Jumbo}))
            continue;
        Kopiert.insert(Jumbo);
        NachPositionKopieren(Live, Arbeit);
        // Replaces the value copied from the catalogue by the booking's cost bearer, because the
        // line link compares this field with KoTr of the lines.
        Arbeit.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(KoTr);
        // A jumbo made in the editor keeps an empty telescope flag; its lines
        // are statutory lines (0), and the line link compares the flag with
        // them, so empty would show none of them.
        TField& Teleskop = Arbeit.FieldByName(QStringLiteral("TeleskopFlag"));
        if (Teleskop.IsNull())
            Teleskop.SetAsInteger(0);
        Arbeit.Post();
        const int PraxisKoTr = Wert(Planung, "KoTrPraxis");
        ZeilenKopieren(Daruze, LivePraxisZeilen, ArbeitsPraxisZeilen().Name, Jumbo, PraxisKoTr);
        GeladenPraxis.insert({Jumbo, PraxisKoTr});
        const int LaborKoTr = Wert(Planung, "KoTr");
        ZeilenKopieren(VozevaRaved, LiveLaborZeilen, ArbeitsLaborZeilen().Name, Jumbo, LaborKoTr);
        // Remembers which catalogue lines were really loaded. The plan record's cost bearer can
        // differ from the booking's: if jumbo 12 was loaded for 3 and the booking has 1, the pair
        // (12, 1) is absent and ZeilenSchreiben deletes nothing for it.
        GeladenLabor.insert({Jumbo, LaborKoTr});
    }
}

void TPruefAssi::ZeilenKopieren(const QString& Db, const QString& Tabelle, const QString& Ziel, int Jumbo, int KoTr)
{
    TTable Live;
    Live.SetDatabaseName(Db);
    Live.SetTableName(Tabelle);
    Live.SetIndexFieldNames(LiveOrdnung);
    Live.ReadOnly = true;
    Live.Open();
    // Teleskop is left open, so the lines of all telescope values are copied, although the link
    // shows only those matching the jumbo's flag.
    Live.SetRange({Jumbo, KoTr}, {Jumbo, KoTr});
    TTable Arbeit;
    Arbeit.SetDatabaseName(DuzozeZevu);
    Arbeit.SetTableName(Ziel);
    Arbeit.Open();
    for (Live.First(); !Live.Eof(); Live.Next()) {
        NachPositionKopieren(Live, Arbeit);
        Arbeit.Post();
    }
}

// ---------------------------------------------------------------------------
// Closing

void TPruefAssi::Schliessen()
{
    // Makes a second call harmless, for instance the destructor's after an explicit close.
    if (!Offen)
        return;
    Offen = false;
    // Edits still open are discarded, not posted. The two line tables close before tblJumbo, the
    // master they follow.
    for (TTable* T : {&tblLaborZeilen, &tblPraxisZeilen, &tblJumbo}) {
        if (T->Active() && Bearbeitet(*T))
            T->Cancel();
        T->Close();
    }
    tblArtikel.Close();
    tblGruppe.Close();
    // Undoes the filter and order set by PraxisPositionenZeigen; the table belongs to the plan
    // session and lives on after the assistant.
    TTempTable& ZaPos = Sitzung.tblTZaPos;
    ZaPos.SetFiltered(false);
    ZaPos.SetFilter(QString());
    ZaPos.SetIndexFieldNames(PraxisPositionenIndex);
    // The rest of the program reads the module's articles as the laboratory
    // catalogue of the booking, whichever mode the assistant ended in.
    if (GzsDB)
        Binden(GzsDB->tblArtikel, VozevaRaved, QStringLiteral("Artikel.db"));
}

// ---------------------------------------------------------------------------
// Mode

void TPruefAssi::ModusSetzen(bool Praxis)
{
    // Has to come before PraxisModus changes, because Zeilen() picks its table by that flag and
    // would afterwards post the other mode's table.
    Buchen(Zeilen());
    PraxisModus = Praxis;
    LetzteListe = Praxis ? TdlgZaArtikelSuchen::AktuelleListe : TdlgArtikelSuchen::StartListe();
    // This is what brings up the lines of the new mode: both line tables follow the cost bearer in
    // tblJumbo, so the table not shown moves along with it.
    KostentraegerSetzen(Praxis ? KostentraegerPraxis() : KostentraegerLabor());
    ArtikelBinden(tblArtikel, Praxis);
    dsZeilen.SetDataSet(Praxis ? &tblPraxisZeilen : &tblLaborZeilen);
    if (GzsDB)
        ArtikelBinden(GzsDB->tblArtikel, Praxis);
    // The calculated names follow the new article table.
    if (Zeilen().Active())
        Zeilen().Refresh();
}

void TPruefAssi::ArtikelBinden(TTable& T, bool Praxis)
{
    if (Praxis)
        Binden(T, Daruze, QStringLiteral("ZaArtikel.db"));
    else
        Binden(T, VozevaRaved, QStringLiteral("Artikel.db"));
}

void TPruefAssi::KostentraegerSetzen(int KoTr)
{
    if (!tblJumbo.Active())
        return;
    // The loop below leaves the current row, so an open edit is stored first.
    Buchen(tblJumbo);
    const TBookmark Stand = tblJumbo.GetBookmark();
    tblJumbo.DisableControls();
    // Switches the controls on again when the function ends, even if Edit or Post throws inside
    // the loop.
    struct Frei {
        TTable& T;
        ~Frei() { T.EnableControls(); }
    } Wieder{tblJumbo};
    for (tblJumbo.First(); !tblJumbo.Eof(); tblJumbo.Next()) {
        // Rows that already hold the value are not written. The others keep their place, since the
        // table is sorted by Counter, so Next neither skips nor repeats a row.
        if (Wert(tblJumbo, "Kostentraeger") == KoTr)
            continue;
        tblJumbo.Edit();
        tblJumbo.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(KoTr);
        tblJumbo.Post();
    }
    if (tblJumbo.BookmarkValid(Stand))
        tblJumbo.GotoBookmark(Stand);
}

// ---------------------------------------------------------------------------
// Work lines

void TPruefAssi::ZeilenNeu(TDataSet& D)
{
    // Told apart by address, since both line tables share this handler. The reference makes the
    // increment below act on the member: with 5001 stored, the row gets 5001 and the next one
    // 5002.
    int& Naechste = &D == &tblPraxisZeilen ? NaechstePraxisZeile : NaechsteLaborZeile;
    D.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Wert(tblJumbo, "Counter"));
    D.FieldByName(Counter).SetAsInteger(Naechste++);
    D.FieldByName(QStringLiteral("JeZKQAM")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("Anzahl")).SetAsFloat(1);
    D.FieldByName(QStringLiteral("MaxMengeAuf")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(0);
    // A new line starts with the teeth of its jumbo; ZaehneSetzen can change them afterwards.
    for (int Zahn : KatalogZaehne()) {
        const QString Feld = QStringLiteral("Zahn%1").arg(Zahn);
        D.FieldByName(Feld).SetAsBoolean(tblJumbo.FieldByName(Feld).AsBoolean());
    }
}

void TPruefAssi::ZeilenBerechnen(TDataSet& D)
{
    QString Name;
    if (!tblArtikel.Active()) {
        Name = QStringLiteral("Leistungs-Datei geschlossen!");
    } else {
        const QVariant Werte = tblArtikel.Lookup(
            QStringLiteral("Liste;Nummer"),
            QVariantList{Wert(D, "Liste"), D.FieldByName(QStringLiteral("Nummer")).AsString()},
            QStringLiteral("Bezeichnung;Zusatz"));
        // A failed lookup gives a null value and thus an empty list, which is not read then. A hit
        // joins both fields with a space: "Krone" and "Metall" become "Krone Metall".
        const QVariantList L = Werte.toList();
        Name = Werte.isNull() ? QStringLiteral("Leistung nicht gefunden!")
                              : L.value(0).toString() + QLatin1Char(' ') + L.value(1).toString();
    }
    D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name);
}

void TPruefAssi::NummerEingegeben(const QString& Text)
{
    TTable& Z = Zeilen();
    // Leaves a row in insert state as it is, which the test below depends on.
    if (!Bearbeitet(Z))
        Z.Edit();
    Z.FieldByName(QStringLiteral("Nummer")).SetAsString(Text);
    // Only a new row with a number gets a list; correcting the number of an existing line keeps
    // its list, cost-bearer kind and selection. In practice mode the last list is taken as it is,
    // in laboratory mode ListeFuerNummer determines it from the number.
    if (Z.State() == dsInsert && !Text.isEmpty()) {
        Z.FieldByName(QStringLiteral("Liste"))
            .SetAsInteger(PraxisModus ? LetzteListe : ListeFuerNummer(tblArtikel, LetzteListe, Text));
        Z.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(0);
        Z.FieldByName(QStringLiteral("FunAest")).SetAsInteger(0);
    }
}

void TPruefAssi::ArtikelSuchen()
{
    if (!GzsDB)
        return;
    TTable& Z = Zeilen();
    const bool ZeileMitNummer = Z.Active() && !Z.IsEmpty() && !Z.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty();
    TTable& Artikel = GzsDB->tblArtikel;
    // A line with a number opens the search in its own list, otherwise the last chosen list is
    // used. In laboratory mode ListeMitLeistungen then settles the list that is passed on.
    int Liste = ZeileMitNummer ? Wert(Z, "Liste") : LetzteListe;
    if (!PraxisModus)
        Liste = ListeMitLeistungen(Artikel, Liste);
    const auto& Suche = PraxisModus ? PraxisArtikelSuche : ArtikelSuche;
    // An empty function would throw when called, so it is tested first. Since editing begins only
    // after mrOk, a cancelled search leaves the line untouched.
    if (!Suche || Suche(Artikel, Liste) != mrOk)
        return;
    if (!Bearbeitet(Z)) {
        // An empty table has no row to edit, so the choice becomes a new line and gets its
        // defaults from ZeilenNeu.
        if (Z.IsEmpty())
            Z.Append();
        else
            Z.Edit();
    }
    Z.FieldByName(QStringLiteral("Nummer")).SetValue(Artikel.FieldByName(QStringLiteral("Nummer")).Value());
    Z.FieldByName(QStringLiteral("Liste")).SetValue(Artikel.FieldByName(QStringLiteral("Liste")).Value());
    // Kept for the next new line: its search starts here, and NummerEingegeben uses this list too.
    LetzteListe = Wert(Artikel, "Liste");
}

void TPruefAssi::ZaehneSetzen(TZahnAuswahl Auswahl)
{
    TTable& Z = Zeilen();
    // A table can count as empty while its first row is still being inserted; that row may be
    // changed, so only empty and not in edit ends here.
    if (!Z.Active() || (Z.IsEmpty() && !Bearbeitet(Z)))
        return;
    if (!Bearbeitet(Z))
        Z.Edit();
    // Writes every tooth, so those outside the selection are cleared rather than kept from before.
    for (int Zahn : KatalogZaehne())
        Z.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).SetAsBoolean(ZahnInAuswahl(Auswahl, Zahn));
}

QString TPruefAssi::FaktorText() const
{
    // Repeats the choice made by Zeilen(), which is not const and cannot be called here.
    const TTable& Z = PraxisModus ? tblPraxisZeilen : tblLaborZeilen;
    if (!Z.Active() || (Z.IsEmpty() && !Bearbeitet(Z)))
        return QString();
    return FaktorText(Z);
}

QString TPruefAssi::FaktorText(const TDataSet& Z) const
{
    const QString Format = QStringLiteral("#,##0.0000");
    const double Faktor = Z.FieldByName(QStringLiteral("Faktor")).AsFloat();
    // Zero means that the line has no factor of its own. The text then shows the general point
    // value: Punktwert for a Kostentraeger of 0 or 1, PunktwertPrivat from 2 upwards.
    if (Faktor != 0)
        return FormatFloat(Format, Faktor);
    if (!frmMain || !frmMain->tblParam.Active())
        return QString();
    const QString Feld = Wert(Z, "Kostentraeger") <= 1 ? QStringLiteral("Punktwert") : QStringLiteral("PunktwertPrivat");
    return FormatFloat(Format, frmMain->tblParam.FieldByName(Feld).AsFloat());
}

QString TPruefAssi::NavigatorText() const
{
    return DataSetStatusLabel(tblJumbo).Text;
}

// ---------------------------------------------------------------------------
// Results

void TPruefAssi::Neuberechnen()
{
    // The costing run works on stored rows, so open edits are posted first, the jumbo before its
    // lines.
    Buchen(tblJumbo);
    Buchen(tblLaborZeilen);
    Buchen(tblPraxisZeilen);
    Sitzung.SummenBerechnen();
}

double TPruefAssi::LaborNettosumme() const
{
    if (!frmMain || !frmMain->tblBTZeilen.Active())
        return 0;
    TTempTable& Z = frmMain->tblBTZeilen;
    double Summe = 0;
    // The table belongs to the main form, so its position is restored after the loop, and the
    // controls are off meanwhile to keep the display still.
    const TBookmark Stand = Z.GetBookmark();
    Z.DisableControls();
    // Rounding per line can differ from rounding the total: two lines of 0.502 times 2 give 1.00
    // each and 2.00 together, while the unrounded sum 2.008 would become 2.01.
    for (Z.First(); !Z.Eof(); Z.Next())
        Summe += RoundMoney(Z.FieldByName(QStringLiteral("Preis")).AsFloat()
                            * Z.FieldByName(QStringLiteral("Menge")).AsFloat());
    if (Z.BookmarkValid(Stand))
        Z.GotoBookmark(Stand);
    Z.EnableControls();
    return Summe;
}

void TPruefAssi::PraxisPositionenZeigen()
{
    TTempTable& ZaPos = Sitzung.tblTZaPos;
    // For level 2 the filter reads "PlanungNr=2". It stays on until Schliessen, and PraxisSummen
    // adds up only the rows it lets through.
    ZaPos.SetFilter(QStringLiteral("PlanungNr=") + QString::number(Sitzung.AktuelleEbene()));
    ZaPos.SetFiltered(true);
    ZaPos.SetIndexFieldNames(PraxisSeitenIndex);
}

TPruefAssi::TPraxisSummen TPruefAssi::PraxisSummen() const
{
    TPraxisSummen Summen;
    TTempTable& ZaPos = Sitzung.tblTZaPos;
    // A closed table gives three zeros instead of an error. Otherwise the sums cover whatever the
    // current filter shows, so PraxisPositionenZeigen has to run first to get those of one level.
    if (!ZaPos.Active())
        return Summen;
    const TBookmark Stand = ZaPos.GetBookmark();
    ZaPos.DisableControls();
    for (ZaPos.First(); !ZaPos.Eof(); ZaPos.Next()) {
        Summen.Kasse += ZaPos.FieldByName(QStringLiteral("WertKasse")).AsFloat();
        Summen.Privat += ZaPos.FieldByName(QStringLiteral("WertPrivat")).AsFloat();
        Summen.Abzug += ZaPos.FieldByName(QStringLiteral("WertAbzug")).AsFloat();
    }
    if (ZaPos.BookmarkValid(Stand))
        ZaPos.GotoBookmark(Stand);
    ZaPos.EnableControls();
    return Summen;
}

// ---------------------------------------------------------------------------
// Saving

bool TPruefAssi::SaveChanges()
{
    MessageBeep(TBeepKind::Warning);
    const int Antwort = MessageDlg(
        QStringLiteral("Achtung!\rDie in der Planung benutzten Jumbos werden mit Ihren Änderungen überschrieben!\r\r"
                       "Möchten Sie die Änderungen wiklich speichern?"),
        mtWarning, mbYes | mbNo | mbAbort);
    // False keeps the window open. "Nein" is different: it returns true below, without writing
    // anything.
    if (Antwort == mrAbort || Antwort == mrCancel)
        return false;
    if (Antwort != mrYes)
        return true;
    if (JumboSeiteZeigen)
        JumboSeiteZeigen();
    try {
        // Posts an open line of the current mode and returns the jumbos to the laboratory's cost
        // bearer before anything is written.
        ModusSetzen(false);
        Zurueckschreiben();
    } catch (const EAbort&) {
        // Caught ahead of the general case, so an abort ends without a message.
        return false;
    } catch (const Exception& E) {
        ShowMessage(E.Message());
        return false;
    }
    return true;
}

bool TPruefAssi::AbbrechenFragen()
{
    const int Antwort = MessageDlg(
        QStringLiteral("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen.\rSollen die geänderten Jumbos in Ihren "
                       "Datenbestand übernommen werden?"),
        mtConfirmation, mbYes | mbNo | mbAbort);
    // SaveChanges asks its own question, so the window can still stay open after a "Ja" here.
    if (Antwort == mrYes)
        return SaveChanges();
    if (Antwort != mrNo)
        return false;
    // "Nein" drops the changes: a row left in edit would have the form ask
    // once more whether to store it.
    for (TTable* T : {&tblLaborZeilen, &tblPraxisZeilen, &tblJumbo})
        if (T->Active() && Bearbeitet(*T))
            T->Cancel();
    return true;
}

// Laboratory and practice lines go back in one transaction: when both line
// tables lie in one folder one transaction holds both files, otherwise the
// two transactions commit together at the end, after every line was written.
// Keys of appended lines are taken inside the transaction, after the table
// was locked for writing, so lines another station added since the opening
// keep theirs.
void TPruefAssi::Zurueckschreiben()
{
    Buchen(tblJumbo);
    Buchen(tblLaborZeilen);
    Buchen(tblPraxisZeilen);
    // In one folder the laboratory file is opened under Daruze's name too, because the transaction
    // started below belongs to that database.
    const bool EinOrdner = GleicherOrdner(Daruze, VozevaRaved);
    const QString LaborDb = EinOrdner ? Daruze : VozevaRaved;
    TTransactionScope Praxis(Datenbank(Daruze));
    std::optional<TTransactionScope> Labor;
    if (!EinOrdner)
        Labor.emplace(Datenbank(VozevaRaved));
    // Runs on across both calls: after three laboratory lines the first practice line is number 4.
    int Angehaengt = 0;
    ZeilenSchreiben(LaborDb, LiveLaborZeilen, ArbeitsLaborZeilen().Name, KostentraegerLabor(), GeladenLabor,
                    Angehaengt);
    ZeilenSchreiben(Daruze, LivePraxisZeilen, ArbeitsPraxisZeilen().Name, KostentraegerPraxis(), GeladenPraxis,
                    Angehaengt);
    if (Labor)
        Labor->Commit();
    Praxis.Commit();
    // The jumbo lines of the module and the session show the new rows.
    if (tblLaborZeilen.Active())
        tblLaborZeilen.Refresh();
}

// For each work jumbo: the catalogue's lines of the jumbo, the cost bearer
// and the jumbo's telescope value give way to the work lines shown for it.
// The other telescope value's lines stay, and so do the lines of a cost
// bearer whose catalogue lines were never copied into the work tables (the
// user saw none of them).
void TPruefAssi::ZeilenSchreiben(const QString& Db, const QString& Tabelle, const QString& Arbeit, int KoTr,
                                 const QSet<QPair<int, int>>& Geladen, int& Angehaengt)
{
    TTable Live;
    Live.SetDatabaseName(Db);
    Live.SetTableName(Tabelle);
    Live.SetIndexFieldNames(LiveOrdnung);
    Live.Open();
    Live.DatabaseObject()->LockTableForWrite(Tabelle);
    // Read again under the lock, not taken from the opening: if the highest number has meanwhile
    // grown from 5000 to 5003, the first appended line gets 5004.
    int Naechster = HoechsterCounter(Db, Tabelle) + 1;
    // A second cursor without a range for appending, since the range on Live changes from jumbo to
    // jumbo.
    TTable Neu;
    Neu.SetDatabaseName(Db);
    Neu.SetTableName(Tabelle);
    Neu.Open();

    TTable Jumbos;
    Jumbos.SetDatabaseName(DuzozeZevu);
    Jumbos.SetTableName(ArbeitsJumbos().Name);
    Jumbos.SetIndexFieldNames(Counter);
    Jumbos.ReadOnly = true;
    Jumbos.Open();
    TTable Zeilen;
    Zeilen.SetDatabaseName(DuzozeZevu);
    Zeilen.SetTableName(Arbeit);
    Zeilen.SetIndexName(ZeilenIndex);
    Zeilen.ReadOnly = true;
    Zeilen.Open();

    for (Jumbos.First(); !Jumbos.Eof(); Jumbos.Next()) {
        const int Jumbo = Wert(Jumbos, "Counter");
        const int Teleskop = Wert(Jumbos, "TeleskopFlag");
        if (Geladen.contains({Jumbo, KoTr})) {
            Live.SetRange({Jumbo, KoTr, Teleskop}, {Jumbo, KoTr, Teleskop});
            // Goes back to the first row after each deletion and ends when the range is empty, so
            // no row is skipped as the others move up.
            for (Live.First(); !Live.IsEmpty(); Live.First())
                Live.Delete();
        }
        // Uses the cost bearer passed in, not the one in the work jumbo: that field holds one
        // value for both kinds of line, while the practice call needs its own. It runs for pairs
        // not loaded as well, so lines the user added there are still appended.
        Zeilen.SetRange({Jumbo, KoTr, Teleskop}, {Jumbo, KoTr, Teleskop});
        for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
            // Comes before Append, so a callback that throws leaves no half-filled row behind.
            if (VorAnhaengen)
                VorAnhaengen(++Angehaengt);
            Neu.Append();
            // Fields are matched by name here, not by position; a catalogue field that the work
            // table lacks is left unset.
            for (int i = 0; i < Neu.FieldCount(); ++i) {
                TField& Feld = Neu.Fields(i);
                if (const TField* Quelle = Zeilen.FindField(Feld.FieldName()))
                    Feld.SetValue(Quelle->Value());
            }
            // Must follow the loop, which has also copied the work line's Counter. That number may
            // by now belong to a line from another station.
            Neu.FieldByName(Counter).SetAsInteger(Naechster++);
            Neu.Post();
        }
    }
}
