/*
 * Combines a row of tabs with a page area above it. The common base works out the area from
 * margin, indent and tab height, fits the pages into it and paints the frame around them. One
 * container keeps a page per tab in FPages, matched to the tab lines by index, so operations on
 * tabs change both lists and then set visibility again. The other keeps a single page for all
 * tabs. Pages watch the application's focus and tell their container when it enters or leaves
 * them.
 */
#include "lib/jximports/controls/JXTabPages.h"

#include "lib/jximports/controls/FormText.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int DefaultClientSize = 250;
}  // namespace

// --- the page ------------------------------------------------------------------------

TJXTabPage::TJXTabPage(QWidget* Parent) : TJXScrollBox(Parent)
{
    // The signal covers the whole application, so FocusMoved has to sort out the changes that
    // concern this page. The connection ends with the page.
    connect(qApp, &QApplication::focusChanged, this, &TJXTabPage::FocusMoved);
}

void TJXTabPage::SetPageColor(TColor Value)
{
    SetColor(Value);
    QPalette P = Contents()->palette();
    P.setColor(QPalette::Window, ColorToQColor(Value, palette()));
    // The contents widget lies over the page and fills its own background, so it needs the colour
    // too.
    Contents()->setPalette(P);
    Contents()->setAutoFillBackground(true);
}

TJXCustomTabPages* TJXTabPage::Container() const
{
    return qobject_cast<TJXCustomTabPages*>(parentWidget());
}

void TJXTabPage::FocusMoved(QWidget* Old, QWidget* Now)
{
    const bool Was = Old && (Old == this || isAncestorOf(Old));
    const bool Is = Now && (Now == this || isAncestorOf(Now));
    TJXCustomTabPages* C = Container();
    // Focus moving between two controls of the same page gives equal flags and is ignored. Now is
    // null when the application loses focus, which counts as leaving the page.
    if (!C || Was == Is)
        return;
    if (Is)
        C->PageOnEnter();
    else
        C->PageOnExit();
}

// --- the container -------------------------------------------------------------------

TJXCustomTabPages::TJXCustomTabPages(QWidget* Parent) : TJXCustomTabSet(Parent)
{
    resize(width(), 250);
    Layout();
}

int TJXCustomTabPages::ClientWidth() const
{
    // The 4 is a two-pixel frame line on both sides. Width 200 with margin 4 and no indent leaves
    // 188.
    return width() - 2 * (Margin() + FBorderIndent) - 4;
}

int TJXCustomTabPages::ClientHeight() const
{
    // As for the width, less one row of tabs: height 250, margin 4, no indent and tabs of 20 leave
    // 218.
    return height() - 2 * (Margin() + FBorderIndent) - ItemHeight() - 4;
}

QRect TJXCustomTabPages::AlignRect() const
{
    const int Offset = Margin() + FBorderIndent + 2;
    // The sizes can be negative in a small container; the area is then empty instead.
    return QRect(Offset, Offset, std::max(0, ClientWidth()), std::max(0, ClientHeight()));
}

void TJXCustomTabPages::SetBorderIndent(int Value)
{
    if (Value == FBorderIndent)
        return;
    FBorderIndent = Value;
    Layout();
}

// Index 1 sets the client height and 2 the width; the other dimension keeps its present size. The
// outer size reverses the sums in ClientWidth and ClientHeight: a client height of 218 with margin
// 4, no indent and tabs of 20 gives 250. A negative value stands for the default.
void TJXCustomTabPages::SetClientSize(int Index, int Value)
{
    if (Value < 0)
        Value = DefaultClientSize;
    const int Frame = 2 * (Margin() + FBorderIndent);
    const int W = Index == 2 ? Value : ClientWidth();
    const int H = Index == 1 ? Value : ClientHeight();
    resize(W + Frame + 4, H + Frame + ItemHeight() + 4);
    Layout();
}

void TJXCustomTabPages::SetMargin(std::int16_t Value)
{
    TJXCustomTabSet::SetMargin(Value);
    // The class library posted itself a size message; a queued layout does the same.
    QTimer::singleShot(0, this, [this] { Layout(); });
}

void TJXCustomTabPages::SizeChanged()
{
    Layout();
}

