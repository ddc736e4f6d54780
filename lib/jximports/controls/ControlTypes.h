#pragma once
// Types every control of the libraries shares: alignment of child controls,
// mouse buttons and shift states, and the shapes of the controls' events.
#include "lib/jximports/controls/Choices.h"
#include "platform/os/Exception.h"

#include <QFlags>
#include <QRect>
#include <Qt>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class QMouseEvent;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
TShiftState ShiftStateOf(const QMouseEvent& Event);
// Qt's button of a press or release; a button the library has no name for is
// reported as the left one.
TMouseButton MouseButtonOf(Qt::MouseButton Button);

// An operation the control cannot do in its present state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A property set to a value it cannot take; the class library's text by default.
class EPropertyError : public Exception {
public:
    EPropertyError() : Exception(QStringLiteral("Ungültiger Eigenschaftswert")) {}
    using Exception::Exception;
};

// A published property written by a form: the program's form loader or the
// form designer's property editor. A value the control refuses is shown with
// the control's own message and the property keeps its value; nothing may be
// thrown into the form editor's event loop, which would end it with the
// user's unsaved work. Code that sets the property calls the throwing writer.
void WritePublished(const std::function<void()>& Write);

// A 16-bit property (Smallint) written by a form: a value outside its range is
// refused (ERangeError) instead of being cut to 16 bits.
std::int16_t CheckedSmallint(int Value);
// The same for a 16-bit unsigned property (Word).
std::uint16_t CheckedWord(int Value);

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

// The mouse of a control without press logic of its own: its events fire with
// the control's coordinates, and a left press released inside it is a click.
void FireMousePress(QWidget& Control, const QMouseEvent& Event, bool& Pressed, const TMouseEvent& OnMouseDown);
void FireMouseRelease(QWidget& Control, const QMouseEvent& Event, bool& Pressed, const TMouseEvent& OnMouseUp,
                      const TNotifyEvent& OnClick);
void FireMouseMove(QWidget& Control, const QMouseEvent& Event, const TMouseMoveEvent& OnMouseMove);

// Drag and drop between the controls (JXDrag.h does the work).
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
class TDragObject;
using TStartDragEvent = std::function<void(QObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(QObject* Sender, QObject* Target, int X, int Y)>;

// The control under a screen point (the drop target of a drag): Qt's own
// lookup, else the visible windows' geometry, for platforms that cannot say
// which window lies at a point.
QWidget* FindControlAt(QPoint Global);

// a ÷ b, or 1 when b is 0.
double Ratio(double A, double B);
// To the nearest integer, halves to the even neighbour.
int Nearest(double X);

// A container whose aligned children live in less than its whole rectangle
// (inside a frame) says so here; every other parent aligns in rect().
class TAlignHost {
public:
    virtual ~TAlignHost() = default;
    virtual QRect AlignRect() const = 0;
};

// The alignment of a child control. Setting it lays out the parent's aligned
// children again, and from then on the parent keeps them aligned when it or
// one of them changes size.
TAlign GetAlign(const QWidget* Control);
void SetAlign(QWidget* Control, TAlign Value);

// Lays out Parent's visible aligned children inside Rect in the class
// library's order: top ones from the top down, bottom ones from the bottom up,
// then left, right, and the client ones in what remains. Each takes its strip
// out of the rectangle; unaligned children stay where they are.
void AlignControls(QWidget* Parent, QRect Rect);
// Realigns Parent in its TAlignHost::AlignRect or its rect().
void Realign(QWidget* Parent);
