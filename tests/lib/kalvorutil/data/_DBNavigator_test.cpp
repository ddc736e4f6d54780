// The navigator's sizing, its button actions and states, hints, keyboard and
// the repeat of the moving buttons.
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include "lib/jximports/controls/ControlTypes.h"

#include "platform/engine/TQuery.h"
#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/lib/kalvorutil/data/TextInk.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Tests built on this fixture call BtnClick directly on a navigator that is never shown unless the
// test does so itself. They then read the outcome from the table's record position, state or count
// and from the recorded clicks.
class Navigator : public DataControlsFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, so that the navigator is attached to a data source
        // that is already prepared.
        DataControlsFixture::SetUp();
        Nav.SetDataSource(&Source);
        // Records each OnClick in order. The tests compare this list to see which actions were
        // reported, and an action that throws or is given up must leave no entry.
        Nav.OnClick = [this](QObject*, TNavigateBtn B) { Clicked << B; };
    }
    // In Qt a child of a disabled widget reports itself as disabled, so this answer covers the
    // navigator's own enabled state as well as the button's.
    bool Enabled(TNavigateBtn B) const { return Nav.Buttons(B)->isEnabled(); }

    // As a member of the derived fixture, the navigator is destroyed before the inherited data
    // source it is attached to.
    T_DBNavigator Nav;
    QList<TNavigateBtn> Clicked;
};

