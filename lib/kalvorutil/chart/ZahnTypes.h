#pragma once
// The vocabulary every chart unit shares: FDI tooth numbers, the events and
// enumerations of the charts' published interfaces and their exception.
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/Exception.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QObject;

// 11 ... 18, 21 ... 28, 31 ... 38, 41 ... 48; index 1 to 32 (index 0 unused).
extern const std::array<std::uint8_t, 33> czaehne;

// Membership in the four FDI ranges; 19, 20, 29 and the like are no teeth.
bool IstZahnNr(int Zahn);

using TZahnClickEvent = std::function<void(QObject* Sender, int Zahn, QRect& Position, TShiftState Shift)>;

enum TDrawMode { dmNone, dmClear, dmOverride, dmMerge };
enum TModellType { mtNone, mtOK, mtUK };

class EZahnSchemaError : public Exception {
public:
    using Exception::Exception;
};

// The texts the charts raise EZahnSchemaError with (and the layout file's
// messages); a line break is a carriage return.
namespace ZahnSchemaText {
QString ZahnNrUngueltig(int Zahn);
QString ModellZahnNrUngueltig(int Zahn);
QString QuadrantZahnNrUngueltig(int Zahn);
// Setting the current tooth or jaw.
QString AktuelleZahnNrUngueltig(int Zahn);
// Drawing a tooth without a picture.
QString BitmapNichtAssigned();
// Drawing a rectangle or a jaw without a picture.
QString BitmapNichtZugewiesen();
QString HintergrundbildNichtGefunden(const QString& Datei);
QString DatenbankParameterFehlen();
QString NichtGefunden(const QString& Datei);
QString AnsichtNichtGesetzt();
// The layout file: missing (a message, not an exception), damaged.
QString DateiNichtVorhanden(const QString& Datei);
QString DateiBeschaedigt(const QString& Datei);
// A rectangle that does not fit the layout file's 16-bit fields.
QString RechteckAusserhalb(int Zahn);
// What the form designer shows as the chart picture: "[" + the table with
// ".BMP" + "]", or "[Bitmap]" while no table is set.
QString ZahnkranzWert(const QString& TableName);
}  // namespace ZahnSchemaText
