#pragma once
// Small window-less controls that imitate electronic parts: a lamp, a lamp
// showing a field, a lever switch, a seven-segment digit, and a character LCD
// module of dot-matrix cells.
//
// Lamp, switch and digit are drawn from pictures whose olive pixels are
// background and whose maroon pixels are the lit parts; both are recoloured at
// paint time. Each of them keeps its picture's size: setting the bounds moves
// it, never resizes it.
#include "lib/jximports/controls/IntervalTimer.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/FormReference.h"
#include "lib/jximports/controls/JXCControl.h"
#include "lib/jximports/controls/JXDrag.h"

#include "platform/engine/TDataSource.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

// Dark shades (off) at 0 to 4, bright shades (on) at 5 to 9: a lamp of colour
// c shows entry c when off and c + 5 when on.
constexpr std::array<TColor, 10> TJXECColors{
    RGBColor(128, 0, 0), RGBColor(0, 128, 0), RGBColor(128, 128, 0), RGBColor(0, 0, 128),
    RGBColor(128, 128, 128), RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(255, 255, 0),
    RGBColor(0, 0, 255), RGBColor(255, 255, 255)};
constexpr TColor LedShade(TJXLedColor Color, bool Bright) { return TJXECColors[Color + (Bright ? 5 : 0)]; }

using TJXSegStatus = uint8_t;  // 0 .. 15

// The picture of that name, without regard to case: "TJXLEDBMP", "TJXSW0BMP",
// "TJXSWMBMP", "TJXSW1BMP", "TJXSEGBMP". A null image for any other name.
QImage ElectronicPicture(const QString& Name);
// The pixels that mark background and lit parts in those pictures.
constexpr TColor PictureBackground = clOlive;
constexpr TColor PictureLit = clMaroon;

// The colour a window-less control shows of its parent: the parent control's
// Color (followed up while it takes its parent's), else the parent's
// background; without a parent the button face.
QColor ParentBrushColor(const QWidget& Control);

// The shared body of lamp, switch and digit: the picture's fixed size, the
// mouse events and drag support, no focus.
class TJXPictureControl : public QWidget {
    Q_OBJECT
public:
    // Only the position changes; the size stays the picture's.
    void SetBounds(int Left, int Top, int Width, int Height);

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    TDragSupport Drag{this};
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    TJXPictureControl(QWidget* Parent, QSize PictureSize);

    // The picture with its background in the parent's colour.
    QImage OnParent(const QImage& Picture) const;
    // Replaces the lit pixels of Image inside Area by Color.
    static void Light(QImage& Image, const QRect& Area, const QColor& Color);
    QColor Shade(TJXLedColor Color, bool Bright) const;

    virtual void MouseDown(TMouseButton Button);
    virtual void MouseUp(TMouseButton Button);
    virtual void Click();

    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    QSize FPictureSize;
    bool FPressed = false;
};

// A round indicator lamp: off, on, flashing a number of times, or lit (or
// darkened) for one interval.
class TJXLed : public TJXPictureControl {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(int Loops READ Loops WRITE SetLoops)
    Q_PROPERTY(JXChoices::TJXLedColor Color READ Color WRITE SetColor)
    Q_PROPERTY(JXChoices::TJXLedLogic Logic READ Logic WRITE SetLogic)
    Q_PROPERTY(JXChoices::TJXLedStatus Status READ Status WRITE SetStatus)
    // The lamp's own: a disabled lamp shows dark and does not blink.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabledTime)
public:
    explicit TJXLed(QWidget* Parent = nullptr);

    static QRect LampRect() { return QRect(QPoint(4, 4), QPoint(11, 11)); }

    TJXLedColor Color() const { return FColor; }
    void SetColor(TJXLedColor Value);
    TJXLedLogic Logic() const { return FLogic; }
    void SetLogic(TJXLedLogic Value);
    TJXLedStatus Status() const { return FStatus; }
    void SetStatus(TJXLedStatus Value);
    uint16_t Interval() const { return FInterval; }
    void SetInterval(uint16_t Value);
    uint16_t Loops() const { return FLoops; }
    void SetLoops(uint16_t Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabledTime(bool Value);
    // True exactly when the lamp is on, inverted for negative logic.
    bool GetBool() const;
    void SetBool(bool Value);

    // Whether the lamp is lit now (a flashing lamp changes it on every tick).
    bool Lit() const { return FLit; }
    bool TimerRunning() const { return FTimer.isActive(); }
    // The timer's handler, one tick of a blink or the end of a pulse.
    void TimerTimer();

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void Changed();

    TIntervalTimer FTimer;
    QImage FPicture;
    bool FLit = false;
    bool FStartLit = false;
    uint16_t FLoopsLeft = 0;
    TJXLedColor FColor = lcRed;
    TJXLedLogic FLogic = llPositive;
    TJXLedStatus FStatus = ldOff;
    uint16_t FInterval = 1000;
    uint16_t FLoops = 0;
    bool FEnabled = true;
};

enum TJXFieldState { fsOff, fsOn, fsUndetermined };

// A lamp that shows a field: on, off or undetermined.
class TJXDBLed : public TJXPictureControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString ValueOn READ ValueOn WRITE SetValueOn)
    Q_PROPERTY(QString ValueOff READ ValueOff WRITE SetValueOff)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(JXChoices::TJXLedColor Color READ Color WRITE SetColor)
    Q_PROPERTY(JXChoices::TJXLedLogic Logic READ Logic WRITE SetLogic)