// The sizing's worked examples, for a Post caption that fits its four units.
TEST(NavigatorSizing, ButtonsShareOnePixelColumnAndPostTakesFourUnits)
{
    // Nine plain buttons plus four units for Post make 13 units. Less the last column, 241 pixels
    // would give each only 240 div 13 = 18, yet the buttons come out 20 wide, a step of 19. The
    // navigator therefore grows to 13 * 19 + 1 = 248.
    const TButtonSet Standard{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                              nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
    const TNavigatorLayout New = NavigatorLayout(Standard, {241, 25}, false, 0);
    EXPECT_EQ(New.Size, QSize(248, 25));
    EXPECT_EQ(New.ButtonWidth, 20);
    EXPECT_EQ(New.Bounds[nbFirst], QRect(0, 0, 20, 25));
    EXPECT_EQ(New.Bounds[nbPrior], QRect(19, 0, 20, 25)) << "neighbours share one pixel column";
    // Seven visible buttons precede Post, each advancing by 19, so it starts at 133. Its 76 pixels
    // are four full steps without an extra column, which is why Cancel begins at 133 + 76 = 209.
    EXPECT_EQ(New.Bounds[nbPost], QRect(7 * 19, 0, 76, 25));
    EXPECT_EQ(New.Bounds[nbCancel], QRect(7 * 19 + 76, 0, 20, 25)) << "the Post button shares no column";
    EXPECT_EQ(New.Bounds[nbRW], QRect(249, 0, 20, 25)) << "hidden buttons are parked right of the navigator";

    // Five plain buttons plus Post make 9 units: 211 div 9 = 23, so a button is 24 wide, Post is 4
    // * 23 = 92 and the total is 9 * 23 + 1 = 208. Here an unaligned navigator shrinks below the
    // 212 asked for.
    const TNavigatorLayout Right =
        NavigatorLayout({nbNext, nbFF, nbLast, nbInsert, nbDelete, nbPost}, {212, 25}, false, 0);
    EXPECT_EQ(Right.Size, QSize(208, 25));
    EXPECT_EQ(Right.ButtonWidth, 24);
    EXPECT_EQ(Right.Bounds[nbPost].width(), 92);

    // Without Post there are just three units: 76 div 3 = 25, and 3 * 25 + 1 = 76.
    EXPECT_EQ(NavigatorLayout({nbFirst, nbRW, nbPrior}, {77, 25}, false, 0).Size.width(), 76);
}

// A caption of 100 pixels is wider than the four units of 19 pixels (76):
// the Post button takes 100 and the nine other units 19 each, plus the last
// button's own column.
TEST(NavigatorSizing, APostCaptionWiderThanFourUnitsWidensOnlyThePostButton)
{
    const TButtonSet Standard{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                              nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
    // The last argument is the width of the Post caption in pixels. The tests that pass 0 leave
    // the four units to decide the Post width alone.
    const TNavigatorLayout L = NavigatorLayout(Standard, {241, 25}, false, 100);
    EXPECT_EQ(L.Size, QSize(9 * 19 + 100 + 1, 25));
    EXPECT_EQ(L.ButtonWidth, 20);
    EXPECT_EQ(L.Bounds[nbPost], QRect(7 * 19, 0, 100, 25));
    EXPECT_EQ(L.Bounds[nbCancel], QRect(7 * 19 + 100, 0, 20, 25));
    // Cancel starts at 233 and Refresh at 252, so Refresh ends at 271, the last pixel of a
    // navigator 272 wide. The widened Post button must push its followers along without leaving a
    // gap or an overhang.
    EXPECT_EQ(L.Bounds[nbRefresh].right(), L.Size.width() - 1);

    // Wide enough for units of 31 pixels: four of them (120) hold the caption.
    const TNavigatorLayout Wide = NavigatorLayout(Standard, {13 * 30 + 1, 25}, false, 100);
    EXPECT_EQ(Wide.ButtonWidth, 31);
    EXPECT_EQ(Wide.Bounds[nbPost].width(), 120);
}

// Aligned, the navigator keeps its width and hands the pixels left over to the
// buttons one at a time. Four buttons in 87 pixels: units of 22 need 85, and
// the distributor (4 div 2 = 2, minus the remainder 2 per button) goes
// negative at the second and fourth button, which get one pixel more.
TEST(NavigatorSizing, AnAlignedNavigatorSpreadsItsLeftoverPixelsOverTheButtons)
{
    const TButtonSet Four{nbFirst, nbPrior, nbNext, nbLast};
    // 86 div 4 = 21 with 2 pixels left over. The distributor runs 2, 0, -2 (one pixel given, 4
    // added back: 2), 0, -2, so the second and fourth buttons become 23 wide. Each button starts
    // at the last column of the one before it: 0, 21, 43, 64.
    const TNavigatorLayout L = NavigatorLayout(Four, {87, 25}, true, 0);
    EXPECT_EQ(L.Size, QSize(87, 25));
    EXPECT_EQ(L.ButtonWidth, 22);
    EXPECT_EQ(L.Bounds[nbFirst], QRect(0, 0, 22, 25));
    EXPECT_EQ(L.Bounds[nbPrior], QRect(21, 0, 23, 25));
    EXPECT_EQ(L.Bounds[nbNext], QRect(43, 0, 22, 25));
    EXPECT_EQ(L.Bounds[nbLast], QRect(64, 0, 23, 25));
    EXPECT_EQ(NavigatorLayout(Four, {87, 25}, false, 0).Size.width(), 85) << "unaligned it takes what it needs";

    // The same numbers again through real widgets: the top alignment takes the width of 87 from
    // the form, and the child buttons must receive the spread widths, not just the calculated
    // layout.
    QWidget Form;
    Form.resize(87, 100);
    T_DBNavigator Nav(&Form);
    Nav.SetVisibleButtons(Four);
    SetAlign(&Nav, alTop);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(Nav.width(), 87);
    EXPECT_EQ(Nav.Buttons(nbPrior)->width(), 23);
    EXPECT_EQ(Nav.Buttons(nbLast)->geometry().right(), 86) << "the buttons fill the aligned width";
}

TEST(NavigatorSizing, ANewNavigatorWhoseCaptionFitsItsFourUnitsIs248By25)
{
    T_DBNavigator Nav;
    // The font is pinned because the caption width decides the layout. With a platform default
    // font the caption could exceed 76 pixels, and the size of 248 would no longer hold.
    Nav.setFont(RenderCheck::PinnedFont(7));
    ASSERT_LE(Nav.PostCaptionWidth(), 76) << "the test wants a font in which the caption fits";
    Nav.SetBounds(0, 0, 241, 25);
    EXPECT_EQ(Nav.size(), QSize(248, 25));
    EXPECT_EQ(Nav.ButtonWidth(), 20);
    EXPECT_EQ(Nav.Buttons(nbPost)->width(), 76);
    EXPECT_EQ(Nav.Buttons(nbPost)->Caption(), QStringLiteral("Speichern F4"));
    EXPECT_EQ(Nav.Buttons(nbPost)->Spacing(), 0);
    EXPECT_EQ(Nav.Buttons(nbPost)->Margin(), -1);
    EXPECT_FALSE(Nav.Buttons(nbRW)->isVisibleTo(&Nav));

    // No SetBounds follows, so the font change itself has to lay the buttons out again. The
    // assertion on the caption width keeps the case meaningful: only above 76 pixels does the
    // caption, rather than the four units, set the Post width.
    Nav.setFont(RenderCheck::PinnedFont(16));
    ASSERT_GT(Nav.PostCaptionWidth(), 76);
    EXPECT_EQ(Nav.Buttons(nbPost)->width(), Nav.PostCaptionWidth()) << "a larger font widens the Post button";
    EXPECT_EQ(Nav.width(), 9 * 19 + Nav.PostCaptionWidth() + 1);
}

// The Post caption used to be cut at the button's edge in every font wider
// than the one the four units were laid out for.
TEST(NavigatorSizing, SaveCaptionIsDrawnWholeInsideItsButtonMendsTheCutCaption)
{
    const struct { const char* Name; TButtonSet Buttons; bool Aligned; } Cases[] = {
        {"standard", {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh},
         false},
        {"screens_right", {nbNext, nbFF, nbLast, nbInsert, nbDelete, nbPost}, false},
        {"aligned", {nbNext, nbFF, nbLast, nbInsert, nbDelete, nbPost}, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        QWidget Form;
        RenderCheck::Pin(Form);
        Form.resize(400, 60);
        T_DBNavigator Nav(&Form);
        Nav.SetVisibleButtons(C.Buttons);
        Nav.SetBounds(0, 0, 212, 25);
        // Aligning after SetBounds replaces the 212 pixels with the form's width of 400, so this
        // case checks the caption in a Post button whose width comes from the spread layout.
        if (C.Aligned)
            SetAlign(&Nav, alTop);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        const QImage Image = RenderCheck::Render(Form);
        RenderCheck::SaveForReview(Image, QStringLiteral("dbnavigator_post_") + QLatin1String(C.Name));

        // A navigator without data source shows its buttons disabled: the
        // caption in the shadow colour, which no other part of the button
        // uses inside its two-pixel frame.
        const QRect Post = Nav.Buttons(nbPost)->geometry().translated(Nav.pos());
        // The caption is drawn on its own in the same font and colour to learn how many pixels it
        // has when nothing is cut. Equal counts mean the whole caption is there: a cut one would
        // have fewer, and stray shadow pixels inside the frame would add to the count.
        const QImage Caption = TextInk::Alone(QStringLiteral("Speichern F4"), Form.font(), RenderCheck::Shadow3D);
        const int Whole = RenderCheck::Count(Caption, Caption.rect(), RenderCheck::Shadow3D);
        // Guards against comparing nothing with nothing: if the lone caption had left hardly any
        // ink, the equality below could hold without proving that text was drawn.
        ASSERT_GT(Whole, 50);
        EXPECT_EQ(RenderCheck::Count(Image, Post.adjusted(2, 2, -2, -2), RenderCheck::Shadow3D), Whole);
    }
}

TEST(NavigatorSizing, AnEmptyButtonSetCountsAsOneUnit)
{
    T_DBNavigator Nav;
    Nav.SetVisibleButtons({});
    // Five pixels are far too few, so the result is one unit at the smallest button width seen in
    // these tests: 19 + 1 = 20. Counting the empty set as one unit also keeps the division by the
    // number of units defined.
    Nav.SetBounds(0, 0, 5, 25);
    EXPECT_EQ(Nav.width(), 20);
    for (int I = 0; I < NavButtonCount; ++I)
        EXPECT_FALSE(Nav.Buttons(static_cast<TNavigateBtn>(I))->isVisibleTo(&Nav));
}

TEST(NavigatorSizing, TheScreensLeftNavigatorWithoutPostIs76Wide)
{
    // The widget has to end at the same width as the plain layout calculation for these three
    // buttons, 3 * 25 + 1, so SetBounds may not keep the 77 it was given.
    T_DBNavigator Left;
    Left.SetVisibleButtons({nbFirst, nbRW, nbPrior});
    Left.SetBounds(0, 0, 77, 25);
    EXPECT_EQ(Left.width(), 76);
}

// A framed navigator: under Ctl3D its parent draws a sunken ring one pixel
// outside it, shadow above and left, highlight below and right; without
// Ctl3D, and once the navigator moved away, the parent's own colour is there.
TEST(NavigatorFrame, UnderCtl3DTheParentDrawsASunkenRingAroundTheNavigator)
{
    using namespace RenderCheck;
    QWidget Board;
    Pin(Board);
    Board.setAutoFillBackground(true);
    Board.resize(300, 60);
    // The board owns the navigator as its Qt parent and deletes it, so the test must not.
    auto* Nav = new T_DBNavigator(&Board);
    Nav->SetBounds(10, 10, 241, 25);
    Board.show();
    // The geometry is read back because SetBounds adjusts the width asked for; probes worked out
    // from 241 would miss the right edge of the ring.
    const QRect R = Nav->geometry();
    // QRect's right() and bottom() name the last pixel inside the rectangle, so adding 1 gives the
    // first pixel outside it, where the ring lies.
    const QPoint Top(R.center().x(), R.top() - 1), Left(R.left() - 1, R.center().y()),
        Bottom(R.center().x(), R.bottom() + 1), Right(R.right() + 1, R.center().y());
    const QImage Framed = Render(Board);
    EXPECT_EQ(At(Framed, Top.x(), Top.y()), Shadow3D);
    EXPECT_EQ(At(Framed, Left.x(), Left.y()), Shadow3D);
    EXPECT_EQ(At(Framed, Bottom.x(), Bottom.y()), Highlight3D);
    EXPECT_EQ(At(Framed, Right.x(), Right.y()), Highlight3D);
    // The ring is painted by the parent, so switching Ctl3D off has to make the parent repaint an
    // area outside the navigator's own bounds.
    Nav->SetCtl3D(false);
    const QImage Plain = Render(Board);
    for (const QPoint& P : {Top, Left, Bottom, Right}) {
        SCOPED_TRACE(testing::Message() << P.x() << "," << P.y());
        EXPECT_EQ(At(Plain, P.x(), P.y()), Window);
    }
    Nav->SetCtl3D(true);
    // Moving from y 10 to y 30 puts the new upper edge of the ring at 29. The old upper probe at y
    // 9 is now well clear of the navigator, so any shadow there would be a leftover.
    Nav->SetBounds(10, 30, 241, 25);
    const QImage Moved = Render(Board);
    EXPECT_EQ(At(Moved, Top.x(), Top.y()), Window) << "no ring left where the navigator was";
    EXPECT_EQ(At(Moved, Top.x(), 29), Shadow3D);
}

TEST(NavigatorHints, AShortListReplacesOnlyTheFirstHintsAndAnEmptyEntryKeepsOne)
{
    T_DBNavigator Nav;
    EXPECT_EQ(Nav.Buttons(nbNext)->Hint(), QStringLiteral("Nächster Datensatz"));
    EXPECT_EQ(Nav.Buttons(nbPost)->Hint(), QStringLiteral("Änderungen speichern (F4)"));
    // Entries are matched to the buttons in their declared order, hidden ones included: the second
    // entry belongs to the jump button nbRW and the third to nbPrior. A caller who lists hints for
    // the visible buttons alone would shift them.
    Nav.SetHints({QStringLiteral("Anfang"), QString(), QStringLiteral("Zurück")});
    EXPECT_EQ(Nav.Buttons(nbFirst)->Hint(), QStringLiteral("Anfang"));
    EXPECT_EQ(Nav.Buttons(nbRW)->Hint(), QStringLiteral("Sprung zurück"));
    EXPECT_EQ(Nav.Buttons(nbPrior)->Hint(), QStringLiteral("Zurück"));
    EXPECT_EQ(Nav.Buttons(nbNext)->Hint(), QStringLiteral("Nächster Datensatz"));
}

TEST_F(Navigator, JumpsMoveByJumpRecords)
{
    // The jump covers ten records: 4 + 10 = 14, and back to 4. Starting at 4 keeps both moves
    // clear of the ends of the 30 records, where a jump could be cut short.
    Table->SetRecNo(4);
    Nav.BtnClick(nbFF);
    EXPECT_EQ(Table->RecNo(), 14);
    Nav.BtnClick(nbRW);
    EXPECT_EQ(Table->RecNo(), 4);
    EXPECT_EQ(Clicked, (QList<TNavigateBtn>{nbFF, nbRW}));
}

// "Neuer Datensatz", a name typed, "Nächster Datensatz": the move cancelled the
// new record with the typing. It stores it now, and the save button is
// offered while inserting; a new record nobody typed into is still given up
// and that move goes nowhere.
TEST_F(Navigator, AMoveWhileInsertingStoresTheTypedRecordAndGivesUpAnUntouchedOne)
{
    // This test builds its own window because it depends on keyboard focus and real edits; its
    // clicks go into a separate list, not the fixture's.
    QWidget Window;
    auto* Number = new T_DBEdit(&Window);
    auto* Name = new T_DBEdit(&Window);
    auto* Buttons = new T_DBNavigator(&Window);
    for (auto [Edit, Field] : {std::pair{Number, "Nr"}, std::pair{Name, "Name"}}) {
        Edit->SetDataSource(&Source);
        Edit->SetDataField(QString::fromLatin1(Field));
    }
    Buttons->SetDataSource(&Source);
    QList<TNavigateBtn> Clicks;
    Buttons->OnClick = [&Clicks](QObject*, TNavigateBtn B) { Clicks << B; };
    Number->move(0, 0);
    Name->move(0, 30);
    Buttons->move(0, 60);
    Window.resize(300, 100);
    Window.show();
    // Focus is real only in an active window; without it the focus assertion further down could
    // not hold.
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // Sends real mouse events to the button instead of calling BtnClick, so that the enabled state
    // and the focus behaviour take part in the test.
    const auto Click = [&](TNavigateBtn B) { QTest::mouseClick(Buttons->Buttons(B), Qt::LeftButton); };

    Table->SetRecNo(5);
    Click(nbInsert);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_TRUE(Buttons->Buttons(nbPost)->isEnabled()) << "the new record can be saved";
    EXPECT_TRUE(Buttons->Buttons(nbCancel)->isEnabled());
    EXPECT_FALSE(Buttons->Buttons(nbInsert)->isEnabled());
    Click(nbNext);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 30);
    EXPECT_EQ(Table->RecNo(), 5) << "the record pointer stays where the cancel puts it";
    // The given-up move does not reach OnClick: the list still holds nothing but the insert.
    EXPECT_EQ(Clicks, QList<TNavigateBtn>{nbInsert});

    Click(nbInsert);
    Number->setFocus();
    QTest::keyClicks(Number, QStringLiteral("31"));
    Name->setFocus();
    QTest::keyClicks(Name, QStringLiteral("Neues Konto"));
    ASSERT_TRUE(Name->hasFocus()) << "the button takes no focus: the name is still only in the edit";
    // The order inside this click matters: the text still waiting in the edit must reach the field
    // before the record is posted, and the post must come before the move. Otherwise record 31
    // would be stored without its name.
    Click(nbNext);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 31);
    // The new record is looked up by its key because the move has already left it.
    ASSERT_TRUE(Table->Locate(QStringLiteral("Nr"), 31, 0));
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Neues Konto"));
    EXPECT_EQ(Clicks, (QList<TNavigateBtn>{nbInsert, nbInsert, nbNext}));
}

TEST_F(Navigator, EditingAnExistingRecordOffersPostCancelAndInsert)
{
    Nav.SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                           nbRefresh, nbMark, nbGoto});
    // Insert stays available while editing, unlike in the insert state, where it is disabled. Edit
    // and Mark are withdrawn until the record is posted or cancelled.
    Table->Edit();
    for (TNavigateBtn B : {nbPost, nbCancel, nbInsert})
        EXPECT_TRUE(Enabled(B)) << B;
    for (TNavigateBtn B : {nbEdit, nbMark, nbGoto})
        EXPECT_FALSE(Enabled(B)) << B;
    Table->Cancel();
    EXPECT_FALSE(Enabled(nbPost));
    EXPECT_TRUE(Enabled(nbEdit));
}

