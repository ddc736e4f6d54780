/*
 * Shows a row or column of buttons that move through and edit a dataset. A data link reports
 * changes of the dataset, and UpdateButtons turns them into enabled states; in the other direction
 * a click reaches BtnClick, which asks Veto, runs DoAction and then reports through OnClick. The
 * enum value of a button is at once its tag, its place in FButtons and its index into the name and
 * hint tables, so these orders must stay in step. All sizes go through SetBounds, which rounds
 * them to whole buttons, and the pictures are drawn in code. The keyboard works the buttons by
 * sending them mouse events.
 */
#include "lib/jximports/controls/JXDBNavigator.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXCControl.h"
#include "lib/jximports/controls/JXPanels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>

// Fallback hints in UTF-8, indexed by button; ApplyHints uses one wherever FHints has no text for
// that button.
const std::array<const char*, JXNBButtonCount> JXNBHints = {
    "Erster Datensatz",
    "Sprung rückwärts",
    "Vorheriger Datensatz",
    "Nächster Datensatz",
    "Sprung vorwärts",
    "Letzter Datensatz",
    "Datensatz oberhalb einfügen",
    "Datensatz unterhalb einfügen",
    "Datensatz löschen",
    "Datensatz editieren",
    "Änderungen speichern",
    "Änderungen verwerfen",
    "Daten auffrischen",
};

// Last part of the glyph names. JXNBGlyph turns the position found here back into a button, so the
// order must match TJXNBButtons.
const std::array<const char*, JXNBButtonCount> JXNBName = {
    "FIRST", "REWARD", "PRIOR", "NEXT", "FORWARD", "LAST", "INSERT",
    "APPEND", "DELETE", "EDIT", "POST", "CANCEL", "REFRESH",
};

// ---- pictures ------------------------------------------------------------------------

namespace {

using B = TJXNBButtons;
constexpr int GlyphSide = 16;
const QColor TransparentColor(0x80, 0x80, 0x00);

// Tells which buttons go on acting while held down; the others, such as delete and post, never
// start the repeat timer.
bool Repeats(TJXNBButtons Button)
{
    switch (Button) {
    case B::nbReward:
    case B::nbPrior:
    case B::nbNext:
    case B::nbForward:
    case B::nbInsert:
    case B::nbAppend: return true;
    default: return false;
    }
}

// X is the left edge; the triangle spans X to X + 4 and rows 4 to 12 with its tip on row 8, so two
// of them 5 pixels apart stand side by side.
QPolygon Arrow(int X, bool Left)
{
    if (Left)
        return QPolygon({QPoint(X + 4, 4), QPoint(X, 8), QPoint(X + 4, 12)});
    return QPolygon({QPoint(X, 4), QPoint(X + 4, 8), QPoint(X, 12)});
}

// One picture in a 16 x 16 cell, pointing left and right; the vertical set
// turns the moving ones a quarter to point up and down.
void DrawPicture(QPainter& P, TJXNBButtons Button, const QColor& Ink, bool Enabled)
{
    P.setPen(Ink);
    P.setBrush(Ink);
    // Inside of the outlined row in the insert and append pictures: white when enabled, but plain
    // ink when disabled, so that the grey picture stays one solid shape.
    const QColor Paper = Enabled ? QColor(255, 255, 255) : Ink;
    switch (Button) {
    case B::nbFirst:
        P.fillRect(4, 4, 2, 9, Ink);
        P.drawPolygon(Arrow(7, true));
        break;
    case B::nbReward:
        P.drawPolygon(Arrow(3, true));
        P.drawPolygon(Arrow(8, true));
        break;
    case B::nbPrior: P.drawPolygon(Arrow(5, true)); break;
    case B::nbNext: P.drawPolygon(Arrow(6, false)); break;
    case B::nbForward:
        P.drawPolygon(Arrow(3, false));
        P.drawPolygon(Arrow(8, false));
        break;
    case B::nbLast:
        P.drawPolygon(Arrow(5, false));
        P.fillRect(10, 4, 2, 9, Ink);
        break;
    case B::nbInsert:  // a new row above a bar
    case B::nbAppend:  // and below it
    {
        // The pen adds a pixel to the rectangle: for insert the row covers y 3 to 6 above the bar
        // at 10, for append y 9 to 12 below the bar at 4.
        const int RowY = Button == B::nbInsert ? 3 : 9;
        const int BarY = Button == B::nbInsert ? 10 : 4;
        P.setBrush(Paper);
        P.drawRect(2, RowY, 11, 3);
        P.fillRect(2, BarY, 12, 2, Ink);
        P.drawLine(13, RowY - 1, 13, RowY + 4);
        break;
    }
    case B::nbDelete: P.fillRect(3, 7, 10, 3, Ink); break;
    case B::nbEdit:  // a pencil
        P.drawPolygon(QPolygon({QPoint(3, 13), QPoint(4, 10), QPoint(11, 3), QPoint(13, 5), QPoint(6, 12)}));
        break;
    case B::nbPost:  // a tick
        P.setPen(QPen(Ink, 2));
        P.drawLine(3, 8, 6, 12);
        P.drawLine(6, 12, 13, 4);
        break;
    case B::nbCancel:  // a cross
        P.setPen(QPen(Ink, 2));
        P.drawLine(4, 4, 12, 12);
        P.drawLine(12, 4, 4, 12);
        break;
    case B::nbRefresh:  // a turning arrow
        P.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
        // starts at 60 degrees and runs 270, and the arrow head sits at its start.
        P.drawArc(3, 3, 10, 10, 60 * 16, 270 * 16);
        P.setBrush(Ink);
        P.drawPolygon(QPolygon({QPoint(10, 1), QPoint(13, 4), QPoint(9, 6)}));
        break;
    }
}

}  // namespace

