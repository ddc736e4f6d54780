/*
 * Runs the planning dialog: the plan table is the master, and the laboratory and practice line
 * tables follow its current record through master links and filters by kind. Mouse clicks and the
 * Alle/Keine buttons end in WahlSetzen, which adds or deletes rows in two choice tables; the
 * calculated field Berechnen reads those rows back. Switching off a flag in the plan grid just
 * queues its kind in ArtenAbgewaehlt, and posting the record then removes the rows.
 * TZahnPlanungFenster sets filter, title and visible areas before it runs the dialog, and is what
 * the session's dialog registry creates.
 */
#include "plan/TdlgZahnPlanung.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanCursor.h"
#include "plan/ZahnPlan.h"
#include "platform/imaging/TBitmap.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {
// Database names for Definieren. The laboratory lines, symbols and jumbos are opened from
// VozevaRaved; plan records, practice lines and both choice tables come from Daruze.
const QString Daruze = QStringLiteral("Daruze");
const QString VozevaRaved = QStringLiteral("VozevaRaved");
// Key of a chosen line, used for the lookup in ZeilenCalcFields. The values must be listed in this
// order, which is also the index order of both choice tables.
const QString WahlSchluessel = QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");

// The 32 teeth in the order the tooth flags and the all-teeth choice walk them.
int ZahnAnStelle(int i)
{
    // The tens digit is the quadrant and the ones digit the position in it: i = 0 gives 11, i = 7
    // gives 18, i = 8 gives 21 and i = 31 gives 48. Valid for i from 0 to 31.
    return (i / 8 + 1) * 10 + i % 8 + 1;
}

// A column that does not exist and a null value both read as 0, so a caller cannot tell them from
// a stored 0. In return, tables lacking a column can be read without an exception.
int Zahl(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(QLatin1String(Feld));
    return F && !F->IsNull() ? F->AsInteger() : 0;
}

// Falls back to 0.0 under the same conditions as Zahl.
double Gleitzahl(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(QLatin1String(Feld));
    return F && !F->IsNull() ? F->AsFloat() : 0.0;
}

// Active is asked first, so IsEmpty is not called on a closed data set.
bool Leer(const TDataSet& T)
{
    return !T.Active() || T.IsEmpty();
}

// The order of the fields in Index matters: master links match its leading fields, and FindKey in
// WahlSetzen expects its values in that order.
void Definieren(TTable& T, const char* Name, const QString& Datenbank, const char* Datei, const char* Index)
{
    T.Name = QLatin1String(Name);
    T.SetDatabaseName(Datenbank);
    T.SetTableName(QLatin1String(Datei));
    T.SetIndexFieldNames(QLatin1String(Index));
}

// Creates a field for every column while the table is still closed, so that the code after it can
// set labels and add calculated fields before the constructor opens the table.
void AlleFelder(TTable& T)
{
    T.FieldDefsUpdate();
    for (int i = 0; i < T.FieldDefs.Count(); ++i)
        T.AddDataField(T.FieldDefs[i].Name);
}

// Felder names columns of the master; they pair by position with the leading index fields of T,
// whose names may differ.
void Verbinden(TTable& T, TDataSource& Master, const char* Felder)
{
    T.SetMasterSource(&Master);
    T.SetMasterFields(QLatin1String(Felder));
}

// Switching the filter off and on has every record tested again. This is needed because
// OnFilterRecord depends on flags of the plan record, which change without the filter property
// changing.
void Umschalten(TDataSet& T)
{
    if (!T.Active())
        return;
    T.SetFiltered(false);
    T.SetFiltered(true);
}

QPushButton* Knopf(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint)
{
    auto* B = new QPushButton(Caption, Parent);
    B->setObjectName(QLatin1String(Name));
    B->setToolTip(Hint);
    return B;
}

QLabel* Beschriftung(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* L = new QLabel(Caption, Parent);
    L->setObjectName(QLatin1String(Name));
    return L;
}
}  // namespace

// Anordnen places the grids in layouts, so GitterAnlegen has to come before it. The tables open
// last, when filters, calculated fields and event handlers are already attached.
TdlgZahnPlanung::TdlgZahnPlanung(TPlanSitzung& S, QWidget* Owner) : TForm(Owner), Sitzung(S)
{
    setObjectName(QStringLiteral("dlgZahnPlanung"));
    setWindowTitle(QStringLiteral("Planung"));
    resize(673, 574);
    TabellenAnlegen();
    GitterAnlegen();
    Anordnen();
    // Opened once for the life of the dialog.
    for (TTable* T : {&tblAbrInfo, &tblPlanung, &tblPlanWahl, &tblZaPlanWahl, &tblJumZeil, &tblWahl, &tblFun, &tblAest,
                      &tblTmpJumZeil, &tblZaJumZeil, &tblZaWahl, &tblZaFun, &tblTmpZaJumZeil, &tblJumSym, &tblJumbo,
                      &tblSuchGruppe})
        TabelleOeffnen(*T);
}

