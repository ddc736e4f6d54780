/*
 * Runs a report job inside a dialog and lets the user page, zoom, print or export it. Execute
 * calls Prepare, which binds the job to the dialog and renders it into the report panel, and then
 * enters the modal loop. The button handlers pass their work to the bound job; a successful print
 * or export ends the loop as accepted, the close button as rejected. Size changes of the two
 * panels arrive through the event filter, which places the buttons on the right and fits the
 * report window again.
 */
#include "lib/kalvorutil/data/Preview.h"

#include "platform/help/HelpService.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/Blotter2.h"
#include "lib/kalvorutil/data/PreviewSetup.h"
#include "platform/os/Exception.h"
#include "platform/reports/TCrpe.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>

// Points to the dialog while its Execute runs and is cleared when that returns; it owns nothing.
TfrmVorschau* frmVorschau = nullptr;

// "QUER" is found in any case and anywhere in the name. At a width of 1280 the report "ListeQuer"
// opens at 150 percent and goes to 300 on the first click; at 800 it opens at 100 percent and then
// fits one side. Any state other than 0 and 1 fits both sides.
TPreviewZoom PreviewZoom(int State, int ScreenWidth, const QString& ReportName)
{
    const bool Wide = ScreenWidth >= 1024;
    const bool Quer = ReportName.toUpper().contains(QLatin1String("QUER"));
    switch (State) {
    case 0: return Wide ? TPreviewZoom{TZoomKind::Percent, Quer ? 150 : 120} : TPreviewZoom{TZoomKind::Percent, 100};
    case 1: return Wide ? TPreviewZoom{TZoomKind::Percent, Quer ? 300 : 250} : TPreviewZoom{TZoomKind::FitOneSide, 100};
    default: return {TZoomKind::FitBothSides, 100};
    }
}

namespace {

// The hint is split at the first "|": the part before it becomes the tooltip, the rest the status
// tip. A caption of one character gives a button 25 pixels wide, which is also the step between
// the positions 4, 29, 54 and 79 of the paging buttons, so they stand side by side.
TSpeedButton* Button(QWidget* Parent, const QString& Caption, const QString& Hint, int Left)
{
    auto* B = new TSpeedButton(Parent);
    B->SetCaption(Caption);
    B->SetHint(Hint.section(QLatin1Char('|'), 0, 0));
    B->setStatusTip(Hint.section(QLatin1Char('|'), 1));
    B->SetShowHint(true);
    B->SetFlat(true);
    B->setGeometry(Left, 4, Caption.size() == 1 ? 25 : 80, 25);
    return B;
}

} // namespace

