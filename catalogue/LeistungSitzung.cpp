/*
 * Keeps one service row of ARTIKEL.DB and its dependent rows in step: split positions, billing
 * note, month's turnover, material links, references and bonus rows. Scrolling, inserting or
 * cancelling the service loads its split rows into the working table tblTSplit and moves the
 * detail ranges; posting writes the split list, note and turnover back from BeforePost, inside the
 * transactions opened by Speichern. Oeffnen has to run before the row methods, and Schliessen
 * discards pending detail rows. The free functions taking a TArtikelEditorKern hold the dialogue
 * for number entry, list change, search and closing, and reach the session through its callbacks.
 * While Massen is set, the table events skip the work on detail rows.
 */
#include "catalogue/LeistungSitzung.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/LaborImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

// Lives outside the session, so month and year outlast a closed one: Oeffnen replaces only a month
// outside 1 to 12 and a year not above 0.
TLeistungZustand LeistungZustand;

namespace {

// ARTIKEL.DB and ARTREF.DB are defined under this database name, while split, turnover and billing
// note belong to Daruze. Saving or deleting a service can therefore touch two databases, which is
// what TZweiTransaktionen is for.
const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString Daruze = QStringLiteral("Daruze");
const QString Liste = QStringLiteral("Liste");
const QString Nummer = QStringLiteral("Nummer");
const QString Frage = QStringLiteral("Sollen die geänderten Daten noch gespeichert werden ?");


}  // namespace

const QStringList& SonderGruppen()
{
    static const QStringList Texte{QStringLiteral("Kasse 1"), QStringLiteral("Kasse 2"), QStringLiteral("Priv.1"),
                                   QStringLiteral("Priv.2"),  QStringLiteral("Priv.3"),  QStringLiteral("Priv.4"),
                                   QStringLiteral("Priv.5"),  QStringLiteral("Kulanz"),  QStringLiteral("Rekla.")};
    return Texte;
}

const QStringList& EigenlaborTexte()
{
    static const QStringList Texte{QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abfragen")};
    return Texte;
}

// Runs parallel to EigenlaborTexte: the code at an index belongs to the text at the same index, so
// index 1 pairs "N" with "Nein". Both lists must be changed together. AlleSetzen writes "J" or "N"
// from this set into the field Eigenlabor.
const QStringList& EigenlaborCodes()
{
    static const QStringList Codes{QStringLiteral("J"), QStringLiteral("N"), QStringLiteral("A")};
    return Codes;
}

const QStringList& EinprobeStufen()
{
    static const QStringList Texte{QStringLiteral("Einprobe I"),   QStringLiteral("Einprobe II"),
                                   QStringLiteral("Einprobe III"), QStringLiteral("Einprobe IV"),
                                   QStringLiteral("Einprobe V"),   QStringLiteral("Fertigstellung")};
    return Texte;
}

// The numeric value of the state is the index into the names, so their order must match the order
// of the data set states. State 3 gives "Erfassen"; -1 or 9 lies outside the nine names and gives
// an empty text.
QString ZustandsName(int State)
{
    static const QStringList Namen{QStringLiteral("Inaktiv"),   QStringLiteral("Blättern"),
                                   QStringLiteral("Ändern"),    QStringLiteral("Erfassen"),
                                   QStringLiteral("Schlüssel"), QStringLiteral("Berechnen"),
                                   QStringLiteral("Update Neu"), QStringLiteral("Update Alt"),
                                   QStringLiteral("Filter")};
    return State >= 0 && State < Namen.size() ? Namen.at(State) : QString();
}

// Looks at the first character only and minds its case: "Z12" is refused, "z12" and "1Z" are not.
// An empty number is no control character; testing that first also keeps at(0) off an empty text.
bool SteuerzeichenNummer(const QString& Nummer)
{
    // Vouchers use these upper-case letters as control characters; the lower
    // case letters are free.
    return !Nummer.isEmpty() && QStringLiteral("ZKRP").contains(Nummer.at(0));
}

// Erste guards the data database. A second scope is opened only when the articles lie in a
// different database object, so one shared database gets a single transaction.
TZweiTransaktionen::TZweiTransaktionen(TDatabase& Artikel, TDatabase& Daten) : Erste(Daten)
{
    if (&Artikel != &Daten)
        Zweite.emplace(Artikel);
}

void TZweiTransaktionen::Commit()
{
    // The article side is committed first. If that commit throws, the data side has not been
    // committed yet.
    if (Zweite)
        Zweite->Commit();
    Erste.Commit();
}

TLeistungSitzung::TLeistungSitzung()
{
    DefineTables();
}

TLeistungSitzung::~TLeistungSitzung()
{
    // An exception leaving a destructor would end the program, so a failure while closing is
    // swallowed here. Whoever wants to hear of it must call Schliessen directly.
    try {
        Schliessen();
    } catch (...) {
    }
}

// Called once, from the constructor. It ties tables, calculated fields, data sources and events
// together but opens nothing; the handlers capture this and read the session's fields when they
// fire.
void TLeistungSitzung::DefineTables()
{
    TabelleDefinieren(tblArtikel, "tblArtikel", VozevaRaved, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    // A new row gets Kenner 0 in tblArtikelAfterInsert and so passes this filter. tblSuchen reads
    // the same table without a filter being set here, so it also finds rows with another Kenner.
    tblArtikel.SetFilter(QStringLiteral("Kenner = 0"));
    tblArtikel.SetFiltered(true);
    SchemaFelder(tblArtikel, "ARTIKEL.DB");
    tblArtikel.AddCalcField(QStringLiteral("PlzBp"), ftFloat);
    TabelleDefinieren(tblSuchen, "tblSuchen", VozevaRaved, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    tblSuchen.ReadOnly = true;
    TabelleDefinieren(tblArtRef, "tblArtRef", VozevaRaved, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer;Counter"));
    SchemaFelder(tblArtRef, "ARTREF.DB");
    tblArtRef.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 40);
    tblArtRef.AddCalcField(QStringLiteral("Bezeichnung2"), ftString, 40);
    TabelleDefinieren(tblARTUMS, "tblARTUMS", Daruze, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"));
    TabelleDefinieren(tblSplit, "tblSplit", Daruze, QStringLiteral("ARTSPLIT.DB"), QStringLiteral("Liste;Nummer;LPos"));
    TabelleDefinieren(tblAbrInfo, "tblAbrInfo", Daruze, QStringLiteral("ABRINFO.DB"), QStringLiteral("Liste;Nummer"));
    TabelleDefinieren(tblBonus, "tblBonus", Daruze, QStringLiteral("BONUS.DB"), QStringLiteral("LNummer;AbMenge"));
    TabelleDefinieren(tblAbt, "tblAbt", Daruze, QStringLiteral("ABTBEZ.DB"), QStringLiteral("Nummer"));
    TabelleDefinieren(tblFestKosten, "tblFestKosten", Daruze, QStringLiteral("FESTKOST.DB"), QStringLiteral("Nummer"));
    TabelleDefinieren(tblErlKonto, "tblErlKonto", Daruze, QStringLiteral("ERLKONTO.DB"), QStringLiteral("Nummer"));
    TabelleDefinieren(tblMNGruppe, "tblMNGruppe", Daruze, QStringLiteral("MNGRUPPE.DB"), QStringLiteral("Gruppe"));
    TabelleDefinieren(tblMNPos, "tblMNPos", Daruze, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"));
    SchemaFelder(tblMNPos, "MNPOS.DB");
    tblMNPos.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    // The name comes from tblSuchen, so this handler gives "nicht gefunden !" for a position whose
    // article is unknown there, and also as long as tblSuchen is closed.
    tblMNPos.OnCalcFields = [this](TDataSet& D) {
        const QString Text = Bezeichnung(D.FieldByName(Liste).AsInteger(), D.FieldByName(Nummer).AsString());
        D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Text.isEmpty() ? QStringLiteral("nicht gefunden !") : Text);
    };
    for (TTable* T : {&tblAbt, &tblFestKosten, &tblErlKonto, &tblMNGruppe, &tblMNPos})
        T->ReadOnly = true;
    TabelleDefinieren(tblParam, "tblParam", Daruze, QStringLiteral("DPARAM.DB"), QString());
    tblParam.ReadOnly = true;
    TabelleDefinieren(tblMNLink, "tblMNLink", Daruze, QStringLiteral("MNLINK.DB"), QStringLiteral("Liste;Nummer;Gruppe;MNListe;MNNummer"));
    SchemaFelder(tblMNLink, "MNLINK.DB");
    tblMNLink.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);

    // Working copy of the split rows that the user edits. It carries no service key and no LPos:
    // the whole table stands for the service shown, and the order of its rows becomes LPos when
    // SplitZurueckschreiben stores them.
    tblTSplit.Name = QStringLiteral("tblTSplit");
    tblTSplit.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tblTSplit.SetTableName(QStringLiteral("ASP1.db"));
    tblTSplit.Exclusive = true;
    tblTSplit.AddDataField(QStringLiteral("LNummer"), ftString, 5);
    tblTSplit.AddDataField(QStringLiteral("Bezeichnung"), ftString, 30);
    tblTSplit.AddDataField(QStringLiteral("SplitSatz"), ftFloat);
    tblTSplit.AddDataField(QStringLiteral("Abteilung"), ftSmallint);
    tblTSplit.AddDataField(QStringLiteral("Techniker"), ftString, 10);
    tblTSplit.AddDataField(QStringLiteral("Einprobe"), ftInteger);
    tblTSplit.AddDataField(QStringLiteral("LListe"), ftSmallint);

    dsArtikel.SetDataSet(&tblArtikel);
    dsArtRef.SetDataSet(&tblArtRef);
    dsARTUMS.SetDataSet(&tblARTUMS);
    dsAbrInfo.SetDataSet(&tblAbrInfo);
    dsMNLink.SetDataSet(&tblMNLink);
    dsBonus.SetDataSet(&tblBonus);
    dsMNPos.SetDataSet(&tblMNPos);
    // Another link row can name another group, so the position list is narrowed again at each
    // move.
    tblMNLink.AfterScroll = [this](TDataSet&) { PositionenFolgen(); };
    tblBonus.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(Liste).SetValue(tblArtikel.FieldByName(Liste).Value());
        D.FieldByName(QStringLiteral("LNummer")).SetValue(tblArtikel.FieldByName(Nummer).Value());
    };
    // The billing note follows the service by its range; a new one takes
    // the service's key, and editing it puts the service into edit state.
    tblAbrInfo.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(Liste).SetValue(tblArtikel.FieldByName(Liste).Value());
        D.FieldByName(Nummer).SetValue(tblArtikel.FieldByName(Nummer).Value());
    };
    // Links and references follow the service through master fields. Billing note, bonus, split
    // and turnover rows have no master here; DetailsFolgen, SplitLaden and TArtikelUmsatz::Folgen
    // set their ranges by hand.
    tblMNLink.SetMasterSource(&dsArtikel);
    tblMNLink.SetMasterFields(QStringLiteral("Liste;Nummer"));
    tblMNLink.OnCalcFields = [this](TDataSet& D) { tblMNLinkCalcFields(D); };
    tblMNLink.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblMNLinkPostError(D, E, A); };
    tblMNLink.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(Liste).SetValue(tblArtikel.FieldByName(Liste).Value());
        D.FieldByName(Nummer).SetValue(tblArtikel.FieldByName(Nummer).Value());
    };
    tblArtRef.SetMasterSource(&dsArtikel);
    // Master fields are matched to the index by position: the service's Liste and Nummer select
    // RefListe and RefNummer. The fields Liste and Nummer of tblArtRef itself name the service
    // referred to.
    tblArtRef.SetMasterFields(QStringLiteral("Liste;Nummer"));

    tblArtikel.AfterInsert = [this](TDataSet& D) { tblArtikelAfterInsert(D); };
    tblArtikel.BeforePost = [this](TDataSet& D) { tblArtikelBeforePost(D); };
    // What was typed into the service's linked rows goes with the service:
    // left pending, the links would store it as the cancel moves the cursor.
    tblArtikel.BeforeCancel = [this](TDataSet&) {
        for (TTable* T : {&tblMNLink, &tblArtRef})
            Abbrechen(*T);
    };
    // A link, billing note, reference or month's turnover typed on an
    // unchanged service goes with it.
    DetailsZumArtikel(dsArtikel, {&tblMNLink, &tblAbrInfo}, {&tblArtRef, &tblARTUMS});
    tblArtikel.BeforeDelete = [this](TDataSet& D) { tblArtikelBeforeDelete(D); };
    tblArtikel.AfterScroll = [this](TDataSet& D) { tblArtikelAfterScroll(D); };
    // A cancelled row gives the working split list back to the row shown.
    tblArtikel.AfterCancel = [this](TDataSet& D) { tblArtikelAfterScroll(D); };
    // The changed prices went to the practice system with the save.
    // A new service's number reaches its detail rows once it is saved.
    tblArtikel.AfterPost = [this](TDataSet&) {
        // Cleared after the post and not in BeforePost, where ExportArticleToDsWin still reads the
        // flags. If the post fails they stay set for the next attempt.
        PreisGeaendert = {};
        if (!Massen)
            DetailsFolgen();
    };
    tblArtikel.OnCalcFields = [this](TDataSet& D) { tblArtikelCalcFields(D); };
    tblArtRef.OnCalcFields = [this](TDataSet& D) { tblArtRefCalcFields(D); };
}

