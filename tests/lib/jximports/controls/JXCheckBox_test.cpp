// The owner-drawn check box: its states and clicks, the caption's room, the
// box at its pixels, and the data-aware box against a table.
#include "lib/jximports/controls/JXCheckBox.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Pixel colours for comparing rendered images. White and Grey are what a disabled caption is drawn
// in, and Red is what clRed, set as the box colour, has to come out as.
const QColor White(255, 255, 255), Grey(128, 128, 128), Red(255, 0, 0);

// The window is sized to the box, and the box sits at its origin, so a pixel in Render(F.W) has
// the same coordinates as in the control. W owns Box as its child, which is why nothing here
// deletes it.
struct Form {
    QWidget W;
    TJXCheckBox* Box;
    Form()
    {
        Pin(W);
        Box = new TJXCheckBox(&W);
        W.resize(Box->size());
    }
};

}  // namespace

TEST(TJXCheckBox, StartsUncheckedAt100By17WithItsDefaults)
{
    TJXCheckBox Box;
    EXPECT_EQ(Box.size(), QSize(100, 17));
    EXPECT_EQ(Box.CheckState(), cbUnchecked);
    EXPECT_EQ(Box.Alignment(), taRightJustify);
    EXPECT_EQ(Box.BorderStyle(), TCBBorderStyle::bsSingle);
    EXPECT_EQ(Box.BoxColor(), clWindow);
    EXPECT_EQ(Box.CaptionAlign(), taLeftJustify);
    EXPECT_EQ(Box.CaptionIndent(), 5);
    EXPECT_FALSE(Box.AllowGrayed());
    EXPECT_TRUE(Box.Ctl3D());
}

TEST(TJXCheckBox, ClicksCycleThroughTheStatesAllowed)
{
    struct Case {
        bool AllowGrayed;
        std::vector<TCheckBoxState> Cycle;
    };
    const Case Cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& C : Cases) {
        // A new form per case starts unchecked again, so the first click goes to checked without
        // grayed and to grayed with it.
        Form F;
        F.Box->SetAllowGrayed(C.AllowGrayed);
        int Changes = 0;
        // Adds 1 when the sender is this box and 0 otherwise, so a call with a wrong sender shows
        // up as a count that is too low.
        F.Box->OnChange = [&](QObject* Sender) { Changes += Sender == F.Box; };
        for (TCheckBoxState Expected : C.Cycle) {
            // The point (5, 8) lies inside the 13 pixel box, which starts at (0, 1) in a control
            // 17 high. Other tests click at the same point.
            QTest::mouseClick(F.Box, Qt::LeftButton, {}, QPoint(5, 8));
            EXPECT_EQ(F.Box->CheckState(), Expected) << C.AllowGrayed;
        }
        // One OnChange per click: 3 for the two-state cycle and 4 for the three-state one. A
        // second report for the same click would fail here.
        EXPECT_EQ(Changes, int(C.Cycle.size()));
    }
}

TEST(TJXCheckBox, SpaceClicksOnlyWhenItWentDownOnTheBox)
{
    Form F;
    QTest::keyPress(F.Box, Qt::Key_Space);
    QTest::keyRelease(F.Box, Qt::Key_Space);
    EXPECT_TRUE(F.Box->GetChecked());
    // A stray release that counted as a click would uncheck the box, so the state still being
    // checked shows that it was ignored.
    QTest::keyRelease(F.Box, Qt::Key_Space);  // no press before it
    EXPECT_TRUE(F.Box->GetChecked());
}

