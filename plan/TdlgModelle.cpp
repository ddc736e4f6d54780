/*
 * Lets the user assign jumbos of one symbol to the upper or lower jaw of the booking and plan
 * level shown. ShowSelection runs the whole course: Vorbereiten filters and opens the form's own
 * tblPlanung, the buttons write or delete its records at once, and Schliessen puts the shared
 * jumbo table back and refreshes the session's plan table. OK and "Abbrechen" differ here only in
 * the result returned. The upper grid works on the global GzsDB->tblJumbo, whose index, range and
 * master link the search changes, so Schliessen must follow each Vorbereiten.
 */
#include "plan/TdlgModelle.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Null without a database or with the jumbo table closed, so callers test the result. A pointer
// returned also proves that GzsDB is set.
TTable* Jumbos()
{
    return GzsDB && GzsDB->tblJumbo.Active() ? &GzsDB->tblJumbo : nullptr;
}

// A closed or empty table gives a null value, which leaves the target field empty instead of
// failing.
QVariant Wert(const TTable& T, const char* Feld)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QLatin1String(Feld)).Value() : QVariant();
}
}  // namespace

TdlgModelle::TdlgModelle(TPlanSitzung& S, QWidget* Owner) : TForm(Owner), Sitzung(S)
{
    setObjectName(QStringLiteral("dlgModelle"));
    setWindowTitle(QStringLiteral("Modell/Artikulator - Auswahl"));
    HelpContext = 12;
    resize(520, 420);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblSuche = new QLabel(QStringLiteral("Suche:"), this);
    lblSuche->setObjectName(QStringLiteral("lblSuche"));
    edSuche = new QLineEdit(this);
    edSuche->setObjectName(QStringLiteral("edSuche"));
    lblSuche->setVisible(false);
    edSuche->setVisible(false);

    grdJumbo = new TDBGrid(this);
    grdJumbo->setObjectName(QStringLiteral("grdJumbo"));
    grdJumbo->SetDataSource(GzsDB ? &GzsDB->dsJumbo : nullptr);
    grdJumbo->SetSelected({QStringLiteral("Bezeichnung\t54")});
    grdJumbo->SetReadOnly(true);
    grdJumbo->SetRowSelect(true);
    grdJumbo->verticalHeader()->hide();
    // Jumbos with Ausblenden above 0 are greyed but can still be chosen. The highlighted row keeps
    // its own colours so that it stays readable.
    grdJumbo->OnCalcCellColors = [](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor&, bool&) {
        if (Highlight || !Field)
            return;
        const TField* Aus = Field->DataSet().FindField(QStringLiteral("Ausblenden"));
        if (Aus && Aus->AsInteger() > 0)
            AFont = clGrayText;
    };
    grdJumbo->OnDblClick = [this](QObject*) { btnHinzufuegenClick(); };

    chbOK = new QCheckBox(QStringLiteral("OK"), this);
    chbOK->setObjectName(QStringLiteral("chbOK"));
    chbUK = new QCheckBox(QStringLiteral("UK"), this);
    chbUK->setObjectName(QStringLiteral("chbUK"));
    edMenge = new QSpinBox(this);
    edMenge->setObjectName(QStringLiteral("edMenge"));
    edMenge->setRange(0, 1000);
    edMenge->setValue(1);
    btnHinzufuegen = new QPushButton(QStringLiteral("H&inzufügen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    btnLeeren = new QPushButton(QStringLiteral("L&eeren"), this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);

    // The plan records of the booking and level shown, one symbol at a time.
    tblPlanung.Name = QStringLiteral("tblPlanung");
    tblPlanung.SetDatabaseName(QStringLiteral("Daruze"));
    tblPlanung.SetTableName(QStringLiteral("GZSPLANUNG.DB"));
    // The first two index fields take the master's booking and level. All five, in this order,
    // form the key SatzSchreiben passes to FindKey, so index and key must change together.
    tblPlanung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    tblPlanung.SetMasterSource(&Sitzung.dsBuchung);
    tblPlanung.SetMasterFields(QStringLiteral("Buchungs-Nr;PlanungNr"));
    // The table's own fields are created by name from its definitions first; the lookup of Anzahl
    // below needs them.
    tblPlanung.FieldDefsUpdate();
    for (int i = 0; i < tblPlanung.FieldDefs.Count(); ++i)
        tblPlanung.AddDataField(tblPlanung.FieldDefs[i].Name);
    tblPlanung.AddCalcField(QStringLiteral("ZahnNr"), ftString, 10).SetDisplayLabel(QStringLiteral("Kiefer"));
    tblPlanung.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    TField& Anzahl = tblPlanung.FieldByName(QStringLiteral("Anzahl"));
    Anzahl.SetDisplayLabel(QStringLiteral("Menge"));
    Anzahl.DisplayFormat = QStringLiteral("0,.00");
    tblPlanung.OnCalcFields = [this](TDataSet& D) { tblPlanungCalcFields(D); };
    dsPlanung.SetDataSet(&tblPlanung);

    grdPlanung = new TDBGrid(this);
    grdPlanung->setObjectName(QStringLiteral("grdPlanung"));
    grdPlanung->SetDataSource(&dsPlanung);
    grdPlanung->SetSelected({QStringLiteral("ZahnNr\t6"), QStringLiteral("Anzahl\t8"),
                             QStringLiteral("Bezeichnung\t45")});
    grdPlanung->SetReadOnly(true);
    grdPlanung->SetRowSelect(true);
    grdPlanung->verticalHeader()->hide();

    auto* Suche = new QHBoxLayout;
    Suche->addWidget(lblSuche);
    Suche->addWidget(edSuche, 1);
    auto* Knoepfe = new QHBoxLayout;
    for (QWidget* W : std::initializer_list<QWidget*>{chbOK, chbUK, edMenge, btnHinzufuegen, btnLoeschen, btnLeeren})
        Knoepfe->addWidget(W);
    Knoepfe->addStretch();
    auto* Unten = new QHBoxLayout;
    Unten->addStretch();
    Unten->addWidget(btnOk);
    Unten->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label1);
    Layout->addLayout(Suche);
    Layout->addWidget(grdJumbo, 1);
    Layout->addLayout(Knoepfe);
    Layout->addWidget(grdPlanung, 1);
    Layout->addLayout(Unten);

    connect(btnHinzufuegen, &QPushButton::clicked, this, [this] { btnHinzufuegenClick(); });
    connect(btnLoeschen, &QPushButton::clicked, this, [this] { btnLoeschenClick(); });
    connect(btnLeeren, &QPushButton::clicked, this, [this] { btnLeerenClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // textEdited reports only the user's typing, so a text set by code would start no search.
    connect(edSuche, &QLineEdit::textEdited, this, [this] { edSucheKeyUp(); });
}

// Covers a dialog destroyed without being closed; after a normal close Schliessen returns at once.
// An exception leaving a destructor would end the program, so it stops here.
TdlgModelle::~TdlgModelle()
{
    try {
        Schliessen();
    } catch (...) {
    }
}

void TdlgModelle::Vorbelegen(int NeuesSymbol, bool Unterkiefer)
{
    Vorgabe = NeuesSymbol;
    chbOK->setChecked(!Unterkiefer);
    chbUK->setChecked(Unterkiefer);
}

// Clears Geschlossen so that the next Schliessen does its work again. The filter is set before the
// table opens: symbol -4 gives "Planung=-4", and only that symbol's records are listed.
void TdlgModelle::Vorbereiten(int NeuesSymbol)
{
    Symbol = NeuesSymbol;
    Geschlossen = false;
    tblPlanung.SetFilter(QStringLiteral("Planung=") + QString::number(Symbol));
    tblPlanung.SetFiltered(true);
    TabelleOeffnen(tblPlanung);
    // Only the repairs get the search field. The index sorts them by Bezeichnung within the
    // symbol, the order the search needs too.
    if (Symbol == -4) {
        lblSuche->setVisible(true);
        edSuche->setVisible(true);
        Label1->setText(QStringLiteral("Bitte wählen Sie die Reparaturen :"));
        if (TTable* J = Jumbos())
            J->SetIndexFieldNames(QStringLiteral("JumSym;Bezeichnung"));
        edSuche->setFocus();
    } else {
        Label1->setText(QStringLiteral("Bitte wählen Sie den Artikulator:"));
    }
}

int TdlgModelle::ShowSelection(int NeuesSymbol, double Erster, double Zweiter)
{
    Wert1 = Erster;
    Wert2 = Zweiter;
    Vorbereiten(NeuesSymbol);
    const int Ergebnis = ShowModal();
    // FormClose has normally done this already; the flag makes the second call harmless.
    Schliessen();
    return Ergebnis == mrOk ? 1 : -1;
}

void TdlgModelle::FormClose(TCloseAction&)
{
    Schliessen();
}

// Runs once per Vorbereiten, whether FormClose, ShowSelection or the destructor gets here first.
void TdlgModelle::Schliessen()
{
    if (Geschlossen)
        return;
    Geschlossen = true;
    tblPlanung.Close();
    if (TTable* J = Jumbos()) {
        // The search range goes before the master link returns, since a linked detail takes no
        // range of its own.
        J->CancelRange();
        // Set only if a search ran. Clearing it afterwards lets a later search save the link
        // afresh.
        if (JumboMaster) {
            J->SetMasterSource(JumboMaster);
            J->SetMasterFields(JumboMasterFelder);
            JumboMaster = nullptr;
        }
        J->SetIndexFieldNames(QStringLiteral("JumSym"));
        J->CancelRange();
    }
    // The records were written through another table object, so the session's table must read them
    // again to show them.
    if (Sitzung.tblPlanung.Active())
        Sitzung.tblPlanung.Refresh();
}

void TdlgModelle::edSucheKeyUp()
{
    TTable* J = Jumbos();
    if (!J)
        return;
    // A linked detail takes no range of its own: the symbol's jumbos are
    // bounded by hand while the search runs, and linked again at the close.
    if (J->MasterSource()) {
        // Happens at the first keystroke only: from then on the link is null, and the saved source
        // and fields are not overwritten.
        JumboMaster = J->MasterSource();
        JumboMasterFelder = J->MasterFields();
        J->SetMasterSource(nullptr);
    }
    // The index comes first because the range values follow its fields. Symbol -4 and the text
    // "Br" keep the rows with JumSym -4 whose Bezeichnung starts with "Br".
    J->SetIndexFieldNames(QStringLiteral("JumSym;Bezeichnung"));
    J->SetPrefixRange({Symbol}, edSuche->text());
    if (J->IsEmpty())
        MessageBeep(TBeepKind::Warning);
}

// Zahn holds a jaw or a tooth: 1 shows "OK", -1 "UK", 36 shows "36"; other values below 11 stay
// blank.
void TdlgModelle::tblPlanungCalcFields(TDataSet& DataSet)
{
    const int Zahn = DataSet.FieldByName(QStringLiteral("Zahn")).AsInteger();
    QString Kiefer;
    if (Zahn == 1)
        Kiefer = QStringLiteral("OK");
    else if (Zahn == -1)
        Kiefer = QStringLiteral("UK");
    else if (Zahn >= 11)
        Kiefer = QString::number(Zahn);
    DataSet.FieldByName(QStringLiteral("ZahnNr")).SetAsString(Kiefer);
    const int Jumbo = DataSet.FieldByName(QStringLiteral("Jumbo")).AsInteger();
    QVariant Name;
    // The name stays null if the table is closed or has no such Counter. Both show the number
    // instead, as in "[123] - nicht gefunden !".
    if (Sitzung.tblTmpJumbo.Active())
        Name = Sitzung.tblTmpJumbo.Lookup(QStringLiteral("Counter"), Jumbo, QStringLiteral("Bezeichnung"));
    DataSet.FieldByName(QStringLiteral("Bezeichnung"))
        .SetAsString(Name.isNull() ? QStringLiteral("[") + QString::number(Jumbo) + QStringLiteral("] - nicht gefunden !")
                                   : Name.toString());
}

// Writes one record for a jaw, 1 for the upper and -1 for the lower. btnHinzufuegenClick has
// checked the tables before; nothing here tests J or GzsDB again.
void TdlgModelle::SatzSchreiben(int Zahn)
{
    TTable* J = Jumbos();
    const TTable& B = Sitzung.tblBuchung;
    const int Buchung = Sitzung.GezeigteBuchung();
    const int Ebene = Sitzung.AktuelleEbene();
    const int Planung = GzsDB->tblJumSymb.FieldByName(QStringLiteral("Counter")).AsInteger();
    const int Jumbo = J->FieldByName(QStringLiteral("Counter")).AsInteger();
    // A key already there is edited, not doubled: adding a jumbo with quantity 1 and again with 3
    // leaves one record with Anzahl 3, not 4.
    if (tblPlanung.FindKey({Buchung, Ebene, Zahn, Planung, Jumbo}))
        tblPlanung.Edit();
    else
        tblPlanung.Append();
    try {
        auto Setzen = [this](const char* Feld, const QVariant& V) {
            tblPlanung.FieldByName(QLatin1String(Feld)).SetValue(V);
        };
        Setzen("Buchung", Buchung);
        Setzen("PlanungNr", Ebene);
        Setzen("Zahn", Zahn);
        Setzen("Planung", Planung);
        Setzen("Jumbo", Jumbo);
        Setzen("Gruppe", GzsDB->tblJumSymb.FieldByName(QStringLiteral("Gruppe")).Value());
        Setzen("Aest", Wert(B, "Aest"));
        Setzen("Funktion", Wert(B, "Funktion"));
        Setzen("Gold", Wert(*J, "Gold"));
        Setzen("Zaehne", Wert(*J, "Zaehne"));
        Setzen("Fertigteile", Wert(*J, "Fertigteile"));
        Setzen("Anzahl", edMenge->value());
        Setzen("KoTr", Wert(GzsDB->tblKoTr, "Counter"));
        Setzen("KoTrPraxis", Wert(GzsDB->tblKoTrPraxis, "Counter"));
        tblPlanung.Post();
    } catch (...) {
        // Takes the table out of its edit or insert state, so no half-filled record is left for a
        // later move to post. The error goes on to the caller.
        tblPlanung.Cancel();
        throw;
    }
}

void TdlgModelle::btnHinzufuegenClick()
{
    TTable* J = Jumbos();
    // Without a jumbo there is nothing to write a record for.
    if (!J || J->IsEmpty() || !GzsDB->tblJumSymb.Active() || GzsDB->tblJumSymb.IsEmpty() || !tblPlanung.Active()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // Both boxes ticked write two records with the same quantity, none ticked writes nothing. If
    // the first record fails, the second is not tried.
    if (chbOK->isChecked())
        SatzSchreiben(1);
    if (chbUK->isChecked())
        SatzSchreiben(-1);
    tblPlanung.Refresh();
}

void TdlgModelle::btnLoeschenClick()
{
    if (!tblPlanung.Active() || tblPlanung.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // The current row goes at once, without a question.
    tblPlanung.Delete();
}

void TdlgModelle::btnLeerenClick()
{
    if (!tblPlanung.Active())
        return;
    tblPlanung.First();
    // Delete moves on to a remaining row, so no Next is needed. Filter and master link bound the
    // loop: other symbols, levels and bookings keep their records.
    while (!tblPlanung.IsEmpty())
        tblPlanung.Delete();
}
