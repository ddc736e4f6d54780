/*
 * Builds a row of buttons that steers a data set: moving, inserting, deleting, editing, posting,
 * cancelling, refreshing and returning to a marked record. A click, a repeat tick of a held button
 * or the space key ends in BtnClick, which settles a pending insert before a move and passes the
 * work to DoAction. In the other direction the data link reports changes of the data set, and
 * ActiveChanged, DataChanged and EditingChanged enable or disable the buttons to match. Sizes run
 * through ApplySize, which lets NavigatorLayout compute the rectangles and corrects the
 * navigator's own size. The sunken ring around the control is painted on the parent by an event
 * filter. Tables and arrays here are indexed by TNavigateBtn, so their order must follow that
 * enumeration.
 */
#include "lib/kalvorutil/data/_DBNavigator.h"

#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/engine/TQuery.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

namespace {

// The texts are UTF-8 and are decoded as such in the constructor, where they become the initial
// HintList.
const char* const DefaultHints[NavButtonCount] = {
    "Erster Datensatz",     "Sprung zurück",         "Vorheriger Satz",         "Nächster Datensatz",
    "Sprung vorwärts",      "Letzter Datensatz",     "Neuer Datensatz",         "Datensatz löschen",
    "Datensatz bearbeiten", "Änderungen speichern (F4)", "Änderungen rückgängig", "Datensatz neu einlesen",
    "Markierung setzen",    "Zur Markierung springen",
};

// Width and height of one of the two pictures of each button's bitmap.
const QSize PictureSizes[NavButtonCount] = {
    {14, 13}, {14, 13}, {10, 13}, {10, 13}, {14, 13}, {14, 13}, {20, 20},
    {20, 20}, {14, 13}, {18, 18}, {20, 20}, {14, 13}, {14, 13}, {14, 13},
};

bool IsMove(TNavigateBtn B)
{
    // Relies on the enumeration starting with the move buttons and ending them with nbLast; a
    // button inserted before nbLast would be treated as a move.
    return B <= nbLast;
}

QPolygon Triangle(int X, int Y, int H, bool Left)
{
    // Whole-number halving keeps both slopes at 45 degrees. H = 7 gives Half = 3, so Triangle(5,
    // 3, 7, true) has its tip at (5, 6) and its upright side from (8, 3) to (8, 9).
    const int Half = H / 2;
    if (Left)
        return QPolygon({QPoint(X + Half, Y), QPoint(X, Y + Half), QPoint(X + Half, Y + 2 * Half)});
    return QPolygon({QPoint(X, Y), QPoint(X + Half, Y + Half), QPoint(X, Y + 2 * Half)});
}

// Draws one picture at the painter's origin; the caller translates the painter to choose the half
// of the bitmap. Ink colours the outline, while Enabled decides whether the pictures with colours
// of their own use them or fall back to Ink, grey or no fill.
void DrawPicture(QPainter& P, TNavigateBtn B, const QSize& S, const QColor& Ink, bool Enabled)
{
    P.setPen(Ink);
    P.setBrush(Ink);
    const int Mid = S.height() / 2;
    switch (B) {
    case nbFirst:
        P.fillRect(3, 3, 2, 7, Ink);
        P.drawPolygon(Triangle(5, 3, 7, true));
        break;
    case nbRW:
        P.drawPolygon(Triangle(2, 3, 7, true));
        P.drawPolygon(Triangle(7, 3, 7, true));
        break;
    case nbPrior: P.drawPolygon(Triangle(3, 3, 7, true)); break;
    case nbNext: P.drawPolygon(Triangle(4, 3, 7, false)); break;
    case nbFF:
        P.drawPolygon(Triangle(3, 3, 7, false));
        P.drawPolygon(Triangle(8, 3, 7, false));
        break;
    case nbLast:
        P.drawPolygon(Triangle(4, 3, 7, false));
        P.fillRect(8, 3, 2, 7, Ink);
        break;
    case nbInsert:  // a folder with rays
        P.setBrush(Enabled ? QBrush(QColor(0xFF, 0xFF, 0x00)) : QBrush(Qt::NoBrush));
        P.drawRect(3, 8, 13, 9);
        P.drawLine(10, 2, 10, 5);
        P.drawLine(14, 4, 16, 2);
        P.drawLine(6, 4, 4, 2);
        break;
    case nbDelete:  // a folder crossed out
        P.setBrush(Enabled ? QBrush(QColor(0xFF, 0xFF, 0x00)) : QBrush(Qt::NoBrush));
        P.drawRect(3, 6, 13, 10);
        P.setPen(QPen(Enabled ? QColor(0xFF, 0, 0) : Ink, 2));
        P.drawLine(3, 3, 17, 18);
        P.drawLine(17, 3, 3, 18);
        break;
    case nbEdit: P.drawPolygon(QPolygon({QPoint(3, 9), QPoint(7, 4), QPoint(11, 9)})); break;
    case nbPost:  // a floppy disk
        P.drawRect(2, 2, 13, 13);
        P.fillRect(5, 3, 7, 5, Enabled ? Qt::white : QColor(0xC0, 0xC0, 0xC0));
        P.fillRect(6, 11, 5, 4, Enabled ? QColor(0xC0, 0xC0, 0xC0) : Ink);
        break;
    case nbCancel:  // a U-turn arrow
        P.setPen(QPen(Enabled ? QColor(0, 0x80, 0) : Ink, 2));
        P.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, and a negative span runs clockwise: this is
        // the right half of the circle, from the top down to the bottom.
        P.drawArc(5, 5, 10, 10, 90 * 16, -180 * 16);
        P.drawLine(10, 15, 5, 15);
        P.drawLine(10, 5, 3, 5);
        P.drawLine(3, 5, 6, 2);
        P.drawLine(3, 5, 6, 8);
        break;
    case nbRefresh:  // a curved arrow
        P.setBrush(Qt::NoBrush);
        // Runs counter-clockwise from 30 to 300 degrees and leaves the gap at the lower right; the
        // arrow head sits at the upper end.
        P.drawArc(2, 2, 9, 9, 30 * 16, 270 * 16);
        P.setBrush(Ink);
        P.drawPolygon(QPolygon({QPoint(9, 1), QPoint(12, 4), QPoint(8, 5)}));
        break;
    case nbMark:  // a push-pin
        P.drawEllipse(4, 1, 6, 6);
        P.drawLine(7, 7, 7, 12);
        break;
    case nbGoto:  // a return arrow
        P.drawLine(11, 2, 11, Mid);
        P.drawLine(11, Mid, 4, Mid);
        P.drawPolygon(Triangle(2, Mid - 3, 6, true));
        break;
    }
}

}  // namespace