TEST(TJXCheckBox, KeyEventsReachTheirHandlersAndADroppedSpaceDoesNotClick)
{
    Form F;
    QStringList Seen;
    bool DropSpace = false;
    // Key comes by reference, and a handler swallows a key by setting it to 0. DropSpace is
    // captured by reference too, so the test can switch the swallowing on later without a new
    // handler.
    F.Box->OnKeyDown = [&](QObject* Sender, int& Key, TShiftState Shift) {
        EXPECT_EQ(Sender, F.Box);
        Seen << QStringLiteral("down %1%2").arg(Key).arg(Shift.testFlag(ssShift) ? "+Shift" : "");
        if (DropSpace && Key == Qt::Key_Space)
            Key = 0;
    };
    // Shift alone brings no entry here, as it produces no character. In the expected list below
    // just the letter has a press between its down and its up.
    F.Box->OnKeyPress = [&](QObject*, QChar& Key) { Seen << QStringLiteral("press ") + Key; };
    F.Box->OnKeyUp = [&](QObject*, int& Key, TShiftState) { Seen << QStringLiteral("up %1").arg(Key); };
    // Shift+A as a keyboard sends it: the Shift key goes down and up around
    // the letter, and each key reaches the handlers, as on the old platform.
    QTest::keyClick(F.Box, 'A', Qt::ShiftModifier);
    // The order counts as much as the entries: Shift down, A down, A press, A up, Shift up. The
    // handler for releases logs no shift state, so those two entries end without the suffix.
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("down %1+Shift").arg(int(Qt::Key_Shift)),
                                 QStringLiteral("down %1+Shift").arg(int(Qt::Key_A)), QStringLiteral("press A"),
                                 QStringLiteral("up %1").arg(int(Qt::Key_A)),
                                 QStringLiteral("up %1").arg(int(Qt::Key_Shift))}));
    QTest::keyClick(F.Box, Qt::Key_Space);
    EXPECT_EQ(F.Box->CheckState(), cbChecked);
    DropSpace = true;
    // The release still arrives after the swallowed press. Had it clicked, the box would have gone
    // from checked back to unchecked.
    QTest::keyClick(F.Box, Qt::Key_Space);
    EXPECT_EQ(F.Box->CheckState(), cbChecked) << "a space dropped on its way down clicks nothing";
}

TEST(TJXCheckBox, GrayedWithoutAllowGrayedRaisesAndKeepsTheState)
{
    TJXCheckBox Box;
    // Checked differs from the state a new box has, so the last check can tell a kept state from
    // one that was reset.
    Box.SetChecked(true);
    try {
        Box.SetCheckState(cbGrayed);
        // Reached when the setter returns without throwing. FAIL leaves the test function at once,
        // so the check after the catch is not run in that case.
        FAIL() << "no error";
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Ungültiger Eigenschaftswert"));
    }
    EXPECT_EQ(Box.CheckState(), cbChecked);
}

