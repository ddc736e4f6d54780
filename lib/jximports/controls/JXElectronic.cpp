/*
 * Paints small electronic parts: lamps, a lever switch, a seven-segment digit and a dot-matrix
 * text panel. The first three start from a sixteen-colour picture drawn once in code, whose
 * background and lit colours are swapped for the wanted shades at paint time. Setters store a
 * value and request a repaint; TJXLed also runs a timer for flashing and pulses, and TJXSwitch
 * passes its state on to attached lamps. The text panel has no picture: it converts between its
 * size and its counts of characters and lines, and draws glyph tables dot by dot.
 */
#include "lib/jximports/controls/JXElectronic.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/Matrix.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

// ---- pictures -------------------------------------------------------------------

namespace {

// The sixteen colours of the pictures.
const QList<QRgb>& SixteenColors()
{
    // The order matters, as PictureInk holds indexes into this table: Lit is entry 1, dark red,
    // and Background entry 3, olive. Light and OnParent later find these pixels by exact colour,
    // so both entries must agree with PictureLit and PictureBackground.
    static const QList<QRgb> Table{
        qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0),
        qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0),
        qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return Table;
}

enum PictureInk : uint8_t { Black = 0, Lit = 1, Background = 3, Silver = 7, Gray = 8, White = 15 };

// A picture of W × H of the sixteen colours, every pixel chosen by Ink.
QImage DrawPicture(int W, int H, const std::function<PictureInk(int X, int Y)>& Ink)
{
    QImage I(W, H, QImage::Format_Indexed8);
    I.setColorTable(SixteenColors());
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            I.setPixel(X, Y, Ink(X, Y));
    return I;
}

double Distance(int X, int Y, double CX, double CY)
{
    return std::hypot(X + 0.5 - CX, Y + 0.5 - CY);
}

// A lamp in a bezel, lit inside the lamp rectangle.
QImage LampPicture()
{
    return DrawPicture(16, 16, [](int X, int Y) {
        const double D = Distance(X, Y, 8, 8);
        if (D < 4.3)
            return Lit;
        if (D < 5.5)
            return Black;
        // The ring is split along the diagonal, gray at the upper left and white at the lower
        // right, which makes the lamp look sunken. Pixel (14, 8) lies about 6.5 out, and 14 + 8 is
        // not below 15, so it is white.
        if (D < 7.3)
            return X + Y < 15 ? Gray : White;
        return Background;
    });
}

// A round plate with a slot, the lever's knob lit in the rectangle of Status.
QImage LeverPicture(TJXSwiStatus Status)
{
    const QRect Knob = TJXSwitch::KnobRect(Status);
    return DrawPicture(24, 24, [Knob](int X, int Y) {
        if (Knob.contains(X, Y))
            return Lit;
        const double D = Distance(X, Y, 12, 12);
        if (X >= 10 && X <= 13 && Y >= 4 && Y <= 19)
            return Black;
        if (D < 8.5)
            return Silver;
        if (D < 10)
            return X + Y < 24 ? White : Gray;
        return Background;
    });
}

QImage DigitPicture()
{
    return DrawPicture(16, 24, [](int X, int Y) {
        for (int E = seA; E <= sePoint; ++E)
            if (TJXSegment::ElementRect(TJXSegElement(E)).contains(X, Y))
                return Lit;
        return Background;
    });
}

}  // namespace

QImage ElectronicPicture(const QString& Name)
{
    // Built on the first call and then shared. Names are matched in upper case, and an unknown
    // name gives a null image.
    static const QHash<QString, QImage> Pictures{
        {QStringLiteral("TJXLEDBMP"), LampPicture()},
        {QStringLiteral("TJXSW0BMP"), LeverPicture(swOff)},
        {QStringLiteral("TJXSWMBMP"), LeverPicture(swMiddle)},
        {QStringLiteral("TJXSW1BMP"), LeverPicture(swOn)},
        {QStringLiteral("TJXSEGBMP"), DigitPicture()},
    };
    return Pictures.value(Name.toUpper());
}

// Climbs through controls that follow their parent's colour until one has a colour of its own.
// Another kind of widget ends the climb with its palette's background, and a control without a
// parent gets clBtnFace.
QColor ParentBrushColor(const QWidget& Control)
{
    const QWidget* Parent = Control.parentWidget();
    if (!Parent)
        return ColorToQColor(clBtnFace, Control.palette());
    if (auto* Framed = qobject_cast<const TJXFramedControl*>(Parent)) {
        if (Framed->ParentColor())
            return ParentBrushColor(*Framed);
        return ColorToQColor(Framed->Color(), Framed->palette());
    }
    if (auto* Panel = qobject_cast<const TJXLCDPanel*>(Parent)) {
        if (Panel->ParentColor())
            return ParentBrushColor(*Panel);
        return ColorToQColor(Panel->Color(), Panel->palette());
    }
    return Parent->palette().color(Parent->backgroundRole());
}