TButtonSet::TButtonSet(std::initializer_list<TNavigateBtn> Buttons)
{
    for (TNavigateBtn B : Buttons)
        Include(B);
}

// Makes a bitmap of two pictures side by side, enabled on the left and disabled on the right,
// which is why the buttons are told SetNumGlyphs(2).
QImage NavigatorGlyph(TNavigateBtn Button)
{
    const QSize S = PictureSizes[Button];
    QImage Glyph(S.width() * 2, S.height(), QImage::Format_ARGB32);
    Glyph.fill(QColor(0x80, 0x80, 0x00));  // bottom-left pixel: the transparent colour
    QPainter P(&Glyph);
    DrawPicture(P, Button, S, Qt::black, true);
    P.translate(S.width(), 0);
    // The disabled picture is embossed: a white copy one pixel down and right first, then the grey
    // one over it. In the reverse order the white would cover the grey.
    P.save();
    P.translate(1, 1);
    DrawPicture(P, Button, S, Qt::white, false);
    P.restore();
    DrawPicture(P, Button, S, QColor(0x80, 0x80, 0x80), false);
    P.end();
    // Set once more after all drawing, so that no picture reaching into this corner can change the
    // transparent colour.
    Glyph.setPixel(0, S.height() - 1, QColor(0x80, 0x80, 0x00).rgb());
    return Glyph;
}