// Read-only blocks the change of state, not the event: one click leaves the box unchecked and
// still calls OnClick once with the box as sender.
TEST(TJXCheckBox, ReadOnlyKeepsItsStateButStillReportsTheClick)
{
    Form F;
    F.Box->SetReadOnly(true);
    int Clicks = 0;
    F.Box->OnClick = [&](QObject* Sender) { Clicks += Sender == F.Box; };
    QTest::mouseClick(F.Box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(F.Box->CheckState(), cbUnchecked);
    EXPECT_EQ(Clicks, 1);
}

TEST(TJXCheckBox, SwitchingAllowGrayedOffUnchecksAGrayedBox)
{
    TJXCheckBox Box;
    Box.SetAllowGrayed(true);
    Box.SetCheckState(cbGrayed);
    int Changes = 0;
    // Hooked up after the box was set to grayed, so the count covers the switch-off alone. Losing
    // the grayed state has to be reported as one change, like a click.
    Box.OnChange = [&](QObject*) { ++Changes; };
    Box.SetAllowGrayed(false);
    EXPECT_EQ(Box.CheckState(), cbUnchecked);
    EXPECT_EQ(Changes, 1);
}

TEST(TJXCheckBox, ALongCaptionLosesCharactersAtTheEndOrTheStart)
{
    TJXCheckBox Box;
    Box.setFont(PinnedFont());
    Box.resize(100, 17);  // as a form sets it: the box keeps its size
    const QString Text = QStringLiteral("Abrechnung der Leistungen");
    Box.SetCaption(Text);
    const QFontMetrics FM(PinnedFont());
    // Of the 100 pixels, 13 go to the box and 5 to the default caption indent, which leaves 82 for
    // the text.
    const int Room = 100 - 13 - 0 - 5 - 0;
    struct Case { TAlignment Align; bool KeepsStart; };
    for (const Case& C : {Case{taLeftJustify, true}, Case{taRightJustify, false}}) {
        Box.SetCapAlign(C.Align);
        const QString S = Box.FittedCaption();
        ASSERT_FALSE(S.isEmpty());
        // The caption must really have been cut. This also guarantees that S.size() + 1 characters
        // exist in Text, which the one-more check below relies on.
        ASSERT_LT(S.size(), Text.size());
        EXPECT_TRUE(C.KeepsStart ? Text.startsWith(S) : Text.endsWith(S)) << S.toStdString();
        EXPECT_LE(FM.horizontalAdvance(S), Room);
        // Tests that the cut is as small as possible: S fits into the 82 pixels, and the same
        // piece with one more character from the cut side no longer does.
        const QString OneMore = C.KeepsStart ? Text.left(S.size() + 1) : Text.right(S.size() + 1);
        EXPECT_GT(FM.horizontalAdvance(OneMore), Room);
    }
    Box.SetCaption(QString());
    EXPECT_EQ(Box.FittedCaption(), QString());
}

TEST(TJXCheckBox, AutoSizeHeightFollowsTheFontAndTheBorder)
{
    TJXCheckBox Box;
    Box.setFont(PinnedFont());
    const int Text = QFontMetrics(PinnedFont()).height();
    Box.SetAutoSize(true);
    // With a font 13 pixels high this gives 21 in 3D and, further down, 19 when flat. The height
    // is worked out again as soon as Ctl3D changes, without another call.
    EXPECT_EQ(Box.height(), Text + 1 + 7);
    Box.SetCtl3D(false);
    EXPECT_EQ(Box.height(), Text + 1 + 5);
    // With auto size on, the width of 120 is taken over but the height of 40 is not: the font
    // keeps deciding it.
    Box.SetBounds(0, 0, 120, 40);  // the height stays
    EXPECT_EQ(Box.size(), QSize(120, Text + 1 + 5));
}

TEST(TJXCheckBox, TheBoxSitsWhereAlignmentAndHeightPutIt)
{
    struct Case {
        TAlignment Align;
        int Height;
        QPoint Box;
    };
    // The vertical place is (Height - 13) div 2, less one for an odd height. For 18 that is 5 div
    // 2 = 2 with nothing taken off, and for 21 it is 4 - 1 = 3.
    const Case Cases[] = {
        {taRightJustify, 17, {0, 1}},   // (17 - 13) div 2, one up for an odd height
        {taRightJustify, 18, {0, 2}},
        {taLeftJustify, 17, {87, 1}},   // 100 - 13
        {taLeftJustify, 21, {87, 3}},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Box->SetAlignment(C.Align);
        F.Box->resize(100, C.Height);
        F.W.resize(F.Box->size());
        EXPECT_EQ(F.Box->BoxOrigin(), C.Box);
        const QImage Image = Render(F.W);
        // outer ring: shadow on top and left, highlight on bottom and right
        EXPECT_EQ(At(Image, C.Box.x(), C.Box.y() + 5), Shadow3D);
        EXPECT_EQ(At(Image, C.Box.x() + 5, C.Box.y()), Shadow3D);
        // The box is 13 pixels wide and high, so offset 12 is its last column, and in the next
        // check its last row.
        EXPECT_EQ(At(Image, C.Box.x() + 12, C.Box.y() + 5), Highlight3D);
        EXPECT_EQ(At(Image, C.Box.x() + 5, C.Box.y() + 12), Highlight3D);
        // One pixel further in comes the second ring, which is dark shadow on the left side. The
        // two rings take 2 pixels, so the interior starts at offset 2.
        EXPECT_EQ(At(Image, C.Box.x() + 1, C.Box.y() + 5), DarkShadow3D);
        // left of the box: the control's colour
        if (C.Box.x() > 0) {
            // A box at x 0 has no pixel to its left within the image, so this check runs for the
            // two left-justified cases.
            EXPECT_EQ(At(Image, C.Box.x() - 1, C.Box.y() + 5), Face);
        }
    }
}

TEST(TJXCheckBox, TheInteriorTakesBoxColourAndTheMarkShowsWhenChecked)
{
    Form F;
    F.Box->SetBoxColor(clRed);
    const QPoint B = F.Box->BoxOrigin();
    QImage Image = Render(F.W);
    // Two rings on either side of 13 pixels leave 13 - 4 = 9, so the interior is 9 x 9 = 81
    // pixels, all in the box colour while there is no mark.
    EXPECT_EQ(Count(Image, QRect(B + QPoint(2, 2), QSize(9, 9)), Red), 81);
    F.Box->SetChecked(true);
    // The image is a snapshot, so the checked box has to be rendered anew before its pixels are
    // compared.
    Image = Render(F.W);
    EXPECT_EQ(At(Image, B.x() + 2, B.y() + 2), Red);
    EXPECT_EQ(Count(Image, QRect(B + QPoint(2, 2), QSize(9, 9)), Red), 81 - 21);  // a 7 x 3 mark
    // The pixel at offset (5, 8) belongs to the mark and has the text colour, while the corner at
    // (2, 2) stays free of it.
    EXPECT_EQ(At(Image, B.x() + 5, B.y() + 8), WindowText);
}

TEST(TJXCheckBox, WhilePressedTheBoxLooksPushedUnlessReadOnly)
{
    for (bool ReadOnly : {false, true}) {
        Form F;
        F.Box->SetBoxColor(clRed);
        F.Box->SetReadOnly(ReadOnly);
        // The top left pixel of the interior. The mark does not reach it, so it shows the
        // background alone, also after the release, when the box that is not read-only has become
        // checked.
        const QPoint B = F.Box->BoxOrigin() + QPoint(2, 2);
        QTest::mousePress(F.Box, Qt::LeftButton, {}, QPoint(5, 8));
        // A pressed box fills its interior with the face colour in place of the box colour. A
        // read-only box keeps red, so it gives no sign of a change that will not happen.
        EXPECT_EQ(At(Render(F.W), B.x(), B.y()), ReadOnly ? Red : Face) << ReadOnly;
        QTest::mouseRelease(F.Box, Qt::LeftButton, {}, QPoint(5, 8));
        EXPECT_EQ(At(Render(F.W), B.x(), B.y()), Red) << ReadOnly;
    }
}

TEST(TJXCheckBox, AFlatBoxIsABlackFrame)
{
    Form F;
    F.Box->SetCtl3D(false);
    const QPoint B = F.Box->BoxOrigin();
    const QImage Image = Render(F.W);
    // Without Ctl3D the frame is one black line at offset 1 instead of two shaded rings. Offset 0
    // shows the control's own colour, so the flat box is drawn smaller than the 3D one.
    EXPECT_EQ(At(Image, B.x() + 1, B.y() + 6), QColor(0, 0, 0));
    EXPECT_EQ(At(Image, B.x(), B.y() + 6), Face);  // single: one pixel in
}

TEST(TJXCheckBox, ADisabledCaptionIsWhiteOffsetThenGrey)
{
    Form F;
    F.Box->SetCaption(QStringLiteral("Aktiv"));
    // Widened by one pixel to the right and below, so that the white copy of the text, which is
    // drawn offset, falls inside the counted area too.
    const QRect T = F.Box->TextRect().adjusted(0, 0, 1, 1);
    // No grey while enabled, so the grey counted below can come from the disabled look alone.
    EXPECT_EQ(Count(Render(F.W), T, Grey), 0);
    F.Box->setEnabled(false);
    const QImage Image = Render(F.W);
    // The number of pixels in a glyph depends on the font, so a low bound is used instead of an
    // exact count. The text colour, however, must be gone entirely.
    EXPECT_GT(Count(Image, T, Grey), 10);
    EXPECT_GT(Count(Image, T, White), 10);
    EXPECT_EQ(Count(Image, T, WindowText), 0);
}

TEST(TJXCheckBox, TheFocusRectangleShowsOnlyWithFocus)
{
    Form F;
    F.Box->SetCaption(QStringLiteral("Aktiv"));
    auto* Other = new QLineEdit(&F.W);
    Other->move(0, 40);
    F.W.resize(100, 70);
    F.W.show();
    QApplication::setActiveWindow(&F.W);
    // A widget gets keyboard focus only in an active window. Without this wait the focus checks
    // below could fail for reasons that have nothing to do with the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F.W));
    Other->setFocus();
    const QRect T = F.Box->TextRect();
    // one pixel around the text and one more below; its top lies above the
    // control at this height, so the bottom line is looked at
    const QRect Ring(T.left() - 1, T.top() - 1, T.width() + 2, T.height() + 3);
    // The row that is looked at must lie inside the control, or the pixels would be read from
    // outside the rendered image.
    ASSERT_LT(Ring.bottom(), F.Box->height());
    auto RingDots = [&](const QImage& Image) {
        int N = 0;
        for (int X = Ring.left(); X <= Ring.right(); ++X)
            N += At(Image, X, Ring.bottom()) == WindowText;
        return N;
    };
    EXPECT_EQ(RingDots(Render(*F.Box)), 0);
    F.Box->setFocus();
    ASSERT_TRUE(F.Box->hasFocus());
    // The rectangle is dotted, so about every second pixel of the row has the text colour. Half
    // the width is therefore the least to expect, against 0 without focus.
    EXPECT_GE(RingDots(Render(*F.Box)), Ring.width() / 2);
}

TEST(TJXCheckBox, TheCaptionsAcceleratorFocusesAndClicksTheBox)
{
    Form F;
    F.Box->SetCaption(QStringLiteral("&Unterkiefer"));
    auto* Other = new QLineEdit(&F.W);
    Other->move(0, 40);
    F.W.resize(100, 70);
    F.W.show();
    QApplication::setActiveWindow(&F.W);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F.W));
    Other->setFocus();
    // Alt+U is sent to the line edit, which holds the focus. The box can learn of it only through
    // the shortcut that the ampersand in its caption stands for, and it must then both take the
    // focus and toggle.
    QTest::keyClick(Other, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(F.Box->hasFocus());
    EXPECT_TRUE(F.Box->GetChecked());
}

