/*
 * Edits the subsidy rows of one voucher beside the read-only catalogue of classes they come from.
 * tblPRV holds the voucher's rows, limited by a range to planning number 0, tblRV the catalogue,
 * and tblPRVSuch is a second cursor on the row table for lookups that must not move tblPRV. A
 * quantity from the grid or the spin box and a double click in the catalogue are stored at once
 * and then lead to ZeigeFestzuschussSumme, which renews total, footer and colours. Because changes
 * are already stored, leaving without OK relies on the snapshot in Anfang to put the rows back.
 * The two cursors follow one another, so tblRV.Tag and grdSummen->Tag at 1 mute the handlers that
 * would otherwise answer the form's own moves and writes.
 */
#include "costing/TfrmFKPos.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/FestzuschussStand.h"
#include "costing/KostenFensterRegeln.h"
#include "costing/PlanSummen.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Format.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The literals hold umlauts, as in "Härtefall", so they are decoded as UTF-8.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Creates a field object for each column the table defines. The constructor needs them before the
// tables are opened, to set formats and to see which columns are stored and which have to be
// calculated.
void FelderAnlegen(TTable& T)
{
    T.FieldDefsUpdate();
    for (int i = 0; i < T.FieldDefs.Count(); ++i)
        T.AddDataField(T.FieldDefs[i].Name);
}

// Adds a calculated money field. Its value has to come from the table's OnCalcFields handler, as
// nothing is stored under this name.
TField& Betragsfeld(TTable& T, const char* Name)
{
    TField& F = T.AddCalcField(S(Name), ftFloat);
    F.DisplayFormat = S("0,.00");
    return F;
}

// Takes the share from the field PatAnteil of the main window's current voucher. Without a main
// window, an open table or a voucher it is 0, and the total then stays 0.
double Kassenanteil()
{
    if (!frmMain || !frmMain->tblBelege.Active() || frmMain->tblBelege.IsEmpty())
        return 0;
    return frmMain->tblBelege.FieldByName(S("PatAnteil")).AsFloat();
}

// Turns both "no such row" and "row found but field null" into an invalid QVariant, so callers
// need to test isValid() alone.
QVariant Nachschlagen(TTable& Rv, const QVariant& Nummer, const char* Feld)
{
    const QVariant Wert = Rv.Lookup(S("Nummer"), Nummer, S(Feld));
    return Wert.isValid() && !Wert.isNull() ? Wert : QVariant();
}

}  // namespace

// ---------------------------------------------------------------------------
// Festzuschuss

TfrmFKPos::TfrmFKPos(TPlanSitzung& Sitzung, QWidget* Owner) : TForm(Owner), Z(Sitzung)
{
    setWindowTitle(S("Festzuschuss"));
    HelpContext = 76;
    // With key preview the form sees keys before the focused control, which FormKeyDown needs to
    // take Ctrl+Del ahead of the grid.
    SetKeyPreview(true);
    for (TTable* T : {&tblRV, &tblPRV, &tblPRVSuch})
        T->SetDatabaseName(S("Daruze"));
    tblRV.SetTableName(S("GZSRV.DB"));
    tblRV.SetIndexFieldNames(S("Nummer"));
    for (TTable* T : {&tblPRV, &tblPRVSuch}) {
        T->SetTableName(S("GZSRVPOS.DB"));
        // The field order of this index is the order of the values in SetRange and in each FindKey
        // on tblPRV: voucher reference, planning number, class number. Changing it means changing
        // those calls too.
        T->SetIndexFieldNames(S("Referenz;PlanungNr;RVNummer"));
    }
    FelderAnlegen(tblRV);
    for (const char* Name : {"FZ60", "FZ65", "FZ100"})
        Betragsfeld(tblRV, Name);
    if (TField* F = tblRV.FindField(S("Festzuschuss")))
        F->DisplayFormat = S("0,.00");
    FelderAnlegen(tblPRV);
    // FelderAnlegen has already made fields for stored columns, so a calculated field is added
    // just where the table lacks the name.
    for (const char* Name : {"Festzuschuss", "Summe"})
        if (!tblPRV.FindField(S(Name)))
            Betragsfeld(tblPRV, Name);
    if (!tblPRV.FindField(S("Bezeichnung")))
        tblPRV.AddCalcField(S("Bezeichnung"), ftString, 50);
    if (TField* F = tblPRV.FindField(S("Menge"))) {
        F->DisplayFormat = S("0,.00");
        // Editing leaves out the thousands separator that the display format shows.
        F->EditFormat = S("0.00");
    }
    tblRV.OnCalcFields = [this](TDataSet& D) { tblRVCalcFields(D); };
    tblPRV.OnCalcFields = [this](TDataSet& D) { tblPRVCalcFields(D); };
    tblPRV.OnNewRecord = [this](TDataSet& D) { tblPRVNewRecord(D); };
    dsRV.SetDataSet(&tblRV);
    dsPRV.SetDataSet(&tblPRV);
    dsPRV.OnDataChange = [this](TDataSource&, const TField* Field) { dsPRVDataChange(Field); };
    // The controls must exist before FormCreate opens the tables: opening and ranging tblPRV can
    // reach dsPRVDataChange, and FormCreate itself calls MengeAnzeigen, which uses speMenge.
    Aufbauen();
    FormCreate();
}

