#pragma once
// The report preview ("Druck-Vorschau", "Mail-Vorschau"): the job renders
// into the report panel; the user pages, zooms, and prints through the print
// set-up or, for a mail job, exports for sending.
#include "platform/help/HelpContext.h"
#include "platform/reports/TReportWindow.h"

#include <QDialog>

#include <functional>

class QWidget;
class TBlotter;
class TCrpe;
class TSpeedButton;

// The zoom of a state: 0 after opening, 1 and 2 after clicks on the size
// button; ScreenWidth in pixels; "QUER" reports are landscape.
struct TPreviewZoom {
    TZoomKind Kind = TZoomKind::Percent;
    int Percent = 100;
    bool operator==(const TPreviewZoom&) const = default;
};
TPreviewZoom PreviewZoom(int State, int ScreenWidth, const QString& ReportName);

class TfrmVorschau : public QDialog {
public:
    explicit TfrmVorschau(QWidget* Parent = nullptr);

    // True when the preview ended by printing or sending.
    bool Execute(TCrpe& Engine, bool MailJob);
    // Steps before the window is shown: buttons, caption, zoom state, and the
    // engine's run into the report panel.
    void Prepare(TCrpe& Engine, bool MailJob);

    QWidget* pnlButtons;
    TSpeedButton* btnFirst;
    TSpeedButton* btnPrior;
    TSpeedButton* btnNext;
    TSpeedButton* btnLast;
    TSpeedButton* btnSize;
    TSpeedButton* btnPrint;
    TSpeedButton* btnMail;
    TSpeedButton* btnClose;
    TSpeedButton* btnHelp;
    TBlotter* pnlReport;

    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnSizeClick();
    void btnPrintClick();
    void btnMailClick();
    void btnCloseClick();
    void btnHelpClick();
    void pnlButtonsResize();
    void pnlReportResize();

    // Showing the window maximises it on the screen's available area.
    void setVisible(bool Visible) override;

    int ZoomState() const { return State; }
    THelpContext HelpContext{this, 5};
    // Opens a help topic; the program's help service sets it.
    std::function<void(int HelpContext)> ShowHelp;
    // The screen width the zoom rule looks at; tests set it.
    int ScreenWidth = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TCrpe* Engine = nullptr;
    bool ReportWindowActive = false;
    int State = 0;
    int Inset() const;
    void ApplyZoom();
};

extern TfrmVorschau* frmVorschau;
