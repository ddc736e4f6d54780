/*
 * Draws and runs a strip of trapezoid tabs by hand, below an area of FOverTop pixels that derived
 * controls can paint. Each line of FItems holds a caption and, after a "=", a hint. The tabs from
 * FFirstVisible to FLastVisible are the ones on show; whatever changes their widths or the room
 * for them has to compute that range again before the repaint. Painting and hit testing share
 * TabLeft and InsidePath, so a click finds the tab the user sees. Mouse, keys, accelerators and
 * the index from a form all end in SetIndex, which tells OnChange and scrolls the chosen tab into
 * view.
 */
#include "lib/jximports/controls/JXTabSet.h"
#include "lib/jximports/controls/Hints.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

namespace {

// Milliseconds between two scroll steps while a scroll button is held down.
constexpr int RepeatMs = 250;

// The character after a single "&", or none.
QChar AccelOf(const QString& Caption)
{
    // The loop ends one character early, so a "&" at the very end gives no accelerator. A "&&" is
    // skipped as a pair: in "A&&B&C" the first two signs are passed over and C is returned.
    for (int I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != QLatin1Char('&'))
            continue;
        if (Caption[I + 1] == QLatin1Char('&')) {
            ++I;
            continue;
        }
        return Caption[I + 1];
    }
    return {};
}

}  // namespace

TJXCustomTabSet::TJXCustomTabSet(QWidget* Parent) : QWidget(Parent)
{
    // The strip takes no focus at first; the mouse and accelerator code sets it only when
    // TabStop() allows.
    setFocusPolicy(Qt::NoFocus);
    // Moves must arrive without a button held too, because paintEvent finds the tab to highlight
    // from FMouse.
    setMouseTracking(true);
    // Qt then leaves the background alone, so paintEvent has to cover the whole widget. It does so
    // with two images, one above the other.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(300, 19);
    FFontTab = font();
    FFontSel = font();
    FTimer = new QTimer(this);
    FTimer->setInterval(RepeatMs);
    connect(FTimer, &QTimer::timeout, this, [this] { AtControlEdge([this] { RepeatTick(); }); });
    FPattern = QImage(8, 8, QImage::Format_ARGB32);
    const QColor Face = Q(clBtnFace), Light = Q(clBtnHighlight);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            FPattern.setPixelColor(X, Y, X % 2 == Y % 2 ? Light : Face);
}

TJXCustomTabSet::~TJXCustomTabSet()
{
    // Takes back the key filter that showEvent put on the window.
    if (FFilteredWindow)
        FFilteredWindow->removeEventFilter(this);
}

// Colours are resolved against the palette of the moment, which is why changeEvent repaints when
// the palette changes.
QColor TJXCustomTabSet::Q(TColor C) const
{
    return ColorToQColor(C, palette());
}

// --- captions and widths -----------------------------------------------------------

QString TJXCustomTabSet::StripAccel(const QString& Caption)
{
    // Gives the text as it is measured, without its accelerator signs: "Save && &Exit" becomes
    // "Save & Exit".
    QString S;
    for (int I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == QLatin1Char('&') && I + 1 < Caption.size()) {
            ++I;  // "&&" keeps one, "&x" keeps the x
        } else if (Caption[I] == QLatin1Char('&')) {
            // A lone "&" at the end has nothing to mark and is dropped.
            continue;
        }
        S += Caption[I];
    }
    return S;
}

QString TJXCustomTabSet::TabCaption(int Index) const
{
    // The first "=" divides the line: "Open=Key=F3" has the caption "Open" and the hint "Key=F3".
    // An index out of range gives an empty text, so callers need no check of their own.
    if (Index < 0 || Index >= FItems.size())
        return {};
    const QString& Line = FItems[Index];
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? Line : Line.left(Eq);
}

