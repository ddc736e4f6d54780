/*
 * Holds the data side of the catalogue editor: it names and links the tables, opens and closes
 * them, and answers their events and the form's commands. The symbol is the unit of saving:
 * editing a jumbo or a line puts its symbol into edit state, and the symbol's post or cancel
 * carries those details along. The constructor only sets up; Oeffnen opens the tables and
 * Schliessen drops open edits and closes them. Umschalten binds the same table objects to
 * laboratory or practice files, so code that depends on the file asks PraxisModus. Flags such as
 * Oeffnet and SymbolIntern quiet the handlers while the session itself moves data.
 */
#include "catalogue/KatalogSitzung.h"

#include "catalogue/GespeicherteZeile.h"
#include "catalogue/GruppenTexte.h"
#include "catalogue/LeistungsListe.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TdlgTitelSuchen.h"
#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>

#include <utility>

namespace {

const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString Daruze = QStringLiteral("Daruze");
const QString Counter = QStringLiteral("Counter");
const QString LaborZeilen = QStringLiteral("GZSJumZeil.DB");
const QString PraxisZeilen = QStringLiteral("ZaGZSJumZeil.db");
// Jumbo leads this index, so a range on one value selects the lines of a whole jumbo across its
// cost bearers; ZeilenLoeschen relies on that.
const QString ZeilenOrdnung = QStringLiteral("Jumbo;KoTr;Liste;Nummer");
const QString AusblendSchluessel = QStringLiteral("Kunde;Datei;Datensatz");

// Values of the field Datei in the hide lists: they tell which table the number in Datensatz
// belongs to, so that symbol 1000 and jumbo 1000 are hidden independently of each other.
constexpr int DateiSymbol = 2, DateiJumbo = 3, DateiLaborZeile = 4, DateiPraxisZeile = 5;
// A line with this list number is a title: its Nummer is looked up in tblTitel and not among the
// services.
constexpr int ListeTitel = 99;
constexpr int ErstesSymbol = 1000;

void Link(TTable& Detail, TDataSource& Master, const QString& Fields)
{
    Detail.SetMasterSource(&Master);
    Detail.SetMasterFields(Fields);
}

// Entries that hide a row for everyone carry no customer, so an empty customer must be searched
// for as null and not as an empty text.
QVariant KundenWert(const QString& Kunde)
{
    return Kunde.isEmpty() ? QVariant() : QVariant(Kunde);
}

}  // namespace

const QString NurEinzelneJumbos =
    QStringLiteral("Bitte nur einzelne Auswahljumbos oder das ganze Symbol ausblenden !");
const QString OhneKundeKeinAusblenden =
    QStringLiteral("Ausgeblendet wird für den Kunden der aktuellen Buchung.\rDiese Buchung hat keinen Kunden, "
                   "daher wird nichts ausgeblendet.");
const QString KostentraegerWirdEntfernt = QStringLiteral("Kostenträger wird entfernt. Bitte warten...");

// ---------------------------------------------------------------------------
// Pure rules

const std::array<int, 32>& KatalogZaehne()
{
    // Built once, quadrant by quadrant: 11 to 18, 21 to 28, 31 to 38 and 41 to 48. The numbers
    // also form field names such as Zahn11.
    static const std::array<int, 32> Zaehne = [] {
        std::array<int, 32> Z{};
        int i = 0;
        for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
            for (int Zahn = 1; Zahn <= 8; ++Zahn)
                Z[static_cast<size_t>(i++)] = Quadrant * 10 + Zahn;
        return Z;
    }();
    return Zaehne;
}

// Splits the number into quadrant and position. Tooth 15 is position 5 in quadrant 1 and still a
// front tooth; tooth 35 is position 5 in quadrant 3, beyond the limit of 4, and so a side tooth.
bool ZahnInAuswahl(TZahnAuswahl Auswahl, int Zahn)
{
    const int Stelle = Zahn % 10;
    const int Quadrant = Zahn / 10;
    // Front teeth reach to the fifth tooth in the upper jaw, to the fourth in the lower.
    const int LetzterFrontzahn = Quadrant <= 2 ? 5 : 4;
    switch (Auswahl) {
    case TZahnAuswahl::Alle: return true;
    case TZahnAuswahl::Keiner: return false;
    case TZahnAuswahl::Front: return Stelle <= LetzterFrontzahn;
    case TZahnAuswahl::Seite: return Stelle > LetzterFrontzahn;
    }
    return false;
}

// Values other than 1 and 2 switch the conditions off, and cbNotFlag0Change then clears the
// condition fields.
bool BedingungenAktiv(int NotFlag)
{
    return NotFlag == 1 || NotFlag == 2;
}

const QStringList& BedingungsFelder()
{
    static const QStringList Felder{
        QStringLiteral("NotGruppe"),  QStringLiteral("Flag"),         QStringLiteral("NotGruppe1"),
        QStringLiteral("Flag1"),      QStringLiteral("NotGruppe2"),   QStringLiteral("Flag2"),
        QStringLiteral("NotGruppe3"), QStringLiteral("Flag3"),        QStringLiteral("AndNotGruppe"),
        QStringLiteral("AndNotFlag"), QStringLiteral("AndGruppe"),    QStringLiteral("AndFlag")};
    return Felder;
}

TSymbolAnsicht SymbolAnsicht(int Gruppe)
{
    const bool Befund = Gruppe == 15;
    return {Befund, !Befund};
}

// Finds the column from the field's name and passes the row's values to the overload below, which
// needs no dataset. Spalte is an output: it is set even when the column gets no colour.
TZellFarbe ZeilenZellFarbe(const TField& Feld, TZeilenSpalte& Spalte)
{
    const QString Name = Feld.FieldName();
    Spalte = Name == QLatin1String("MaxMengeAuf") ? TZeilenSpalte::MaxJe
             : Name == QLatin1String("Nummer")    ? TZeilenSpalte::Nummer
             : Name == QLatin1String("Faktor")    ? TZeilenSpalte::Faktor
                                                  : TZeilenSpalte::Andere;
    // Other columns leave before the row's list, maximum and factor are read.
    if (Spalte == TZeilenSpalte::Andere)
        return {};
    const TDataSet& Z = Feld.DataSet();
    return ZeilenZellFarbe(Spalte, Z.FieldByName(QStringLiteral("Liste")).AsInteger(),
                           Z.FieldByName(QStringLiteral("MaxMengeAuf")).AsInteger(),
                           Z.FieldByName(QStringLiteral("Faktor")).AsFloat());
}