TfrmVorschau::TfrmVorschau(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Druck-Vorschau"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont F(QStringLiteral("Liberation Sans"));
    F.setPointSize(8);
    F.setBold(true);
    setFont(F);
    pnlButtons = new QWidget(this);
    pnlButtons->setFixedHeight(33);
    btnFirst = Button(pnlButtons, QStringLiteral("«"), QStringLiteral("Erste Seite|blättert zur ersten Druckseite"), 4);
    btnPrior = Button(pnlButtons, QStringLiteral("‹"), QStringLiteral("Vorherige Seite|blättert zur vorherigen Druckseite"), 29);
    btnNext = Button(pnlButtons, QStringLiteral("›"), QStringLiteral("Nächste Seite|blättert zur nächsten Druckseite"), 54);
    btnLast = Button(pnlButtons, QStringLiteral("»"), QStringLiteral("Letzte Seite|blättert zur letzten Druckseite"), 79);
    btnSize = Button(pnlButtons, QStringLiteral("%"), QStringLiteral("Vorschau-Größe|ändert die Vorschau-Größe"), 112);
    btnPrint = Button(pnlButtons, QStringLiteral("Drucken"), QStringLiteral("Drucken|Ausdruck der Druck-Vorschau"), 145);
    btnMail = Button(pnlButtons, QStringLiteral("Senden"),
                     QStringLiteral("Senden|Exportieren der Mail-Vorschau und Senden der E-Mail"), 230);
    // The two right-hand buttons start at 0 because pnlButtonsResize computes their place from the
    // width of the panel.
    btnClose = Button(pnlButtons, QStringLiteral("Schliessen"), QStringLiteral("Schließen|Schließt die Druckvorschau"), 0);
    btnHelp = Button(pnlButtons, QStringLiteral("Hilfe"), QStringLiteral("Hilfe|ruft die Hilfe auf"), 0);
    pnlReport = new TBlotter(this);
    pnlReport->BevelInner = bvLowered;
    pnlReport->BevelWidth = 3;
    pnlReport->BorderWidth = 4;
    pnlReport->SetColor(clGray);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(pnlButtons);
    Layout->addWidget(pnlReport, 1);
    // The panels have no resize handlers of their own; eventFilter catches their resize events and
    // calls the methods here.
    pnlButtons->installEventFilter(this);
    pnlReport->installEventFilter(this);
    btnFirst->OnClick = [this](QObject*) { btnFirstClick(); };
    btnPrior->OnClick = [this](QObject*) { btnPriorClick(); };
    btnNext->OnClick = [this](QObject*) { btnNextClick(); };
    btnLast->OnClick = [this](QObject*) { btnLastClick(); };
    btnSize->OnClick = [this](QObject*) { btnSizeClick(); };
    btnPrint->OnClick = [this](QObject*) { btnPrintClick(); };
    btnMail->OnClick = [this](QObject*) { btnMailClick(); };
    btnClose->OnClick = [this](QObject*) { btnCloseClick(); };
    btnHelp->OnClick = [this](QObject*) { btnHelpClick(); };
    // Without a screen the width counts as 1024, the smallest that the zoom rule treats as wide.
    ScreenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1024;
}