TEST_F(Navigator, MovingButtonsFollowTheEndsOfTheDataSet)
{
    // Moving to an end, even when the table already stands there, marks that end as reached, and
    // the buttons leading further that way go grey while the opposite ones stay usable.
    Nav.BtnClick(nbFirst);
    EXPECT_FALSE(Enabled(nbPrior));
    EXPECT_TRUE(Enabled(nbNext));
    Nav.BtnClick(nbLast);
    EXPECT_TRUE(Enabled(nbFirst));
    EXPECT_FALSE(Enabled(nbLast));
    // Disabling the navigator overrides the state each button has from the data set, so even those
    // that could move are expected to be off.
    Nav.setEnabled(false);
    for (int I = 0; I < NavButtonCount; ++I)
        EXPECT_FALSE(Enabled(static_cast<TNavigateBtn>(I)));
}

TEST_F(Navigator, DeleteBeepsAsksAndDeletesUnlessTheAnswerIsNo)
{
    // The answer has to be scripted before the click, because BtnClick asks and waits for the
    // reply before it returns. The beep can be checked afterwards.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie diesen Datensatz wirklich löschen ?"));
    Nav.BtnClick(nbDelete);
    ExpectBeep(TBeepKind::Question);
    EXPECT_EQ(Table->RecordCount(), 30);
    ExpectQuestion(QStringLiteral("Yes"));
    Nav.BtnClick(nbDelete);
    EXPECT_EQ(Table->RecordCount(), 29);
    // No question is scripted from here on: with ConfirmDelete off, the click has to delete
    // straight away, taking the count from 29 to 28.
    Nav.ConfirmDelete = false;
    Nav.BtnClick(nbDelete);
    EXPECT_EQ(Table->RecordCount(), 28);
}