// The order of opening matters. tblParam supplies the factor and the list used further down,
// tblSuchen must be open before names are calculated, and tblTSplit and tblSplit before
// tblArtikel, because SplitLaden does nothing while either is closed. The session ends up on a
// fresh, empty new row.
void TLeistungSitzung::Oeffnen()
{
    // A month already chosen is kept. Otherwise the one from the settings is taken if it is valid,
    // else January: a stored 0 with a StatistikMonat of 13 gives 1.
    if (LeistungZustand.Monat < 1 || LeistungZustand.Monat > 12)
        LeistungZustand.Monat = Settings.StatistikMonat >= 1 && Settings.StatistikMonat <= 12 ? Settings.StatistikMonat : 1;
    if (LeistungZustand.Jahr <= 0)
        LeistungZustand.Jahr = Settings.StatistikJahr;
    tblParam.Open();
    // Without a parameter row PlzBpFaktor and KasseListe simply keep the values they had.
    if (!tblParam.IsEmpty()) {
        tblParam.First();
        PlzBpFaktor = tblParam.FieldByName(QStringLiteral("PLZBPFaktor")).AsFloat();
        KasseListe = tblParam.FieldByName(QStringLiteral("KasseListe")).AsInteger();
    }
    // List 0 may hold nothing at all: a run that chose no list yet opens the
    // editor and its searches on the laboratory's statutory services.
    if (TdlgArtikelSuchen::AktuelleListe < 0)
        TdlgArtikelSuchen::AktuelleListe = std::clamp(KasseListe, 0, 9);
    // The list is shared with the search dialog. When no list had been chosen, KasseListe was
    // first limited to 0 to 9, so a parameter of 12 opens list 9.
    LeistungZustand.Liste = TdlgArtikelSuchen::AktuelleListe;
    tblSuchen.Open();
    tblSplit.Open();
    tblAbrInfo.Open();
    tblARTUMS.Open();
    for (TTable* T : {&tblAbt, &tblFestKosten, &tblErlKonto, &tblBonus, &tblMNGruppe, &tblMNPos})
        T->Open();
    Schritte.Oeffnen();
    tblTSplit.Open();
    tblArtikel.Open();
    tblArtRef.Open();
    tblMNLink.Open();
    // The range comes before the insert, so that the new row starts out in a table already
    // narrowed to the current list.
    BereichSetzen();
    tblArtikel.Insert();
}

void TLeistungSitzung::Schliessen()
{
    // Pending detail rows are discarded here, not saved and not asked about. Whoever wants to keep
    // them has to go through SchliessenAbfragen beforehand.
    for (TTable* T : std::initializer_list<TTable*>{&tblBonus, &tblArtRef, &tblMNLink, &tblTSplit, &tblARTUMS, &tblAbrInfo})
        Abbrechen(*T);
    Schritte.Schliessen();
    for (TTable* T : {&tblArtRef, &tblMNLink, &tblArtikel, &tblSuchen, &tblARTUMS, &tblSplit, &tblAbrInfo, &tblParam, &tblBonus,
                      &tblAbt, &tblFestKosten, &tblErlKonto, &tblMNGruppe, &tblMNPos, static_cast<TTable*>(&tblTSplit)})
        T->Close();
}