QString TJXCustomTabSet::TabHint(int Index) const
{
    if (Index < 0 || Index >= FItems.size())
        return {};
    const QString& Line = FItems[Index];
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

int TJXCustomTabSet::GetTabsWidth(int Index) const
{
    // A fixed width applies to all tabs whatever their text.
    if (FItemWidth != 0)
        return FItemWidth;
    // The selected tab is measured in its own font, so its width can change with the selection and
    // SetIndex has to compute the visible range again.
    const QFontMetrics M(Index == FIndex ? FFontSel : FFontTab);
    const int Text = M.horizontalAdvance(StripAccel(TabCaption(Index))) + 1;
    // Centred text has the margin on both sides, other text on one. A text measured as 41 with a
    // margin of 5 gives 51 centred and 46 otherwise.
    return Text + (FTextAlignment == taCenter ? 2 * FTextMargin : FTextMargin);
}

// --- the visible range --------------------------------------------------------------

int TJXCustomTabSet::UsableWidth() const
{
    // The room for tabs between the margins and the scroll buttons. A control 300 wide without
    // margins, with buttons, a tab height of 18 and Ctl3D on, has 300 - 33 = 267 pixels; with
    // Ctl3D off it has 271.
    int W = width() - FMarginRight - (FMargin + FMarginLeft);
    if (FShowButtons)
        W -= FItemHeight < 17 ? FItemHeight : 33;
    if (!FCtl3D)
        W += 4;
    return W;
}

// One pixel more per tab than the painting advances, so the count errs on
// the safe side.
void TJXCustomTabSet::CalcLastVisibleTab()
{
    // Keeps the first visible tab and counts to the right while whole tabs fit. With full widths
    // of 60, a slant of 8 and 170 pixels of room, Start runs 54, 108, 162: the second tab needs
    // 114 and the third 168, but the fourth would need 222, so three tabs are visible.
    if (FItems.isEmpty()) {
        FFirstVisible = 0;
        // First 0 and last -1 make an empty range: loops over it do nothing and CanScroll refuses
        // both directions.
        FLastVisible = -1;
        return;
    }
    FFirstVisible = std::clamp(FFirstVisible, 0, int(FItems.size()) - 1);
    const int Usable = UsableWidth();
    // The first tab counts as visible even when it is wider than the room, so a strip with tabs
    // has at least one on show.
    FLastVisible = FFirstVisible;
    int Start = TabFullWidth(FFirstVisible) - FItemDiag + 2;
    for (int I = FFirstVisible + 1; I < FItems.size() && Start + TabFullWidth(I) <= Usable; ++I) {
        FLastVisible = I;
        Start += TabFullWidth(I) - FItemDiag + 2;
    }
}

void TJXCustomTabSet::CalcFirstVisibleTab()
{
    // The mirror of CalcLastVisibleTab: the last visible tab stays and the range grows to the
    // left. It must start from a last tab that is already right, since it does not look further to
    // the right.
    if (FItems.isEmpty()) {
        FFirstVisible = 0;
        FLastVisible = -1;
        return;
    }
    FLastVisible = std::clamp(FLastVisible, 0, int(FItems.size()) - 1);
    const int Usable = UsableWidth();
    FFirstVisible = FLastVisible;
    int Start = TabFullWidth(FLastVisible) - FItemDiag + 2;
    for (int I = FLastVisible - 1; I >= 0 && Start + TabFullWidth(I) <= Usable; --I) {
        FFirstVisible = I;
        Start += TabFullWidth(I) - FItemDiag + 2;
    }
}

// Neighbours overlap by the slant less one pixel. With full widths of 60, a slant of 8 and no
// margins, the visible tabs start at 0, 53 and 106. The sum starts at FFirstVisible, so the result
// holds for that tab and those after it.
int TJXCustomTabSet::TabLeft(int Index) const
{
    int X = FMargin + FMarginLeft;
    for (int I = FFirstVisible; I < Index; ++I)
        X += TabFullWidth(I) - FItemDiag + 1;
    return X;
}

QPainterPath TJXCustomTabSet::InsidePath(int X, int Width) const
{
    // Coordinates here count from the strip's top, without FOverTop. An odd tab height starts one
    // pixel lower, which keeps the distance from top to bottom even: height 18 runs from 1 to 19,
    // height 19 from 2 to 20. PaintTab uses the same two lines and can halve them exactly.
    const int Top = FItemHeight % 2 ? 2 : 1, Bottom = FItemHeight + 1;
    QPainterPath Path;
    Path.moveTo(X, Top);
    Path.lineTo(X + Width, Top);
    Path.lineTo(X + Width - FItemDiag, Bottom);
    Path.lineTo(X + FItemDiag, Bottom);
    Path.closeSubpath();
    return Path;
}

int TJXCustomTabSet::TabAt(QPoint At) const
{
    if (At.y() < FOverTop)
        return -1;
    // At is in widget coordinates, the path in strip coordinates. The half pixel tests the centre
    // of the pixel rather than its corner.
    const QPointF P(At.x() + 0.5, At.y() - FOverTop + 0.5);
    int Found = -1;
    for (int I = FFirstVisible; I <= FLastVisible; ++I) {
        if (!InsidePath(TabLeft(I), TabFullWidth(I)).contains(P))
            continue;
        // Where tabs overlap, the one painted on top must win: the selected tab at once, otherwise
        // the leftmost hit, which Found keeps while the search for the selected tab goes on.
        if (I == FIndex)
            return I;
        if (Found < 0)
            Found = I;
    }
    return Found;
}

// --- setters ------------------------------------------------------------------------

void TJXCustomTabSet::SetTabs(const QStringList& Value)
{
    FItems = Value;
    CalcLastVisibleTab();
    update();
    // An index that came from the form before its tabs can take effect now.
    ApplyFormIndex();
}

void TJXCustomTabSet::SetIndexFromForm(int Value)
{
    // A form may bring the index before the tabs. It waits here until CanSelectFormIndex accepts
    // it, and SetTabs tries it again. Negative values count as 0, because a negative FFormIndex
    // means that nothing is waiting.
    FFormIndex = std::max(Value, 0);
    ApplyFormIndex();
}

void TJXCustomTabSet::ApplyFormIndex()
{
    if (FFormIndex < 0 || !CanSelectFormIndex(FFormIndex))
        return;
    const int Wanted = FFormIndex;
    // Cleared before SetIndex, so an OnChange handler that sets the tabs does not apply the same
    // index a second time.
    FFormIndex = -1;
    SetIndex(std::int16_t(Wanted));
}

void TJXCustomTabSet::SetIndex(std::int16_t Value)
{
    // Any value is accepted and brought into range: with four tabs, 9 selects tab 3 and -1 selects
    // tab 0. Without tabs the index is 0.
    int V = Value;
    if (FItems.isEmpty())
        V = 0;
    else
        V = std::clamp(V, 0, int(FItems.size()) - 1);
    // Selecting the current tab again does not call OnChange.
    if (V == FIndex)
        return;
    // The handler runs before the change: it is given the new index while FIndex still holds the
    // old one. If it throws, the selection stays as it was.
    if (OnChange)
        OnChange(this, std::int16_t(V));
    FIndex = std::int16_t(V);
    // The selected font may have changed two widths, so the right end is found first; the second
    // call then moves the left end back if there is room. After that the range is shifted just far
    // enough to include the selected tab. With 0 to 3 visible and tab 5 selected, 5 becomes the
    // last visible tab and the first is counted back from it.
    CalcLastVisibleTab();
    CalcFirstVisibleTab();
    if (FIndex < FFirstVisible) {
        FFirstVisible = FIndex;
        CalcLastVisibleTab();
    } else if (FIndex > FLastVisible) {
        FLastVisible = FIndex;
        CalcFirstVisibleTab();
    }
    update();
}

void TJXCustomTabSet::SetAutoSize(bool Value)
{
    // Must be set before CalcTabHeight, since SetTabHeight reads it to decide whether the control
    // is resized as well.
    FAutoSize = Value;
    CalcTabHeight();
    update();
}

void TJXCustomTabSet::SetFontTab(const QFont& Value)
{
    FFontTab = Value;
    if (FAutoSize)
        CalcTabHeight();
    // Needed even after CalcTabHeight: SetTabHeight returns early when the height is unchanged,
    // but the new font can still change the widths.
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetFontSel(const QFont& Value)
{
    FFontSel = Value;
    if (FAutoSize)
        CalcTabHeight();
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::CalcTabHeight()
{
    // The taller of the two fonts decides, so selecting a tab does not change the height. Font
    // heights of 13 and 16 give a tab height of 20.
    const int Tab = QFontMetrics(FFontTab).height() + 4;
    const int Sel = QFontMetrics(FFontSel).height() + 4;
    SetTabHeight(std::int16_t(std::max(Tab, Sel)));
}

void TJXCustomTabSet::CalcHeight()
{
    // A control with room to spare keeps its height and is just repainted. A lower one is resized,
    // which leads through resizeEvent to SizeChanged.
    if (height() < FItemHeight + 4)
        resize(width(), FMargin + FOverTop + FItemHeight + 2);
    else
        update();
}

// The common body of the plain setters: an equal value does nothing, any other is stored, the
// visible range computed again and the strip repainted.
#define JX_TABSET_SETTER(Name, Type, Field)       \
    void TJXCustomTabSet::Name(Type Value)        \
    {                                             \
        if (Value == Field)                       \
            return;                               \
        Field = Value;                            \
        CalcLastVisibleTab();                     \
        update();                                 \
    }
JX_TABSET_SETTER(SetTabColor, TColor, FItemsColor)
JX_TABSET_SETTER(SetTabSelColor, TColor, FItemsSelColor)
JX_TABSET_SETTER(SetTabSelFocusColor, TColor, FItemsSelFocusColor)
JX_TABSET_SETTER(SetIndeterminate, bool, FIndeterminate)
JX_TABSET_SETTER(SetHotTrack, bool, FHotTrack)
JX_TABSET_SETTER(SetMarginLeft, std::int16_t, FMarginLeft)
JX_TABSET_SETTER(SetMarginRight, std::int16_t, FMarginRight)
JX_TABSET_SETTER(SetTextAlignment, TJXTSTextAlignment, FTextAlignment)
JX_TABSET_SETTER(SetTextMargin, std::int16_t, FTextMargin)
JX_TABSET_SETTER(SetShowMargins, bool, FShowMargins)
JX_TABSET_SETTER(SetShowButtons, bool, FShowButtons)
JX_TABSET_SETTER(SetStandAlone, bool, FStandAlone)
#undef JX_TABSET_SETTER

void TJXCustomTabSet::SetMargin(std::int16_t Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetTextWordWrap(bool Value)
{
    // Wrapping needs a fixed tab width. While the width is 0 the call is ignored, so TabWidth has
    // to be set first.
    if (FItemWidth == 0 || Value == FTextWordWrap)
        return;
    FTextWordWrap = Value;
    update();
}

void TJXCustomTabSet::SetTabHeight(std::int16_t Value)
{
    if (Value == FItemHeight)
        return;
    // The height is at least 1; with AutoSize on, the control may be resized to hold it.
    FItemHeight = std::max<std::int16_t>(1, Value);
    if (FAutoSize)
        CalcHeight();
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetTabWidth(std::int16_t Value)
{
    if (Value == FItemWidth)
        return;
    FItemWidth = Value;
    // Widths taken from the text leave nothing to wrap, so a width of 0 switches wrapping off and
    // keeps the rule of SetTextWordWrap.
    if (Value == 0)
        FTextWordWrap = false;
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetTabDiag(std::int16_t Value)
{
    // An odd slant goes up to the next even number, 7 to 8, so that half of it is a whole pixel
    // where PaintTab splits the slanted edges.
    const std::int16_t Even = std::int16_t(Value % 2 ? Value + 1 : Value);
    if (Even == FItemDiag)
        return;
    FItemDiag = Even;
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetColor(TColor Value)
{
    FColor = Value;
    // A colour of its own ends the use of the parent's colour; otherwise paintEvent would go on
    // preferring the latter.
    FParentColor = false;
    update();
}

void TJXCustomTabSet::SetParentColor(bool Value)
{
    FParentColor = Value;
    update();
}

void TJXCustomTabSet::SetCtl3D(bool Value)
{
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    // Without Ctl3D, UsableWidth gives four pixels more, which can let another tab in.
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::SetFocused(bool Value)
{
    FFocused = Value;
    update();
}

// --- painting -------------------------------------------------------------------------

void TJXCustomTabSet::paintEvent(QPaintEvent*)
{
    // The sizes are at least 1 because a QImage without width or height is null and cannot be
    // painted on.
    const int W = std::max(1, width());
    QImage Over(W, std::max(1, FOverTop), QImage::Format_ARGB32);
    QImage Strip(W, std::max(1, height() - FOverTop), QImage::Format_ARGB32);
    // The parent's colour needs a parent; a strip without one falls back to its own colour.
    const TColor Back = FParentColor && parentWidget() ? QColorToColor(parentWidget()->palette().color(QPalette::Window))
                                                        : FColor;
    if (FOverTop > 0) {
        QPainter P(&Over);
        PaintOverTop(P);
    }
    {
        QPainter P(&Strip);
        P.fillRect(Strip.rect(), Q(Back));
        PaintBorder(P);
        const QPoint Cursor(FMouse.x(), FMouse.y() - FOverTop);
        // TabAt expects widget coordinates, so it gets FMouse and not the shifted Cursor.
        const int Hot = underMouse() || FMouse.x() >= 0 ? TabAt(FMouse) : -1;
        // Tabs lying on top are painted last: the selected one, and of two
        // neighbours the left one.
        for (int I = FLastVisible; I >= FFirstVisible; --I) {
            if (I == FIndex)
                continue;
            const int X = TabLeft(I), Width = TabFullWidth(I);
            PaintCol(P, I, false, X, Width);
            PaintTab(P, I, X, Width);
        }
        // The scroll buttons move the range without changing the selection, so the selected tab
        // may lie outside it and is then not painted.
        if (FIndex >= FFirstVisible && FIndex <= FLastVisible) {
            const int X = TabLeft(FIndex), Width = TabFullWidth(FIndex);
            PaintCol(P, FIndex, false, X, Width);
            PaintTab(P, FIndex, X, Width);
        }
        // Captions come in a pass of their own, after all the tab bodies, so that no overlapping
        // body covers a text.
        for (int I = FFirstVisible; I <= FLastVisible; ++I) {
            const int X = TabLeft(I), Width = TabFullWidth(I);
            bool DrawDefault = true;
            // The space between the slanted edges, in strip coordinates. A tab at 0 with a width
            // of 60, a slant of 8 and a height of 18 gives (9, 2) to (51, 17).
            const QRect CapRect(QPoint(X + FItemDiag + 1, 2), QPoint(X + Width - FItemDiag - 1, FItemHeight - 1));
            if (OnDrawTab)
                OnDrawTab(this, std::int16_t(I), FIndex, P, CapRect, DrawDefault);
            // The tab's shape is already painted; clearing DrawDefault replaces just the caption
            // and its focus frame.
            if (DrawDefault)
                PaintCap(P, I, I == Hot, X, Width);
        }
        if (FShowButtons)
            PaintBut(P, Cursor);
    }
    QPainter P(this);
    if (FOverTop > 0)
        P.drawImage(0, 0, Over);
    P.drawImage(0, FOverTop, Strip);
    FClickPending = false;
}

void TJXCustomTabSet::PaintOverTop(QPainter& Canvas)
{
    Canvas.fillRect(QRect(0, 0, width(), FOverTop), Q(FColor));
}

// Draws the two lines along the top of the strip. This has to come before the tabs, since the
// selected tab may paint over part of them.
void TJXCustomTabSet::PaintBorder(QPainter& Canvas)
{
    const int Left = FMargin, Right = width() - FMargin - 1;
    Canvas.setPen(Q(clGray));
    Canvas.drawLine(Left, 0, Right, 0);
    if (!FStandAlone) {
        if (FCtl3D) {
            Canvas.setPen(Q(clWhite));
            Canvas.drawPoint(Left, 0);
            Canvas.setPen(Q(clBlack));
            Canvas.drawPoint(Right, 0);
        } else {
            Canvas.setPen(Q(clWhite));
            Canvas.drawPoint(Right, 0);
        }
    }
    Canvas.setPen(Q(FCtl3D ? clBlack : clWhite));
    Canvas.drawLine(Left, 1, Right, 1);
}

void TJXCustomTabSet::PaintTab(QPainter& Canvas, int Index, int X, int Width)
{
    const int Top = FItemHeight % 2 ? 2 : 1, Bottom = FItemHeight + 1;
    const QPoint LeftTop(X, Top), LeftBottom(X + FItemDiag, Bottom);
    const QPoint RightTop(X + Width, Top), RightBottom(X + Width - FItemDiag, Bottom);
    // The slanted edges are drawn in halves so that the upper half can be left out. For a tab at 0
    // with a width of 60, a slant of 8 and a height of 18, the left edge runs (0, 1), (4, 10), (8,
    // 19).
    const QPoint LeftMid((LeftTop + LeftBottom) / 2), RightMid((RightTop + RightBottom) / 2);
    const bool Selected = Index == FIndex;
    // Wipes out the border lines over the selected tab, so that it looks joined to the area above.
    // A strip standing alone keeps its lines unbroken.
    if (Selected && !FStandAlone)
        Canvas.fillRect(QRect(X + 1, 0, Width - 1, Top + 1), Q(FColor));
    Canvas.setPen(Q(clBlack));
    // With ShowMargins a first tab whose left neighbour is scrolled out looks
    // as if that neighbour lay on top of it.
    const bool LeftCovered = FShowMargins && Index == FFirstVisible && FFirstVisible > 0 && !Selected;
    if (!LeftCovered)
        Canvas.drawLine(LeftTop, LeftMid);
    Canvas.drawLine(LeftMid, LeftBottom);
    Canvas.drawLine(RightTop, RightMid);
    Canvas.drawLine(RightMid, RightBottom);
    Canvas.drawLine(LeftBottom, RightBottom);
    // The inner highlight and shadow lines make the selected tab look raised; they are left out
    // without Ctl3D.
    if (Selected && FCtl3D) {
        Canvas.setPen(Q(clBtnHighlight));
        Canvas.drawLine(LeftTop + QPoint(1, 0), LeftBottom + QPoint(1, -1));
        Canvas.setPen(Q(clBtnShadow));
        Canvas.drawLine(LeftBottom + QPoint(1, -1), RightBottom + QPoint(-1, -1));
        Canvas.drawLine(RightTop + QPoint(-1, 0), RightBottom + QPoint(-1, -1));
    }
}

void TJXCustomTabSet::PaintCol(QPainter& Canvas, int Index, bool Marker, int X, int Width)
{
    const QPainterPath Path = InsidePath(X, Width);
    // A marker replaces every other colour, that of the selected tab included.
    if (Marker) {
        Canvas.fillPath(Path, QColor(128, 128, 0));
        return;
    }
    if (Index != FIndex) {
        Canvas.fillPath(Path, Q(FItemsColor));
        return;
    }
    Canvas.fillPath(Path, Q(FFocused ? FItemsSelFocusColor : FItemsSelColor));
    if (FIndeterminate) {
        // The pattern's light pixels over the colour, aligned to the strip.
        QImage Dots(8, 8, QImage::Format_ARGB32);
        Dots.fill(Qt::transparent);
        const QColor Light = Q(clBtnHighlight);
        // Each row starts at its own parity, which gives a checkerboard; the transparent pixels
        // between let the tab's colour show through.
        for (int Y = 0; Y < 8; ++Y)
            for (int Xp = Y % 2; Xp < 8; Xp += 2)
                Dots.setPixelColor(Xp, Y, Light);
        Canvas.save();
        Canvas.setBrushOrigin(0, 0);
        Canvas.fillPath(Path, QBrush(Dots));
        Canvas.restore();
    }
}

void TJXCustomTabSet::PaintCap(QPainter& Canvas, int Index, bool Hot, int X, int Width)
{
    const bool Selected = Index == FIndex;
    const QFont F = Selected ? FFontSel : FFontTab;
    const QFontMetrics M(F);
    const QRect R(QPoint(X + FItemDiag + 1, 2), QPoint(X + Width - FItemDiag - 1, FItemHeight - 1));
    const QString Caption = CaptionToFit(Index);
    Canvas.setFont(F);
    Canvas.setPen(Hot && FHotTrack ? Q(clHighlight) : Q(clWindowText));
    // The caption still has its "&" signs here; this flag turns them into underlines, while the
    // measuring code removes them with StripAccel.
    int Flags = Qt::TextShowMnemonic;
    QRect Text = R;
    if (FTextAlignment == taLeftJustify)
        Text.setLeft(R.left() + FTextMargin), Flags |= Qt::AlignLeft;
    else if (FTextAlignment == taRightJustify)
        Text.setRight(R.right() - FTextMargin), Flags |= Qt::AlignRight;
    else
        Flags |= Qt::AlignHCenter;
    Flags |= FTextWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Measured first because the height depends on font and wrapping; the text is then centred
    // vertically by hand.
    const QRect Measured = M.boundingRect(Text, Flags, Caption);
    const int Y = R.top() + (R.height() - Measured.height()) / 2;
    const QRect Final(Measured.left(), Y, Measured.width(), Measured.height());
    Canvas.drawText(Final, Flags, Caption);
    if (hasFocus() && Selected && window()->focusWidget() == this) {
        QRect Focus = Final.adjusted(-1, 0, 1, 0);
        // A text taller than the tab would push the frame over the border lines or out of the tab,
        // so it is cut to the caption's rectangle.
        Focus.setTop(std::max(Focus.top(), 2));
        Focus.setBottom(std::min(Focus.bottom(), int(FItemHeight)));
        Focus = Focus.intersected(R);
        QPen Pen(Q(clWindowText));
        Pen.setStyle(Qt::DotLine);
        Canvas.setPen(Pen);
        // drawRect with a pen of one pixel reaches one pixel further right and down than the
        // rectangle, hence the smaller size.
        Canvas.drawRect(Focus.adjusted(0, 0, -1, -1));
    }
}

QString TJXCustomTabSet::CaptionToFit(int Index) const
{
    const QFontMetrics M(Index == FIndex ? FFontSel : FFontTab);
    // The room between the slants less the margin: a full width of 60, a slant of 8 and a margin
    // of 5 leave 38 pixels for left-aligned text, and 43 for centred text.
    const int Room = TabFullWidth(Index) - 2 * FItemDiag - 1 - (FTextAlignment == taCenter ? 0 : FTextMargin);
    QString Caption = TabCaption(Index);
    if (FTextWordWrap)
        return Caption;
    // Cuts from the end, without an ellipsis, and stops at two characters even if those are still
    // too wide. A "&" counts as a character here but not in the measured width.
    while (Caption.size() > 2 && M.horizontalAdvance(StripAccel(Caption)) > Room)
        Caption.chop(1);
    return Caption;
}

QRect TJXCustomTabSet::ButtonRect(int Direction) const
{
    // The empty rectangle contains no point, so the mouse code needs no test for hidden buttons.
    if (!FShowButtons)
        return {};
    const int Size = FItemHeight < 17 ? FItemHeight - 1 : 16;
    // Both buttons stand side by side at the right end. With a width of 300, no margin, a tab
    // height of 18 and Ctl3D on, the left one covers 267 to 282 and the right one 283 to 298.
    int Left = width() - FMargin - 2 * Size - 1;
    if (!FCtl3D)
        Left += 2;
    const QRect R(Left + (Direction > 0 ? Size : 0), FOverTop + 3, Size, Size);
    return R;
}

bool TJXCustomTabSet::CanScroll(int Direction) const
{
    // To the left there must be tabs before the range, to the right tabs after it.
    return Direction < 0 ? FFirstVisible > 0 : FLastVisible < FItems.size() - 1;
}

void TJXCustomTabSet::PaintBut(QPainter& Canvas, QPoint CursorPoint)
{
    Q_UNUSED(CursorPoint);
    for (int Direction : {-1, 1}) {
        // ButtonRect counts from the top of the widget, this canvas from the top of the strip.
        const QRect R = ButtonRect(Direction).translated(0, -FOverTop);
        const bool Active = CanScroll(Direction);
        const bool Pushed = Active && FButtonDown == Direction;
        Canvas.fillRect(R, Q(clBtnFace));
        const QRect F = R.adjusted(0, 0, -1, -1);
        Canvas.setPen(Q(Pushed ? clBtnShadow : clBtnHighlight));
        Canvas.drawLine(F.topLeft(), F.topRight());
        Canvas.drawLine(F.topLeft(), F.bottomLeft());
        Canvas.setPen(Q(Pushed ? clBtnHighlight : cl3DDkShadow));
        Canvas.drawLine(F.bottomLeft(), F.bottomRight());
        Canvas.drawLine(F.topRight(), F.bottomRight());
        // A pushed button moves its arrow one pixel right and down, and has its light and dark
        // edges exchanged above.
        const QPointF C = QRectF(R).center() + (Pushed ? QPointF(1, 1) : QPointF());
        const double S = std::max(2.0, R.width() / 5.0);
        QPolygonF Arrow;
        // Direction mirrors the triangle: its base lies half of S behind the centre and its tip
        // half of S ahead.
        Arrow << QPointF(C.x() - Direction * S / 2, C.y() - S) << QPointF(C.x() - Direction * S / 2, C.y() + S)
              << QPointF(C.x() + Direction * S / 2, C.y());
        const QColor Ink = Q(Active ? clBtnText : clGrayText);
        Canvas.setPen(Ink);
        Canvas.setBrush(Ink);
        Canvas.drawPolygon(Arrow);
        Canvas.setBrush(Qt::NoBrush);
    }
}

// --- scrolling ----------------------------------------------------------------------

void TJXCustomTabSet::RepeatTick()
{
    // Checked before each step, so the timer ends by itself once the last tab in its direction is
    // visible.
    if (!CanScroll(FTimerDirection)) {
        StopRepeat();
        return;
    }
    // Scrolling moves the left end of the range by one tab; the selection stays where it is.
    FFirstVisible += FTimerDirection;
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::StopRepeat()
{
    // Also called on a release or leave when nothing is running; stopping an idle timer has no
    // effect.
    FTimer->stop();
    FTimerDirection = 0;
    FButtonDown = 0;
    update();
}

// --- input --------------------------------------------------------------------------

void TJXCustomTabSet::mousePressEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        const QPoint At = Event->position().toPoint();
        FMouse = At;
        if (Event->button() != Qt::LeftButton || At.y() < FOverTop)
            return;
        if (TabStop())
            setFocus(Qt::MouseFocusReason);
        // The buttons are tested before the tabs. A press on one that cannot scroll ends here as
        // well and does not select a tab beneath it.
        for (int Direction : {-1, 1})
            if (ButtonRect(Direction).contains(At)) {
                if (CanScroll(Direction)) {
                    FButtonDown = Direction;
                    FTimerDirection = Direction;
                    // The first step happens at once; the timer brings the next one after
                    // RepeatMs.
                    RepeatTick();
                    FTimer->start();
                }
                return;
            }
        FPressed = true;
        FClickPending = true;
        const int Hit = TabAt(At);
        if (Hit >= 0) {
            FPressed = false;
            FClickPending = false;
            // The tab is selected on the press, so OnChange comes before the OnClick of the
            // release.
            SetIndex(std::int16_t(Hit));
        }
        update();
    });
}

void TJXCustomTabSet::mouseMoveEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        FMouse = Event->position().toPoint();
        // Leaving the button with the mouse ends the scrolling; coming back does not resume it, a
        // new press is needed.
        if (FButtonDown != 0 && !ButtonRect(FButtonDown).contains(FMouse))
            StopRepeat();
        if (FMouse.y() >= FOverTop)
            update();
    });
}

void TJXCustomTabSet::mouseReleaseEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        if (Event->button() != Qt::LeftButton)
            return;
        FPressed = false;
        FClickPending = false;
        StopRepeat();
        // A left release anywhere inside the control counts as a click, also above the strip or on
        // a scroll button.
        if (rect().contains(Event->position().toPoint()) && OnClick)
            OnClick(this);
    });
}

