// Tabbed pages: the page area's layout and frame, one page per tab or one
// for all, and the page operations the editor and the screens share.
#include "lib/jximports/controls/JXTabPages.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The three tabs are inserted in order, so each helper result has tab 0 selected and two hidden
// pages. The text before the "=" becomes the page's caption. The last two arguments end up as the
// page's colour and its HelpContext. The control is shown here because isVisible() on a page stays
// false while its parent is hidden.
std::unique_ptr<TJXTabPages> ThreePages()
{
    auto T = std::make_unique<TJXTabPages>();
    RenderCheck::Pin(*T);
    T->InsertTab(0, QStringLiteral("Kunde=Anschrift"), clWhite, 10);
    T->InsertTab(1, QStringLiteral("Auftrag"), clYellow, 20);
    T->InsertTab(2, QStringLiteral("Rechnung"), clAqua, 30);
    T->show();
    return T;
}

// Reads the captions from the pages and not from the strip's Items(), so a test that compares both
// notices when the two lists drift apart. For the line "Kunde=Anschrift" Items() holds the whole
// text, this list just "Kunde".
QStringList Captions(const TJXTabPages& T)
{
    QStringList L;
    for (int I = 0; I < T.PageCount(); ++I)
        L << T.Page(I)->PageCaption();
    return L;
}

}  // namespace

// The strip takes 17 pixels of the height and the frame 2 on each side: 300 - 4 = 296 wide, 250 -
// 17 - 4 = 229 high. OverTopHeight leaves out a single frame edge and gives 231. An indent of 3
// moves all four sides inwards, so 296 × 229 becomes 290 × 223.
TEST(TJXTabPages, StartsWithAPageAreaAboveTheStrip)
{
    TJXTabPages T;
    EXPECT_EQ(T.size(), QSize(300, 250));
    EXPECT_EQ(T.BorderIndent(), 0);
    EXPECT_EQ(T.ClientWidth(), 296);
    EXPECT_EQ(T.ClientHeight(), 250 - 17 - 4);
    EXPECT_EQ(T.OverTopHeight(), 250 - 17 - 2);
    EXPECT_EQ(T.AlignRect(), QRect(2, 2, 296, 229));
    T.SetBorderIndent(3);
    EXPECT_EQ(T.AlignRect(), QRect(5, 5, 290, 223));
}

// The setters work backwards from the inner size to the control's size. A negative width is
// replaced by 250, which makes the control 250 + 4 = 254 wide; a client height of 100 needs 121
// with strip and frame.
TEST(TJXTabPages, ClientSizeSetsTheControlSizeAndNegativeMeans250)
{
    TJXTabPages T;
    T.SetClientWidth(-1);
    EXPECT_EQ(T.ClientWidth(), 250);
    EXPECT_EQ(T.width(), 254);
    T.SetClientHeight(100);
    EXPECT_EQ(T.ClientHeight(), 100);
    EXPECT_EQ(T.height(), 100 + 17 + 4);
}

TEST(TJXTabPages, AHeightTooSmallForMarginsAndStripIsRaisedAtOnce)
{
    TJXTabPages T;
    // Qt delivers the resize event of a visible widget at once but holds it back for a hidden one.
    // Without this call the height could not be checked right after resize().
    T.show();
    T.SetMargin(5);
    // The asked 20 pixels are less than two margins of 5, the strip's 17 and the frame's 4, so the
    // control ends up 31 high.
    T.resize(300, 20);
    EXPECT_EQ(T.height(), 2 * 5 + 17 + 4);
}

TEST(TJXTabPages, SelectingATabHidesTheOldPageAndShowsTheNewOne)
{
    auto T = ThreePages();
    ASSERT_TRUE(T->Page(0)->isVisible());
    EXPECT_EQ(T->Page(0)->geometry(), T->AlignRect());
    int Changes = 0;
    T->OnChange = [&](QObject*, std::int16_t) { ++Changes; };
    T->SetIndex(2);
    EXPECT_FALSE(T->Page(0)->isVisible());
    // A page that is left is disabled as well as hidden, and the page that is entered gets both
    // states back. A change to the switching code has to keep the two in step.
    EXPECT_FALSE(T->Page(0)->isEnabled());
    EXPECT_FALSE(T->Page(1)->isVisible());
    EXPECT_TRUE(T->Page(2)->isVisible());
    EXPECT_TRUE(T->Page(2)->isEnabled());
    // Selecting the current tab again must neither announce a change nor hide the page, which a
    // plain "hide old, show new" with old equal to new could do.
    T->SetIndex(2);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(T->Page(2)->isVisible());
}