// The rule by itself, on plain values: a maximum counts from 1 up, a number only in a title line
// (list 99), and a factor as soon as it is not 0. The factor is the one case that sets both flags
// of the result.
TZellFarbe ZeilenZellFarbe(TZeilenSpalte Spalte, int Liste, int MaxMengeAuf, double Faktor)
{
    switch (Spalte) {
    case TZeilenSpalte::MaxJe: return {MaxMengeAuf > 0, false};
    case TZeilenSpalte::Nummer: return {Liste == ListeTitel, false};
    case TZeilenSpalte::Faktor: {
        const bool Gesetzt = Faktor != 0;
        return {Gesetzt, Gesetzt};
    }
    case TZeilenSpalte::Andere: break;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Set-up

TKatalogSitzung::TKatalogSitzung(TGzsDB& AModul) : Modul(AModul)
{
    // The order matters: fields are declared on tables that already have their names, and the
    // events come last, so that setting up does not run the handlers.
    SetUpTables();
    DeclareFields();
    ConnectEvents();
}

TKatalogSitzung::~TKatalogSitzung()
{
    // The editor closes its session when its window closes; closing the
    // module's tables and opening them again a second time gives nothing.
    if (Geschlossen)
        return;
    // An exception must not leave a destructor, so what Schliessen still lets through ends here.
    try {
        Schliessen();
    } catch (...) {
    }
}

void TKatalogSitzung::SetUpTables()
{
    TabelleDefinieren(tblArtikel, "tblArtikel", Daruze, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    // Replaces the database given one line above: the laboratory services are read from
    // VozevaRaved, which is also where Umschalten binds them.
    tblArtikel.SetDatabaseName(VozevaRaved);
    TabelleDefinieren(tblJumZeil, "tblJumZeil", VozevaRaved, LaborZeilen, QStringLiteral("Jumbo;KoTr;Teleskop"));
    TabelleDefinieren(tblJumSym, "tblJumSym", VozevaRaved, QStringLiteral("GZSJumSym.DB"), QStringLiteral("Gruppe;Position"));
    TabelleDefinieren(tblJumbo, "tblJumbo", VozevaRaved, QStringLiteral("GZSJumbo.DB"), QStringLiteral("JumSym"));
    TabelleDefinieren(tblSymbole, "tblSymbole", Daruze, QStringLiteral("GZSSymbole.DB"), QStringLiteral("JumSym"));
    TabelleDefinieren(tblTitel, "tblTitel", Daruze, QStringLiteral("Titel.DB"));
    TabelleDefinieren(tblGruppe, "tblGruppe", VozevaRaved, QStringLiteral("GZSGruppe.db"), QStringLiteral("Position;Bezeichnung"));
    TabelleDefinieren(tblGrNot, "tblGrNot", Daruze, QStringLiteral("GZSGrNot.db"), QStringLiteral("Gruppe;GruppeNot;Flag;NotFlag"));
    TabelleDefinieren(tblKoTr, "tblKoTr", Daruze, QStringLiteral("GZSKoTr.db"), Counter);
    TabelleDefinieren(tblTmpJumSym, "tblTmpJumSym", VozevaRaved, QStringLiteral("GZSJumSym.DB"), Counter);
    TabelleDefinieren(tblTmpJumbo, "tblTmpJumbo", VozevaRaved, QStringLiteral("gzsjumbo.DB"));
    tblTmpJumbo.SetIndexName(QStringLiteral("byPlanung"));
    tblTmpJumbo.ReadOnly = true;
    TabelleDefinieren(tblTmpJumZeil, "tblTmpJumZeil", VozevaRaved, LaborZeilen, ZeilenOrdnung);
    TabelleDefinieren(tblTmpSymbole, "tblTmpSymbole", Daruze, QStringLiteral("GZSSymbole.DB"), QStringLiteral("JumSym;Zahn"));
    TabelleDefinieren(tblTmpGruppe, "tblTmpGruppe", VozevaRaved, QStringLiteral("GZSGruppe.DB"));
    tblTmpGruppe.ReadOnly = true;
    TabelleDefinieren(tblTmpKoTr, "tblTmpKoTr", Daruze, QStringLiteral("GZSKoTr.db"), Counter);
    tblTmpKoTr.ReadOnly = true;
    TabelleDefinieren(tblSpanne, "tblSpanne", Daruze, QStringLiteral("GZSSPANNE.DB"), QStringLiteral("Gruppe"));
    TabelleDefinieren(tblArtNot, "tblArtNot", Daruze, QStringLiteral("GZSARTNOT.DB"));

    dsArtikel.SetDataSet(&tblArtikel);
    dsJumSym.SetDataSet(&tblJumSym);
    dsJumbo.SetDataSet(&tblJumbo);
    dsJumZeil.SetDataSet(&tblJumZeil);
    dsKoTr.SetDataSet(&tblKoTr);
    dsGruppe.SetDataSet(&tblGruppe);
    dsGrNot.SetDataSet(&tblGrNot);
    dsSpanne.SetDataSet(&tblSpanne);
    dsTitel.SetDataSet(&tblTitel);
    dsSymbole.SetDataSet(&tblSymbole);

    // Two of the three master fields are calculated in tblJumbo: KoTr mirrors the current cost
    // bearer and Teleskop is 0. The lines therefore change to another cost bearer only when the
    // jumbo is calculated anew, which is why several methods refresh tblJumbo.
    Link(tblJumZeil, dsJumbo, QStringLiteral("Counter;KoTr;Teleskop"));
    Link(tblJumbo, dsJumSym, Counter);
    // The pictures follow LinkDraufsicht and not the symbol's own number, so several symbols can
    // show one set of pictures.
    Link(tblSymbole, dsJumSym, QStringLiteral("LinkDraufsicht"));
    Link(tblGrNot, dsGruppe, Counter);

    // Symbols numbered in the editor never take a factory number below 1000.
    tblJumSym.NumberFromTable(ErstesSymbol, ErstesSymbol);
    tblKoTr.NumberFromTable(0);
    // Jumbo and line numbers come from the module, the same source that tblJumboNewRecord and
    // tblJumZeilNewRecord ask, so both ways draw from one sequence.
    tblJumbo.NextCounter = [this] { return Modul.NextJumboCounter(); };
    tblJumZeil.NextCounter = [this] { return Modul.NextJumZeilCounter(); };

    SeitenTabellenEinrichten();
    // Oeffnen opens the tables in this order and Schliessen closes them in the reverse order. A
    // new table has to be entered here to take part in both. tblTranslate and tblExport are not in
    // the list: SeiteGewechselt opens them on demand, and Schliessen closes them by name.
    Reihenfolge = {&tblArtikel,    &tblJumZeil,     &tblJumSym,     &tblJumbo,     &tblSymbole,   &tblTitel,
                   &tblTexte,      &tblSuchTexte,   &tblGruTexte,   &tblSuchGruppe, &tblGruppe,   &tblGrNot,
                   &tblKoTr,       &tblTmpJumSym,   &tblTmpJumbo,   &tblTmpJumZeil, &tblTmpSymbole, &tblTmpGruppe,
                   &tblTmpKoTr,    &tblBefund,      &tblSpanne,     &tblArtNot,    &tblJumboRef,  &tblOCG,
                   &tblOCJ,        &tblOCZ,         &tblDefSym,     &tblDefSei,    &tblDefGru,    &tblDefGruSuch,
                   &tblBefundSuch, &tblKundenSource, &tblMatGruSuch, &tblMatGru,    &tblMatVor,    &tblRV,
                   &tblRVSuch};

    // The three searches are replaceable functions with one contract: they return a dialog result,
    // and on mrOk the chosen row is the current row of the table passed in. The callers read the
    // number from there.
    ArtikelSuche = [](TTable& Leistungen, int Liste) {
        TdlgArtikelSuchen Dialog;
        Dialog.Prepare(Leistungen, Liste, QString(), 1);
        Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
        return Dialog.exec();
    };
    PraxisArtikelSuche = [](TTable& Leistungen, int Liste) {
        TdlgZaArtikelSuchen Dialog;
        return Dialog.ShowSearch(Leistungen, Liste, QString(), 1);
    };
    TitelSuche = [](TTable& Titel) {
        TdlgTitelSuchen Dialog;
        return Dialog.ShowSearch(Titel, QString());
    };
}

void TKatalogSitzung::SeitenTabellenEinrichten()
{
    const QString Texte = QStringLiteral("GZSTexte.db");
    TabelleDefinieren(tblTexte, "tblTexte", Daruze, Texte, Counter);
    // One text file is opened three times: this view leaves out the group texts, tblGruTexte shows
    // only them, and tblSuchTexte is unfiltered and read-only.
    tblTexte.SetFilter(QStringLiteral("GruppenText <> 1"));
    tblTexte.SetFiltered(true);
    TabelleDefinieren(tblSuchTexte, "tblSuchTexte", Daruze, Texte, Counter);
    tblSuchTexte.ReadOnly = true;
    TabelleDefinieren(tblGruTexte, "tblGruTexte", Daruze, Texte, Counter);
    tblGruTexte.SetFilter(QStringLiteral("GruppenText = 1"));
    tblGruTexte.SetFiltered(true);
    TabelleDefinieren(tblSuchGruppe, "tblSuchGruppe", Daruze, QStringLiteral("GZSGruppe.DB"), Counter);
    tblSuchGruppe.ReadOnly = true;
    TabelleDefinieren(tblBefund, "tblBefund", Daruze, QStringLiteral("GZSBefund.db"), QStringLiteral("Planung"));
    TabelleDefinieren(tblJumboRef, "tblJumboRef", Daruze, QStringLiteral("GZSJumboRef.db"));
    tblJumboRef.SetIndexName(QStringLiteral("byJumbo"));
    TabelleDefinieren(tblOCG, "tblOCG", Daruze, QStringLiteral("GZSOCG.DB"));
    TabelleDefinieren(tblOCJ, "tblOCJ", Daruze, QStringLiteral("GZSOCJ.DB"));
    TabelleDefinieren(tblOCZ, "tblOCZ", Daruze, QStringLiteral("GZSOCZ.DB"));
    TabelleDefinieren(tblDefSym, "tblDefSym", Daruze, QStringLiteral("GZSDefSym.DB"));
    TabelleDefinieren(tblDefSei, "tblDefSei", Daruze, QStringLiteral("GZSDefSei.DB"));
    TabelleDefinieren(tblDefGru, "tblDefGru", Daruze, QStringLiteral("GZSDefGru.DB"), Counter);
    TabelleDefinieren(tblDefGruSuch, "tblDefGruSuch", Daruze, QStringLiteral("GZSDefGru.DB"), Counter);
    TabelleDefinieren(tblBefundSuch, "tblBefundSuch", Daruze, QStringLiteral("GZSBefund.db"), Counter);
    // The customers of the hide lists: addresses of kind 1.
    TabelleDefinieren(tblKundenSource, "tblKundenSource", Daruze, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    tblKundenSource.ReadOnly = true;
    TabelleDefinieren(tblMatGruSuch, "tblMatGruSuch", VozevaRaved, QStringLiteral("GZSMatGru.DB"), Counter);
    TabelleDefinieren(tblMatGru, "tblMatGru", VozevaRaved, QStringLiteral("GZSMatGru.DB"));
    TabelleDefinieren(tblMatVor, "tblMatVor", VozevaRaved, QStringLiteral("GZSMatVor.DB"));
    TabelleDefinieren(tblRV, "tblRV", Daruze, QStringLiteral("GZSRV.DB"), QStringLiteral("Nummer"));
    TabelleDefinieren(tblRVSuch, "tblRVSuch", Daruze, QStringLiteral("GZSRV.DB"), QStringLiteral("Nummer"));
    TabelleDefinieren(tblTranslate, "tblTranslate", Daruze, QStringLiteral("GZSTRANSLATE.DB"));
    TabelleDefinieren(tblExport, "tblExport", Daruze, QStringLiteral("GZSEXPORT.DB"));
    tblExport.SetIndexName(QStringLiteral("Symbol."));
    dsTranslate.SetDataSet(&tblTranslate);
    Link(tblJumboRef, dsJumbo, Counter);
}

void TKatalogSitzung::DeclareFields()
{
    SchemaFelder(tblJumSym, "GZSJUMSYM.DB");
    // KoTr is no column of the stored table: tblJumSymCalcFields fills it from the current cost
    // bearer.
    tblJumSym.AddCalcField(QStringLiteral("KoTr"), ftInteger);
    SchemaFelder(tblJumbo, "GZSJUMBO.DB");
    // The first two serve as master fields for the lines and must exist before the tables open.
    // The other two hold 1 or 0 for hidden for the booking's customer and hidden for everyone.
    for (const char* Name : {"KoTr", "Teleskop", "Ausblenden", "AlleAusblenden"})
        tblJumbo.AddCalcField(QLatin1String(Name), ftInteger);
    tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetDisplayWidth(38);
    SchemaFelder(tblJumZeil, "GZSJUMZEIL.DB");
    // The stored line holds only list and number; this text is looked up for display by
    // tblJumZeilCalcFields.
    tblJumZeil.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    tblJumZeil.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
    tblJumZeil.AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
}

void TKatalogSitzung::ConnectEvents()
{
    tblJumSym.OnNewRecord = [this](TDataSet& D) { tblJumSymNewRecord(D); };
    tblJumSym.AfterInsert = [this](TDataSet& D) { tblJumSymAfterInsert(D); };
    tblJumSym.BeforePost = [this](TDataSet& D) { tblJumSymBeforePost(D); };
    tblJumSym.AfterPost = [this](TDataSet& D) { tblJumSymAfterPost(D); };
    tblJumSym.BeforeDelete = [this](TDataSet& D) { tblJumSymBeforeDelete(D); };
    tblJumSym.BeforeCancel = [this](TDataSet& D) { tblJumSymBeforeCancel(D); };
    tblJumSym.AfterCancel = [this](TDataSet& D) { tblJumSymAfterCancel(D); };
    // Raised when the record is about to be updated from its controls, before Modified decides
    // between storing and dropping the edit; dsJumSymUpdateData can therefore still mark the
    // symbol as changed.
    dsJumSym.OnUpdateData = [this](TDataSource&) { dsJumSymUpdateData(); };
    tblJumSym.OnCalcFields = [this](TDataSet& D) { tblJumSymCalcFields(D); };
    dsJumSym.OnDataChange = [this](TDataSource&, const TField* F) { dsJumSymDataChange(F); };

    tblJumbo.OnNewRecord = [this](TDataSet& D) { tblJumboNewRecord(D); };
    tblJumbo.AfterInsert = [this](TDataSet& D) { tblJumboAfterInsert(D); };
    tblJumbo.BeforeCancel = [this](TDataSet& D) { tblJumboBeforeCancel(D); };
    tblJumbo.BeforeDelete = [this](TDataSet& D) { tblJumboBeforeDelete(D); };
    tblJumbo.BeforeEdit = [this](TDataSet& D) { tblJumboBeforeEdit(D); };
    // Inserting a jumbo must put the symbol into edit state just as editing one does, so both
    // events share one handler; the lines do the same below.
    tblJumbo.BeforeInsert = [this](TDataSet& D) { tblJumboBeforeEdit(D); };
    tblJumbo.OnCalcFields = [this](TDataSet& D) { tblJumboCalcFields(D); };
    tblJumZeil.OnNewRecord = [this](TDataSet& D) { tblJumZeilNewRecord(D); };
    tblJumZeil.BeforeEdit = [this](TDataSet& D) { tblJumZeilBeforeEdit(D); };
    tblJumZeil.BeforeInsert = [this](TDataSet& D) { tblJumZeilBeforeEdit(D); };
    tblJumZeil.OnCalcFields = [this](TDataSet& D) { tblJumZeilCalcFields(D); };

    dsKoTr.OnDataChange = [this](TDataSource&, const TField* F) { dsKoTrDataChange(F); };
    tblKoTr.OnNewRecord = [this](TDataSet& D) { tblKoTrNewRecord(D); };
    tblKoTr.BeforeDelete = [this](TDataSet& D) { tblKoTrBeforeDelete(D); };

    tblGrNot.OnNewRecord = [this](TDataSet& D) { tblGrNotNewRecord(D); };
    tblGrNot.AfterInsert = [this](TDataSet& D) { tblGrNotAfterInsert(D); };
    tblGrNot.AfterEdit = [this](TDataSet& D) { tblGrNotAfterInsert(D); };
    tblGrNot.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblGrNotPostError(D, E, A); };
    tblSpanne.OnNewRecord = [this](TDataSet& D) { tblSpanneNewRecord(D); };
    tblSpanne.AfterInsert = [this](TDataSet& D) { tblSpanneAfterInsert(D); };
    tblSpanne.AfterEdit = [this](TDataSet& D) { tblSpanneAfterEdit(D); };
    tblSpanne.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblSpannePostError(D, E, A); };

    tblTmpJumSym.OnFilterRecord = [this](TDataSet& D, bool& Accept) { tblTmpJumSymFilterRecord(D, Accept); };
    tblTmpJumbo.OnFilterRecord = [this](TDataSet& D, bool& Accept) { tblTmpJumboFilterRecord(D, Accept); };
    // The filter can stay on because its handler accepts every row while the table's Tag is 0.
    tblTmpJumbo.SetFiltered(true);
}

// ---------------------------------------------------------------------------
// Lifecycle

void TKatalogSitzung::Oeffnen()
{
    Geschlossen = false;
    // Quiets dsKoTrDataChange while only some of the tables are open. It has to be reset on
    // failure as well, or later changes of the cost bearer would go unnoticed.
    Oeffnet = true;
    try {
        for (TTable* T : Reihenfolge) {
            T->Open();
            if (T == &tblKoTr)
                tblKoTr.First();
            else if (T == &tblKundenSource)
                tblKundenSource.SetRange({1}, {1});
        }
    } catch (...) {
        Oeffnet = false;
        throw;
    }
    Oeffnet = false;
    LetzteLeistungsListe = TdlgArtikelSuchen::StartListe();
    // The jumbos were calculated before the cost bearers were open: their
    // cost bearer, and so the lines they show, come now.
    if (tblJumbo.State() == dsBrowse)
        tblJumbo.Refresh();
}

// Open edits are dropped, details first: detaching or closing would post them.
void TKatalogSitzung::Schliessen()
{
    for (TDataSet* D : {static_cast<TDataSet*>(&tblJumZeil), static_cast<TDataSet*>(&tblJumbo),
                        static_cast<TDataSet*>(&tblJumSym), static_cast<TDataSet*>(&tblGrNot),
                        static_cast<TDataSet*>(&tblSpanne), static_cast<TDataSet*>(&tblKoTr)}) {
        // Each table gets its own try block here and in the loops below: one that fails must not
        // keep the others in edit state or open.
        try {
            Abbrechen(*D);
        } catch (...) {
        }
    }
    // From here on the closing tables report changes too; the flag keeps dsKoTrDataChange from
    // refreshing jumbos in the middle of it.
    Oeffnet = true;
    // The lines close before their jumbos: closed after them, they would
    // fetch the empty rows of a closed master and show them once more.
    for (TTable* T : {&tblTranslate, &tblExport, static_cast<TTable*>(&tblJumZeil)}) {
        try {
            T->Close();
        } catch (...) {
        }
    }
    for (auto It = Reihenfolge.rbegin(); It != Reihenfolge.rend(); ++It) {
        try {
            (*It)->Close();
        } catch (...) {
        }
    }
    Oeffnet = false;
    // The next opening starts in laboratory mode, and the module's two shared tables are put back
    // on the laboratory files to match.
    PraxisModus = false;
    Draufsichten.Verwerfen();
    ModulAufLabor();
    // Set last, so that the destructor has nothing more to do. Oeffnen and Umschalten clear it
    // again, because both open tables that need another closing.
    Geschlossen = true;
}

// Gives an empty text when there is no plan session, its booking table is closed, or there is no
// booking. The hide functions read that as "no customer", so check it before using it as a key.
QString TKatalogSitzung::Kunde() const
{
    if (!PlanSitzung || !PlanSitzung->tblBuchung.Active() || PlanSitzung->tblBuchung.IsEmpty())
        return QString();
    return PlanSitzung->tblBuchungKundenNr().AsString();
}

// Tells whether catalogue and data folder are one and the same; ZeilenBereinigen deletes practice
// lines only then. A database that is not registered also gives true.
bool TKatalogSitzung::EigenerKatalog() const
{
    const TDatabase* Katalog = TSession::Default().FindDatabase(VozevaRaved);
    const TDatabase* Daten = TSession::Default().FindDatabase(Daruze);
    if (!Katalog || !Daten)
        return true;
    // Canonical paths resolve links and relative parts, so two spellings of one folder compare
    // equal. For a folder that does not exist Qt returns an empty text, and an empty catalogue
    // path counts as the own catalogue.
    const QString A = QFileInfo(Katalog->Directory()).canonicalFilePath();
    const QString B = QFileInfo(Daten->Directory()).canonicalFilePath();
    return A.isEmpty() || A == B;
}

// Gives 0 while the table is closed or empty, so the calculated fields that use it still get a
// number.
int TKatalogSitzung::KoTrCounter() const
{
    return tblKoTr.Active() && !tblKoTr.IsEmpty() ? tblKoTr.FieldByName(Counter).AsInteger() : 0;
}

// Does nothing for a closed or empty table, or one already in edit or insert state. Callers that
// assign fields afterwards must check Bearbeitet first, since an empty table stays in browse
// state.
void TKatalogSitzung::InsBearbeiten(TDataSet& DataSet)
{
    if (DataSet.Active() && DataSet.State() == dsBrowse && !DataSet.IsEmpty())
        DataSet.Edit();
}

// ---------------------------------------------------------------------------
// Symbols

void TKatalogSitzung::tblJumSymNewRecord(TDataSet& D)
{
    // This number is provisional. Both picture links below start out pointing at the symbol
    // itself, and tblJumSymAfterInsert moves them along if the post gives the symbol another
    // number.
    const int Nummer = TCounterTable::HighestPlusOne(tblJumSym, ErstesSymbol, ErstesSymbol);
    D.FieldByName(QStringLiteral("KD_NEU")).SetAsInteger(1);
    D.FieldByName(Counter).SetAsInteger(Nummer);
    D.FieldByName(QStringLiteral("DrawAs")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("DrawLegende")).SetAsBoolean(true);
    D.FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(Nummer);
    D.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(Nummer);
    D.FieldByName(QStringLiteral("Primaerteil")).SetAsBoolean(false);
    D.FieldByName(QStringLiteral("Defekt")).SetAsInteger(0);
}

// The symbol is posted before its default pictures are copied: the post fixes
// the number (another station may have taken the provisional one), and the
// pictures go under the number the symbol really has.
void TKatalogSitzung::tblJumSymAfterInsert(TDataSet& D)
{
    if (tblGruppe.Active() && !tblGruppe.IsEmpty())
        D.FieldByName(QStringLiteral("Gruppe")).SetValue(tblGruppe.FieldByName(Counter).Value());
    const int Vorlaeufig = D.FieldByName(Counter).AsInteger();
    // These posts are the session's own: the flag suppresses the question about empty fields, the
    // saving of jumbo and line, and the part of tblJumSymAfterPost that would end the state of a
    // new symbol.
    SymbolIntern = true;
    try {
        D.Post();
        // Another station took the number meanwhile: the own pictures follow.
        const int Nummer = D.FieldByName(Counter).AsInteger();
        // If 1004 was provisional and the row was stored as 1005, links that still hold 1004
        // become 1005. A link with any other value is left as it is.
        if (Nummer != Vorlaeufig) {
            D.Edit();
            for (const char* Feld : {"LinkSymbol", "LinkDraufsicht"})
                if (D.FieldByName(QLatin1String(Feld)).AsInteger() == Vorlaeufig)
                    D.FieldByName(QLatin1String(Feld)).SetAsInteger(Nummer);
            D.Post();
        }
    } catch (...) {
        SymbolIntern = false;
        throw;
    }
    SymbolIntern = false;
    // Noted only after the internal posts. From here on a cancel removes the whole symbol, until
    // the user's own post clears the note.
    NeuesSymbol = D.FieldByName(Counter).AsInteger();
    SymbolbilderKopieren();
    // The row is already stored, so the user goes on in edit state and not in insert state.
    D.Edit();
}

// Copies the default pictures, kept under the symbol number -1, to the number in the current
// symbol's LinkDraufsicht. Pictures that already exist there are not overwritten, so a second run
// adds only what is absent.
void TKatalogSitzung::SymbolbilderKopieren()
{
    const int Link = tblJumSym.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    const int KoTr = KoTrCounter();
    if (!tblTmpSymbole.Active())
        tblTmpSymbole.Open();
    TTransactionScope Scope(*tblTmpSymbole.DatabaseObject());
    for (int i = 1; i <= 8; ++i) {
        // Covers teeth 11 to 18 and 41 to 48, at most 16 pictures, written in one transaction.
        for (int Zahn : {10 + i, 40 + i}) {
            // The order of the two searches matters: the first asks whether the target exists, the
            // second leaves the cursor on the default row from which the picture is read next.
            if (tblTmpSymbole.FindKey({Link, Zahn}) || !tblTmpSymbole.FindKey({-1, Zahn}))
                continue;
            // Must be read before Append, which moves the cursor away from the default row to the
            // new, empty one.
            const QVariant Bild = tblTmpSymbole.FieldByName(QStringLiteral("Symbol")).Value();
            tblTmpSymbole.Append();
            tblTmpSymbole.FieldByName(QStringLiteral("JumSym")).SetAsInteger(Link);
            tblTmpSymbole.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
            tblTmpSymbole.FieldByName(QStringLiteral("Kostenträger")).SetAsInteger(KoTr);
            tblTmpSymbole.FieldByName(QStringLiteral("Prio")).SetAsInteger(1);
            tblTmpSymbole.FieldByName(QStringLiteral("Symbol")).SetValue(Bild);
            tblTmpSymbole.Post();
        }
    }
    Scope.Commit();
    if (tblSymbole.Active())
        tblSymbole.Refresh();
}

void TKatalogSitzung::tblJumSymBeforePost(TDataSet& D)
{
    if (SymbolIntern)
        return;
    QString Leer;
    for (const char* Feld : {"Planung", "Bezeichnung", "Beschreibung"})
        if (D.FieldByName(QLatin1String(Feld)).AsString().isEmpty())
            Leer += QStringLiteral("  ") + QLatin1String(Feld) + QStringLiteral("\r");
    if (!Leer.isEmpty()) {
        const QString Text = QStringLiteral("Die folgenden Felder sind noch leer:\r\r") + Leer + QStringLiteral("\r")
            + QStringLiteral("Trotzdem speichern ?");
        // Any answer but yes aborts the post, and the details are not touched, because they are
        // stored only further down.
        if (MessageDlg(Text, mtWarning, mbYes | mbNo) != mrYes)
            Abort();
    }
    const auto Aktuell = [](const TDataSet& T) {
        return T.Active() && !T.IsEmpty() ? std::optional<int>(T.FieldByName(Counter).AsInteger()) : std::nullopt;
    };
    // Both counters are noted before the details are stored, while the cursors still stand on the
    // rows worked on; tblJumSymAfterPost returns to them. An empty table gives no value, and then
    // nothing is looked for.
    JumboVorPost = Aktuell(tblJumbo);
    ZeileVorPost = Aktuell(tblJumZeil);
    JumboUndZeileSpeichern();
}

// The lines grid's open cell is handed in first. A line or jumbo typed into
// while the symbol itself is unchanged would otherwise be dropped with the
// symbol's unchanged edit by a move: it makes the symbol changed, so the
// move stores it like F4.
void TKatalogSitzung::dsJumSymUpdateData()
{
    // UebernimmtGetipptes keeps the hand-over from starting again if taking in the cell leads back
    // here.
    if (SymbolIntern || UebernimmtGetipptes || !Bearbeitet(tblJumSym))
        return;
    if (GetipptesUebernehmen) {
        // Rolls the flag back when the block is left, even if the hand-over throws.
        const QScopedValueRollback Einmal(UebernimmtGetipptes, true);
        GetipptesUebernehmen();
    }
    // Work also counts when no table is in edit state for it: jumbos that grdZeilenEnter has
    // already stored, and pictures waiting in Draufsichten.
    const bool DetailGetippt = (Bearbeitet(tblJumZeil) && tblJumZeil.Modified())
        || (Bearbeitet(tblJumbo) && tblJumbo.Modified()) || !JumbosVorab.empty() || !Draufsichten.Leer();
    if (DetailGetippt && !tblJumSym.Modified()) {
        TField& Neu = tblJumSym.FieldByName(QStringLiteral("KD_NEU"));
        // Writing a field's own value back changes no data but marks the record as modified, and
        // that is what decides between storing and dropping.
        Neu.SetValue(Neu.Value());
    }
}

// The symbol stands in edit state while one of its jumbos or lines is typed
// into, so its save and its cancel are theirs too: the close question, F4 and
// the navigator name only the symbol.
void TKatalogSitzung::JumboUndZeileSpeichern()
{
    ZeileBeenden();
    if (Bearbeitet(tblJumbo))
        tblJumbo.Post();
}

// A new line without a number is an empty grid row, not work.
void TKatalogSitzung::ZeileBeenden()
{
    if (tblJumZeil.State() == dsInsert && tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty())
        tblJumZeil.Cancel();
    else if (Bearbeitet(tblJumZeil))
        tblJumZeil.Post();
}

void TKatalogSitzung::tblJumSymBeforeCancel(TDataSet&)
{
    Draufsichten.Verwerfen();
    // Details go before their master: first the line, then the jumbo, then the jumbos already
    // stored during this edit. The symbol is still the current record while this happens.
    Abbrechen(tblJumZeil);
    Abbrechen(tblJumbo);
    JumbosZuruecknehmen();
    // The listeners run after the session's own details have been taken back; empty entries are
    // skipped.
    for (const auto& Vor : VorSymbolAbbruch)
        if (Vor)
            Vor();
}

void TKatalogSitzung::tblJumSymAfterCancel(TDataSet& D)
{
    // The note is emptied before the symbol is deleted, so a cancel during the deletion finds
    // nothing to remove. The number is compared as well, so that no other symbol goes in its
    // place.
    const std::optional<int> Neu = std::exchange(NeuesSymbol, std::nullopt);
    if (Neu && !D.IsEmpty() && D.FieldByName(Counter).AsInteger() == *Neu)
        NeuesSymbolEntfernen(*Neu);
}

// Deleting the blank symbol inside the move's cancel would put the cursor on
// its neighbour before the move starts, and the move would go one row
// further: the symbol is left first, then goes.
bool TKatalogSitzung::LeeresSymbolVerlassen(int Schritte)
{
    if (!NeuesSymbol || tblJumSym.State() != dsEdit || tblJumSym.FieldByName(Counter).AsInteger() != *NeuesSymbol)
        return false;
    // Takes in what a control still holds; only after that does Modified tell whether the new
    // symbol is really blank.
    tblJumSym.UpdateRecord();
    if (tblJumSym.Modified())
        return false;
    // Emptying the note before the cancel keeps tblJumSymAfterCancel from deleting the symbol
    // while the cursor has yet to move.
    const int Leer = *std::exchange(NeuesSymbol, std::nullopt);
    tblJumSym.Cancel();
    std::optional<int> Ziel;
    // The target is remembered by number, because its position shifts when the blank symbol goes.
    // If the move goes nowhere, as at the end of the table, there is no target to return to.
    if (Schritte != 0 && tblJumSym.MoveBy(Schritte) != 0)
        Ziel = tblJumSym.FieldByName(Counter).AsInteger();
    // With symbols 1003, 1004 and 1005 in a row, 1004 blank and a step of 1: the move above notes
    // 1005, this goes back and deletes 1004, and the last Locate stands on 1005 again.
    if (tblJumSym.Locate(Counter, Leer, {}))
        NeuesSymbolEntfernen(Leer);
    if (Ziel)
        tblJumSym.Locate(Counter, *Ziel, {});
    return true;
}

// A new symbol whose edit is dropped goes whole: it was stored only for its
// number, and would stand as an empty button in its group's bar.
void TKatalogSitzung::NeuesSymbolEntfernen(int Nummer)
{
    if (!tblTmpSymbole.Active())
        tblTmpSymbole.Open();
    {
        // The block ends the transaction over the pictures before the views are refreshed and the
        // symbol itself is deleted.
        TTransactionScope Scope(*tblTmpSymbole.DatabaseObject());
        tblTmpSymbole.SetRange({Nummer}, {Nummer});
        // Deletes the first row until the range is empty. Stepping on with Next after a Delete
        // would skip the row that moves up.
        for (tblTmpSymbole.First(); !tblTmpSymbole.IsEmpty(); tblTmpSymbole.First())
            tblTmpSymbole.Delete();
        // The table stays open for later use by SymbolbilderKopieren, which has to find the
        // default pictures outside this range.
        tblTmpSymbole.CancelRange();
        Scope.Commit();
    }
    if (tblSymbole.Active())
        tblSymbole.Refresh();
    // Deletes the current row, so callers must have the cursor on the symbol.
    // tblJumSymBeforeDelete takes its jumbos and their lines along.
    tblJumSym.Delete();
}

void TKatalogSitzung::tblJumSymAfterPost(TDataSet&)
{
    // With the symbol stored, the jumbos stored ahead of it are final; a later cancel must not
    // take them back.
    JumbosVorab.clear();
    PostenWennGefuellt(tblArtNot, "Nummer");
    // Listeners also hear of the session's internal posts, because they are called before
    // SymbolIntern is checked.
    for (const auto& Nach : NachSymbolPost)
        if (Nach)
            Nach();
    if (SymbolIntern)
        return;
    // The user has saved the new symbol, so a later cancel drops only that later edit and no
    // longer the symbol.
    NeuesSymbol.reset();
    if (!Draufsichten.Leer()) {
        Draufsichten.Speichern(tblTmpSymbole);
        if (tblSymbole.Active())
            tblSymbole.Refresh();
    }
    // The jumbo and line worked on stay shown: the post reads the symbol's
    // jumbos anew, from the first.
    const std::optional<int> Jumbo = std::exchange(JumboVorPost, std::nullopt);
    const std::optional<int> Zeile = std::exchange(ZeileVorPost, std::nullopt);
    // The jumbo has to come first: the line view shows only the current jumbo's lines, so the line
    // can't be found before its jumbo is current. A jumbo back in edit state is not moved.
    if (Jumbo && tblJumbo.Active() && tblJumbo.State() == dsBrowse)
        tblJumbo.Locate(Counter, *Jumbo, {});
    if (Zeile && tblJumZeil.Active() && tblJumZeil.State() == dsBrowse)
        tblJumZeil.Locate(Counter, *Zeile, {});
}

void TKatalogSitzung::tblJumSymBeforeDelete(TDataSet& D)
{
    const int Nummer = D.FieldByName(Counter).AsInteger();
    const int Draufsicht = D.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    const int Seite = D.FieldByName(QStringLiteral("LinkSymbol")).AsInteger();
    // Other symbols can depend on this one's pictures only if at least one of its links points at
    // its own number; otherwise the count is not needed.
    if (Draufsicht == Nummer || Seite == Nummer) {
        // A table object of its own does the counting, so the editor's cursor and everything
        // linked to it stay where they are.
        TTable Verweise;
        Verweise.SetDatabaseName(tblJumSym.DatabaseName());
        Verweise.SetTableName(tblJumSym.TableName());
        Verweise.Open();
        int MitDraufsicht = 0, MitSeite = 0;
        for (Verweise.First(); !Verweise.Eof(); Verweise.Next()) {
            if (Verweise.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger() == Draufsicht)
                ++MitDraufsicht;
            if (Verweise.FieldByName(QStringLiteral("LinkSymbol")).AsInteger() == Seite)
                ++MitSeite;
        }
        // The symbol counts itself. If 1000 and 1001 both have 1000 in LinkDraufsicht,
        // MitDraufsicht is 2 and deleting 1000 is refused; with 1000 alone it is 1 and passes.
        if (MitDraufsicht > 1 || MitSeite > 1) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(QStringLiteral("Es sind noch Verweise in anderen Jumbos\rauf die Symbole dieses Jumbos "
                                      "vorhanden.\rDer Jumbo kann daher nicht gelöscht werden !\rBitte verwenden "
                                      "Sie die \"Jumbo ausblenden\"-Funktion !"),
                       mtWarning, mbOK);
            Abort();
        }
    }
    Abbrechen(tblJumbo);
    // The jumbos are deleted one by one through the editor's table, so that tblJumboBeforeDelete
    // removes the lines of each.
    for (tblJumbo.First(); !tblJumbo.IsEmpty(); tblJumbo.First())
        tblJumbo.Delete();
}

void TKatalogSitzung::tblJumSymCalcFields(TDataSet& D)
{
    if (tblKoTr.Active())
        D.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTrCounter());
}