bool TLeistungSitzung::Bearbeitet() const
{
    // The leading :: is required: inside the class the plain name would find this method, which
    // takes no argument, and not the free function for a table.
    return ::Bearbeitet(tblArtikel);
}

bool TLeistungSitzung::NeuGetippt()
{
    if (!tblArtikel.Active() || tblArtikel.State() != dsInsert)
        return false;
    // Brings text still standing in the controls into the record first; the comparison with the
    // remembered defaults would otherwise miss the field the user is in.
    tblArtikel.UpdateRecord();
    return NeuVorgabe.Getippt(tblArtikel);
}

// Binds detail tables to an article in two ways. Starting an edit or insert in a table of Eigene
// puts the article into edit state at once. Tables of both lists are also examined when the
// article's record is updated, so that a typed detail row counts as a change of the article. The
// data source must already have its table, and the tables must outlive the handlers, which hold
// references and pointers to them.
void DetailsZumArtikel(TDataSource& Artikel, std::initializer_list<TTable*> Eigene, std::initializer_list<TTable*> Weitere)
{
    TTable& A = static_cast<TTable&>(*Artikel.DataSet());
    // Acts only in browse state, so an edit or insert already running is left alone, and does
    // nothing in an empty table, which has no row to edit.
    const auto Bearbeiten = [&A](TDataSet&) {
        if (A.State() == dsBrowse && !A.IsEmpty())
            A.Edit();
    };
    // Copied into a vector that the handler keeps by value, because the arrays behind the
    // initializer lists end with this call.
    std::vector<TTable*> Alle(Eigene);
    for (TTable* T : Eigene) {
        T->AfterEdit = Bearbeiten;
        T->AfterInsert = Bearbeiten;
    }
    Alle.insert(Alle.end(), Weitere.begin(), Weitere.end());
    // Needed when the article is in edit state but none of its own fields was touched; a row
    // already modified or being inserted needs no help.
    Artikel.OnUpdateData = [&A, Alle](TDataSource&) {
        if (A.State() != dsEdit || A.Modified())
            return;
        for (TTable* T : Alle) {
            if (!T->Active() || !::Bearbeitet(*T))
                continue;
            // Takes over what is still in the detail's controls, since Modified is asked right
            // afterwards.
            T->UpdateRecord();
            if (T->Modified()) {
                TField& Kenner = A.FieldByName(QStringLiteral("Kenner"));
                // Writing Kenner back with its own value changes no data but marks the article as
                // modified. Without it the article would look untouched although a detail row
                // holds typed text, and the entry would not be saved with it.
                Kenner.SetValue(Kenner.Value());
                return;
            }
        }
    };
}

void TLeistungSitzung::BereichSetzen()
{
    // The range covers the first index field alone, so with Liste 3 it shows the numbers of list 3
    // in order. It has to be set again whenever LeistungZustand.Liste changes.
    tblArtikel.SetRange({LeistungZustand.Liste}, {LeistungZustand.Liste});
}

// ---------------------------------------------------------------------------
// Events of the service table

void TLeistungSitzung::tblArtikelAfterInsert(TDataSet& D)
{
    // Fills the defaults of a new row. Liste is taken from the state that also sets the range, so
    // the new service belongs to the list on show.
    const auto Setzen = [&D](const char* Feld, const QVariant& Wert) { D.FieldByName(QLatin1String(Feld)).SetValue(Wert); };
    Setzen("Liste", LeistungZustand.Liste);
    Setzen("Abteilung", 1);
    Setzen("TechSplit", false);
    Setzen("Kenner", 0);
    Setzen("Kronen", 0);
    Setzen("Privat", 0);
    Setzen("Versand", false);
    Setzen("CE_Kennz", false);
    Setzen("ohneMWST", 0);
    Setzen("Packing", false);
    Setzen("Zeitwert", 0.0);
    Setzen("Einprobe", 0);
    Setzen("SplitAnteil", 0.0);
    Setzen("SplitEinprobe", 0);
    Setzen("TaxPunkte", 0.0);
    // A new service starts without split positions and changed prices.
    PreisGeaendert = {};
    if (!Massen) {
        SplitLaden();
        DetailsFolgen();
    }
    // Has to come last: the defaults set above then belong to the snapshot. Taken earlier, it
    // would make an untouched new row look typed into.
    NeuVorgabe.Merken(D);
}

void TLeistungSitzung::tblArtikelBeforePost(TDataSet& D)
{
    // The field holds five characters; the longer text is cut as the field would.
    D.FieldByName(QStringLiteral("SchrittString")).SetAsString(D.FieldByName(QStringLiteral("Arbeitsschritte")).AsString().left(5));
    // The bulk run must not come in here. It does not load tblTSplit for the rows it passes, so
    // writing back would give each service the split list of the one shown before.
    if (!Massen) {
        SplitZurueckschreiben();
        // The billing note and the month's turnover are saved with their service.
        if (::Bearbeitet(tblAbrInfo))
            tblAbrInfo.Post();
        Umsatz.Speichern();
    }
    // Keeps the share within 0 to 100 percent whatever was typed: -5 is stored as 0, 130 as 100,
    // and 37.5 stays.
    TField& Anteil = D.FieldByName(QStringLiteral("SplitAnteil"));
    if (Anteil.AsFloat() < 0)
        Anteil.SetAsFloat(0);
    else if (Anteil.AsFloat() > 100)
        Anteil.SetAsFloat(100);
    // Stands at the end so that the hand-over reads the row as it will be stored. Its result is
    // ignored, as a failed hand-over does not stop the save.
    if (!Massen)
        ExportArticleToDsWin();
}

// Replaces the stored split rows of the service by the working copy: old rows deleted, the present
// ones appended. In between the stored list is incomplete, so it has to run inside the transaction
// that Speichern opens.
void TLeistungSitzung::SplitZurueckschreiben()
{
    // A split row still being edited is posted first, so the loop below reads it with its latest
    // entries.
    if (::Bearbeitet(tblTSplit))
        tblTSplit.Post();
    const QVariant L = tblArtikel.FieldByName(Liste).Value();
    const QVariant N = tblArtikel.FieldByName(Nummer).Value();
    // The range limits ZeilenLoeschen to this service; it empties whatever the table currently
    // shows.
    tblSplit.SetRange({L, N}, {L, N});
    ZeilenLoeschen(tblSplit);
    int Position = 0;
    for (tblTSplit.First(); !tblTSplit.Eof(); tblTSplit.Next()) {
        tblSplit.Append();
        tblSplit.FieldByName(Liste).SetValue(L);
        tblSplit.FieldByName(Nummer).SetValue(N);
        for (const char* Feld : {"LNummer", "LListe", "Bezeichnung", "SplitSatz", "Abteilung", "Techniker", "Einprobe"})
            tblSplit.FieldByName(QLatin1String(Feld)).SetValue(tblTSplit.FieldByName(QLatin1String(Feld)).Value());
        // Positions are numbered afresh from 1. If the second of three rows was removed, the
        // former positions 1 and 3 are stored as 1 and 2.
        tblSplit.FieldByName(QStringLiteral("LPos")).SetAsInteger(++Position);
        tblSplit.Post();
    }
}

void TLeistungSitzung::tblArtikelBeforeDelete(TDataSet& D)
{
    // The key is read before the dependent rows go, and the ranges below rest on it. The deletes
    // run in the transaction of Loeschen.
    const QVariant L = D.FieldByName(Liste).Value();
    const QVariant N = D.FieldByName(Nummer).Value();
    // The turnover of every month and year, not only of the month shown.
    for (TTable* T : {&tblAbrInfo, &tblSplit, &tblARTUMS}) {
        // Two of the four index fields of ARTUMS.DB are given, so the range spans the service's
        // months and years. The next TArtikelUmsatz::Folgen narrows it to one month again.
        T->SetRange({L, N}, {L, N});
        ZeilenLoeschen(*T);
    }
}

