#pragma once
// The plan screen. The host window creates it once and reaches it through
// frmGzs; other parts of the program read and set the members below.
#include <QDialog>

class TStatusBar;

class TfrmGzs : public QDialog {
public:
    explicit TfrmGzs(QWidget* Owner = nullptr);
    ~TfrmGzs() override;

    // Panels: 0 and 4 margins, 1 status and hints, 2 "Benutzer", 3 the
    // logged-in user.
    TStatusBar* StatusBar1;
};

// The plan screen while one exists, else nullptr.
extern TfrmGzs* frmGzs;