// ---------------------------------------------------------------- sizing

namespace {

// Counts the width in units of one ordinary button, with Post taking four. First, Prior, Next,
// Last, Insert, Delete, Edit, Post, Cancel and Refresh are ten buttons but 13 units.
int VisibleUnits(const TButtonSet& Visible)
{
    int Count = 0;
    for (int I = 0; I < NavButtonCount; ++I)
        Count += Visible.Contains(static_cast<TNavigateBtn>(I)) ? 1 : 0;
    if (Visible.Contains(nbPost))
        Count += 3;
    // At least 1 even with no visible button, because UnitWidth divides by this count.
    return std::max(Count, 1);
}

// The Post button's width at a given unit width, before any pixel left over.
int PostButtonWidth(int ButtonWidth, int PostWidth)
{
    return std::max((ButtonWidth - 1) * 4, PostWidth);
}

// Width the visible buttons take at a given unit width: neighbours share a
// pixel column, the Post button shares none.
int NeededWidth(int Count, bool HasPost, int ButtonWidth, int PostWidth)
{
    if (!HasPost)
        return Count * (ButtonWidth - 1) + 1;
    // Thirteen units of 20 pixels with a short Post caption need 9 * 19 + 76 + 1 = 248 pixels.
    return (Count - 4) * (ButtonWidth - 1) + PostButtonWidth(ButtonWidth, PostWidth) + 1;
}

// Buttons don't shrink below this width; NavigatorLayout widens the whole navigator instead.
constexpr int MinButtonWidth = 20;

// The widest units that fit into W; a Post button wider than its four units
// takes its extra width out of the other buttons' share.
int UnitWidth(int W, int Count, bool HasPost, int PostWidth)
{
    // Starts from the width that would fit without a wide caption, then narrows. With W = 300, 13
    // units and PostWidth = 110, the start is 24, which needs 318; 23 needs 309, and 22 needs
    // exactly 300.
    int ButtonWidth = (W - 1) / Count + 1;
    while (ButtonWidth > MinButtonWidth && NeededWidth(Count, HasPost, ButtonWidth, PostWidth) > W)
        --ButtonWidth;
    return ButtonWidth;
}

}  // namespace

TNavigatorLayout NavigatorLayout(const TButtonSet& Visible, QSize Requested, bool Aligned, int PostWidth)
{
    const int Count = VisibleUnits(Visible);
    const bool HasPost = Visible.Contains(nbPost);
    // Raising W to the need at the minimum width first guarantees that the width found by
    // UnitWidth fits.
    int W = std::max(Requested.width(), NeededWidth(Count, HasPost, MinButtonWidth, PostWidth));
    const int H = std::max(Requested.height(), 18);
    const int ButtonWidth = UnitWidth(W, Count, HasPost, PostWidth);
    const int Needed = NeededWidth(Count, HasPost, ButtonWidth, PostWidth);
    // A free navigator snaps to the exact width of its buttons. An aligned one must keep the width
    // it was given, so the pixels left over are spread below.
    if (!Aligned)
        W = Needed;
    TNavigatorLayout L;
    L.Size = {W, H};
    L.ButtonWidth = ButtonWidth;
    const int Remainder = W - Needed;
    // Spreads the remainder evenly instead of giving it all to the last buttons. Four buttons
    // without Post in 103 pixels are 26 wide and need 101. With remainder 2 the counter starts at
    // 2 and runs 0, -2, 0, -2, so the second and fourth button get one pixel more and the row ends
    // at 103.
    int Distributor = Count / 2;
    int X = 0;
    for (int I = 0; I < NavButtonCount; ++I) {
        const auto B = static_cast<TNavigateBtn>(I);
        if (!Visible.Contains(B)) {
            // Hidden buttons are parked beyond the right edge and use up none of the remainder.
            L.Bounds[I] = QRect(W + 1, 0, ButtonWidth, H);
            continue;
        }
        int Space = 0;
        if (Remainder != 0) {
            Distributor -= Remainder;
            if (Distributor < 0) {
                Distributor += Count;
                Space = 1;
            }
        }
        if (B == nbPost) {
            const int Width = PostButtonWidth(ButtonWidth, PostWidth) + Space;
            L.Bounds[I] = QRect(X, 0, Width, H);
            X += Width;
        } else {
            L.Bounds[I] = QRect(X, 0, ButtonWidth + Space, H);
            // One pixel less than the width, so the next button overlaps this one's last column.
            X += ButtonWidth - 1 + Space;
        }
    }
    return L;
}

