#pragma once
// The login dialog: user name and password, shown by the rights check only.
#include "platform/help/HelpContext.h"
#include "core/TUserRights.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TdlgUsername : public QDialog, public TLoginPrompt {
public:
    explicit TdlgUsername(QWidget* Owner = nullptr);

    int ShowModal() { return exec(); }
    // Shows the dialog modally; the entries when it closed with OK.
    bool Login(QString& Name, QString& Password) override;

    THelpContext HelpContext{this, 131};
    QLineEdit* Edit1;   // the name, upper case only
    QLineEdit* Edit2;   // the password, shown as "*"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
};