QString JXNBGlyphName(TJXNBAlign Alignment, TJXNBButtons Button)
{
    // Horizontal nbFirst gives "TJXNB_MH_FIRST"; JXNBGlyph takes the name apart again by the same
    // layout.
    return QStringLiteral("TJXNB_M") + (Alignment == alVertikal ? QLatin1Char('V') : QLatin1Char('H'))
           + QLatin1Char('_') + QLatin1String(JXNBName[static_cast<size_t>(Button)]);
}

QImage JXNBGlyph(const QString& Name)
{
    const QString Head = QStringLiteral("TJXNB_M");
    // The length is tested before the index, as a valid name needs at least an orientation, an
    // underscore and one letter after the head. A name that does not fit yields a null image.
    if (!Name.startsWith(Head) || Name.size() < Head.size() + 3 || Name[Head.size() + 1] != QLatin1Char('_'))
        return {};
    const QChar Orientation = Name[Head.size()];
    if (Orientation != QLatin1Char('H') && Orientation != QLatin1Char('V'))
        return {};
    const QString NamePart = Name.mid(Head.size() + 2);
    const auto It = std::find_if(JXNBName.begin(), JXNBName.end(),
                                 [&](const char* N) { return NamePart == QLatin1String(N); });
    if (It == JXNBName.end())
        return {};
    const auto Button = static_cast<TJXNBButtons>(It - JXNBName.begin());
    // Relies on the enum listing the moving buttons first, up to nbLast; the editing pictures look
    // the same in both orientations.
    const bool Turn = Orientation == QLatin1Char('V') && Button <= B::nbLast;
    // Two cells side by side, enabled on the left and disabled on the right, which is what
    // SetNumGlyphs(2) in the button announces.
    QImage Glyph(2 * GlyphSide, GlyphSide, QImage::Format_ARGB32);
    Glyph.fill(TransparentColor);
    QPainter P(&Glyph);
    for (int Half = 0; Half < 2; ++Half) {
        P.save();
        P.translate(Half * GlyphSide, 0);
        if (Turn) {
            // A quarter turn clockwise about the corner, shifted back into the cell: (x, y)
            // becomes (16 - y, x). The tip of the left arrow at (5, 8) lands on (8, 5), so left
            // becomes up and right becomes down.
            P.translate(GlyphSide, 0);
            P.rotate(90);
        }
        if (Half == 0) {
            DrawPicture(P, Button, QColor(0, 0, 0), true);
        } else {
            // A white copy one pixel off lies under the grey one and gives the disabled picture
            // its engraved look.
            P.save();
            P.translate(1, 1);
            DrawPicture(P, Button, QColor(255, 255, 255), false);
            P.restore();
            DrawPicture(P, Button, QColor(0x80, 0x80, 0x80), false);
        }
        P.restore();
    }
    // The painter must let go of the image before a pixel is set directly and the image is
    // returned.
    P.end();
    // By the class library's convention the lower left pixel names the transparent colour, so it
    // has to hold the background whatever was drawn.
    Glyph.setPixel(0, GlyphSide - 1, TransparentColor.rgb());
    return Glyph;
}