// ---------------------------------------------------------------- TNavButton

int TNavButton::InitRepeatPause = 400;
// Milliseconds. A held button first repeats after InitRepeatPause and from then on at this
// interval: after 400, 500, 600 and so on.
int TNavButton::RepeatPause = 100;

TNavButton::TNavButton(T_DBNavigator& Navigator, TNavigateBtn Index)
    : TSpeedButton(&Navigator), Owner(Navigator), ButtonIndex(Index)
{
}

// Moves the navigator's focus mark to this button and, where AllowTimer is set, starts the repeat.
// The timer is made at the first such press and kept, so the connection exists only once.
void TNavButton::mousePressEvent(QMouseEvent* Event)
{
    TSpeedButton::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    Held = true;
    Owner.ButtonPressed(ButtonIndex);
    if (!AllowTimer)
        return;
    if (!Timer) {
        Timer = new QTimer(this);
        connect(Timer, &QTimer::timeout, this, [this] { AtControlEdge([this] { RepeatTick(); }); });
    }
    Timer->start(InitRepeatPause);
}

void TNavButton::mouseReleaseEvent(QMouseEvent* Event)
{
    // The press is ended before the base class handles the release, so no further tick can follow
    // from it while that handler runs.
    Held = false;
    if (Timer)
        Timer->stop();
    AtControlEdge([&] { TSpeedButton::mouseReleaseEvent(Event); });
}

void TNavButton::RepeatTick()
{
    Timer->setInterval(RepeatPause);
    // The timer keeps running while the button is disabled, for instance at the end of the data,
    // and clicking resumes if the button is enabled again before the release.
    if (!Held || !isEnabled())
        return;
    try {
        Click();
    } catch (...) {
        // Without this stop, a failing click would raise its error again at every tick while the
        // button is held.
        Timer->stop();
        throw;
    }
}