void TfrmVorschau::setVisible(bool Visible)
{
    // The preview opens maximised. A window manager maximises on request; on
    // a display without one nothing would, and a window asked to be
    // maximised before it has any size is never shown at all. So the window
    // takes the screen's available area itself first.
    if (Visible && !isVisible()) {
        // A child dialog opens on the screen of its parent, which need not be the primary one.
        QScreen* Schirm = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (Schirm)
            setGeometry(Schirm->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::setVisible(Visible);
}

// With the bevel width of 3 set in the constructor this is 6 pixels, taken off on each side of the
// report window.
int TfrmVorschau::Inset() const
{
    return 2 * pnlReport->BevelWidth;
}

// The job is borrowed, not owned, and must outlive the use of the buttons. Print and mail button
// exclude each other, so the mail button moves to the place of the print button. Destination and
// parent window are set before the job executes, because they direct its output into the panel.
void TfrmVorschau::Prepare(TCrpe& Job, bool MailJob)
{
    Engine = &Job;
    btnPrint->setVisible(!MailJob);
    btnMail->move(btnPrint->x(), btnMail->y());
    btnMail->setVisible(MailJob);
    btnPrint->setEnabled(true);
    btnMail->setEnabled(true);
    setWindowTitle(MailJob ? QStringLiteral("Mail-Vorschau") : QStringLiteral("Druck-Vorschau"));
    State = 0;
    Engine->Destination = toWindow;
    Engine->SetWindowParent(pnlReport);
    Engine->Execute();
    // Called directly, since the event filter ignores the report panel until Execute sets
    // ReportWindowActive.
    pnlReportResize();
}

bool TfrmVorschau::Execute(TCrpe& Job, bool MailJob)
{
    frmVorschau = this;
    Prepare(Job, MailJob);
    // Resizes of the report panel reach the report window only while the modal loop runs.
    ReportWindowActive = true;
    const int Result = exec();
    ReportWindowActive = false;
    close();
    QApplication::processEvents();
    frmVorschau = nullptr;
    return Result == QDialog::Accepted;
}

// Like the other paging handlers this uses Engine without a check, so Prepare must have run
// before.
void TfrmVorschau::btnFirstClick()
{
    Engine->ShowFirstPage();
}

void TfrmVorschau::btnPriorClick()
{
    Engine->ShowPreviousPage();
}

void TfrmVorschau::btnNextClick()
{
    Engine->ShowNextPage();
}

void TfrmVorschau::btnLastClick()
{
    Engine->ShowLastPage();
}

// The states go round: 0, 1, 2 and back to 0.
void TfrmVorschau::btnSizeClick()
{
    State = (State + 1) % 3;
    ApplyZoom();
}

void TfrmVorschau::ApplyZoom()
{
    if (!Engine)
        return;
    const TPreviewZoom Z = PreviewZoom(State, ScreenWidth, Engine->ReportName);
    if (Z.Kind == TZoomKind::Percent)
        Engine->ZoomPreviewWindow(Z.Percent);
    else if (Z.Kind == TZoomKind::FitOneSide)
        Engine->ZoomFitOneSide();
    else
        Engine->ZoomFitBothSides();
}

// Hands the job's printer, copies and page numbers to the set-up dialog and writes copies and
// range back only after OK. Cancelling, an abort or an error leaves the preview open, and only a
// print that went through closes it as accepted.
void TfrmVorschau::btnPrintClick()
{
    TfrmPreviewSetup Setup(this);
    frmPreviewSetup = &Setup;
    // Clears the global pointer on every way out of the method. It is declared after Setup and
    // therefore destroyed before it, so the pointer does not outlive the dialog.
    struct TRelease {
        ~TRelease() { frmPreviewSetup = nullptr; }
    } Release;
    try {
        Engine->SelectPrinter(Engine->PrinterName);
        Setup.PrinterName = Engine->PrinterName;
        Setup.Copies = static_cast<uint16_t>(Engine->PrinterCopies);
        Setup.PageCount = static_cast<uint16_t>(Engine->PageCount());
        Setup.FirstPage = static_cast<uint16_t>(Engine->StartPage);
        Setup.LastPage = static_cast<uint16_t>(Engine->StopPage);
        Setup.CurrentPage = static_cast<uint16_t>(Engine->GetReportDisplayPage());
        if (Setup.ShowModal() != mrOk)
            return;
        Engine->PrinterCopies = Setup.Copies;
        Engine->StartPage = Setup.FirstPage;
        Engine->StopPage = Setup.LastPage;
        Engine->SetPrinterOptions();
        Engine->PrintWindow();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& E) {
        ShowMessage(E.Message());
        return;
    }
    done(QDialog::Accepted);
}

void TfrmVorschau::btnMailClick()
{
    try {
        Engine->ExportPrintWindow();
    } catch (const Exception& E) {
        ShowMessage(E.Message());
        return;
    }
    done(QDialog::Accepted);
}

void TfrmVorschau::btnCloseClick()
{
    done(QDialog::Rejected);
}

void TfrmVorschau::btnHelpClick()
{
    if (ShowHelp)
        ShowHelp(HelpContext);
    else
        HelpService().ShowContext(HelpContext);
}

// Works from the right edge inwards, so the help button has to be placed first. With a panel 800
// wide and buttons of 80, help goes to 716 and close to 632.
void TfrmVorschau::pnlButtonsResize()
{
    btnHelp->move(pnlButtons->width() - btnHelp->width() - 4, btnHelp->y());
    btnClose->move(btnHelp->x() - btnClose->width() - 4, btnClose->y());
}

// A panel 800 wide leaves the report window 788 pixels after the inset of 6 on both sides; a panel
// smaller than the insets gives 0 instead of a negative size. The zoom is applied again at the end
// because fitting depends on the new size.
void TfrmVorschau::pnlReportResize()
{
    TReportWindow* Window = Engine ? Engine->ReportWindowHandle() : nullptr;
    if (!Window)
        return;
    // Remembered so that the focus can be given back if the resize activates another window.
    QWidget* Active = QApplication::activeWindow();
    const int M = Inset();
    Window->setGeometry(M, M, std::max(0, pnlReport->width() - 2 * M), std::max(0, pnlReport->height() - 2 * M));
    if (Active && Active != QApplication::activeWindow())
        Active->activateWindow();
    ApplyZoom();
}

bool TfrmVorschau::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Resize) {
        if (Watched == pnlButtons)
            pnlButtonsResize();
        else if (Watched == pnlReport && ReportWindowActive)
            pnlReportResize();
    }
    // The event is passed on in every case, so the panels still handle their own resize.
    return QDialog::eventFilter(Watched, Event);
}