// Delete needs a record to delete: the last one still can be, an empty data
// set offers nothing.
TEST_F(Navigator, DeleteIsOfferedUntilTheLastRecordIsGone)
{
    Nav.ConfirmDelete = false;
    // Stops with one record left, so that the change from one to none can be checked on its own.
    while (Table->RecordCount() > 1)
        Nav.BtnClick(nbDelete);
    Table->First();
    EXPECT_TRUE(Enabled(nbDelete)) << "one record left";
    Nav.BtnClick(nbDelete);
    EXPECT_EQ(Table->RecordCount(), 0);
    EXPECT_FALSE(Enabled(nbDelete)) << "nothing left";
    // Inserting into the empty table gives a row to type in but no stored record, so there is
    // still nothing to delete.
    Nav.BtnClick(nbInsert);
    EXPECT_FALSE(Enabled(nbDelete)) << "a new record not yet posted";
    Table->Cancel();
}

TEST_F(Navigator, GotoStaysDisabledUntilAMarkIsSet)
{
    Nav.SetVisibleButtons({nbFirst, nbNext, nbMark, nbGoto});
    EXPECT_FALSE(Enabled(nbGoto));
    // BtnClick is called directly and does not depend on the button being enabled, so the action
    // itself has to cope with a missing mark.
    Nav.BtnClick(nbGoto);
    EXPECT_EQ(Table->RecNo(), 1) << "without a mark nothing happens";
    Table->SetRecNo(7);
    Nav.BtnClick(nbMark);
    EXPECT_TRUE(Enabled(nbGoto));
    // Moves away to record 30 first, so that the return to 7 can come only from the mark.
    Nav.BtnClick(nbLast);
    Nav.BtnClick(nbGoto);
    EXPECT_EQ(Table->RecNo(), 7);
}

