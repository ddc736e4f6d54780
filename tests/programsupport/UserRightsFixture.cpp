/*
 * Builds an empty user table from the schema in a temporary folder and gives the rights check a
 * prompt that answers from a queue. AddUser fills the table and a test queues its Answers before
 * it triggers a login. Each login takes the front answer and adds what it saw to Tries.
 */
#include "tests/programsupport/UserRightsFixture.h"

#include "core/CreateDB.h"
#include "tests/support/MsgScript.h"

#include <QDir>

namespace {

class ScriptedLogin : public TLoginPrompt {
public:
    // Holds references to the fixture's queue and list, so the script carries on when the factory
    // makes a new prompt.
    ScriptedLogin(std::deque<LoginAnswer>& Answers, QList<LoginTry>& Tries) : Answers(Answers), Tries(Tries) {}
    bool Login(QString& Name, QString& Password) override
    {
        // Just the newest log entry counts: a question beep followed by another message gives
        // false.
        const QList<MsgRequest>& Log = MsgLog();
        const bool Beeped = !Log.isEmpty() && Log.last().Kind == MsgRequest::TKind::Beep
                            && Log.last().Beep == TBeepKind::Question;
        Tries.append({CurrentUser, Beeped});
        // A login too many fails the test and then acts like a cancelled one; front() on an empty
        // deque would be undefined.
        if (Answers.empty()) {
            ADD_FAILURE() << "Anmeldung ohne vorgesehene Antwort";
            return false;
        }
        // Copied, because pop_front destroys the element.
        const LoginAnswer A = Answers.front();
        Answers.pop_front();
        Name = A.Name;
        Password = A.Password;
        return A.Confirmed;
    }

private:
    std::deque<LoginAnswer>& Answers;
    QList<LoginTry>& Tries;
};

}  // namespace

void UserRightsTest::SetUp()
{
    TempTreeTest::SetUp();
    QDir().mkpath(Tree.DataDir());
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Tree.DataDir());
    Db.Open();
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    ASSERT_TRUE(FillTableStructure(QStringLiteral("DUSR.DB"), DatabaseName, Fields, Indexes));
    ASSERT_EQ(Fields.Count(), 132);
    Db.CreateTable(QStringLiteral("DUsr.DB"), Fields, Indexes);
    tblUser.SetDatabaseName(DatabaseName);
    tblUser.SetTableName(QStringLiteral("DUsr.DB"));
    Rights.CreateLoginPrompt = [this] { return std::make_unique<ScriptedLogin>(Answers, Tries); };
    CurrentUser.clear();
}

void UserRightsTest::TearDown()
{
    CurrentUser.clear();
}

void UserRightsTest::AddUser(const QString& Name, const QString& Password, const QStringList& RightNames)
{
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("DUsr.DB"));
    T.Open();
    T.Append();
    T.FieldByName(QStringLiteral("Benutzer")).SetAsString(Name);
    T.FieldByName(QStringLiteral("Passwort")).SetAsString(Password);
    // The names of the rights are the table's field names.
    for (const QString& Right : RightNames)
        T.FieldByName(Right).SetAsBoolean(true);
    T.Post();
}
