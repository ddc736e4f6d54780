#pragma once
// The one-line text input of the program ("Abfrage ?"). AskText asks through
// one instance kept for the whole run.
#include "lib/jximports/controls/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TdlgFragen : public TForm {
public:
    explicit TdlgFragen(QWidget* Owner = nullptr);

    // The edited text after OK, an empty one otherwise; help context 9999
    // when none (0 or less) is given.
    QString Execute(const QString& Prompt, const QString& Default, int MaxLength, int HelpContext);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

extern TdlgFragen* dlgFragen;

// Creates dlgFragen once, owned by Owner (the host window), and makes AskText
// ask through it until Owner goes.
void RegisterAskTextDialog(QWidget* Owner);