// ---- the button ----------------------------------------------------------------------

TJXBDNButton::TJXBDNButton(TJXDBNavigator& Navigator, TJXNBButtons Index)
    : TSpeedButton(&Navigator), Owner(Navigator), FAutoRepeat(Repeats(Index))
{
    // The tag carries the button's index; paintEvent and ButtonMouseDown compare and pass it on as
    // the active button.
    SetTag(static_cast<int>(Index));
    SetNumGlyphs(2);
    SetShowHint(true);
    OnClick = [this](QObject*) { AtControlEdge([this] { Owner.BtnClick(this->Index()); }); };
}

void TJXBDNButton::mousePressEvent(QMouseEvent* Event)
{
    // The base class sees the press first. The navigator then marks this button as active, and a
    // repeating button starts its timer, which is created on first use and belongs to the button.
    TSpeedButton::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton || !isEnabled())
        return;
    FHeld = true;
    FInside = true;
    Owner.ButtonMouseDown(*this);
    if (!FAutoRepeat)
        return;
    if (!FTimer) {
        FTimer = new QTimer(this);
        connect(FTimer, &QTimer::timeout, this, [this] { AtControlEdge([this] { RepeatTick(); }); });
    }
    // The first wait is TimerStart; RepeatTick switches to the TimerDelay interval from the first
    // tick on.
    FTimer->start(Owner.TimerStart());
    FRepeating = true;
}

void TJXBDNButton::mouseReleaseEvent(QMouseEvent* Event)
{
    // The repeat ends before the base class handles the release, so no tick can arrive while an
    // action raised by that release is still running.
    if (FTimer)
        FTimer->stop();
    FRepeating = false;
    FHeld = false;
    TSpeedButton::mouseReleaseEvent(Event);
}

void TJXBDNButton::mouseMoveEvent(QMouseEvent* Event)
{
    TSpeedButton::mouseMoveEvent(Event);
    // Qt keeps the mouse with the widget while a button is held, so leaving and coming back must
    // be read from the move positions.
    if (FHeld)
        MouseInside(rect().contains(Event->position().toPoint()));
}

// The class library's buttons take no double click as a press of its own; the
// navigator's moving and inserting buttons run their double-click action.
void TJXBDNButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton || Event->button() == Qt::MiddleButton)
        AtControlEdge([this] { Owner.BtnDblClick(Index()); });
    // The second press also counts as an ordinary one, after the double-click action. If that
    // action has disabled the button, as when nbPrior has jumped to the first record,
    // mousePressEvent stops before it starts a repeat.
    if (Event->button() == Qt::LeftButton)
        mousePressEvent(Event);
}

bool TJXBDNButton::event(QEvent* Event)
{
    if (Event->type() == QEvent::Enter)
        MouseInside(true);
    else if (Event->type() == QEvent::Leave)
        MouseInside(false);
    return TSpeedButton::event(Event);
}

// Outside the button the repeat pauses; back inside it goes on.
void TJXBDNButton::MouseInside(bool Inside)
{
    if (Inside == FInside)
        return;
    FInside = Inside;
    if (!FTimer || !FRepeating)
        return;
    // Starting without a value keeps the current interval: TimerStart if no tick has come yet,
    // otherwise TimerDelay.
    if (Inside)
        FTimer->start();
    else
        FTimer->stop();
}

void TJXBDNButton::RepeatTick()
{
    // Read anew at each tick, so a changed delay takes effect during a running repeat. A button
    // that gets disabled, such as nbNext on reaching the last record, keeps ticking without effect
    // until it is released.
    if (FTimer)
        FTimer->setInterval(Owner.TimerDelay());
    if (isEnabled())
        Click();
}

