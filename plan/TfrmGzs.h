#pragma once
// The plan screen. The host window creates it once and reaches it through
// frmGzs; other parts of the program read and set the members below.
#include <QDialog>

#include <memory>

class TField;
class TStatusBar;
class TTable;

class TfrmGzs : public QDialog {
public:
    explicit TfrmGzs(QWidget* Owner = nullptr);
    ~TfrmGzs() override;

    // Panels: 0 and 4 margins, 1 status and hints, 2 "Benutzer", 3 the
    // logged-in user.
    TStatusBar* StatusBar1;

    // The booking shown (BUCHUNG.DB of "Daruze"), open while there is one.
    std::unique_ptr<TTable> tblBuchung;
    TField* tblBuchungKundenNr;
};

// The plan screen while one exists, else nullptr.
extern TfrmGzs* frmGzs;