void TLeistungSitzung::tblArtikelAfterScroll(TDataSet& /*DataSet*/)
{
    // The flags belong to the row left behind, so they are cleared even in the bulk run, which
    // skips the rest. The same method serves AfterCancel and brings back the stored split list
    // after a cancel.
    PreisGeaendert = {};
    if (Massen)
        return;
    Umsatz.Folgen();
    SplitLaden();
    DetailsFolgen();
}

// The billing note, the bonus rows and the customer work steps of the
// service shown; a new service without a number shows none.
void TLeistungSitzung::DetailsFolgen()
{
    // A new row in an otherwise empty list counts as a row as well. With no row the ranges get a
    // null list and an empty number.
    const bool Zeile = tblArtikel.Active() && (!tblArtikel.IsEmpty() || tblArtikel.State() == dsInsert);
    const QVariant L = Zeile ? tblArtikel.FieldByName(Liste).Value() : QVariant();
    const QString N = Zeile ? tblArtikel.FieldByName(Nummer).AsString() : QString();
    if (tblAbrInfo.Active()) {
        // What is pending belongs to the service being left, so it is dropped before the range
        // moves. Entries to be kept must have been posted by then, as BeforePost does.
        Abbrechen(tblAbrInfo);
        tblAbrInfo.SetRange({L, N}, {L, N});
    }
    if (tblBonus.Active()) {
        Abbrechen(tblBonus);
        // The index of BONUS.DB starts with LNummer, so the rows are chosen by number alone and
        // not by list.
        tblBonus.SetRange({N}, {N});
    }
    Schritte.ArtikelSetzen(L, N);
    PositionenFolgen();
}

void TLeistungSitzung::KundeGewaehlt(const QString& Kunde)
{
    Schritte.KundeGewaehlt(Kunde);
    // Rereads the service row only while it is being browsed; a row in edit or insert state keeps
    // its entries.
    if (tblArtikel.State() == dsBrowse && !tblArtikel.IsEmpty())
        tblArtikel.Refresh();
}

// Counterpart of SplitZurueckschreiben: empties the working copy and fills it from the stored rows
// of the service shown. A service without a number ends with an empty copy, which is how a new row
// starts.
void TLeistungSitzung::SplitLaden()
{
    if (!tblTSplit.Active() || !tblSplit.Active())
        return;
    // A half-typed split row of the previous service is given up before the copy is cleared.
    Abbrechen(tblTSplit);
    ZeilenLoeschen(tblTSplit);
    const QString N = tblArtikel.IsEmpty() ? QString() : tblArtikel.FieldByName(Nummer).AsString();
    if (N.isEmpty())
        return;
    const QVariant L = tblArtikel.FieldByName(Liste).Value();
    tblSplit.SetRange({L, N}, {L, N});
    for (tblSplit.First(); !tblSplit.Eof(); tblSplit.Next()) {
        tblTSplit.Append();
        for (const char* Feld : {"LNummer", "LListe", "Bezeichnung", "SplitSatz", "Abteilung", "Techniker", "Einprobe"})
            tblTSplit.FieldByName(QLatin1String(Feld)).SetValue(tblSplit.FieldByName(QLatin1String(Feld)).Value());
        tblTSplit.Post();
    }
    // The appends leave the cursor on the last row; the list is to be shown from its first.
    tblTSplit.First();
}

void TLeistungSitzung::tblArtikelCalcFields(TDataSet& D)
{
    // Not stored but worked out from Zeitwert whenever the row is calculated: a Zeitwert of 10
    // with a factor of 1.5 gives 15.
    D.FieldByName(QStringLiteral("PlzBp")).SetAsFloat(RoundMoney(D.FieldByName(QStringLiteral("Zeitwert")).AsFloat() * PlzBpFaktor));
}

// Gives an empty text in three cases: no number, tblSuchen closed, or no such article. Callers
// that show "nicht gefunden !" cannot tell them apart and test for the empty text.
QString TLeistungSitzung::Bezeichnung(int L, const QString& N)
{
    if (N.isEmpty() || !tblSuchen.Active())
        return {};
    const QVariant Wert = tblSuchen.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{L, N}, QStringLiteral("Bezeichnung"));
    return Wert.isNull() ? QString() : Wert.toString();
}

void TLeistungSitzung::tblArtRefCalcFields(TDataSet& D)
{
    // While Fuellt is set neither name is looked up, which saves two searches for each row
    // calculated.
    if (LeistungZustand.Fuellt)
        return;
    D.FieldByName(QStringLiteral("Bezeichnung"))
        .SetAsString(Bezeichnung(D.FieldByName(Liste).AsInteger(), D.FieldByName(Nummer).AsString()));
    // A row without a second reference has an empty Nummer2, for which Bezeichnung returns an
    // empty text, whatever Liste2 reads as.
    D.FieldByName(QStringLiteral("Bezeichnung2"))
        .SetAsString(Bezeichnung(D.FieldByName(QStringLiteral("Liste2")).AsInteger(), D.FieldByName(QStringLiteral("Nummer2")).AsString()));
}

void TLeistungSitzung::tblMNLinkCalcFields(TDataSet& D)
{
    // A link with a group but no number stands for the whole group and is answered later: group 4
    // alone shows "im Materialnachweis abfragen". With a number the article's name is shown. An
    // unknown number, or a row with neither group nor number, shows "nicht gefunden !".
    const QString MNNummer = D.FieldByName(QStringLiteral("MNNummer")).AsString();
    QString Text;
    if (MNNummer.isEmpty() && !D.FieldByName(QStringLiteral("Gruppe")).IsNull()) {
        Text = QStringLiteral("im Materialnachweis abfragen");
    } else {
        Text = Bezeichnung(D.FieldByName(QStringLiteral("MNListe")).AsInteger(), MNNummer);
        if (Text.isEmpty())
            Text = QStringLiteral("nicht gefunden !");
    }
    D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Text);
}

// The positions of the link row's group.
void TLeistungSitzung::PositionenFolgen()
{
    if (!tblMNPos.Active())
        return;
    // A link row just being inserted into an empty table already counts, so its group can choose
    // the positions before it is saved. Without a row the range is set on a null group.
    const bool Zeile = !tblMNLink.IsEmpty() || tblMNLink.State() == dsInsert;
    const QVariant Gruppe = Zeile ? tblMNLink.FieldByName(QStringLiteral("Gruppe")).Value() : QVariant();
    tblMNPos.SetRange({Gruppe}, {Gruppe});
}

void TLeistungSitzung::LinkBearbeiten()
{
    // A link already being edited is left as it is, so the callers can run this before each
    // change. Starting the edit also puts the service into edit state, through the handlers of
    // DetailsZumArtikel.
    if (::Bearbeitet(tblMNLink))
        return;
    if (tblMNLink.IsEmpty())
        tblMNLink.Append();
    else
        tblMNLink.Edit();
}

void TLeistungSitzung::LinkGruppeWaehlen(int Gruppe)
{
    LinkBearbeiten();
    tblMNLink.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(Gruppe);
    // Setting the field does not move the link table, so its AfterScroll does not fire; the
    // positions of the new group must be fetched here before the first one is read.
    PositionenFolgen();
    tblMNPos.First();
    // MNListe is preset from the first position of the group, or cleared when the group has none.
    // The number is emptied below, as one from the former group no longer fits; the link then
    // means the whole group.
    TField& MNListe = tblMNLink.FieldByName(QStringLiteral("MNListe"));
    if (tblMNPos.IsEmpty())
        MNListe.Clear();
    else
        MNListe.SetValue(tblMNPos.FieldByName(Liste).Value());
    tblMNLink.FieldByName(QStringLiteral("MNNummer")).Clear();
}

bool TLeistungSitzung::LinkPositionWaehlen(const QString& MNNummer)
{
    // Picks a position within the link's own group. A number the group does not hold gives false;
    // the link then stays in edit state with its fields unchanged.
    LinkBearbeiten();
    PositionenFolgen();
    if (!tblMNPos.Locate(Nummer, MNNummer, {}))
        return false;
    // The list is taken from the position found, because Gruppe, Liste and Nummer together
    // identify a position.
    tblMNLink.FieldByName(QStringLiteral("MNListe")).SetValue(tblMNPos.FieldByName(Liste).Value());
    tblMNLink.FieldByName(QStringLiteral("MNNummer")).SetAsString(MNNummer);
    return true;
}