void TKatalogSitzung::dsJumSymDataChange(const TField* Field)
{
    if (!tblJumSym.Active() || tblJumSym.IsEmpty())
        return;
    // No field means that the whole record changed, for instance by a move. Of the single fields
    // only Gruppe affects the view.
    if (!Field || Field->FieldName().compare(QLatin1String("Gruppe"), Qt::CaseInsensitive) == 0)
        Ansicht = SymbolAnsicht(tblJumSym.FieldByName(QStringLiteral("Gruppe")).AsInteger());
    const int Nummer = tblJumSym.FieldByName(Counter).AsInteger();
    // The customer has to be checked first: an empty one would find the entry that hides the
    // symbol for everyone and report it as the customer's own.
    SymbolAusgeblendet = !Kunde().isEmpty() && Ausgeblendet(Kunde(), DateiSymbol, Nummer);
    SymbolAlleAusgeblendet = Ausgeblendet(QString(), DateiSymbol, Nummer);
}

void TKatalogSitzung::Button1Click()
{
    SymbolFeldLeeren(QStringLiteral("BefundAuswahl"));
}

void TKatalogSitzung::SymbolFeldLeeren(const QString& Feld)
{
    SymbolBearbeiten();
    if (Bearbeitet(tblJumSym))
        tblJumSym.FieldByName(Feld).Clear();
}

