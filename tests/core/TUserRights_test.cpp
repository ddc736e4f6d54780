// The rights check over DUsr.DB: who gets asked to log in, how often, and
// what a refused right shows.
#include "core/TUserRights.h"

#include "plan/PlanSitzung.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/programsupport/UserRightsFixture.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

// Runs the rights check against a user table filled for the test, with the login prompts answered
// from a script. A test adds users, sets CurrentUser and queues its answers, calls CheckUserRight,
// and then compares the result with the recorded prompts, the messages and the name left in
// CurrentUser. The case table covers single checks from different starting states. The tests after
// it cover what spans several calls or touches other parts: an empty table, a logout, a row
// deleted elsewhere, an unknown right and the plan screen.
const QString RightsMessage = QStringLiteral("Sie besitzen nicht die nötigen Rechte,\rum diesen Programmteil anzuwählen!");

// One check from start to end: the state before it, the scripted answers, the call's arguments,
// and what must be seen afterwards.
struct RightCase {
    const char* Name;
    // Empty means nobody is logged in. CLARA is never added to the table, so as a starting name
    // she is a user without a row.
    const char* CurrentBefore;
    std::vector<LoginAnswer> Script;
    const char* Right;
    bool ShowMessage;
    bool Expected;
    // A login that fails leaves the old name standing: CLARA with three wrong passwords is still
    // CLARA afterwards.
    const char* CurrentAfter;
    // Prompts shown, which may be fewer than the answers scripted: CancelEndsTheLoginAtOnce queues
    // two and expects one.
    int Prompts;
    // False as well where the login itself failed, even with ShowMessage true; the message belongs
    // to a known user who lacks the right.
    bool RightsMessageShown;
};

const LoginAnswer Cancel{false, {}, {}};
const LoginAnswer AnnaRight{true, QStringLiteral("ANNA"), QStringLiteral("geheim")};
const LoginAnswer AnnaWrong{true, QStringLiteral("ANNA"), QStringLiteral("falsch")};
const LoginAnswer AnnaUpper{true, QStringLiteral("ANNA"), QStringLiteral("GEHEIM")};
const LoginAnswer BertRight{true, QStringLiteral("BERT"), QStringLiteral("Bert1")};

// ANNA (password "geheim") holds "Parameter" only, BERT ("Bert1") "Kunden" only.
const RightCase RightCases[] = {
    {"LoggedInUserWithTheRightIsNotAsked", "ANNA", {}, "Parameter", true, true, "ANNA", 0, false},
    {"LoggedInUserLackingTheRightGetsTheMessage", "ANNA", {}, "Kunden", true, false, "ANNA", 0, true},
    {"LoggedInUserLackingTheRightSilently", "ANNA", {}, "Kunden", false, false, "ANNA", 0, false},
    {"NobodyLoggedInLogsInFirst", "", {AnnaRight}, "Parameter", true, true, "ANNA", 1, false},
    {"FreshLoginLackingTheRightGetsTheMessage", "", {BertRight}, "Parameter", true, false, "BERT", 1, true},
    {"UserWhoseRowWentLogsInAgain", "CLARA", {BertRight}, "Kunden", true, true, "BERT", 1, false},
    {"ThreeWrongPasswordsRefuseSilently", "CLARA", {AnnaWrong, AnnaWrong, AnnaWrong}, "Parameter", true, false,
     "CLARA", 3, false},
    {"PasswordCaseMatters", "", {AnnaUpper, AnnaRight}, "Parameter", true, true, "ANNA", 2, false},
    {"NameIsLookedUpInUpperCase", "", {{true, QStringLiteral("anna"), QStringLiteral("geheim")}}, "Parameter",
     true, true, "ANNA", 1, false},
    {"CancelEndsTheLoginAtOnce", "", {Cancel, AnnaRight}, "Parameter", true, false, "", 1, false},
    {"CancelAfterAWrongTry", "", {AnnaWrong, Cancel}, "Kunden", true, false, "", 2, false},
};

class CheckUserRightCases : public UserRightsTest, public testing::WithParamInterface<RightCase> {};

TEST_P(CheckUserRightCases, GivesTheRightAfterAtMostThreeLogins)
{
    const RightCase& c = GetParam();
    // Both users are added for each case, because an empty table would grant the right without
    // asking and the case would prove nothing.
    AddUser(QStringLiteral("ANNA"), QStringLiteral("geheim"), {QStringLiteral("Parameter")});
    AddUser(QStringLiteral("BERT"), QStringLiteral("Bert1"), {QStringLiteral("Kunden")});
    CurrentUser = QString::fromUtf8(c.CurrentBefore);
    Answers.assign(c.Script.begin(), c.Script.end());

    EXPECT_EQ(Rights.CheckUserRight(QString::fromUtf8(c.Right), c.ShowMessage), c.Expected);

    EXPECT_EQ(CurrentUser, QString::fromUtf8(c.CurrentAfter));
    ASSERT_EQ(Tries.size(), c.Prompts);
    for (const LoginTry& Try : Tries) {
        EXPECT_TRUE(Try.BeepedBefore);
        // A try does not change the preset: after ANNA's first wrong password the next prompt
        // still offers CLARA.
        EXPECT_EQ(Try.Preset, QString::fromUtf8(c.CurrentBefore));
    }
    EXPECT_EQ(MsgTexts(), c.RightsMessageShown ? QStringList{RightsMessage} : QStringList{});
    if (c.RightsMessageShown) {
        EXPECT_EQ(MsgLog().last().Caption, "Warnung");
    }
}