TEST_F(Navigator, ANavigatorOnAQueryKeepsRefreshDisabled)
{
    // The locals are destroyed in reverse order: the navigator goes before its data source, and
    // the source before the query it points to.
    TQuery Query(&Session);
    Query.SetDatabaseName(QStringLiteral("Daruze"));
    Query.SQL << QStringLiteral("SELECT Nr FROM \"KONTEN.DB\"");
    Query.Open();
    TDataSource QuerySource;
    QuerySource.SetDataSet(&Query);
    T_DBNavigator QueryNav;
    QueryNav.SetDataSource(&QuerySource);
    EXPECT_FALSE(QueryNav.Buttons(nbRefresh)->isEnabled());
    EXPECT_TRUE(QueryNav.Buttons(nbNext)->isEnabled());
    EXPECT_TRUE(Enabled(nbRefresh)) << "the table's navigator offers it";
}

TEST_F(Navigator, ErrorsReachTheCallerAndOnClickDoesNotFire)
{
    // The exception passes through Post and BtnClick to the caller. OnClick comes after the
    // action, so a failed post is never reported as a click.
    Table->BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Pflichtfeld fehlt")); };
    Table->Edit();
    EXPECT_THROW(Nav.BtnClick(nbPost), EDatabaseError);
    EXPECT_TRUE(Clicked.isEmpty());
    // The failed post leaves the record in the edit state; cancelling returns the table to
    // browsing without calling BeforePost again.
    Table->Cancel();
}