void TJXCustomTabSet::enterEvent(QEnterEvent* Event)
{
    QWidget::enterEvent(Event);
    if (!isEnabled())
        return;
    AtControlEdge([&] { if (OnMouseEnter) OnMouseEnter(this); });
    update();
}

void TJXCustomTabSet::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    // A point outside the widget, so that the next painting finds no tab under the mouse.
    FMouse = QPoint(-1, -1);
    // Done before the test for isEnabled, so that a control disabled during scrolling stops its
    // timer too.
    StopRepeat();
    if (!isEnabled())
        return;
    update();
    AtControlEdge([&] { if (OnMouseLeave) OnMouseLeave(this); });
}

void TJXCustomTabSet::KeyDown(int& Key, Qt::KeyboardModifiers)
{
    // The page keys move by as many tabs as are visible: with 0 to 3 on show and tab 1 selected,
    // Page Down goes to tab 5, or to the last tab if there are fewer. An empty strip has a range
    // of 0, raised here to 1.
    const int Visible = std::max(1, FLastVisible - FFirstVisible + 1);
    const int Last = std::max(0, int(FItems.size()) - 1);
    int Target = FIndex;
    switch (Key) {
    case Qt::Key_PageUp: Target = std::max(0, FIndex - Visible); break;
    case Qt::Key_PageDown: Target = std::min(Last, FIndex + Visible); break;
    case Qt::Key_End: Target = Last; break;
    case Qt::Key_Home: Target = 0; break;
    case Qt::Key_Left:
    case Qt::Key_Up: Target = std::max(0, FIndex - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: Target = std::min(Last, FIndex + 1); break;
    default: return;
    }
    SetIndex(std::int16_t(Target));
}

void TJXCustomTabSet::keyPressEvent(QKeyEvent* Event)
{
    // The strip has no use for Esc and Enter: they are the dialog's.
    if (KeyForTheDialog(*this, *Event)) {
        // An ignored key goes on to the parent widget, and so to the dialog.
        Event->ignore();
        return;
    }
    AtControlEdge([&] {
        int Key = Event->key();
        if (OnKeyDown)
            OnKeyDown(this, Key, Event->modifiers());
        // An accelerator taken by a tab ends the handling, so the same key does not move the
        // selection again.
        if ((Event->modifiers() & Qt::AltModifier) && !Event->text().isEmpty() && DialogChar(Event->text()[0]))
            return;
        KeyDown(Key, Event->modifiers());
    });
    // Accepted whether or not the key did anything, so it does not travel on to the parent.
    Event->accept();
}

void TJXCustomTabSet::keyReleaseEvent(QKeyEvent* Event)
{
    AtControlEdge([&] {
        int Key = Event->key();
        if (OnKeyUp)
            OnKeyUp(this, Key, Event->modifiers());
    });
    // Page, End, Home and the arrows (codes 33 to 40) end here.
    const int K = Event->key();
    // The four arrow codes follow one another in Qt (Left, Up, Right, Down), so one range covers
    // them.
    if (K == Qt::Key_PageUp || K == Qt::Key_PageDown || K == Qt::Key_End || K == Qt::Key_Home ||
        (K >= Qt::Key_Left && K <= Qt::Key_Down))
        Event->accept();
    else
        QWidget::keyReleaseEvent(Event);
}

bool TJXCustomTabSet::DialogChar(QChar Char)
{
    // The window's filter asks hidden strips as well; one that is disabled or on a hidden page
    // must leave the key to others.
    if (!isEnabled() || !isVisible())
        return false;
    for (int I = 0; I < FItems.size(); ++I) {
        // Upper and lower case are equal, and the first matching tab wins if two share a letter.
        // Only the caption is searched, so a "&" in a hint has no effect.
        const QChar Accel = AccelOf(TabCaption(I));
        if (Accel.isNull() || Accel.toUpper() != Char.toUpper())
            continue;
        // Here OnClick comes before the selection changes, the reverse of the order with the
        // mouse.
        if (OnClick)
            OnClick(this);
        if (TabStop())
            setFocus(Qt::ShortcutFocusReason);
        SetIndex(std::int16_t(I));
        return true;
    }
    return false;
}

// The form's Alt + letter reaches every tab strip on it, as the class
// library's dialog character did.
void TJXCustomTabSet::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    QWidget* Window = window();
    // The strip may have been moved to another window since it was last shown, so the filter moves
    // with it. A strip that is a window itself gets its keys directly and needs none.
    if (Window != FFilteredWindow && Window != this) {
        if (FFilteredWindow)
            FFilteredWindow->removeEventFilter(this);
        FFilteredWindow = Window;
        Window->installEventFilter(this);
    }
    CalcLastVisibleTab();
}