void TNavButton::paintEvent(QPaintEvent* Event)
{
    TSpeedButton::paintEvent(Event);
    // The dotted focus frame belongs to the navigator's focus, not the button's own, so whoever
    // changes the focus or FocusedButton must repaint the buttons concerned.
    if (!Owner.hasFocus() || Owner.FocusedButton() != ButtonIndex)
        return;
    QPainter P(this);
    QRect R = rect().adjusted(3, 3, -3, -3);
    if (Held)
        R.translate(1, 1);
    P.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    // drawRect paints one pixel beyond the given width and height, hence the correction.
    P.drawRect(R.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- T_DBNavigator

class T_DBNavigator::TNavDataLink : public TDataLink {
public:
    // The navigator owns the link and passes itself in, so a plain pointer back is enough.
    explicit TNavDataLink(T_DBNavigator& Navigator) : Owner(&Navigator) {}
    ~TNavDataLink() override { Owner = nullptr; }

protected:
    void ActiveChanged() override
    {
        if (Owner)
            Owner->ActiveChanged();
    }
    void DataSetChanged() override
    {
        if (Owner)
            Owner->DataChanged();
    }
    void EditingChanged() override
    {
        if (Owner)
            Owner->EditingChanged();
    }

private:
    T_DBNavigator* Owner;
};

// The order counts: the buttons must exist before the hints, the caption and the layout reach for
// them, and the Post caption must be set before SetBounds, because the width of that button is
// measured from it.
T_DBNavigator::T_DBNavigator(QWidget* Parent)
    : QWidget(Parent), Link(std::make_unique<TNavDataLink>(*this)),
      Visible({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh})
{
    for (const char* Hint : DefaultHints)
        HintList << QString::fromUtf8(Hint);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    for (int I = 0; I < NavButtonCount; ++I) {
        const auto B = static_cast<TNavigateBtn>(I);
        auto* Button = new TNavButton(*this, B);
        Button->SetFlat(IsFlat);
        Button->setVisible(Visible.Contains(B));
        // Only a provisional place; SetBounds below computes the real one.
        Button->setGeometry(I * 20, 0, 20, 18);
        Button->SetGlyph(NavigatorGlyph(B));
        Button->SetNumGlyphs(2);
        Button->SetShowHint(true);
        Button->OnClick = [this, B](QObject*) { BtnClick(B); };
        ButtonList[I] = Button;
    }
    ApplyHints();
    ButtonList[nbPost]->SetCaption(QStringLiteral("Speichern F4"));
    ButtonList[nbPost]->SetSpacing(0);
    ButtonList[nbPost]->SetMargin(-1);
    // Only the moves by a step repeat while held; First, Last and the editing actions run once per
    // press.
    for (TNavigateBtn B : {nbPrior, nbNext, nbRW, nbFF})
        ButtonList[B]->AllowTimer = true;
    // The starting buttons need at least 248 pixels, so the navigator ends up wider than the 241
    // asked for here.
    SetBounds(x(), y(), 241, 25);
    ActiveChanged();
    WatchParent();
}

// Defined here, where TNavDataLink is a complete type and can be deleted.
T_DBNavigator::~T_DBNavigator() = default;

TDataSource* T_DBNavigator::DataSource() const
{
    return Link->DataSource();
}

void T_DBNavigator::SetDataSource(TDataSource* Value)
{
    Link->SetDataSource(Value);
    ActiveChanged();
}

void T_DBNavigator::SetVisibleButtons(const TButtonSet& Value)
{
    Visible = Value;
    for (int I = 0; I < NavButtonCount; ++I)
        ButtonList[I]->setVisible(Visible.Contains(static_cast<TNavigateBtn>(I)));
    // The number of units has changed, so the current size is laid out anew and the navigator can
    // grow or shrink.
    ApplySize(width(), height());
    update();
}

void T_DBNavigator::SetHints(const QStringList& Value)
{
    HintList = Value;
    ApplyHints();
}

// An empty entry keeps the button's hint, so a short list changes only the first buttons.
void T_DBNavigator::ApplyHints()
{
    // Entries beyond the last button are ignored.
    for (int I = 0; I < NavButtonCount && I < HintList.size(); ++I)
        if (!HintList.at(I).isEmpty())
            ButtonList[I]->SetHint(HintList.at(I));
}

void T_DBNavigator::SetFlat(bool Value)
{
    IsFlat = Value;
    for (TNavButton* B : ButtonList)
        B->SetFlat(Value);
}

void T_DBNavigator::SetCtl3D(bool Value)
{
    if (Is3D == Value)
        return;
    Is3D = Value;
    UpdateFrame(geometry());
}

// The ring lies outside the navigator: only the parent can draw it, after
// its own painting and before its children paint over it.
void T_DBNavigator::WatchParent()
{
    // Leaves the former parent first, so that a navigator moved to another parent no longer draws
    // its ring on the old one.
    if (Watched)
        Watched->removeEventFilter(this);
    Watched = parentWidget();
    if (Watched)
        Watched->installEventFilter(this);
}

// Bounds are in the parent's coordinates; one pixel is added on each side for the ring.
void T_DBNavigator::UpdateFrame(const QRect& Bounds)
{
    if (Watched)
        Watched->update(Bounds.adjusted(-1, -1, 1, 1));
}

bool T_DBNavigator::eventFilter(QObject* Object, QEvent* Event)
{
    if (Object != Watched || Event->type() != QEvent::Paint || !Is3D || !isVisible())
        return QWidget::eventFilter(Object, Event);
    // The parent's painting first, through every other filter it has (the
    // form designer draws its grid there); then the ring on top.
    QWidget* Parent = Watched;
    // The filter steps aside while the event is sent again, otherwise it would catch that event
    // too and recurse without end.
    Parent->removeEventFilter(this);
    QCoreApplication::sendEvent(Parent, Event);
    Parent->installEventFilter(this);
    PaintFrame();
    // The parent has already painted through sendEvent, so the original event must not reach it a
    // second time.
    return true;
}

// Runs only from eventFilter, while the parent is handling its paint event; Qt doesn't allow a
// painter on a widget at other times.
void T_DBNavigator::PaintFrame()
{
    QPainter P(Watched);
    const QRect R = geometry().adjusted(-1, -1, 1, 1);
    const QPalette& Pal = palette();
    P.setPen(ColorToQColor(clBtnShadow, Pal));
    P.drawLine(R.topLeft(), R.topRight());
    P.drawLine(R.topLeft(), R.bottomLeft());
    P.setPen(ColorToQColor(clBtnHighlight, Pal));
    // The light lines start one pixel in, so the bottom-left and top-right corners stay in the
    // shadow colour.
    P.drawLine(R.bottomLeft() + QPoint(1, 0), R.bottomRight());
    P.drawLine(R.topRight() + QPoint(0, 1), R.bottomRight());
}

void T_DBNavigator::moveEvent(QMoveEvent* Event)
{
    QWidget::moveEvent(Event);
    // The ring has to vanish at the old place as well as appear at the new one.
    UpdateFrame(QRect(Event->oldPos(), size()));
    UpdateFrame(geometry());
}

void T_DBNavigator::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // The ring is drawn only while the navigator is visible, so showing and hiding must both make
    // the parent repaint that area.
    UpdateFrame(geometry());
}

void T_DBNavigator::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    UpdateFrame(geometry());
}