// Flat buttons show the colour of the form the navigator stands on, so the
// row reads as part of it; raised buttons keep the button face.
QColor TJXBDNButton::FaceColor() const
{
    const QWidget* Ground = Owner.parentWidget();
    if (!Owner.ButtonsFlat() || !Ground)
        return TSpeedButton::FaceColor();
    // The library's own panels paint their Color rather than the palette's.
    if (auto* Framed = qobject_cast<const TJXFramedControl*>(Ground))
        return Framed->ShownColor();
    if (auto* Edged = qobject_cast<const TJXEdgedPanel*>(Ground))
        return ColorToQColor(Edged->Color(), Edged->palette());
    return Ground->palette().color(Ground->backgroundRole());
}

void TJXBDNButton::paintEvent(QPaintEvent* Event)
{
    TSpeedButton::paintEvent(Event);
    // The navigator holds the focus, not the button, so the mark appears on its active button
    // while it has the focus, and not in flat style.
    if (!Owner.hasFocus() || Owner.ActiveBtn() != Tag() || Owner.ButtonsFlat() || !isEnabled())
        return;
    QPainter P(this);
    QRect R = rect().adjusted(2, 2, -3, -3);
    // The mark moves with the face while the button is pressed.
    if (FHeld && FInside)
        R.translate(1, 1);
    P.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    P.drawRect(R.adjusted(0, 0, -1, -1));
}

// ---- the link ------------------------------------------------------------------------

class TJXDBNavigator::TJXDBNDataLink : public TDataLink {
public:
    explicit TJXDBNDataLink(TJXDBNavigator& Navigator) : Owner(&Navigator) {}
    ~TJXDBNDataLink() override { Owner = nullptr; }

protected:
    // Opening and closing the dataset arrive here; a disabled navigator stays dark even when the
    // dataset opens.
    void ActiveChanged() override
    {
        if (!Owner)
            return;
        if (!Owner->isEnabled() || !Active())
            Owner->DisableButtons();
        else
            Owner->UpdateButtons();
    }
    // A move or a change in the number of records can alter which end of the data has been
    // reached.
    void DataSetChanged() override
    {
        if (Owner)
            Owner->UpdateButtons();
    }
    // Entering or leaving an edit swaps the moving buttons for post and cancel.
    void EditingChanged() override
    {
        if (Owner)
            Owner->UpdateButtons();
    }

private:
    TJXDBNavigator* Owner;
};

// ---- the navigator -------------------------------------------------------------------

TJXDBNavigator::TJXDBNavigator(QWidget* Parent)
    : QWidget(Parent), FLink(std::make_unique<TJXDBNDataLink>(*this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each button gets its enum value as index, the same as its place in FButtons.
    for (int I = 0; I < JXNBButtonCount; ++I)
        FButtons[static_cast<size_t>(I)] = new TJXBDNButton(*this, static_cast<TJXNBButtons>(I));
    ApplyHints();
    LoadGlyphs();
    // Runs while FSized is still false, so the given size is taken as it is and each button gets
    // 24 pixels: 13 * 24 = 312.
    SetBounds(0, 0, 312, 24);
    // The first size message arrives as soon as a placed control has its
    // window; here that is the end of construction.
    FSized = true;
    DisableButtons();
}

TJXDBNavigator::~TJXDBNavigator()
{
    // Detaches while the buttons still exist, because the link's notifications reach into
    // FButtons.
    FLink->SetDataSource(nullptr);
}

TDataSource* TJXDBNavigator::DataSource() const
{
    return FLink->DataSource();
}

void TJXDBNavigator::SetDataSource(TDataSource* Value)
{
    FLink->SetDataSource(Value);
    // The same choice as in the link's ActiveChanged, made here so that the states are right as
    // soon as the source is set.
    if (isEnabled() && FLink->Active())
        UpdateButtons();
    else
        DisableButtons();
}

void TJXDBNavigator::SetHints(const QStringList& Value)
{
    // Thrown before anything is stored, so the old hints stay in force. A shorter list is allowed.
    if (Value.size() > JXNBButtonCount)
        throw ERangeError(QStringLiteral("Zu viele Hinweise: der Navigator hat nur %1 Schalter.").arg(JXNBButtonCount));
    FHints = Value;
    ApplyHints();
}

void TJXDBNavigator::ApplyHints()
{
    for (int I = 0; I < JXNBButtonCount; ++I) {
        TJXBDNButton* Btn = FButtons[static_cast<size_t>(I)];
        // value() gives an empty string past the end of the list, which leads to the default hint
        // just as an empty entry does.
        Btn->SetHint(FHints.value(I));
        if (Btn->Hint().isEmpty())
            Btn->SetHint(QString::fromUtf8(JXNBHints[static_cast<size_t>(I)]));
    }
}

void TJXDBNavigator::LoadGlyphs()
{
    for (int I = 0; I < JXNBButtonCount; ++I)
        FButtons[static_cast<size_t>(I)]->SetGlyph(JXNBGlyph(JXNBGlyphName(FAlignment, static_cast<TJXNBButtons>(I))));
}

void TJXDBNavigator::SetAlignment(TJXNBAlign Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    // The size is fitted to the new direction first: a row of 13 buttons at 312 x 24 becomes a
    // column of 312 x 260, since 24 / 13 falls below the minimum of 20 per button.
    SetBounds(x(), y(), width(), height());
    LoadGlyphs();
}

void TJXDBNavigator::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    for (TJXBDNButton* Btn : FButtons) {
        Btn->SetFlat(Value);
        Btn->update();
    }
    update();
}