TdlgZahnPlanung::~TdlgZahnPlanung()
{
    // The grids go with the form; the line tables follow the plan table.
    for (TTable* T : {&tblTmpZaJumZeil, &tblZaFun, &tblZaWahl, &tblZaJumZeil, &tblTmpJumZeil, &tblAest, &tblFun,
                      &tblWahl, &tblJumZeil, &tblJumbo, &tblJumSym, &tblPlanung, &tblZaPlanWahl, &tblPlanWahl,
                      &tblSuchGruppe, &tblAbrInfo}) {
        // A failed close is swallowed so that the remaining tables still get closed. An exception
        // leaving a destructor would also end the program.
        try {
            T->Close();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------
// Data sets

void TdlgZahnPlanung::TabellenAnlegen()
{
    // The first two index fields tie the plan records to the session's current booking and
    // planning number; the remaining ones sort them by tooth, planning and jumbo.
    Definieren(tblPlanung, "tblPlanung", Daruze, "GZSPlanung.DB", "Buchung;PlanungNr;Zahn;Planung;Jumbo");
    Verbinden(tblPlanung, Sitzung.dsBuchung, "Buchungs-Nr;PlanungNr");
    AlleFelder(tblPlanung);
    tblPlanung.AddCalcField(QStringLiteral("ZahnNr"), ftString, 3).SetDisplayLabel(QStringLiteral("Zahn"));
    tblPlanung.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 40);
    // Not shown in the grid: it is the third master field of the line tables, which use it to pick
    // the lines for their Teleskop column.
    tblPlanung.AddCalcField(QStringLiteral("TeleskopMaster"), ftInteger);
    tblPlanung.FieldByName(QStringLiteral("Funktion")).SetDisplayLabel(QStringLiteral("Funk."));
    tblPlanung.FieldByName(QStringLiteral("Aest")).SetDisplayLabel(QString::fromUtf8("Ästh."));
    tblPlanung.OnCalcFields = [this](TDataSet& D) { PlanungCalcFields(D); };
    // Records are never inserted here.
    tblPlanung.AfterInsert = [](TDataSet& D) { D.Cancel(); };
    // The queue is emptied by the exchange before the rows are removed, so a later post does not
    // repeat the work. It must happen before the post, while the record is still the current one
    // that ArtEntfernen takes its key from.
    tblPlanung.BeforePost = [this](TDataSet&) {
        for (const int Art : std::exchange(ArtenAbgewaehlt, {}))
            ArtEntfernen(Art);
    };
    // A dropped edit brings the flag back, so its rows have to stay. Without this the queued kinds
    // would be removed at the next post, perhaps of another record.
    tblPlanung.AfterCancel = [this](TDataSet&) { ArtenAbgewaehlt.clear(); };
    dsPlanung.SetDataSet(&tblPlanung);
    dsPlanung.OnDataChange = [this](TDataSource&, const TField* Field) { dsPlanungDataChange(Field); };

    // Describes one line table for the loop below: Praxis picks the source table, Art is compared
    // with FunAest, and Gewaehlt is the choice table in which Berechnen is looked up.
    struct Liste {
        TTable& T;
        TDataSource& Ds;
        const char* Name;
        bool Praxis;
        int Art;  // -1: every line
        TTable* Gewaehlt;
    };
    // The two entries with -1 get no filter. ArtEntfernen walks these, because at the time of the
    // post the flag is already off and the filtered list of that kind would be empty.
    const Liste Listen[] = {
        {tblJumZeil, dsJumZeil, "tblJumZeil", false, 0, nullptr},
        {tblWahl, dsWahl, "tblWahl", false, 3, &tblPlanWahl},
        {tblFun, dsFun, "tblFun", false, 2, &tblPlanWahl},
        {tblAest, dsAest, "tblAest", false, 1, &tblPlanWahl},
        {tblTmpJumZeil, dsTmpJumZeil, "tblTmpJumZeil", false, -1, nullptr},
        {tblZaJumZeil, dsZaJumZeil, "tblZaJumZeil", true, 0, nullptr},
        {tblZaWahl, dsZaWahl, "tblZaWahl", true, 3, &tblZaPlanWahl},
        {tblZaFun, dsZaFun, "tblZaFun", true, 2, &tblZaPlanWahl},
        {tblTmpZaJumZeil, dsTmpZaJumZeil, "tblTmpZaJumZeil", true, -1, nullptr},
    };
    for (const Liste& L : Listen) {
        // Both sides link by jumbo, cost bearer and telescope, but the practice lines take the
        // cost bearer from KoTrPraxis instead of KoTr.
        if (L.Praxis) {
            Definieren(L.T, L.Name, Daruze, "ZaGZSJumZeil.db", "Jumbo;KoTr;Teleskop");
            Verbinden(L.T, dsPlanung, "Jumbo;KoTrPraxis;TeleskopMaster");
        } else {
            Definieren(L.T, L.Name, VozevaRaved, "GZSJumZeil.DB", "Jumbo;KoTr;Teleskop");
            Verbinden(L.T, dsPlanung, "Jumbo;KoTr;TeleskopMaster");
        }
        AlleFelder(L.T);
        L.T.FieldByName(QStringLiteral("Nummer")).SetDisplayLabel(QStringLiteral("Nr."));
        L.T.AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
        L.T.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
        L.T.AddCalcField(QStringLiteral("KostenText"), ftString, 10);
        L.T.AddCalcField(QStringLiteral("Berechnen"), ftBoolean).SetDisplayLabel(QStringLiteral("Berech."));
        // The handlers outlive Listen, which ends with this method. They therefore capture copies
        // of the row's values and not the row itself.
        TTable* Gewaehlt = L.Gewaehlt;
        const bool Praxis = L.Praxis, Wahl = L.Art > 0;
        L.T.OnCalcFields = [this, Praxis, Wahl, Gewaehlt](TDataSet& D) { ZeilenCalcFields(D, Praxis, Wahl, Gewaehlt); };
        const int Art = L.Art;
        if (Art >= 0) {
            // A line passes if its kind matches the list and, for kinds 1 and 2, the plan record's
            // flag is set. For example, a line with FunAest 2 shows in tblFun while Funktion is
            // true and vanishes once it is cleared.
            L.T.OnFilterRecord = [this, Art, Praxis](TDataSet& D, bool& Accept) {
                Accept = Zahl(D, "FunAest") == Art;
                if (Accept && Art == 1)
                    Accept = PlanFlag("Aest");
                if (Accept && Art == 2)
                    Accept = PlanFlag("Funktion");
                // Hidden practice lines of kinds 0 and 3 drop out of their lists. Hidden
                // laboratory lines stay and are marked in ZeilenCalcFields instead.
                if (Accept && Praxis && (Art == 0 || Art == 3))
                    Accept = !Verborgen(D, true);
            };
            L.T.SetFiltered(true);
        }
        L.Ds.SetDataSet(&L.T);
    }
    // FindField is used so that a table without this column just goes without the special text.
    if (TField* Faktor = tblZaJumZeil.FindField(QStringLiteral("Faktor"))) {
        // The text depends on the line's cost bearer and the two point values from the parameter
        // table. Without a main form or a parameter record both point values are passed as 0.
        Faktor->OnGetText = [this](TField& F, QString& Text, bool) {
            double Punktwert = 0, PunktwertPrivat = 0;
            if (frmMain && !Leer(frmMain->tblParam)) {
                Punktwert = Gleitzahl(frmMain->tblParam, "Punktwert");
                PunktwertPrivat = Gleitzahl(frmMain->tblParam, "PunktwertPrivat");
            }
            Text = FaktorText(F.IsNull() ? 0.0 : F.AsFloat(), Zahl(F.DataSet(), "Kostentraeger"), Punktwert,
                              PunktwertPrivat);
        };
    }

    // Both choice tables have the same index, so WahlSetzen can build one key and use it for
    // either of them.
    Definieren(tblPlanWahl, "tblPlanWahl", Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    Definieren(tblZaPlanWahl, "tblZaPlanWahl", Daruze, "ZaGZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
    // The symbol table is the catalogue's, like every other symbol cursor.
    Definieren(tblJumSym, "tblJumSym", VozevaRaved, "GZSJumSym.DB", "Counter");
    // Starts a chain: the plan record selects its symbol, and the symbol selects its jumbos
    // through dsJumSym. AnzeigeLeistungZaehne reads both ends of it.
    Verbinden(tblJumSym, dsPlanung, "Planung");
    dsJumSym.SetDataSet(&tblJumSym);
    Definieren(tblJumbo, "tblJumbo", VozevaRaved, "GZSJumbo.DB", "JumSym");
    Verbinden(tblJumbo, dsJumSym, "Counter");
    Definieren(tblAbrInfo, "tblAbrInfo", Daruze, "ABRINFO.DB", "Liste;Nummer");
    Definieren(tblSuchGruppe, "tblSuchGruppe", Daruze, "GZSGruppe.DB", "Counter");
    tblSuchGruppe.ReadOnly = true;

    // Builds a handler that fills the memo when the list moves to another record. A non-null Field
    // means one field changed, which is ignored. The focus test is needed because all line lists
    // move along with the plan record, and otherwise each would overwrite the memo.
    auto Details = [this](TTable& T, int Art, std::initializer_list<TDBGrid*> Gitter) {
        return [this, &T, Art, Gitter](TDataSource&, const TField* Field) {
            if (Field || !Panel1 || !Panel1->isVisible())
                return;
            for (TDBGrid* G : Gitter)
                if (G && G->hasFocus()) {
                    DetailsZeigen(T, Art);
                    return;
                }
        };
    };
    // Besides the memo, this list drives the tooth boxes and the symbol, so those are refreshed
    // whatever has the focus. Focus in the plan grid counts as well, since moving there changes
    // these lines too.
    dsJumZeil.OnDataChange = [this](TDataSource&, const TField* Field) {
        if (Field || !Panel1 || !Panel1->isVisible())
            return;
        AnzeigeLeistungZaehne();
        if ((wwDBGrid1 && wwDBGrid1->hasFocus()) || (wwDBGrid2 && wwDBGrid2->hasFocus()))
            DetailsZeigen(tblJumZeil, 0);
    };
    // The inner handler is built and called anew at each change. The grids do not exist yet when
    // this line runs, so grdWahl must be read at the time of the event, and the initializer list
    // has to stay alive just for that one expression.
    dsWahl.OnDataChange = [=, this](TDataSource& D, const TField* F) { Details(tblWahl, 3, {grdWahl})(D, F); };
    dsFun.OnDataChange = [=, this](TDataSource& D, const TField* F) { Details(tblFun, 2, {grdFun})(D, F); };
    dsAest.OnDataChange = [=, this](TDataSource& D, const TField* F) { Details(tblAest, 1, {grdAest})(D, F); };
}

// False when the plan table is closed or empty, so the function and aesthetics lists stay empty
// without a plan record.
bool TdlgZahnPlanung::PlanFlag(const char* Feld) const
{
    return !Leer(tblPlanung) && tblPlanung.FieldByName(QLatin1String(Feld)).AsBoolean();
}

void TdlgZahnPlanung::PlanungCalcFields(TDataSet& D)
{
    D.FieldByName(QStringLiteral("ZahnNr")).SetAsString(ZahnNrText(Zahl(D, "Zahn")));
    const int Jumbo = Zahl(D, "Jumbo");
    // Stays null when the session's jumbo table is closed or has no such Counter; JumboBezeichnung
    // then gets the number with a null name.
    QVariant Name;
    if (Sitzung.tblTmpJumbo.Active())
        Name = Sitzung.tblTmpJumbo.Lookup(QStringLiteral("Counter"), Jumbo, QStringLiteral("Bezeichnung"));
    D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(JumboBezeichnung(Jumbo, Name));
    const int Privat = Zahl(D, "TeleskopPrivat");
    // The values 2 and 10 of TeleskopPrivat give 1, all others 0. A TeleskopPrivat of 2 thus links
    // to lines with Teleskop 1, while 3 or null links to those with 0.
    D.FieldByName(QStringLiteral("TeleskopMaster")).SetAsInteger(Privat == 2 || Privat == 10 ? 1 : 0);
}

// A line counts as hidden if the matching table holds an entry for it, either for the booking's
// customer or for no customer. Without GzsDB or with the table closed nothing is hidden.
bool TdlgZahnPlanung::Verborgen(const TDataSet& Zeile, bool Praxis) const
{
    if (!GzsDB)
        return false;
    TTable& Ausblend = Praxis ? GzsDB->tblZaAusblend : GzsDB->tblAusblend;
    if (!Ausblend.Active())
        return false;
    const QVariant Counter = Zeile.FieldByName(QStringLiteral("Counter")).Value();
    // The number kept in Datei tells the kind of line an entry refers to: 5 for practice lines, 4
    // for laboratory lines.
    const int Datei = Praxis ? 5 : 4;
    // Without a booking the customer stays null and the first test is skipped, leaving the entries
    // that hold for everyone.
    const QVariant Kunde = Leer(Sitzung.tblBuchung) ? QVariant() : QVariant(Sitzung.tblBuchungKundenNr().AsString());
    auto Vorhanden = [&](const QVariant& Fuer) {
        return !Ausblend
                    .Lookup(QStringLiteral("Kunde;Datei;Datensatz"), QVariantList{Fuer, Datei, Counter},
                            QStringLiteral("RefNummer"))
                    .isNull();
    };
    // A row without a customer hides the line for everyone.
    return (!Kunde.isNull() && Vorhanden(Kunde)) || Vorhanden(QVariant());
}

// Fills the calculated fields of one line for both sides. Wahl is true for the lists of kinds 1 to
// 3, Gewaehlt is the choice table belonging to them and null for the others.
void TdlgZahnPlanung::ZeilenCalcFields(TDataSet& D, bool Praxis, bool Wahl, TTable* Gewaehlt)
{
    // Practice lines get 0 here even if hidden, as their hiding is done by the filter in
    // TabellenAnlegen.
    const bool Aus = !Praxis && Verborgen(D, false);
    D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(Aus ? 1 : 0);
    const QVariant Liste = D.FieldByName(QStringLiteral("Liste")).Value();
    const QVariant Nummer = D.FieldByName(QStringLiteral("Nummer")).Value();
    QVariant Name;
    if (GzsDB) {
        if (Praxis) {
            // Practice names come from their own article table. If it is closed, or has no such
            // list and number, Name stays null and Bezeichnung is not set.
            if (GzsDB->tblZaArtikel.Active())
                Name = GzsDB->tblZaArtikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{Liste, Nummer},
                                                  QStringLiteral("Bezeichnung"));
        } else if (Liste.toInt() == 99) {
            // List 99 holds title lines, not articles, so the name is found by number alone in the
            // title table.
            if (GzsDB->tblTitel.Active())
                Name = GzsDB->tblTitel.Lookup(QStringLiteral("Nummer"), Nummer, QStringLiteral("Bezeichnung"));
        } else if (GzsDB->tblArtikel.Active()) {
            Name = GzsDB->tblArtikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{Liste, Nummer},
                                            QStringLiteral("Bezeichnung"));
            // The star marks a hidden laboratory line in its text, in addition to the grey colour
            // set through Ausblenden.
            if (!Name.isNull() && Aus)
                Name = QStringLiteral("*") + Name.toString();
        }
    }
    if (!Name.isNull())
        D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name.toString());

    const int Kostentraeger = Zahl(D, "Kostentraeger");
    QString Kosten;
    if (Praxis) {
        Kosten = PraxisKostenText(Kostentraeger, Zahl(tblPlanung, "TeleskopPrivat"));
    } else {
        // Whether the plan's cost bearer is private is looked up just in ModusDsWin; otherwise
        // LaborKostenText receives false. toBool also turns a failed lookup into false.
        bool Privat = false;
        if (Sitzung.ModusDsWin && GzsDB && GzsDB->tblKoTr.Active() && !Leer(tblPlanung))
            Privat = GzsDB->tblKoTr.Lookup(QStringLiteral("Counter"), Zahl(tblPlanung, "KoTr"), QStringLiteral("Privat"))
                         .toBool();
        Kosten = LaborKostenText(Kostentraeger, Sitzung.ModusDsWin, Privat);
    }
    D.FieldByName(QStringLiteral("KostenText")).SetAsString(Kosten);

    bool Berechnen = false;
    // A line is charged if a row with its key exists in the choice table; nothing is stored in the
    // line itself. After WahlSetzen the list therefore has to be refreshed for the column to
    // change.
    if (Wahl && Gewaehlt && Gewaehlt->Active() && !Leer(tblPlanung)) {
        // Follows the order of WahlSchluessel. Jumbo and Zahn come from the plan record, so the
        // same line can be chosen for one tooth and not for another.
        const QVariantList Key{Zahl(tblPlanung, "Buchung"), Zahl(tblPlanung, "PlanungNr"), Zahl(tblPlanung, "Jumbo"),
                               Zahl(tblPlanung, "Zahn"),    Liste,                         Nummer};
        Berechnen = !Gewaehlt->Lookup(WahlSchluessel, Key, QStringLiteral("Buchung")).isNull();
    }
    D.FieldByName(QStringLiteral("Berechnen")).SetAsBoolean(Berechnen);
}

// ---------------------------------------------------------------------------
// Grids and layout

void TdlgZahnPlanung::GitterAnlegen()
{
    // Each entry of Spalten is separated by tabs: field name, width and, where given, the heading.
    auto Gitter = [this](const char* Name, TDataSource& Ds, const QStringList& Spalten, bool NurLesen) {
        auto* G = new TDBGrid(this);
        G->setObjectName(QLatin1String(Name));
        G->SetDataSource(&Ds);
        G->SetSelected(Spalten);
        G->SetReadOnly(NurLesen);
        G->verticalHeader()->hide();
        return G;
    };
    // The one grid that can be edited. Its Funktion and Aest columns switch the matching line
    // lists on and off.
    wwDBGrid1 = Gitter("wwDBGrid1", dsPlanung,
                       {QStringLiteral("ZahnNr\t4\tZahn\tT"), QStringLiteral("Bezeichnung\t30\tBezeichnung\tT"),
                        QStringLiteral("Funktion\t5\tFunk."), QString::fromUtf8("Aest\t5\tÄsth.")},
                       false);
    // Lets a change of flag take effect in the lists at once, before the record is posted.
    wwDBGrid1->AfterUpdateField = [this](QObject*, TField* Field) { wwDBGrid1FieldChanged(Field); };
    // Ctrl+Del deletes the plan record. Key is set to 0 first, so that the key counts as handled
    // before the question opens.
    wwDBGrid1->OnKeyDown = [this](QObject*, int& Key, TShiftState Shift) {
        if (Key == Qt::Key_Delete && (Shift & ssCtrl)) {
            Key = 0;
            PlanungLoeschen();
        }
    };
    const QStringList Wahlspalten{QStringLiteral("Nummer\t6\tNr."), QStringLiteral("Bezeichnung\t18"),
                                  QStringLiteral("Berechnen\t6\tBerech.")};
    wwDBGrid2 = Gitter("wwDBGrid2", dsJumZeil,
                       {QStringLiteral("Nummer\t6\tNr."), QStringLiteral("Bezeichnung\t26"),
                        QString::fromUtf8("KostenText\t11\tKostenträger")},
                       true);
    // The choice lists are read-only although Berechnen can be switched: the switching is done by
    // the mouse handlers in the choice table, not by editing the line.
    grdWahl = Gitter("grdWahl", dsWahl, Wahlspalten, true);
    grdFun = Gitter("grdFun", dsFun, Wahlspalten, true);
    grdAest = Gitter("grdAest", dsAest, Wahlspalten, true);
    // The practice lines carry a fourth column, "Faktor": their text is
    // narrower than the laboratory lines' above, so that the factor shows
    // whole in the same width.
    wwDBGrid3 = Gitter("wwDBGrid3", dsZaJumZeil,
                       {QStringLiteral("Nummer\t6\tNr."), QStringLiteral("Bezeichnung\t20"),
                        QStringLiteral("KostenText\t8\tKostentr."), QStringLiteral("Faktor\t8")},
                       true);
    grdZaWahl = Gitter("grdZaWahl", dsZaWahl, Wahlspalten, true);
    grdZaFun = Gitter("grdZaFun", dsZaFun, Wahlspalten, true);

    // Cell colours: hidden lines grey, title lines (list 99) and private cost
    // bearers red, a practice line's own factor red and bold; red and black
    // turn white in the highlighted row.
    auto Farbe = [](bool Rot, bool Highlight) { return Rot ? (Highlight ? clWhite : clRed) : (Highlight ? clWhite : clBlack); };
    // Returns a colour handler for laboratory lists. MitKosten adds the cost column, which the
    // choice lists do not have: a Kostentraeger of 2 is red there, 1 or 0 black.
    auto Zeile = [Farbe](bool MitKosten) {
        return [Farbe, MitKosten](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor&, bool&) {
            if (!Field)
                return;
            const TDataSet& D = Field->DataSet();
            const QString Name = Field->FieldName();
            if (Name == QLatin1String("Bezeichnung")) {
                // The grey is set whether or not the row is highlighted, unlike the red and black
                // of the other columns.
                if (Zahl(D, "Ausblenden") > 0)
                    AFont = clGrayText;
            } else if (Name == QLatin1String("Nummer")) {
                AFont = Farbe(Zahl(D, "Liste") == 99, Highlight);
            } else if (MitKosten && Name == QLatin1String("KostenText")) {
                AFont = Farbe(Zahl(D, "Kostentraeger") > 1, Highlight);
            }
        };
    };
    wwDBGrid2->OnCalcCellColors = Zeile(true);
    for (TDBGrid* G : {grdWahl, grdFun, grdAest})
        G->OnCalcCellColors = Zeile(false);
    wwDBGrid3->OnCalcCellColors = [Farbe](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor&, bool& Bold) {
        if (!Field)
            return;
        const TDataSet& D = Field->DataSet();
        if (Field->FieldName() == QLatin1String("KostenText")) {
            AFont = Farbe(Zahl(D, "Kostentraeger") > 1, Highlight);
        } else if (Field->FieldName() == QLatin1String("Faktor")) {
            // A null factor counts as 0.0 and so stays black and normal; the test goes through
            // IsNonZeroAmount instead of comparing the floating-point value directly.
            const bool Eigen = IsNonZeroAmount(Field->IsNull() ? 0.0 : Field->AsFloat());
            AFont = Farbe(Eigen, Highlight);
            Bold = Eigen;
        }
    };
    // In a Qt scroll area the mouse events go to the viewport, so a filter on the grid itself
    // would not see the clicks.
    for (TDBGrid* G : {grdWahl, grdFun, grdAest, grdZaWahl, grdZaFun})
        G->viewport()->installEventFilter(this);
}

void TdlgZahnPlanung::Anordnen()
{
    Label1 = Beschriftung(this, "Label1", QStringLiteral("Labor-Abrechnungs-Positionen"));
    Label2 = Beschriftung(this, "Label2", QStringLiteral("Wahlpositionen"));
    Label3 = Beschriftung(this, "Label3", QStringLiteral("Funktion"));
    Label4 = Beschriftung(this, "Label4", QString::fromUtf8("Ästhetik"));
    Label5 = Beschriftung(this, "Label5", QStringLiteral("Praxis-Abrechnungs-Positionen"));
    Label6 = Beschriftung(this, "Label6", QStringLiteral("Wahlpositionen"));
    Label7 = Beschriftung(this, "Label7", QStringLiteral("Funktion"));
    btnWahlPos = Knopf(this, "btnWahlPos", QStringLiteral("Alle"), QStringLiteral("Alle Wahlpositionen berechnen"));
    btnKeineWahl = Knopf(this, "btnKeineWahl", QStringLiteral("Keine"), QStringLiteral("Keine Wahlpositionen berechnen"));
    btnFunktion = Knopf(this, "btnFunktion", QStringLiteral("Alle"), QStringLiteral("Alle Funktionspositionen berechnen"));
    btnKeineFunktion =
        Knopf(this, "btnKeineFunktion", QStringLiteral("Keine"), QStringLiteral("Keine Funktionspositionen berechnen"));
    btnAest = Knopf(this, "btnAest", QStringLiteral("Alle"), QString::fromUtf8("Alle Ästhetikpositionen berechnen"));
    btnKeineAest =
        Knopf(this, "btnKeineAest", QStringLiteral("Keine"), QString::fromUtf8("Keine Ästhetikpositionen berechnen"));
    btnZaWahlPos = Knopf(this, "btnZaWahlPos", QStringLiteral("Alle"), QStringLiteral("Alle Wahlpositionen berechnen"));
    btnZaKeineWahl =
        Knopf(this, "btnZaKeineWahl", QStringLiteral("Keine"), QStringLiteral("Keine Wahlpositionen berechnen"));
    btnZaFunktion =
        Knopf(this, "btnZaFunktion", QStringLiteral("Alle"), QStringLiteral("Alle Funktionspositionen berechnen"));
    btnZaKeinFunktion =
        Knopf(this, "btnZaKeinFunktion", QStringLiteral("Keine"), QStringLiteral("Keine Funktionspositionen berechnen"));
    chbWahlpos = new QCheckBox(QString::fromUtf8("Wahlpositionen für alle Zähne mit gleicher Planung setzen"), this);
    chbWahlpos->setObjectName(QStringLiteral("chbWahlpos"));
    chbWahlpos->setToolTip(
        QString::fromUtf8("|Setzt die Wahlpositionen für alle Zähne mit gleicher Planung auf den selektierten Wert"));
    chbWahlpos->setStyleSheet(QStringLiteral("color: red"));
    btnBeleg = Knopf(this, "btnBeleg", QString::fromUtf8("&Übernehmen"),
                     QStringLiteral("Planung in den Beleg übernehmen|Planung direkt in den Beleg übernehmen"));
    // FormActivate shows this button when the details panel is on, and hides it again otherwise.
    btnBeleg->setVisible(false);
    SpeedButton1 = Knopf(this, "SpeedButton1", QStringLiteral("OK"), QString());
    btnHilfe = Knopf(this, "btnHilfe", QStringLiteral("&Hilfe"), QString());

    // The buttons just forward to named methods, so the same actions can also be called without a
    // click.
    connect(btnWahlPos, &QPushButton::clicked, this, [this] { btnWahlPosClick(); });
    connect(btnKeineWahl, &QPushButton::clicked, this, [this] { btnKeineWahlClick(); });
    connect(btnFunktion, &QPushButton::clicked, this, [this] { btnFunktionClick(); });
    connect(btnKeineFunktion, &QPushButton::clicked, this, [this] { btnKeineFunktionClick(); });
    connect(btnAest, &QPushButton::clicked, this, [this] { btnAestClick(); });
    connect(btnKeineAest, &QPushButton::clicked, this, [this] { btnKeineAestClick(); });
    connect(btnZaWahlPos, &QPushButton::clicked, this, [this] { btnZaWahlPosClick(); });
    connect(btnZaKeineWahl, &QPushButton::clicked, this, [this] { btnZaKeineWahlClick(); });
    connect(btnZaFunktion, &QPushButton::clicked, this, [this] { btnZaFunktionClick(); });
    connect(btnZaKeinFunktion, &QPushButton::clicked, this, [this] { btnZaKeinFunktionClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(btnBeleg, &QPushButton::clicked, this, [this] { btnBelegClick(); });
    // HelpContext is read at the click, because FormShow may set it after this connection is made.
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });

    // Title and buttons share the upper row and the grid spans all three columns below. A null
    // button is left out.
    auto Block = [](QLabel* Titel, TDBGrid* G, QPushButton* Alle, QPushButton* Keine) {
        auto* L = new QGridLayout;
        L->addWidget(Titel, 0, 0);
        if (Alle)
            L->addWidget(Alle, 0, 1);
        if (Keine)
            L->addWidget(Keine, 0, 2);
        L->addWidget(G, 1, 0, 1, 3);
        return L;
    };
    // Two by two: the laboratory area above, the practice area below, with main lines on the left
    // and optional lines on the right. The plan grid shares the upper left cell.
    auto* Haupt = new QGridLayout;
    auto* Links = new QVBoxLayout;
    Links->addWidget(wwDBGrid1, 1);
    Links->addLayout(Block(Label1, wwDBGrid2, nullptr, nullptr), 1);
    auto* Rechts = new QVBoxLayout;
    Rechts->addLayout(Block(Label2, grdWahl, btnWahlPos, btnKeineWahl));
    Rechts->addLayout(Block(Label3, grdFun, btnFunktion, btnKeineFunktion));
    Rechts->addLayout(Block(Label4, grdAest, btnAest, btnKeineAest));
    Haupt->addLayout(Links, 0, 0);
    Haupt->addLayout(Rechts, 0, 1);
    Haupt->addLayout(Block(Label5, wwDBGrid3, nullptr, nullptr), 1, 0);
    auto* PraxisRechts = new QVBoxLayout;
    PraxisRechts->addLayout(Block(Label6, grdZaWahl, btnZaWahlPos, btnZaKeineWahl));
    PraxisRechts->addLayout(Block(Label7, grdZaFun, btnZaFunktion, btnZaKeinFunktion));
    Haupt->addLayout(PraxisRechts, 1, 1);
    auto* Unten = new QHBoxLayout;
    Unten->addWidget(chbWahlpos);
    Unten->addStretch();
    Unten->addWidget(btnBeleg);
    Unten->addWidget(SpeedButton1);
    Unten->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Haupt, 1);
    Layout->addLayout(Unten);

    // The details panel lies over the practice area; the form places it.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    // Fills the caller's array, which must have room for 32 boxes. Box i stands for tooth
    // ZahnAnStelle(i); AnzeigeLeistungZaehne relies on the same order.
    auto Zaehne = [this](const QString& Titel, QCheckBox** Boxen) {
        auto* Gruppe = new QGroupBox(Titel, Panel1);
        auto* L = new QGridLayout(Gruppe);
        L->setSpacing(0);
        for (int i = 0; i < 32; ++i) {
            Boxen[i] = new QCheckBox(QString::number(ZahnAnStelle(i)), Gruppe);
            // The boxes are for display. Blocking mouse and focus keeps the user from switching
            // them, while disabling them would also grey them out.
            Boxen[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
            Boxen[i]->setFocusPolicy(Qt::NoFocus);
            // Upper jaw on top from the right quadrant inwards, as the chart shows it.
            const int Q = i / 8, N = i % 8;
            // Quadrants 1 and 4 run towards the middle, 2 and 3 away from it. Tooth 18 lands in
            // column 0, 11 in column 7, 21 in column 8 and 28 in column 15; tooth 48 is in column
            // 0 of the lower row.
            const int Spalte = (Q == 0 || Q == 3) ? 7 - N : 8 + N;
            L->addWidget(Boxen[i], Q < 2 ? 0 : 1, Spalte);
        }
        return Gruppe;
    };
    auto* PanelLayout = new QGridLayout(Panel1);
    PanelLayout->addWidget(Zaehne(QString::fromUtf8(" Jumbo zulässig für Zähne "), JumboZahn), 0, 0);
    PanelLayout->addWidget(Zaehne(QString::fromUtf8(" Leistung zulässig für Zähne "), LeistungZahn), 1, 0);
    SymPlan = new QLabel(Panel1);
    SymPlan->setObjectName(QStringLiteral("SymPlan"));
    SymPlan->setFixedSize(32, 32);
    Bezeichnung = new QLabel(Panel1);
    Bezeichnung->setObjectName(QStringLiteral("Bezeichnung"));
    auto* Symbol = new QHBoxLayout;
    Symbol->addWidget(SymPlan);
    Symbol->addWidget(Bezeichnung, 1);
    PanelLayout->addLayout(Symbol, 0, 1);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PanelLayout->addWidget(Memo1, 2, 0, 1, 2);
    // Hidden until Vorbereiten asks for the details. While it is hidden, the data change handlers
    // return before doing any work on it.
    Panel1->setVisible(false);
}

// ---------------------------------------------------------------------------
// Showing

bool TdlgZahnPlanung::Execute()
{
    // Reset for each run, since one dialog object can be shown repeatedly. The result tells
    // whether something was changed, here by PlanungLoeschen, and not which button closed the
    // dialog.
    Geaendert = false;
    ShowModal();
    return Geaendert;
}

void TdlgZahnPlanung::FormShow()
{
    // The first seven letters of the title choose the help topic, ignoring case: a title starting
    // with "Gesamte" gives 19, one starting with "Planung" 25. Any other title keeps the previous
    // value.
    const QString Anfang = windowTitle().left(7).toUpper();
    if (Anfang == QStringLiteral("GESAMTE"))
        HelpContext = 19;
    else if (Anfang == QStringLiteral("PLANUNG"))
        HelpContext = 25;
}

void TdlgZahnPlanung::FormActivate()
{
    // Keeps the horizontal position and moves the form to the top edge, so that the full height
    // set below fits on the screen.
    move(x(), 0);
    // isVisibleTo asks for the panel's state relative to the form, so the answer does not depend
    // on the form itself being on screen yet.
    if (Panel1->isVisibleTo(this)) {
        tblPlanung.First();
        const QScreen* Bildschirm = screen() ? screen() : QGuiApplication::primaryScreen();
        // Uses the screen height less 26, for example 1054 on a screen of 1080. With no screen
        // known, 600 leaves 574, the same height as without details.
        resize(width(), (Bildschirm ? Bildschirm->geometry().height() : 600) - 26);
        btnBeleg->setVisible(true);
    } else {
        resize(width(), 574);
        btnBeleg->setVisible(false);
    }
}

void TdlgZahnPlanung::resizeEvent(QResizeEvent* Event)
{
    TForm::resizeEvent(Event);
    // A resize may arrive before Anordnen has created the panel.
    if (!Panel1)
        return;
    // The panel starts at 330 and leaves 32 free at the bottom. A form height of 574 gives a panel
    // of 212 and a memo of 130; the lower limit of 0 keeps a very small form from producing
    // negative heights.
    const int Hoehe = std::max(0, height() - 362);
    // From the practice area down to the bottom bar.
    Panel1->setGeometry(0, 330, width(), Hoehe);
    Memo1->setFixedHeight(std::max(0, Hoehe - 82));
    // The panel is in no layout and overlaps the practice grids, so it has to be brought in front
    // of them.
    Panel1->raise();
}

bool TdlgZahnPlanung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        // Whatever is neither left nor right is passed on as mbMiddle. LinieAnklicken acts on the
        // left button alone.
        const TMouseButton Knopf = M->button() == Qt::LeftButton    ? mbLeft
                                   : M->button() == Qt::RightButton ? mbRight
                                                                    : mbMiddle;
        // Exceptions are stopped here because they must not travel through Qt's event handling.
        // EAbort ends the action silently; other standard exceptions are shown to the user.
        try {
            if (Watched == grdWahl->viewport())
                grdWahlMouseUp(Knopf);
            else if (Watched == grdFun->viewport())
                grdFunMouseUp(Knopf);
            else if (Watched == grdAest->viewport())
                grdAestMouseUp(Knopf);
            else if (Watched == grdZaWahl->viewport())
                grdZaWahlMouseUp(Knopf);
            else if (Watched == grdZaFun->viewport())
                grdZaFunMouseUp(Knopf);
        } catch (const EAbort&) {
        } catch (const std::exception& E) {
            ShowMessage(QString::fromUtf8(E.what()));
        }
    }
    // The event is not consumed by the click handling, so the grid still gets the release.
    return TForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Following the plan record

