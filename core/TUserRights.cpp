#include "core/TUserRights.h"

#include "core/TdlgUsername.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTable.h"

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
    if (tblUser.IsEmpty())
        return true;
    const bool Known = LoggedIn() || LogIn();
    ShowCurrentUser();
    if (!Known)
        return false;
    const bool Granted = tblUser.FieldByName(RightName).AsBoolean();
    if (!Granted && ShowMessage)
        MessageDlg(QStringLiteral("Sie besitzen nicht die nötigen Rechte,\rum diesen Programmteil anzuwählen!"),
                   mtWarning, mbOK);
    return Granted;
}

// A user whose row was deleted meanwhile counts as logged out.
bool TUserRights::LoggedIn()
{
    return !CurrentUser.isEmpty() && tblUser.Locate(Benutzer, CurrentUser, 0);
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
            CurrentUser = tblUser.FieldByName(Benutzer).AsString();
            return true;
        }
    }
    return false;
}

bool TUserRights::Matches(const QString& Name, const QString& Password)
{
    return tblUser.Locate(Benutzer, Name, 0) && tblUser.FieldByName(QStringLiteral("Passwort")).AsString() == Password;
}
