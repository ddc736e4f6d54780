#pragma once
// Horizontal alignment of a text, as fields and labels publish it. Registered
// with Qt's meta-object system, so that the form designer offers the values
// by name; the names stay usable without the namespace.
#include <QObject>

namespace TextAlignment {
Q_NAMESPACE
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
}  // namespace TextAlignment

using TextAlignment::TAlignment;
using enum TextAlignment::TAlignment;