bool TJXCustomTabSet::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FFilteredWindow && Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        bool Taken = false;
        if ((Key->modifiers() & Qt::AltModifier) && !Key->text().isEmpty())
            AtControlEdge([&] { Taken = DialogChar(Key->text()[0]); });
        // Returning true stops the key here, so the window does not handle it a second time.
        if (Taken)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TJXCustomTabSet::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // Set before OnEnter runs; PaintCol picks the selected tab's colour from it.
    SetFocused(true);
    AtControlEdge([&] { if (OnEnter) OnEnter(this); });
}

void TJXCustomTabSet::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    SetFocused(false);
    AtControlEdge([&] { if (OnExit) OnExit(this); });
}

void TJXCustomTabSet::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange)
        update();
}

void TJXCustomTabSet::contextMenuEvent(QContextMenuEvent* Event)
{
    // popup returns at once, and the menu stays open without blocking this handler.
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

// --- size and hints -----------------------------------------------------------------

void TJXCustomTabSet::SizeChanged()
{
    // When the height gets short, the area above gives way first so that the tabs stay visible:
    // with a height of 40 and tabs of 18, FOverTop drops from 60 to 20.
    if (height() < FItemHeight + FOverTop + 2)
        FOverTop = std::max(0, height() - FItemHeight - 2);
    // If even that is not enough, the control is made high enough for its tabs. The resize comes
    // back here through resizeEvent and then finds the height sufficient.
    if (height() < FItemHeight + 2)
        resize(width(), FItemHeight + 2);
    CalcLastVisibleTab();
    update();
}

void TJXCustomTabSet::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    SizeChanged();
}