public:
    explicit TJXDBLed(QWidget* Parent = nullptr);
    ~TJXDBLed() override;

    TJXLedColor Color() const { return FColor; }
    void SetColor(TJXLedColor Value);
    TJXLedLogic Logic() const { return FLogic; }
    void SetLogic(TJXLedLogic Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    // ";"-separated texts that read as on and as off, compared without case.
    QString ValueOn() const { return FValueOn; }
    void SetValueOn(const QString& Value);
    QString ValueOff() const { return FValueOff; }
    void SetValueOff(const QString& Value);

    TField* GetField() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }
    // The field's state as the lamp shows it.
    TJXFieldState FieldState() const;
    // Whether the lamp shows its bright shade.
    bool ShowsOn() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FPicture;
    TJXLedColor FColor = lcRed;
    TJXLedLogic FLogic = llPositive;
    bool FAllowGrayed = false;
    TFieldDataLink FDataLink;
    QString FValueOn = QStringLiteral("True");
    QString FValueOff = QStringLiteral("False");
};

// A lever with two or three positions, or a push button, optionally shown in
// two lamps.
class TJXSwitch : public TJXPictureControl {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXLedColor Color READ Color WRITE SetColor)
    Q_PROPERTY(JXChoices::TJXSwiLogic Logic READ Logic WRITE SetLogic)
    Q_PROPERTY(JXChoices::TJXSwiStatus Status READ Status WRITE SetStatus)
    Q_PROPERTY(JXChoices::TJXSwiType SwitchType READ SwitchType WRITE SetSwitchType)
    // The lamps that show the status, by their names on the form.
    Q_PROPERTY(QString StatusLed READ StatusLedName WRITE SetStatusLedName)
    Q_PROPERTY(QString StatusMid READ StatusMidName WRITE SetStatusMidName)
public:
    explicit TJXSwitch(QWidget* Parent = nullptr);

    // The knob's place in the picture of each status.
    static QRect KnobRect(TJXSwiStatus Status);

    TJXLedColor Color() const { return FColor; }
    void SetColor(TJXLedColor Value);
    TJXSwiLogic Logic() const { return FLogic; }
    void SetLogic(TJXSwiLogic Value);
    TJXSwiStatus Status() const { return FStatus; }
    void SetStatus(TJXSwiStatus Value);
    TJXSwiType SwitchType() const { return FSwitchType; }
    void SetSwitchType(TJXSwiType Value) { FSwitchType = Value; }
    // Not owned; cleared when the lamp is destroyed.
    TJXLed* StatusLed() const { return FStatusLed; }
    void SetStatusLed(TJXLed* Value);
    TJXLed* StatusMid() const { return FStatusMid; }
    void SetStatusMid(TJXLed* Value);
    QString StatusLedName() const { return FStatusLedRef.Name(FStatusLed); }
    void SetStatusLedName(const QString& Name) { FStatusLedRef.SetName(*this, Name, AssignStatusLed()); }
    QString StatusMidName() const { return FStatusMidRef.Name(FStatusMid); }
    void SetStatusMidName(const QString& Name) { FStatusMidRef.SetName(*this, Name, AssignStatusMid()); }
    bool GetBool() const;
    void SetBool(bool Value);

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void MouseDown(TMouseButton Button) override;
    void MouseUp(TMouseButton Button) override;
    void Click() override;
    bool event(QEvent* Event) override;