void TdlgZahnPlanung::Umfiltern()
{
    // The two tblTmp line tables are left out, as they have no filter to evaluate again.
    for (TTable* T : {&tblJumZeil, &tblWahl, &tblAest, &tblFun, &tblZaJumZeil, &tblZaWahl, &tblZaFun})
        Umschalten(*T);
}

void TdlgZahnPlanung::dsPlanungDataChange(const TField* Field)
{
    // A null Field means that another record is current. Of the single fields just these two
    // matter, because the filters read them; changes to others leave the lists as they are.
    if (!Field || Field->FieldName() == QLatin1String("Aest") || Field->FieldName() == QLatin1String("Funktion"))
        Umfiltern();
}

// Tells whether there is anything to choose for the current plan record among the requested kinds.
// The lists are already filtered, so a flag that is off makes its list count as empty. Aesthetics
// is tested for the laboratory alone, as there is no such practice list.
bool TdlgZahnPlanung::AuswahlVorhanden(const TZusatzArten& A)
{
    if (A.Labor && ((A.Wahlpos && !Leer(tblWahl)) || (A.Funktion && !Leer(tblFun)) || (A.Aest && !Leer(tblAest))))
        return true;
    return A.Praxis && ((A.Wahlpos && !Leer(tblZaWahl)) || (A.Funktion && !Leer(tblZaFun)));
}