void TKatalogSitzung::SymbolBearbeiten()
{
    InsBearbeiten(tblJumSym);
}

// ---------------------------------------------------------------------------
// Jumbos and lines

void TKatalogSitzung::tblJumboNewRecord(TDataSet& D)
{
    D.FieldByName(Counter).SetAsInteger(Modul.NextJumboCounter());
    // A running copy gets only its number here; the defaults below are for jumbos the user adds.
    if (KopieLaeuft)
        return;
    // A new jumbo starts out valid for all 32 teeth, in both sets of tooth fields.
    for (int Zahn : KatalogZaehne()) {
        D.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).SetAsBoolean(true);
        D.FieldByName(QStringLiteral("KpZahn%1").arg(Zahn)).SetAsBoolean(true);
    }
    D.FieldByName(QStringLiteral("Bezeichnung")).SetValue(tblJumSym.FieldByName(QStringLiteral("Beschreibung")).Value());
    for (const char* Feld : {"Gold", "Zaehne", "Fertigteile"})
        D.FieldByName(QLatin1String(Feld)).SetAsBoolean(false);
    D.FieldByName(QStringLiteral("Planung")).SetValue(tblJumSym.FieldByName(QStringLiteral("Planung")).Value());
    D.FieldByName(QStringLiteral("KD_NEU")).SetAsInteger(1);
}

