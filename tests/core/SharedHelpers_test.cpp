// Money rounding, the zero test of amounts, the next catalogue release and
// the one-line text question.
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/MsgScript.h"

#include "platform/os/Exception.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Feeds tables of amounts to RoundMoney, RoundHalfUp and IsNonZeroAmount and compares each result
// with the value in its row. The step of RoundMoney hangs on the shared Settings.Schweiz, so the
// test sets that field before each call. The last two tests cover both ways AskText reaches an
// answer, and in both the handler or the scripted answer has to be in place before the call.
class SharedHelpersTest : public SettingsTest {};

struct RoundCase {
    const char* Row;
    bool Schweiz;
    double Amount, Expected;
};

TEST_F(SharedHelpersTest, RoundMoneyGoesHalfAwayFromZeroToTheCentOrTheFiveCentStep)
{
    // 1.005 is stored a little low: times 100 it gives 100.49999999999999, which plain rounding
    // would turn into 1.00 instead of 1.01. The rows of 100 million and more no longer fit 32 bits
    // once counted in cents.
    const RoundCase Cases[] = {
        {"stored just below the half", false, 2.675, 2.68},
        {"negative half", false, -2.675, -2.68},
        {"below half a cent", false, 0.004, 0.0},
        {"negative below half a cent", false, -0.004, 0.0},
        {"exact cents stay", false, 19.99, 19.99},
        {"zero", false, 0.0, 0.0},
        {"tenth of a cent up", false, 1.005, 1.01},
        {"100 million and a half cent", false, 123456789.125, 123456789.13},
        {"quarter billion", false, 250000000.555, 250000000.56},
        {"negative beyond 32 bits", false, -987654321.994, -987654321.99},
        {"Swiss: down to the step", true, 1.024, 1.00},
        {"Swiss: half step up", true, 1.025, 1.05},
        {"Swiss: negative half step", true, -1.025, -1.05},
        {"Swiss: 1.075", true, 1.075, 1.10},
        {"Swiss: large", true, 200000000.03, 200000000.05},
    };
    for (const RoundCase& c : Cases) {
        SCOPED_TRACE(c.Row);
        Settings.Schweiz = c.Schweiz;
        const double Result = RoundMoney(c.Amount);
        EXPECT_EQ(Result, c.Expected);
        // -0.0 compares equal to 0.0, so the check above lets it pass; only the sign bit shows
        // whether -0.004 came out as a negative zero.
        EXPECT_FALSE(Result == 0 && std::signbit(Result)) << "negative zero";
    }
}

TEST_F(SharedHelpersTest, RoundHalfUpSendsAnExactHalfToTheEvenNeighbour)
{
    // Values just under a half already go to the even neighbour: 1.499 gives 2, and 2.499 gives 2
    // as well. The sign is dropped, so -7.6 gives 8.
    const struct {
        double Value;
        std::int64_t Expected;
    } Cases[] = {
        {0.0, 0}, {0.499, 0}, {1.499, 2}, {2.499, 2}, {3.499, 4}, {-2.499, 2}, {7.2, 7}, {-7.6, 8},
        {3.0e10, 30000000000},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(RoundHalfUp(c.Value), c.Expected);
    }
}

TEST_F(SharedHelpersTest, AmountsThatAreNoNumberOrTooLargeRaiseInsteadOfBecomingZero)
{
    // 1.0e19 lies above the largest 64-bit integer, about 9.22e18. Converting such a value or a
    // NaN to an integer is undefined in C++, so the exception has to come first.
    for (double Bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1.0e19}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(RoundMoney(Bad), EConvertError);
        EXPECT_THROW(RoundHalfUp(Bad), EConvertError);
    }
}

TEST_F(SharedHelpersTest, AnAmountCountsAsZeroWithinNineTenthsOfACent)
{
    // The limit itself still counts as zero: 0.009 gives false, 0.0091 gives true, and the sign
    // plays no part.
    const struct {
        double Amount;
        bool Expected;
    } Cases[] = {
        {0.0, false}, {0.009, false}, {-0.009, false}, {0.0091, true}, {-0.0091, true}, {0.01, true}, {-5.0, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Amount);
        EXPECT_EQ(IsNonZeroAmount(c.Amount), c.Expected);
    }
}

TEST_F(SharedHelpersTest, AskTextHandsItsArgumentsToTheRegisteredDialog)
{
    QString Prompt, Default;
    int MaxLength = 0, HelpContext = 0;
    SetAskTextHandler([&](const QString& P, const QString& D, int M, int H) {
        Prompt = P;
        Default = D;
        MaxLength = M;
        HelpContext = H;
        return QStringLiteral("Antwort");
    });
    EXPECT_EQ(AskText("Name der Vorlage:", "Vorlage 1", 30, 812), "Antwort");
    EXPECT_EQ(Prompt, "Name der Vorlage:");
    EXPECT_EQ(Default, "Vorlage 1");
    EXPECT_EQ(MaxLength, 30);
    EXPECT_EQ(HelpContext, 812);
}

TEST_F(SharedHelpersTest, AskTextWithoutDialogAsksThroughTheMessageService)
{
    ExpectQuestion("=Krone", "Bezeichnung");
    EXPECT_EQ(AskText("Bezeichnung:", "alt", 20, 0), "Krone");
    // A cancelled question gives an empty text, not the default "alt".
    ExpectQuestion("Cancel", "Bezeichnung");
    EXPECT_EQ(AskText("Bezeichnung:", "alt", 20, 0), "");
}

}  // namespace
