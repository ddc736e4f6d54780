#pragma once
// What the pick lists share: a read-only search table shown in a grid and
// narrowed by a typed text. Enter chooses, Esc cancels, the arrow keys move
// the list while the text has the focus, and on OK the caller's table stands
// on the chosen row (an insert it had pending is dropped first).
#include <QDialog>

#include <memory>

class QLineEdit;
class QToolButton;
class TDBGrid;
class TDataSource;
class TTable;

class TSuchDialog : public QDialog {
public:
    ~TSuchDialog() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    QLineEdit* SearchED = nullptr;
    QToolButton* NearestBut = nullptr;
    TDBGrid* grdSuchen = nullptr;
    std::unique_ptr<TTable> tblSuchen;
    std::unique_ptr<TDataSource> DataSource;

    void done(int Result) override;
    void reject() override { done(mrCancel); }

protected:
    TSuchDialog(QWidget* Owner, Qt::WindowFlags Flags);
    // Creates NearestBut on Parent: the pressed "Suche starten" switch that
    // lets typing search as the text changes.
    void SuchKnopfAnlegen(QWidget* Parent);
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    TTable* Caller = nullptr;

private:
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
};
