/*
 * Shows and edits the billing positions of a plan: the practice rows of the session's temporary
 * table on one page, the voucher's laboratory lines on the other, and combined totals below. An
 * edit in the practice grid marks the row, has the session revalue it, posts it and sums again;
 * changes to the whole plan run through Neuberechnen. While code posts rows itself, the grid's Tag
 * stands at 1 and mutes the field handlers. FormActivate enables the pages from the booking's
 * switches, and later steps read that tab state instead of the booking.
 */
#include "costing/TfrmZaPos.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/KostenFensterRegeln.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/os/Format.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The literals hold umlauts as UTF-8 bytes; read as Latin-1, a caption such as "Zähne :" would
// come out garbled.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The format groups thousands and keeps two decimals, so 0 is shown as a zero amount and not as an
// empty text.
QString Betrag(double Wert)
{
    return FormatFloat(S("#,##0.00"), Wert);
}

// Null when there is no main window or its voucher table is closed or empty, so callers must test
// the pointer before reading a field.
TTable* Beleg()
{
    return frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? &frmMain->tblBelege : nullptr;
}

// Falls back to 0 without a voucher, which lets the totals be shown without a check at each call.
double BelegWert(const char* Feld)
{
    TTable* B = Beleg();
    return B ? B->FieldByName(S(Feld)).AsFloat() : 0;
}

// The same value fills the factor of an added row and is handed to the colour rule of the grid, so
// both work from one figure; 0 stands for no parameter row.
double PunktwertPrivat()
{
    if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
        return 0;
    return frmMain->tblParam.FieldByName(S("PunktwertPrivat")).AsFloat();
}

// The hourglass over a recomputation, with pending events let through on
// both ends.
struct TSanduhr {
    TPlanSitzung& Z;
    explicit TSanduhr(TPlanSitzung& S) : Z(S)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Z.NachrichtenVerarbeiten();
    }
    ~TSanduhr()
    {
        QApplication::restoreOverrideCursor();
        // The destructor may run while an exception is already unwinding, and it is noexcept by
        // default: an error from a pending event that escaped here would end the program.
        try {
            Z.NachrichtenVerarbeiten();
        } catch (...) {
        }
    }
};

// Enables the controls again on every way out, exceptions included. ZeigeSummen takes its own
// guard while PlanungUmstellen still holds one on the same table, so the disable and enable calls
// have to nest.
struct TSteuerungAus {
    TDataSet& T;
    explicit TSteuerungAus(TDataSet& D) : T(D) { T.DisableControls(); }
    ~TSteuerungAus() { T.EnableControls(); }
};

// Goes back to 0 and not to the former value. Two of these on the same Tag must therefore not be
// nested, as the inner one would lift the mute too early.
struct TTagSetzen {
    int& Tag;
    explicit TTagSetzen(int& T) : Tag(T) { Tag = 1; }
    ~TTagSetzen() { Tag = 0; }
};

}  // namespace

TfrmZaPos::TfrmZaPos(TPlanSitzung& Sitzung, QWidget* Owner) : TForm(Owner), Z(Sitzung)
{
    setWindowTitle(S("Abrechnungspositionen"));
    HelpContext = 27;
    SetKeyPreview(true);
    // Verbinden hooks handlers onto the widgets that Aufbauen creates, so this order is fixed.
    Aufbauen();
    Verbinden();
    // Held as a function object so the search can be exchanged. cbZaArtikelCustomDlg takes a
    // result of 1 as a choice and anything else as none.
    ZaArtikelSuche = [this](TTable& Tabelle, int Liste) {
        TdlgZaArtikelSuchen Suche(this);
        return Suche.ShowSearch(Tabelle, Liste, QString(), 1);
    };
    {
        // The box shows the booking's choice; its Tag keeps this from counting.
        const TField* W = Z.tblBuchung.Active() ? Z.tblBuchung.FindField(S("Wahlpos")) : nullptr;
        // setChecked does not emit clicked, the signal chbWahlPosClick is connected to, so showing
        // the stored choice starts no recomputation.
        chbWahlPos->setChecked(W && W->AsBoolean());
    }
}

TfrmZaPos::~TfrmZaPos() = default;