TEST(TJXCheckBox, ReviewPicture)
{
    QWidget W;
    Pin(W);
    W.resize(240, 150);
    struct Look { const char* Caption; TCheckBoxState State; bool Enabled, Ctl3D; TAlignment Align; };
    const Look Looks[] = {
        {"&Unchecked", cbUnchecked, true, true, taRightJustify},
        {"Checked", cbChecked, true, true, taRightJustify},
        {"Grayed", cbGrayed, true, true, taLeftJustify},
        {"Disabled", cbChecked, false, true, taRightJustify},
        {"Flat", cbChecked, true, false, taRightJustify},
        {"A caption far too long for it", cbUnchecked, true, true, taRightJustify},
    };
    int Y = 5;
    for (const Look& L : Looks) {
        auto* Box = new TJXCheckBox(&W);
        Box->move(5, Y);
        Box->SetCaption(QString::fromLatin1(L.Caption));
        // Must come before the state: setting cbGrayed on a box that does not allow it raises an
        // error, which would end the picture at the third row.
        Box->SetAllowGrayed(true);
        Box->SetCheckState(L.State);
        Box->setEnabled(L.Enabled);
        Box->SetCtl3D(L.Ctl3D);
        Box->SetAlignment(L.Align);
        // Rows 20 apart leave 3 pixels between boxes 17 high.
        Y += 20;
    }
    auto* Pressed = new TJXCheckBox(&W);
    Pressed->move(120, 5);
    Pressed->SetCaption(QStringLiteral("Pressed"));
    // There is no release on purpose, so the picture catches the box in its pushed look.
    QTest::mousePress(Pressed, Qt::LeftButton, {}, QPoint(5, 8));
    auto* Focused = new TJXCheckBox(&W);
    Focused->move(120, 25);
    Focused->SetCaption(QStringLiteral("Focused"));
    W.show();
    QApplication::setActiveWindow(&W);
    // A condition rather than an assertion: if the window does not become active, the picture
    // merely lacks the focus rectangle.
    if (QTest::qWaitForWindowActive(&W))
        Focused->setFocus();
    std::printf("%s\n", qPrintable(SaveForReview(Render(W), QStringLiteral("JXCheckBox"))));
}

