// The radio group bound by position.
#include "lib/kalvorutil/data/_DBRadio.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// Binds a group of three buttons to the field Gruppe through the base fixture's Source, and counts
// calls of OnChange.
class DBRadio : public DataControlsFixture {
protected:
    void SetUp() override
    {
        // Must come first: the binding below hands over the base fixture's data source.
        DataControlsFixture::SetUp();
        Group.SetItems({QStringLiteral("Kasse"), QStringLiteral("Privat"), QStringLiteral("Labor")});
        // Hooked up before the binding, so a selection made while binding may already count; a
        // test that counts sets Changes back to 0.
        Group.OnChange = [this](QObject*) { ++Changes; };
        Group.SetDataSource(&Source);
        Group.SetDataField(QStringLiteral("Gruppe"));
    }
    // Relies on the buttons being found in the order of the items: index 0 is "Kasse", 2 is
    // "Labor".
    QAbstractButton* Button(int Index) { return Group.findChildren<QRadioButton*>().at(Index); }

    T_DBRadioGroup Group;
    int Changes = 0;
};

TEST_F(DBRadio, ANullFieldSelectsTheFirstButton)
{
    // Showing the first button must not write: the field stays null although the index reads 0.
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
    // The click alone puts the table into edit mode; the field is read after Post.
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 2);
}

TEST_F(DBRadio, ARefusedEditKeepsTheOldSelection)
{
    // Without AutoEdit a click cannot start an edit. Qt checks a clicked radio button by itself,
    // so the buttons are looked at as well as the index.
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
    // The group follows the field at once, before the record is posted.
    FieldOf("Gruppe").SetAsInteger(1);
    EXPECT_EQ(Group.ItemIndex(), 1);
    // The third button has the value "L" here, yet the field receives its position, 2.
    Group.SetValues({QStringLiteral("K"), QStringLiteral("P"), QStringLiteral("L")});
    Group.ClickButton(2);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 2);
    EXPECT_EQ(FieldOf("Gruppe").AsString(), QStringLiteral("2"));
}

// Esc leaves the choice to the form, which asks about it when it closes.
TEST_F(DBRadio, EscapeLeavesTheChoiceToTheForm)
{
    Group.ClickButton(2);
    QTest::keyClick(&Group, Qt::Key_Escape);
    EXPECT_EQ(Group.ItemIndex(), 2);
    // Ends the edit that ClickButton began, so nothing is left unposted.
    Table->Cancel();
}

TEST_F(DBRadio, TheArrowKeysChooseTheNeighbouringButton)
{
    Group.show();
    Group.setFocus();
    struct Schritt {
        Qt::Key Taste;
        int Danach;
    };
    // The steps build on one another, starting from index 0. The second Down at 2 and the last Up
    // at 0 stay put: the choice does not wrap round.
    const Schritt Schritte[] = {{Qt::Key_Down, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 2},
                                {Qt::Key_Up, 1},   {Qt::Key_Left, 0},  {Qt::Key_Up, 0}};
    for (const Schritt& S : Schritte) {
        SCOPED_TRACE(QTest::toString(S.Taste));
        QTest::keyClick(&Group, S.Taste);
        EXPECT_EQ(Group.ItemIndex(), S.Danach);
        EXPECT_EQ(Group.Value(), S.Danach);
        EXPECT_TRUE(Button(S.Danach)->isChecked());
    }
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 0);

    Source.AutoEdit = false;   // a refused edit keeps the choice
    // Post ended the edit, so this key would need a new one, which AutoEdit now forbids.
    QTest::keyClick(&Group, Qt::Key_Down);
    EXPECT_EQ(Group.ItemIndex(), 0);
}

// The record was written whenever another window took the focus, as if the
// user had left the control.
TEST_F(DBRadio, OnlyLeavingForAnotherControlWritesTheRecordNotASwitchOfWindow)
{
    QWidget Fenster;
    Group.setParent(&Fenster);
    // Declared after Fenster and so destroyed before it, even when an ASSERT leaves early.
    // Otherwise Fenster would delete Group as its child, though Group is a member and not on the
    // heap.
    struct TZurueck {
        T_DBRadioGroup& Group;
        ~TZurueck() { Group.setParent(nullptr); }   // the fixture owns it
    } Zurueck{Group};
    auto* Nachbar = new QLineEdit(&Fenster);
    Nachbar->move(0, 120);
    Fenster.show();
    Fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenster));
    Group.setFocus();
    QTest::keyClick(&Group, Qt::Key_Down);
    ASSERT_EQ(Table->State(), dsEdit);
    // The choice is still held by the control alone; the field gets it on leaving.
    ASSERT_TRUE(FieldOf("Gruppe").IsNull());

    QWidget Anderes;
    Anderes.show();
    Anderes.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Anderes));
    EXPECT_TRUE(FieldOf("Gruppe").IsNull());
    Fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenster));
    // The focus must be back on the group, or the next step would not be a leaving of it.
    EXPECT_EQ(QApplication::focusWidget(), &Group);

    // A change of focus inside the same window is the leaving that writes the 1.
    Nachbar->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(FieldOf("Gruppe").AsInteger(), 1);
    Table->Cancel();
}

}  // namespace