// Lines left behind under a number used again go before the user adds any.
void TKatalogSitzung::tblJumboAfterInsert(TDataSet& D)
{
    if (!KopieLaeuft)
        ZeilenBereinigen(D.FieldByName(Counter).AsInteger());
}

void TKatalogSitzung::tblJumboBeforeCancel(TDataSet& D)
{
    // Lines lie in their own table under the jumbo's number, so they would outlive a new jumbo
    // that is dropped. An existing jumbo whose edit is cancelled keeps its lines.
    if (D.State() == dsInsert)
        ZeilenBereinigen(D.FieldByName(Counter).AsInteger());
}

void TKatalogSitzung::tblJumboBeforeDelete(TDataSet& D)
{
    // Takes the lines of every cost bearer, not only those shown, since they are selected by the
    // jumbo's number alone.
    ZeilenBereinigen(D.FieldByName(Counter).AsInteger());
}

void TKatalogSitzung::tblJumboBeforeEdit(TDataSet&)
{
    InsBearbeiten(tblJumSym);
}

void TKatalogSitzung::tblJumboCalcFields(TDataSet& D)
{
    if (tblKoTr.Active())
        D.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTrCounter());
    // The private telescope variant is never shown in the editor.
    D.FieldByName(QStringLiteral("Teleskop")).SetAsInteger(0);
    const int Nummer = D.FieldByName(Counter).AsInteger();
    const QString K = Kunde();
    // Without a customer the first mark stays 0; an empty customer would find the entries that
    // hide for everyone, and those have the mark below.
    D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(!K.isEmpty() && Ausgeblendet(K, DateiJumbo, Nummer) ? 1 : 0);
    D.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(Ausgeblendet(QString(), DateiJumbo, Nummer) ? 1 : 0);
}

void TKatalogSitzung::tblJumZeilNewRecord(TDataSet& D)
{
    // Jumbo and number are set even for a running copy; the defaults after the check are not.
    if (tblJumbo.Active() && !tblJumbo.IsEmpty())
        D.FieldByName(QStringLiteral("Jumbo")).SetValue(tblJumbo.FieldByName(Counter).Value());
    D.FieldByName(Counter).SetAsInteger(Modul.NextJumZeilCounter());
    if (KopieLaeuft)
        return;
    D.FieldByName(QStringLiteral("JeZKQAM")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("Anzahl")).SetAsFloat(1);
    D.FieldByName(QStringLiteral("MaxMengeAuf")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(0);
    for (int Zahn : KatalogZaehne()) {
        const QString Feld = QStringLiteral("Zahn%1").arg(Zahn);
        // A new line takes over the jumbo's Zahn fields as they stand now; later changes to the
        // jumbo's teeth do not pass through here.
        D.FieldByName(Feld).SetAsBoolean(tblJumbo.Active() && tblJumbo.FieldByName(Feld).AsBoolean());
    }
    D.FieldByName(QStringLiteral("KD_NEU")).SetAsInteger(1);
}

void TKatalogSitzung::tblJumZeilBeforeEdit(TDataSet&)
{
    InsBearbeiten(tblJumSym);
}

void TKatalogSitzung::tblJumZeilCalcFields(TDataSet& D)
{
    const int Liste = D.FieldByName(QStringLiteral("Liste")).AsInteger();
    const QString Nummer = D.FieldByName(QStringLiteral("Nummer")).AsString();
    QString Name;
    // Lookup with two result fields gives a list of both values; they are joined with a blank.
    const auto Text = [](const QVariant& Werte) {
        const QVariantList L = Werte.toList();
        return L.value(0).toString() + QLatin1Char(' ') + L.value(1).toString();
    };
    if (Liste != ListeTitel) {
        if (!tblArtikel.Active()) {
            Name = QStringLiteral("Leistungs-Datei geschlossen !");
        } else {
            const QVariant Werte = tblArtikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{Liste, Nummer},
                                                     QStringLiteral("Bezeichnung;Zusatz"));
            // Null means that no row matches. The line stays visible with a notice in place of the
            // name, so the user can correct its number.
            Name = Werte.isNull() ? QStringLiteral("Leistung nicht gefunden!") : Text(Werte);
        }
    } else {
        const QVariant Werte = tblTitel.Active()
            ? tblTitel.Lookup(QStringLiteral("Nummer"), Nummer, QStringLiteral("Bezeichnung;Zusatz"))
            : QVariant();
        Name = Werte.isNull() ? QStringLiteral("nicht gefunden!") : Text(Werte);
    }
    D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name);
    // Laboratory and practice lines have separate tables whose numbers may coincide, so the mode
    // chooses the kind under which a line is looked up.
    const int Datei = PraxisModus ? DateiPraxisZeile : DateiLaborZeile;
    const int Zeile = D.FieldByName(Counter).AsInteger();
    const QString K = Kunde();
    D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(!K.isEmpty() && Ausgeblendet(K, Datei, Zeile) ? 1 : 0);
    D.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(Ausgeblendet(QString(), Datei, Zeile) ? 1 : 0);
}