void TJXDBNavigator::SetVisibleBtns(TJXNBBtnSet Value)
{
    // An empty set means all buttons, so the navigator cannot be left without one.
    if (Value.none())
        Value = JXNBAllButtons();
    FVisible = Value;
    for (int I = 0; I < JXNBButtonCount; ++I)
        FButtons[static_cast<size_t>(I)]->setVisible(Value.test(static_cast<size_t>(I)));
    // The remaining buttons share the space: 312 pixels give 13 buttons 24 each, but 6 buttons 52
    // each.
    SetBounds(x(), y(), width(), height());
}

void TJXDBNavigator::SetTimerStart(int Value)
{
    FTimerStart = std::clamp(Value, 10, 1000);
}

void TJXDBNavigator::SetTimerDelay(int Value)
{
    FTimerDelay = std::clamp(Value, 10, 1000);
}

void TJXDBNavigator::SetTabStop(bool Value)
{
    // Tab stop is kept as the focus policy; ButtonMouseDown asks for it before taking the focus on
    // a click.
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TJXDBNavigator::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

// ---- layout --------------------------------------------------------------------------

int TJXDBNavigator::VisibleCount() const
{
    // At least 1, because the result is used as a divisor.
    return std::max(1, static_cast<int>(FVisible.count()));
}

void TJXDBNavigator::SetBounds(int Left, int Top, int Width, int Height)
{
    const int N = VisibleCount();
    if (!FSized) {
        FButtonW = FButtonH = 24;
    } else if (FAlignment == alHorizontal) {
        Height = std::max(Height, 20);
        // The width is rounded down to whole buttons: 300 over 13 buttons gives 23 each and a
        // width of 299.
        int W = Width / N;
        // Growing by a single pixel would be rounded straight back, so it widens every button by
        // one instead: from 299 to 300 gives 24 each and 312 in all.
        if (Width == this->width() + 1)
            ++W;
        FButtonW = std::max(W, 20);
        FButtonH = Height;
        Width = FButtonW * N;
    } else {
        Width = std::max(Width, 20);
        int H = Height / N;
        if (Height == this->height() + 1)
            ++H;
        FButtonH = std::max(H, 20);
        FButtonW = Width;
        Height = FButtonH * N;
    }
    // setGeometry can call resizeEvent at once; the flag keeps that from entering SetBounds again.
    FPlacing = true;
    setGeometry(Left, Top, Width, Height);
    FPlacing = false;
    PlaceButtons();
}

// A size given from outside (a layout, a form stored at another width, a
// plain resize) goes through the same rule, so the buttons always fill the row.
void TJXDBNavigator::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (!FPlacing)
        SetBounds(x(), y(), width(), height());
}

void TJXDBNavigator::PlaceButtons()
{
    // Counts visible buttons only, so that hidden ones leave no gap in the row.
    int K = 0;
    for (int I = 0; I < JXNBButtonCount; ++I) {
        TJXBDNButton* Btn = FButtons[static_cast<size_t>(I)];
        if (!FVisible.test(static_cast<size_t>(I))) {
            Btn->setGeometry(0, 0, 0, 0);
            continue;
        }
        if (!FSized)
            Btn->setGeometry(K * 24, 0, 24, 24);
        else if (FAlignment == alHorizontal)
            Btn->setGeometry(K * FButtonW, 0, FButtonW, height());
        else
            Btn->setGeometry(0, K * FButtonH, width(), FButtonH);
        ++K;
    }
}