void TJXCustomTabSet::SetHint(const QString& Value)
{
    FHint = Value;
    HinweisSetzen(*this, Value);
}

QString TJXCustomTabSet::WholeHint() const
{
    return toolTip();
}

QString TJXCustomTabSet::HintAt(QPoint At, QRect* Area) const
{
    if (Area)
        *Area = rect();
    // Without a "=" in any line no tab has a hint of its own, and the whole control shares one.
    if (!FItems.join(QLatin1Char('\n')).contains(QLatin1Char('=')))
        return WholeHint();
    if (At.y() < FOverTop + 2)
        return {};
    const int Hot = TabAt(At);
    if (Hot >= 0) {
        const int X = TabLeft(Hot);
        // The hint's area is the tab alone, so moving to the next tab ends this hint and lets that
        // tab show its own.
        if (Area)
            *Area = QRect(QPoint(X, FOverTop), QPoint(X + TabFullWidth(Hot), FOverTop + FItemHeight + 2));
        const QString Own = TabHint(Hot);
        // A tab without a hint of its own shows that of the whole control.
        return Own.isEmpty() ? WholeHint() : Own;
    }
    const bool Outside = At.y() > FOverTop + FItemHeight + 1 || At.x() < FMargin + FMarginLeft ||
                         At.x() >= width() - FMargin - FMarginRight;
    // Beside or below the tabs, a strip in its parent's colour looks like the parent, so no hint
    // appears there.
    if (Outside && FParentColor)
        return {};
    return WholeHint();
}

bool TJXCustomTabSet::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        QRect Area;
        const QString Text = HintAt(Help->pos(), &Area);
        if (Text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), Text, this, Area);
        // The event ends here; QWidget would otherwise show the plain tool tip for the whole
        // widget.
        return true;
    }
    return QWidget::event(Event);
}
