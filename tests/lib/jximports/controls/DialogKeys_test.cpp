// Esc and Enter pressed in a control that has no use of its own for them
// reach the dialog: its cancel, and its default button.
#include "lib/jximports/controls/JXDBComps.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXTabSet.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks that a dialog still answers the keyboard while one of the custom controls holds the
// focus. The table pairs a name with a factory that builds a focusable control on a given parent.
// The first test runs each entry with Escape and with Return in a fresh dialog, sends the key to
// the control and reads the outcome from the dialog. The second test leaves out the default button
// and expects Return to end in the calendar's click handler.
struct TControl {
    const char* Name;
    std::function<QWidget*(QWidget&)> Make;
};

const TControl Controls[] = {
    {"tab strip",
     [](QWidget& Parent) {
         auto* Tabs = new TJXTabSet(&Parent);
         Tabs->SetTabs({QStringLiteral("Eins"), QStringLiteral("Zwei")});
         Tabs->SetTabStop(true);
         return static_cast<QWidget*>(Tabs);
     }},
    {"calendar",
     [](QWidget& Parent) {
         auto* Kal = new TJXKalender(&Parent);
         Kal->SetTabStop(true);
         return static_cast<QWidget*>(Kal);
     }},
    {"lookup list",
     [](QWidget& Parent) {
         auto* List = new TJXDBListBoxEx(&Parent);
         List->setFocusPolicy(Qt::StrongFocus);
         return static_cast<QWidget*>(List);
     }},
};

}  // namespace

TEST(DialogKeys, EscCancelsAndEnterPressesTheDefaultButtonFromTheTabStripCalendarAndLookupList)
{
    const std::pair<Qt::Key, QDialog::DialogCode> Keys[] = {{Qt::Key_Escape, QDialog::Rejected},
                                                            {Qt::Key_Return, QDialog::Accepted}};
    for (const TControl& C : Controls)
        for (const auto& [Key, Result] : Keys) {
            SCOPED_TRACE(testing::Message() << C.Name << ", key " << Key);
            QDialog Dialog;
            auto* Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
            Ok->setDefault(true);
            QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
            QWidget* Control = C.Make(Dialog);
            Control->setGeometry(0, 30, 200, 150);
            Dialog.resize(220, 200);
            Dialog.show();
            Dialog.activateWindow();
            // A widget has the focus only in the active window, so without this wait the focus
            // check below could fail for a reason that has nothing to do with the control.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
            Control->setFocus();
            ASSERT_TRUE(Control->hasFocus());
            QTest::keyClick(Control, Key);
            // A new QDialog already has the result 0, which is Rejected, so for Escape only the
            // closed window proves that the key arrived.
            EXPECT_FALSE(Dialog.isVisible());
            EXPECT_EQ(Dialog.result(), Result);
        }
}

// Without a default button Enter stays the calendar's: its click on the day.
TEST(DialogKeys, EnterInACalendarWithoutADefaultButtonClicksTheDay)
{
    QDialog Dialog;
    auto* Kal = new TJXKalender(&Dialog);
    Kal->SetTabStop(true);
    int Clicks = 0;
    Kal->OnClick = [&](QObject*, TDateTime) { ++Clicks; };
    Dialog.show();
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    Kal->setFocus();
    QTest::keyClick(Kal, Qt::Key_Return);
    EXPECT_EQ(Clicks, 1);
    // The click must not be passed on as an accept as well.
    EXPECT_TRUE(Dialog.isVisible());
}
