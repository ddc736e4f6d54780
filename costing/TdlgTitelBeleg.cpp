/*
 * Lets the user edit the sub-positions of a title: three selection lists at the top, the grid of
 * positions below. The form handles widgets, focus and keys, while Logik owns the tables and does
 * the record work, calling back into the form for the sum display and for questions. Execute
 * prepares Logik and opens the dialog; Aktivieren then does the opening work once the window is
 * visible, and FormClose shuts Logik down. Edits in the grid arrive at grdSplitAfterUpdateField,
 * which passes them to Logik and moves the cell cursor as it answers. The end of the code wraps
 * the dialog for the dialog factory.
 */
#include "costing/TdlgTitelBeleg.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TdlgZahl.h"
#include "core/TdlgSuchen.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSplit.h"
#include "costing/TdlgTechNummer.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanDialoge.h"
#include "platform/os/Format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The index is shared: title i, object name i, grdListen[i] and Logik.dsListen[i] belong to the
// same list, so the order must match everywhere.
const char* const ListenTitel[3] = {"Funktion", "Ästhetik", "Wahlpositionen"};

}  // namespace

TdlgTitelBeleg::TdlgTitelBeleg(TfrmMain& Host, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Logik(Host), H(Host)
{
    setObjectName(S("dlgTitelBeleg"));
    setWindowTitle(S("Titel-Positionen bearbeiten"));
    resize(900, 560);
    SetKeyPreview(true);

    paKopf = new QLabel(this);
    paKopf->setObjectName(S("paKopf"));
    QFont Fett = paKopf->font();
    Fett.setBold(true);
    paKopf->setFont(Fett);

    auto* Listen = new QGridLayout;
    const char* const Namen[3] = {"grdFunktion", "grdAesthetik", "grdWahl"};
    for (int i = 0; i < 3; ++i) {
        auto* Titel = new QLabel(S(ListenTitel[i]), this);
        TDBGrid* G = new TDBGrid(this);
        G->setObjectName(S(Namen[i]));
        G->SetReadOnly(true);
        G->SetRowSelect(true);
        G->SetDataSource(&Logik.dsListen[size_t(i)]);
        G->SetSelected({S("Nummer\t6\tNr."), S("Bezeichnung\t24\tBezeichnung")});
        // i is captured by value because the handler runs long after the loop has ended.
        G->OnDblClick = [this, i](QObject*) { AtControlEdge([&] { ListeDblClick(i); }); };
        grdListen[size_t(i)] = G;
        btnTiAlle[size_t(i)] = new QPushButton(S("alle übernehmen"), this);
        connect(btnTiAlle[size_t(i)], &QPushButton::clicked, this,
                [this, i] { AtControlEdge([&] { btnTiAlleClick(i); }); });
        Listen->addWidget(Titel, 0, i);
        Listen->addWidget(G, 1, i);
        Listen->addWidget(btnTiAlle[size_t(i)], 2, i);
    }

    grdSplit = new TDBGrid(this);
    grdSplit->setObjectName(S("grdSplit"));
    grdSplit->SetDataSource(&Logik.dsTiPos);
    grdSplit->SetSelected({S("Nummer\t6\tNr"), S("Bezeichnung\t28\tBezeichnung"), S("Menge\t7\tMenge"),
                           S("Preis\t8\tPreis"), S("GPreis\t10\tGPreis\tT"), S("Abteilung\t4\tAbt."),
                           S("Techniker\t8\tTech."), S("FunAest\t9\tAuswahl\tT"), S("FixMenge\t3\tFix")});
    grdSplit->OnCalcCellColors = [this](QObject*, TField* Field, bool, TColor& AFont, TColor&, bool&) {
        grdSplitCalcCellColors(Field, AFont);
    };
    // Runs after a cell has been changed; the follow-up work and the cursor moves start from here.
    grdSplit->AfterUpdateField = [this](QObject*, TField* Field) {
        AtControlEdge([&] { grdSplitAfterUpdateField(Field); });
    };

    cbNummer = new QToolButton(this);
    cbNummer->setText(S("Nr. ..."));
    cbNummer->setToolTip(S("Artikel suchen"));
    cbTechnik = new QToolButton(this);
    cbTechnik->setText(S("Tech. ..."));
    cbTechnik->setToolTip(S("Techniker suchen"));
    connect(cbNummer, &QToolButton::clicked, this, [this] { AtControlEdge([this] { SucheArtikel(); }); });
    connect(cbTechnik, &QToolButton::clicked, this, [this] { AtControlEdge([this] { SucheTechniker(); }); });

    lblEPreis = new QLabel(S("E-Preis"), this);
    paGesamtSplit = new QLabel(this);
    paGesamtSplit->setObjectName(S("paGesamtSplit"));
    paGesamtSplit->setFrameShape(QFrame::Panel);
    paGesamtSplit->setFrameShadow(QFrame::Sunken);
    paGesamtSplit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paGesamtSplit->setMinimumWidth(90);

    SpeedButton1 = new QPushButton(S("vorheriger Titel"), this);
    SpeedButton2 = new QPushButton(S("nächster Titel"), this);
    OKBtn = new QPushButton(S("Speichern F4"), this);
    CancelBtn = new QPushButton(S("Abbruch"), this);
    HelpBtn = new QPushButton(S("&Hilfe"), this);

    auto* Summe = new QHBoxLayout;
    Summe->addWidget(cbNummer);
    Summe->addWidget(cbTechnik);
    Summe->addStretch(1);
    Summe->addWidget(lblEPreis);
    Summe->addWidget(paGesamtSplit);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(SpeedButton1);
    Knoepfe->addWidget(SpeedButton2);
    Knoepfe->addStretch(1);
    for (QPushButton* B : {OKBtn, CancelBtn, HelpBtn})
        Knoepfe->addWidget(B);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(paKopf);
    Layout->addLayout(Listen, 2);
    Layout->addWidget(grdSplit, 3);
    Layout->addLayout(Summe);
    Layout->addLayout(Knoepfe);

    connect(OKBtn, &QPushButton::clicked, this, [this] { AtControlEdge([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { AtControlEdge([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { AtControlEdge([this] { SpeedButton2Click(); }); });

    Logik.SummenGezeigt = [this] { SummenZeigen(); };
    // Logik asks through these callbacks, so it needs no widgets of its own. The shared dlgZahl is
    // used when it exists, otherwise a dialog that lives for this one question.
    Logik.MengeFragen = [this](const QString& Prompt, double& Menge) {
        if (dlgZahl)
            return dlgZahl->AskQuantity(Prompt, Menge);
        TdlgZahl Zahl(this);
        return Zahl.AskQuantity(Prompt, Menge);
    };
    Logik.TechnikerFragen = [this](const QString& Prompt, QString& Techniker) {
        TdlgTechNummer Abfrage(&H.tblAdressen, this);
        // The answer goes back to Logik unchanged, so it can tell "for this one" from "for all
        // following" and from a cancel. Passing false hides the split button.
        return Abfrage.Execute(Prompt, Techniker, false);
    };
    // The search starts in the list of the row.
    ArtikelSuche = [this](TTable& Artikel) {
        TdlgArtikelSuchen Suche(this);
        return Suche.ShowSearch(Artikel, Logik.tblTiPos.FieldByName(S("Liste")).AsInteger(), QString(), 0);
    };
    AdressSuche = [this](TTable& Adressen) {
        TdlgSuchen Suche(this);
        return Suche.SucheAdresse(Adressen, 2);
    };
}

TdlgTitelBeleg::~TdlgTitelBeleg()
{
    // The grids outlive the logic's data sources as children of the form.
    grdSplit->SetDataSource(nullptr);
    for (TDBGrid* G : grdListen)
        G->SetDataSource(nullptr);
}

int TdlgTitelBeleg::Execute(TDataSet& Zeilen, bool TechnikerPruefen, bool WahlAnbieten)
{
    (void)Zeilen;  // the logic works on the host's lines, which these are
    // Reset for each run, so that a form used a second time does its opening work again.
    Aktiviert = false;
    // If the preparation is cancelled, the window never opens and FormClose never runs, so Logik
    // is closed here.
    if (Logik.Vorbereiten(TechnikerPruefen, WahlAnbieten) == mrCancel) {
        Logik.Schliessen();
        return mrCancel;
    }
    paKopf->setText(Logik.Kopf);
    SummenZeigen();
    // A negative AktiveListe means that no list is active; Aktivieren then puts the focus into the
    // position grid.
    if (Logik.AktiveListe >= 0)
        grdListen[size_t(Logik.AktiveListe)]->setFocus();
    return ShowModal();
}

void TdlgTitelBeleg::SummenZeigen()
{
    // At least five characters wide with two decimals: 3.5 is shown as " 3.50".
    paGesamtSplit->setText(Format(S("%5.2f"), Logik.PreisSumme));
}

void TdlgTitelBeleg::FormShow()
{
    // Delayed until the event loop runs, since Aktivieren does nothing while the window is not yet
    // visible. FormActivate leads to the same method, and whichever comes first does the work.
    QTimer::singleShot(0, this, [this] { Aktivieren(); });
}

void TdlgTitelBeleg::FormActivate()
{
    Aktivieren();
}

// In the check mode the dialog completes the missing technicians and saves by
// itself, unless the blob was damaged: then the user decides.
void TdlgTitelBeleg::Aktivieren()
{
    if (Aktiviert || !isVisible())
        return;
    // Set before the work starts: a question opened by the completion can activate the form again
    // when it closes, and that must not start a second pass.
    Aktiviert = true;
    AtControlEdge([this] {
        if (Logik.TechnikerModus && Logik.BlobRest == 0) {
            Logik.PositionenVervollstaendigen();
            // Saving is queued, so the completion and the activation have returned before the
            // dialog closes.
            QTimer::singleShot(0, this, [this] { AtControlEdge([this] { OKBtnClick(); }); });
            return;
        }
        Logik.tblTiPos.First();
        if (Logik.AktiveListe < 0) {
            // The first sub-position, in the "Nr" column.
            grdSplit->setFocus();
            // Column 0 is "Nummer", the first entry given to SetSelected.
            grdSplit->setCurrentIndex(grdSplit->model()->index(0, 0));
        }
    });
}

// Every way out but "Speichern F4" asks about changed sub-positions, the
// text of an open cell included.
void TdlgTitelBeleg::FormCloseQuery(bool& CanClose)
{
    // With mrOk, the saving has already been done by OKBtnClick.
    if (ModalResult() == mrOk)
        return;
    // Writes the open cell to the table first, otherwise the check for changes would miss it.
    grdSplit->CommitEditor();
    // mrOk turns the exit into an OK for the caller, mrCancel lets the dialog close as cancelled,
    // and any other answer keeps it open.
    switch (Logik.VerlassenAbfragen()) {
    case mrOk: SetModalResult(mrOk); break;
    case mrCancel: break;
    default: CanClose = false;
    }
}

void TdlgTitelBeleg::FormClose(TCloseAction&)
{
    Logik.Schliessen();
}

// Shared by the button, F4 and the automatic run of the check mode. If Speichern throws, the modal
// result is not set and the dialog stays open.
void TdlgTitelBeleg::OKBtnClick()
{
    Logik.Speichern();
    SetModalResult(mrOk);
}

// The text of an open cell belongs to the title being left.
void TdlgTitelBeleg::SpeedButton1Click()
{
    grdSplit->CommitEditor();
    // false goes to the previous title, true in SpeedButton2Click to the next. The heading changes
    // only if the switch took place.
    if (Logik.TitelWechseln(false))
        paKopf->setText(Logik.Kopf);
}

void TdlgTitelBeleg::SpeedButton2Click()
{
    grdSplit->CommitEditor();
    if (Logik.TitelWechseln(true))
        paKopf->setText(Logik.Kopf);
}

void TdlgTitelBeleg::ListeDblClick(int i)
{
    Logik.ListeDoppelklick(i);
}

void TdlgTitelBeleg::btnTiAlleClick(int i)
{
    Logik.ListeAlleUebernehmen(i);
}

void TdlgTitelBeleg::SucheArtikel()
{
    // Each step depends on the one before: ArtikelGewaehlt is called only after a confirmed
    // search, and the cursor moves on only if it accepts the article.
    if (ArtikelSuche && ArtikelSuche(Logik.tblArtikel) == mrOk && Logik.ArtikelGewaehlt())
        Weiter(grdSplit, 1);
}

void TdlgTitelBeleg::SucheTechniker()
{
    TDataSet& R = Logik.tblTiPos;
    // Only rows with Typ 0 take a technician from the search.
    if (R.FieldByName(S("Typ")).AsInteger() != 0)
        return;
    // The host's address table is opened on demand and left open.
    if (!H.tblAdressen.Active())
        H.tblAdressen.Open();
    if (AdressSuche && AdressSuche(H.tblAdressen) == mrOk)
        Logik.TechnikerGewaehlt();
}

void TdlgTitelBeleg::cbNummerAfterUpdateField()
{
    // While Logik is busy with its own changes, a change of the number is not treated as input.
    if (Logik.Belegt)
        return;
    if (Logik.NummerEingegeben() == TNummerErgebnis::Uebernommen) {
        Weiter(grdSplit, 1);
        return;
    }
    // The number was not taken over, so the cursor goes two cells left and one row down, for
    // example from row 4, column 2 to row 5, column 0. Links and Runter stop at the edge of the
    // grid.
    grdSplit->setFocus();
    Links(grdSplit);
    Links(grdSplit);
    Runter(grdSplit);
}

// Decides by field where the cursor goes after an edit. The article number has its own handling
// and a technician moves one cell on; for the other fields Logik answers with a step, optionally
// one cell back first and then Vor cells forward. A Tag of 1 on the grid switches all this off.
void TdlgTitelBeleg::grdSplitAfterUpdateField(TField* Field)
{
    if (!Field || grdSplit->Tag == 1)
        return;
    const QString Name = Field->FieldName();
    if (Name == S("Nummer")) {
        cbNummerAfterUpdateField();
        return;
    }
    if (Name == S("Techniker")) {
        Weiter(grdSplit, 1);
        return;
    }
    const TGridSchritt Schritt = Logik.FeldGeaendert(Name);
    if (Schritt.Links)
        Links(grdSplit);
    Weiter(grdSplit, Schritt.Vor);
}

// AFont is set for matching cells only, so the others keep the colour the grid passed in. Red
// marks a "FunAest" above 0, and department 3 in rows with Typ 1.
void TdlgTitelBeleg::grdSplitCalcCellColors(TField* Field, TColor& AFont)
{
    if (!Field)
        return;
    const TDataSet& R = Logik.tblTiPos;
    const QString Name = Field->FieldName();
    if (Name == S("FunAest") && R.FieldByName(S("FunAest")).AsInteger() > 0)
        AFont = clRed;
    else if (Name == S("Abteilung") && R.FieldByName(S("Typ")).AsInteger() == 1 &&
             R.FieldByName(S("Abteilung")).AsInteger() == 3)
        AFont = clRed;
}

void TdlgTitelBeleg::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Key is captured by reference, so clearing it inside reaches the caller. A return in here
    // leaves the lambda only.
    AtControlEdge([&] {
        for (int i = 0; i < 3; ++i) {
            TDBGrid* G = grdListen[size_t(i)];
            if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
                continue;
            if (!G->hasFocus())
                continue;
            // Enter in a list belongs to that list, so it is used up even when the list is empty.
            Key = 0;
            TTable& L = Logik.Liste(i);
            if (L.IsEmpty())
                return;
            // Takes the current row over and steps to the next, so repeated Enter works through
            // the list. Past the last row the focus moves to the next control.
            Logik.SpeicherTiZeil(i);
            L.Next();
            if (L.Eof())
                focusNextChild();
            return;
        }
        if ((Shift & Qt::ControlModifier) && Key == Qt::Key_Up) {
            Key = 0;
            focusPreviousChild();
        } else if ((Shift & Qt::ControlModifier) && Key == Qt::Key_Down) {
            Key = 0;
            focusNextChild();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            // Sets the same result as the cancel button, so changed positions are asked about in
            // FormCloseQuery.
            SetModalResult(mrCancel);
        } else if (Key == Qt::Key_F4 && !(Shift & Qt::ShiftModifier)) {
            Key = 0;
            OKBtnClick();
        }
    });
}

// The grid moves the form's key handling asked for: on by cells (to the next
// row after the last column), one cell back, one row down.
void TdlgTitelBeleg::Weiter(TDBGrid* Grid, int Zellen)
{
    QModelIndex I = Grid->currentIndex();
    const int Spalten = Grid->model()->columnCount();
    // Without a current cell, counting starts at row 0, column 0.
    int Zeile = I.isValid() ? I.row() : 0, Spalte = I.isValid() ? I.column() : 0;
    for (int n = 0; n < Zellen; ++n) {
        if (++Spalte >= Spalten) {
            Spalte = 0;
            ++Zeile;
        }
    }
    // Keeps the row inside the grid. With nine columns, one step from column 8 of row 2 leads to
    // column 0 of row 3; from column 8 of the last row it leads back to column 0 of that same row.
    // The inner max avoids row -1 in an empty grid.
    Zeile = std::min(Zeile, std::max(0, Grid->model()->rowCount() - 1));
    Grid->setCurrentIndex(Grid->model()->index(Zeile, Spalte));
}

void TdlgTitelBeleg::Links(TDBGrid* Grid)
{
    const QModelIndex I = Grid->currentIndex();
    if (I.isValid() && I.column() > 0)
        Grid->setCurrentIndex(Grid->model()->index(I.row(), I.column() - 1));
}

void TdlgTitelBeleg::Runter(TDBGrid* Grid)
{
    const QModelIndex I = Grid->currentIndex();
    if (I.isValid() && I.row() + 1 < Grid->model()->rowCount())
        Grid->setCurrentIndex(Grid->model()->index(I.row() + 1, I.column()));
}

// ---------------------------------------------------------------------------

TTitelBelegFenster::TTitelBelegFenster(TfrmMain& Host, QWidget* Owner)
    : Form(std::make_unique<TdlgTitelBeleg>(Host, Owner))
{
}

void TTitelBelegFenster::Vorbereiten(TDataSet& AZeilen, bool TechnikerPruefen, bool WahlAnbieten)
{
    // Only the address is kept, so the data set must live until ShowModal has returned.
    Zeilen = &AZeilen;
    Techniker = TechnikerPruefen;
    Wahl = WahlAnbieten;
}

int TTitelBelegFenster::ShowModal()
{
    // Without a preceding Vorbereiten there are no lines to edit, and the call counts as
    // cancelled.
    if (!Zeilen)
        return mrCancel;
    return Form->Execute(*Zeilen, Techniker, Wahl);
}

void BelegDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner)
{
    Fabrik.Registrieren(S("TdlgTitelBeleg"), [Owner]() -> std::unique_ptr<TPlanDialog> {
        if (!frmMain)
            return std::make_unique<TSkriptDialog>(mrCancel);
        return std::make_unique<TTitelBelegFenster>(*frmMain, Owner);
    });
    // The split dialog belongs to the application, not to the plan screen.
    Fabrik.Registrieren(S("TdlgBelegSplit"), [] { return std::make_unique<TBelegSplitFenster>(); });
}