void TfrmZaPos::Aufbauen()
{
    auto* Haupt = new QVBoxLayout(this);
    auto* Oben = new QHBoxLayout();
    Haupt->addLayout(Oben, 1);
    PageControl1 = new QTabWidget(this);
    Oben->addWidget(PageControl1, 1);
    tshPraxis = new QWidget();
    tshLabor = new QWidget();
    PageControl1->addTab(tshPraxis, S("Praxis"));
    PageControl1->addTab(tshLabor, S("Labor"));

    auto* Praxis = new QVBoxLayout(tshPraxis);
    // Shares its data source with the grid below, so a number typed here lands in the grid's
    // current row.
    cbZaArtikel = new T_DBEditButton(tshPraxis);
    cbZaArtikel->SetDataSource(&Z.dsTZaPos);
    cbZaArtikel->SetDataField(S("Nummer"));
    cbZaArtikel->setObjectName(S("cbZaArtikel"));
    Praxis->addWidget(cbZaArtikel);
    grdSummen = new TDBGrid(tshPraxis);
    grdSummen->setObjectName(S("grdSummen"));
    grdSummen->SetDataSource(&Z.dsTZaPos);
    // Nummer, Menge and Faktor are the columns grdSummenAfterUpdateField reacts to. The field
    // names here are also the keys under which ZeigeSummen sets the footers.
    grdSummen->SetSelected({S("Nummer\t8\tNummer"), S("Bezeichnung\t45\tBezeichnung\tT"), S("Menge\t7\tMenge"),
                            S("Faktor\t8\tFaktor"), S("WertKasse\t8\tKasse\tT"), S("WertPrivat\t8\tPrivat\tT"),
                            S("Gesamt\t10\tBetrag\tT")});
    Praxis->addWidget(grdSummen, 1);

    auto* Labor = new QVBoxLayout(tshLabor);
    grdLaborSummen = new TDBGrid(tshLabor);
    grdLaborSummen->setObjectName(S("grdLaborSummen"));
    // Without a main window the laboratory grid stays unbound, and ZeigeLaborSummen then shows a
    // total of 0.
    if (frmMain)
        grdLaborSummen->SetDataSource(&frmMain->dsBTZeilen);
    grdLaborSummen->SetReadOnly(true);
    grdLaborSummen->SetRowSelect(true);
    grdLaborSummen->SetSelected({S("LNummer\t8\tNummer"), S("Bezeichnung\t59\tBezeichnung"), S("Menge\t9\tMenge"),
                                 S("Preis\t9\tE-Preis"), S("GPreis\t9\tG-Preis")});
    Labor->addWidget(grdLaborSummen, 1);

    auto* Knoepfe = new QVBoxLayout();
    Oben->addLayout(Knoepfe);
    btnOK = new QPushButton(S("OK"), this);
    btnCancel = new QPushButton(S("Abbrechen"), this);
    btnHelp = new QPushButton(S("&Hilfe"), this);
    btnOK->setDefault(true);
    for (QPushButton* K : {btnOK, btnCancel, btnHelp})
        Knoepfe->addWidget(K);
    Knoepfe->addSpacing(12);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(S("Bitte die ermittelten Positionen auf\nRichtigkeit und Vollständigkeit\n"
                          "prüfen und ggf. bearbeiten !\n\nSiehe ==>"));
    QFont Fett = Memo1->font();
    Fett.setBold(true);
    Memo1->setFont(Fett);
    Memo1->setFixedWidth(220);
    Knoepfe->addWidget(Memo1, 1);

    auto* Unten = new QHBoxLayout();
    Haupt->addLayout(Unten);
    Label1 = new QLabel(S("Zähne :"), this);
    edZaehne = new T_DBEdit(this);
    edZaehne->SetDataSource(&Z.dsTZaPos);
    edZaehne->SetDataField(S("Zaehne"));
    // The costing run fills the teeth from the plan records, and the stored
    // practice lines keep none: typed teeth would be lost unseen.
    edZaehne->SetReadOnly(true);
    chbWahlPos = new QCheckBox(S("Wahl"), this);
    chbWahlPos->setToolTip(S("Zusatzleistungen (Wahlpositionen)"));
    chbWahlPos->setStatusTip(S("Klicken Sie hier, um sonstige Zusatzleistungen auswählen zu können!"));
    btnBearbeiten = new QPushButton(S("&Bearbeiten..."), this);
    btnBearbeiten->setStatusTip(S("gesamte Planung anzeigen und bearbeiten"));
    btnDrucken = new QPushButton(S("&Drucken"), this);
    btnDrucken->setStatusTip(S("Praxis-Kalkulation drucken"));
    Unten->addWidget(Label1);
    Unten->addWidget(edZaehne, 1);
    Unten->addWidget(chbWahlPos);
    Unten->addWidget(btnBearbeiten);
    Unten->addWidget(btnDrucken);

    pnlSummen = new QFrame(this);
    pnlSummen->setFrameShape(QFrame::StyledPanel);
    auto* Summen = new QGridLayout(pnlSummen);
    // Puts a title in row 0 and its amount in row 1 of the same column; the amount label is
    // returned, since the totals are written into it later.
    auto Wert = [this, Summen](const char* Text, int Spalte, bool Dick) {
        auto* Titel = new QLabel(S(Text), pnlSummen);
        auto* L = new QLabel(pnlSummen);
        L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        L->setMinimumWidth(100);
        if (Dick) {
            QFont F = L->font();
            F.setBold(true);
            L->setFont(F);
            Titel->setFont(F);
        }
        Summen->addWidget(Titel, 0, Spalte);
        Summen->addWidget(L, 1, Spalte);
        return L;
    };
    // The laboratory page hides the practice page's own controls; their room
    // stays, so the buttons beside and below the pages keep their places.
    for (QWidget* W : std::initializer_list<QWidget*>{Label1, edZaehne, Memo1, chbWahlPos}) {
        QSizePolicy Platz = W->sizePolicy();
        Platz.setRetainSizeWhenHidden(true);
        W->setSizePolicy(Platz);
    }
    pnlSumme = Wert("Gesamtsumme Brutto", 0, false);
    pnlFZ = Wert("Festzuschüsse", 1, false);
    pnlPatanteil = Wert("Patientenanteil", 2, true);
    Haupt->addWidget(pnlSummen);
    resize(1040, 520);
}