TEST(TJXTabPages, ATabWithoutPageIsAListIndexErrorAndTheStripKeepsIt)
{
    auto T = ThreePages();
    // SetTabs adds a line to the strip without making a page for it, so index 3 has a tab while
    // the pages still end at 2.
    T->SetTabs(QStringList(T->Items()) << QStringLiteral("Ohne Seite"));
    // The error comes after the strip has taken the new index and the old page has been hidden,
    // and nothing is rolled back. Whoever catches it finds Index() at 3 and page 0 no longer
    // visible.
    EXPECT_THROW(T->SetIndex(3), EListError);
    EXPECT_EQ(T->Index(), 3);
    EXPECT_FALSE(T->Page(0)->isVisible());
}

TEST(TJXTabPages, PageOperationsKeepLinesAndPagesInStep)
{
    auto T = ThreePages();
    EXPECT_EQ(Captions(*T), (QStringList{"Kunde", "Auftrag", "Rechnung"}));
    EXPECT_EQ(T->Page(1)->HelpContext, 20);
    EXPECT_EQ(T->Page(1)->Color(), clYellow);
    EXPECT_FALSE(T->Page(1)->isVisible());
    EXPECT_EQ(T->Page(1)->focusPolicy(), Qt::NoFocus);

    // An insertion in the middle shifts the later pages along with their lines: "Auftrag" moves
    // from 1 to 2, both in Items() and among the pages.
    T->InsertTab(1, QStringLiteral("Lager=Bestand"), clLime, 40);
    EXPECT_EQ(T->Items(), (QStringList{"Kunde=Anschrift", "Lager=Bestand", "Auftrag", "Rechnung"}));
    EXPECT_EQ(Captions(*T), (QStringList{"Kunde", "Lager", "Auftrag", "Rechnung"}));

    // Mind the argument order: here the help context comes before the colour, whereas InsertTab
    // takes the colour first.
    T->ReplaceTab(2, QStringLiteral("Bestellung=Offen"), 50, clRed);
    EXPECT_EQ(T->Items()[2], QStringLiteral("Bestellung=Offen"));
    EXPECT_EQ(T->Page(2)->HelpContext, 50);
    EXPECT_EQ(T->Page(2)->Color(), clRed);

    // The pointer is kept to show that a swap moves the page object itself, with whatever lies on
    // it, instead of copying captions and colours between two pages.
    TJXTabPage* Moved = T->Page(2);
    // The second argument is the direction: tab 2 changes places with tab 3. From tab 3 the same
    // step would reach index 4, which raises an error and leaves the order as it was.
    T->SwapTab(2, +1);
    EXPECT_EQ(T->Items(), (QStringList{"Kunde=Anschrift", "Lager=Bestand", "Rechnung", "Bestellung=Offen"}));
    EXPECT_EQ(T->Page(3), Moved);
    EXPECT_THROW(T->SwapTab(3, +1), EListError);

    // A QPointer turns null when its object is destroyed. As no event loop runs before the checks,
    // they also require DeleteTab to delete the page at once and not through deleteLater().
    QPointer<QLabel> OnPage = new QLabel(QStringLiteral("weg"), T->Page(1)->Contents());
    QPointer<TJXTabPage> Deleted = T->Page(1);
    T->DeleteTab(1);
    EXPECT_TRUE(Deleted.isNull());
    EXPECT_TRUE(OnPage.isNull()) << "the controls on a deleted page go with it";
    EXPECT_EQ(T->Items(), (QStringList{"Kunde=Anschrift", "Rechnung", "Bestellung=Offen"}));
    EXPECT_EQ(T->PageCount(), 3);
    EXPECT_EQ(T->Page(2), Moved);
}

TEST(TJXTabPages, TheLastPageCannotBeDeleted)
{
    TJXTabPages T;
    T.InsertTab(0, QStringLiteral("Vorgabe"), clBtnFace);
    // A try block instead of EXPECT_THROW, because the message text is compared too. Afterwards
    // line and page must both still be there, so the refusal has to come before anything is
    // removed.
    try {
        T.DeleteTab(0);
        ADD_FAILURE() << "deleted the last page";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("TJXTabPages benötigt mindestens ein TabPage!"));
    }
    EXPECT_EQ(T.Items(), QStringList{QStringLiteral("Vorgabe")});
    EXPECT_EQ(T.PageCount(), 1);
}