private:
    TFormReference FStatusLedRef, FStatusMidRef;
    TFormReference::TAssign AssignStatusLed();
    TFormReference::TAssign AssignStatusMid();
    std::array<QImage, 3> FPictures;
    TJXSwiStatus FPrevious = swOff;
    QPointer<TJXLed> FStatusLed;
    QPointer<TJXLed> FStatusMid;
    TJXLedColor FColor = lcRed;
    TJXSwiLogic FLogic = slPositive;
    TJXSwiStatus FStatus = swOff;
    TJXSwiType FSwitchType = stEvent;
};

// The elements of a seven-segment digit, as bits: a (top) = 1, b, c, d, e, f,
// g (middle) = 64.
enum TJXSegElement { seA, seB, seC, seD, seE, seF, seG, sePoint };

// One seven-segment digit with decimal point, showing 0 to 15.
class TJXSegment : public TJXPictureControl {
    Q_OBJECT
    Q_PROPERTY(bool PointOn READ PointOn WRITE SetPointOn)
    Q_PROPERTY(bool PointVisible READ PointVisible WRITE SetPointVis)
    Q_PROPERTY(JXChoices::TJXEdgeBorders Borders READ Borders WRITE SetBorders)
    Q_PROPERTY(JXChoices::TJXLedColor Color READ Color WRITE SetColor)
    Q_PROPERTY(JXChoices::TJXSegEmulation Emulation READ Emulation WRITE SetEmulation)
    Q_PROPERTY(int Status READ Status WRITE SetStatus)
    // The digit's own: a disabled digit shows dark.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabledTime)
public:
    explicit TJXSegment(QWidget* Parent = nullptr);

    static QRect ElementRect(TJXSegElement Element);
    // The elements a to g that light for Status in Emulation, as bit 0 (a) to 6 (g).
    static uint8_t LitElements(TJXSegEmulation Emulation, TJXSegStatus Status);