// ---------------------------------------------------------------------------
// Chosen optional lines

bool TdlgZahnPlanung::WahlSetzen(TTable& Wahl, const TTable& Zeilen, int Zahn, bool An)
{
    const QVariantList Key{Zahl(tblPlanung, "Buchung"),
                           Zahl(tblPlanung, "PlanungNr"),
                           Zahl(tblPlanung, "Jumbo"),
                           Zahn,
                           Zeilen.FieldByName(QStringLiteral("Liste")).Value(),
                           Zeilen.FieldByName(QStringLiteral("Nummer")).Value()};
    // The choice table has to be open for the search that follows.
    TabelleOeffnen(Wahl);
    const bool Da = Wahl.FindKey(Key);
    if (Da && !An) {
        Wahl.Delete();
        return true;
    }
    if (!Da && An) {
        // Runs parallel to Key: name i receives value i, so both lists must keep the same order.
        static const char* const Felder[] = {"Buchung", "PlanungNr", "Jumbo", "Zahn", "Liste", "Nummer"};
        Wahl.Append();
        try {
            for (int i = 0; i < 6; ++i)
                Wahl.FieldByName(QLatin1String(Felder[i])).SetValue(Key[i]);
            Wahl.Post();
        } catch (...) {
            // Cancels the half-made record, so the table does not stay in insert mode, and passes
            // the error on to the caller.
            Wahl.Cancel();
            throw;
        }
        return true;
    }
    return false;
}

