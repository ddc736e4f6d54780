// The button edit: key clicks, the button's width and enabled rules, line
// breaks kept out, the drop-down menu, and the button's frames at their pixels.
#include "lib/jximports/controls/JXButtonEdit.h"

#include "lib/jximports/controls/EditButtons.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace RenderCheck;

namespace {

// Tests the button edit alone and then bound to a database field. The form shows a pinned window
// with one edit, counts button clicks and records the keys that reach OnKeyDown, so a test can
// tell whether a key clicked, was passed on, or neither. Keys, mouse and direct ClickButton()
// calls all end in the same click count. The second half uses a fixture with a one-record table,
// where typed text goes from the edit to the field when the focus leaves, and to the table on
// Post().
struct Form {
    QWidget W;
    TJXButtonEdit* Edit;
    int Clicks = 0;
    QList<int> KeysDown;
    Form()
    {
        Pin(W);
        Edit = new TJXButtonEdit(&W);
        Edit->setGeometry(0, 0, 120, 21);
        Edit->OnButtonClick = [this](QObject*) { ++Clicks; };
        Edit->OnKeyDown = [this](QObject*, int& Key, TShiftState) { KeysDown << Key; };
        W.resize(130, 30);
        W.show();
    }
};

}  // namespace

TEST(TJXButtonEdit, StartsWithTheDownArrowAndTheScrollBarWideButton)
{
    Form F;
    EXPECT_EQ(F.Edit->ButtonBitmap(), bmDown);
    EXPECT_TRUE(F.Edit->ButtonClickArrow());
    EXPECT_FALSE(F.Edit->ButtonClickEnter());
    EXPECT_FALSE(F.Edit->ButtonEnabledParent());
    EXPECT_TRUE(F.Edit->ButtonEnabled());
    EXPECT_EQ(F.Edit->ButtonWidth(), F.Edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The button sits at the client area's right edge, the text left of it.
    const QRect B = F.Edit->Button()->geometry();
    // QRect::right() is the last column inside, so in an edit 120 wide this is 117, with columns
    // 118 and 119 left for the frame.
    EXPECT_EQ(B.right(), F.Edit->width() - 3);
    // Counted within the client area: the last text column is the one directly before the button.
    EXPECT_EQ(F.Edit->EditRect().right(), F.Edit->ClientRect().width() - 1 - B.width());
}

TEST(TJXButtonEdit, KeysClickOnlyWhenTheyMatchThePictureAndTheSettings)
{
    struct Case {
        const char* Name;
        TJXBEBitmap Bitmap;
        bool ClickEnter;
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Clicks;
        // A key that clicks must not show up in OnKeyDown under its own code. Alt+Left shows that
        // one can also do neither: it matches no picture here, yet is not passed on.
        bool ReachesKeyDown;   // with its own key code
    };
    const Case Cases[] = {
        {"Alt+Down under bmDown", bmDown, false, Qt::Key_Down, Qt::AltModifier, true, false},
        {"Alt+Left under bmDown", bmDown, false, Qt::Key_Left, Qt::AltModifier, false, false},
        {"Alt+Up under bmUp", bmUp, false, Qt::Key_Up, Qt::AltModifier, true, false},
        {"Alt+Enter under bmDots", bmDots, false, Qt::Key_Return, Qt::AltModifier, true, false},
        {"Alt+Enter under bmDown", bmDown, false, Qt::Key_Return, Qt::AltModifier, false, true},
        {"Enter with ButtonClickEnter", bmDown, true, Qt::Key_Return, Qt::NoModifier, true, false},
        {"Shift+Enter with ButtonClickEnter", bmDown, true, Qt::Key_Return, Qt::ShiftModifier, false, true},
        {"Enter without ButtonClickEnter", bmDown, false, Qt::Key_Return, Qt::NoModifier, false, true},
        {"plain Down", bmDown, false, Qt::Key_Down, Qt::NoModifier, false, true},
    };
    for (const Case& C : Cases) {
        // A fresh form for each case, so no click or key is carried over from the one before.
        Form F;
        F.Edit->SetButtonBitmap(C.Bitmap);
        F.Edit->SetButtonClickEnter(C.ClickEnter);
        QTest::keyClick(F.Edit, Qt::Key(C.Key), C.Mods);
        EXPECT_EQ(F.Clicks, C.Clicks ? 1 : 0) << C.Name;
        EXPECT_EQ(F.KeysDown.contains(C.Key), C.ReachesKeyDown) << C.Name;
    }
}

// A greyed or hidden button is not clicked by its keys either: Alt+arrow,
// Alt+Enter and Enter with ButtonClickEnter leave it alone.
TEST(TJXButtonEdit, KeysNeverClickAGreyedOrHiddenButton)
{
    struct Case {
        const char* Name;
        TJXBEBitmap Bitmap;
        int Key;
        Qt::KeyboardModifiers Mods;
    };
    const Case Keys[] = {
        {"Alt+Down", bmDown, Qt::Key_Down, Qt::AltModifier},
        {"Alt+Enter", bmDots, Qt::Key_Return, Qt::AltModifier},
        {"Enter", bmDown, Qt::Key_Return, Qt::NoModifier},
    };
    // Each entry takes the button out of use in its own way; every key is tried against both.
    const std::pair<const char*, std::function<void(TJXButtonEdit&)>> Buttons[] = {
        {"greyed", [](TJXButtonEdit& E) { E.SetButtonEnabled(false); }},
        {"hidden", [](TJXButtonEdit& E) { E.SetButtonVisible(false); }},
    };
    for (const auto& [Button, Setup] : Buttons)
        for (const Case& C : Keys) {
            SCOPED_TRACE(std::string(Button) + " " + C.Name);
            Form F;
            F.Edit->SetButtonBitmap(C.Bitmap);
            // Without this setting a plain Enter would not click even a usable button, and its
            // case would prove nothing.
            F.Edit->SetButtonClickEnter(true);
            Setup(*F.Edit);
            QTest::keyClick(F.Edit, Qt::Key(C.Key), C.Mods);
            EXPECT_EQ(F.Clicks, 0);
        }
}

TEST(TJXButtonEdit, EnterAndAPastedLineBreakNeverEnterTheText)
{
    Form F;
    F.Edit->setFocus();
    F.Edit->setText(QStringLiteral("ab"));
    QTest::keyClick(F.Edit, Qt::Key_Return);
    // setText() leaves the caret at the end, so the paste appends. Both characters of the break
    // are dropped and "ab" becomes "abcd".
    QApplication::clipboard()->setText(QStringLiteral("c\r\nd"));
    QTest::keySequence(F.Edit, QKeySequence::Paste);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("abcd"));
}

