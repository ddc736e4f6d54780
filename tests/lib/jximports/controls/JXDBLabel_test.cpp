// The data-aware label against a table: what it shows with and without a
// field, on an open and a closed data set, and while it is designed.
#include "lib/jximports/controls/JXLabel.h"

#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class DBLabel : public NamedRowsFixture {
protected:
    // The base fixture runs first, since NamesTable needs what it prepares. The two names are the
    // values the tests expect for the first and second record.
    void SetUp() override
    {
        NamedRowsFixture::SetUp();
        NamesTable(QStringLiteral("KUNDE"), QStringLiteral("Name"), {QStringLiteral("Ökerlund"), QStringLiteral("Brandt")});
    }
};

}  // namespace

TEST_F(DBLabel, StartsWithoutAutoSizeAndAccelerator)
{
    TJXDBLabel Label;
    EXPECT_FALSE(Label.AutoSize());
    EXPECT_FALSE(Label.ShowAccelChar());
    EXPECT_EQ(Label.size(), QSize(65, 15));
}

TEST_F(DBLabel, FollowsTheCurrentRecordAndItsEdits)
{
    TJXDBLabel Label;
    Label.SetDataSource(&Source);
    Label.SetDataField(QStringLiteral("Name"));
    EXPECT_EQ(Label.Caption(), QStringLiteral("Ökerlund"));
    Table->Next();
    EXPECT_EQ(Label.Caption(), QStringLiteral("Brandt"));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Brand & Söhne"));
    // The label follows the edit buffer: the new text shows before anything is posted, and Cancel
    // brings the stored name back. The ampersand must come through unchanged.
    EXPECT_EQ(Label.Caption(), QStringLiteral("Brand & Söhne"));
    Table->Cancel();
    EXPECT_EQ(Label.Caption(), QStringLiteral("Brandt"));
}

TEST_F(DBLabel, ShowsNothingOnAClosedDataSetOrWithoutField)
{
    struct Case {
        const char* Row;
        const char* Field;
        bool Open, Designing;
        const char* Shown;
    };
    // While designed, an unbound label shows its object name; a bound one shows the field's text
    // even then.
    const Case Cases[] = {
        {"field, open", "Name", true, false, "Ökerlund"},
        {"field, closed", "Name", false, false, ""},
        {"no field at run time", "", true, false, ""},
        {"no field while designed", "", true, true, "lblKunde"},
        {"field while designed", "Name", true, true, "Ökerlund"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // The cases share one table, so each sets it open or closed itself.
        C.Open ? Table->Open() : Table->Close();
        TJXDBLabel Label;
        // Gives the label a text to lose, so an empty caption proves that binding cleared it.
        Label.SetCaption(QStringLiteral("vorher"));
        Label.setObjectName(QStringLiteral("lblKunde"));
        Label.SetDesigning(C.Designing);
        Label.SetDataSource(&Source);
        Label.SetDataField(QString::fromUtf8(C.Field));
        EXPECT_EQ(Label.Caption(), QString::fromUtf8(C.Shown));
    }
}

TEST_F(DBLabel, ClosingTheDataSetClearsTheCaption)
{
    TJXDBLabel Label;
    Label.SetDataSource(&Source);
    Label.SetDataField(QStringLiteral("Name"));
    Table->Close();
    EXPECT_EQ(Label.Caption(), QString());
    // Reopening fills the caption again without binding the label anew.
    Table->Open();
    EXPECT_EQ(Label.Caption(), QStringLiteral("Ökerlund"));
}

TEST_F(DBLabel, ADesignedLabelTakesItsNameWhenTheDesignerGivesIt)
{
    TJXDBLabel Label;
    // Design mode has to be on before the name arrives, and no data source is needed for the name
    // to become the caption.
    Label.SetDesigning(true);
    Label.setObjectName(QStringLiteral("lblPatient"));
    EXPECT_EQ(Label.Caption(), QStringLiteral("lblPatient"));
}
