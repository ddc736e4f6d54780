/*
 * Lays out a tool bar from a list of button definitions, scrolls it when it is too long, and lets
 * it be dragged, floated in a roll-up window and docked again. InitButtons is the centre: it
 * copies each definition into its speed button, places it and decides whether scroll buttons are
 * needed. Changes to definitions show only after it has run. Clicks come back as the button's
 * index, kept in its tag. Float saves the docked state that Dock later restores, and FFormActive
 * tells which of the two states holds.
 */
#include "lib/kalvorutil/controls/ButWin.h"

#include "lib/jximports/controls/FormText.h"

#include "lib/kalvorutil/controls/ScrollBitmaps.h"

#include "lib/jximports/controls/JXLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

// ---- definitions ----------------------------------------------------------------

TToolBtn::TToolBtn(TButWin& Bar) : FButton(new TSpeedButton(&Bar))
{
    // The button stays hidden until InitButtons has given it a place.
    FButton->hide();
}

TToolBtn::~TToolBtn()
{
    // The button is also a child widget of the bar; deleting it here takes it off the bar together
    // with its definition.
    delete FButton.data();
}

// Copies the definition only. The speed button keeps its old look until InitButtons transfers the
// new values.
void TToolBtn::Assign(const TToolBtn& Source)
{
    AllowAllUp = Source.AllowAllUp;
    Down = Source.Down;
    Enabled = Source.Enabled;
    Glyph = Source.Glyph;
    GroupIndex = Source.GroupIndex;
    Hint = Source.Hint;
    NumGlyphs = Source.NumGlyphs;
    Visible = Source.Visible;
    Id = Source.Id;
    Style = Source.Style;
    Caption = Source.Caption;
}

QStringList TButWin::ToolButtonLines() const
{
    QStringList Lines;
    for (int I = 0; I < Buttons.Count(); ++I) {
        const TToolBtn& B = Buttons.GetBtn(I);
        Lines << RecordToFormText({{"Caption", B.Caption},
                                   {"Id", B.Id},
                                   {"Style", B.Style},
                                   {"Hint", B.Hint},
                                   {"GroupIndex", B.GroupIndex},
                                   {"AllowAllUp", B.AllowAllUp},
                                   {"Down", B.Down},
                                   {"Enabled", B.Enabled},
                                   {"Visible", B.Visible},
                                   {"NumGlyphs", B.NumGlyphs},
                                   {"Glyph", ImageToFormText(B.Glyph)}});
    }
    return Lines;
}

// Lines equal to the current state change nothing, so the existing buttons survive. Otherwise the
// list is rebuilt from scratch. Missing fields fall back to an enabled, visible button that is not
// down. A Style other than 1 becomes 0, and NumGlyphs is raised to at least 1.
void TButWin::SetToolButtonLines(const QStringList& Lines)
{
    if (Lines == ToolButtonLines())
        return;
    Buttons.Clear();
    for (const QString& Line : Lines) {
        const QJsonObject R = RecordFromFormText(Line);
        TToolBtn& B = Buttons.Add();
        B.Caption = R.value("Caption").toString();
        B.Id = R.value("Id").toInt();
        B.Style = R.value("Style").toInt() == 1 ? 1 : 0;
        B.Hint = R.value("Hint").toString();
        B.GroupIndex = R.value("GroupIndex").toInt();
        B.AllowAllUp = R.value("AllowAllUp").toBool(true);
        B.Down = R.value("Down").toBool();
        B.Enabled = R.value("Enabled").toBool(true);
        B.Visible = R.value("Visible").toBool(true);
        B.NumGlyphs = std::max(1, R.value("NumGlyphs").toInt(1));
        B.Glyph = ImageFromFormText(R.value("Glyph").toString());
    }
    InitButtons();
}

// Items holds pointers, so the returned reference stays valid when more buttons are added. The
// caller fills in the definition and then runs InitButtons.
TToolBtn& TToolBtns::Add()
{
    Items.push_back(std::make_unique<TToolBtn>(Bar));
    return *Items.back();
}

// An index out of range is ignored. Later buttons move down by one, but their tags follow only at
// the next InitButtons.
void TToolBtns::Remove(int Index)
{
    if (Index >= 0 && Index < Count())
        Items.erase(Items.begin() + Index);
}