void TfrmZaPos::Verbinden()
{
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    // This also fires when FormActivate switches pages by code, so the visibility of the practice
    // controls follows there too.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { AtControlEdge([this] { PageControl1Change(); }); });
    connect(chbWahlPos, &QCheckBox::clicked, this, [this] { AtControlEdge([this] { chbWahlPosClick(); }); });
    connect(btnBearbeiten, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnBearbeitenClick(); }); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(true); }); });
    grdSummen->AfterUpdateField = [this](QObject*, TField* Field) { grdSummenAfterUpdateField(Field); };
    grdSummen->OnCalcCellColors = [this](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor& ABrush,
                                         bool& Bold) { grdSummenCalcCellColors(Field, Highlight, AFont, ABrush, Bold); };
    // Only Ctrl is carried over, because grdSummenKeyUp tests no other modifier.
    grdSummen->OnKeyUp = [this](QObject*, int& Key, TShiftState Shift) {
        Qt::KeyboardModifiers M;
        if (Shift & ssCtrl)
            M |= Qt::ControlModifier;
        AtControlEdge([&] { grdSummenKeyUp(Key, M); });
    };
    cbZaArtikel->OnButtonClick = [this](QObject*) { AtControlEdge([this] { cbZaArtikelCustomDlg(); }); };
    cbZaArtikel->AfterUpdateField = [this](QObject*) {
        AtControlEdge([this] { cbZaArtikelAfterUpdateField(cbZaArtikel->Field()); });
    };
    // Numbers are typed in capitals.
    connect(cbZaArtikel, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (Text != Text.toUpper()) {
            // setText moves the cursor to the end, so its place is kept: a "b" typed between "A"
            // and "C" becomes "ABC" with the cursor still behind the B. setText does not emit
            // textEdited, so this does not call itself.
            const int Pos = cbZaArtikel->cursorPosition();
            cbZaArtikel->setText(Text.toUpper());
            cbZaArtikel->setCursorPosition(Pos);
        }
    });
}

// A closed table, an empty booking, a missing field and a false value all count as off.
bool TfrmZaPos::BuchungsSchalter(const char* Feld) const
{
    const TField* F = Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty() ? Z.tblBuchung.FindField(S(Feld)) : nullptr;
    return F && F->AsBoolean();
}

// Reads what FormActivate set from the booking. Before that has run, both pages count as active,
// since Qt adds tabs enabled.
bool TfrmZaPos::PraxisAktiv() const
{
    return PageControl1->isTabEnabled(0);
}

bool TfrmZaPos::LaborAktiv() const
{
    return PageControl1->isTabEnabled(1);
}

// ---------------------------------------------------------------------------
// Totals

void TfrmZaPos::ZeigeSummen()
{
    TTempTable& T = Z.tblTZaPos;
    if (!T.Active())
        return;
    TZaPosSummen Summen;
    {
        // The inner block ends before the combined totals are written, so the controls are live
        // again by then.
        TSteuerungAus Aus(T);
        // Summing and First move the cursor, so the user's row is remembered. If that row is gone
        // afterwards, the cursor stays on the first one.
        const TBookmark Zeile = T.IsEmpty() ? TBookmark() : T.GetBookmark();
        Summen = ZaPosSummieren(T);
        grdSummen->SetColumnFooter(S("Gesamt"), Betrag(Summen.Gesamt()));
        grdSummen->SetColumnFooter(S("WertKasse"), Betrag(Summen.Kasse));
        grdSummen->SetColumnFooter(S("WertPrivat"), Betrag(Summen.Privat));
        // The footer under Menge carries the word "Gesamt" as the caption of the sums beside it,
        // not a total of the quantities; the one under Faktor shows the voucher's point value with
        // four decimals.
        grdSummen->SetColumnFooter(S("Menge"), S("Gesamt"));
        grdSummen->SetColumnFooter(S("Faktor"), FormatFloat(S("#,##0.0000"), BelegWert("Punktwert")));
        T.First();
        if (PageControl1->currentWidget() == tshPraxis)
            grdSummen->setFocus();
        if (T.BookmarkValid(Zeile))
            T.GotoBookmark(Zeile);
    }
    // Kept in a member because ZeigeGesamtsummen adds it to the laboratory total, which is worked
    // out separately.
    PraxisGesamt = Summen.Gesamt();
    ZeigeGesamtsummen();
}