int TJXDBNavigator::ButtonWidth() const
{
    return FAlignment == alHorizontal ? width() / VisibleCount() : width();
}

int TJXDBNavigator::ButtonHeight() const
{
    return FAlignment == alHorizontal ? height() : height() / VisibleCount();
}

void TJXDBNavigator::SetButtonWidth(int Value)
{
    Value = std::max(Value, 20);
    // Along the row the value is multiplied by the visible buttons, so 30 for 13 buttons makes
    // 390; in a column it is simply the navigator's width.
    if (FAlignment == alHorizontal)
        SetBounds(x(), y(), Value * VisibleCount(), height());
    else
        SetBounds(x(), y(), Value, height());
}

void TJXDBNavigator::SetButtonHeight(int Value)
{
    Value = std::max(Value, 20);
    if (FAlignment == alHorizontal)
        SetBounds(x(), y(), width(), Value);
    else
        SetBounds(x(), y(), width(), Value * VisibleCount());
}

// ---- states and actions --------------------------------------------------------------

void TJXDBNavigator::DisableButtons()
{
    for (TJXBDNButton* Btn : FButtons)
        Btn->setEnabled(false);
}

void TJXDBNavigator::UpdateButtons()
{
    // DoAction sets FBusy during its insert sequences; updating then would show states that are
    // gone a moment later.
    if (FBusy)
        return;
    TDataSet* D = FLink->DataSet();
    const bool Active = isEnabled() && FLink->Active() && D;
    if (!Active) {
        DisableButtons();
        return;
    }
    const bool CanModify = D->CanModify();
    // Both edit states block moving, which makes NotFirst and NotLast false as well. On record 3
    // of 3 while browsing, NotFirst is true and NotLast false.
    const bool Editing = D->State() == dsEdit || D->State() == dsInsert;
    const bool NotFirst = !Editing && D->RecNo() != 1;
    const bool NotLast = !Editing && D->RecNo() != D->RecordCount();
    auto Set = [this](TJXNBButtons Btn, bool On) { Button(Btn)->setEnabled(On); };
    Set(B::nbFirst, NotFirst);
    Set(B::nbReward, NotFirst);
    Set(B::nbPrior, NotFirst);
    Set(B::nbNext, NotLast);
    Set(B::nbForward, NotLast);
    Set(B::nbLast, NotLast);
    // Stays enabled during an insert, since DoAction can begin another new record from there; an
    // edit blocks it.
    Set(B::nbInsert, CanModify && D->State() != dsEdit);
    Set(B::nbAppend, CanModify && D->State() != dsEdit);
    // Because both flags are false during an edit, delete is off then too.
    Set(B::nbDelete, CanModify && (NotFirst || NotLast));
    Set(B::nbEdit, CanModify && !Editing);
    Set(B::nbRefresh, CanModify && !Editing);
    Set(B::nbPost, CanModify && Editing);
    Set(B::nbCancel, CanModify && Editing);
}

bool TJXDBNavigator::Veto(TJXNBButtons Button)
{
    TDataSource* S = FLink->DataSource();
    // True means do nothing. Without an enabled source and a dataset the answer comes without
    // asking BeforeAction, and BtnClick relies on this when it dereferences both after a false
    // result.
    if (!S || !S->Enabled() || !S->DataSet())
        return true;
    bool DoAction = true;
    if (BeforeAction)
        BeforeAction(this, Button, DoAction);
    return !DoAction;
}

void TJXDBNavigator::ClickButton(TJXNBButtons Btn)
{
    // For calls from the program: BtnClick does not test the enabled state itself, so it is done
    // here.
    if (Button(Btn)->isEnabled())
        BtnClick(Btn);
}

void TJXDBNavigator::DoubleClickButton(TJXNBButtons Btn)
{
    if (Button(Btn)->isEnabled())
        BtnDblClick(Btn);
}

void TJXDBNavigator::BtnClick(TJXNBButtons Button)
{
    // OnClick is raised after a veto too, with Done false. If the action throws, OnClick is not
    // reached.
    const bool Done = !Veto(Button);
    if (Done)
        DoAction(*FLink->DataSource()->DataSet(), Button);
    if (OnClick)
        OnClick(this, Button, Done);
}

