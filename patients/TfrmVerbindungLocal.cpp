/*
 * Shows the mail program's messages in a grid and imports the marked ones as part of closing the
 * window. The first activation queues Lesen, which fills tEM1 and gives each entry the grid row of
 * the same index, so the row numbers from Markiert can index tEM1 directly. The buttons for
 * importing and cancelling only set a modal result; FormCloseQuery then decides whether to import,
 * ask or close. Reading and importing both let events run in between, and Tag keeps the window
 * open during that time.
 */
#include "patients/TfrmVerbindungLocal.h"

#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "patients/MailImport.h"
#include "patients/Mailbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Box and Api are kept as references, so both must outlive the window.
TfrmVerbindungLocal::TfrmVerbindungLocal(TMailbox& Box_, TJXMailApi& Api_, QWidget* Owner)
    : TForm(Owner), Box(Box_), Api(Api_)
{
    setObjectName(QStringLiteral("frmVerbindungLocal"));
    setWindowTitle(QStringLiteral("E-Mails zum Import markieren"));
    // F4 has to reach FormKeyDown even while the grid has the focus.
    SetKeyPreview(true);
    grdMails = new QTableWidget(0, 4, this);
    grdMails->setObjectName(QStringLiteral("grdMails"));
    grdMails->setHorizontalHeaderLabels(
        {QStringLiteral("Datum"), QStringLiteral("Von"), QStringLiteral("Betreff"), QStringLiteral("Anhang")});
    grdMails->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdMails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMails->horizontalHeader()->setStretchLastSection(true);
    grdMails->verticalHeader()->hide();
    // A child of the grid that is in no layout, so it floats over the cells; showEvent gives it
    // its place.
    pnlFortschritt = new QLabel(QStringLiteral("E-Mails werden gelesen. Bitte warten..."), grdMails);
    pnlFortschritt->setAlignment(Qt::AlignCenter);
    pnlFortschritt->setAutoFillBackground(true);
    pnlFortschritt->setFrameShape(QFrame::Panel);
    pnlFortschritt->hide();
    btnAlle = new QPushButton(QStringLiteral("Alle"), this);
    btnKeine = new QPushButton(QStringLiteral("Keine"), this);
    btnImportieren = new QPushButton(QStringLiteral("&Importieren"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* Spalte = new QVBoxLayout(this);
    Spalte->addWidget(grdMails);
    auto* Knoepfe = new QHBoxLayout;
    for (QPushButton* B : {btnAlle, btnKeine})
        Knoepfe->addWidget(B);
    Knoepfe->addStretch();
    for (QPushButton* B : {btnImportieren, btnAbbrechen, btnHilfe})
        Knoepfe->addWidget(B);
    Spalte->addLayout(Knoepfe);
    resize(640, 400);
    connect(btnAlle, &QPushButton::clicked, this, [this] { btnAlleClick(); });
    connect(btnKeine, &QPushButton::clicked, this, [this] { btnKeineClick(); });
    connect(btnImportieren, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
}

// The panel is placed here because the layout has not yet sized the grid in the constructor. A
// grid of 600 by 300 pixels gives a panel of 520 by 180, starting at 40, 60.
void TfrmVerbindungLocal::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    pnlFortschritt->setGeometry(grdMails->rect().adjusted(40, 60, -40, -60));
}

void TfrmVerbindungLocal::FormActivate()
{
    if (Gelesen)
        return;
    // After the window is painted, so the panel shows while reading.
    QTimer::singleShot(0, this, [this] {
        // Checked again because several activations can queue a call before the first one runs.
        if (!Gelesen)
            Lesen();
    });
}

// An empty text hides the panel. The immediate repaint is needed because the callers go straight
// on to long work without returning to the event loop.
void TfrmVerbindungLocal::Fortschritt(const QString& Text)
{
    pnlFortschritt->setText(Text);
    pnlFortschritt->setVisible(!Text.isEmpty());
    if (!Text.isEmpty())
        pnlFortschritt->raise();
    repaint();
}

void TfrmVerbindungLocal::Lesen()
{
    // Set before the reading starts: processEvents below can deliver another activation, which
    // would otherwise start a second reading inside this one.
    Gelesen = true;
    Tag = 1;
    Fortschritt(QStringLiteral("E-Mails werden gelesen. Bitte warten..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tEM1 = LokaleMailsLesen(Api, [] { QApplication::processEvents(); });
    QApplication::restoreOverrideCursor();
    grdMails->setRowCount(int(tEM1.size()));
    for (int r = 0; r < tEM1.size(); ++r) {
        const TLokaleMail& M = tEM1[r];
        // The column names the first attachment only, while the entry in tEM1 keeps the whole
        // list. The empty case is split off because first() needs an element.
        const QString Anhang = M.Anhaenge.isEmpty() ? QString() : QFileInfo(M.Anhaenge.first()).fileName();
        const QStringList Zellen = {ToQDateTime(M.Datum).toString(QStringLiteral("dd.MM.yyyy HH:mm")), M.Von,
                                    M.Betreff, Anhang};
        for (int c = 0; c < 4; ++c)
            grdMails->setItem(r, c, new QTableWidgetItem(Zellen[c]));
    }
    Fortschritt({});
    // Released before the modal result is set below, since FormCloseQuery refuses to close while
    // this is 1.
    Tag = 0;
    if (tEM1.isEmpty()) {
        MessageDlg(QStringLiteral("Es wurden keine E-Mails vom Mail-Client gelesen!\rGrund: ") + Api.ErrorText(),
                   mtInformation, mbOK);
        SetModalResult(mrCancel);
        return;
    }
    MessageDlg(QStringLiteral("Es wurden %1 E-Mails vom Mail-Client gelesen!\rMarkieren Sie jetzt die zu "
                              "importierenden E-Mails.")
                   .arg(tEM1.size()),
               mtInformation, mbOK);
}

void TfrmVerbindungLocal::btnAlleClick()
{
    grdMails->selectAll();
}

void TfrmVerbindungLocal::btnKeineClick()
{
    grdMails->clearSelection();
}

// Testing column 0 is enough because the grid selects whole rows. The rows come back in ascending
// order, whatever order they were marked in.
QList<int> TfrmVerbindungLocal::Markiert() const
{
    QList<int> Zeilen;
    for (int r = 0; r < grdMails->rowCount(); ++r)
        if (grdMails->item(r, 0) && grdMails->item(r, 0)->isSelected())
            Zeilen << r;
    return Zeilen;
}

// Runs from FormCloseQuery with at least one row marked. A failure is reported here and not passed
// on, so the window still closes afterwards and Importiert keeps its earlier value.
void TfrmVerbindungLocal::Importieren()
{
    QList<TLokaleMail> Mails;
    for (int r : Markiert())
        Mails << tEM1[r];
    Tag = 1;
    Fortschritt(QStringLiteral("E-Mails werden importiert. Bitte warten..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList NichtKopiert;
    try {
        Importiert = LokaleMailsImportieren(Mails, Box, Api, [] { QApplication::processEvents(); }, &NichtKopiert);
    } catch (const std::exception& E) {
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
    QApplication::restoreOverrideCursor();
    Fortschritt({});
    Tag = 0;
    if (!NichtKopiert.isEmpty())
        MessageDlg(NichtKopiertMeldung(NichtKopiert), mtWarning, mbOK);
}

// With three mails marked, OK imports them and leaves CanClose as it came, while cancelling asks
// first. With none marked, OK asks whether to give up, and cancelling closes without a question.
void TfrmVerbindungLocal::FormCloseQuery(bool& CanClose)
{
    if (Tag == 1) {
        CanClose = false;
        return;
    }
    const qsizetype M = Markiert().size();
    if (ModalResult() == mrOk && M > 0) {
        Importieren();
        return;
    }
    if (ModalResult() == mrOk) {
        CanClose = MessageDlg(QStringLiteral("Es wurden keine E-Mails zum Import markiert!\rSoll der Import wirklich "
                                             "abgebrochen werden?"),
                              mtConfirmation, mbYes | mbNo) == mrYes;
        return;
    }
    if (M > 0)
        CanClose = MessageDlg(QStringLiteral("Es wurden %1 E-Mails zum Import markiert!\rSoll der Import wirklich "
                                             "abgebrochen werden?")
                                  .arg(M),
                              mtConfirmation, mbYes | mbNo) == mrYes;
}

void TfrmVerbindungLocal::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Only the bare key counts, so Alt+F4 does not start an import.
    if (Key == Qt::Key_F4 && Shift == Qt::NoModifier) {
        Key = 0;
        SetModalResult(mrOk);
    }
}