// ---- the bar --------------------------------------------------------------------

namespace {

// Sizes of a bar's cross direction.
constexpr int BigCross = 74, SmallCross = 31;
// A big vertical column is as wide as the layout's step. The setters once
// made it 66 and the layout then 60, so the bar jumped; both use 60 now.
constexpr int BigColumn = 60, SmallColumn = 31;

}  // namespace

TButWin::TButWin(QWidget* Parent)
    : QWidget(Parent), FBack(new TSpeedButton(this)), FForward(new TSpeedButton(this))
{
    SetAlign(alTop);
    resize(width(), 31);
    HideScrollButtons();
    FForward->OnClick = [this](QObject*) { ScrollForward(); };
    FBack->OnClick = [this](QObject*) { ScrollBack(); };
}

TButWin::~TButWin()
{
    // The outline is created without a parent, so nobody else deletes it. The roll-up, in
    // contrast, is the window around a floating bar and is released later, not from within its own
    // child's destructor.
    delete FocusRect;
    if (FRollUp)
        FRollUp->deleteLater();
}

// Changes only the size across the bar and keeps its length. A big vertical bar with FSpalten = 2
// becomes 2 * 60 = 120 wide.
void TButWin::SizeFor(TOrientation O, bool Big)
{
    if (O == toHoriz)
        resize(width(), Big ? BigCross : SmallCross);
    else
        resize(FSpalten * (Big ? BigColumn : SmallColumn), height());
}

void TButWin::SetBigBtn(bool Value)
{
    FBigBtn = Value;
    SizeFor(FOrientation, FBigBtn);
}

void TButWin::SetOrientation(TOrientation Value)
{
    if (Value == FOrientation)
        return;
    SizeFor(Value, FBigBtn);
    FOrientation = Value;
}

// The side decides the orientation, while alNone leaves it as it is. alClient is accepted only
// while the bar floats, so Float must set FFormActive before asking for it; otherwise the call
// returns without effect.
void TButWin::SetAlign(TAlign Value)
{
    switch (Value) {
    case alTop:
    case alBottom: SetOrientation(toHoriz); break;
    case alLeft:
    case alRight: SetOrientation(toVert); break;
    case alClient:
        if (!FFormActive)
            return;
        break;
    case alNone: break;
    }
    ::SetAlign(this, Value);
}

// The length the buttons need along the bar, starting from 3 pixels. It relies on Step and
// RowHeight, so InitButtons sets both before it asks.
int TButWin::CheckMaximum() const
{
    int W = 3, H = 3;
    for (int I = 0; I < Buttons.Count(); ++I) {
        const int Style = Buttons.GetBtn(I).Style;
        if (FSpalten > 1) {
            // Each group of FSpalten entries adds one row: five entries in two columns with
            // RowHeight 25 count at I = 0, 2 and 4, giving 3 + 75 = 78.
            if (I % FSpalten == 0)
                H += RowHeight;
            continue;
        }
        // A button takes a full step, a separator 6 pixels and other styles nothing. Ten small
        // buttons and one separator in a horizontal bar need 3 + 250 + 6 = 259.
        const int Along = Style == 0 ? (FOrientation == toHoriz ? Step : RowHeight) : Style == 1 ? 6 : 0;
        (FOrientation == toHoriz ? W : H) += Along;
    }
    return FOrientation == toHoriz ? W : H;
}

void TButWin::HideScrollButtons()
{
    for (TSpeedButton* B : {FBack, FForward}) {
        B->setGeometry(-100, -100, 10, 10);
        B->hide();
    }
}

void TButWin::PlaceScrollButtons(int ScrollSize, const char* Back, const char* Forward)
{
    if (FOrientation == toHoriz) {
        FBack->setGeometry(0, 0, ScrollSize, RowHeight);
        FForward->setGeometry(width() - ScrollSize, 0, ScrollSize, RowHeight);
    } else {
        FBack->setGeometry(0, 0, width(), ScrollSize);
        FForward->setGeometry(0, height() - ScrollSize, width(), ScrollSize);
    }
    FBack->SetGlyph(ScrollBitmap(QLatin1String(Back)));
    FForward->SetGlyph(ScrollBitmap(QLatin1String(Forward)));
    FBack->show();
    FForward->show();
}