TfrmFKPos::~TfrmFKPos()
{
    // Unhooked first, so that closing the tables no longer calls into MengeAnzeigen while the form
    // is being destroyed.
    dsPRV.OnDataChange = nullptr;
    for (TTable* T : {&tblPRV, &tblRV, &tblPRVSuch}) {
        // An exception must not leave a destructor, and a table that fails to close must not keep
        // the others from being closed.
        try {
            if (T->Active())
                T->Close();
        } catch (...) {
        }
    }
}

void TfrmFKPos::Aufbauen()
{
    auto* Haupt = new QGridLayout(this);
    grdRVPos = new TDBGrid(this);
    grdRVPos->setObjectName(S("grdRVPos"));
    grdRVPos->SetDataSource(&dsRV);
    grdRVPos->SetReadOnly(true);
    grdRVPos->SetRowSelect(true);
    grdRVPos->SetSelected({S("Nummer\t8\tNummer"), S("Bezeichnung\t39\tBezeichnung"),
                           S("Festzuschuss\t10\tFestzuschuss"), S("FZ60\t10\t20% Bonus"), S("FZ65\t10\t30% Bonus"),
                           S("FZ100\t10\tHärtefall")});
    Haupt->addWidget(grdRVPos, 0, 0);
    DBMemo5 = new T_DBMemo(this);
    DBMemo5->SetDataSource(&dsRV);
    DBMemo5->SetDataField(S("Beschreibung"));
    DBMemo5->SetReadOnly(true);
    DBMemo5->setMaximumHeight(70);
    Haupt->addWidget(DBMemo5, 1, 0);

    grdSummen = new TDBGrid(this);
    grdSummen->setObjectName(S("grdSummen"));
    grdSummen->SetDataSource(&dsPRV);
    grdSummen->SetSelected({S("RVNummer\t8\tNummer"), S("Bezeichnung\t28\tBezeichnung\tT"), S("Menge\t7\tMenge"),
                            S("Festzuschuss\t10\tFestzusch.\tT"), S("Summe\t10\tBetrag\tT")});
    grdSummen->SetFooterVisible(true);
    auto* Summen = new QVBoxLayout();
    Summen->addWidget(grdSummen, 1);
    lblRundungsdifferenz = new QLabel(this);
    lblRundungsdifferenz->setObjectName(S("lblRundungsdifferenz"));
    lblRundungsdifferenz->setVisible(false);
    Summen->addWidget(lblRundungsdifferenz);
    Haupt->addLayout(Summen, 2, 0);
    auto* Zeile = new QHBoxLayout();
    speMenge = new QDoubleSpinBox(this);
    speMenge->setSingleStep(1);
    speMenge->setDecimals(2);
    // Negative quantities are admitted. The box clamps to this range and rounds to two decimals
    // whatever MengeAnzeigen puts into it.
    speMenge->setRange(-9999, 9999);
    DBEdit1 = new T_DBEdit(this);
    DBEdit1->SetDataSource(&dsPRV);
    DBEdit1->SetDataField(S("Zaehne"));
    DBEdit2 = new T_DBEdit(this);
    DBEdit2->SetDataSource(&dsPRV);
    DBEdit2->SetDataField(S("Begruendung"));
    Zeile->addWidget(new QLabel(S("Menge"), this));
    Zeile->addWidget(speMenge);
    Zeile->addWidget(new QLabel(S("Bereich"), this));
    Zeile->addWidget(DBEdit1, 1);
    Zeile->addWidget(new QLabel(S("Begründung"), this));
    Zeile->addWidget(DBEdit2, 2);
    Haupt->addLayout(Zeile, 3, 0);

    auto* Knoepfe = new QVBoxLayout();
    btnOK = new QPushButton(S("OK"), this);
    btnCancel = new QPushButton(S("Abbrechen"), this);
    btnHelp = new QPushButton(S("&Hilfe"), this);
    btnOK->setDefault(true);
    for (QPushButton* K : {btnOK, btnCancel, btnHelp})
        Knoepfe->addWidget(K);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(S("Bitte die Regelversorgung auf\nRichtigkeit und Vollständigkeit\n"
                          "prüfen und ggf. bearbeiten !\n\nSiehe ==>"));
    QFont Fett = Memo1->font();
    Fett.setBold(true);
    Memo1->setFont(Fett);
    Memo1->setFixedWidth(220);
    Knoepfe->addWidget(Memo1, 1);
    Haupt->addLayout(Knoepfe, 0, 1, 4, 1);
    resize(980, 560);

    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    grdRVPos->OnRowChanged = [this](QObject*) { AtControlEdge([this] { grdRVPosRowChanged(); }); };
    grdRVPos->OnDblClick = [this](QObject*) { AtControlEdge([this] { grdRVPosDblClick(); }); };
    grdRVPos->OnCalcCellColors = [this](QObject*, TField* F, bool H, TColor& Font, TColor& Brush, bool& Bold) {
        grdRVPosCalcCellColors(F, H, Font, Brush, Bold);
    };
    grdSummen->OnCalcCellColors = [this](QObject*, TField* F, bool H, TColor& Font, TColor& Brush, bool& Bold) {
        grdSummenCalcCellColors(F, H, Font, Brush, Bold);
    };
    grdSummen->AfterUpdateField = [this](QObject*, TField* F) { grdSummenAfterUpdateField(F); };
    // A changed number takes the same way as typing in the grid: it is written to Menge,
    // speMengeChange marks the row as manual, and grdSummenAfterUpdateField posts it and renews
    // the total.
    connect(speMenge, &QDoubleSpinBox::valueChanged, this, [this](double Wert) {
        // MengeSetzen is true while MengeAnzeigen fills the box; that value came from the table
        // and must not be written back.
        if (MengeSetzen || !tblPRV.Active() || tblPRV.IsEmpty())
            return;
        AtControlEdge([&] {
            if (!InBearbeitung(tblPRV))
                tblPRV.Edit();
            tblPRV.FieldByName(S("Menge")).SetAsFloat(Wert);
            speMengeChange();
            grdSummenAfterUpdateField(&tblPRV.FieldByName(S("Menge")));
        });
    });
}