TEST_F(Navigator, WithoutADataSourceOnlyOnClickFires)
{
    T_DBNavigator Loose;
    QList<TNavigateBtn> Seen;
    Loose.OnClick = [&](QObject*, TNavigateBtn B) { Seen << B; };
    // With no data set to act on, the action is skipped without an error, but the click is still
    // reported, so a navigator can serve as a plain button bar.
    Loose.BtnClick(nbNext);
    EXPECT_EQ(Seen, QList<TNavigateBtn>{nbNext});
}

TEST_F(Navigator, LeftRightAndSpaceWorkOverTheVisibleButtons)
{
    Nav.SetTabStop(true);
    // Focus starts on First, and the arrow keys only move it; the record changes when Space
    // presses the focused button, here Next, taking the table from 1 to 2.
    QTest::keyClick(&Nav, Qt::Key_Right);
    EXPECT_EQ(Nav.FocusedButton(), nbPrior) << "the hidden jump button is passed over";
    QTest::keyClick(&Nav, Qt::Key_Right);
    QTest::keyClick(&Nav, Qt::Key_Space);
    EXPECT_EQ(Table->RecNo(), 2);
    // Three steps to the left from Next: Prior, First, and then First again, since the focus stops
    // at the end instead of wrapping round.
    QTest::keyClick(&Nav, Qt::Key_Left);
    QTest::keyClick(&Nav, Qt::Key_Left);
    QTest::keyClick(&Nav, Qt::Key_Left);
    EXPECT_EQ(Nav.FocusedButton(), nbFirst);
}

