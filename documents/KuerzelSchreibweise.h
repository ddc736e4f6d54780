#pragma once
// The two notations of a plan or finding code: statutory codes are written in
// upper case, private codes in lower case. Four whole codes have partners of
// their own; any other code is converted letter by letter ("-" and "+" are
// partners too). Neither conversion can fail.
#include <QString>

QString KuerzelKleinschreiben(const QString& Kuerzel);
QString KuerzelGrossschreiben(const QString& Kuerzel);
