// The radio group bound by position.
#include "lib/kalvorutil/data/_DBRadio.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"

#include <QRadioButton>
#include <QTest>

namespace {

class DBRadio : public DataControlsFixture {
protected:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        Group.SetItems({QStringLiteral("Kasse"), QStringLiteral("Privat"), QStringLiteral("Labor")});
        Group.OnChange = [this](QObject*) { ++Changes; };
        Group.SetDataSource(&Source);
        Group.SetDataField(QStringLiteral("Gruppe"));
    }
    QAbstractButton* Button(int Index) { return Group.findChildren<QRadioButton*>().at(Index); }

    T_DBRadioGroup Group;
    int Changes = 0;
};

TEST_F(DBRadio, ANullFieldSelectsTheFirstButton)
{
    EXPECT_TRUE(FieldOf("Gruppe").IsNull());
    EXPECT_EQ(Group.ItemIndex(), 0);
    EXPECT_TRUE(Button(0)->isChecked());
}

TEST_F(DBRadio, ChoosingTheThirdButtonWritesTwoAndFiresOnChangeOnce)
{
    Changes = 0;
    Group.show();
    QTest::mouseClick(Button(2), Qt::LeftButton);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 2);
}

TEST_F(DBRadio, ARefusedEditKeepsTheOldSelection)
{
    Source.AutoEdit = false;
    Group.show();
    QTest::mouseClick(Button(1), Qt::LeftButton);
    EXPECT_EQ(Group.ItemIndex(), 0);
    EXPECT_TRUE(Button(0)->isChecked());
    EXPECT_FALSE(Button(1)->isChecked());
}

TEST_F(DBRadio, TheFieldsValueSelectsByPositionAndValuesChangeNothing)
{
    Table->Edit();
    FieldOf("Gruppe").SetAsInteger(1);
    EXPECT_EQ(Group.ItemIndex(), 1);
    Group.SetValues({QStringLiteral("K"), QStringLiteral("P"), QStringLiteral("L")});
    Group.ClickButton(2);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 2);
    EXPECT_EQ(FieldOf("Gruppe").AsString(), QStringLiteral("2"));
}

TEST_F(DBRadio, EscapeRestoresTheFieldsValue)
{
    Group.ClickButton(2);
    QTest::keyClick(&Group, Qt::Key_Escape);
    EXPECT_EQ(Group.ItemIndex(), 0);
    Table->Cancel();
}

}  // namespace
