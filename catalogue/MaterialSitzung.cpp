/*
 * Keeps one material under edit together with its proof row, its month's turnover and its customer
 * work steps. Table events do most of the linking: a scroll re-aims the turnover and the steps, a
 * changed group carries the proof row along, and posting the material first stores the pending
 * detail rows. Number entry, list change and closing run through shared article functions, which
 * get this session's tables and callbacks from Kern. Oeffnen has to come before the editing calls
 * and leaves the session on a new, empty row. Proof rows move between groups before the material
 * is saved, so a cancel has to move them back.
 */
#include "catalogue/MaterialSitzung.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/LaborImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"

#include <QSet>

#include <optional>

namespace {

const QString VozevaRaved = QStringLiteral("VozevaRaved");
const QString Daruze = QStringLiteral("Daruze");
const QString Liste_ = QStringLiteral("Liste");
const QString Nummer_ = QStringLiteral("Nummer");

// A table of Daruze opened on the order, for the deletion.
struct TLoeschTabelle {
    TTable T;
    TLoeschTabelle(const QString& Tabelle, const QString& Ordnung)
    {
        T.SetDatabaseName(Daruze);
        T.SetTableName(Tabelle);
        T.SetIndexFieldNames(Ordnung);
        T.Open();
    }
    // Deletes every row of the range.
    void Bereich(const QVariantList& Werte)
    {
        // Werte may name fewer fields than the order has. With the order "Referenz;Zeile" a single
        // value covers all lines of that reference, while {L, N} on "Liste;Nummer" meets exactly
        // one key.
        T.SetRange(Werte, Werte);
        ZeilenLoeschen(T);
        T.CancelRange();
    }
};

}  // namespace

const QStringList& MaterialGruppen()
{
    static const QStringList Texte{QStringLiteral("Legierungen"), QStringLiteral("Zähne"),
                                   QStringLiteral("sonstiges Material"), QStringLiteral("ohne Berechnung")};
    return Texte;
}

std::pair<QString, QString> ZusammensetzungTeilen(const QString& Text)
{
    constexpr int Breite = 60;
    if (Text.size() <= Breite)
        return {Text, QString()};
    // Positions count from 1: the last "%" among 2 .. 60.
    int Prozent = 0;
    // Searching from position 60 downwards makes the first hit the last "%" within the limit. p
    // counts from 1, so the character read is at p - 1.
    for (int p = Breite; p >= 2; --p) {
        if (Text.at(p - 1) == QLatin1Char('%')) {
            Prozent = p;
            break;
        }
    }
    if (Prozent == 0)
        return {QString(), Text};
    int Teil = Prozent + 1;  // the first position of the rest
    // The bound leaves at least the last character for the rest, even when nothing but blanks
    // follows. Example: 70 characters with "%" at position 50 and blanks at 51 and 52 start with
    // Teil 51, which advances to 53; the first part is then 52 characters long and the rest begins
    // at position 53.
    while (Teil < Text.size() && Text.at(Teil - 1) == QLatin1Char(' '))
        ++Teil;
    return {Text.left(Teil - 1), Text.mid(Teil - 1)};
}

