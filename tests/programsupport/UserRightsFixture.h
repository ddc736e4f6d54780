#pragma once
// A data folder with the user table DUsr.DB built from the schema, a rights
// check on it and a scripted login prompt in place of the dialog.
#include "core/TUserRights.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/TempTree.h"

#include <QStringList>

#include <deque>

// One answer of the scripted prompt: confirmed with name and password, or cancelled.
struct LoginAnswer {
    bool Confirmed;
    QString Name;
    QString Password;
};

// What the prompt saw at each try: CurrentUser (which the dialog shows as the
// preset name) and whether a question beep came right before it.
struct LoginTry {
    QString Preset;
    bool BeepedBefore;
};

class UserRightsTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A row of DUsr.DB with these rights set; every other right is false.
    void AddUser(const QString& Name, const QString& Password, const QStringList& Rights);

    TSession Session;
    TDatabase Db{&Session};
    TTable tblUser{&Session};
    TUserRights Rights{tblUser};
    std::deque<LoginAnswer> Answers;
    QList<LoginTry> Tries;
};
