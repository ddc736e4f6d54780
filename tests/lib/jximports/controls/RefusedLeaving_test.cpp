// A click on a button that takes a refused value out of the library's edits
// ends with the refusal: the edit keeps the focus and its text, and the
// button never sees the click.
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXFloatEdit.h"

#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types a value that an edit refuses, clicks a button beside it, and counts clicks and messages;
// then takes the value back and clicks again. Refusings supplies the rows: Make builds a
// configured edit as a child of the form, so the edit dies with the form at the end of its row,
// and Typed and Messages say what to enter and how many messages to expect.
struct TRefusing {
    const char* Name;
    std::function<QLineEdit*(QWidget& Form, const QString& Folder)> Make;
    // What is typed (%1 a folder that exists) and how many messages say why.
    QString Typed;
    int Messages;
};

// Limits and typed values belong together: 20 lies above the maximum of 10, 1 January 2001 before
// the minimum in 2020, fehlt is never created in the temporary folder, and Kirsche is not among
// the two items. The combo refuses without a message.
const TRefusing Refusings[] = {
    {"float edit beyond its range",
     [](QWidget& Form, const QString&) {
         auto* E = new TJXFloatEdit(&Form);
         E->SetValueMax(10);
         return static_cast<QLineEdit*>(E);
     },
     QStringLiteral("20"), 1},
    {"spin edit beyond its range",
     [](QWidget& Form, const QString&) {
         auto* E = new TJXSpinEdit(&Form);
         E->SetValueMax(10);
         return static_cast<QLineEdit*>(E);
     },
     QStringLiteral("20"), 1},
    {"date edit before its first day",
     [](QWidget& Form, const QString&) {
         auto* E = new TJXDateEdit(&Form);
         E->SetValueMax(EncodeDate(2030, 1, 1));
         E->SetValueMin(EncodeDate(2020, 1, 1));
         return static_cast<QLineEdit*>(E);
     },
     QStringLiteral("01012001"), 1},
    {"path edit with a folder that must exist",
     [](QWidget& Form, const QString&) {
         auto* E = new TJXPathEdit(&Form);
         E->DlgOptions.LookFor = lfPathOnly;
         E->DlgOptions.Options = ofPathMustExist;
         return static_cast<QLineEdit*>(E);
     },
     QStringLiteral("%1/fehlt"), 1},
    {"combo with a text that is no item",
     [](QWidget& Form, const QString&) {
         auto* E = new TJXComboBox(&Form);
         E->SetItems({QStringLiteral("Apfel"), QStringLiteral("Birne")});
         E->SetAllowNewItems(false);
         E->SetAutoSearch(false);
         return static_cast<QLineEdit*>(E);
     },
     QStringLiteral("Kirsche"), 0},
};

}  // namespace

TEST(RefusedLeaving, AClickOnAButtonThatLeavesARefusedValueNeverReachesTheButton)
{
    QTemporaryDir Folder;
    for (const TRefusing& R : Refusings) {
        SCOPED_TRACE(R.Name);
        TestResponder().Reset();
        QWidget Form;
        RenderCheck::Pin(Form);
        QLineEdit* Edit = R.Make(Form, Folder.path());
        Edit->setGeometry(10, 10, 200, 22);
        auto* Ok = new QPushButton(QStringLiteral("OK"), &Form);
        Ok->setGeometry(10, 50, 80, 24);
        int Clicks = 0;
        QObject::connect(Ok, &QPushButton::clicked, [&Clicks] { ++Clicks; });
        Form.resize(220, 90);
        Form.show();
        QApplication::setActiveWindow(&Form);
        // Without an active window the edit would get no focus to keep, and the checks below would
        // mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        Edit->setFocus();
        Edit->selectAll();
        // QString::arg warns when the text has no place marker, so only the path row goes through
        // it.
        const QString Typed = R.Typed.contains(QLatin1String("%1")) ? R.Typed.arg(Folder.path()) : R.Typed;
        QTest::keyClicks(Edit, Typed);
        const QString Shown = Edit->text();
        QTest::mouseClick(Ok, Qt::LeftButton);
        // Lets a late click or focus change arrive before the checks.
        QApplication::processEvents();
        EXPECT_EQ(Clicks, 0);
        EXPECT_EQ(MsgTexts().size(), R.Messages) << MsgTexts().join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), Edit);
        EXPECT_EQ(Edit->text(), Shown);

        // Once the value is taken back, the next click is a click.
        TestResponder().Reset();
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        // The combo gets one of its items instead of staying empty; the other edits are left
        // empty.
        if (qobject_cast<TJXComboBox*>(Edit))
            QTest::keyClicks(Edit, QStringLiteral("Apfel"));
        QTest::mouseClick(Ok, Qt::LeftButton);
        // The counter was not reset, so 1 also shows that the refused click was not delivered
        // late.
        EXPECT_EQ(Clicks, 1);
        ExpectNothingAsked();
    }
}