// ---- data-aware box ---------------------------------------------------------------

namespace {

// The table, a data source and a box bound to Status are set up for each test. The tests move the
// table's cursor or act on the box and then compare the two. Further tables on the same file are
// opened to see what was stored.
class DBCheckBox : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Status"), ftString, 10);
        F.Add(QStringLiteral("Aktiv"), ftBoolean);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("STATUS.DB"), F, I);
        Table = OpenTable(QStringLiteral("STATUS"));
        // Rows 1 to 4 get these texts in turn. Aktiv is true for rows 1 and 3 and false for 2 and
        // 4, as N counts from 0.
        const char* Texts[] = {"ja", "JAWOHL", "nein", "vielleicht"};
        for (int N = 0; N < 4; ++N)
            Table->AppendRecord({N + 1, QString::fromLatin1(Texts[N]), N % 2 == 0});
        Table->First();
        Source.SetDataSet(Table.get());
        Pin(W);
        Box = new TJXDBCheckBox(&W);
        // Entries are separated by semicolons. A field text matching either entry shows as
        // checked, but the first one, Ja, is what the box writes.
        Box->SetValueChecked(QStringLiteral("Ja;Jawohl"));
        Box->SetValueUnchecked(QStringLiteral("Nein"));
        Box->SetDataSource(&Source);
        Box->SetDataField(QStringLiteral("Status"));
    }
    // Takes things down against the order of their set-up. Box goes first, as its parent W lives
    // until after this method and would otherwise keep it beyond the table. The source lets go of
    // the table before it is freed, and the engine ends last.
    void TearDown() override
    {
        delete Box;
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    QString StoredStatus(int Nr)
    {
        // Reads through a second table, so the result is what has been posted and not what is
        // still in the edit buffer of Table. The cursor of Table stays where it is.
        auto Reader = OpenTable(QStringLiteral("STATUS"));
        for (Reader->First(); !Reader->Eof(); Reader->Next())
            if (Reader->FieldByName(QStringLiteral("Nr")).AsInteger() == Nr)
                return Reader->FieldByName(QStringLiteral("Status")).AsString();
        return QStringLiteral("<none>");
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    QWidget W;
    TJXDBCheckBox* Box = nullptr;
};

}  // namespace