// ---- shared body ----------------------------------------------------------------

TJXPictureControl::TJXPictureControl(QWidget* Parent, QSize PictureSize)
    : QWidget(Parent), FPictureSize(PictureSize)
{
    setFocusPolicy(Qt::NoFocus);
    // Layouts and the parent's alignment resize without asking.
    setFixedSize(PictureSize);
}

void TJXPictureControl::SetBounds(int Left, int Top, int /*Width*/, int /*Height*/)
{
    setGeometry(Left, Top, FPictureSize.width(), FPictureSize.height());
}

QImage TJXPictureControl::OnParent(const QImage& Picture) const
{
    // An indexed picture can hold only the colours of its table, so it is widened to 32 bits
    // before the parent's colour goes in. Both sides of the comparison are opaque, so an exact
    // match works.
    QImage Image = Picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb From = ColorToQColor(PictureBackground).rgb();
    const QRgb To = ParentBrushColor(*this).rgb();
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) == From)
                Image.setPixel(X, Y, To);
    return Image;
}

// Recolours only pixels inside Area that still have the lit colour, so bezel and slot stay
// untouched. A pixel once recoloured is normally not found again, which makes the order of several
// calls matter.
void TJXPictureControl::Light(QImage& Image, const QRect& Area, const QColor& Color)
{
    const QRgb From = ColorToQColor(PictureLit).rgb();
    const QRect R = Area.intersected(Image.rect());
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X)
            if (Image.pixel(X, Y) == From)
                Image.setPixel(X, Y, Color.rgb());
}

QColor TJXPictureControl::Shade(TJXLedColor Color, bool Bright) const
{
    return ColorToQColor(LedShade(Color, Bright), palette());
}

void TJXPictureControl::MouseDown(TMouseButton) {}
void TJXPictureControl::MouseUp(TMouseButton) {}

void TJXPictureControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TJXPictureControl::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
    MouseDown(MouseButtonOf(Event->button()));
}

void TJXPictureControl::mouseReleaseEvent(QMouseEvent* Event)
{
    // Decided before FireMouseRelease is handed FPressed. That call gets an empty click handler,
    // since the virtual Click below does the job and lets TJXSwitch move its lever first.
    const bool Clicked = Event->button() == Qt::LeftButton && FPressed &&
                         rect().contains(Event->position().toPoint());
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, {});
    MouseUp(MouseButtonOf(Event->button()));
    if (Clicked)
        Click();
}

void TJXPictureControl::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

// ---- lamp -----------------------------------------------------------------------

TJXLed::TJXLed(QWidget* Parent)
    : TJXPictureControl(Parent, ElectronicPicture(QStringLiteral("TJXLEDBMP")).size()),
      FPicture(ElectronicPicture(QStringLiteral("TJXLEDBMP")))
{
    FTimer.setInterval(FInterval);
    connect(&FTimer, &TIntervalTimer::timeout, this, [this] { TimerTimer(); });
}