// Switches the current line on or off for the current tooth. Other buttons, an empty list or a
// missing plan record do nothing.
void TdlgZahnPlanung::LinieAnklicken(TTable& Zeilen, TTable& Wahl, bool Wahlliste, TMouseButton Button)
{
    if (Button != mbLeft || Leer(Zeilen) || Leer(tblPlanung))
        return;
    // The new state is the opposite of what the list shows now, taken from the calculated field.
    const bool An = !Zeilen.FieldByName(QStringLiteral("Berechnen")).AsBoolean();
    const bool Geschrieben = WahlSetzen(Wahl, Zeilen, Zahl(tblPlanung, "Zahn"), An);
    // With the box checked, the same state goes to all 32 tooth numbers under the current jumbo.
    // The current tooth comes up again in the loop, where WahlSetzen finds nothing left to do.
    if (Geschrieben && Wahlliste && chbWahlpos->isChecked())
        for (int i = 0; i < 32; ++i)
            WahlSetzen(Wahl, Zeilen, ZahnAnStelle(i), An);
    // The refresh makes Berechnen be calculated again from the choice table; the bookmark brings
    // the user back to the clicked line.
    const TBookmark Stelle = Zeilen.GetBookmark();
    Zeilen.Refresh();
    Zeilen.GotoBookmark(Stelle);
}