// Shows the line's own factor or, if that is zero, the point value from the program's parameters
// that stands in for it: Punktwert for a Kostentraeger of 0 or 1, PunktwertPrivat above that. This
// is display only, nothing is written to the line. The text is empty without a line or while the
// parameters are closed.
QString TKatalogSitzung::tblJumZeilFaktorGetText() const
{
    if (!tblJumZeil.Active() || (tblJumZeil.IsEmpty() && !Bearbeitet(tblJumZeil)))
        return QString();
    const double Faktor = tblJumZeil.FieldByName(QStringLiteral("Faktor")).AsFloat();
    const QString Format = QStringLiteral("#,##0.0000");
    if (IsNonZeroAmount(Faktor))
        return FormatFloat(Format, Faktor);
    if (!frmMain || !frmMain->tblParam.Active())
        return QString();
    const int Split = tblJumZeil.FieldByName(QStringLiteral("Kostentraeger")).AsInteger();
    const QString Feld = Split <= 1 ? QStringLiteral("Punktwert") : QStringLiteral("PunktwertPrivat");
    return FormatFloat(Format, frmMain->tblParam.FieldByName(Feld).AsFloat());
}

// The jumbo is stored before its lines are worked on; it is noted, so that
// dropping the symbol's changes takes it back.
void TKatalogSitzung::grdZeilenEnter()
{
    if (!Bearbeitet(tblJumbo))
        return;
    const bool Neu = tblJumbo.State() == dsInsert;
    // Reads the row as it is stored, before the post overwrites it. No value for a new jumbo means
    // that taking it back deletes it.
    const std::optional<QVariantMap> Vorher =
        Neu ? std::nullopt : GespeicherteZeile(tblJumbo, tblJumbo.FieldByName(Counter).AsInteger());
    tblJumbo.Post();
    const int Nummer = tblJumbo.FieldByName(Counter).AsInteger();
    // A jumbo noted before keeps what it had when the symbol's edit began.
    for (const TJumboVorab& V : JumbosVorab)
        if (V.Nummer == Nummer)
            return;
    // An existing jumbo whose stored row could not be read is not noted: without its old values
    // JumbosZuruecknehmen would take it for a new one and delete it.
    if (Neu || Vorher)
        JumbosVorab.push_back({Nummer, Vorher});
}

// Undoes what grdZeilenEnter stored ahead during the symbol's edit: new jumbos are deleted,
// changed ones get their old values back.
void TKatalogSitzung::JumbosZuruecknehmen()
{
    if (JumbosVorab.empty())
        return;
    // The list is emptied before the work starts, so the same jumbos are not taken back twice.
    const std::vector<TJumboVorab> Liste = std::exchange(JumbosVorab, {});
    // A separate table object reaches the jumbos by number, independent of the symbol the editor
    // shows, and without running the editor's table events.
    TTable T;
    T.SetDatabaseName(tblJumbo.DatabaseName());
    T.SetTableName(tblJumbo.TableName());
    T.Open();
    for (auto It = Liste.rbegin(); It != Liste.rend(); ++It) {
        // A jumbo that has been deleted since then has nothing left to restore.
        if (!T.Locate(Counter, It->Nummer, 0))
            continue;
        if (!It->Vorher) {
            // A new jumbo takes its lines along.
            ZeilenBereinigen(It->Nummer);
            T.Delete();
            continue;
        }
        ZeileZurueckschreiben(T, *It->Vorher);
    }
    T.Close();
    if (tblJumbo.Active() && tblJumbo.State() == dsBrowse)
        tblJumbo.Refresh();
}

// The catalogue module copies under its own current symbol, so it is put on
// the editor's symbol first: group, then symbol, as its tables are linked.
void TKatalogSitzung::JumboVorlageEinlesen()
{
    if (Bearbeitet(tblJumbo))
        tblJumbo.Post();
    if (!tblJumSym.Active() || tblJumSym.IsEmpty())
        return;
    const QVariant Gruppe = tblJumSym.FieldByName(QStringLiteral("Gruppe")).Value();
    const QVariant Symbol = tblJumSym.FieldByName(Counter).Value();
    if (!Modul.tblGruppe.Locate(Counter, Gruppe, {}) || !Modul.tblJumSymb.Locate(Counter, Symbol, {})) {
        MessageDlg(QStringLiteral("Das Planungssymbol ist im Katalog nicht vorhanden."), mtWarning, mbOK);
        return;
    }
    // The copy becomes the current jumbo: it is the one the symbol did not have.
    QSet<int> Vorher;
    // Collects the numbers present before the copy. If they are 5 and 7 and afterwards 5, 7 and 9
    // are there, the loop below stops on 9 and leaves the cursor on it; if nothing was added, the
    // first jumbo is shown.
    for (tblJumbo.First(); !tblJumbo.Eof(); tblJumbo.Next())
        Vorher.insert(tblJumbo.FieldByName(Counter).AsInteger());
    Modul.CopyJumboFromTemplate();
    tblJumbo.Refresh();
    for (tblJumbo.First(); !tblJumbo.Eof(); tblJumbo.Next())
        if (!Vorher.contains(tblJumbo.FieldByName(Counter).AsInteger()))
            return;
    tblJumbo.First();
}

// Practice lines belong to the jumbos of the data folder's own catalogue:
// while "VozevaRaved" shows another laboratory's catalogue, the same numbers
// name other jumbos there, and only that catalogue's laboratory lines go.
void TKatalogSitzung::ZeilenBereinigen(int Jumbo)
{
    ZeilenLoeschen(VozevaRaved, LaborZeilen, QStringLiteral("Jumbo"), Jumbo);
    if (EigenerKatalog())
        ZeilenLoeschen(Daruze, PraxisZeilen, QStringLiteral("Jumbo"), Jumbo);
    // The rows were deleted through other table objects, so the editor's view has to read them
    // again. A line still being edited is left alone.
    if (tblJumZeil.Active() && tblJumZeil.State() == dsBrowse)
        tblJumZeil.Refresh();
}

// Deletes the rows of one table in which Feld has the value Wert, in one transaction. It works on
// its own table object, so the editor's line view has to be refreshed by the caller.
void TKatalogSitzung::ZeilenLoeschen(const QString& Datenbank, const QString& Tabelle, const QString& Feld, int Wert)
{
    TTable Zeilen;
    Zeilen.SetDatabaseName(Datenbank);
    Zeilen.SetTableName(Tabelle);
    Zeilen.SetIndexFieldNames(ZeilenOrdnung);
    Zeilen.Open();
    // A range works only on the leading index field, which is Jumbo. Another field, such as KoTr,
    // is selected by a filter over the whole table.
    if (Feld == QLatin1String("Jumbo")) {
        Zeilen.SetRange({Wert}, {Wert});
    } else {
        Zeilen.SetFilter(Feld + QStringLiteral(" = ") + QString::number(Wert));
        Zeilen.SetFiltered(true);
    }
    TTransactionScope Scope(*Zeilen.DatabaseObject());
    // Each deletion takes the row out of the range or filter, so the first row is fetched again
    // until none is left.
    for (Zeilen.First(); !Zeilen.IsEmpty(); Zeilen.First())
        Zeilen.Delete();
    Scope.Commit();
}

// Takes what was typed as a line's number and gives back in Anzeige what the cell is to show.
// "*12" turns the line into title 12, "*" alone clears the number and opens the title search, and
// anything else stays a service number. True is returned only for the title search, even if the
// user cancels it.
bool TKatalogSitzung::edNummerAfterUpdateField(const QString& Text, QString& Anzeige)
{
    Anzeige = Text;
    if (!Bearbeitet(tblJumZeil))
        InsBearbeiten(tblJumZeil);
    if (!Bearbeitet(tblJumZeil))
        return false;
    TField& Nummer = tblJumZeil.FieldByName(QStringLiteral("Nummer"));
    Nummer.SetAsString(Text);
    // Only a new line gets a list from its number; an existing line keeps the one it has. For a
    // title the list set here is provisional, since the branch for "*" replaces it with 99.
    if (tblJumZeil.State() == dsInsert && !Text.isEmpty()) {
        const bool Titel = Text.startsWith(QLatin1Char('*'));
        tblJumZeil.FieldByName(QStringLiteral("Liste"))
            .SetAsInteger(PraxisModus || Titel ? LetzteLeistungsListe
                                               : ListeFuerNummer(tblArtikel, LetzteLeistungsListe, Text));
        tblJumZeil.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(0);
        tblJumZeil.FieldByName(QStringLiteral("FunAest")).SetAsInteger(0);
    }
    if (Text.size() > 1 && Text.startsWith(QLatin1Char('*'))) {
        Anzeige = Text.mid(1);
        Nummer.SetAsString(Anzeige);
        tblJumZeil.FieldByName(QStringLiteral("Liste")).SetAsInteger(ListeTitel);
        return false;
    }
    if (Text == QLatin1String("*")) {
        Anzeige.clear();
        Nummer.Clear();
        cmTitelSuchenClick();
        return true;
    }
    return false;
}