TEST_F(DBCheckBox, StartsWithTheEnginesBooleanTexts)
{
    // A separate box, because the one from the fixture already has its texts replaced and is bound
    // to a field.
    TJXDBCheckBox Fresh;
    EXPECT_EQ(Fresh.ValueChecked(), QStringLiteral("True"));
    EXPECT_EQ(Fresh.ValueUnchecked(), QStringLiteral("False"));
    EXPECT_EQ(Fresh.CheckState(), cbUnchecked);  // no field: grayed, which is not allowed
}

TEST_F(DBCheckBox, ATextFieldShowsEitherCheckedEntryInAnyCaseAsChecked)
{
    struct Case { int Nr; TCheckBoxState Plain, WithGray; };
    const Case Cases[] = {
        {1, cbChecked, cbChecked},      // "ja"
        {2, cbChecked, cbChecked},      // "JAWOHL"
        {3, cbUnchecked, cbUnchecked},  // "nein"
        {4, cbUnchecked, cbGrayed},     // "vielleicht"
    };
    for (const Case& C : Cases) {
        Table->First();
        // MoveBy counts from the first row, so row 4 is three steps on.
        Table->MoveBy(C.Nr - 1);
        // Must be set again in each round, as the round before left it on. A text in neither list,
        // such as row 4, shows as unchecked without grayed and as grayed with it.
        Box->SetAllowGrayed(false);
        EXPECT_EQ(Box->CheckState(), C.Plain) << C.Nr;
        Box->SetAllowGrayed(true);
        EXPECT_EQ(Box->GetFieldState(), C.WithGray) << C.Nr;
    }
}

TEST_F(DBCheckBox, CheckingWritesTheFirstCheckedEntryAndUncheckingTheFirstUncheckedOne)
{
    Table->First();
    Table->MoveBy(2);  // "nein"
    Box->Toggle();
    EXPECT_TRUE(Box->GetChecked());
    Table->Post();
    // The row held nein before. What is stored is the entry as spelled in the list, and after the
    // second toggle that gives Nein with a capital, which shows that the box wrote it.
    EXPECT_EQ(StoredStatus(3), QStringLiteral("Ja"));
    Box->Toggle();
    Table->Post();
    EXPECT_EQ(StoredStatus(3), QStringLiteral("Nein"));
}