TEST_F(Navigator, HoldingNextRepeatsButHoldingLastDoesNot)
{
    Nav.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Nav));
    TNavButton* Next = Nav.Buttons(nbNext);
    QTest::mousePress(Next, Qt::LeftButton);
    // Asserted before use because a button that does not repeat has no timer at all, as nbLast
    // shows below.
    ASSERT_TRUE(Next->RepeatTimer());
    EXPECT_TRUE(Next->RepeatTimer()->isActive());
    EXPECT_EQ(Next->RepeatTimer()->interval(), 400);
    EXPECT_EQ(Table->RecNo(), 1) << "a press alone does not move";
    // The tick is called by hand so that the test need not wait. The first one ends the long delay
    // of 400 ms and sets the 100 ms pace. Each tick moves one record, 1 to 2 to 3, and the release
    // adds the fourth.
    Next->RepeatTick();
    EXPECT_EQ(Next->RepeatTimer()->interval(), 100);
    Next->RepeatTick();
    EXPECT_EQ(Table->RecNo(), 3);
    QTest::mouseRelease(Next, Qt::LeftButton);
    EXPECT_FALSE(Next->RepeatTimer()->isActive());
    EXPECT_EQ(Table->RecNo(), 4) << "the release clicks once more";

    TNavButton* Last = Nav.Buttons(nbLast);
    QTest::mousePress(Last, Qt::LeftButton);
    EXPECT_EQ(Last->RepeatTimer(), nullptr);
    QTest::mouseRelease(Last, Qt::LeftButton);
    EXPECT_EQ(Table->RecNo(), 30);
}

