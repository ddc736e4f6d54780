#pragma once
// The tip-of-the-day dialog: one tip at a time on a light yellow panel, with
// its heading, starting at a random tip and going round with "Nächster Tip".
// The form sees keys before its controls: Return moves on to the next
// control, Ctrl+Up and Ctrl+Down move back and on, Escape closes.
#include "lib/jximports/controls/ControlTypes.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The first tip shown is drawn from one generator, seeded from the clock each
// time the dialog shows; a test fixes the seed here (none: the clock again).
void SetTipSeed(std::optional<quint32> Seed);

class TTipForm : public QDialog {
public:
    explicit TTipForm(QWidget* Parent = nullptr);
    ~TTipForm() override;
    int ShowModal();

    QLabel* TipHeader;
    QFrame* Panel1;
    QLabel* Image1;
    QLabel* TipHelp;
    QPlainTextEdit* Memo1;
    QCheckBox* ShowAtStart;
    QPushButton* Next;
    QPushButton* BitBtn1;

    // Filled by the caller before showing.
    QStringList Tips;
    QStringList TipHeaders;

    void FormCreate();
    void FormShow();
    void NextClick();
    void FormClose();
    // Key is set to 0 when the form has handled it.
    void FormKeyDown(QObject* Sender, int& Key, TShiftState Shift);

    void done(int Result) override;
    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void ShowCurrentTip();
    void SelectNext(bool Forward);
    void PreviewKeysOf(QWidget* Control);
    int TipIndex = 0;
};
