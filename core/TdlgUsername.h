#pragma once
// The login dialog: user name and password, shown by the rights check only.
#include "core/TUserRights.h"
#include "lib/jximports/controls/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TdlgUsername : public TForm, public TLoginPrompt {
public:
    explicit TdlgUsername(QWidget* Owner = nullptr);

    // Shows the dialog modally; the entries when it closed with OK.
    bool Login(QString& Name, QString& Password) override;

    QLineEdit* Edit1;   // the name, upper case only
    QLineEdit* Edit2;   // the password, shown as "*"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
};