void TButWin::InitButtons()
{
    // The resize calls below can trigger resizeEvent, which would start this method again. The
    // flag stops that, and the former value is put back at the end so that a nested call does not
    // lift the guard of an outer one.
    const bool Was = std::exchange(Rebuilding, true);
    int ScrollSize = 0;
    if (FOrientation == toHoriz) {
        resize(width(), FBigBtn ? BigCross : SmallCross);
        RowHeight = FBigBtn ? 68 : 25;
        Step = FBigBtn ? 60 : 25;
        if (CheckMaximum() > width()) {
            ScrollSize = FBigBtn ? 20 : 16;
            PlaceScrollButtons(ScrollSize, FBigBtn ? "BIG_LEFT" : "SML_LEFT",
                               FBigBtn ? "BIG_RIGHT" : "SML_RIGHT");
        }
    } else {
        resize(FSpalten * (FBigBtn ? 60 : 25), height());
        Step = FBigBtn ? 60 : width() - 6;
        RowHeight = FBigBtn ? 68 : 25;
        if (CheckMaximum() > height()) {
            ScrollSize = 20;
            PlaceScrollButtons(ScrollSize, FBigBtn ? "BIG_UP" : "SML_UP",
                               FBigBtn ? "BIG_DOWN" : "SML_DOWN");
        }
    }
    if (ScrollSize == 0)
        HideScrollButtons();

    // The first button starts behind the back scroll button, or at 0 when there is none.
    int Pos = ScrollSize, Column = 0, HalfRows = 0;
    for (int I = 0; I < Buttons.Count(); ++I) {
        TToolBtn& Def = Buttons.GetBtn(I);
        TSpeedButton* B = Def.SpeedButton();
        if (B->parentWidget() != this)
            B->setParent(this);
        B->SetAllowAllUp(Def.AllowAllUp);
        B->SetGroupIndex(Def.GroupIndex);
        B->SetDown(Def.Down);
        B->setEnabled(Def.Enabled);
        B->SetHint(Def.Hint);
        B->SetNumGlyphs(Def.NumGlyphs);
        B->setVisible(Def.Visible);
        B->SetFlat(FFlat);
        B->SetShowHint(ShowHint);
        // Click hands this index to OnClick, so tags must match the order of the list.
        B->SetTag(I);
        B->SetLayout(blGlyphTop);
        B->SetGlyph(Def.Glyph);
        B->OnClick = [this](QObject* Sender) { Click(Sender); };
        // The gap depends on the glyph's height: in a big row of 68, a glyph 32 high leaves 68 -
        // 32 - 16 = 20.
        B->SetSpacing(RowHeight - Def.Glyph.height() - 16);
        B->SetMargin(0);
        if (I == 0)
            B->SetDown(true);
        if (Def.Style == 0) {
            if (FOrientation == toHoriz) {
                B->setGeometry(Pos, 0, Step, RowHeight);
                Pos += Step;
            } else {
                B->setGeometry(Column * Step, Pos, Step, RowHeight);
                // Pos moves down only when a row is full. With FSpalten = 1 that is after each
                // button; with 2 the second button shares the Pos of the first.
                if (++Column == FSpalten) {
                    Column = 0;
                    Pos += RowHeight;
                } else {
                    ++HalfRows;
                }
            }
            B->SetCaption(FBigBtn ? Def.Caption : QString());
            B->show();
        } else if (Def.Style == 1) {
            if (FOrientation == toVert && FFormActive && !FBigBtn && HalfRows % 2 == 1) {
                ++HalfRows;
                Pos += RowHeight;
            } else {
                Pos += 6;
            }
            // A separator is only a gap; its speed button is never seen.
            B->hide();
        } else {
            Def.Visible = false;
            B->hide();
        }
    }
    CheckScrollBtn();
    Rebuilding = Was;
}