void T_DBNavigator::SetTabStop(bool Value)
{
    IsTabStop = Value;
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

// Gives the width Post needs to show picture and caption in full, or 0 without a caption, which
// leaves the button at its four units.
int T_DBNavigator::PostCaptionWidth() const
{
    const TNavButton& Post = *ButtonList[nbPost];
    QString Shown = Post.Caption();
    // The ampersand only marks the shortcut letter and takes no room on the button.
    Shown.remove(QLatin1Char('&'));
    if (Shown.isEmpty())
        return 0;
    // The bitmap holds all pictures in one row: the Post bitmap is 36 pixels wide, so one picture
    // counts 18.
    const int Glyph = Post.Glyph().width() / std::max(1, Post.NumGlyphs());
    // Two pixels of frame and one of air on either side; a pressed button
    // shifts its content one pixel to the right into that air.
    constexpr int FrameAndAir = 2 * (2 + 1);
    return Glyph + std::max(0, Post.Spacing()) + Post.fontMetrics().horizontalAdvance(Shown) + FrameAndAir;
}

void T_DBNavigator::ApplySize(int W, int H)
{
    // The resize below can lead straight back here through resizeEvent; the flag ends that second
    // call.
    if (Sizing)
        return;
    Sizing = true;
    const int PostWidth = Visible.Contains(nbPost) ? PostCaptionWidth() : 0;
    const TNavigatorLayout L = NavigatorLayout(Visible, {W, H}, GetAlign(this) != alNone, PostWidth);
    BtnWidth = L.ButtonWidth;
    for (int I = 0; I < NavButtonCount; ++I)
        ButtonList[I]->setGeometry(L.Bounds[I]);
    if (L.Size != size())
        resize(L.Size);
    Sizing = false;
}

// Passes the wanted size to ApplySize instead of setting it directly, so the navigator takes the
// corrected size at once.
void T_DBNavigator::SetBounds(int Left, int Top, int Width, int Height)
{
    move(Left, Top);
    ApplySize(Width, Height);
}

void T_DBNavigator::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The larger of old and new in each direction covers both the ring to erase and the one to
    // draw.
    UpdateFrame(QRect(pos(), Event->oldSize().expandedTo(Event->size())));
    ApplySize(width(), height());
}