void TLeistungSitzung::tblMNLinkPostError(TDataSet& D, EDatabaseError& E, TDataAction& /*Action*/)
{
    // Other errors keep the message of the engine. Here the key, which includes group, list and
    // number of the material, already exists for this service.
    if (E.Kind() != TDbErrorKind::KeyViolation)
        return;
    const QString MNNummer = D.FieldByName(QStringLiteral("MNNummer")).AsString();
    const bool OhneNummer = MNNummer.isEmpty();
    // The column is chosen before the throw, which leaves the method. Without a number only the
    // group can be the duplicate, so the cursor goes there.
    if (LinkSpalteWaehlen)
        LinkSpalteWaehlen(OhneNummer ? QStringLiteral("Gruppe") : QStringLiteral("MNNummer"));
    // The same kind of error is thrown again with a readable text, so callers testing Kind still
    // recognise a key violation.
    if (OhneNummer)
        throw EDatabaseError(QStringLiteral("Die Verknüpfung zur Gruppe \"%1\" wurde bereits angelegt!\rBitte die Gruppe "
                                            "ändern oder den Datensatz löschen.")
                                 .arg(D.FieldByName(QStringLiteral("Gruppe")).AsString()),
                             TDbErrorKind::KeyViolation);
    throw EDatabaseError(QStringLiteral("Das Verknüpfung zum Material \"%1\" wurde bereits angelegt!\rBitte die Nummer "
                                        "ändern oder den Datensatz löschen.")
                             .arg(MNNummer),
                         TDbErrorKind::KeyViolation);
}

// ---------------------------------------------------------------------------
// Number entry and lists

void TLeistungSitzung::NummerBetreten()
{
    // NummerVerlassen cancels an existing row's edit before it looks for the number typed. Changes
    // to a numbered service are therefore saved on entering the field; a new row is left to the
    // questions asked on leaving it.
    if (tblArtikel.State() == dsEdit && !tblArtikel.FieldByName(Nummer).AsString().isEmpty())
        Speichern();
}

void TNeueZeile::Merken(const TDataSet& D)
{
    // Remembers the values as text by field position, so it has to be called again for each new
    // row.
    Werte.clear();
    for (int i = 0; i < D.FieldCount(); ++i)
        Werte << D.Fields(i).AsString();
}

bool TNeueZeile::Getippt(const TDataSet& D) const
{
    // Without a snapshot of the same width there is nothing to compare, and the row counts as
    // untouched.
    if (!D.Active() || D.State() != dsInsert || Werte.size() != D.FieldCount())
        return false;
    for (int i = 0; i < D.FieldCount(); ++i) {
        const TField& F = D.Fields(i);
        // Calculated fields are passed over, since they change without typing, as PlzBp does with
        // Zeitwert. The test looks at values and not at keystrokes: a field changed and set back
        // to its default counts as untouched.
        if (!F.Calculated() && F.AsString() != Werte.at(i))
            return true;
    }
    return false;
}

namespace {

const QString SteuerzeichenMeldung =
    QStringLiteral("Die Artikel-Nummer darf nicht mit den Buchstaben\rZ, K, R oder P beginnen, da diese "
                   "als Steuerzeichen\rim Beleg benutzt werden !");

// What was typed into the new row stays: the number goes into it rather than
// into a fresh row, and a number the row cannot take leaves it as it is.
TArtikelFokus NummerFuerGetippte(const TArtikelEditorKern& K, const QString& Text)
{
    // An empty number is no error at this point: the user may go on filling the row and name it
    // later.
    if (Text.isEmpty())
        return TArtikelFokus::Bleiben;
    if (SteuerzeichenNummer(Text)) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(SteuerzeichenMeldung);
        return TArtikelFokus::Nummer;
    }
    // The test must not move the article table, as that would end the insert and lose what was
    // typed. It therefore uses the separate search table, or a mere look-up where the editor has
    // none.
    const bool Vergeben = K.Suchen ? K.Suchen->FindKey({K.Liste, Text})
                                   : !K.Artikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{K.Liste, Text},
                                                       QStringLiteral("Nummer")).isNull();
    if (Vergeben) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Die Nummer \"") + Text + QStringLiteral("\" ist in dieser Liste schon vergeben.\r")
                       + QStringLiteral("Bitte für den neuen Datensatz eine andere Nummer eingeben."),
                   mtWarning, mbOK);
        return TArtikelFokus::Nummer;
    }
    TField& N = K.Artikel.FieldByName(Nummer);
    N.SetAsString(Text);
    if (K.NummerGesetzt)
        K.NummerGesetzt(Text);
    if (MessageDlg(QStringLiteral("Neuen Datensatz in ") + K.Titel + QStringLiteral(" anlegen?"), mtConfirmation,
                   mbYes | mbNo) != mrYes) {
        // Only the number is taken back; the other entries stay in the new row and the focus
        // returns to the number field.
        N.Clear();
        return TArtikelFokus::Nummer;
    }
    // Saving ends the insert; the edit that follows lets the user carry on in the same row.
    K.Speichern();
    K.Artikel.Edit();
    return TArtikelFokus::Weiter;
}

}  // namespace

// Decides what a number typed by the user does. A new row with entries goes its own way first.
// Otherwise a control letter sends the focus back to the number, an empty text changes nothing in
// a new row, a known number is shown with the focus on Bezeichnung, and an unknown one is offered
// as a new row.
TArtikelFokus ArtikelNummerVerlassen(const TArtikelEditorKern& K, const QString& Text)
{
    if (K.NeuGetippt && K.NeuGetippt())
        return NummerFuerGetippte(K, Text);
    TTable& A = K.Artikel;
    if (SteuerzeichenNummer(Text)) {
        MessageBeep(TBeepKind::Warning);
        // An untouched new row is replaced by a fresh one, so the refused number does not stay in
        // it.
        if (A.State() == dsInsert) {
            A.Cancel();
            A.Append();
        }
        ShowMessage(SteuerzeichenMeldung);
        return TArtikelFokus::Nummer;
    }
    // A new row stays new: the user may fill it before its number.
    if (Text.isEmpty()) {
        if (A.State() != dsInsert)
            Abbrechen(A);
        return TArtikelFokus::Bleiben;
    }
    // FindKey moves the table, so an open edit is closed first without being stored.
    // NummerBetreten has saved changes to a numbered row by then, and a new row with entries does
    // not get this far.
    Abbrechen(A);
    if (A.FindKey({K.Liste, Text}))
        return TArtikelFokus::Bezeichnung;
    A.Insert();
    A.FieldByName(Nummer).SetAsString(Text);
    // The row is saved at once and opened again, so that it exists under its number before the
    // other fields are filled. After "No" the new row is gone, yet the focus still moves on.
    if (MessageDlg(QStringLiteral("Neuen Datensatz in ") + K.Titel + QStringLiteral(" anlegen?"), mtConfirmation,
                   mbYes | mbNo) == mrYes) {
        K.Speichern();
        A.Edit();
    } else {
        A.Cancel();
    }
    return TArtikelFokus::Weiter;
}

bool ArtikelListeWechseln(const TArtikelEditorKern& K, int NeueListe)
{
    // Choosing the same list again asks no question and leaves a running edit alone.
    if (NeueListe == K.Liste)
        return true;
    // The switch moves the table: a new row typed into before its number is
    // asked for like a changed one, not dropped on the way.
    if (!ArtikelVorWechsel(K, QStringLiteral("Listenwechsel in ") + K.Titel + QLatin1Char('.')))
        return false;
    Abbrechen(K.Artikel);
    // Writes through to the owner's variable, here LeistungZustand.Liste. BereichSetzen reads that
    // variable, so the assignment has to come first.
    K.Liste = NeueListe;
    K.BereichSetzen();
    return true;
}

TArtikelEditorKern TLeistungSitzung::Kern()
{
    // The callbacks capture this, so the bundle must not outlive the session; it is built anew for
    // each call. Liste is bound to the shared state, which lets the free functions change the
    // session's list.
    TArtikelEditorKern K{tblArtikel, Titel, LeistungZustand.Liste, [this] { Speichern(); }, [this] { BereichSetzen(); },
                         [this] { return NeuGetippt(); }, &tblSuchen, {}};
    return K;
}

TLeistungSitzung::TFokus TLeistungSitzung::NummerVerlassen(const QString& Text)
{
    return ArtikelNummerVerlassen(Kern(), Text);
}