TEST(NavigatorGlyphs, EachBitmapHoldsTwoPicturesOfItsSizeWithATransparentCorner)
{
    struct Case {
        TNavigateBtn Button;
        // The sizes cover both pictures side by side, so a single one is half as wide: 14 by 13
        // for First, 10 by 13 for Prior, 20 by 20 for Insert and 18 by 18 for Post.
        QSize Size;
    } Cases[] = {{nbFirst, {28, 13}}, {nbPrior, {20, 13}}, {nbInsert, {40, 20}}, {nbPost, {36, 18}}};
    for (const Case& C : Cases) {
        const QImage G = NavigatorGlyph(C.Button);
        EXPECT_EQ(G.size(), C.Size) << C.Button;
        // The lower left pixel carries the colour treated as transparent. If it changed, the
        // background of the glyph would be drawn as a visible box.
        EXPECT_EQ(G.pixel(0, G.height() - 1), QColor(0x80, 0x80, 0x00).rgb());
    }
}

}  // namespace

namespace {

// A disabled button's folder is drawn as an outline in the disabled ink;
// a box filled solid black reads as a broken picture.
TEST(NavigatorGlyphs, DisabledInsertAndDeleteShowAnOutlinedFolderNotABlackBox)
{
    // Without a data source the buttons are disabled, which is the state wanted here; the
    // assertion in the loop confirms it before the pixels are judged.
    T_DBNavigator Nav;
    Nav.resize(Nav.sizeHint().expandedTo(QSize(241, 25)));
    for (TNavigateBtn B : {nbInsert, nbDelete}) {
        TNavButton* Button = Nav.Buttons(B);
        ASSERT_FALSE(Button->isEnabled()) << B;
        // grab() renders the button without the navigator having to be shown.
        const QImage Shot = Button->grab().toImage();
        int Black = 0;
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                Black += QColor(Shot.pixel(X, Y)) == QColor(Qt::black) ? 1 : 0;
        // The limit leaves room for a few dark pixels but not for a filled shape: a solid black
        // square of only 5 by 5 would already count 25.
        EXPECT_LT(Black, 20) << "button " << B << " shows " << Black << " black pixels";
    }
}

}  // namespace
