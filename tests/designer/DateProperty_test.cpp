// The date properties of the date edit typed as text at design time.
#include "tools/designer/editors/DateProperty.h"
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXFloatEdit.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

using namespace DesignTime;

TEST(DesignerDateProperty, ShowsADateOrNothingAndReadsItBack)
{
    struct Case {
        const char* Row;
        TDateTime Value;
        const char* Text;
    };
    const Case Cases[] = {
        {"no date", 0, ""},
        {"a day", EncodeDate(2001, 1, 5), "05.01.2001"},
        {"leap day", EncodeDate(2024, 2, 29), "29.02.2024"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        EXPECT_EQ(DatePropertyText(C.Value), QString::fromLatin1(C.Text));
        EXPECT_EQ(DatePropertyValue(QString::fromLatin1(C.Text)), C.Value);
    }
    EXPECT_EQ(DatePropertyValue(QStringLiteral("   ")), 0);
    EXPECT_THROW(DatePropertyValue(QStringLiteral("31.02.2024")), EConvertError);
    EXPECT_THROW(DatePropertyValue(QStringLiteral("morgen")), EConvertError);
}

TEST(DesignerDateProperty, TheVerbsWriteValueAndLimitsThroughTheWriter)
{
    TJXDateEdit Edit;
    ExpectQuestion(QStringLiteral("=24.12.2026"));
    EXPECT_TRUE(RunComponentVerb(Verbs::DateValue, &Edit, WriteDirect));
    EXPECT_EQ(Edit.Value(), EncodeDate(2026, 12, 24));
    // Cleared by an empty text.
    ExpectQuestion(QStringLiteral("="));
    EXPECT_TRUE(RunComponentVerb(Verbs::DateValue, &Edit, WriteDirect));
    EXPECT_EQ(Edit.Value(), 0);
    // The upper limit first: a lower limit above the upper one (0, none yet)
    // is lowered to it, as a form loading the properties in order sets them.
    ExpectQuestion(QStringLiteral("=31.12.2030"));
    EXPECT_TRUE(RunComponentVerb(Verbs::DateValueMax, &Edit, WriteDirect));
    ExpectQuestion(QStringLiteral("=01.01.2020"));
    EXPECT_TRUE(RunComponentVerb(Verbs::DateValueMin, &Edit, WriteDirect));
    EXPECT_EQ(Edit.ValueMax(), EncodeDate(2030, 12, 31));
    EXPECT_EQ(Edit.ValueMin(), EncodeDate(2020, 1, 1));
    // Cancelling leaves the property.
    ExpectQuestion(QStringLiteral("Cancel"));
    EXPECT_FALSE(RunComponentVerb(Verbs::DateValueMin, &Edit, WriteDirect));
    EXPECT_EQ(Edit.ValueMin(), EncodeDate(2020, 1, 1));
}
