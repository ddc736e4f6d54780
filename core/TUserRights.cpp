#include "core/TUserRights.h"

#include "core/TdlgUsername.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTable.h"

#include <QScopedValueRollback>

QString CurrentUser;

namespace {

constexpr int LoginTries = 3;

const QString Benutzer = QStringLiteral("Benutzer");

}  // namespace

void ShowCurrentUser()
{
    if (!PlanSitzung)
        return;
    PlanSitzung->Anzeige.StatusPanel3 = CurrentUser;
    PlanSitzung->Anzeige.Melden();
}

void Logout()
{
    CurrentUser.clear();
    ShowCurrentUser();
}

TUserRights::TUserRights(TTable& User)
    : CreateLoginPrompt([] { return std::make_unique<TdlgUsername>(); }), tblUser(User)
{
}

bool TUserRights::CheckUserRight(const QString& RightName, bool ShowMessage)
{
    if (!tblUser.Active())
        tblUser.Open();
    // A user row being edited on the shared cursor (the settings' users
    // page) stays as it is: a search there would post it and move the
    // cursor away. The check then reads the stored users through a cursor
    // of its own, which also means unsaved rights grant nothing.
    TTable Stored;
    const bool Editing = tblUser.State() == dsEdit || tblUser.State() == dsInsert;
    if (Editing) {
        Stored.SetDatabaseName(tblUser.DatabaseName());
        Stored.SetTableName(tblUser.TableName());
        Stored.ReadOnly = true;
        Stored.Open();
    }
    const QScopedValueRollback UseRows(Rows, Editing ? &Stored : &tblUser);
    if (Rows->IsEmpty())
        return true;
    const bool Known = LoggedIn() || LogIn();
    ShowCurrentUser();
    if (!Known)
        return false;
    const bool Granted = Rows->FieldByName(RightName).AsBoolean();
    if (!Granted && ShowMessage)
        MessageDlg(QStringLiteral("Sie besitzen nicht die nötigen Rechte,\rum diesen Programmteil anzuwählen!"),
                   mtWarning, mbOK);
    return Granted;
}

// A user whose row was deleted meanwhile counts as logged out.
bool TUserRights::LoggedIn()
{
    return !CurrentUser.isEmpty() && Rows->Locate(Benutzer, CurrentUser, 0);
}

bool TUserRights::LogIn()
{
    const std::unique_ptr<TLoginPrompt> Prompt = CreateLoginPrompt();
    for (int Try = 0; Try < LoginTries; ++Try) {
        MessageBeep(TBeepKind::Question);
        QString Name, Password;
        if (!Prompt->Login(Name, Password))
            return false;
        if (Matches(Name.toUpper(), Password)) {
            CurrentUser = Rows->FieldByName(Benutzer).AsString();
            return true;
        }
    }
    return false;
}

bool TUserRights::Matches(const QString& Name, const QString& Password)
{
    return Rows->Locate(Benutzer, Name, 0) && Rows->FieldByName(QStringLiteral("Passwort")).AsString() == Password;
}