void TJXDBNavigator::BtnDblClick(TJXNBButtons Button)
{
    // Double clicks have a meaning of their own for these four alone; elsewhere neither the action
    // nor OnClick runs.
    if (Button != B::nbPrior && Button != B::nbNext && Button != B::nbInsert && Button != B::nbAppend)
        return;
    const bool Done = !Veto(Button);
    if (Done)
        DoDoubleAction(*FLink->DataSource()->DataSet(), Button);
    if (OnClick)
        OnClick(this, Button, Done);
}

// The busy flag holds the buttons still while the insert sequences pass
// through states the user never sees.
void TJXDBNavigator::DoAction(TDataSet& D, TJXNBButtons Button)
{
    // Clears the flag on every way out, including an exception, which would otherwise leave the
    // buttons frozen.
    struct BusyScope {
        bool& Flag;
        ~BusyScope() { Flag = false; }
    };
    switch (Button) {
    case B::nbFirst: D.First(); break;
    case B::nbReward: D.MoveBy(-int(Steps)); break;
    case B::nbPrior: D.Prior(); break;
    case B::nbNext: D.Next(); break;
    case B::nbForward: D.MoveBy(int(Steps)); break;
    case B::nbLast: D.Last(); break;
    case B::nbInsert: {
        // Both values must be taken before the first Insert changes them. If an untouched new
        // record was current and the count is still the same afterwards, the cursor steps back one
        // record before the final Insert.
        const bool EmptyInsert = D.State() == dsInsert && !D.Modified();
        const int Count = D.RecordCount();
        BusyScope Scope{FBusy};
        FBusy = true;
        D.Insert();
        D.DisableControls();
        try {
            if (EmptyInsert && Count == D.RecordCount())
                D.Prior();
            // Lowered ahead of the last Insert, so that the notifications that follow can set the
            // buttons from the final state.
            FBusy = false;
            D.Insert();
        } catch (...) {
            // DisableControls must be matched on the failing path too, or the controls on this
            // dataset would stay frozen.
            D.EnableControls();
            throw;
        }
        D.EnableControls();
        break;
    }
    case B::nbAppend: {
        BusyScope Scope{FBusy};
        FBusy = true;
        // Insert followed by Cancel ends whatever edit was pending and leaves no new record
        // behind, so the position can be tested below.
        D.Insert();
        D.DisableControls();
        try {
            D.Cancel();
            // On the last record, 5 of 5, the new one is appended. On record 3 of 5, Next goes to
            // 4 and Insert puts the new one before it, directly below the old position.
            if (D.RecNo() == D.RecordCount()) {
                FBusy = false;
                D.Append();
            } else {
                D.Next();
                FBusy = false;
                D.Insert();
            }
        } catch (...) {
            D.EnableControls();
            throw;
        }
        D.EnableControls();
        break;
    }
    case B::nbDelete: D.Delete(); break;
    case B::nbEdit: D.Edit(); break;
    case B::nbPost: D.Post(); break;
    case B::nbCancel: D.Cancel(); break;
    case B::nbRefresh: D.Refresh(); break;
    }
}

void TJXDBNavigator::DoDoubleAction(TDataSet& D, TJXNBButtons Button)
{
    switch (Button) {
    case B::nbPrior: D.First(); break;
    case B::nbNext: D.Last(); break;
    case B::nbInsert:
        // Insert places the new record before the current one, so moving to the first puts it at
        // the very top.
        D.First();
        D.Insert();
        break;
    case B::nbAppend: D.Append(); break;
    default: break;
    }
}

// ---- mouse, keys, focus --------------------------------------------------------------

void TJXDBNavigator::ButtonMouseDown(TJXBDNButton& Btn)
{
    SetActiveBtn(Btn.Tag());
    // Flat buttons leave the focus where it is, for instance in the edit field being worked on.
    if (!FFlat && TabStop())
        setFocus(Qt::MouseFocusReason);
}