void TfrmZaPos::ZeigeLaborSummen()
{
    // The laboratory total is the voucher's own gross total, so that lines
    // the voucher does not charge ("Kulanz", "Reklamation"), its discount and
    // its VAT per block count here as they count in the plan's amounts.
    const double Satz = BelegWert("MwSt_Satz");
    if (frmMain) {
        TSteuerungAus Aus(frmMain->tblBTZeilen);
        LaborGesamt = VoucherBrutto();
        if (frmMain->tblBTZeilen.Active())
            frmMain->tblBTZeilen.First();
    } else {
        LaborGesamt = 0;
    }
    // The rate appears in the caption only. It is not applied to LaborGesamt, which is already a
    // gross amount.
    grdLaborSummen->SetColumnFooter(S("Bezeichnung"), S("Laborsumme incl. ") + Betrag(Satz) + S("% MwSt."));
    grdLaborSummen->SetColumnFooter(S("GPreis"), Betrag(LaborGesamt));
    if (PageControl1->currentWidget() == tshLabor)
        grdLaborSummen->setFocus();
}

double TfrmZaPos::VoucherBrutto()
{
    // The laboratory totals alone: they leave the practice positions, their
    // filter and the plan sums as they are.
    return Z.BelegSummenBerechnen().GesamtBrutto;
}

void TfrmZaPos::ZeigeGesamtsummen()
{
    // isHidden tells whether the panel itself was switched off, as FormActivate does unless both
    // pages are in use. A test with isVisible would also fail while the window around it is not
    // yet on screen.
    if (pnlSummen->isHidden())
        return;
    const double Zeilen = FestzuschussZeilenSumme(Z);
    // The allowance is worked out once and used twice, as the shown amount and as the deduction in
    // the patient's share, so the two labels cannot disagree.
    const double F = FestzuschussAnteil(Zeilen, BelegWert("PatAnteil"));
    // With 800.00 from the laboratory and 450.50 from the practice, this shows 1250.50, before any
    // allowance.
    pnlSumme->setText(Betrag(LaborGesamt + PraxisGesamt) + QLatin1Char(' '));
    pnlFZ->setText(Betrag(F) + QLatin1Char(' '));
    pnlPatanteil->setText(Betrag(PatientenAnteil(LaborGesamt, PraxisGesamt, F)) + QLatin1Char(' '));
}

// ---------------------------------------------------------------------------
// Form events

void TfrmZaPos::FormShow()
{
    // The display order lasts as long as the window is open; FormClose puts the primary index
    // back.
    Z.tblTZaPos.SetIndexFieldNames(ZaPosAnzeigeIndex);
    chbWahlPosTag = 0;
}

void TfrmZaPos::FormActivate()
{
    const bool Praxis = BuchungsSchalter("Praxis");
    const bool Labor = BuchungsSchalter("Labor");
    PageControl1->setTabEnabled(0, Praxis);
    PageControl1->setTabEnabled(1, Labor);
    pnlSummen->setVisible(Praxis && Labor);
    // The laboratory comes first because ZeigeSummen also writes the combined totals and needs
    // LaborGesamt for them. It also means that the practice page ends up in front when both are
    // active.
    if (Labor) {
        PageControl1->setCurrentWidget(tshLabor);
        grdLaborSummen->SetFooterVisible(true);
        grdLaborSummen->setFocus();
        ZeigeLaborSummen();
    }
    if (Praxis) {
        PageControl1->setCurrentWidget(tshPraxis);
        grdSummen->SetFooterVisible(true);
        grdSummen->setFocus();
        ZeigeSummen();
    }
    PageControl1->setTabVisible(0, Praxis);
    PageControl1->setTabVisible(1, Labor);
}

void TfrmZaPos::FormClose(TCloseAction&)
{
    // The table belongs to the session and outlives the window, so it must not be left in display
    // order.
    Z.tblTZaPos.SetIndexFieldNames(ZaPosPrimaerIndex);
}

void TfrmZaPos::PageControl1Change()
{
    const bool Praxis = PageControl1->currentWidget() == tshPraxis;
    for (QWidget* W : std::initializer_list<QWidget*>{Label1, edZaehne, Memo1, chbWahlPos})
        W->setVisible(Praxis);
    btnDrucken->setStatusTip(Praxis ? S("Praxis-Kalkulation drucken") : S("Labor-Kalkulation drucken"));
}