TEST(TJXButtonEdit, TooWideButtonWidthIsIgnoredAndShrinkingNarrowsTheButton)
{
    Form F;
    F.Edit->SetButtonWidth(500);
    // The refused width is not cut down to fit; the button keeps the width it had.
    EXPECT_EQ(F.Edit->ButtonWidth(), F.Edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    F.Edit->SetButtonWidth(30);
    EXPECT_EQ(F.Edit->ButtonWidth(), 30);
    // An edit 20 wide has no room for a button of 30, so the button shrinks to the whole client
    // area.
    F.Edit->resize(20, 21);
    QApplication::processEvents();
    EXPECT_EQ(F.Edit->ButtonWidth(), F.Edit->ClientRect().width());
}

TEST(TJXButtonEdit, ButtonEnabledParentLocksTheButtonToTheEdit)
{
    Form F;
    F.Edit->SetButtonEnabled(false);
    F.Edit->ClickButton();
    EXPECT_EQ(F.Clicks, 0);
    F.Edit->SetButtonEnabledParent(true);   // aligns at once
    EXPECT_TRUE(F.Edit->ButtonEnabled());
    F.Edit->SetButtonEnabled(false);
    // While the button is tied to the edit, a direct write is ignored in both directions: here it
    // can't disable the button, and further down it can't enable one whose edit is disabled.
    EXPECT_TRUE(F.Edit->ButtonEnabled());
    F.Edit->setEnabled(false);
    EXPECT_FALSE(F.Edit->ButtonEnabled());
    F.Edit->SetButtonEnabled(true);
    EXPECT_FALSE(F.Edit->ButtonEnabled());
    F.Edit->setEnabled(true);
    EXPECT_TRUE(F.Edit->ButtonEnabled());
    F.Edit->ClickButton();
    EXPECT_EQ(F.Clicks, 1);
    F.Edit->SetButtonVisible(false);
    F.Edit->ClickButton();
    // Still the one click from before: ClickButton() skips a hidden button just as it does a
    // disabled one.
    EXPECT_EQ(F.Clicks, 1);
}

TEST(TJXButtonEdit, DropDownMenuPopsUpRightAlignedUnderTheEdit)
{
    Form F;
    F.W.move(400, 300);   // room on the screen left of the edit for the menu
    QApplication::processEvents();
    QMenu Menu;
    Menu.addAction(QStringLiteral("Ein ziemlich langer Eintrag"));
    F.Edit->DropDownMenu = &Menu;
    F.Edit->ClickButton();
    // The call returns while the menu is still open, so the menu can be measured here. A menu that
    // was not shown would make the geometry below meaningless.
    ASSERT_TRUE(Menu.isVisible());
    const QPoint Corner = F.Edit->mapToGlobal(QPoint(F.Edit->width(), F.Edit->height()));
    // QRect::right() is the last column inside, so one is added to compare it with the edge of the
    // edit.
    EXPECT_EQ(Menu.geometry().right() + 1, Corner.x());
    EXPECT_EQ(Menu.geometry().top(), Corner.y());
    Menu.hide();
    {
        auto* Gone = new QMenu;
        F.Edit->DropDownMenu = Gone;
        delete Gone;
    }
    F.Edit->ClickButton();   // a destroyed menu is forgotten
    // Both clicks are counted: the menu opens in addition to the click notice and does not replace
    // it.
    EXPECT_EQ(F.Clicks, 2);
}

TEST(TJXButtonEdit, ButtonFramesAndPictureSquareAtTheirPixels)
{
    Form F;
    F.Edit->SetButtonWidth(20);
    // A plain square of one colour, so that a single pixel tells where the picture begins and
    // ends.
    QImage Mark(12, 12, QImage::Format_ARGB32);
    Mark.fill(QColor(0, 200, 0));
    // The handler refers to the local image, which therefore has to outlive the renders below.
    // Only the normal picture is supplied.
    F.Edit->OnGetButtonBitmap = [&](QObject*, QImage& Normal, QImage&) { Normal = Mark; };
    TJXBEButton* B = F.Edit->Button();
    const int W = B->width(), H = B->height();

    QImage Up = Render(*B);
    EXPECT_EQ(Up.pixelColor(0, 0), QColor(0xE0, 0xE0, 0xE0));
    // The light left edge ends one row above the bottom, because the black line takes the corners
    // at the right and at the bottom.
    EXPECT_EQ(Up.pixelColor(0, H - 2), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(Up.pixelColor(W - 1, 0), QColor(0, 0, 0));
    EXPECT_EQ(Up.pixelColor(3, H - 1), QColor(0, 0, 0));
    EXPECT_EQ(Up.pixelColor(1, 1), Highlight3D);
    EXPECT_EQ(Up.pixelColor(W - 2, 3), Shadow3D);
    EXPECT_EQ(Up.pixelColor(3, H - 2), Shadow3D);
    // The inner rectangle is (2, 2) to (W - 3, H - 3); the square centred in it.
    const int Left = 2 + (W - 4) / 2 - 6, Top = 2 + (H - 4) / 2 - 6;
    EXPECT_EQ(Up.pixelColor(Left, Top), QColor(0, 200, 0));
    EXPECT_EQ(Up.pixelColor(Left + 11, Top + 11), QColor(0, 200, 0));
    EXPECT_NE(Up.pixelColor(Left - 1, Top), QColor(0, 200, 0));
    EXPECT_NE(Up.pixelColor(Left + 12, Top + 11), QColor(0, 200, 0));

    QTest::mousePress(B, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QImage Down = Render(*B);
    EXPECT_EQ(Down.pixelColor(0, 0), Shadow3D);
    EXPECT_EQ(Down.pixelColor(W - 1, H - 1), Shadow3D);
    // Only the outermost line is drawn when pressed; the highlight that was at this pixel is
    // replaced by the face colour.
    EXPECT_EQ(Down.pixelColor(1, 1), Face);
    // Shrunk by two, then shifted by one.
    const int PLeft = 2 + (W - 4) / 2 - 6 + 1, PTop = 2 + (H - 4) / 2 - 6 + 1;
    EXPECT_EQ(Down.pixelColor(PLeft, PTop), QColor(0, 200, 0));
    // The column where the raised picture began must be free again, or the picture was widened and
    // not moved.
    EXPECT_NE(Down.pixelColor(PLeft - 1, PTop), QColor(0, 200, 0));
    QTest::mouseRelease(B, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // Press and release over the button make one click between them.
    EXPECT_EQ(F.Clicks, 1);
}

TEST(TJXButtonEdit, PicturesAreFetchedByNameWithoutRegardToCase)
{
    for (const char* Name : {"TJXBELeft", "tjxbeupdis", "TJXBERIGHT", "TJXBEDown", "TJXBEDotsDis",
                             "TJXPEFOLDER", "TJXPEFolderDis", "TJXSEUP", "tjxsedndis"})
        EXPECT_FALSE(EditButtonPicture(QString::fromLatin1(Name)).isNull()) << Name;
    // An unknown name gives a null image and no substitute.
    EXPECT_TRUE(EditButtonPicture(QStringLiteral("TJXBEMissing")).isNull());
    EXPECT_EQ(EditButtonPicture(QStringLiteral("TJXSEUP")).size(), QSize(8, 5));
    EXPECT_EQ(EditButtonPicture(QStringLiteral("TJXBEDOTS")).size(), QSize(12, 12));

    // For review: every button picture enabled, disabled and pressed.
    QWidget W;
    Pin(W);
    W.resize(5 * 22, 3 * 22);
    QList<TJXBEButton*> Held;
    // The loop relies on the pictures being numbered from 0 with bmDots as the last. One added
    // behind it would be missed here and would also need a wider window.
    for (int I = 0; I <= bmDots; ++I) {
        for (int Row = 0; Row < 3; ++Row) {
            auto* E = new TJXButtonEdit(&W);
            E->setGeometry(I * 22, Row * 22, 22, 21);
            E->SetButtonBitmap(TJXBEBitmap(I));
            E->SetButtonWidth(18);
            // Disabling the edit does not by itself say anything about the button, so the button
            // is also tied to the edit to get its disabled picture.
            if (Row == 1)
                E->setEnabled(false), E->SetButtonEnabledParent(true);
            if (Row == 2) {
                // The button is left held down on purpose, as the picture is taken only after all
                // of them are set up.
                QTest::mousePress(E->Button(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
                Held << E->Button();
            }
        }
    }
    W.show();
    SaveForReview(Render(W), QStringLiteral("JXButtonEdit_pictures"));
    // The application remembers held buttons; later tests need them up.
    for (TJXBEButton* B : Held)
        QTest::mouseRelease(B, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
}

// ---- data-aware button edit -------------------------------------------------------

namespace {

// Gives each test a table with one record, a data source and a bound edit, plus a plain line edit
// to hold the focus while the bound one is left. The chain is table, source, edit; it is built in
// that order and taken down in reverse, before the engine of the base class goes.
class DBButtonEdit : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 20);
        F.Add(QStringLiteral("Menge"), ftInteger);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("LABOR.DB"), F, I);
        Table = OpenTable(QStringLiteral("LABOR"));
        Table->AppendRecord({1, QStringLiteral("Zahnlabor Nord"), 3});
        // Puts the table on its only record, so the edit has a value to show once it is bound.
        Table->First();
        Source.SetDataSet(Table.get());
        Pin(W);
        Edit = new TJXDBButtonEdit(&W);
        Edit->setGeometry(0, 0, 160, 21);
        Edit->SetDataSource(&Source);
        Edit->SetDataField(QStringLiteral("Name"));
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 160, 21);
        W.resize(170, 60);
        W.show();
        QApplication::setActiveWindow(&W);
        // The application's mouse state outlives a single test, so a left button still held from
        // an earlier one is let go first.
        QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        // The tests begin outside the bound edit, so that their Focus(Edit) is a real entry and
        // leaving it a real exit.
        Focus(Other);
    }
    void TearDown() override
    {
        // The window is a member and is destroyed only after TearDown(), so the edit is deleted by
        // hand while its source and table still exist.
        delete Edit;
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    void Focus(QWidget* Target)
    {
        Target->setFocus();
        // Lets pending events run, so that what entering or leaving sets off is done before the
        // caller checks it.
        QApplication::processEvents();
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    QWidget W;
    TJXDBButtonEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
};

}  // namespace

TEST_F(DBButtonEdit, ShowsTheFieldAndTypingStartsEditingThatLeavingWritesBack)
{
    EXPECT_EQ(Edit->text(), QStringLiteral("Zahnlabor Nord"));
    EXPECT_EQ(Edit->maxLength(), 20);
    // The edit is read-only until the table is being edited. Typing has to start that by itself,
    // as the state check below shows.
    EXPECT_TRUE(Edit->isReadOnly());
    Focus(Edit);
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("Labor Ost"));
    EXPECT_EQ(Table->State(), dsEdit);
    // Until now the typed text is only in the edit; leaving it writes the field of the current
    // record.
    Focus(Other);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Labor Ost"));
    Table->Post();
    // A second table object reads the stored record, so the check can't be met by values still
    // held in the first one.
    auto Reader = OpenTable(QStringLiteral("LABOR"));
    Reader->First();
    EXPECT_EQ(Reader->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Labor Ost"));
}

TEST_F(DBButtonEdit, ARefusedCharacterBeepsAndEscLeavesTheTypingToTheForm)
{
    Edit->SetDataField(QStringLiteral("Menge"));
    Focus(Edit);
    Edit->selectAll();
    // The integer field refuses the "x" with a beep, while the digits around it go in.
    QTest::keyClicks(Edit, QStringLiteral("1x2"));
    EXPECT_EQ(Edit->text(), QStringLiteral("12"));
    ExpectBeep(TBeepKind::Warning);
    QTest::keyClick(Edit, Qt::Key_Escape);
    // Escape does not restore the record's 3. The typed 12 stays and is written when the focus
    // leaves.
    EXPECT_EQ(Edit->text(), QStringLiteral("12"));
    Focus(Other);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Menge")).AsInteger(), 12);
}

// A string field gives an edit without a limit its size; before, every data
// change set it again (over a limit the form chose) and a second field kept
// the first one's.
TEST_F(DBButtonEdit, TheMaxLengthComesFromTheStringFieldOnlyWhereTheFormSetNone)
{
    EXPECT_EQ(Edit->maxLength(), 20);
    Edit->SetDataField(QStringLiteral("Menge"));
    // 32767 is the length a QLineEdit has when none is set.
    EXPECT_EQ(Edit->maxLength(), 32767) << "the string field's limit is given back";
    Edit->setMaxLength(8);
    Edit->SetDataField(QStringLiteral("Name"));
    // Moving through the table makes the source report changes, and none of them may put the
    // field's 20 over the 8.
    Table->Next();
    Table->First();
    EXPECT_EQ(Edit->maxLength(), 8) << "the form's own limit stays through data changes";
}