void TJXCustomTabPages::Layout()
{
    // The smallest height that still holds the tabs and frame. At this height, with no indent,
    // ClientHeight is exactly 0; anything less is enlarged before a layout is attempted.
    const int Least = 2 * Margin() + ItemHeight() + 4;
    if (height() < Least) {
        resize(width(), Least);
        return;
    }
    // The part above the tabs ends where the page area does when there is no indent: height 250,
    // margin 4 and tabs of 20 give 224, and the area runs from 6 for 218 pixels.
    SetOverTop(height() - Margin() - ItemHeight() - 2);
    const QRect Area = AlignRect();
    for (QObject* Child : children())
        if (auto* Page = qobject_cast<TJXTabPage*>(Child))
            SetAlign(Page, alClient);
    AlignControls(this, Area);
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabPages::PaintOverTop(QPainter& Canvas)
{
    // Draws the two nested lines for which AlignRect leaves its two pixels: the outer at the
    // margin, the inner one pixel further in. The bottom stays open towards the tabs.
    const int Over = OverTopHeight(), M = Margin(), Right = width() - M - 1;
    Canvas.fillRect(QRect(0, 0, width(), Over), Q(Color()));
    Canvas.setPen(Q(Ctl3D() ? clWhite : clGray));
    Canvas.drawLine(M, Over - 1, M, M);
    Canvas.drawLine(M, M, Right, M);
    Canvas.setPen(Q(Ctl3D() ? clBlack : clWhite));
    Canvas.drawLine(Right, M, Right, Over - 1);
    Canvas.setPen(Q(Ctl3D() ? cl3DLight : clWhite));
    Canvas.drawLine(M + 1, Over - 1, M + 1, M + 1);
    Canvas.drawLine(M + 1, M + 1, Right - 1, M + 1);
    Canvas.setPen(Q(clGray));
    Canvas.drawLine(Right - 1, M + 1, Right - 1, Over - 1);
}

void TJXCustomTabPages::PageOnEnter()
{
    if (Focused())
        SetFocused(false);
}

void TJXCustomTabPages::PageOnExit()
{
    // Focus may have left the page for somewhere else entirely; the tabs take the focused state
    // back only if this widget is the one that received it.
    if (window()->focusWidget() == this)
        SetFocused(true);
}

// The page comes back disabled, hidden and not yet in a list. The caller has to store it and show
// it when it is due. As a child it belongs to the container.
TJXTabPage* TJXCustomTabPages::NewPage(const QString& Caption, TColor Color, int HelpContext)
{
    auto* Page = new TJXTabPage(this);
    Page->SetCaption(Caption);
    Page->SetBorderStyle(bsNone);
    Page->SetPageColor(Color);
    Page->HelpContext = HelpContext;
    Page->setEnabled(false);
    Page->hide();
    Page->setFocusPolicy(Qt::NoFocus);
    SetAlign(Page, alClient);
    Layout();
    return Page;
}

// --- one page per tab ------------------------------------------------------------------

TJXTabPages::TJXTabPages(QWidget* Parent) : TJXCustomTabPages(Parent) {}

// Pages are deleted while FPages still exists, because the handler set up in Track uses the list.
// Taking a page out before deleting it leaves that handler nothing to remove.
TJXTabPages::~TJXTabPages()
{
    while (!FPages.isEmpty())
        delete FPages.takeLast();
}

void TJXTabPages::SetIndex(std::int16_t Value)
{
    if (Value == Index())
        return;
    // The old page has to be found before the base call, after which Index() names the new one.
    if (TJXTabPage* Old = Page(Index())) {
        Old->setEnabled(false);
        Old->hide();
    }
    TJXCustomTabSet::SetIndex(Value);
    TJXTabPage* New = Page(Index());
    // A tab can be selected here only if it has a page.
    if (!New)
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(Index()));
    New->setEnabled(true);
    New->show();
    New->raise();
    if (!window()->focusWidget())
        setFocus();
}

// Sets the state of all pages from Index(). Needed after changes to the list, where a different
// page can stand at an unchanged index and SetIndex would return at once.
void TJXTabPages::ShowCurrentPage()
{
    for (int I = 0; I < FPages.size(); ++I) {
        const bool Current = I == Index();
        FPages[I]->setEnabled(Current);
        FPages[I]->setVisible(Current);
        if (Current)
            FPages[I]->raise();
    }
}

QStringList TJXTabPages::PageLines() const
{
    QStringList Lines;
    for (const TJXTabPage* P : FPages)
        Lines << RecordToFormText(
            {{"Caption", P->PageCaption()}, {"HelpContext", P->HelpContext}, {"Color", int(P->Color())}});
    return Lines;
}

void TJXTabPages::SetPageLines(const QStringList& Lines)
{
    // Pages made again would lose the controls on them.
    if (Lines == PageLines()) {
        ApplyFormIndex();
        return;
    }
    while (!FPages.isEmpty())
        delete FPages.takeLast();
    for (int I = 0; I < Lines.size(); ++I) {
        const QJsonObject R = RecordFromFormText(Lines[I]);
        // A record without a colour takes the container's; without a help context it gets 0.
        FPages.append(NewPage(R.value("Caption").toString(), TColor(R.value("Color").toInt(Color())),
                              R.value("HelpContext").toInt()));
        Track(FPages.last());
    }
    ShowCurrentPage();
    ApplyFormIndex();
}

void TJXTabPages::AddPage(QWidget* Page)
{
    InsertPage(PageCount(), Page);
}

void TJXTabPages::InsertPage(int Position, QWidget* Widget)
{
    auto* Page = qobject_cast<TJXTabPage*>(Widget);
    // Null, widgets of other types and pages already listed are ignored, so a page can't appear
    // twice.
    if (!Page || FPages.contains(Page))
        return;
    if (Page->parentWidget() != this)
        Page->setParent(this);
    Page->setEnabled(false);
    Page->hide();
    Page->setFocusPolicy(Qt::NoFocus);
    Page->lower();
    SetAlign(Page, alClient);
    FPages.insert(std::clamp(Position, 0, int(FPages.size())), Page);
    Track(Page);
    Layout();
    // A page inserted at or before the selected position shifts the one shown there, so visibility
    // is set again.
    ShowCurrentPage();
    // The selected tab of the form waits for its page.
    ApplyFormIndex();
}