void TfrmZaPos::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The keypad flag is masked out so that Ctrl+Del on the number pad counts too; Ctrl+Shift+Del
    // does not match. Clearing Key further down marks the press as used up.
    if (Key != Qt::Key_Delete || (Shift & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    TTempTable& T = Z.tblTZaPos;
    if (!T.Active())
        return;
    if (T.State() == dsInsert) {
        // A new row not yet stored is only dropped; deleting after the
        // cancel would take the stored row the cursor returns to.
        QWidget* Fokus = QApplication::focusWidget();
        if (Fokus != grdSummen && !grdSummen->isAncestorOf(Fokus))
            return;
        T.Cancel();
        Key = 0;
        SummenMitTag();
        return;
    }
    if (T.IsEmpty())
        return;
    // StrgEntf decides from the origin and the quantity of the row. On Nullen the row stays in the
    // table with quantity 0 and is marked Changed. This branch has no focus test, so unlike the
    // two that remove a row it also acts from other controls of the window.
    if (StrgEntf(T.FieldByName(S("Manuell")).AsBoolean(), T.FieldByName(S("Menge")).AsFloat()) == TEntfernen::Nullen) {
        if (!InBearbeitung(T))
            T.Edit();
        T.FieldByName(S("Menge")).SetAsFloat(0);
        T.FieldByName(S("Changed")).SetAsBoolean(true);
        T.Post();
        Key = 0;
        Z.PraxisPositionBewerten();
        {
            TTagSetzen Tag(grdSummen->Tag);
            // The revaluation may leave the row in edit, so it is posted once more, with the Tag
            // up to keep the grid's field handler out.
            if (InBearbeitung(T))
                T.Post();
            grdSummen->RefreshCurrentRow();
            ZeigeSummen();
        }
        return;
    }
    // A manual row, or one already at 0, goes as the grid's own Ctrl+Del
    // takes it: without a question, and only where the grid has the key; in
    // any other control the key is that control's.
    QWidget* Fokus = QApplication::focusWidget();
    if (Fokus != grdSummen && !grdSummen->isAncestorOf(Fokus))
        return;
    // An unsaved edit of a row about to be deleted is dropped first.
    if (InBearbeitung(T))
        T.Cancel();
    T.Delete();
    Key = 0;
    SummenMitTag();
}

void TfrmZaPos::grdSummenKeyUp(int& Key, Qt::KeyboardModifiers Shift)
{
    // Sums on release of the key, when whatever the press did to the rows is done.
    if (Key == Qt::Key_Delete && (Shift & Qt::ControlModifier))
        SummenMitTag();
}

void TfrmZaPos::SummenMitTag()
{
    // ZeigeSummen moves the cursor and the focus; the raised Tag makes the field handlers return
    // at once if that sets them off.
    TTagSetzen Tag(grdSummen->Tag);
    ZeigeSummen();
}

// ---------------------------------------------------------------------------
// Recomputing the plan

void TfrmZaPos::Neuberechnen(bool SummenImmer)
{
    TTempTable& T = Z.tblTZaPos;
    // The recomputation runs on the whole table in primary order, so display index and filter are
    // taken off first. Both must come back on every path below.
    T.SetIndexFieldNames(ZaPosPrimaerIndex);
    T.SetFiltered(false);
    // Tells the session to keep the positions during the run. It has to be cleared on failure as
    // well, or it would still hold for later runs.
    Z.PositionenBehalten = true;
    try {
        Z.LaborPositionenBerechnen();
        if (LaborAktiv())
            Z.BelegZeilenBauen();
    } catch (...) {
        // Puts flag, order and filter back before passing the error on; otherwise the open window
        // would go on showing unfiltered rows in primary order.
        Z.PositionenBehalten = false;
        T.SetIndexFieldNames(ZaPosAnzeigeIndex);
        T.SetFiltered(true);
        throw;
    }
    Z.PositionenBehalten = false;
    T.SetIndexFieldNames(ZaPosAnzeigeIndex);
    T.SetFiltered(true);
    // The planning window passes true to have the practice sums renewed even with that page
    // disabled; a change of the option box passes false.
    if (SummenImmer || PraxisAktiv())
        ZeigeSummen();
    if (LaborAktiv())
        ZeigeLaborSummen();
}

void TfrmZaPos::PlanungUmstellen(int Modus)
{
    // Locals are destroyed in reverse order: the grid is enabled again first, and only then does
    // the hourglass go and pending events are let through.
    TSanduhr Uhr(Z);
    TSteuerungAus Aus(Z.tblTZaPos);
    // Only 3 alters the plan, with the state of the box handed over inverted; any other value just
    // recomputes.
    if (Modus == 3)
        Z.PlanWahlSetzen(false, false, true, !chbWahlPos->isChecked(), true);
    Neuberechnen(false);
}

void TfrmZaPos::chbWahlPosClick()
{
    if (chbWahlPosTag == 1)
        return;
    // With no planning rows the click ends here, so the booking's Wahlpos field is not written
    // either.
    TTable& P = Z.tblPlanung;
    if (!P.Active() || P.IsEmpty())
        return;
    PlanungUmstellen(3);
    TTable& B = Z.tblBuchung;
    // Written after the recomputation, and only if it differs, so that an equal value does not put
    // the booking into edit. The change is left unposted.
    if (B.Active() && !B.IsEmpty() && B.FieldByName(S("Wahlpos")).AsBoolean() != chbWahlPos->isChecked()) {
        if (!InBearbeitung(B))
            B.Edit();
        B.FieldByName(S("Wahlpos")).SetAsBoolean(chbWahlPos->isChecked());
    }
}

void TfrmZaPos::btnBearbeitenClick()
{
    TTable& B = Z.tblBuchung;
    // Pending booking changes are stored before the planning window opens, and the row then goes
    // back into edit, the state the rest of the program left it in.
    if (InBearbeitung(B)) {
        B.Post();
        B.Edit();
    }
    {
        // The block destroys the dialog before the hourglass appears and the recomputation starts.
        std::unique_ptr<TPlanDialog> Dialog = Z.Dialoge.Erzeugen(S("TdlgZahnPlanung"));
        Z.Dialoge.Aufrufe << S("TdlgZahnPlanung");
        if (Z.tblPlanung.Active())
            Z.tblPlanung.Refresh();
        // The factory returns the general dialog type. If it is not a planning dialog, it is still
        // shown, but without the presets and without the filter reset afterwards.
        auto* Planung = dynamic_cast<TZahnPlanungDialog*>(Dialog.get());
        if (Planung) {
            TZahnPlanungVorgaben V;
            V.PraxisSichtbar = BuchungsSchalter("Praxis");
            V.Caption = S("gesamte Planung");
            Planung->Vorbereiten(V);
        }
        Dialog->ShowModal();
        if (Planung)
            Planung->FilterAus();
    }
    TSanduhr Uhr(Z);
    TSteuerungAus Aus(Z.tblTZaPos);
    Neuberechnen(true);
}

void TfrmZaPos::btnDruckenClick(bool DruckKnopf)
{
    // Restores the printer setting on every way out, early returns and exceptions included, so a
    // printer picked in the dialog holds for this one print.
    struct TDruckerZurueck {
        int Wert;
        ~TDruckerZurueck() { Settings.Drucker[0] = Wert; }
    } Zurueck{Settings.Drucker[0]};
    int Kopien = 1;
    if (DruckKnopf) {
        if (!PrinterDialog)
            return;
        // The dialog counts printers from 0, the settings from 1: a stored 3 selects index 2, and
        // picking index 4 is written back as 5.
        PrinterDialog->SetIndex(Zurueck.Wert - 1);
        PrinterDialog->SetCopies(Settings.DruckAnzahl[0]);
        if (!DruckerDialogZeigen())
            return;
        Settings.Drucker[0] = PrinterDialog->Index() + 1;
        Kopien = PrinterDialog->Copies();
        SendeModus = false;
    } else {
        SendeModus = true;
        // Outside the button the dialog is not shown; its current number of copies is used, or 1
        // if there is no dialog.
        if (PrinterDialog)
            Kopien = PrinterDialog->Copies();
    }
    // Keeps the flag raised just for the print call and lowers it even if printing throws.
    struct TDirekt {
        bool& F;
        explicit TDirekt(bool& B) : F(B) { F = true; }
        ~TDirekt() { F = false; }
    } Direkt{Z.PraxisDruckDirekt};
    // The page in front decides which calculation is printed, whichever way the method was called.
    if (PageControl1->currentWidget() == tshPraxis)
        Z.PraxisKalkulationDrucken(Kopien);
    else
        Z.LaborKalkulationDrucken(Kopien);
}

// ---------------------------------------------------------------------------
// The practice grid

void TfrmZaPos::grdSummenAfterUpdateField(TField* Field)
{
    // Returns while code is posting a row or running the sums, since those steps could otherwise
    // lead back here.
    if (grdSummen->Tag == 1 || !Field)
        return;
    TTempTable& T = Z.tblTZaPos;
    const QString Name = Field->FieldName().toUpper();
    if (Name == QLatin1String("NUMMER")) {
        cbZaArtikelAfterUpdateField(Field);
        return;
    }
    if (Name != QLatin1String("FAKTOR") && Name != QLatin1String("MENGE"))
        return;
    if (!InBearbeitung(T))
        T.Edit();
    // A quantity changed from 1 to 3 runs through here: the row is marked Changed, revalued with
    // 3, redrawn, posted and summed. The Tag goes up before Post, so the post cannot start a
    // second round.
    T.FieldByName(S("Changed")).SetAsBoolean(true);
    Z.PraxisPositionBewerten();
    grdSummen->RefreshCurrentRow();
    TTagSetzen Tag(grdSummen->Tag);
    if (InBearbeitung(T))
        T.Post();
    ZeigeSummen();
}

void TfrmZaPos::grdSummenCalcCellColors(TField* Field, bool, TColor& AFont, TColor&, bool&)
{
    if (!Field)
        return;
    TTempTable& T = Z.tblTZaPos;
    TZaPosZeile Zeile;
    Zeile.KoTr = T.FieldByName(S("KoTr")).AsInteger();
    const TField& Faktor = T.FieldByName(S("Faktor"));
    // A null factor is not turned into 0: Zeile keeps its initial value, so the colour rule is not
    // given a factor the row does not have.
    if (!Faktor.IsNull())
        Zeile.Faktor = Faktor.AsFloat();
    Zeile.Manuell = T.FieldByName(S("Manuell")).AsBoolean();
    Zeile.Changed = T.FieldByName(S("Changed")).AsBoolean();
    if (ZaPosZelleRot(Field->FieldName(), Zeile, PunktwertPrivat()))
        AFont = clRed;
}

// ---------------------------------------------------------------------------
// Adding a service

bool TfrmZaPos::PraxisKostentraegerPrivat() const
{
    if (!GzsDB || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return false;
    TTable& K = GzsDB->tblKoTrPraxis;
    TOffen Offen(K);
    const QVariant Privat = K.Lookup(S("Counter"), Z.tblBuchung.FieldByName(S("KoTrPraxis")).Value(), S("Privat"));
    // A payer that Lookup does not find yields an invalid value and counts as not private.
    return Privat.isValid() && Privat.toBool();
}

void TfrmZaPos::ZeileFuellen(TTable& A, int Liste, int KoTr, bool MitTag)
{
    TTempTable& T = Z.tblTZaPos;
    // A row in edit or insert is filled as it stands. Otherwise the current row is overwritten,
    // and a new one is appended only if the table is empty.
    if (!InBearbeitung(T)) {
        if (T.IsEmpty())
            T.Append();
        else
            T.Edit();
    }
    // Fields the table lacks are skipped, as are calculated ones, which take no assigned value.
    auto Setze = [&T](const char* Feld, const QVariant& Wert) {
        TField* F = T.FindField(S(Feld));
        if (F && !F->Calculated())
            F->SetValue(Wert);
    };
    auto Artikel = [&A](const char* Feld) {
        const TField* F = A.FindField(S(Feld));
        return F ? F->Value() : QVariant();
    };
    // Raises the table's Tag while the fields are set, if the caller asks for it: the search does,
    // the typed number does not. The destructor lowers it even if an assignment throws.
    struct TTabellenTag {
        TDataSet& D;
        bool An;
        TTabellenTag(TDataSet& T, bool B) : D(T), An(B)
        {
            if (An)
                D.Tag = 1;
        }
        ~TTabellenTag()
        {
            if (An)
                D.Tag = 0;
        }
    } Tag{T, MitTag};
    const int Kenner = A.FieldByName(S("Kenner")).AsInteger();
    Setze("Nummer", Artikel("Nummer"));
    Setze("Liste", Liste);
    Setze("Bezeichnung", Artikel("Bezeichnung"));
    Setze("KoTr", KoTr);
    Setze("PreisGruppe", 0);
    Setze("Punkte", Artikel("Preis0"));
    Setze("Zusatz", Artikel("Zusatz"));
    Setze("Begruendung", Artikel("Begruendung"));
    // The quantity starts again at 1, even when an existing row with a higher one is being
    // replaced.
    Setze("Menge", 1);
    // Articles with Kenner 1 get no factor at all, others the private point value: at 0.06, Kenner
    // 1 leaves the field null and Kenner 2 stores 0.06.
    Setze("Faktor", Kenner == 1 ? QVariant() : QVariant(PunktwertPrivat()));
    Setze("Manuell", true);
    Setze("PlanungNr", Z.tblBuchung.FieldByName(S("PlanungNr")).Value());
    Setze("Kenner", Kenner);
}

bool TfrmZaPos::ZeilePosten()
{
    TTempTable& T = Z.tblTZaPos;
    // Nothing pending counts as success, so callers report a duplicate only when there was a row
    // to refuse.
    if (!InBearbeitung(T))
        return true;
    // The positions are told apart by a counter, so the engine never
    // refuses a second row of the same service: the key without the
    // counter is checked here, as the window promises.
    const bool Neu = T.State() == dsInsert;
    // The pending values are copied out because the row is cancelled before the scan and rebuilt
    // afterwards. Counter is left out, so an edited row keeps its own and a new one is not given a
    // value here.
    QList<std::pair<TField*, QVariant>> Werte;
    for (int i = 0; i < T.FieldCount(); ++i) {
        TField& F = T.Fields(i);
        if (!F.Calculated() && F.FieldName().compare(S("Counter"), Qt::CaseInsensitive) != 0)
            Werte << std::pair<TField*, QVariant>{&F, F.Value()};
    }
    const QVariant Counter = Neu ? QVariant() : T.FieldByName(S("Counter")).Value();
    QStringList Schluessel;
    for (const char* Feld : {"PlanungNr", "Liste", "Nummer", "KoTr", "Manuell", "Abdingung"})
        Schluessel << T.FieldByName(S(Feld)).AsString();
    // The scan moves the cursor, so the pending row must be out of the way first; it would
    // otherwise also be in danger of being compared with itself.
    T.Cancel();
    bool Doppelt = false;
    {
        TSteuerungAus Aus(T);
        const TBookmark Zeile = T.IsEmpty() ? TBookmark() : T.GetBookmark();
        const bool Gefiltert = T.Filtered();
        // Without the filter, rows the grid does not show are compared too.
        T.SetFiltered(false);
        for (T.First(); !T.Eof() && !Doppelt; T.Next()) {
            // An edited row is still in the table in its stored form and is recognised by its
            // Counter, or it would be its own duplicate.
            if (!Neu && T.FieldByName(S("Counter")).Value() == Counter)
                continue;
            bool Gleich = true;
            int i = 0;
            // The names must stand in the same order as in the list that filled Schluessel, since
            // i runs along both. The same number counts as a duplicate only if all six agree: a
            // manual row beside an otherwise equal one with Manuell false passes.
            for (const char* Feld : {"PlanungNr", "Liste", "Nummer", "KoTr", "Manuell", "Abdingung"})
                Gleich = Gleich && T.FieldByName(S(Feld)).AsString() == Schluessel[i++];
            Doppelt = Gleich;
        }
        T.SetFiltered(Gefiltert);
        // For an edited row this is more than comfort: the Edit below acts on the current row, so
        // the cursor has to be back on it.
        if (T.BookmarkValid(Zeile))
            T.GotoBookmark(Zeile);
    }
    // The entry is already cancelled at this point, so a refused new row is gone and a refused
    // edit leaves the stored row as it was.
    if (Doppelt)
        return false;
    if (Neu)
        T.Append();
    else
        T.Edit();
    T.Tag = 1;
    try {
        for (const auto& [F, Wert] : Werte)
            F->SetValue(Wert);
    } catch (...) {
        // The row is still in edit when the error leaves here; both callers cancel it in their
        // handlers.
        T.Tag = 0;
        throw;
    }
    T.Tag = 0;
    T.Post();
    return true;
}

void TfrmZaPos::cbZaArtikelCustomDlg()
{
    if (grdSummen->Tag == 1 || !GzsDB)
        return;
    TTempTable& T = Z.tblTZaPos;
    try {
        const bool Privat = PraxisKostentraegerPrivat();
        TTable& A = GzsDB->tblZaArtikel;
        TabelleOeffnen(A);
        // The search starts in list 0 for a private payer and in list 1 otherwise.
        if (!ZaArtikelSuche || ZaArtikelSuche(A, Privat ? 0 : 1) != 1)
            return;
        const int Liste = A.FieldByName(S("Liste")).AsInteger();
        // Three states are kept apart: private, not private, and empty when the price list has no
        // entry or no value. ZaArtikelKoTr gets that difference instead of a plain false.
        std::optional<bool> ListePrivat;
        TTable& Listen = GzsDB->tblPraxisPreislisten;
        {
            TOffen Offen(Listen);
            const QVariant P = Listen.Lookup(S("Counter"), Liste, S("Privat"));
            if (P.isValid() && !P.isNull())
                ListePrivat = P.toBool();
        }
        ZeileFuellen(A, Liste, ZaArtikelKoTr(Liste, ListePrivat), true);
        Z.PraxisPositionBewerten();
        bool Gepostet = true;
        {
            // The Tag is up just for the posting; the row is redrawn and summed after it is down
            // again.
            TTagSetzen Tag(grdSummen->Tag);
            Gepostet = ZeilePosten();
        }
        if (!Gepostet) {
            // A second row of the same service would vanish unseen; the
            // typed way says why, and so does the search.
            MessageBeep(TBeepKind::Warning);
            ShowMessage(S("Position bereits vorhanden !"));
        }
        grdSummen->RefreshCurrentRow();
        ZeigeSummen();
    } catch (const Exception& E) {
        // Whatever failed, no half-filled row may stay pending and the table's Tag must not stay
        // raised.
        if (InBearbeitung(T))
            T.Cancel();
        T.Tag = 0;
        ShowMessage(QString::fromUtf8(E.what()));
    }
}

void TfrmZaPos::cbZaArtikelAfterUpdateField(TField* Field)
{
    if (!Field || grdSummen->Tag == 1 || Field->FieldName().compare(S("Nummer"), Qt::CaseInsensitive) != 0 || !GzsDB)
        return;
    TTempTable& T = Z.tblTZaPos;
    const QString Nummer = Field->AsString();
    TTable& A = GzsDB->tblZaArtikel;
    // FindKey matches its values against the current order, so list and number must lead it, in
    // that order.
    TOrdnung Ordnung(A, S("Liste;Nummer"));
    const int L = PraxisKostentraegerPrivat() ? 0 : 1;
    int Liste = L;
    // The payer's own list is tried first, then the other one: for a private payer list 0, then 1
    // - 0 = 1; for the rest list 1, then 0.
    bool Gefunden = A.FindKey({L, Nummer});
    if (!Gefunden) {
        Liste = 1 - L;
        Gefunden = A.FindKey({Liste, Nummer});
    }
    if (!Gefunden) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(S("Nummer nicht gefunden !"));
        grdSummen->setFocus();
        if (!InBearbeitung(T))
            T.Edit();
        // The unknown number is cleared and the row stays in edit, so another one can be typed
        // straight away. Nothing is revalued or posted.
        T.FieldByName(S("Nummer")).SetAsString(QString());
        grdSummen->RefreshCurrentRow();
        return;
    }
    // An article of list 0 gets KoTr 2, one of any other list 0. The search path asks
    // ZaArtikelKoTr for this instead.
    ZeileFuellen(A, Liste, A.FieldByName(S("Liste")).AsInteger() == 0 ? 2 : 0, false);
    Z.PraxisPositionBewerten();
    grdSummen->RefreshCurrentRow();
    // Starts as false so that a post ending in an exception is treated as not done, and the sums
    // are left alone.
    bool Gepostet = false;
    try {
        TTagSetzen Tag(grdSummen->Tag);
        Gepostet = ZeilePosten();
    } catch (const Exception&) {
        if (InBearbeitung(T))
            T.Cancel();
    }
    if (!Gepostet) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(S("Position bereits vorhanden !"));
        return;
    }
    ZeigeSummen();
}