// Scroll buttons must lie on top, because the others slide beneath them. Each is enabled only
// while something is left on its side. In a small bar 200 wide with ten buttons, the first starts
// at 16, so back is off; the last ends at 266, beyond 184, so forward is on. One step forward puts
// the first at -9 and enables back.
void TButWin::CheckScrollBtn()
{
    FBack->raise();
    FForward->raise();
    if (Buttons.Count() == 0)
        return;
    const QRect First = Buttons.GetBtn(0).SpeedButton()->geometry();
    const QRect Last = Buttons.GetBtn(Buttons.Count() - 1).SpeedButton()->geometry();
    const QRect Back = FBack->geometry(), Forward = FForward->geometry();
    if (FOrientation == toHoriz) {
        FBack->setEnabled(First.left() < Back.left() + Back.width());
        FForward->setEnabled(Last.left() + Last.width() > Forward.left());
    } else {
        FBack->setEnabled(First.top() < Back.top() + Back.height());
        FForward->setEnabled(Last.top() + Last.height() > Forward.top());
    }
}

// The scroll position lives only in the widgets' positions, so the next InitButtons, for example
// after a resize, returns the bar to its start.
void TButWin::MoveButtons(QPoint By)
{
    for (int I = 0; I < Buttons.Count(); ++I)
        if (Buttons.GetBtn(I).Style == 0)
            Buttons.GetBtn(I).SpeedButton()->move(Buttons.GetBtn(I).SpeedButton()->pos() + By);
    CheckScrollBtn();
}

// Moves by one button without checking a limit; the end is kept by CheckScrollBtn disabling the
// scroll button.
void TButWin::ScrollForward()
{
    MoveButtons(FOrientation == toHoriz ? QPoint(-Step, 0) : QPoint(0, -RowHeight));
}

void TButWin::ScrollBack()
{
    MoveButtons(FOrientation == toHoriz ? QPoint(Step, 0) : QPoint(0, RowHeight));
}

void TButWin::Click(QObject* Sender)
{
    if (OnClick)
        OnClick(this, static_cast<TSpeedButton*>(Sender)->Tag());
}

void TButWin::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (!Rebuilding)
        InitButtons();
}

void TButWin::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

void TButWin::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.fillRect(rect(), ColorToQColor(Color, palette()));
    if (FDesigning) {
        P.setPen(QPen(Qt::black, 0, Qt::DashLine));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QWidget* Parent = parentWidget();
    // The frame marks a bar that can be dragged, and is drawn only on a panel-like parent,
    // recognised by class name.
    const bool OnPanel = Parent && (Parent->inherits("TJXCustomControl") || Parent->inherits("QFrame"));
    if (!OnPanel || !AutoMove)
        return;
    const int W = width(), H = height();
    P.setBrush(Qt::NoBrush);
    if (Ctl3D) {
        P.setPen(ColorToQColor(clBtnHighlight, palette()));
        P.drawRect(1, 1, W - 2, H - 2);
        // The shadow is drawn second and one pixel up and left, so it covers the highlight where
        // the two cross.
        P.setPen(ColorToQColor(clBtnShadow, palette()));
        P.drawRect(0, 0, W - 2, H - 2);
    } else {
        P.setPen(ColorToQColor(clWindowFrame, palette()));
        P.drawRect(0, 0, W - 1, H - 1);
    }
}

// ---- dragging a docked bar ---------------------------------------------------------

bool TButWin::InScrollZone(QPoint At) const
{
    // For a small bar 200 long the zones are 0 to 15 and 184 to 199.
    const int Zone = FBigBtn ? 20 : 16;
    const int Along = FOrientation == toHoriz ? At.x() : At.y();
    const int Length = FOrientation == toHoriz ? width() : height();
    return Along < Zone || Along >= Length - Zone;
}

void TButWin::mousePressEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    // Only a docked bar with AutoMove starts a drag, and not from the ends while scroll buttons
    // are in use. isHidden asks for the button's own state, whether or not its parents are
    // visible.
    if (AutoMove && !FFormActive && Event->button() == Qt::LeftButton &&
        !(!FBack->isHidden() && InScrollZone(At))) {
        // With the mouse grabbed, moves and the release still arrive once the pointer has left the
        // bar. The release handler must give it back.
        grabMouse();
        Dragging = true;
        DownPoint = At;
        DownGlobal = mapToGlobal(At);
        if (!FocusRect)
            FocusRect = new QRubberBand(QRubberBand::Rectangle);
        FocusRect->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
        FocusRect->show();
    }
    if (OnMouseDown)
        OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
}