bool TLeistungSitzung::ListeWechseln(int NeueListe)
{
    return ArtikelListeWechseln(Kern(), NeueListe);
}

// ---------------------------------------------------------------------------
// Saving and deleting

void TLeistungSitzung::Speichern()
{
    // With no edit running there is nothing to store, so callers need not test first.
    if (!Bearbeitet())
        return;
    try {
        // Both databases are covered, because the post sets off tblArtikelBeforePost, which writes
        // the split list, billing note and turnover before the service itself.
        TZweiTransaktionen Transaktion(*tblArtikel.DatabaseObject(), *tblSplit.DatabaseObject());
        tblArtikel.Post();
        Transaktion.Commit();
    } catch (...) {
        // The service stays in edit state with its entries; the split and
        // turnover rows written before the failure are gone with the
        // transaction.
        for (TTable* T : {&tblSplit, &tblARTUMS})
            if (!::Bearbeitet(*T))
                T->Refresh();
        // Passed on so that the caller stops: ArtikelNummerVerlassen must not reopen the row, nor
        // ArtikelVorWechsel report that it may be left.
        throw;
    }
}

void TLeistungSitzung::Loeschen()
{
    // A new row was never stored, so cancelling it is enough. No question is asked in this method,
    // neither here nor for a stored service.
    if (tblArtikel.State() == dsInsert) {
        tblArtikel.Cancel();
        return;
    }
    if (tblArtikel.IsEmpty())
        return;
    try {
        TZweiTransaktionen Transaktion(*tblArtikel.DatabaseObject(), *tblSplit.DatabaseObject());
        // tblArtikelBeforeDelete removes the dependent rows first, within the same transactions,
        // so a failure takes back both.
        tblArtikel.Delete();
        Transaktion.Commit();
    } catch (...) {
        // The tables may already show rows as deleted that the rollback has restored; they are
        // read again before the error goes on.
        for (TTable* T : {&tblArtikel, &tblSplit, &tblAbrInfo, &tblARTUMS})
            T->Refresh();
        throw;
    }
}

// A const at namespace level is otherwise local to its source file; extern lets other files use
// the text.
extern const QString OhneNummerLeistung =
    QStringLiteral("Die neue Leistung hat noch keine Nummer und kann so nicht gespeichert werden.\r") +
    QStringLiteral("Bitte zuerst eine Nummer eingeben.");

bool TLeistungSitzung::ZeileAbgeben()
{
    return ArtikelZeileAbgeben(Kern(), OhneNummerLeistung);
}

bool TLeistungSitzung::NeueLeistung()
{
    // The current row is handed over first: saved if it has a number, dropped if untouched. When
    // it holds entries but no number, it stays and no new one is started.
    if (!ZeileAbgeben())
        return false;
    tblArtikel.Insert();
    return true;
}

// ---------------------------------------------------------------------------
// Turnover

TArtikelUmsatz::TArtikelUmsatz(TTable& Artikel_, TTable& ARTUMS_, const QString& Titel_, int& Monat_, int& Jahr_)
    : Artikel(Artikel_), ARTUMS(ARTUMS_), Titel(Titel_), MonatRef(Monat_), JahrRef(Jahr_)
{
    // Month and year are held by reference and read when the row is created, so a new turnover row
    // gets the period chosen at that moment.
    ARTUMS.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(Liste).SetValue(Artikel.FieldByName(Liste).Value());
        D.FieldByName(Nummer).SetValue(Artikel.FieldByName(Nummer).Value());
        D.FieldByName(QStringLiteral("Jahr")).SetAsInteger(JahrRef);
        D.FieldByName(QStringLiteral("Monat")).SetAsInteger(MonatRef);
    };
    // Starting to type turnover puts the article into edit state, so that saving the article
    // stores both. DetailsZumArtikel receives tblARTUMS in its second list and therefore leaves
    // these two handlers in place.
    const auto Bearbeiten = [this](TDataSet&) {
        if (Artikel.State() == dsBrowse && !Artikel.IsEmpty())
            Artikel.Edit();
    };
    ARTUMS.AfterEdit = Bearbeiten;
    ARTUMS.AfterInsert = Bearbeiten;
}

QString TArtikelUmsatz::Prefix(int Art)
{
    // 1 gives "K" and 2 gives "R"; any other value gives no prefix and so the plain fields.
    return Art == 1 ? QStringLiteral("K") : Art == 2 ? QStringLiteral("R") : QString();
}

double TArtikelUmsatz::Summe(const QString& Feld) const
{
    if (!ARTUMS.Active() || ARTUMS.IsEmpty())
        return 0;
    double Wert = 0;
    // Adds ten numbered fields: with Art 1 and "ST" these are KST0 to KST9. A month without a row
    // has been answered with 0 above.
    for (int i = 0; i < 10; ++i)
        Wert += ARTUMS.FieldByName(Prefix(Art) + Feld + QString::number(i)).AsFloat();
    return Wert;
}

double TArtikelUmsatz::SumMenge() const
{
    return Summe(QStringLiteral("ST"));
}

double TArtikelUmsatz::SumPreis() const
{
    return Summe(QStringLiteral("DM"));
}

void TArtikelUmsatz::Folgen()
{
    if (!ARTUMS.Active())
        return;
    // Moving on discards a pending turnover row. Wechseln asks about it beforehand; a save posts
    // it in BeforePost.
    Abbrechen(ARTUMS);
    const QVariant L = Artikel.FieldByName(Liste).Value();
    const QVariant N = Artikel.FieldByName(Nummer).Value();
    // All four fields of the index are given, so one article's single month is shown, or no row
    // when nothing has been recorded.
    ARTUMS.SetRange({L, N, JahrRef, MonatRef}, {L, N, JahrRef, MonatRef});
}

void TArtikelUmsatz::Speichern()
{
    if (::Bearbeitet(ARTUMS))
        ARTUMS.Post();
}

void TArtikelUmsatz::Auffrischen()
{
    // A row being edited is not read again, so its entries are kept.
    if (ARTUMS.Active() && !::Bearbeitet(ARTUMS))
        ARTUMS.Refresh();
}

