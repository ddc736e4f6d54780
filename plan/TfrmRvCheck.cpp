/*
 * Shows one data set, owned by the form's Pruefung member, through two grids and a status text,
 * and leaves comparing, moving and assigning to that member. The constructor builds the widgets
 * and binds them while nothing is filled yet; the first activation then fills the data or closes
 * the window. After that, a scroll of tblTT is what refreshes the status text, while the two
 * navigation buttons are re-evaluated by the handlers that move. Both the cell colouring and the
 * scroll handler stand still while Pruefung reports itself busy.
 */
#include "plan/TfrmRvCheck.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmRvCheck::TfrmRvCheck(QWidget* Owner, const QString& DatenPfad)
    : TForm(Owner), Pruefung(DatenPfad.isEmpty() ? Settings.DatenPfad : DatenPfad)
{
    setObjectName(QStringLiteral("frmRvCheck"));
    setWindowTitle(QStringLiteral("Regelversorgungs-Verweise überprüfen"));
    resize(1000, 620);

    lblStatus = new QLabel(QStringLiteral("Status der angezeigten Position :"), this);
    me = new QPlainTextEdit(this);
    me->setObjectName(QStringLiteral("me"));
    me->setReadOnly(true);
    lblJumbo = new QLabel(QStringLiteral("Jumbo-Auswahl für die Regelversorgungs-Zuordnung :"), this);
    wwDBGrid1 = new TDBGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->SetDataSource(&Pruefung.dsJumbo);
    wwDBGrid1->SetSelected({QStringLiteral("Planung\t7"), QStringLiteral("Bezeichnung\t40")});
    wwDBGrid1->SetReadOnly(true);
    wwDBGrid1->SetRowSelect(true);
    wwDBGrid1->verticalHeader()->hide();

    wwDBGrid2 = new TDBGrid(this);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    wwDBGrid2->SetDataSource(&Pruefung.dsTT);
    wwDBGrid2->SetSelected({QStringLiteral("Counter\t3\tNr."), QStringLiteral("sExport\t6"),
                            QStringLiteral("sPlanung\t7"), QStringLiteral("sJumbo\t6"), QStringLiteral("sJC\t4"),
                            QStringLiteral("sBez\t30"), QStringLiteral("oExport\t6"), QStringLiteral("oPlanung\t7"),
                            QStringLiteral("oJumbo\t6"), QStringLiteral("oJC\t5"), QStringLiteral("oBez\t36")});
    wwDBGrid2->SetReadOnly(true);
    wwDBGrid2->SetRowSelect(true);
    wwDBGrid2->verticalHeader()->hide();
    // Field is tested before its data set is used, and the default colours stay for a row that
    // doesn't differ. A highlighted differing row gets white on red, since red text alone could be
    // lost on the selection colour; otherwise only the font changes.
    wwDBGrid2->OnCalcCellColors = [this](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor& ABrush,
                                         bool&) {
        if (!Field || Pruefung.Beschaeftigt() || !RowDiffers(Field->DataSet()))
            return;
        if (Highlight) {
            AFont = clWhite;
            ABrush = clRed;
        } else {
            AFont = clRed;
        }
    };

    SpeedButton1 = new QPushButton(QStringLiteral(">>> Diesen Jumbo der aktuellen Regelversorgung zuweisen"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    sbPrev = new QPushButton(QStringLiteral("<<< zurück"), this);
    sbPrev->setObjectName(QStringLiteral("sbPrev"));
    sbNext = new QPushButton(QStringLiteral("weiter  >>>"), this);
    sbNext->setObjectName(QStringLiteral("sbNext"));
    sbClose = new QPushButton(QStringLiteral("Fertig"), this);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    // In a dialog, an auto-default button would be pressed by the Enter key, which here could
    // assign a jumbo or move on unintentionally.
    for (QPushButton* B : {SpeedButton1, sbPrev, sbNext, sbClose})
        B->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { AtControlEdge([this] { SpeedButton1Click(); }); });
    connect(sbNext, &QPushButton::clicked, this, [this] { AtControlEdge([this] { sbNextClick(); }); });
    connect(sbPrev, &QPushButton::clicked, this, [this] { AtControlEdge([this] { sbPrevClick(); }); });
    connect(sbClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    auto* Oben = new QHBoxLayout;
    auto* Links = new QVBoxLayout;
    Links->addWidget(lblStatus);
    Links->addWidget(me, 1);
    auto* Rechts = new QVBoxLayout;
    Rechts->addWidget(lblJumbo);
    Rechts->addWidget(wwDBGrid1, 1);
    Rechts->addWidget(SpeedButton1);
    Oben->addLayout(Links, 1);
    Oben->addLayout(Rechts, 2);
    auto* Unten = new QHBoxLayout;
    Unten->addWidget(sbPrev);
    Unten->addWidget(sbNext);
    Unten->addStretch(1);
    Unten->addWidget(sbClose);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Oben, 2);
    Layout->addWidget(wwDBGrid2, 3);
    Layout->addLayout(Unten);

    // Covers cursor moves from the grid as well as from the buttons, which is why sbNextClick and
    // sbPrevClick don't refresh the status themselves.
    Pruefung.tblTT.AfterScroll = [this](TDataSet&) {
        if (!Pruefung.Beschaeftigt())
            StatusAnzeigen();
    };
    KnoepfeAktualisieren();
}

TfrmRvCheck::~TfrmRvCheck()
{
    // Pruefung is a member and is destroyed before the child widgets, which the base class deletes
    // later. The grids must therefore let go of its data sources here, and a scroll during its
    // teardown must not call back into the form.
    Pruefung.tblTT.AfterScroll = nullptr;
    wwDBGrid1->SetDataSource(nullptr);
    wwDBGrid2->SetDataSource(nullptr);
}

void TfrmRvCheck::FormActivate()
{
    AtControlEdge([this] { ErsteAktivierung(); });
}

bool TfrmRvCheck::ErsteAktivierung()
{
    if (Gefuellt)
        return true;
    // Set before the filling, because a message box can deactivate and reactivate the window; a
    // repeated activation then returns above instead of filling again.
    Gefuellt = true;
    const TRvFuellung Ergebnis = Pruefung.Fuellen();
    if (Ergebnis != TRvFuellung::Ok) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(RvFuellMeldung(Ergebnis));
        // Closing is left to the event loop so that the activation still in progress can finish
        // first; with the form as context, the call is dropped if the form is gone by then.
        QTimer::singleShot(0, this, [this] { CloseForm(); });
        return false;
    }
    // Scrolls during a busy phase were ignored, so the first status has to be drawn explicitly.
    StatusAnzeigen();
    KnoepfeAktualisieren();
    return true;
}

void TfrmRvCheck::StatusAnzeigen()
{
    const TRvPruefung::TStatus S = Pruefung.ZeilenStatus();
    me->setPlainText(S.Zeilen.join(QLatin1Char('\n')));
    // Changes a copy of the current palette, so the memo's other colours are kept.
    QPalette P = me->palette();
    P.setColor(QPalette::Text, S.Fehler ? Qt::red : Qt::black);
    me->setPalette(P);
}

void TfrmRvCheck::KnoepfeAktualisieren()
{
    sbNext->setEnabled(Pruefung.WeiterMoeglich());
    sbPrev->setEnabled(Pruefung.ZurueckMoeglich());
}

void TfrmRvCheck::SpeedButton1Click()
{
    if (!Pruefung.Zuweisen()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // An assignment isn't relied on to scroll, so the row and its status are both redrawn by hand.
    wwDBGrid2->RefreshCurrentRow();
    StatusAnzeigen();
}

void TfrmRvCheck::sbNextClick()
{
    Pruefung.Weiter();
    KnoepfeAktualisieren();
}

void TfrmRvCheck::sbPrevClick()
{
    Pruefung.Zurueck();
    KnoepfeAktualisieren();
}
