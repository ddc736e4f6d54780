#pragma once
// The window of backup and restore: one warning page per operation, the
// progress bar and the status line. The copy steps are TDatenSicherung's;
// a failure is shown with the file and the reason and the operation returns
// false. While a copy runs the window refuses to close.
#include "lib/jximports/controls/TForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QStatusBar;
class TDatenSicherung;

class TfrmBackup : public TForm {
public:
    explicit TfrmBackup(QWidget* Owner = nullptr);
    ~TfrmBackup() override;

    // Folders may end with a separator.
    bool RunAutoBackup(const QString& Ziel);
    bool RunBackup(const QString& Ziel);
    bool RunRestore(const QString& Quelle);

    bool ClearDirectory(const QString& Ordner);
    bool CopyDataFiles(const QString& Quelle, const QString& Ziel);

    bool Busy() const { return FBusy; }
    // Shows a page without running anything (for a look at the window).
    void ShowPage(const QString& PageName);

    QStackedWidget* Notebook;
    QProgressBar* ProgressBar;
    QStatusBar* StatusBar;

protected:
    void FormCloseQuery(bool& CanClose) override;

private:
    bool Run(const QString& PageName, const QString& Abgebrochen, const std::function<bool(TDatenSicherung&)>& Work);
    QLabel* Page(const QString& Name, const QString& Text);

    bool FBusy = false;
};

extern TfrmBackup* frmBackup;