// First part of the key for the voucher's rows, read from the session's booking table at each
// call. Without a current booking it is an invalid QVariant.
QVariant TfrmFKPos::BelegReferenz() const
{
    return Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty() ? Z.tblBuchung.FieldByName(S("BelegReferenz")).Value()
                                                             : QVariant();
}

void TfrmFKPos::FormCreate()
{
    tblPRVSuch.Open();
    tblRV.Open();
    tblPRV.Open();
    // Equal lower and upper bounds on the first two index fields confine tblPRV to this voucher's
    // rows with planning number 0, so First, Next and IsEmpty concern these alone. tblPRVSuch has
    // no range and must name the full key in its lookups.
    tblPRV.SetRange({BelegReferenz(), 0}, {BelegReferenz(), 0});
    // Must be taken before the user can change a row: FormCloseQuery compares with this state and
    // restores it on "Nein".
    Anfang = std::make_unique<TFestzuschussStand>(BelegReferenz());
    MengeAnzeigen();
}

void TfrmFKPos::FormShow()
{
    ZeigeFestzuschussSumme();
}

// "OK" keeps what was done. Any other way out asks once the rows are not as
// the window found them or a row holds typing: "Ja" keeps, "Nein" puts the
// rows back as they were when the window opened, "Abbrechen" stays.
void TfrmFKPos::FormCloseQuery(bool& CanClose)
{
    if (ModalResult() == mrOk || !Anfang || !tblPRV.Active())
        return;
    // A row that was merely put into edit mode does not count; something must have been changed in
    // it.
    const bool Getippt = InBearbeitung(tblPRV) && tblPRV.Modified();
    if (!Getippt && !Anfang->Abweichend())
        return;
    const int Antwort =
        MessageDlg(S("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation, mbYesNoCancel);
    if (Antwort == mrYes) {
        if (Getippt) {
            // If the row cannot be stored, the error is reported and the window stays open, so the
            // typing is not lost.
            try {
                tblPRV.Post();
            } catch (const std::exception& E) {
                ReportControlError(E);
                CanClose = false;
            }
        }
        return;
    }
    // Anything but "Ja" or "Nein" counts as "Abbrechen".
    if (Antwort != mrNo) {
        CanClose = false;
        return;
    }
    // Order matters: the open edit is dropped first, then the snapshot puts the stored rows back.
    // It was given just the voucher reference, not this cursor, so tblPRV has to be refreshed to
    // show them.
    if (InBearbeitung(tblPRV))
        tblPRV.Cancel();
    Anfang->Zuruecksetzen();
    tblPRV.Refresh();
}

void TfrmFKPos::FormClose(TCloseAction&)
{
    // OK passes FormCloseQuery without storing anything, so an edit still open is posted here.
    if (tblPRV.State() == dsEdit)
        tblPRV.Post();
}

// The total is the plan's stored subsidy, which scales the rows' allowance
// sum once; each row rounds its own amount, so where the rows add up to
// another amount one line names the difference.
void TfrmFKPos::ZeigeFestzuschussSumme()
{
    // Summe is a member and starts at 0 on each call, so it stays 0 when there is no share.
    Summe = 0;
    double Zeilen = 0, Zuschuesse = 0;
    if (tblPRV.Active()) {
        tblPRV.DisableControls();
        // Switches the controls on again at the end of the block, also when a field access throws.
        // While they are off, the walk over the rows does not flicker through the grid and the
        // quantity box.
        struct TFrei {
            TTable& T;
            ~TFrei() { T.EnableControls(); }
        } Frei{tblPRV};
        // The loop moves the cursor, so the user's row is remembered and found again afterwards.
        const TBookmark Zeile = tblPRV.IsEmpty() ? TBookmark() : tblPRV.GetBookmark();
        for (tblPRV.First(); !tblPRV.Eof(); tblPRV.Next()) {
            // Two sums are kept: Zeilen adds the amounts already rounded per row, Zuschuesse the
            // allowances before the share is applied.
            Zeilen += tblPRV.FieldByName(S("Summe")).AsFloat();
            Zuschuesse += RoundMoney(tblPRV.FieldByName(S("Menge")).AsFloat() *
                                     tblPRV.FieldByName(S("Festzuschuss")).AsFloat());
        }
        tblPRV.First();
        // Not while a quantity is being typed: the box would lose it half-way.
        if (focusWidget() != speMenge)
            grdSummen->setFocus();
        if (tblPRV.BookmarkValid(Zeile))
            tblPRV.GotoBookmark(Zeile);
    }
    // The stored subsidy is negative; 0.0 - 0.0 keeps an empty total from showing as -0.
    if (IsNonZeroAmount(Kassenanteil()))
        Summe = 0.0 - FestzuschussAnteil(Zuschuesse, Kassenanteil());
    // Example with a share of 60 percent and three units at 55.56: the row rounds 33.336 to 33.34
    // and gives 100.02, while the total takes 60 percent of 166.68, which is 100.008 and rounds to
    // 100.01. The difference of 0.01 brings up the line. Rounding the difference first keeps
    // floating-point noise from doing the same.
    const bool Abweichung = IsNonZeroAmount(RoundMoney(Zeilen - Summe));
    lblRundungsdifferenz->setText(Abweichung ? S("Rundungsdifferenz: Die Zeilen ergeben zusammen %1, der Festzuschuss "
                                                 "wird aus der Summe einmal gerundet.")
                                                   .arg(FormatFloat(S("#,##0.00"), Zeilen))
                                             : QString());
    lblRundungsdifferenz->setVisible(Abweichung);
    grdSummen->SetColumnFooter(S("Summe"), FormatFloat(S("#,##0.00"), Summe));
    grdSummen->SetColumnFooter(S("Festzuschuss"), S("Gesamt"));
    // The catalogue's colours follow the rows the voucher now has.
    if (tblPRVSuch.Active())
        tblPRVSuch.Refresh();
    if (tblRV.Active()) {
        // Refreshing the catalogue can report a row change. The tag keeps grdRVPosRowChanged from
        // then moving tblPRV off the user's row, and it has to be cleared on an exception too, or
        // the two grids would stop following each other.
        tblRV.Tag = 1;
        try {
            tblRV.Refresh();
        } catch (...) {
            tblRV.Tag = 0;
            throw;
        }
        tblRV.Tag = 0;
    }
}

// The bonus columns are not stored; all three derive from the catalogue row's basic allowance.
void TfrmFKPos::tblRVCalcFields(TDataSet& D)
{
    const TBonusBetraege B = BonusBetraege(D.FieldByName(S("Festzuschuss")).AsFloat());
    D.FieldByName(S("FZ60")).SetAsFloat(B.FZ60);
    D.FieldByName(S("FZ65")).SetAsFloat(B.FZ65);
    D.FieldByName(S("FZ100")).SetAsFloat(B.FZ100);
}

// Looks the class up in the session's catalogue table, not in the window's tblRV, so the result
// does not depend on the row chosen in grdRVPos. It runs for tblPRV's calculated fields, and the
// share it uses is that of the current voucher.
void TfrmFKPos::tblPRVCalcFields(TDataSet& D)
{
    TTable& Rv = Z.tblRV;
    TabelleOeffnen(Rv);
    const QVariant Nummer = D.FieldByName(S("RVNummer")).Value();
    if (!Nachschlagen(Rv, Nummer, "Nummer").isValid()) {
        // A class the catalogue lacks counts nothing and says so in its row.
        if (!D.FieldByName(S("RVNummer")).AsString().isEmpty())
            D.FieldByName(S("Bezeichnung")).SetAsString(S("Regelversorgung nicht vorhanden !"));
        return;
    }
    const QVariant Zuschuss = Nachschlagen(Rv, Nummer, "Festzuschuss");
    if (!Zuschuss.isValid())
        return;
    const double F = Zuschuss.toDouble();
    D.FieldByName(S("Festzuschuss")).SetAsFloat(F);
    // The unit amount at the share is rounded before the quantity scales it.
    D.FieldByName(S("Summe")).SetAsFloat(FestzuschussZeile(D.FieldByName(S("Menge")).AsFloat(), F, Kassenanteil()));
    D.FieldByName(S("Bezeichnung")).SetValue(Nachschlagen(Rv, Nummer, "Bezeichnung"));
}

// Reference and planning number must equal the bounds of the range, or the new row would fall
// outside what tblPRV shows. The class number is filled in afterwards by the grid or the double
// click.
void TfrmFKPos::tblPRVNewRecord(TDataSet& D)
{
    D.FieldByName(S("Manuell")).SetAsBoolean(true);
    D.FieldByName(S("Referenz")).SetValue(BelegReferenz());
    D.FieldByName(S("PlanungNr")).SetAsInteger(0);
}

// Brings the current row's quantity into the spin box, or 0 when there is no row. The comparison
// adds 1 to both sides because qFuzzyCompare is not usable against zero.
void TfrmFKPos::MengeAnzeigen()
{
    const double Wert = tblPRV.Active() && !tblPRV.IsEmpty() ? tblPRV.FieldByName(S("Menge")).AsFloat() : 0;
    // While the user types, the box already stands for this value in the
    // words typed so far ("2," on the way to "2,5"); writing it back would
    // put "2,00" under the cursor and swallow the next digits.
    if (focusWidget() == speMenge && qFuzzyCompare(1 + speMenge->value(), 1 + Wert))
        return;
    // setValue emits valueChanged before it returns. Without the flag, moving from a row with 2 to
    // one with 3 would write the 3 back and mark that row as manual.
    MengeSetzen = true;
    speMenge->setValue(Wert);
    MengeSetzen = false;
}

void TfrmFKPos::dsPRVDataChange(const TField* Field)
{
    // A field is passed when a single value changed; null stands for a new current row or changed
    // data as a whole, and just that concerns the box and the catalogue.
    if (Field)
        return;
    MengeAnzeigen();
    // Comes after MengeAnzeigen so that the box is renewed in any case. Tag 1 means that the
    // catalogue caused this move or is being refreshed, and following it back would go in a
    // circle.
    if (tblRV.Tag == 1 || !tblPRV.Active() || tblPRV.IsEmpty() || !tblRV.Active())
        return;
    const QString Nummer = tblPRV.FieldByName(S("RVNummer")).AsString();
    if (!tblRV.IsEmpty() && Nummer != tblRV.FieldByName(S("Nummer")).AsString())
        tblRV.FindKey({Nummer});
}

// Moves tblPRV to the voucher's row of the chosen class. If the voucher has none, the failed
// search is simply ignored.
void TfrmFKPos::grdRVPosRowChanged()
{
    if (tblRV.Tag == 1 || !tblRV.Active() || tblRV.IsEmpty() || !tblPRV.Active())
        return;
    tblRV.Tag = 1;
    // Clears the tag on leaving the function, also by an exception.
    struct TZurueck {
        int& Tag;
        ~TZurueck() { Tag = 0; }
    } Zurueck{tblRV.Tag};
    tblPRV.FindKey({BelegReferenz(), 0, tblRV.FieldByName(S("Nummer")).Value()});
}

// Adds one unit of the chosen class: an existing row goes from 2 to 3, say, and a class not yet on
// the voucher gets a new row with 1. Either way the row is marked as manual.
void TfrmFKPos::grdRVPosDblClick()
{
    if (!tblRV.Active() || tblRV.IsEmpty())
        return;
    // Read before tblPRV is moved, so that the key does not depend on where the catalogue cursor
    // stands later.
    const QVariant Nummer = tblRV.FieldByName(S("Nummer")).Value();
    {
        // The tag holds for the inner block alone. ZeigeFestzuschussSumme sets and clears the same
        // tag itself and therefore runs after it.
        tblRV.Tag = 1;
        struct TZurueck {
            int& Tag;
            ~TZurueck() { Tag = 0; }
        } Zurueck{tblRV.Tag};
        // Stores what is still being typed in another row before the search moves the cursor.
        if (InBearbeitung(tblPRV))
            tblPRV.Post();
        if (tblPRV.FindKey({BelegReferenz(), 0, Nummer})) {
            tblPRV.Edit();
            tblPRV.FieldByName(S("Menge")).SetAsFloat(tblPRV.FieldByName(S("Menge")).AsFloat() + 1);
            tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
        } else {
            // Append runs tblPRVNewRecord, which supplies the other two key fields.
            tblPRV.Append();
            tblPRV.FieldByName(S("RVNummer")).SetValue(Nummer);
            tblPRV.FieldByName(S("Menge")).SetAsFloat(1);
            tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
        }
        tblPRV.Post();
    }
    // Keeps grdSummenAfterUpdateField from answering while the total is being renewed.
    grdSummen->Tag = 1;
    ZeigeFestzuschussSumme();
    grdSummen->Tag = 0;
}

// Asks whether the voucher already uses the catalogue row, through tblPRVSuch so that painting
// does not move tblPRV. Its answer is as fresh as the last refresh in ZeigeFestzuschussSumme.
// Where RVZeileHintergrund returns no colour, the grid's own brush stays.
void TfrmFKPos::grdRVPosCalcCellColors(TField*, bool Highlight, TColor&, TColor& ABrush, bool&)
{
    if (!tblPRVSuch.Active() || !tblRV.Active() || tblRV.IsEmpty())
        return;
    const bool Verwendet =
        tblPRVSuch.Lookup(S("Referenz;PlanungNr;RVNummer"),
                          QVariantList{BelegReferenz(), 0, tblRV.FieldByName(S("Nummer")).Value()}, S("RVNummer"))
            .isValid() &&
        !tblPRVSuch.Lookup(S("Referenz;PlanungNr;RVNummer"),
                           QVariantList{BelegReferenz(), 0, tblRV.FieldByName(S("Nummer")).Value()}, S("RVNummer"))
             .isNull();
    if (const std::optional<TColor> Farbe = RVZeileHintergrund(Verwendet, Highlight))
        ABrush = *Farbe;
}

// Red marks the class number and quantity of rows entered or changed by hand.
void TfrmFKPos::grdSummenCalcCellColors(TField* Field, bool, TColor& AFont, TColor&, bool&)
{
    if (!Field || !tblPRV.FieldByName(S("Manuell")).AsBoolean())
        return;
    const QString Name = Field->FieldName().toUpper();
    if (Name == QLatin1String("RVNUMMER") || Name == QLatin1String("MENGE"))
        AFont = clRed;
}

// Handles a finished entry in the grid and, called directly, one from the spin box. Menge and
// RVNummer are the two columns that lead to storing here; others are left to the normal posting of
// the row.
void TfrmFKPos::grdSummenAfterUpdateField(TField* Field)
{
    if (grdSummen->Tag == 1 || !Field)
        return;
    const QString Name = Field->FieldName().toUpper();
    if (Name == QLatin1String("MENGE")) {
        // The spin box arrives with the row already in edit mode, other callers may not.
        if (!InBearbeitung(tblPRV))
            tblPRV.Edit();
        tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
        grdSummen->RefreshCurrentRow();
        // Posting and recalculating could call this method again; the tag ends that at the first
        // line. On an exception it is cleared before the error goes on to the caller, as later
        // entries would otherwise be ignored.
        grdSummen->Tag = 1;
        try {
            tblPRV.Post();
            ZeigeFestzuschussSumme();
        } catch (...) {
            grdSummen->Tag = 0;
            throw;
        }
        grdSummen->Tag = 0;
        return;
    }
    if (Name != QLatin1String("RVNUMMER") || Field->AsString().isEmpty())
        return;
    TTable& Rv = Z.tblRV;
    TabelleOeffnen(Rv);
    // The row's description says "Regelversorgung nicht vorhanden !" by itself.
    if (!Nachschlagen(Rv, Field->Value(), "Nummer").isValid())
        MessageBeep(TBeepKind::Warning);
    // An unknown class number has caused a beep by now but is stored all the same; its row then
    // counts nothing.
    if (!InBearbeitung(tblPRV))
        return;
    grdSummen->Tag = 1;
    try {
        tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
        tblPRV.Post();
    } catch (const Exception&) {
        // A refused Post is told as a class the voucher already has. Cancel takes the row out of
        // edit mode, so that the recalculation below can walk the rows.
        tblPRV.Cancel();
        MessageBeep(TBeepKind::Warning);
        ShowMessage(S("Position bereits vorhanden !"));
    }
    grdSummen->Tag = 0;
    ZeigeFestzuschussSumme();
}

// Marks the row as manual, provided that it is being edited and has both a class number and a
// quantity.
void TfrmFKPos::speMengeChange()
{
    if (!tblPRV.Active() || !InBearbeitung(tblPRV))
        return;
    if (tblPRV.FieldByName(S("RVNummer")).AsString().isEmpty() || tblPRV.FieldByName(S("Menge")).IsNull())
        return;
    tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
}

void TfrmFKPos::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Ctrl+Del counts only with the focus on the rows' grid. The keypad modifier is masked out, so
    // the Del key of the number pad works as well.
    if (focusWidget() != grdSummen || Key != Qt::Key_Delete || (Shift & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    if (!tblPRV.Active())
        return;
    if (tblPRV.State() == dsInsert) {
        // A new row not yet stored is only dropped; deleting after the
        // cancel would take the stored row the cursor returns to.
        tblPRV.Cancel();
        // Zero marks the key as used, so the grid does not act on it again.
        Key = 0;
        grdSummen->Tag = 1;
        ZeigeFestzuschussSumme();
        grdSummen->Tag = 0;
        return;
    }
    if (tblPRV.IsEmpty())
        return;
    // StrgEntf decides from the manual mark and the quantity whether the row stays with quantity 0
    // or is removed. A row set to 0 is marked as manual.
    if (StrgEntf(tblPRV.FieldByName(S("Manuell")).AsBoolean(), tblPRV.FieldByName(S("Menge")).AsFloat()) ==
        TEntfernen::Nullen) {
        if (!InBearbeitung(tblPRV))
            tblPRV.Edit();
        tblPRV.FieldByName(S("Menge")).SetAsFloat(0);
        tblPRV.FieldByName(S("Manuell")).SetAsBoolean(true);
        tblPRV.Post();
    } else {
        // The grid's own Ctrl+Del, which asks nothing.
        if (InBearbeitung(tblPRV))
            tblPRV.Cancel();
        tblPRV.Delete();
    }
    // Without this the grid's own Ctrl+Del would follow and could take the next row as well.
    Key = 0;
    grdSummen->Tag = 1;
    ZeigeFestzuschussSumme();
    grdSummen->Tag = 0;
}