    TJXEdgeBorders Borders() const { return FBorders; }
    void SetBorders(TJXEdgeBorders Value);
    TJXLedColor Color() const { return FColor; }
    void SetColor(TJXLedColor Value);
    TJXSegEmulation Emulation() const { return FEmulation; }
    void SetEmulation(TJXSegEmulation Value);
    TJXSegStatus Status() const { return FStatus; }
    // Repaints even when the value is unchanged.
    void SetStatus(TJXSegStatus Value);
    bool PointOn() const { return FPointOn; }
    void SetPointOn(bool Value);
    bool PointVisible() const { return FPointVisible; }
    void SetPointVis(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabledTime(bool Value);

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FPicture;
    TJXEdgeBorders FBorders = ebAll;
    TJXLedColor FColor = lcGreen;
    TJXSegEmulation FEmulation = emHEX;
    TJXSegStatus FStatus = 0;
    bool FPointOn = false;
    bool FPointVisible = true;
    bool FEnabled = true;
};

// ---- dot-matrix LCD panel -------------------------------------------------------


constexpr std::array<int, 4> LCDMatrixRows{7, 8, 9, 12};
constexpr std::array<int, 4> LCDMatrixColumns{5, 5, 7, 9};

// The panel's settings that decide its geometry.
struct TJXLCDLayout {
    TJXLCDMatrix Matrix = mt05x07;
    TJXLCDSize Size = px01x01;
    int PixelSpace = 1;
    int PixelCharSpace = 2;
    int PixelLineSpace = 2;
    int BorderSpace = 2;
    int PixelChars = 12;
    int PixelLines = 1;
};

// What the settings give, in pixels: dot edge, dot pitch, cell width, line
// height, the ring of frame and border space, and the size the panel takes.
// Sizes that would come out negative are 0.
struct TJXLCDGeometry {
    int S, P, CW, LH, R;
    int NaturalWidth, NaturalHeight;
};
TJXLCDGeometry LCDGeometry(const TJXLCDLayout& Layout);
// The cells per line and the lines that fit a panel of that size (never below 0).
int LCDCharsFor(const TJXLCDLayout& Layout, int Width);
int LCDLinesFor(const TJXLCDLayout& Layout, int Height);
// The glyph's dots for a character; a blank for codes outside 32 .. 126.
const uint8_t* LCDGlyph(TJXLCDMatrix Matrix, QChar Character);

class TJXLCDPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(QColor ColorOnPixel READ ColorOnPixelAsColor WRITE SetColorOnPixelAsColor)
    JX_COLOR_PROPERTY(ColorOnPixel, SetColorOnPixel)
    Q_PROPERTY(QColor ColorOffPixel READ ColorOffPixelAsColor WRITE SetColorOffPixelAsColor)
    JX_COLOR_PROPERTY(ColorOffPixel, SetColorOffPixel)
    Q_PROPERTY(int BorderSpace READ BorderSpace WRITE SetBorderSpace)
    Q_PROPERTY(int PixelChars READ PixelChars WRITE SetPixelChars)
    Q_PROPERTY(int PixelCharSpace READ PixelCharSpace WRITE SetPixelCharSpace)
    Q_PROPERTY(int PixelLines READ PixelLines WRITE SetPixelLines)
    Q_PROPERTY(int PixelLineSpace READ PixelLineSpace WRITE SetPixelLineSpace)
    Q_PROPERTY(int PixelSpace READ PixelSpace WRITE SetPixelSpace)
    Q_PROPERTY(JXChoices::TJXLCDBorder BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(JXChoices::TJXLCDMatrix PixelMatrix READ PixelMatrix WRITE SetPixMatrix)
    Q_PROPERTY(JXChoices::TJXLCDShape PixelShape READ PixelShape WRITE SetPixShape)
    Q_PROPERTY(JXChoices::TJXLCDSize PixelSize READ PixelSize WRITE SetPixSize)
public:
    explicit TJXLCDPanel(QWidget* Parent = nullptr);

    // Derives the cell and line counts from the new size, then moves and sizes.
    void SetBounds(int Left, int Top, int Width, int Height);

    QString Caption() const { return FCaption; }
    // A carriage return becomes "|" and every other character below 32 is dropped.
    void SetCaption(const QString& Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { SetColor(1, Value); }
    TColor ColorOnPixel() const { return FColorOnPixel; }
    void SetColorOnPixel(TColor Value) { SetColor(2, Value); }
    TColor ColorOffPixel() const { return FColorOffPixel; }
    void SetColorOffPixel(TColor Value) { SetColor(3, Value); }
    // 1 BorderColor, 2 ColorOnPixel, 3 ColorOffPixel.
    void SetColor(int Index, TColor Value);
    uint16_t BorderSpace() const { return uint16_t(FLayout.BorderSpace); }
    uint16_t PixelChars() const { return uint16_t(FLayout.PixelChars); }
    uint16_t PixelCharSpace() const { return uint16_t(FLayout.PixelCharSpace); }
    uint16_t PixelLines() const { return uint16_t(FLayout.PixelLines); }
    uint16_t PixelLineSpace() const { return uint16_t(FLayout.PixelLineSpace); }
    uint16_t PixelSpace() const { return uint16_t(FLayout.PixelSpace); }
    // 1 BorderSpace, 2 PixelChars, 3 PixelCharSpace, 4 PixelLines,
    // 5 PixelLineSpace, 6 PixelSpace; 0 is taken as 1.
    void SetWord(int Index, uint16_t Value);
    void SetBorderSpace(uint16_t Value) { SetWord(1, Value); }
    void SetPixelChars(uint16_t Value) { SetWord(2, Value); }
    void SetPixelCharSpace(uint16_t Value) { SetWord(3, Value); }
    void SetPixelLines(uint16_t Value) { SetWord(4, Value); }
    void SetPixelLineSpace(uint16_t Value) { SetWord(5, Value); }
    void SetPixelSpace(uint16_t Value) { SetWord(6, Value); }
    TJXLCDBorder BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TJXLCDBorder Value);
    TJXLCDMatrix PixelMatrix() const { return FLayout.Matrix; }
    void SetPixMatrix(TJXLCDMatrix Value);
    TJXLCDShape PixelShape() const { return FPixelShape; }
    void SetPixShape(TJXLCDShape Value);
    TJXLCDSize PixelSize() const { return FLayout.Size; }
    // px01x01 also makes the dots square.
    void SetPixSize(TJXLCDSize Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);

    const TJXLCDLayout& Layout() const { return FLayout; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    TDragSupport Drag{this};
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void CountFromSize(QSize Size);
    void SnapToNaturalSize();
    QImage DrawPanel() const;
    void DrawFrame(QPainter& P, QRect& Area) const;
    void DrawText(QPainter& P, QPoint Origin) const;
    void DrawGlyph(QPainter& P, QPoint Origin, const uint8_t* Dots) const;

    QString FCaption;
    TColor FBorderColor = clBlack;
    TColor FColorOnPixel = RGBColor(96, 255, 96);
    TColor FColorOffPixel = RGBColor(0, 96, 0);
    TJXLCDBorder FBorderStyle = TJXLCDBorder::bsLowered;
    TJXLCDShape FPixelShape = shSquare;
    TJXLCDLayout FLayout;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FPressed = false;
    // The size the counts were last derived from or snapped to; a resize to
    // any other size (a layout, the parent's alignment) derives them again.
    QSize FCountedSize;
};