void TButWin::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    // The bar itself stays put, so the outline is its place shifted by the way since the press:
    // from (300, 200) to (340, 260) on the screen means by (40, 60).
    if (Dragging)
        FocusRect->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()).translated(mapToGlobal(At) - DownGlobal));
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(*Event), At.x(), At.y());
}

// The bar does not move itself: the handler of OnEndMoving decides, for
// example by letting it float at the drop position.
void TButWin::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (Dragging && Event->button() == Qt::LeftButton) {
        const QPoint Global = mapToGlobal(At);
        // The outline goes first, so that it does not lie under the pointer when the target is
        // looked up.
        FocusRect->hide();
        QWidget* Target = FindControlAt(Global);
        // Float opens the roll-up here, so this must be set before OnEndMoving runs. A drop at
        // (500, 300) gripped 10 below the bar's top gives (434, 290).
        DropPosition = QPoint(Global.x() - 66, Global.y() - DownPoint.y());
        releaseMouse();
        Dragging = false;
        // The handler gets the point in the target's coordinates, or in screen coordinates when
        // there is no target.
        const QPoint Point = Target ? Target->mapFromGlobal(Global) : Global;
        if (OnEndMoving)
            OnEndMoving(this, Target, Point.x(), Point.y(), DownPoint.x(), DownPoint.y());
    }
    if (OnMouseUp)
        OnMouseUp(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
}

void TButWin::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt delivers a double click in place of the second press, so it is passed on to count as a
    // press too.
    mousePressEvent(Event);
}

// ---- floating and docking ------------------------------------------------------------

void TButWin::SetRollUp(bool Value)
{
    // Asking for the state the bar is already in does nothing; floating twice would overwrite the
    // saved docked state.
    if (Value && !FFormActive)
        Float();
    else if (!Value && FFormActive)
        Dock();
}

void TButWin::SetFormActiveFromForm(bool Value)
{
    // In the designer the value is only stored, and no window is opened.
    if (FDesigning)
        FFormActive = Value;
    else
        SetRollUp(Value);
}

void TButWin::Float()
{
    hide();
    // Must be saved before the bar changes its parent, alignment and orientation below.
    Docked = {parentWidget(), Align(), geometry(), FOrientation};
    // Owned by the bar's form: it never outlives it, nor falls behind it.
    FRollUp = new TRollUp(Docked.Parent ? Docked.Parent->window() : nullptr);
    FRollUp->OnCloseQuery = [this](QObject* Sender, bool& CanClose) { FormClose(Sender, CanClose); };
    FRollUp->OnEndMoving = OnEndMoving;
    setParent(FRollUp->pnContainer);
    FFormActive = true;
    SetAlign(alClient);
    SetOrientation(toVert);
    // CheckMaximum returns a height only because the bar is already vertical here. Five small
    // buttons in two columns give 78 + 22 = 100.
    FRollUp->setGeometry(DropPosition.x(), DropPosition.y(), FBigBtn ? 132 : 62, CheckMaximum() + 22);
    InitButtons();
    FRollUp->CaptionPanel->SetCaption(FormCaption);
    show();
    FRollUp->show();
}

// The roll-up window is released once its close handling has returned: this
// runs inside that window's close query, under the click of its "X" button.
void TButWin::Dock()
{
    hide();
    FFormActive = false;
    // The bar must leave the roll-up before that window is released, or it would be destroyed with
    // it.
    setParent(Docked.Parent);
    ::SetAlign(this, Docked.Align);
    setGeometry(Docked.Bounds);
    // Assigned directly, since SetOrientation would resize the bar over the bounds just restored.
    FOrientation = Docked.Orientation;
    if (FRollUp)
        FRollUp->deleteLater();
    FRollUp = nullptr;
    show();
    InitButtons();
}

// OnToolClose may refuse by clearing CanClose, and the bar then keeps floating. Otherwise closing
// the window docks the bar.
void TButWin::FormClose(QObject*, bool& CanClose)
{
    if (OnToolClose)
        OnToolClose(this, CanClose);
    if (CanClose)
        SetRollUp(false);
}
