#pragma once
// Users and their rights, kept in the user table DUsr.DB: one row per user
// with name, password and one Boolean field per right. A protected function
// asks CheckUserRight for its right by name before it runs.
//
// Passwords stay in clear text and are compared exactly: the maker's other
// programs share DUsr.DB and read them so, hashing would lock them out.
#include <QString>

#include <functional>
#include <memory>

class TTable;

// The user logged in for this run; empty while nobody is. Never stored.
extern QString CurrentUser;

// Empties CurrentUser and the plan screen's user panel.
void Logout();

// One login: name and password, true when the user confirmed them.
class TLoginPrompt {
public:
    virtual ~TLoginPrompt() = default;
    virtual bool Login(QString& Name, QString& Password) = 0;
};

class TUserRights {
public:
    // User: the DUsr.DB table of the host window; opened on the first check.
    explicit TUserRights(TTable& User);

    // True when the logged-in user holds the right, or when no user is
    // defined at all. Logs a user in first (at most three tries) unless
    // CurrentUser still has a row. A failed or cancelled login gives false
    // without any message; a refused right shows the rights message when
    // ShowMessage is set. A right that is no field of the table raises the
    // engine's error, except while the table is empty.
    bool CheckUserRight(const QString& RightName, bool ShowMessage);

    // Creates the prompt for one check; the login dialog unless replaced.
    std::function<std::unique_ptr<TLoginPrompt>()> CreateLoginPrompt;

private:
    bool LoggedIn();
    bool LogIn();
    bool Matches(const QString& Name, const QString& Password);

    TTable& tblUser;
    // The cursor the running check reads the users through.
    TTable* Rows = &tblUser;
};

// The plan screen's user panel shows CurrentUser, while a plan screen exists.
void ShowCurrentUser();