bool T_DBNavigator::CanModify() const
{
    return isEnabled() && Link->Active() && Link->DataSet()->CanModify();
}

void T_DBNavigator::ActiveChanged()
{
    // Without an active data set every button is off, and the two detailed updates, which go by
    // the data set's state, are skipped.
    if (!isEnabled() || !Link->Active()) {
        for (TNavButton* B : ButtonList)
            B->setEnabled(false);
        return;
    }
    DataChanged();
    EditingChanged();
}

void T_DBNavigator::DataChanged()
{
    const bool Active = isEnabled() && Link->Active();
    // May be null; it is used below only behind Active or CanModify(), which both require an
    // active link.
    const TDataSet* D = Link->DataSet();
    const bool UpEnable = Active && !D->Bof();
    const bool DnEnable = Active && !D->Eof();
    for (TNavigateBtn B : {nbFirst, nbPrior, nbRW})
        ButtonList[B]->setEnabled(UpEnable);
    for (TNavigateBtn B : {nbNext, nbLast, nbFF})
        ButtonList[B]->setEnabled(DnEnable);
    // Being at the beginning and at the end at once means an empty data set, where there is
    // nothing to delete.
    ButtonList[nbDelete]->setEnabled(CanModify() && !(D->Bof() && D->Eof()));
    const bool Browse = Link->DataSource() && Link->DataSource()->State() == dsBrowse;
    ButtonList[nbMark]->setEnabled(Browse);
    ButtonList[nbGoto]->setEnabled(Browse && Mark.Valid);
}

void T_DBNavigator::EditingChanged()
{
    const bool Modify = CanModify();
    const TDataSet* D = Link->DataSet();
    const TDataSetState State = D ? D->State() : dsInactive;
    if (Visible.Contains(nbInsert))
        ButtonList[nbInsert]->setEnabled(Modify && State != dsInsert);
    ButtonList[nbEdit]->setEnabled(Modify && !Link->Editing());
    if (Visible.Contains(nbPost))
        ButtonList[nbPost]->setEnabled(Modify && (State == dsEdit || State == dsInsert));
    ButtonList[nbCancel]->setEnabled(Modify && Link->Editing());
    // Refresh is withheld from a TQuery; for other data sets it doesn't depend on CanModify, so it
    // also works on read-only data.
    ButtonList[nbRefresh]->setEnabled(!dynamic_cast<const TQuery*>(D));
    if (Visible.Contains(nbMark))
        ButtonList[nbMark]->setEnabled(State == dsBrowse);
    if (Visible.Contains(nbGoto))
        ButtonList[nbGoto]->setEnabled(State == dsBrowse && Mark.Valid);
}

// Runs BeforeAction, the action and OnClick in this order. An exception from an earlier step skips
// the later ones, so a refused Post also prevents the move.
void T_DBNavigator::BtnClick(TNavigateBtn Index)
{
    TDataSource* Source = DataSource();
    if (Source && Source->State() != dsInactive) {
        if (BeforeAction)
            BeforeAction(this, Index);
        TDataSet& D = *Source->DataSet();
        if (IsMove(Index) && D.State() == dsInsert) {
            // A move while inserting stores what was typed into the new
            // record (a refused record stays for correction); a new record
            // nobody typed into is given up and the move goes nowhere.
            D.UpdateRecord();
            // Asked only after UpdateRecord, since text still waiting in a control reaches the
            // record there.
            if (!D.Modified()) {
                D.Cancel();
                return;
            }
            D.Post();
        }
        DoAction(D, Index);
    }
    // Also called when there is no active data set, but not after an untouched new record was
    // given up.
    if (OnClick)
        OnClick(this, Index);
}