void TJXTabPages::Track(TJXTabPage* Page)
{
    // A page destroyed from elsewhere drops out of the list. By the time of this signal its
    // derived parts are gone, so the pointer serves for comparison only.
    connect(Page, &QObject::destroyed, this, [this, Page] { FPages.removeOne(Page); });
}

void TJXTabPages::CheckPosition(int Position) const
{
    // Checks against the tabs, not the pages. There can be fewer pages than tabs, so callers still
    // have to allow for a missing page.
    if (Position < 0 || Position >= Items().size())
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(Position));
}

TJXTabPage* TJXTabPages::InsertTab(int Position, const QString& Line, TColor Color, int HelpContext)
{
    Position = std::clamp(Position, 0, int(Items().size()));
    QStringList Lines = Items();
    Lines.insert(Position, Line);
    SetTabs(Lines);
    const int Eq = Line.indexOf(QLatin1Char('='));
    // The page's caption is the part before the first equals sign, while the tab keeps the full
    // line: "Text=3" gives the page "Text".
    TJXTabPage* New = NewPage(Eq < 0 ? Line : Line.left(Eq), Color, HelpContext);
    FPages.insert(std::min(Position, int(FPages.size())), New);
    Track(New);
    ShowCurrentPage();
    return New;
}

void TJXTabPages::ReplaceTab(int Position, const QString& Line, int HelpContext, TColor Color)
{
    CheckPosition(Position);
    QStringList Lines = Items();
    Lines[Position] = Line;
    SetTabs(Lines);
    if (TJXTabPage* P = Page(Position)) {
        P->HelpContext = HelpContext;
        P->SetPageColor(Color);
    }
}

void TJXTabPages::DeleteTab(int Position)
{
    delete TakeTab(Position);
}

// Removes tab and page and hands the page over, or null if the tab had none. The page remains a
// child of this container until the caller deletes it or gives it another parent. The last tab
// can't be taken.
TJXTabPage* TJXTabPages::TakeTab(int Position)
{
    CheckPosition(Position);
    if (Items().size() < 2)
        throw EInvalidOperation(QStringLiteral("TJXTabPages benötigt mindestens ein TabPage!"));
    QStringList Lines = Items();
    Lines.removeAt(Position);
    SetTabs(Lines);
    TJXTabPage* Taken = Position < FPages.size() ? FPages.takeAt(Position) : nullptr;
    if (Taken)
        Taken->hide();
    // If the selected index is now past the end, the last tab is chosen: with three tabs and index
    // 2, removing one gives index 1. The base method is used because the page switch is left to
    // ShowCurrentPage.
    if (Index() >= Lines.size())
        TJXCustomTabSet::SetIndex(std::int16_t(Lines.size() - 1));
    ShowCurrentPage();
    return Taken;
}

// For a page that already exists, such as one from TakeTab. It must not be in the list yet, or
// InsertPage ignores it.
void TJXTabPages::InsertTab(int Position, const QString& Line, TJXTabPage* Page)
{
    Position = std::clamp(Position, 0, int(Items().size()));
    QStringList Lines = Items();
    Lines.insert(Position, Line);
    SetTabs(Lines);
    InsertPage(Position, Page);
}

void TJXTabPages::SwapTab(int Position, int Direction)
{
    CheckPosition(Position);
    // A negative direction means the left neighbour, zero or a positive one the right. Both
    // positions are checked before anything changes, so an exchange past either end throws and
    // leaves the lists as they were.
    const int Other = Position + (Direction < 0 ? -1 : 1);
    CheckPosition(Other);
    QStringList Lines = Items();
    Lines.swapItemsAt(Position, Other);
    SetTabs(Lines);
    if (Position < FPages.size() && Other < FPages.size())
        FPages.swapItemsAt(Position, Other);
    ShowCurrentPage();
}

// --- one page for all tabs -------------------------------------------------------------

TJXTabSheet::TJXTabSheet(QWidget* Parent) : TJXCustomTabPages(Parent)
{
    // NewPage returns a hidden, disabled page; as this one serves all tabs it is enabled and shown
    // at once.
    FPage = NewPage(QString(), Color(), 0);
    FPage->setEnabled(true);
    FPage->show();
}

void TJXTabSheet::AddPage(QWidget* Widget)
{
    auto* Page = qobject_cast<TJXTabPage*>(Widget);
    // Giving the current page again must stop here, since the code below deletes FPage before
    // taking the new one.
    if (!Page || Page == FPage)
        return;
    if (Page->parentWidget() != this)
        Page->setParent(this);
    // The previous page goes together with the controls on it.
    delete FPage;
    FPage = Page;
    Page->setFocusPolicy(Qt::NoFocus);
    Page->setEnabled(true);
    Page->show();
    SetAlign(Page, alClient);
    Layout();
}