void TJXLed::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TJXLed::SetColor(TJXLedColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

// The Boolean view keeps its value: an on lamp goes off and an off lamp on.
void TJXLed::SetLogic(TJXLedLogic Value)
{
    if (FLogic == Value)
        return;
    // Example: an on lamp reads true while the logic is not negative; switched to negative it goes
    // off, and (false) != (true) still reads true. A flashing or pulsing lamp is left running.
    FLogic = Value;
    if (FStatus == ldOn)
        SetStatus(ldOff);
    else if (FStatus == ldOff)
        SetStatus(ldOn);
}

// Setting on or off ends any flashing and reports a change at once. Flashing and the pulse start
// the timer, even when the same status is set again, and report only from TimerTimer; while
// FEnabled is false they are just stored.
void TJXLed::SetStatus(TJXLedStatus Value)
{
    const bool IsChange = Value != FStatus;
    FStatus = Value;
    switch (Value) {
    case ldOff:
    case ldOn:
        FLit = Value == ldOn;
        FTimer.stop();
        if (IsChange)
            Changed();
        break;
    case ldFlash:
        if (FEnabled) {
            FTimer.start(FInterval);
            FLoopsLeft = FLoops;
            FStartLit = FLit;
        }
        break;
    case ldTime:
        if (FEnabled) {
            FTimer.start(FInterval);
            FStartLit = FLit;
            FLit = !FLit;
        }
        break;
    }
    if (IsChange)
        update();
}

void TJXLed::SetInterval(uint16_t Value)
{
    if (FInterval == Value)
        return;
    const bool Running = FTimer.isActive();
    FTimer.stop();
    FInterval = Value;
    FTimer.setInterval(Value);
    if (Running)
        FTimer.start();
}

void TJXLed::SetLoops(uint16_t Value)
{
    if (FLoops == Value)
        return;
    FLoops = Value;
    update();
}

void TJXLed::SetEnabledTime(bool Value)
{
    if (FEnabled == Value)
        return;
    // Stored before SetStatus, which starts the timer of a stored flash or pulse only when
    // FEnabled is true.
    FEnabled = Value;
    SetStatus(FStatus);
    update();
}

bool TJXLed::GetBool() const
{
    // Negative logic inverts the answer; a flashing or pulsing lamp counts as not on. SetBool
    // applies the same inversion, so a value written is the value read back.
    return (FStatus == ldOn) != (FLogic == llNegative);
}

void TJXLed::SetBool(bool Value)
{
    SetStatus(Value != (FLogic == llNegative) ? ldOn : ldOff);
}

void TJXLed::TimerTimer()
{
    FLit = !FLit;
    if (FStatus == ldTime) {
        // A pulse lasts one interval; the status is set without its writer so
        // the end of the pulse is reported once, below.
        FTimer.stop();
        FStatus = FLit ? ldOn : ldOff;
    } else if (FLit == FStartLit && FLoops != 0) {
        // FLoops = 0 flashes without end. With FLoops = 2 from a dark lamp the ticks give lit,
        // dark (1 left), lit, dark (0 left), so four ticks end in the state the flash began with.
        --FLoopsLeft;
        if (FLoopsLeft == 0) {
            FTimer.stop();
            FStatus = FLit ? ldOn : ldOff;
        }
    }
    repaint(LampRect());
    // Reports once for each finished flash loop and once at the end of a pulse, after the status
    // is settled, so a handler may set a new one.
    if (FLit == FStartLit)
        Changed();
}

void TJXLed::paintEvent(QPaintEvent*)
{
    QImage Image = OnParent(FPicture);
    Light(Image, LampRect(), Shade(FColor, FLit && FEnabled));
    QPainter P(this);
    P.drawImage(0, 0, Image);
}

// ---- data-aware lamp ------------------------------------------------------------

TJXDBLed::TJXDBLed(QWidget* Parent)
    : TJXPictureControl(Parent, ElectronicPicture(QStringLiteral("TJXLEDBMP")).size()),
      FPicture(ElectronicPicture(QStringLiteral("TJXLEDBMP")))
{
    FDataLink.OnDataChange = [this](TFieldDataLink&) { update(); };
    FDataLink.OnActiveChange = [this](TFieldDataLink&) { update(); };
}

TJXDBLed::~TJXDBLed()
{
    // FDataLink is destroyed after this body, and a notice from it by then would reach a control
    // that is already partly gone.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
}

void TJXDBLed::SetColor(TJXLedColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXDBLed::SetLogic(TJXLedLogic Value)
{
    if (FLogic == Value)
        return;
    FLogic = Value;
    update();
}

void TJXDBLed::SetAllowGrayed(bool Value)
{
    if (FAllowGrayed == Value)
        return;
    FAllowGrayed = Value;
    update();
}

void TJXDBLed::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    update();
}

void TJXDBLed::SetDataField(const QString& Value)
{
    FDataLink.SetFieldName(Value);
    update();
}

void TJXDBLed::SetValueOn(const QString& Value)
{
    if (FValueOn == Value)
        return;
    FValueOn = Value;
    update();
}

void TJXDBLed::SetValueOff(const QString& Value)
{
    if (FValueOff == Value)
        return;
    FValueOff = Value;
    update();
}

// A Boolean field answers directly and the value lists are ignored. Otherwise the text is compared
// with FValueOn first, so a value in both lists counts as on; null, inactive and unmatched data
// stay undetermined.
TJXFieldState TJXDBLed::FieldState() const
{
    auto Matches = [](const QString& Text, const QString& Values) {
        // Entries are split at ';' and compared without regard to case but with their spaces: "J;
        // Y" matches "j" but not "y".
        for (const QString& V : Values.split(QLatin1Char(';')))
            if (Text.compare(V, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    TJXFieldState State = fsUndetermined;
    const TField* Field = FDataLink.Active() ? GetField() : nullptr;
    if (Field && !Field->IsNull()) {
        if (Field->DataType() == ftBoolean)
            State = Field->AsBoolean() ? fsOn : fsOff;
        else if (Matches(Field->AsString(), FValueOn))
            State = fsOn;
        else if (Matches(Field->AsString(), FValueOff))
            State = fsOff;
    }
    if (State == fsUndetermined && !FAllowGrayed)
        State = fsOff;
    return State;
}

bool TJXDBLed::ShowsOn() const
{
    const TJXFieldState State = FieldState();
    // An undetermined field is dark under either logic. Without FAllowGrayed, FieldState has
    // already turned it into fsOff, and then negative logic lights the lamp: (false) != (true).
    return State != fsUndetermined && (State == fsOn) != (FLogic == llNegative);
}

void TJXDBLed::paintEvent(QPaintEvent*)
{
    QImage Image = OnParent(FPicture);
    Light(Image, TJXLed::LampRect(), Shade(FColor, ShowsOn()));
    QPainter P(this);
    P.drawImage(0, 0, Image);
}

// ---- switch ---------------------------------------------------------------------

TJXSwitch::TJXSwitch(QWidget* Parent)
    : TJXPictureControl(Parent, ElectronicPicture(QStringLiteral("TJXSW0BMP")).size())
{
    FPictures[swOff] = ElectronicPicture(QStringLiteral("TJXSW0BMP"));
    FPictures[swOn] = ElectronicPicture(QStringLiteral("TJXSW1BMP"));
    FPictures[swMiddle] = ElectronicPicture(QStringLiteral("TJXSWMBMP"));
}

// Both corner points are inside the rectangle, so off and on give a knob 6 wide and 9 high at the
// bottom or top, and the middle one is 8 by 8. LeverPicture draws the knob from the same rectangle
// that paintEvent lights.
QRect TJXSwitch::KnobRect(TJXSwiStatus Status)
{
    switch (Status) {
    case swOff: return QRect(QPoint(9, 15), QPoint(14, 23));
    case swOn: return QRect(QPoint(9, 0), QPoint(14, 8));
    case swMiddle: break;
    }
    return QRect(QPoint(8, 8), QPoint(15, 15));
}

void TJXSwitch::SetColor(TJXLedColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXSwitch::SetLogic(TJXSwiLogic Value)
{
    FLogic = Value;
    // Run even when nothing changed, because the attached lamps depend on the logic as well as on
    // the status.
    SetStatus(FStatus);
}

void TJXSwitch::SetStatus(TJXSwiStatus Value)
{
    // Click reads FPrevious to tell which way a three-step switch was moving when it reached the
    // middle.
    FPrevious = FStatus;
    FStatus = Value;
    // The lamps are set on every call, so one attached later is brought into line by repeating the
    // present status; OnChange fires only for a real change and finds the lamps already set.
    if (FStatusLed)
        FStatusLed->SetBool(GetBool());
    if (FStatusMid)
        FStatusMid->SetBool((Value == swMiddle) != (FLogic == slNegative));
    if (Value != FPrevious) {
        if (OnChange)
            OnChange(this);
        update();
    }
}

namespace {

// A status lamp named on the form must be a lamp.
TJXLed* LampNamed(QWidget* W)
{
    auto* Led = qobject_cast<TJXLed*>(W);
    if (W && !Led)
        throw EPropertyError();
    return Led;
}

}  // namespace

TFormReference::TAssign TJXSwitch::AssignStatusLed()
{
    return [this](QWidget* W) { SetStatusLed(LampNamed(W)); };
}

TFormReference::TAssign TJXSwitch::AssignStatusMid()
{
    return [this](QWidget* W) { SetStatusMid(LampNamed(W)); };
}

bool TJXSwitch::event(QEvent* Event)
{
    // Qt sends Polish before a widget is first shown, so names that refer to controls created
    // later on the form can be looked up here.
    if (Event->type() == QEvent::Polish) {
        FStatusLedRef.Resolve(*this, AssignStatusLed());
        FStatusMidRef.Resolve(*this, AssignStatusMid());
    }
    return TJXPictureControl::event(Event);
}

void TJXSwitch::SetStatusLed(TJXLed* Value)
{
    FStatusLed = Value;
    if (Value)
        SetStatus(FStatus);
}

void TJXSwitch::SetStatusMid(TJXLed* Value)
{
    FStatusMid = Value;
    if (Value)
        SetStatus(FStatus);
}

bool TJXSwitch::GetBool() const
{
    return (FStatus == swOn) != (FLogic == slNegative);
}

void TJXSwitch::SetBool(bool Value)
{
    SetStatus(Value != (FLogic == slNegative) ? swOn : swOff);
}

void TJXSwitch::Click()
{
    switch (FSwitchType) {
    case stTwoStepSwitch:
        SetBool(!GetBool());
        break;
    case stThreeStepSwitch:
        // The lever swings through the middle: from on, the clicks give middle, off, middle, on,
        // with FPrevious picking the far side.
        if (FStatus != swMiddle)
            SetStatus(swMiddle);
        else
            SetStatus(FPrevious == swOn ? swOff : swOn);
        break;
    case stEvent:
    case stButton:
        break;
    }
    // Called last, so OnClick sees the new status. For the event and button types a click does
    // nothing but fire OnClick.
    TJXPictureControl::Click();
}

void TJXSwitch::MouseDown(TMouseButton)
{
    // A button is on just while a mouse button is held; MouseUp switches it off before the click
    // is reported.
    if (FSwitchType == stButton)
        SetStatus(swOn);
}

void TJXSwitch::MouseUp(TMouseButton)
{
    if (FSwitchType == stButton)
        SetStatus(swOff);
}

void TJXSwitch::paintEvent(QPaintEvent*)
{
    QImage Image = OnParent(FPictures[FStatus]);
    Light(Image, KnobRect(FStatus), Shade(FColor, true));
    QPainter P(this);
    P.drawImage(0, 0, Image);
}

// ---- seven-segment digit --------------------------------------------------------

TJXSegment::TJXSegment(QWidget* Parent)
    : TJXPictureControl(Parent, ElectronicPicture(QStringLiteral("TJXSEGBMP")).size()),
      FPicture(ElectronicPicture(QStringLiteral("TJXSEGBMP")))
{
}

QRect TJXSegment::ElementRect(TJXSegElement Element)
{
    // Left, top, right and bottom, the right and bottom lying outside.
    static const int Rects[8][4] = {{5, 3, 11, 5},   {11, 5, 13, 11}, {11, 13, 13, 19},
                                    {5, 19, 11, 21}, {3, 13, 5, 19},  {3, 5, 5, 11},
                                    {5, 11, 11, 13}, {13, 19, 15, 21}};
    const int* R = Rects[Element];
    // QRect takes an inclusive lower right corner, hence the - 1: element a, {5, 3, 11, 5}, covers
    // columns 5 to 10 and rows 3 to 4.
    return QRect(QPoint(R[0], R[1]), QPoint(R[2] - 1, R[3] - 1));
}

uint8_t TJXSegment::LitElements(TJXSegEmulation Emulation, TJXSegStatus Status)
{
    // Bits a = 1 to g = 64; the columns are TTL, CAD and HEX.
    constexpr uint8_t a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64;
    // One row per status. Status 1 lights b and c, 2 + 4 = 6; status 10 in the HEX column lights
    // all but d, 127 - 8 = 119. The bit order must follow the elements seA to seG, since
    // paintEvent tests 1 << E.
    static const uint8_t Table[16][3] = {
        {a | b | c | d | e | f, a | b | c | d | e | f, a | b | c | d | e | f},
        {b | c, b | c, b | c},
        {a | b | d | e | g, a | b | d | e | g, a | b | d | e | g},
        {a | b | c | d | g, a | b | c | d | g, a | b | c | d | g},
        {b | c | f | g, b | c | f | g, b | c | f | g},
        {a | c | d | f | g, a | c | d | f | g, a | c | d | f | g},
        {a | c | d | e | f | g, a | c | d | e | f | g, a | c | d | e | f | g},
        {a | b | c, a | b | c, a | b | c},
        {a | b | c | d | e | f | g, a | b | c | d | e | f | g, a | b | c | d | e | f | g},
        {a | b | c | d | f | g, a | b | c | d | f | g, a | b | c | d | f | g},
        {d | e | g, g, a | b | c | e | f | g},
        {c | d | g, b | c | e | f | g, c | d | e | f | g},
        {b | f | g, d | e | f, d | e | g},
        {a | d | f | g, a | b | e | f | g, b | c | d | e | g},
        {d | e | f | g, a | d | e | f | g, a | d | e | f | g},
        {0, 0, a | e | f | g},
    };
    return Table[Status & 15][Emulation];
}

void TJXSegment::SetBorders(TJXEdgeBorders Value)
{
    if (FBorders == Value)
        return;
    FBorders = Value;
    update();
}

void TJXSegment::SetColor(TJXLedColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXSegment::SetEmulation(TJXSegEmulation Value)
{
    if (FEmulation == Value)
        return;
    FEmulation = Value;
    update();
}

void TJXSegment::SetStatus(TJXSegStatus Value)
{
    // Four bits index the table, so 18 shows as 2. There is no early return: SetEnabledTime relies
    // on this call for its repaint.
    FStatus = Value & 15;
    update();
}

void TJXSegment::SetPointOn(bool Value)
{
    if (FPointOn == Value)
        return;
    FPointOn = Value;
    update();
}

void TJXSegment::SetPointVis(bool Value)
{
    if (FPointVisible == Value)
        return;
    FPointVisible = Value;
    update();
}

void TJXSegment::SetEnabledTime(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    SetStatus(FStatus);
}

void TJXSegment::paintEvent(QPaintEvent*)
{
    const QColor Dark = Shade(FColor, false), Bright = Shade(FColor, true);
    QImage Image = FPicture.convertToFormat(QImage::Format_ARGB32);
    const QRgb Back = ColorToQColor(PictureBackground).rgb();
    // The digit stands on its own dark shade and not on the parent's colour, so unlit bars blend
    // into it.
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) == Back)
                Image.setPixel(X, Y, Dark.rgb());
    if (FEnabled) {
        const uint8_t Lit = LitElements(FEmulation, FStatus);
        // Stops at seG, leaving the point in the lit colour for the step below.
        for (int E = seA; E <= seG; ++E)
            Light(Image, ElementRect(TJXSegElement(E)), Lit & (1 << E) ? Bright : Dark);
    } else {
        Light(Image, Image.rect(), Dark);
    }
    QColor Point(Qt::black);
    if (FPointVisible)
        Point = FPointOn && FEnabled ? Bright : Dark;
    Light(Image, ElementRect(sePoint), Point);

    QPainter P(this);
    P.drawImage(0, 0, Image);
    const QColor Face = ColorToQColor(clBtnFace, palette());
    const QColor Shadow = ColorToQColor(clBtnShadow, palette());
    const int R = width() - 1, B = height() - 1;
    if (FBorders & ebLeft)
        P.fillRect(0, 0, 1, height(), Face);
    if (FBorders & ebTop)
        P.fillRect(0, 0, width(), 1, Face);
    if (FBorders & ebRight)
        P.fillRect(R, 0, 1, height(), Shadow);
    if (FBorders & ebBottom)
        P.fillRect(0, B, width(), 1, Shadow);
}

// ---- dot-matrix LCD panel -------------------------------------------------------

TJXLCDGeometry LCDGeometry(const TJXLCDLayout& Layout)
{
    // S is the edge of a dot, P the step from dot to dot, CW and LH the steps from cell to cell,
    // and R the border space plus one pixel for the frame. Example with 5 columns, a size value of
    // 1, PixelSpace 1, PixelCharSpace 2 and BorderSpace 3: S = 2, P = 3, CW = 5 * 3 - 1 + 2 = 16,
    // R = 4, and 10 characters need 16 * 10 - 2 + 8 = 166 pixels.
    TJXLCDGeometry G{};
    G.S = int(Layout.Size) + 1;
    G.P = G.S + Layout.PixelSpace;
    G.CW = LCDMatrixColumns[Layout.Matrix] * G.P - 1 + Layout.PixelCharSpace;
    G.LH = LCDMatrixRows[Layout.Matrix] * G.P - 1 + Layout.PixelLineSpace;
    G.R = Layout.BorderSpace + 1;
    G.NaturalWidth = std::max(0, G.CW * Layout.PixelChars - Layout.PixelCharSpace + 2 * G.R);
    G.NaturalHeight = std::max(0, G.LH * Layout.PixelLines - Layout.PixelLineSpace + 2 * G.R);
    return G;
}

namespace {

int CountFor(int Length, int Ring, int Space, int Pitch)
{
    if (Pitch <= 0)
        return 0;
    // Inverts the natural size: the 166 pixels of the example in LCDGeometry give (166 - 8 + 2) /
    // 16 = 10, and 165 give 9, as a cell that does not fit whole is not counted. A length too
    // small for the border gives 0.
    return std::clamp((Length - 2 * Ring + Space) / Pitch, 0, 65535);
}

}  // namespace

int LCDCharsFor(const TJXLCDLayout& Layout, int Width)
{
    const TJXLCDGeometry G = LCDGeometry(Layout);
    return CountFor(Width, G.R, Layout.PixelCharSpace, G.CW);
}

int LCDLinesFor(const TJXLCDLayout& Layout, int Height)
{
    const TJXLCDGeometry G = LCDGeometry(Layout);
    return CountFor(Height, G.R, Layout.PixelLineSpace, G.LH);
}

const uint8_t* LCDGlyph(TJXLCDMatrix Matrix, QChar Character)
{
    // A character outside the table shows the first glyph. The returned pointer covers rows times
    // columns bytes, row by row, one byte for each dot.
    int Index = Character.unicode() - MatrixFirstCode;
    if (Index < 0 || Index >= MatrixGlyphCount)
        Index = 0;
    const int Dots = LCDMatrixRows[Matrix] * LCDMatrixColumns[Matrix];
    switch (Matrix) {
    case mt05x07: return Char05x07.data() + Index * Dots;
    case mt05x08: return Char05x08.data() + Index * Dots;
    case mt07x09: return Char07x09.data() + Index * Dots;
    case mt09x12: break;
    }
    return Char09x12.data() + Index * Dots;
}

TJXLCDPanel::TJXLCDPanel(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Set before resize, so that resizeEvent finds the size already counted and the default counts
    // stay.
    FCountedSize = QSize(136, 19);
    resize(FCountedSize);
}

void TJXLCDPanel::CountFromSize(QSize Size)
{
    FLayout.PixelLines = LCDLinesFor(FLayout, Size.height());
    FLayout.PixelChars = LCDCharsFor(FLayout, Size.width());
    FCountedSize = Size;
}

void TJXLCDPanel::SetBounds(int Left, int Top, int Width, int Height)
{
    // Counting first also records the size, so the resize event caused by setGeometry does not
    // count again.
    CountFromSize(QSize(Width, Height));
    setGeometry(Left, Top, Width, Height);
}

void TJXLCDPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Counts only for sizes that come from outside, such as a layout; SetBounds and
    // SnapToNaturalSize have recorded theirs beforehand.
    if (size() != FCountedSize)
        CountFromSize(size());
}

void TJXLCDPanel::SetCaption(const QString& Value)
{
    QString S;
    S.reserve(Value.size());
    // A carriage return becomes the bar at which DrawText breaks lines, and other control
    // characters are dropped, so A, CR, LF, B is stored as "A|B".
    for (QChar C : Value) {
        if (C == QLatin1Char('\r'))
            S += QLatin1Char('|');
        else if (C.unicode() >= 32)
            S += C;
    }
    if (S == FCaption)
        return;
    FCaption = S;
    update();
}

void TJXLCDPanel::SetColor(int Index, TColor Value)
{
    TColor* Target = Index == 1 ? &FBorderColor : Index == 2 ? &FColorOnPixel : &FColorOffPixel;
    if (*Target == Value)
        return;
    *Target = Value;
    update();
}

void TJXLCDPanel::SetWord(int Index, uint16_t Value)
{
    // Index 1 to 6 picks the target in this order. A value of 0 is raised to 1, so no count or gap
    // set here is zero; the panel's size follows at the next paint.
    int* Targets[] = {&FLayout.BorderSpace, &FLayout.PixelChars, &FLayout.PixelCharSpace,
                      &FLayout.PixelLines, &FLayout.PixelLineSpace, &FLayout.PixelSpace};
    if (Index < 1 || Index > 6)
        return;
    const int V = std::max<int>(Value, 1);
    int& Target = *Targets[Index - 1];
    if (Target == V)
        return;
    Target = V;
    update();
}

void TJXLCDPanel::SetBorderStyle(TJXLCDBorder Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    update();
}

void TJXLCDPanel::SetPixMatrix(TJXLCDMatrix Value)
{
    if (FLayout.Matrix == Value)
        return;
    FLayout.Matrix = Value;
    update();
}

void TJXLCDPanel::SetPixShape(TJXLCDShape Value)
{
    if (FPixelShape == Value)
        return;
    FPixelShape = Value;
    update();
}

// Single-pixel dots cannot be round.
void TJXLCDPanel::SetPixSize(TJXLCDSize Value)
{
    if (FLayout.Size == Value)
        return;
    FLayout.Size = Value;
    if (Value == px01x01)
        FPixelShape = shSquare;
    update();
}

void TJXLCDPanel::SetColor(TColor Value)
{
    FParentColor = false;
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXLCDPanel::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    update();
}

// The bounds follow the settings here, not the counts the bounds would give.
void TJXLCDPanel::SnapToNaturalSize()
{
    const TJXLCDGeometry G = LCDGeometry(FLayout);
    const QSize Natural(G.NaturalWidth, G.NaturalHeight);
    if (Natural == size())
        return;
    // Recorded before setGeometry, so resizeEvent does not replace the counts that this size was
    // just computed from.
    FCountedSize = Natural;
    setGeometry(x(), y(), Natural.width(), Natural.height());
}

void TJXLCDPanel::paintEvent(QPaintEvent*)
{
    SnapToNaturalSize();
    const QImage Image = DrawPanel();
    QPainter P(this);
    P.drawImage(0, 0, Image);
}

// Drawn off-screen and copied in one step, so a repaint does not flicker.
QImage TJXLCDPanel::DrawPanel() const
{
    QImage Image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32);
    const QColor Back = FParentColor && parentWidget() ? ParentBrushColor(*this)
                                                       : ColorToQColor(FColor, palette());
    Image.fill(Back);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing, false);
    QRect Area = rect();
    DrawFrame(P, Area);
    const int Space = FLayout.BorderSpace;
    Area.adjust(Space, Space, -Space, -Space);
    DrawText(P, Area.topLeft());
    return Image;
}

void TJXLCDPanel::DrawFrame(QPainter& P, QRect& Area) const
{
    const QColor Shadow = ColorToQColor(clBtnShadow, palette());
    const QColor Light = ColorToQColor(clBtnHighlight, palette());
    switch (FBorderStyle) {
    case TJXLCDBorder::bsLowered: Frame3D(P, Area, Shadow, Light, 1); break;
    case TJXLCDBorder::bsRaised: Frame3D(P, Area, Light, Shadow, 1); break;
    case TJXLCDBorder::bsSingle: {
        const QColor Border = ColorToQColor(FBorderColor, palette());
        Frame3D(P, Area, Border, Border, 1);
        break;
    }
    case TJXLCDBorder::bsNone: break;
    }
}

// A bar ends a line and the text goes on in the next line's first cell; a bar
// that falls on a first cell (the line before was full) is skipped, so it makes
// no empty line. Text past the last cell is cut off.
void TJXLCDPanel::DrawText(QPainter& P, QPoint Origin) const
{
    const TJXLCDGeometry G = LCDGeometry(FLayout);
    const QChar Bar = QLatin1Char('|'), Blank = QLatin1Char(' ');
    auto At = [this, Blank](int I) { return I < FCaption.size() ? FCaption[I] : Blank; };
    int I = 0;
    for (int Line = 0; Line < FLayout.PixelLines; ++Line) {
        QChar Last = Blank;
        for (int Column = 0; Column < FLayout.PixelChars; ++Column) {
            const QPoint Cell = Origin + QPoint(Column * G.CW, Line * G.LH);
            const QChar C = At(I);
            if (C != Bar) {
                DrawGlyph(P, Cell, LCDGlyph(FLayout.Matrix, C));
                ++I;
                Last = C;
            } else if (Column > 0) {
                DrawGlyph(P, Cell, LCDGlyph(FLayout.Matrix, Blank));
                Last = Bar;
            } else {
                Last = At(I + 1);
                DrawGlyph(P, Cell, LCDGlyph(FLayout.Matrix, Last));
                I += 2;
            }
        }
        if (Last == Bar)
            ++I;
    }
}

void TJXLCDPanel::DrawGlyph(QPainter& P, QPoint Origin, const uint8_t* Dots) const
{
    const TJXLCDGeometry G = LCDGeometry(FLayout);
    const QColor On = ColorToQColor(FColorOnPixel, palette());
    const QColor Off = ColorToQColor(FColorOffPixel, palette());
    auto Round = [&P, &G](QPoint At, const QColor& C) {
        // Dots of one or two pixels are too small for a circle and stay square, also when the
        // shape is set to round after SetPixSize.
        if (G.S <= 2) {
            P.fillRect(QRect(At, QSize(G.S, G.S)), C);
            return;
        }
        P.setPen(C);
        P.setBrush(C);
        // The one-pixel outline adds a pixel to the width, so the ellipse is given S - 1 to fill
        // S.
        P.drawEllipse(QRect(At, QSize(G.S - 1, G.S - 1)));
    };
    const int Rows = LCDMatrixRows[FLayout.Matrix], Columns = LCDMatrixColumns[FLayout.Matrix];
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            const QPoint At = Origin + QPoint(Column * G.P, Row * G.P);
            const bool Lit = Dots[Row * Columns + Column] != 0;
            const QColor& C = Lit ? On : Off;
            switch (FPixelShape) {
            case shRound: Round(At, C); break;
            case shSquare: P.fillRect(QRect(At, QSize(G.S, G.S)), C); break;
            case shShaped:
                // The square under the dot keeps the unlit colour, and a lit dot is a disc on it;
                // shRound instead lets the panel's background show at the corners.
                P.fillRect(QRect(At, QSize(G.S, G.S)), Off);
                if (Lit)
                    Round(At, On);
                break;
            }
        }
    }
}

void TJXLCDPanel::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
}

void TJXLCDPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, OnClick);
}

void TJXLCDPanel::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

void TJXLCDPanel::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt sends a double click in place of the second press, so the press is handled here too and
    // the following release has its match.
    mousePressEvent(Event);
}