void T_DBNavigator::DoAction(TDataSet& D, TNavigateBtn Index)
{
    switch (Index) {
    case nbFirst: D.First(); break;
    case nbRW: D.MoveBy(-Jump); break;
    case nbPrior: D.Prior(); break;
    case nbNext: D.Next(); break;
    case nbFF: D.MoveBy(Jump); break;
    case nbLast: D.Last(); break;
    case nbInsert: D.Insert(); break;
    case nbDelete:
        MessageBeep(TBeepKind::Question);
        // With ConfirmDelete off the question is skipped and the record is deleted at once.
        if (!ConfirmDelete
            || MessageDlg(QStringLiteral("Möchten Sie diesen Datensatz wirklich löschen ?"), mtConfirmation,
                          mbYes | mbNo) != mrNo)
            D.Delete();
        break;
    case nbEdit: D.Edit(); break;
    case nbPost: D.Post(); break;
    case nbCancel: D.Cancel(); break;
    case nbRefresh: D.Refresh(); break;
    case nbMark:
        Mark = D.GetBookmark();
        // Enabled here directly, because setting a mark needn't bring a notification from the data
        // set.
        ButtonList[nbGoto]->setEnabled(true);
        break;
    case nbGoto:
        if (Mark.Valid)
            D.GotoBookmark(Mark);
        break;
    }
}

void T_DBNavigator::ButtonPressed(TNavigateBtn Index)
{
    const TNavigateBtn Old = Focused;
    // Remembered even when the navigator takes no focus, so the mark is in the right place if
    // TabStop is switched on later.
    Focused = Index;
    if (!IsTabStop)
        return;
    if (!hasFocus()) {
        // Gaining the focus repaints the new button through focusInEvent; only a navigator already
        // focused has to repaint the old and the new one itself.
        setFocus(Qt::MouseFocusReason);
    } else if (Old != Focused) {
        ButtonList[Old]->update();
        ButtonList[Focused]->update();
    }
}

// Left and Right stop at the first and the last button of the enumeration, hidden or not.
void T_DBNavigator::MoveFocus(int Step)
{
    int I = Focused;
    // Skips hidden buttons: with RW hidden, Right goes from First (0) over 1 to Prior (2).
    do {
        I += Step;
    } while (I > 0 && I < NavButtonCount - 1 && !Visible.Contains(static_cast<TNavigateBtn>(I)));
    // Left on the first button gives -1 and Right on the last gives NavButtonCount; both are
    // brought back, so the mark stays where it was.
    I = std::clamp(I, 0, NavButtonCount - 1);
    const TNavigateBtn Old = Focused;
    Focused = static_cast<TNavigateBtn>(I);
    ButtonList[Old]->update();
    ButtonList[Focused]->update();
}

void T_DBNavigator::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Left: MoveFocus(-1); break;
    case Qt::Key_Right: MoveFocus(1); break;
    case Qt::Key_Space:
        // Space on a disabled button does nothing, but the key is still accepted and doesn't
        // travel on to the parent.
        if (ButtonList[Focused]->isEnabled())
            AtControlEdge([this] { ButtonList[Focused]->Click(); });
        break;
    default: QWidget::keyPressEvent(Event); return;
    }
    Event->accept();
}

void T_DBNavigator::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // The button draws the focus frame according to the navigator's focus, and Qt doesn't repaint
    // it by itself when that changes.
    ButtonList[Focused]->update();
}

void T_DBNavigator::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    ButtonList[Focused]->update();
}

void T_DBNavigator::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ParentChange)
        WatchParent();
    // The buttons' states depend on isEnabled() of the navigator, so they are worked out again
    // from the data set.
    if (Event->type() == QEvent::EnabledChange)
        ActiveChanged();
    // The Post button's caption needs another width in another font.
    if (Event->type() == QEvent::FontChange)
        ApplySize(width(), height());
}
