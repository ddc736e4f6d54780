#pragma once
// The choice lists of the library's small controls as the form designer
// offers them by name; each control converts to its own type.
#include <QObject>

namespace UtilChoices {
Q_NAMESPACE
enum class TTextStyle { tsNone, tsRaised, tsLowered };
Q_ENUM_NS(TTextStyle)
enum class StyleType { st95None, st95Lowered, st95Raised };
Q_ENUM_NS(StyleType)
enum class TOrientation { toHoriz, toVert };
Q_ENUM_NS(TOrientation)
enum class ISDNButtonType { Dial, Disconnect, Abort };
Q_ENUM_NS(ISDNButtonType)
enum class TAnsicht { gaFront, gaRechts, gaLinks, gaOK, gaUK, gaOKFrei, gaUKFrei };
Q_ENUM_NS(TAnsicht)
enum class TEdgeStyle { esNone, esRaised, esLowered };
Q_ENUM_NS(TEdgeStyle)
enum class TJXBBAlignment { baHorizontal, baVertikal };
Q_ENUM_NS(TJXBBAlignment)
enum class TPageFormat { pf_A4, pf_A5 };
Q_ENUM_NS(TPageFormat)
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)
}  // namespace UtilChoices