TMaterialSitzung::TMaterialSitzung()
{
    TabelleDefinieren(tblArtikel, "tblArtikel", VozevaRaved, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    // The file also holds rows with other Kenner values. The filter applies on top of the list
    // range, so walking the table meets only materials of the current list.
    tblArtikel.SetFilter(QStringLiteral("Kenner = 1"));
    tblArtikel.SetFiltered(true);
    SchemaFelder(tblArtikel, "ARTIKEL.DB");
    tblArtikel.AfterInsert = [this](TDataSet& D) { tblArtikelAfterInsert(D); };
    // The material-proof row follows its group, whether chosen directly or
    // through the material group.
    tblArtikel.FieldByName(QStringLiteral("MNGruppe")).OnChange = [this](TField&) { MNGruppeGeaendert(); };
    tblArtikel.BeforePost = [this](TDataSet& D) { tblArtikelBeforePost(D); };
    // Once the material is stored, its saved group is the one the proof row stands in, so there is
    // nothing left for a later cancel to take back.
    tblArtikel.AfterPost = [this](TDataSet&) { MnPosGruppe.reset(); };
    tblArtikel.BeforeCancel = [this](TDataSet& D) { tblArtikelBeforeCancel(D); };
    // The link shows the row where the kept group has it again.
    tblArtikel.AfterCancel = [this](TDataSet&) {
        if (tblMnPos.Active())
            tblMnPos.SetMasterFields(QStringLiteral("MNGruppe;Liste;Nummer"));
    };
    // Price flags and the remembered proof-row group belong to one material only. They are cleared
    // before the turnover and the steps are pointed at the new row.
    tblArtikel.AfterScroll = [this](TDataSet&) {
        PreisGeaendert = {};
        MnPosGruppe.reset();
        Folgen();
    };
    TabelleDefinieren(tblARTUMS, "tblARTUMS", Daruze, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"));
    TabelleDefinieren(tblMNGruppe, "tblMNGruppe", Daruze, QStringLiteral("MNGRUPPE.DB"), QStringLiteral("Gruppe"));
    tblMNGruppe.ReadOnly = true;
    TabelleDefinieren(tblMatInfo, "tblMatInfo", Daruze, QStringLiteral("MATINFO.DB"), QStringLiteral("Bezeichnung"));
    tblMatInfo.ReadOnly = true;
    TabelleDefinieren(tblErlKonto, "tblErlKonto", Daruze, QStringLiteral("ERLKONTO.DB"), QStringLiteral("Nummer"));
    tblErlKonto.ReadOnly = true;
    dsARTUMS.SetDataSet(&tblARTUMS);
    // A second, read-only cursor on the same file finds stored materials by key without moving
    // tblArtikel or disturbing its pending edit.
    TabelleDefinieren(tblSuchen, "tblSuchen", VozevaRaved, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    tblSuchen.ReadOnly = true;
    TabelleDefinieren(tblMnPos, "tblMnPos", Daruze, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"));
    SchemaFelder(tblMnPos, "MNPOS.DB");
    dsArtikel.SetDataSet(&tblArtikel);
    dsMnPos.SetDataSet(&tblMnPos);
    tblMnPos.SetMasterSource(&dsArtikel);
    // The fields pair up in order with the index Gruppe, Liste, Nummer, so MNGruppe selects the
    // Gruppe. A change of any of the three in the material changes which proof row is shown.
    tblMnPos.SetMasterFields(QStringLiteral("MNGruppe;Liste;Nummer"));
    // A new proof row takes its whole key from the material. Without it the row would not match
    // the link and would not appear beside its material.
    tblMnPos.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(QStringLiteral("Gruppe")).SetValue(tblArtikel.FieldByName(QStringLiteral("MNGruppe")).Value());
        D.FieldByName(Liste_).SetValue(tblArtikel.FieldByName(Liste_).Value());
        D.FieldByName(Nummer_).SetValue(tblArtikel.FieldByName(Nummer_).Value());
    };
    // The material-proof row and the month's turnover go with their
    // material: typed on an unchanged material, a move stores them with it.
    DetailsZumArtikel(dsArtikel, {&tblMnPos}, {&tblARTUMS});
    // A material-proof row that cannot be written (a duplicate key) is dropped silently.
    tblMnPos.OnPostError = [](TDataSet& D, EDatabaseError&, TDataAction& Aktion) {
        D.Cancel();
        Aktion = daAbort;
    };
}

// An exception leaving a destructor would end the program, so errors while closing are swallowed
// here.
TMaterialSitzung::~TMaterialSitzung()
{
    try {
        Schliessen();
    } catch (...) {
    }
}

// Runs after every scroll of tblArtikel and does nothing while the turnover table is closed.
// Oeffnen therefore opens tblARTUMS before tblArtikel.
void TMaterialSitzung::Folgen()
{
    if (!tblARTUMS.Active())
        return;
    Umsatz.Folgen();
    const QVariant L = tblArtikel.FieldByName(Liste_).Value();
    const QVariant N = tblArtikel.FieldByName(Nummer_).Value();
    // A row still being inserted passes an empty number, whatever has been typed into it, because
    // no stored material stands behind it yet.
    Schritte.ArtikelSetzen(L, tblArtikel.State() == dsInsert ? QString() : N.toString());
}

// Pages 0 to 3 map to 63 to 66, so page 2 gives 65. Any other page, or a false DentalHilfe(),
// gives 9.
int TMaterialSitzung::HilfeKontext(int Seite)
{
    if (!DentalHilfe() || Seite < 0 || Seite > 3)
        return 9;
    return 63 + Seite;
}

// A month outside 1 to 12 in the settings becomes 1, while the year is taken over unchecked. The
// range is set before the insert, so the new row starts in list 0.
void TMaterialSitzung::Oeffnen()
{
    Liste = 0;
    Monat = Settings.StatistikMonat >= 1 && Settings.StatistikMonat <= 12 ? Settings.StatistikMonat : 1;
    Jahr = Settings.StatistikJahr;
    tblMNGruppe.Open();
    tblMatInfo.Open();
    tblErlKonto.Open();
    tblARTUMS.Open();
    Schritte.Oeffnen();
    tblSuchen.Open();
    tblArtikel.Open();
    tblMnPos.Open();
    BereichSetzen();
    tblArtikel.Insert();
}

// Pending detail entries are dropped first, so that closing does not store them. The proof table
// stands before tblArtikel in the list and closes ahead of the master it is linked to.
void TMaterialSitzung::Schliessen()
{
    Abbrechen(tblMnPos);
    Abbrechen(tblARTUMS);
    Schritte.Schliessen();
    for (TTable* T : {&tblMnPos, &tblArtikel, &tblSuchen, &tblARTUMS, &tblMNGruppe, &tblMatInfo, &tblErlKonto})
        T->Close();
}

bool TMaterialSitzung::Bearbeitet() const
{
    return ::Bearbeitet(tblArtikel);
}

void TMaterialSitzung::BereichSetzen()
{
    // Both bounds hold only the first index field, which selects every number of the one list.
    tblArtikel.SetRange({Liste}, {Liste});
}

void TMaterialSitzung::tblArtikelAfterInsert(TDataSet& D)
{
    const auto Setzen = [&D](const char* Feld, const QVariant& Wert) { D.FieldByName(QLatin1String(Feld)).SetValue(Wert); };
    Setzen("Liste", Liste);
    Setzen("TechSplit", false);
    Setzen("MatBuch", true);
    Setzen("Abteilung", 0);
    // Matches Abteilung 0, since the proof group is one higher. The assignment fires OnChange, but
    // MNGruppeGeaendert returns at once for a row being inserted.
    Setzen("MNGruppe", 1);
    Setzen("Kenner", 1);
    Setzen("Privat", 0);
    Setzen("CE_Kennz", true);
    Setzen("ohneMWST", 0);
    Setzen("Packing", false);
    Setzen("Zeitwert", 0.0);
    Setzen("Einprobe", 0);
    Setzen("SplitAnteil", 0.0);
    Setzen("SplitEinprobe", 0);
    Setzen("Chargen", 0);
    PreisGeaendert = {};
    // Must stay last: NeuGetippt compares the row with the values remembered here, and a default
    // set afterwards would count as typed by the user.
    NeuVorgabe.Merken(D);
}

// Applies to a row being inserted only. A detail row counts when it is modified; one that merely
// stands in edit or insert state does not.
bool TMaterialSitzung::NeuGetippt() const
{
    if (!tblArtikel.Active() || tblArtikel.State() != dsInsert)
        return false;
    for (const TTable* T : {&tblMnPos, &tblARTUMS})
        if (T->Active() && ::Bearbeitet(*T) && T->Modified())
            return true;
    return NeuVorgabe.Getippt(tblArtikel);
}

void TMaterialSitzung::tblArtikelBeforePost(TDataSet& D)
{
    // The share is held within 0 to 100: -5 is stored as 0 and 120 as 100. This comes before the
    // Massen test, so the bulk change applies it too.
    TField& Anteil = D.FieldByName(QStringLiteral("SplitAnteil"));
    if (Anteil.AsFloat() < 0)
        Anteil.SetAsFloat(0);
    else if (Anteil.AsFloat() > 100)
        Anteil.SetAsFloat(100);
    if (Massen)
        return;
    // The month's turnover and the material-proof row are saved with their
    // material, by "Speichern" as by a move to another material.
    Umsatz.Speichern();
    if (::Bearbeitet(tblMnPos))
        tblMnPos.Post();
    // Comes last, after the detail rows have been written, so an error there ends the save before
    // anything is handed over. The result is ignored because the save does not depend on it.
    ExportMaterialToDsWin();
}

namespace {

const QString OhneNummerMaterial =
    QStringLiteral("Das neue Material hat noch keine Nummer und kann so nicht gespeichert werden.\r") +
    QStringLiteral("Bitte zuerst eine Nummer eingeben.");

}  // namespace

// Bundles what the shared article functions work on. The callbacks capture this session, so the
// bundle must not outlive it.
TArtikelEditorKern TMaterialSitzung::Kern()
{
    TArtikelEditorKern K{tblArtikel, Titel, Liste, [this] { Speichern(); }, [this] { BereichSetzen(); },
                         [this] { return NeuGetippt(); }, &tblSuchen, {}};
    // Rows typed before the number belong to it.
    K.NummerGesetzt = [this](const QString& Nummer) {
        // The proof row copied the material's key when it was created, possibly while the number
        // was still empty, so list and number are written again. Rows that are already stored are
        // not touched.
        for (TTable* T : {&tblMnPos, &tblARTUMS})
            if (T->Active() && T->State() == dsInsert) {
                T->FieldByName(Liste_).SetAsInteger(Liste);
                T->FieldByName(Nummer_).SetAsString(Nummer);
            }
    };
    return K;
}

// Entering the number field first stores an edited material that has a number. A new row is left
// alone, since its number is about to be typed.
void TMaterialSitzung::NummerBetreten()
{
    if (tblArtikel.State() == dsEdit && !tblArtikel.FieldByName(Nummer_).AsString().isEmpty())
        Speichern();
}

TMaterialSitzung::TFokus TMaterialSitzung::NummerVerlassen(const QString& Text)
{
    return ArtikelNummerVerlassen(Kern(), Text);
}

bool TMaterialSitzung::ListeWechseln(int NeueListe)
{
    return ArtikelListeWechseln(Kern(), NeueListe);
}

TMaterialSitzung::TSchliessen TMaterialSitzung::SchliessenAbfragen()
{
    // The work steps are asked first. If they refuse, the window stays open and the material's own
    // question is not put.
    if (!Schritte.Abfragen(true))
        return TSchliessen::Bleiben;
    return ArtikelSchliessenEntscheiden(Kern(), OhneNummerMaterial);
}

QString TMaterialSitzung::NaviText() const
{
    return ArtikelNaviText(tblArtikel);
}

void TMaterialSitzung::Speichern()
{
    if (!Bearbeitet())
        return;
    try {
        // The material and its details lie in two databases, hence two transactions. Posting the
        // material triggers the detail writes in BeforePost, so they fall inside the scope. The
        // object lives within the try block, so its writes are already undone when the catch block
        // refreshes the tables.
        TZweiTransaktionen Transaktion(*tblArtikel.DatabaseObject(), *tblMnPos.DatabaseObject());
        tblArtikel.Post();
        Transaktion.Commit();
    } catch (...) {
        // The material stays in edit state with its entries; the rows written
        // before the failure are gone with the transaction.
        for (TTable* T : {&tblARTUMS, &tblMnPos})
            if (!::Bearbeitet(*T))
                T->Refresh();
        throw;
    }
}

bool TMaterialSitzung::ZeileAbgeben()
{
    return ArtikelZeileAbgeben(Kern(), OhneNummerMaterial);
}

bool TMaterialSitzung::NeueZeile()
{
    if (!ZeileAbgeben())
        return false;
    tblArtikel.Insert();
    return true;
}

// A group out of range, such as -1 for no selection, is ignored. Group 2 sets Abteilung 2 and
// MNGruppe 3, and the second assignment starts the move of the proof row.
void TMaterialSitzung::GruppeWaehlen(int Gruppe)
{
    if (Gruppe < 0 || Gruppe >= MaterialGruppen().size())
        return;
    if (!Bearbeitet())
        tblArtikel.Edit();
    tblArtikel.FieldByName(QStringLiteral("Abteilung")).SetAsInteger(Gruppe);
    tblArtikel.FieldByName(QStringLiteral("MNGruppe")).SetAsInteger(Gruppe + 1);
}

void TMaterialSitzung::MNGruppeGeaendert()
{
    // Verschiebt stops the handler from entering itself while a move is under way. A material
    // being inserted has no stored proof row to take along.
    if (Verschiebt || tblArtikel.State() == dsInsert)
        return;
    const TFlagSetzen Zurueck(Verschiebt);
    // Entries typed into the row go with it, still unsaved: the window can
    // still drop them with its "Nein", so they wait for the material's save.
    std::vector<std::pair<QString, QVariant>> Eingaben;
    // Both states have to be read before the Cancel below, which ends them. ZeileNeu later decides
    // between inserting and editing.
    const bool Getippt = ::Bearbeitet(tblMnPos);
    const bool ZeileNeu = tblMnPos.State() == dsInsert;
    if (Getippt) {
        // The three key fields are left out: they come from the row in the new group, and writing
        // the old values back would undo the move.
        for (int i = 0; i < tblMnPos.FieldCount(); ++i) {
            const TField& F = tblMnPos.Fields(i);
            if (!F.Calculated() && F.FieldName() != QLatin1String("Gruppe") && F.FieldName() != Liste_
                && F.FieldName() != Nummer_)
                Eingaben.emplace_back(F.FieldName(), F.Value());
        }
        tblMnPos.Cancel();
    }
    const int Neu = tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger();
    if (const std::optional<int> Gespeichert = GespeicherteMNGruppe()) {
        // A group chosen before this one already took the row along.
        const int Von = MnPosGruppe.value_or(*Gespeichert);
        // MnPosGruppe changes only when the move succeeded, so it names the group the row really
        // stands in. With stored group 1, choosing 2 and then 3 moves the row from 1 to 2 and from
        // 2 to 3; if 3 is occupied, it stays in 2 and so does MnPosGruppe.
        if (MnPosVerschieben(Von, Neu))
            MnPosGruppe = Neu;
    }
    // The link follows the group being edited, where the row now stands.
    tblMnPos.SetMasterFields(QStringLiteral("MNGruppe;Liste;Nummer"));
    if (!Getippt)
        return;
    // A row that was new, or that has no counterpart in the chosen group, is inserted again;
    // otherwise the row found there is edited. The values are put back without a post.
    if (ZeileNeu || tblMnPos.IsEmpty())
        tblMnPos.Insert();
    else
        tblMnPos.Edit();
    for (const auto& [Feld, Wert] : Eingaben)
        tblMnPos.FieldByName(Feld).SetValue(Wert);
}

// Reads the group from the file through tblSuchen, where the group still being edited in
// tblArtikel does not show. Empty when no stored material has this list and number.
std::optional<int> TMaterialSitzung::GespeicherteMNGruppe()
{
    const QVariant L = tblArtikel.FieldByName(Liste_).Value();
    const QVariant N = tblArtikel.FieldByName(Nummer_).Value();
    if (!tblSuchen.FindKey({L, N}))
        return std::nullopt;
    return tblSuchen.FieldByName(QStringLiteral("MNGruppe")).AsInteger();
}

// The row is looked up apart from the link, which already follows the group
// being edited. False when there was no row to move or it could not move.
bool TMaterialSitzung::MnPosVerschieben(int Von, int Nach)
{
    // Counts as moved without checking that a row exists.
    if (Von == Nach)
        return true;
    const QVariant L = tblArtikel.FieldByName(Liste_).Value();
    const QVariant N = tblArtikel.FieldByName(Nummer_).Value();
    TTable Pos;
    Pos.SetDatabaseName(Daruze);
    Pos.SetTableName(QStringLiteral("MNPOS.DB"));
    Pos.SetIndexFieldNames(QStringLiteral("Gruppe;Liste;Nummer"));
    bool Verschoben = false;
    try {
        Pos.Open();
        if (Pos.FindKey({Von, L, N})) {
            Pos.Edit();
            Pos.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(Nach);
            // This is stored at once and does not wait for the material's save, which is why
            // tblArtikelBeforeCancel has to move the row back.
            Pos.Post();
            Verschoben = true;
        }
    } catch (const Exception&) {
        // A row that cannot move (one already stands in the new group) stays.
        Abbrechen(Pos);
    }
    Pos.Close();
    return Verschoben;
}

// A material left unsaved takes its proof row back to the group it keeps.
// What was typed into the proof row goes with the material: left pending,
// the link would store it as the material's cancel moves the cursor.
void TMaterialSitzung::tblArtikelBeforeCancel(TDataSet& D)
{
    Abbrechen(tblMnPos);
    // Only an edited material whose proof row was moved needs the way back. With stored group 1
    // and the row now in 3, the row goes from 3 to 1.
    if (!MnPosGruppe || D.State() != dsEdit)
        return;
    const TFlagSetzen Zurueck(Verschiebt);
    if (const std::optional<int> Gespeichert = GespeicherteMNGruppe())
        MnPosVerschieben(*MnPosGruppe, *Gespeichert);
    MnPosGruppe.reset();
}

void TMaterialSitzung::AbhaengigeLoeschen(int L, const QString& N, int Gruppe)
{
    TLoeschTabelle(QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer")).Bereich({L, N});
    TLoeschTabelle(QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer")).Bereich({Gruppe, L, N});
    TLoeschTabelle(QStringLiteral("MATBEWEG.DB"), QStringLiteral("Liste;Nummer")).Bereich({L, N});
    {
        TLoeschTabelle Depot(QStringLiteral("DEPOT.DB"), QStringLiteral("Liste_Nr;Artikel_Nr"));
        TLoeschTabelle Monate(QStringLiteral("KDEPUMS.DB"), QStringLiteral("Typ;Kunden_Nr;Liste_Nr;Artikel_Nr"));
        Depot.T.SetRange({L, N}, {L, N});
        // Each delete shrinks the range, so the loop returns to the first row until none is left.
        // The months are deleted before their depot row, because its type and customer number form
        // their key.
        for (Depot.T.First(); !Depot.T.IsEmpty(); Depot.T.First()) {
            Monate.Bereich({Depot.T.FieldByName(QStringLiteral("Typ")).Value(),
                            Depot.T.FieldByName(QStringLiteral("Kunden_Nr")).Value(), L, N});
            Depot.T.Delete();
        }
    }
    TLoeschTabelle Buchungen(QStringLiteral("GTRBUCH.DB"), QStringLiteral("Liste;Metall"));
    TLoeschTabelle Zeilen(QStringLiteral("GTRZEIL.DB"), QStringLiteral("Referenz;Zeile"));
    Buchungen.T.SetRange({L, N}, {L, N});
    // The booking lines can be reached only through the Referenz of their booking. The references
    // are therefore collected first, then the lines are deleted, and the bookings go last.
    QList<QVariant> Referenzen;
    for (Buchungen.T.First(); !Buchungen.T.Eof(); Buchungen.T.Next())
        Referenzen << Buchungen.T.FieldByName(QStringLiteral("Referenz")).Value();
    for (const QVariant& R : Referenzen)
        Zeilen.Bereich({R});
    ZeilenLoeschen(Buchungen.T);
}

void TMaterialSitzung::Loeschen()
{
    // A new row has nothing stored, so it is dropped without a question.
    if (tblArtikel.State() == dsInsert) {
        tblArtikel.Cancel();
        return;
    }
    if (tblArtikel.IsEmpty())
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Alle zu diesem Material gehörenden Kunden-Depots\rund sämtliche Umsatzwerte / "
                                  "Bewegungen löschen ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        throw EDatabaseError(QStringLiteral("OK. Ich habe nichts gelöscht !"));
    // Cancelling comes before the key is read: it restores the stored values and takes a moved
    // proof row back to its stored group, so that Gruppe below meets the row to delete.
    Abbrechen(tblArtikel);
    Abbrechen(tblMnPos);
    const int L = tblArtikel.FieldByName(Liste_).AsInteger();
    const QString N = tblArtikel.FieldByName(Nummer_).AsString();
    const int Gruppe = tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger();
    try {
        TZweiTransaktionen Transaktion(*tblArtikel.DatabaseObject(), *tblMnPos.DatabaseObject());
        AbhaengigeLoeschen(L, N, Gruppe);
        tblArtikel.Delete();
        Transaktion.Commit();
    } catch (...) {
        tblArtikel.Refresh();
        tblMnPos.Refresh();
        throw;
    }
    tblMnPos.Refresh();
}

void TMaterialSitzung::MatInfoBetreten()
{
    MatInfoVorher = tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString();
    MatInfoGeaendert = false;
}

void TMaterialSitzung::MatInfoGeschlossen(const QString& Hersteller, const QString& Text)
{
    const bool HatHersteller = !tblMnPos.IsEmpty() && !tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString().isEmpty();
    // An entry only looked at, with a manufacturer already on file, raises no question.
    if (!MatInfoGeaendert && HatHersteller)
        return;
    TField& Bez = tblArtikel.FieldByName(QStringLiteral("Bezeichnung"));
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Hersteller und Zusammensetzung übernehmen ?"), mtConfirmation, mbYes | mbNo) != mrYes) {
        // The look-up has already overwritten the name, so declining puts the earlier one back. If
        // the name was empty before, the new one stays.
        if (!MatInfoVorher.isEmpty()) {
            if (!Bearbeitet())
                tblArtikel.Edit();
            Bez.SetAsString(MatInfoVorher);
        }
        return;
    }
    if (tblMnPos.IsEmpty())
        tblMnPos.Insert();
    else if (!::Bearbeitet(tblMnPos))
        tblMnPos.Edit();
    tblMnPos.FieldByName(QStringLiteral("Hersteller")).SetAsString(Hersteller);
    const auto [Teil, Rest] = ZusammensetzungTeilen(Text);
    tblMnPos.FieldByName(QStringLiteral("Text")).SetAsString(Teil);
    // For a text of up to 60 characters Zusatz keeps what it held.
    if (!Rest.isEmpty() || Text.size() > 60)
        tblMnPos.FieldByName(QStringLiteral("Zusatz")).SetAsString(Rest);
    if (!Bearbeitet())
        tblArtikel.Edit();
    if (!MatInfoVorher.isEmpty() && MatInfoVorher != Bez.AsString()) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Neue Bezeichnung übernehmen ?"), mtConfirmation, mbYes | mbNo) != mrYes)
            Bez.SetAsString(MatInfoVorher);
    }
}

bool TMaterialSitzung::AlleSetzen(bool Eigenlabor)
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(Eigenlabor ? QStringLiteral("Wirklich alle Materialien auf Eigenlabor setzen ?")
                              : QStringLiteral("Wirklich alle Materialien auf Fremdlabor setzen ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    // The loop below moves the cursor, so a pending material is settled first: stored when it has
    // a number, dropped when it has none.
    if (Bearbeitet() && !tblArtikel.FieldByName(Nummer_).AsString().isEmpty())
        Speichern();
    else
        Abbrechen(tblArtikel);
    const TBookmark Merker = tblArtikel.GetBookmark();
    // Makes BeforePost skip the detail rows and the hand-over for each row posted below. It is
    // reset on both the normal and the failing path, or later saves would skip them too.
    Massen = true;
    try {
        for (tblArtikel.First(); !tblArtikel.Eof(); tblArtikel.Next()) {
            tblArtikel.Edit();
            tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(Eigenlabor ? QStringLiteral("J")
                                                                                          : QStringLiteral("N"));
            tblArtikel.Post();
        }
    } catch (...) {
        Massen = false;
        Abbrechen(tblArtikel);
        throw;
    }
    Massen = false;
    if (tblArtikel.BookmarkValid(Merker))
        tblArtikel.GotoBookmark(Merker);
    tblArtikel.Refresh();
    return true;
}

bool TMaterialSitzung::ExportMaterialToDsWin()
{
    // The hand-over never holds up or fails the save.
    try {
        if (!DsWinVorhanden || tblArtikel.FieldByName(QStringLiteral("Kenner")).AsInteger() != 1)
            return false;
        std::array<std::optional<double>, 4> Preise;
        for (size_t k = 0; k < Preise.size(); ++k) {
            // Only prices flagged as changed are passed on; the others stay empty. With only flag
            // 2 set, Preis2 is read and the remaining three entries hold no value.
            if (PreisGeaendert[k])
                Preise[k] = tblArtikel.FieldByName(QStringLiteral("Preis%1").arg(k)).AsFloat();
        }
        const QStringList Records = MaterialRecords(
            tblArtikel.FieldByName(Nummer_).AsString(), tblArtikel.FieldByName(QStringLiteral("Abteilung")).AsInteger(),
            tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), Preise,
            tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).AsString());
        if (Records.isEmpty())
            return false;
        TLaborImportStarter Starter(AppExec, Settings.DsWinPfad, DsWinStarter());
        return Starter.Starten(Records) > 0;
    } catch (...) {
        return false;
    }
}