// GoogleTest builds the test's name from this text, so a case name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AnnaAndBert, CheckUserRightCases, testing::ValuesIn(RightCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(UserRightsTest, AnEmptyUserTableGrantsEveryNameWithoutLogin)
{
    CurrentUser = QStringLiteral("ANNA");
    // "GibtEsNicht" is granted here too, while with one user in the table the same name raises the
    // engine error tested further down.
    for (const char* Right : {"Parameter", "ZLJumbos", "GibtEsNicht"}) {
        SCOPED_TRACE(Right);
        EXPECT_TRUE(Rights.CheckUserRight(QString::fromUtf8(Right), true));
    }
    EXPECT_TRUE(tblUser.Active());
    EXPECT_TRUE(Tries.isEmpty());
    EXPECT_EQ(CurrentUser, "ANNA");
    EXPECT_TRUE(MsgLog().isEmpty());
}

TEST_F(UserRightsTest, ALoginHoldsForLaterChecksUntilLogout)
{
    AddUser(QStringLiteral("ANNA"), QStringLiteral("geheim"), {QStringLiteral("Parameter"), QStringLiteral("ZLJumbos")});
    // One answer serves the first two checks; the second is there for the login after Logout.
    Answers = {AnnaRight, AnnaRight};
    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("Parameter"), false));
    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("ZLJumbos"), false));
    EXPECT_EQ(Tries.size(), 1);
    Logout();
    EXPECT_TRUE(CurrentUser.isEmpty());
    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("Parameter"), false));
    EXPECT_EQ(Tries.size(), 2);
}

TEST_F(UserRightsTest, AUserDeletedThroughAnotherCursorMustLogInAgain)
{
    AddUser(QStringLiteral("ANNA"), QStringLiteral("geheim"), {QStringLiteral("Parameter")});
    // BERT must remain when ANNA's row is deleted; with the table empty the second check would
    // pass without a login.
    AddUser(QStringLiteral("BERT"), QStringLiteral("Bert1"), {QStringLiteral("Parameter")});
    Answers = {AnnaRight, BertRight};
    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("Parameter"), false));
    // The row is deleted through a table object of its own, so the check has to find out for
    // itself that the logged-in user is gone.
    TTable Other(&Session);
    Other.SetDatabaseName(QStringLiteral("Daruze"));
    Other.SetTableName(QStringLiteral("DUsr.DB"));
    Other.Open();
    ASSERT_TRUE(Other.Locate(QStringLiteral("Benutzer"), QStringLiteral("ANNA"), 0));
    Other.Delete();

    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("Parameter"), false));
    ASSERT_EQ(Tries.size(), 2);
    EXPECT_EQ(Tries[1].Preset, "ANNA");
    EXPECT_EQ(CurrentUser, "BERT");
}

TEST_F(UserRightsTest, ARightThatIsNoFieldRaisesTheEngineError)
{
    AddUser(QStringLiteral("ANNA"), QStringLiteral("geheim"), {});
    CurrentUser = QStringLiteral("ANNA");
    try {
        Rights.CheckUserRight(QStringLiteral("GibtEsNicht"), true);
        // FAIL leaves the test at once, so the line after the catch is reached only when the error
        // was raised.
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::FieldNotFound);
    }
    ExpectNothingAsked();
}

TEST_F(UserRightsTest, ThePlanScreenShowsTheUserAfterEveryCheck)
{
    AddUser(QStringLiteral("BERT"), QStringLiteral("Bert1"), {});
    TPlanSitzung Plan;
    int Notices = 0;
    Plan.Anzeige.Geaendert = [&Notices] { ++Notices; };
    Answers = {BertRight};
    // BERT holds no right, so the check refuses, but his login succeeded and his name has to
    // appear on the panel.
    EXPECT_FALSE(Rights.CheckUserRight(QStringLiteral("Kunden"), false));
    EXPECT_EQ(Plan.Anzeige.StatusPanel3, "BERT");
    Logout();
    EXPECT_EQ(Plan.Anzeige.StatusPanel3, "");
    Answers = {Cancel};
    // CLARA has no row, so the check prompts; the cancel leaves her name both in CurrentUser and
    // on the panel.
    CurrentUser = QStringLiteral("CLARA");
    EXPECT_FALSE(Rights.CheckUserRight(QStringLiteral("Kunden"), false));
    EXPECT_EQ(Plan.Anzeige.StatusPanel3, "CLARA");
    // Two checks and one logout make three notices at least; more are allowed.
    EXPECT_GE(Notices, 3);  // the screen is told each time
}

TEST_F(UserRightsTest, APlanScreenGoneLeavesNoPointerBehind)
{
    {
        // The inner block ends the screen's life before the check runs. If the global pointer
        // still held its address, the login below could reach a destroyed object.
        TPlanSitzung Plan;
        EXPECT_EQ(PlanSitzung, &Plan);
    }
    EXPECT_EQ(PlanSitzung, nullptr);
    AddUser(QStringLiteral("BERT"), QStringLiteral("Bert1"), {QStringLiteral("Kunden")});
    Answers = {BertRight};
    EXPECT_TRUE(Rights.CheckUserRight(QStringLiteral("Kunden"), false));
}

}  // namespace