// In practice mode the session runs its own search and returns false; in laboratory mode it
// returns true without opening anything.
bool TKatalogSitzung::edNummerCustomDlg()
{
    if (!PraxisModus)
        return true;
    ArtikelsuchenClick();
    return false;
}

void TKatalogSitzung::ArtikelsuchenClick()
{
    // A line without a number has no list of its own yet.
    const bool ZeileMitNummer = tblJumZeil.Active() && !tblJumZeil.IsEmpty()
        && !tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty();
    // The search moves the cursor of the module's table, which Umschalten binds to the same
    // service file. The editor's tblArtikel, used for the names of the lines, stays untouched.
    TTable& Leistungen = Modul.tblArtikel;
    int Liste = ZeileMitNummer ? tblJumZeil.FieldByName(QStringLiteral("Liste")).AsInteger() : LetzteLeistungsListe;
    if (!PraxisModus)
        Liste = ListeMitLeistungen(Leistungen, Liste);
    const auto& Suche = PraxisModus ? PraxisArtikelSuche : ArtikelSuche;
    if (!Suche || Suche(Leistungen, Liste) != mrOk)
        return;
    // Editing starts only after OK, so a cancelled search leaves the line as it was. An empty
    // table can't be edited, and then a new line is appended.
    InsBearbeiten(tblJumZeil);
    if (!Bearbeitet(tblJumZeil))
        tblJumZeil.Append();
    tblJumZeil.FieldByName(QStringLiteral("Nummer")).SetValue(Leistungen.FieldByName(QStringLiteral("Nummer")).Value());
    tblJumZeil.FieldByName(QStringLiteral("Liste")).SetValue(Leistungen.FieldByName(QStringLiteral("Liste")).Value());
    // The next line without a number starts its search in the list used last.
    LetzteLeistungsListe = Leistungen.FieldByName(QStringLiteral("Liste")).AsInteger();
}

bool TKatalogSitzung::cmTitelSuchenClick()
{
    if (!TitelSuche || TitelSuche(tblTitel) != mrOk)
        return false;
    InsBearbeiten(tblJumZeil);
    if (!Bearbeitet(tblJumZeil))
        tblJumZeil.Append();
    tblJumZeil.FieldByName(QStringLiteral("Nummer")).SetValue(tblTitel.FieldByName(QStringLiteral("Nummer")).Value());
    // The fixed list number marks the line as a title, so that tblJumZeilCalcFields looks for its
    // name in tblTitel.
    tblJumZeil.FieldByName(QStringLiteral("Liste")).SetAsInteger(ListeTitel);
    return true;
}

// ---------------------------------------------------------------------------
// Tooth buttons

QString TKatalogSitzung::JumboZahnFeld(int Zahn) const
{
    // Tooth 36 gives Zahn36 while the buttons are bound to Therapie, and KpZahn36 otherwise.
    return (Bindung == TZahnBindung::Therapie ? QStringLiteral("Zahn") : QStringLiteral("KpZahn"))
        + QString::number(Zahn);
}

void TKatalogSitzung::JumboZaehneSetzen(TZahnAuswahl Auswahl)
{
    InsBearbeiten(tblJumbo);
    if (!Bearbeitet(tblJumbo))
        return;
    // Writes all 32 fields, true or false, so the choice replaces the earlier one and does not add
    // to it.
    for (int Zahn : KatalogZaehne())
        tblJumbo.FieldByName(JumboZahnFeld(Zahn)).SetAsBoolean(ZahnInAuswahl(Auswahl, Zahn));
}

void TKatalogSitzung::ZeilenZaehneSetzen(TZahnAuswahl Auswahl)
{
    InsBearbeiten(tblJumZeil);
    if (!Bearbeitet(tblJumZeil))
        return;
    for (int Zahn : KatalogZaehne())
        tblJumZeil.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).SetAsBoolean(ZahnInAuswahl(Auswahl, Zahn));
}

void TKatalogSitzung::BindungSetzen(TZahnBindung Neu)
{
    // After the change the same buttons write to the other set of tooth fields, so the edit made
    // under the old binding is stored first.
    if (Bearbeitet(tblJumbo))
        tblJumbo.Post();
    Bindung = Neu;
}

// ---------------------------------------------------------------------------
// Laboratory and practice lines

void TKatalogSitzung::btnLaborClick()
{
    if (PraxisModus)
        Umschalten(false);
}

void TKatalogSitzung::btnPraxisClick()
{
    if (!PraxisModus)
        Umschalten(true);
}

void TKatalogSitzung::Umschalten(bool Praxis)
{
    Geschlossen = false;
    // The open line must be finished while its table is still bound to the old file and
    // PraxisModus still names it.
    ZeileBeenden();
    // The cost bearer typed into goes with the table it belongs to; a new
    // row nobody typed into goes without being stored.
    KostentraegerBeenden();
    PraxisModus = Praxis;
    MatBearbSichtbar = !Praxis;
    LetzteLeistungsListe = Praxis ? TdlgZaArtikelSuchen::AktuelleListe : TdlgArtikelSuchen::StartListe();

    // Services and lines lie in the data folder in practice mode and in the catalogue in
    // laboratory mode. The cost bearers and tblArtNot stay in Daruze in both modes and change only
    // their file name.
    const QString Datenbank = Praxis ? Daruze : VozevaRaved;
    const QString Leistungen = Praxis ? QStringLiteral("ZaArtikel.db") : QStringLiteral("Artikel.db");
    const QString Zeilen = Praxis ? PraxisZeilen : QStringLiteral("GZSJumZeil.db");
    // Database and table name can be changed only while the table is closed.
    const auto Binden = [](TTable& T, const QString& Db, const QString& Name) {
        T.Close();
        T.SetDatabaseName(Db);
        T.SetTableName(Name);
        T.Open();
    };
    // While some tables are on the new files and others on the old ones, dsKoTrDataChange must not
    // make the jumbos and lines follow.
    Oeffnet = true;
    try {
        const QString KoTr = Praxis ? QStringLiteral("ZaGZSKoTr.db") : QStringLiteral("GZSKoTr.db");
        // The cost bearers are bound before the lines, and the jumbo is calculated anew at the
        // end, once all tables belong to the same mode.
        Binden(tblKoTr, Daruze, KoTr);
        tblKoTr.First();
        Binden(tblTmpKoTr, Daruze, KoTr);
        Binden(Modul.tbJumPosIdx, Datenbank, Zeilen);
        Binden(tblArtikel, Datenbank, Leistungen);
        Binden(tblJumZeil, Datenbank, Zeilen);
        Binden(tblTmpJumZeil, Datenbank, Zeilen);
        FaktorSichtbar = Praxis;
        Binden(Modul.tblArtikel, Datenbank, Leistungen);
        Binden(tblArtNot, Daruze, Praxis ? QStringLiteral("ZAGZSARTNOT.DB") : QStringLiteral("GZSARTNOT.DB"));
    } catch (...) {
        Oeffnet = false;
        throw;
    }
    Oeffnet = false;
    // The jumbo's calculated cost bearer names the new table's first one.
    if (tblJumbo.Active() && tblJumbo.State() == dsBrowse)
        tblJumbo.Refresh();
}

// The rest of the program reads the module's tables as the laboratory
// catalogue of the current booking.
void TKatalogSitzung::ModulAufLabor()
{
    const auto Zurueck = [](TTable& T, const QString& Name) {
        T.Close();
        T.SetDatabaseName(VozevaRaved);
        T.SetTableName(Name);
        T.Open();
    };
    Zurueck(Modul.tbJumPosIdx, QStringLiteral("GZSJumZeil.db"));
    Zurueck(Modul.tblArtikel, QStringLiteral("Artikel.db"));
}

// ---------------------------------------------------------------------------
// Cost bearers

bool TKatalogSitzung::KostentraegerGetippt() const
{
    return Bearbeitet(tblKoTr) && tblKoTr.Modified();
}

void TKatalogSitzung::KostentraegerBeenden()
{
    if (!Bearbeitet(tblKoTr))
        return;
    // Fetches what a control still holds; without it Modified could miss the last input, and the
    // row would be dropped as untouched.
    tblKoTr.UpdateRecord();
    if (KostentraegerGetippt())
        tblKoTr.Post();
    else
        tblKoTr.Cancel();
}

void TKatalogSitzung::dsKoTrDataChange(const TField* Field)
{
    // Reacts to a change of the whole record, not of a single field, and stays quiet while tables
    // are being opened, bound or closed.
    if (Field || Oeffnet || !tblJumbo.Active() || tblJumbo.IsEmpty() || !tblKoTr.Active())
        return;
    // The jumbo's cost bearer is calculated anew and the lines follow it.
    // Looking at another cost bearer's lines changes nothing: a jumbo at
    // rest is read again, not put into edit, so the close has nothing to ask.
    if (tblJumbo.State() == dsBrowse) {
        tblJumbo.Refresh();
        return;
    }
    // A jumbo being edited is not read again. Writing JumSym back with its own value has the
    // calculated KoTr worked out anew in place, and the event makes the linked lines follow.
    TField& Symbol = tblJumbo.FieldByName(QStringLiteral("JumSym"));
    Symbol.SetValue(Symbol.Value());
    tblJumbo.DataEvent(deDataSetChange);
}

void TKatalogSitzung::tblKoTrNewRecord(TDataSet& D)
{
    D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(tblKoTr, 0));
}

