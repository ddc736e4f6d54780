#pragma once
// Code page 1252, the byte form of every outside file (ini, hand-over, dBase,
// VDDS, containers, mail). All 256 bytes decode and encode back to themselves;
// the five bytes the code page leaves undefined map to the C1 controls of the
// same value.
#include <QByteArray>
#include <QString>

QString Cp1252ToUnicode(const QByteArray& Bytes);
// A character outside the code page becomes "?"; Lossless (when given) says
// whether that happened.
QByteArray UnicodeToCp1252(const QString& Text, bool* Lossless = nullptr);
// One character: the byte, or -1 when the code page lacks it.
int Cp1252Byte(char32_t Ch);