TEST(TJXTabPages, ASheetKeepsItsOnePageAcrossTabChanges)
{
    TJXTabSheet S;
    S.SetTabs({QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("März")});
    S.show();
    auto* Edit = new QLineEdit(QStringLiteral("Notiz"), S.Page()->Contents());
    // Qt does not show a child that is added to an already visible parent, hence the explicit
    // show().
    Edit->show();
    TJXTabPage* Page = S.Page();
    ASSERT_TRUE(Page->isVisible());
    S.SetIndex(2);
    EXPECT_EQ(S.Index(), 2);
    // The same pointer before and after the change: a sheet neither swaps nor rebuilds its page,
    // so the text typed into it survives.
    EXPECT_EQ(S.Page(), Page);
    EXPECT_TRUE(Page->isVisible());
    EXPECT_TRUE(Page->isEnabled());
    EXPECT_EQ(Edit->text(), QStringLiteral("Notiz"));
    EXPECT_EQ(Page->geometry(), S.AlignRect());
}

TEST(TJXTabPages, PaintsThePageAreaFramesIn3DAndFlatColours)
{
    // The frame is two pixels thick, so columns 0 and 1 are probed on the left, 198 and 199 on the
    // right. In 3D the outer left line is white and the outer right one black; flat drawing uses a
    // grey and white pair on each side instead.
    TJXTabPages T;
    RenderCheck::Pin(T);
    T.resize(200, 120);
    T.show();
    const QImage P = RenderCheck::Render(T);
    const int Right = 199;
    EXPECT_EQ(RenderCheck::At(P, 0, 50), QColor(255, 255, 255));
    EXPECT_EQ(RenderCheck::At(P, 100, 0), QColor(255, 255, 255));
    EXPECT_EQ(RenderCheck::At(P, Right, 50), QColor(0, 0, 0));
    EXPECT_EQ(RenderCheck::At(P, 1, 50), ColorToQColor(cl3DLight, T.palette()));
    EXPECT_EQ(RenderCheck::At(P, 100, 1), ColorToQColor(cl3DLight, T.palette()));
    EXPECT_EQ(RenderCheck::At(P, Right - 1, 50), QColor(128, 128, 128));

    T.SetCtl3D(false);
    const QImage Flat = RenderCheck::Render(T);
    EXPECT_EQ(RenderCheck::At(Flat, 0, 50), QColor(128, 128, 128));
    EXPECT_EQ(RenderCheck::At(Flat, Right, 50), QColor(255, 255, 255));
    EXPECT_EQ(RenderCheck::At(Flat, 1, 50), QColor(255, 255, 255));
    EXPECT_EQ(RenderCheck::At(Flat, Right - 1, 50), QColor(128, 128, 128));
}

TEST(TJXTabPages, ReviewPictureOfThreePages)
{
    auto T = ThreePages();
    T->resize(300, 160);
    // The label is put on a page that is still hidden, so it needs no show() of its own and
    // appears together with the page.
    new QLabel(QStringLiteral("Seite Auftrag"), T->Page(1)->Contents());
    T->SetIndex(1);
    RenderCheck::SaveForReview(RenderCheck::Render(*T), QStringLiteral("tabpages_three"));
    EXPECT_TRUE(T->Page(1)->isVisible());
}

namespace {
// Makes Focused() callable from the test and takes over the constructors, so that the control can
// be given a parent form.
class FocusPages : public TJXTabPages {
public:
    using TJXTabPages::TJXTabPages;
    using TJXCustomTabSet::Focused;
};
}  // namespace

TEST(TJXTabPages, AFocusedControlOnAPageTakesTheFocusMarkFromTheStrip)
{
    QWidget Form;
    auto* T = new FocusPages(&Form);
    T->SetTabStop(true);
    T->InsertTab(0, QStringLiteral("Eins"), clWhite);
    T->InsertTab(1, QStringLiteral("Zwei"), clWhite);
    auto* Edit = new QLineEdit(T->Page(0)->Contents());
    Form.show();
    // A widget reports hasFocus() only while its window is the active one.
    QApplication::setActiveWindow(&Form);
    T->setFocus();
    ASSERT_TRUE(T->hasFocus());
    EXPECT_TRUE(T->Focused());
    // The edit is a descendant of the tab control, yet Focused() must turn false: the mark belongs
    // to the strip's own focus, not to focus somewhere inside the control.
    Edit->setFocus();
    EXPECT_FALSE(T->Focused()) << "entering the page";
    T->setFocus();
    EXPECT_TRUE(T->Focused());
}