void TJXDBNavigator::SetActiveBtn(int Index)
{
    if (Index < 0 || Index >= JXNBButtonCount || Index == FActive)
        return;
    const int Old = FActive;
    FActive = Index;
    // The focus mark is drawn only while the navigator has the focus, so without it there is
    // nothing to repaint.
    if (hasFocus()) {
        FButtons[static_cast<size_t>(Old)]->update();
        FButtons[static_cast<size_t>(Index)]->update();
    }
}

// To the previous or next visible button, wrapping round.
void TJXDBNavigator::MoveMark(int Step)
{
    int Index = FActive;
    for (int Tries = 0; Tries < JXNBButtonCount; ++Tries) {
        // Adding the count keeps the remainder from going negative: from 0 one step back gives (0
        // - 1 + 13) % 13 = 12. Disabled buttons are not skipped, and the loop bound ends the
        // search after one full turn.
        Index = (Index + Step + JXNBButtonCount) % JXNBButtonCount;
        if (FVisible.test(static_cast<size_t>(Index)))
            break;
    }
    SetActiveBtn(Index);
}

void TJXDBNavigator::SendMouse(TJXBDNButton& Btn, bool Press, QPoint At)
{
    // A real mouse event takes the button through its own press and release handlers, including
    // the repeat timer. sendEvent returns after delivery, so the event may live on the stack.
    QMouseEvent E(Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, At, Btn.mapToGlobal(At),
                  Qt::LeftButton, Press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Btn, &E);
}

void TJXDBNavigator::keyPressEvent(QKeyEvent* Event)
{
    const bool Horizontal = FAlignment == alHorizontal;
    TJXBDNButton& Active = *FButtons[static_cast<size_t>(FActive)];
    switch (Event->key()) {
    case Qt::Key_Left:
        // Arrow keys across the direction of the row do nothing, but are still accepted below and
        // do not reach the parent.
        if (Horizontal)
            MoveMark(-1);
        break;
    case Qt::Key_Up:
        if (!Horizontal)
            MoveMark(-1);
        break;
    case Qt::Key_Right:
        if (Horizontal)
            MoveMark(1);
        break;
    case Qt::Key_Down:
        if (!Horizontal)
            MoveMark(1);
        break;
    case Qt::Key_Space:
        // Key repeats are ignored, as the button's own timer does the repeating. The point (8, 8)
        // lies inside any visible button, since none is smaller than 20 pixels.
        if (!Event->isAutoRepeat() && Active.isEnabled() && !FSpaceDown) {
            FSpaceDown = true;
            SendMouse(Active, true, QPoint(8, 8));
        }
        break;
    case Qt::Key_Escape:
        // Esc only lets go of a button held with Space; otherwise it is the
        // dialog's (its cancel).
        if (!FSpaceDown) {
            QWidget::keyPressEvent(Event);
            return;
        }
        FSpaceDown = false;
        // Lets go at a point outside the button, unlike the release of Space, which stays inside
        // it.
        SendMouse(Active, false, QPoint(-1, -1));
        Active.update();
        break;
    default: QWidget::keyPressEvent(Event); return;
    }
    Event->accept();
}

void TJXDBNavigator::keyReleaseEvent(QKeyEvent* Event)
{
    // Some platforms send release events during key repeat as well; these must not let go of the
    // button.
    if (Event->key() == Qt::Key_Space && !Event->isAutoRepeat() && FSpaceDown) {
        FSpaceDown = false;
        SendMouse(*FButtons[static_cast<size_t>(FActive)], false, QPoint(8, 8));
        Event->accept();
        return;
    }
    QWidget::keyReleaseEvent(Event);
}

void TJXDBNavigator::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // The mark on the active button depends on the navigator's focus, and the button gets no focus
    // event of its own.
    FButtons[static_cast<size_t>(FActive)]->update();
    if (OnEnter)
        AtControlEdge([this] { OnEnter(this); });
}

void TJXDBNavigator::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    FButtons[static_cast<size_t>(FActive)]->update();
    if (OnExit)
        AtControlEdge([this] { OnExit(this); });
}

void TJXDBNavigator::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // Disabling turns all buttons off through UpdateButtons; enabling works their states out again
    // from the dataset.
    if (Event->type() == QEvent::EnabledChange)
        AtControlEdge([this] { UpdateButtons(); });
}

void TJXDBNavigator::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    // The widget is marked opaque, so it must fill its whole area itself.
    P.fillRect(rect(), ColorToQColor(FColor, palette()));
}