// Sets all lines of one list to the same state. It walks the filtered list, so lines the filter
// keeps out are not touched.
void TdlgZahnPlanung::AlleSetzen(TTable& Zeilen, TTable& Wahl, bool Wahlliste, bool An)
{
    if (Leer(Zeilen) || Leer(tblPlanung))
        return;
    const int Zahn = Zahl(tblPlanung, "Zahn");
    const bool AlleZaehne = Wahlliste && chbWahlpos->isChecked();
    // The loop moves Zeilen while the writing happens in Wahl, a different table, so the walk is
    // not disturbed by the added and deleted rows.
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        WahlSetzen(Wahl, Zeilen, Zahn, An);
        if (AlleZaehne)
            for (int i = 0; i < 32; ++i)
                WahlSetzen(Wahl, Zeilen, ZahnAnStelle(i), An);
    }
    // One refresh after the whole loop is enough to update Berechnen. The list then stands on its
    // first line, not where the user was.
    Zeilen.Refresh();
    Zeilen.First();
}

// Laboratory lists go with tblPlanWahl, practice lists with tblZaPlanWahl; mixing them would write
// the choice where Berechnen does not look. The true marks the lists for which chbWahlpos applies.
void TdlgZahnPlanung::grdWahlMouseUp(TMouseButton B) { LinieAnklicken(tblWahl, tblPlanWahl, true, B); }
void TdlgZahnPlanung::grdFunMouseUp(TMouseButton B) { LinieAnklicken(tblFun, tblPlanWahl, false, B); }
void TdlgZahnPlanung::grdAestMouseUp(TMouseButton B) { LinieAnklicken(tblAest, tblPlanWahl, false, B); }
void TdlgZahnPlanung::grdZaWahlMouseUp(TMouseButton B) { LinieAnklicken(tblZaWahl, tblZaPlanWahl, true, B); }
void TdlgZahnPlanung::grdZaFunMouseUp(TMouseButton B) { LinieAnklicken(tblZaFun, tblZaPlanWahl, false, B); }
// The last argument separates the buttons: true for "Alle", false for "Keine" further down.
void TdlgZahnPlanung::btnWahlPosClick() { AlleSetzen(tblWahl, tblPlanWahl, true, true); }
void TdlgZahnPlanung::btnFunktionClick() { AlleSetzen(tblFun, tblPlanWahl, false, true); }
void TdlgZahnPlanung::btnAestClick() { AlleSetzen(tblAest, tblPlanWahl, false, true); }
void TdlgZahnPlanung::btnZaWahlPosClick() { AlleSetzen(tblZaWahl, tblZaPlanWahl, true, true); }
void TdlgZahnPlanung::btnZaFunktionClick() { AlleSetzen(tblZaFun, tblZaPlanWahl, false, true); }
void TdlgZahnPlanung::btnKeineWahlClick() { AlleSetzen(tblWahl, tblPlanWahl, true, false); }
void TdlgZahnPlanung::btnKeineFunktionClick() { AlleSetzen(tblFun, tblPlanWahl, false, false); }
void TdlgZahnPlanung::btnKeineAestClick() { AlleSetzen(tblAest, tblPlanWahl, false, false); }
void TdlgZahnPlanung::btnZaKeineWahlClick() { AlleSetzen(tblZaWahl, tblZaPlanWahl, true, false); }
void TdlgZahnPlanung::btnZaKeinFunktionClick() { AlleSetzen(tblZaFun, tblZaPlanWahl, false, false); }