void TKatalogSitzung::tblKoTrBeforeDelete(TDataSet& D)
{
    // Three hurdles come before the deletion: two questions, then the cost bearer's name typed in,
    // compared exactly with its case. Failing any one aborts the delete before a line has been
    // touched.
    if (MessageDlg(QStringLiteral("ACHTUNG!!!\r\rDurch Löschen eines Kostenträgers werden auch alle Leistungen,\r"
                                  "die zu diesem Kostenträger gehören, aus den Jumbos gelöscht!!!\r\rDieser Vorgang "
                                  "kann nicht rückgängig gemacht werden!!!"),
                   mtWarning, mbOKCancel)
        != mrOk)
        Abort();
    if (MessageDlg(QStringLiteral("Soll der Kostenträger wirklich gelöscht und alle Leistungen\rdieses "
                                  "Kostenträgers aus den Jumbos entfernt werden?\r\rDieser Vorgang kann nicht "
                                  "rückgängig gemacht werden!!!"),
                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        Abort();
    QString Eingabe;
    const QString Name = D.FieldByName(QStringLiteral("Kostentraeger")).AsString();
    // An empty answer never confirms, not even for a cost bearer without a name.
    if (!InputQuery(QStringLiteral("Sicherheitsabfrage"), QStringLiteral("Geben Sie die Bezeichnung des "
                                                                          "Kostenträgers ein:"),
                    Eingabe)
        || Eingabe.isEmpty() || Eingabe != Name)
        Abort();
    if (Warten)
        Warten(true);
    try {
        // Removes this cost bearer's lines from all jumbos, but only in the file of the current
        // mode, because laboratory and practice have separate cost bearers.
        ZeilenLoeschen(PraxisModus ? Daruze : VozevaRaved, PraxisModus ? PraxisZeilen : LaborZeilen,
                       QStringLiteral("KoTr"), D.FieldByName(Counter).AsInteger());
    } catch (...) {
        // The waiting display has to go on failure too. The exception is passed on, so the cost
        // bearer itself is not deleted.
        if (Warten)
            Warten(false);
        throw;
    }
    if (Warten)
        Warten(false);
    if (tblJumZeil.Active() && tblJumZeil.State() == dsBrowse)
        tblJumZeil.Refresh();
}

// ---------------------------------------------------------------------------
// Conditions

void TKatalogSitzung::cbNotFlag0Change(int Eintrag)
{
    InsBearbeiten(tblJumZeil);
    if (!Bearbeitet(tblJumZeil))
        return;
    tblJumZeil.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(Eintrag);
    // Condition values left in the line would have no meaning with the conditions off, so all
    // twelve fields are cleared.
    if (!BedingungenAktiv(Eintrag))
        for (const QString& Feld : BedingungsFelder())
            tblJumZeil.FieldByName(Feld).Clear();
}

void TKatalogSitzung::ZeilenFeldLeeren(const QString& Feld)
{
    InsBearbeiten(tblJumZeil);
    if (Bearbeitet(tblJumZeil))
        tblJumZeil.FieldByName(Feld).Clear();
}

// The first pair of fields has no number in its name: 0 clears NotGruppe and Flag, 2 clears
// NotGruppe2 and Flag2. Other values are ignored, and the fields that begin with And are not
// reached from here.
void TKatalogSitzung::NotGruppeLeeren(int Index)
{
    if (Index < 0 || Index > 3)
        return;
    const QString Nr = Index == 0 ? QString() : QString::number(Index);
    ZeilenFeldLeeren(QStringLiteral("NotGruppe") + Nr);
    ZeilenFeldLeeren(QStringLiteral("Flag") + Nr);
}

// ---------------------------------------------------------------------------
// Group rules and spans

void TKatalogSitzung::tblGrNotNewRecord(TDataSet& D)
{
    const QVariant Gruppe = tblGruppe.FieldByName(Counter).Value();
    D.FieldByName(QStringLiteral("Gruppe")).SetValue(Gruppe);
    // The opposite group is filled with the group itself, so the key fields of a new rule have
    // values before the user chooses another group.
    D.FieldByName(QStringLiteral("GruppeNot")).SetValue(Gruppe);
    D.FieldByName(QStringLiteral("Flag")).SetAsInteger(0);
    D.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(0);
}

// A rule edited or added puts its group into edit, so that the close asks.
void TKatalogSitzung::tblGrNotAfterInsert(TDataSet&)
{
    InsBearbeiten(tblGruppe);
}

void TKatalogSitzung::tblGrNotPostError(TDataSet& D, EDatabaseError& E, TDataAction& Action)
{
    DoppelterEintrag(D, E, Action);
}

void TKatalogSitzung::tblSpanneNewRecord(TDataSet& D)
{
    D.FieldByName(QStringLiteral("Gruppe")).SetValue(tblGruppe.FieldByName(Counter).Value());
}

void TKatalogSitzung::tblSpanneAfterInsert(TDataSet&)
{
    InsBearbeiten(tblGruppe);
}

void TKatalogSitzung::tblSpanneAfterEdit(TDataSet&)
{
    InsBearbeiten(tblGruppe);
}

void TKatalogSitzung::tblSpannePostError(TDataSet& D, EDatabaseError& E, TDataAction& Action)
{
    DoppelterEintrag(D, E, Action);
}

// Deals only with a duplicate key: the user is told, the row is dropped, and daAbort ends the post
// without a second message. For other errors Action stays as the engine set it.
void TKatalogSitzung::DoppelterEintrag(TDataSet& D, EDatabaseError& E, TDataAction& Action)
{
    if (E.Kind() != TDbErrorKind::KeyViolation)
        return;
    ShowMessage(QStringLiteral("Eintrag ist bereits vorhanden !"));
    D.Cancel();
    Action = daAbort;
}

// ---------------------------------------------------------------------------
// Hide lists

TTable& TKatalogSitzung::AusblendTabelle(int Datei) const
{
    // Practice lines have a hide table of their own; symbols, jumbos and laboratory lines share
    // the other one and are told apart by Datei.
    return Datei == DateiPraxisZeile ? Modul.tblZaAusblend : Modul.tblAusblend;
}

bool TKatalogSitzung::Ausgeblendet(const QString& K, int Datei, int Nummer) const
{
    // While the hide table is closed nothing counts as hidden. Calculated fields come through here
    // for row after row, so the table is not opened on the way.
    TTable& T = AusblendTabelle(Datei);
    if (!T.Active())
        return false;
    return !T.Lookup(AusblendSchluessel, QVariantList{KundenWert(K), Datei, Nummer}, QStringLiteral("RefNummer"))
                .isNull();
}

// Without a customer every per-customer toggle would hide the row for every
// customer: nothing is written then.
bool TKatalogSitzung::AusblendenUmschalten(const QString& K, int Datei, int Nummer)
{
    if (K.isEmpty())
        return false;
    TTable& T = AusblendTabelle(Datei);
    if (!T.Active())
        T.Open();
    // Showing a row again comes before the check below, so it also works for the only jumbo of a
    // symbol.
    if (T.Locate(AusblendSchluessel, QVariantList{K, Datei, Nummer}, 0)) {
        T.Delete();
        return false;
    }
    if (Datei == DateiJumbo) {
        TTable Jumbos;
        Jumbos.SetDatabaseName(tblJumbo.DatabaseName());
        Jumbos.SetTableName(tblJumbo.TableName());
        Jumbos.Open();
        const QVariant Symbol = Jumbos.Lookup(Counter, Nummer, QStringLiteral("JumSym"));
        Jumbos.SetFilter(QStringLiteral("JumSym = ") + QString::number(Symbol.toInt()));
        Jumbos.SetFiltered(true);
        // The last jumbo of a symbol can't be hidden alone: with one jumbo the user is told to
        // hide the whole symbol, with two or more the entry is written.
        if (Symbol.isNull() || Jumbos.RecordCount() < 2) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(NurEinzelneJumbos, mtWarning, mbOK);
            return false;
        }
    }
    T.Append();
    T.FieldByName(QStringLiteral("Kunde")).SetAsString(K);
    T.FieldByName(QStringLiteral("Datei")).SetAsInteger(Datei);
    T.FieldByName(QStringLiteral("Datensatz")).SetAsInteger(Nummer);
    T.Post();
    return true;
}

// Shows the reason itself when hiding is not possible, so callers just return.
bool TKatalogSitzung::AusblendenMoeglich() const
{
    if (!AusblendenNurLesen())
        return true;
    MessageDlg(OhneKundeKeinAusblenden, mtInformation, mbOK);
    return false;
}

void TKatalogSitzung::wwDBGrid4FieldChanged()
{
    if (!tblJumbo.Active() || tblJumbo.IsEmpty() || !AusblendenMoeglich())
        return;
    AusblendenUmschalten(Kunde(), DateiJumbo, tblJumbo.FieldByName(Counter).AsInteger());
    // The mark in the grid is a calculated field, so it changes only when the row is read again. A
    // jumbo being edited is not refreshed.
    if (tblJumbo.State() == dsBrowse)
        tblJumbo.Refresh();
}

void TKatalogSitzung::grdZeilenFieldChanged()
{
    if (!tblJumZeil.Active() || tblJumZeil.IsEmpty() || !AusblendenMoeglich())
        return;
    AusblendenUmschalten(Kunde(), PraxisModus ? DateiPraxisZeile : DateiLaborZeile,
                         tblJumZeil.FieldByName(Counter).AsInteger());
    if (tblJumZeil.State() == dsBrowse)
        tblJumZeil.Refresh();
}

// ---------------------------------------------------------------------------
// Filters of the second views

void TKatalogSitzung::tblTmpJumSymFilterRecord(TDataSet& D, bool& Accept)
{
    const int Nummer = D.FieldByName(Counter).AsInteger();
    if (D.Tag == 1)
        Accept = D.FieldByName(QStringLiteral("LinkSymbol")).AsInteger() == Nummer;
    else if (D.Tag == 2)
        Accept = D.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger() == Nummer;
    else
        Accept = true;
}

void TKatalogSitzung::tblTmpJumboFilterRecord(TDataSet& D, bool& Accept)
{
    Accept = true;
    if (D.Tag == 0 || !tblTmpJumSym.Active())
        return;
    // With a Tag set, a jumbo passes only if its symbol can be found in tblTmpJumSym.
    Accept = !tblTmpJumSym.Lookup(Counter, D.FieldByName(QStringLiteral("JumSym")).Value(), Counter).isNull();
}