// Ziel is MonatRef or JahrRef and is changed only after the questions, so a refusal leaves period
// and row as they were. Yes posts the turnover row alone and No cancels it; the article stays in
// edit in both cases.
bool TArtikelUmsatz::Wechseln(const QString& Anfang, int& Ziel, int Wert)
{
    const bool OhneNummer = Artikel.IsEmpty() || Artikel.FieldByName(Nummer).AsString().isEmpty();
    if (::Bearbeitet(Artikel) && !OhneNummer && ::Bearbeitet(ARTUMS)) {
        const int Antwort = MessageDlg(Anfang + Titel + QStringLiteral(".\r") + Frage, mtConfirmation, mbYes | mbNo | mbAbort);
        if (Antwort == mrYes)
            ARTUMS.Post();
        else if (Antwort == mrNo)
            ARTUMS.Cancel();
        else
            return false;
    } else if (OhneNummer && ::Bearbeitet(ARTUMS) && ARTUMS.Modified()) {
        // A value typed for an article without its number cannot be stored:
        // it goes only when the user says so.
        if (MessageDlg(Anfang + Titel + QStringLiteral(".\r") + OhneNummerFrage, mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
        ARTUMS.Cancel();
    }
    // Has to precede Folgen, which builds its range from the month and year behind these
    // references.
    Ziel = Wert;
    // The article takes the new month into its edit, so one save or one
    // close question covers the turnover row as well.
    if (Artikel.State() == dsBrowse && !Artikel.IsEmpty())
        Artikel.Edit();
    Folgen();
    return true;
}

bool TArtikelUmsatz::MonatWechseln(int Monat)
{
    return Wechseln(QStringLiteral("Monatswechsel in "), MonatRef, Monat);
}

bool TArtikelUmsatz::JahrWechseln(int Jahr)
{
    return Wechseln(QStringLiteral("Jahreswechsel in "), JahrRef, Jahr);
}

// ---------------------------------------------------------------------------
// Reference services

bool TLeistungSitzung::VorSuche()
{
    return ArtikelVorSuche(Kern());
}

bool TLeistungSitzung::VorAustausch()
{
    return VorWechsel(QStringLiteral("Datenaustausch mit DS-WIN-PLUS."));
}

bool TLeistungSitzung::VorWechsel(const QString& Anlass)
{
    // Returns before the bundle for the free function is built; an unedited service needs no
    // question.
    if (!Bearbeitet())
        return true;
    return ArtikelVorWechsel(Kern(), Anlass);
}

const QString OhneNummerFrage =
    QStringLiteral("Der neue Datensatz hat noch keine Nummer und kann daher nicht gespeichert werden.\r"
                   "Soll er verworfen werden ?");

// True means that the caller may leave the row. A numbered row is saved, cancelled or kept as the
// user answers; anything but yes or no counts as staying. An untouched new row is dropped without
// a question.
bool ArtikelVorWechsel(const TArtikelEditorKern& K, const QString& Anlass)
{
    if (!Bearbeitet(K.Artikel))
        return true;
    if (K.Artikel.FieldByName(Nummer).AsString().isEmpty()) {
        // A new row the user typed into cannot be stored without its number:
        // it goes only when the user says so.
        if (K.NeuGetippt && K.NeuGetippt()
            && MessageDlg(Anlass + QStringLiteral("\r") + OhneNummerFrage, mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
        K.Artikel.Cancel();
        return true;
    }
    const int Antwort = MessageDlg(Anlass + QStringLiteral("\r") + Frage, mtConfirmation, mbYes | mbNo | mbAbort);
    if (Antwort == mrYes)
        K.Speichern();
    else if (Antwort == mrNo)
        K.Artikel.Cancel();
    else
        return false;
    return true;
}

// Unlike ArtikelVorWechsel it saves without asking. False comes in one case only: a new row with
// entries but no number, which stays open after the warning.
bool ArtikelZeileAbgeben(const TArtikelEditorKern& K, const QString& OhneNummer)
{
    TTable& A = K.Artikel;
    if (!Bearbeitet(A))
        return true;
    if (A.State() == dsEdit || !A.FieldByName(Nummer).AsString().isEmpty()) {
        K.Speichern();
        return true;
    }
    // Reached only by a new row without a number. If nothing was typed, or the editor cannot tell,
    // the row is dropped.
    if (!K.NeuGetippt || !K.NeuGetippt()) {
        A.Cancel();
        return true;
    }
    MessageBeep(TBeepKind::Warning);
    MessageDlg(OhneNummer, mtWarning, mbOK);
    return false;
}

bool ArtikelVorSuche(const TArtikelEditorKern& K)
{
    return ArtikelVorWechsel(K, QStringLiteral("Suchen in ") + K.Titel + QLatin1Char('.'));
}

bool TLeistungSitzung::ReferenzSuchen(int Referenz, const TArtikelSuche& Suche)
{
    // A reference belongs to a service with its number.
    if (tblArtikel.FieldByName(Nummer).AsString().isEmpty())
        return false;
    // The first reference occupies Liste and Nummer, the second Liste2 and Nummer2 of the same
    // row, so a second is accepted only once the first is there.
    const bool ErsteVorhanden = !tblArtRef.IsEmpty() && !tblArtRef.FieldByName(Nummer).AsString().isEmpty();
    if (Referenz == 2 && !ErsteVorhanden)
        return false;
    Abbrechen(tblArtRef);
    if (Suche(tblSuchen, TdlgArtikelSuchen::AktuelleListe) != 1 || tblSuchen.IsEmpty())
        return false;
    // Held in local variables, so later look-ups in tblSuchen, such as those of
    // tblArtRefCalcFields, cannot change what was found.
    const QVariant GefundenListe = tblSuchen.FieldByName(Liste).Value();
    const QString GefundenNummer = tblSuchen.FieldByName(Nummer).AsString();
    ReferenzZeileBearbeiten();
    tblArtRef.FieldByName(Referenz == 2 ? QStringLiteral("Liste2") : Liste).SetValue(GefundenListe);
    tblArtRef.FieldByName(Referenz == 2 ? QStringLiteral("Nummer2") : Nummer).SetAsString(GefundenNummer);
    tblArtRef.Post();
    return true;
}

// The service's reference row opened for editing; a new one names the
// service it belongs to.
void TLeistungSitzung::ReferenzZeileBearbeiten()
{
    if (!tblArtRef.IsEmpty()) {
        tblArtRef.Edit();
        return;
    }
    // The owner's key is set by hand, as DefineTables gives tblArtRef no handler for new records.
    tblArtRef.Append();
    tblArtRef.FieldByName(QStringLiteral("RefListe")).SetValue(tblArtikel.FieldByName(Liste).Value());
    tblArtRef.FieldByName(QStringLiteral("RefNummer")).SetValue(tblArtikel.FieldByName(Nummer).Value());
}

bool TLeistungSitzung::ReferenzVerlassen(int Referenz, const QString& RefNummer)
{
    const QString ListeFeld = Referenz == 2 ? QStringLiteral("Liste2") : Liste;
    const QString NummerFeld = Referenz == 2 ? QStringLiteral("Nummer2") : Nummer;
    if (RefNummer.isEmpty()) {
        // The emptied field is cancelled first, so the test below reads the stored number and not
        // the blank just typed.
        Abbrechen(tblArtRef);
        if (tblArtRef.IsEmpty() || tblArtRef.FieldByName(NummerFeld).AsString().isEmpty())
            return true;
        // Giving up the first reference deletes the whole row, and a second one with it. Giving up
        // the second clears only its two fields. After "No" the stored number stands again, and
        // the field may be left either way.
        if (Referenz == 1) {
            if (MessageDlg(QStringLiteral("Referenzleistung löschen?"), mtConfirmation, mbYes | mbNo) == mrYes)
                tblArtRef.Delete();
        } else if (MessageDlg(QStringLiteral("Referenzleistung 2 löschen?"), mtConfirmation, mbYes | mbNo) == mrYes) {
            tblArtRef.Edit();
            tblArtRef.FieldByName(ListeFeld).Clear();
            tblArtRef.FieldByName(NummerFeld).Clear();
            tblArtRef.Post();
        }
        return true;
    }
    std::optional<int> Gefunden;
    // KasseListe is searched before the current list. With KasseListe 0 and current list 3, a
    // number present in both is taken from list 0.
    for (const int L : {KasseListe, LeistungZustand.Liste}) {
        if (tblSuchen.FindKey({L, RefNummer})) {
            Gefunden = L;
            break;
        }
    }
    if (!Gefunden) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Artikel-Nummer \"%1\" nicht gefunden!").arg(RefNummer), mtWarning, mbOK);
        Abbrechen(tblArtRef);
        return false;
    }
    if (Referenz == 2 && (tblArtRef.IsEmpty() || tblArtRef.FieldByName(Nummer).AsString().isEmpty()))
        return false;
    // A row the user is already typing in is kept in its edit; only an untouched one has to be
    // opened or appended.
    if (!::Bearbeitet(tblArtRef))
        ReferenzZeileBearbeiten();
    tblArtRef.FieldByName(ListeFeld).SetAsInteger(*Gefunden);
    tblArtRef.FieldByName(NummerFeld).SetAsString(RefNummer);
    tblArtRef.Post();
    return true;
}

// ---------------------------------------------------------------------------
// Bulk own-laboratory mode

bool TLeistungSitzung::AlleSetzen(bool Eigenlabor)
{
    // The run covers what the filter and range of tblArtikel let through: rows with Kenner 0 of
    // the current list.
    MessageBeep(TBeepKind::Warning);
    const QString Text = Eigenlabor ? QStringLiteral("Wirklich alle Leistungen auf Eigenlabor setzen ?")
                                    : QStringLiteral("Wirklich alle Leistungen auf Fremdlabor setzen ?");
    if (MessageDlg(Text, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    if (Bearbeitet()) {
        // A new row without a number cannot be stored and is dropped; any other edit is saved
        // before the run, with its detail rows.
        if (tblArtikel.FieldByName(Nummer).AsString().isEmpty())
            tblArtikel.Cancel();
        else
            Speichern();
    }
    const TBookmark Stelle = tblArtikel.IsEmpty() ? TBookmark() : tblArtikel.GetBookmark();
    const QString Code = Eigenlabor ? QStringLiteral("J") : QStringLiteral("N");
    // Keeps the table events from loading and writing split, note and turnover rows, and from
    // handing each service over to the practice system.
    Massen = true;
    try {
        // One transaction on the article database is enough, since BeforePost writes no rows of
        // the other tables while Massen is set. Either the whole run is stored or none of it.
        TTransactionScope Transaktion(*tblArtikel.DatabaseObject());
        const int Gesamt = tblArtikel.RecordCount();
        int Fertig = 0;
        // Eigenlabor is not part of the index Liste;Nummer, so a changed row keeps its place and
        // Next skips or repeats none.
        for (tblArtikel.First(); !tblArtikel.Eof(); tblArtikel.Next()) {
            tblArtikel.Edit();
            tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(Code);
            tblArtikel.Post();
            if (Fortschritt)
                Fortschritt(++Fertig, Gesamt);
        }
        Transaktion.Commit();
    } catch (...) {
        // Must be reset before the cancel: its AfterCancel then loads the split list and details
        // of the row shown again. The progress call with -1 and 0 marks the end, here as after
        // success.
        Massen = false;
        Abbrechen(tblArtikel);
        tblArtikel.Refresh();
        if (Fortschritt)
            Fortschritt(-1, 0);
        throw;
    }
    // Reset before the jump back, so that arriving on the former row loads its details, which the
    // run had skipped.
    Massen = false;
    if (Fortschritt)
        Fortschritt(-1, 0);
    if (Stelle.Valid && tblArtikel.BookmarkValid(Stelle))
        tblArtikel.GotoBookmark(Stelle);
    tblArtikel.Refresh();
    return true;
}

// ---------------------------------------------------------------------------
// Hand-over to the practice system

bool TLeistungSitzung::DsWinSichtbar()
{
    if (!DsWinVorhanden)
        return false;
    // The starter is built only to ask whether a program is found under the configured path;
    // nothing is started.
    return !TLaborImportStarter(AppExec, Settings.DsWinPfad, QString()).Programm().isEmpty();
}

bool TLeistungSitzung::ExportArticleToDsWin()
{
    // The hand-over never holds up or fails the save.
    try {
        // Called from BeforePost, so the values are those about to be stored. False means that
        // nothing was handed over, whatever the cause.
        if (!DsWinVorhanden || tblArtikel.FieldByName(QStringLiteral("Kenner")).AsInteger() != 0)
            return false;
        std::array<std::optional<double>, 4> Preise;
        // Only changed prices are filled in. With just PreisGeaendert[2] set, Preise[2] takes
        // Preis2 and the other three stay empty, which keeps "unchanged" apart from a price of 0.
        for (size_t k = 0; k < Preise.size(); ++k) {
            if (PreisGeaendert[k])
                Preise[k] = tblArtikel.FieldByName(QStringLiteral("Preis%1").arg(k)).AsFloat();
        }
        const QStringList Records = LeistungRecords(tblArtikel.FieldByName(Nummer).AsString(),
                                                    tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
                                                    Preise, tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).AsString());
        if (Records.isEmpty())
            return false;
        TLaborImportStarter Starter(AppExec, Settings.DsWinPfad, DsWinStarter());
        return Starter.Starten(Records) > 0;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Frame

QString ArtikelNaviText(const TTable& A)
{
    const QString Name = ZustandsName(A.State());
    // A row being inserted has no number of its own yet, so the state's name stands alone;
    // otherwise the text reads like "[3:120] Blättern".
    const int Nr = A.Active() && A.State() != dsInsert ? A.RecNo() : -1;
    if (Nr < 1)
        return Name;
    return QStringLiteral("[%1:%2] %3").arg(Nr).arg(A.RecordCount()).arg(Name);
}

bool DentalHilfe()
{
    // Both paths are cleaned and compared without regard to case, so differing separators or
    // spellings of the same file still match.
    const QString Erwartet = QDir::cleanPath(JoinPath(Settings.ProgramPath, QStringLiteral("DENTAL.HLP")));
    return !Settings.HelpFile.isEmpty() && QDir::cleanPath(Settings.HelpFile).compare(Erwartet, Qt::CaseInsensitive) == 0;
}

// Returns the raw dialog answer; the two callers treat anything other than yes or no as staying.
int ArtikelSchliessenFrage(const QString& Titel)
{
    MessageBeep(TBeepKind::Warning);
    return MessageDlg(QStringLiteral("Bearbeitung der ") + Titel + QStringLiteral(" abbrechen.\r") +
                          QStringLiteral("Sollen die Daten noch gespeichert werden ?"),
                      mtConfirmation, mbYes | mbNo | mbAbort);
}

// A row without a number passes without a question, because it could not be saved anyway. Whether
// it holds typed entries is dealt with by ArtikelSchliessenEntscheiden.
bool ArtikelSchliessenAbfragen(const TArtikelEditorKern& K)
{
    if (!Bearbeitet(K.Artikel) || K.Artikel.FieldByName(Nummer).AsString().isEmpty())
        return true;
    const int Antwort = ArtikelSchliessenFrage(K.Titel);
    if (Antwort == mrYes) {
        K.Speichern();
        return true;
    }
    if (Antwort == mrNo) {
        K.Artikel.Cancel();
        return true;
    }
    // Abort: the window stays open with the row and its entries untouched.
    return false;
}

TArtikelSchliessen ArtikelSchliessenEntscheiden(const TArtikelEditorKern& K, const QString& OhneNeuNummer)
{
    const bool OhneNummer = K.Artikel.FieldByName(Nummer).AsString().isEmpty();
    // Only a new row with entries and no number goes on below; every other case is settled by the
    // plain closing question.
    if (!OhneNummer || !K.NeuGetippt || !K.NeuGetippt())
        return ArtikelSchliessenAbfragen(K) ? TArtikelSchliessen::Schliessen : TArtikelSchliessen::Bleiben;
    const int Antwort = ArtikelSchliessenFrage(K.Titel);
    if (Antwort == mrNo) {
        K.Artikel.Cancel();
        return TArtikelSchliessen::Schliessen;
    }
    if (Antwort != mrYes)
        return TArtikelSchliessen::Bleiben;
    // "Yes" cannot be carried out without a number. The row stays as it is, and the separate
    // result lets the caller tell this case from a plain refusal to close.
    MessageDlg(OhneNeuNummer, mtWarning, mbOK);
    return TArtikelSchliessen::OhneNummer;
}

bool ArtikelSuchen(const TArtikelEditorKern& K, const TArtikelSuche& Suche)
{
    // The search moves the article table itself; any result other than 1 leaves list and range as
    // they are.
    if (Suche(K.Artikel, K.Liste) != 1)
        return false;
    // The local name hides the constant Liste from here on, even in its own initialiser, which is
    // why the field name is written out.
    const int Liste = K.Artikel.FieldByName(QStringLiteral("Liste")).AsInteger();
    const QString N = K.Artikel.FieldByName(Nummer).AsString();
    K.Liste = Liste;
    K.BereichSetzen();
    // Setting the range can move the cursor, so the service found is sought again by the key read
    // beforehand.
    K.Artikel.FindKey({Liste, N});
    return true;
}

void ArtikelNeuLesen(TTable& Artikel)
{
    // Does nothing while a row is being edited or inserted, so typed entries are not read over.
    if (Artikel.Active() && Artikel.State() == dsBrowse && !Artikel.IsEmpty())
        Artikel.Refresh();
}

QString TLeistungSitzung::NaviText() const
{
    return ArtikelNaviText(tblArtikel);
}

int TLeistungSitzung::HilfeKontext(int Seite)
{
    // Indexed by page: page 2 gives 309. A page outside 0 to 5, or a help file other than
    // DENTAL.HLP, gives the general topic 5.
    static const int Kontexte[] = {50, 51, 309, 52, 53, 308};
    if (!DentalHilfe() || Seite < 0 || Seite >= static_cast<int>(std::size(Kontexte)))
        return 5;
    return Kontexte[Seite];
}

TArtikelSchliessen TLeistungSitzung::SchliessenAbfragen()
{
    // Customer steps have their own save button and are asked about first. If the user aborts
    // there, the service is not asked about and the window stays open.
    if (!Schritte.Abfragen(true))
        return TArtikelSchliessen::Bleiben;
    return ArtikelSchliessenEntscheiden(Kern(), OhneNummerLeistung);
}