// Removes the chosen rows of one kind on both the laboratory and the practice side. It affects the
// current tooth and jumbo; the same lines chosen for other teeth remain.
void TdlgZahnPlanung::ArtEntfernen(int Art)
{
    const int Zahn = Zahl(tblPlanung, "Zahn");
    for (auto [Zeilen, Wahl] : {std::pair<TTable*, TTable*>{&tblTmpJumZeil, &tblPlanWahl},
                                std::pair<TTable*, TTable*>{&tblTmpZaJumZeil, &tblZaPlanWahl}}) {
        if (Leer(*Zeilen))
            continue;
        // Lines without a chosen row are passed to WahlSetzen as well, which then does nothing.
        for (Zeilen->First(); !Zeilen->Eof(); Zeilen->Next())
            if (Zahl(*Zeilen, "FunAest") == Art)
                WahlSetzen(*Wahl, *Zeilen, Zahn, false);
    }
}

void TdlgZahnPlanung::wwDBGrid1FieldChanged(TField* Field)
{
    if (!Field)
        return;
    const QString Name = Field->FieldName();
    // Gives the same numbers that FunAest uses, so ArtEntfernen can compare them directly. Other
    // columns give 0 and are ignored.
    const int Art = Name == QLatin1String("Aest") ? 1 : Name == QLatin1String("Funktion") ? 2 : 0;
    if (Art == 0)
        return;
    // The chosen rows wait for the record's post: deleted at once, a
    // dropped edit would bring back the flag but not the rows, and the
    // costing would stop charging them unseen.
    ArtenAbgewaehlt.removeAll(Art);
    // The kind was taken out of the queue just before, so it cannot be in there twice and
    // switching back on withdraws the removal. Funktion switched off, on and then posted leaves
    // its rows untouched.
    if (!Field->AsBoolean())
        ArtenAbgewaehlt.append(Art);
    // The lists react at once to the flag, though its chosen rows are still there until the post.
    Umfiltern();
}

void TdlgZahnPlanung::PlanungLoeschen()
{
    if (Leer(tblPlanung))
        return;
    if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // An open edit is dropped first; this also empties ArtenAbgewaehlt through AfterCancel, so
    // nothing stays queued for a record that is about to go.
    if (InBearbeitung(tblPlanung))
        tblPlanung.Cancel();
    // The record's chosen optional lines go with it, as with every deletion
    // of a plan record: left behind they would be charged again as soon as
    // the same jumbo is planned on that tooth.
    Sitzung.tblPlanungBeforeDelete(tblPlanung);
    tblPlanung.Delete();
    // Makes Execute report a change. The session's totals no longer match the plan, so they are
    // marked as outdated and the totals button turns red.
    Geaendert = true;
    Sitzung.SummenVeraltet = true;
    Sitzung.Anzeige.btnSumme.RoteSchrift = true;
}

