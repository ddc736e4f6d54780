#pragma once
// What the pick lists share: a read-only search table shown in a grid and
// narrowed by a typed text. Enter chooses, Esc cancels, the arrow keys move
// the list while the text has the focus, and on OK the caller's table stands
// on the chosen row (an insert it had pending is dropped first). Every way
// out (OK, a double click, Esc, "Abbrechen", the close box) ends in the same
// place, so what a search does on leaving it does whichever way it was left.
#include "lib/jximports/controls/TForm.h"

#include <memory>

class QLineEdit;
class QToolButton;
class TDBGrid;
class TDataSource;
class TTable;

class TSuchDialog : public TForm {
public:
    ~TSuchDialog() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    QLineEdit* SearchED = nullptr;
    QToolButton* NearestBut = nullptr;
    TDBGrid* grdSuchen = nullptr;
    std::unique_ptr<TTable> tblSuchen;
    std::unique_ptr<TDataSource> DataSource;

protected:
    TSuchDialog(QWidget* Owner, Qt::WindowFlags Flags);
    // Creates NearestBut on Parent: the pressed "Suche starten" switch that
    // lets typing search as the text changes.
    void SuchKnopfAnlegen(QWidget* Parent);
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // OK on an empty list chooses nothing: a warning beep, and the dialog
    // ends as cancelled.
    void FormCloseQuery(bool& CanClose) override;
    // On OK the caller's table goes to the chosen row; then Verlassen runs.
    void FormClose(TCloseAction& Action) override;
    // Before the caller's table is moved to the chosen row.
    virtual void VorAuswahl() {}
    // After the dialog was left, whichever way; Abgebrochen when it was left
    // without OK (Esc, "Abbrechen", the close box).
    virtual void Verlassen(bool /*Abgebrochen*/) {}

    TTable* Caller = nullptr;

private:
    bool SuchTaste(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
    bool Gewaehlt() const;
    bool OkGedrueckt = false;
};