TEST_F(DBCheckBox, ABooleanFieldFollowsItsValue)
{
    // The box keeps its Ja and Nein lists here, yet a Boolean field is shown by its value. Moving
    // the cursor is enough to update the box.
    Box->SetDataField(QStringLiteral("Aktiv"));
    Table->First();
    EXPECT_TRUE(Box->GetChecked());
    Table->Next();
    EXPECT_FALSE(Box->GetChecked());
    // The cursor is on row 2, whose value is false, so the true read after the post must come from
    // the box.
    Box->SetChecked(true);
    Table->Post();
    EXPECT_TRUE(Table->FieldByName(QStringLiteral("Aktiv")).AsBoolean());
}

TEST_F(DBCheckBox, NoToggleWithoutEditRights)
{
    Box->SetReadOnly(true);
    Box->SetChecked(true);  // the link refuses the edit
    EXPECT_TRUE(Box->GetChecked());  // row 1 is "ja" already
    Table->Next();
    Table->Next();
    // The cursor is on row 3, nein, where a toggle that worked would check the box and put the
    // table into editing. Neither may happen.
    Box->Toggle();
    EXPECT_FALSE(Box->GetChecked());
    EXPECT_EQ(Table->State(), dsBrowse);
}

// Backspace and Space put the row into editing as they go down (Space's
// click follows on its release); Esc gives the box the field's value back.
TEST_F(DBCheckBox, BackspaceAndSpaceStartEditingAndEscShowsTheFieldAgain)
{
    enum Step { DownBackspace, DownSpace, ClickSpace, ClickEsc, ClickX };
    const struct {
        const char* Row;
        QList<Step> Keys;
        TDataSetState State;
        bool Checked;
    } Cases[] = {
        {"backspace", {DownBackspace}, dsEdit, false},
        {"space going down", {DownSpace}, dsEdit, false},
        {"space clicked", {ClickSpace}, dsEdit, true},
        {"space clicked, then esc (the form asks)", {ClickSpace, ClickEsc}, dsEdit, true},
        {"another key", {ClickX}, dsBrowse, false},
    };
    W.resize(120, 40);
    W.show();
    QApplication::setActiveWindow(&W);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        // Drops the edit that the case before may have left open, so each case starts in browse
        // mode with the stored nein.
        Table->Cancel();
        Table->First();
        Table->MoveBy(2);  // "nein"
        Box->setFocus();
        for (Step S : C.Keys) {
            switch (S) {
            case DownBackspace: QTest::keyPress(Box, Qt::Key_Backspace); break;
            case DownSpace: QTest::keyPress(Box, Qt::Key_Space); break;
            case ClickSpace: QTest::keyClick(Box, Qt::Key_Space); break;
            case ClickEsc: QTest::keyClick(Box, Qt::Key_Escape); break;
            case ClickX: QTest::keyClick(Box, Qt::Key_X); break;
            }
        }
        EXPECT_EQ(Table->State(), C.State);
        EXPECT_EQ(Box->GetChecked(), C.Checked);
        // Lets go of a key that the case left down, so it does not reach into the next case. This
        // comes after the checks because the release of Space clicks the box; the next Cancel
        // drops that change.
        if (C.Keys.value(0) == DownSpace || C.Keys.value(0) == DownBackspace)
            QTest::keyRelease(Box, C.Keys.value(0) == DownSpace ? Qt::Key_Space : Qt::Key_Backspace);
    }
    Table->Cancel();
}

TEST_F(DBCheckBox, AFailingWriteOnLeavingShowsTheEnginesTextAndKeepsTheFocus)
{
    auto* Other = new QLineEdit(&W);
    Other->move(0, 30);
    W.resize(120, 60);
    W.show();
    QApplication::setActiveWindow(&W);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
    Box->setFocus();
    Table->First();
    Table->MoveBy(2);
    Box->Toggle();
    // Made read-only after the toggle, so that the edit can begin and the failure comes when the
    // changed value is written as the focus leaves.
    Table->FieldByName(QStringLiteral("Status")).SetReadOnly(true);
    // Has to be in place before the focus moves, since the message comes up during that step.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("kann nicht geändert werden"));
    Other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().value(0).contains(QStringLiteral("Status")));
    // The focus is back on the box although the line edit asked for it, so the user cannot leave
    // with an unwritten value.
    EXPECT_EQ(QApplication::focusWidget(), Box);
    Table->FieldByName(QStringLiteral("Status")).SetReadOnly(false);
    Table->Cancel();
}