// ---------------------------------------------------------------------------
// Closing and details

void TdlgZahnPlanung::SpeedButton1Click()
{
    // Posting also removes the queued kinds through BeforePost. If the post throws, the next line
    // is not reached and the dialog stays open.
    if (InBearbeitung(tblPlanung))
        tblPlanung.Post();
    SetModalResult(mrOk);
}

void TdlgZahnPlanung::btnBelegClick()
{
    // A result different from that of OK. The caller gets it through LetztesErgebnis, since
    // Execute returns nothing but whether a change was made.
    SetModalResult(2);
}

void TdlgZahnPlanung::AnzeigeLeistungZaehne()
{
    auto Setzen = [](QCheckBox** Boxen, const TDataSet& T) {
        for (int i = 0; i < 32; ++i) {
            // The column name is built from the tooth number, for example "Zahn11" for i = 0. An
            // empty table, an absent column or a null value leaves the box unchecked.
            const TField* F = Leer(T) ? nullptr : T.FindField(QStringLiteral("Zahn") + QString::number(ZahnAnStelle(i)));
            Boxen[i]->setChecked(F && !F->IsNull() && F->AsBoolean());
        }
    };
    Setzen(JumboZahn, tblJumbo);
    Setzen(LeistungZahn, tblJumZeil);
    Bezeichnung->setText(Leer(tblJumSym) ? QString() : tblJumSym.FieldByName(QStringLiteral("Bezeichnung")).AsString());
    // Starts as a null pixmap, so a symbol without a picture, or with one that cannot be unpacked,
    // clears the previous picture instead of leaving it beside the new name.
    QPixmap Bild;
    if (!Leer(tblJumSym))
        if (TField* Blob = tblJumSym.FindField(QStringLiteral("SymPlan")); Blob && !Blob->IsNull()) {
            try {
                TBitmap B;
                UnzipBlobToBitmap(B, static_cast<TBlobField&>(*Blob), false);
                Bild = QPixmap::fromImage(B.Image());
            } catch (const std::exception&) {
            }
        }
    SymPlan->setPixmap(Bild);
}

void TdlgZahnPlanung::DetailsZeigen(TTable& Zeilen, int Art)
{
    // Cleared before the test, so an empty list does not leave the text of the previous line
    // standing.
    Memo1->clear();
    if (Leer(Zeilen))
        return;
    // Collects the line's values in a plain structure, so that DetailsText can build the text
    // without access to the tables.
    TDetailsZeile Z;
    Z.Nummer = Zeilen.FieldByName(QStringLiteral("Nummer")).AsString();
    Z.Art = Art;
    Z.Anzahl = Gleitzahl(Zeilen, "Anzahl");
    Z.JeZKQAM = Zahl(Zeilen, "JeZKQAM");
    Z.MaxMengeAuf = Zahl(Zeilen, "MaxMengeAuf");
    Z.MaxMenge = Gleitzahl(Zeilen, "MaxMenge");
    Z.NotFlag = Zahl(Zeilen, "NotFlag");
    const char* Gruppen[] = {"NotGruppe", "NotGruppe1", "NotGruppe2"};
    const char* Flags[] = {"Flag", "Flag1", "Flag2"};
    // The two name lists run in parallel: i = 1 reads NotGruppe1 together with Flag1. A null group
    // is kept as a null QVariant, because Zahl would turn it into group number 0.
    for (int i = 0; i < 3; ++i) {
        const TField* G = Zeilen.FindField(QLatin1String(Gruppen[i]));
        Z.NotGruppe[i] = G && !G->IsNull() ? G->Value() : QVariant();
        Z.Flag[i] = Zahl(Zeilen, Flags[i]);
    }
    // Lets DetailsText ask for a group's name by number. An unknown number gives nullopt, which
    // stays distinct from an empty name.
    auto Gruppe = [this](int Nummer) -> std::optional<QString> {
        const QVariant Name = tblSuchGruppe.Lookup(QStringLiteral("Counter"), Nummer, QStringLiteral("Bezeichnung"));
        if (Name.isNull())
            return std::nullopt;
        return Name.toString();
    };
    // The additional text is found by list and number, not by the line itself, so lines with the
    // same pair share it. A missing entry is passed on as an empty string.
    const QVariant Info = tblAbrInfo.Lookup(
        QStringLiteral("Liste;Nummer"),
        QVariantList{Zeilen.FieldByName(QStringLiteral("Liste")).Value(), Zeilen.FieldByName(QStringLiteral("Nummer")).Value()},
        QStringLiteral("Info"));
    QString Text = DetailsText(Z, Gruppe, Info.isNull() ? QString() : Info.toString());
    // The text comes with its own line break marker, which is turned into the newline that the
    // text field expects.
    Memo1->setPlainText(Text.replace(ZahnPlanZeilenumbruch, QStringLiteral("\n")));
}

// ---------------------------------------------------------------------------
// The factory's window

void TZahnPlanungFenster::Vorbereiten(const TZahnPlanungVorgaben& V)
{
    TdlgZahnPlanung& D = *Dialog;
    D.Panel1->setVisible(V.DetailsZeigen);
    for (QWidget* W : std::initializer_list<QWidget*>{D.wwDBGrid3, D.grdZaWahl, D.Label5, D.Label6, D.btnZaWahlPos,
                                                      D.btnZaKeineWahl})
        W->setVisible(V.PraxisSichtbar);
    // The practice function list stays hidden even when PraxisSichtbar is true.
    for (QWidget* W : std::initializer_list<QWidget*>{D.Label7, D.btnZaFunktion, D.btnZaKeinFunktion, D.grdZaFun})
        W->setVisible(false);
    D.tblPlanung.Refresh();
    D.tblPlanung.SetFilter(V.Filter);
    // An empty filter text switches filtering off, so a filter from an earlier run does not remain
    // in force.
    D.tblPlanung.SetFiltered(!V.Filter.isEmpty());
    D.tblPlanung.First();
    D.setWindowTitle(V.Caption);
}

void TZahnPlanungFenster::FilterAus()
{
    // Leaves the filter text in place and just stops applying it; the next Vorbereiten sets both
    // again.
    Dialog->tblPlanung.SetFiltered(false);
}

int TZahnPlanungFenster::LetztesErgebnis() const
{
    // Tells how the dialog was closed, for callers that must tell OK from btnBeleg.
    return Dialog->ModalResult();
}

int TZahnPlanungFenster::ShowModal()
{
    // mrOk here means that records were changed, not that the OK button was pressed.
    return Dialog->Execute() ? mrOk : mrCancel;
}

QWidget* TZahnPlanungFenster::Widget()
{
    // The window keeps ownership; the pointer is valid as long as this object lives.
    return Dialog.get();
}

void ZahnPlanungRegistrieren(TPlanSitzung& Sitzung, QWidget* Owner)
{
    // The dialog is built when the registry calls the function, not now. Sitzung is captured by
    // reference and kept by the dialog too, so it must outlive both.
    Sitzung.Dialoge.Registrieren(QStringLiteral("TdlgZahnPlanung"), [&Sitzung, Owner] {
        return std::make_unique<TZahnPlanungFenster>(std::make_unique<TdlgZahnPlanung>(Sitzung, Owner));
    });
}
