#include "documents/KuerzelSchreibweise.h"

namespace {

// Codes are read from the tables as Windows-1252 text: the bytes 0x94, 0x93
// and 0x87 arrive as the characters below.
struct Partner {
    QChar Kasse;
    QChar Privat;
};
constexpr Partner Partner_[] = {
    {QChar(0x201D), QChar(0x2013)},  // 0x94 <-> 0x96
    {QChar(0x201C), QChar(0x2022)},  // 0x93 <-> 0x95
    {QChar(0x2021), QChar(0x2020)},  // 0x87 <-> 0x86
    {QChar('='), QChar('#')},
};

}  // namespace

QString KuerzelKleinschreiben(const QString& Kuerzel)
{
    if (Kuerzel.size() == 1)
        for (const Partner& P : Partner_)
            if (Kuerzel[0] == P.Kasse)
                return QString(P.Privat);
    QString Ergebnis = Kuerzel;
    for (QChar& C : Ergebnis) {
        if (C >= QChar('A') && C <= QChar('Z'))
            C = QChar(C.unicode() + ('a' - 'A'));
        else if (C == QChar('-'))
            C = QChar('+');
    }
    return Ergebnis;
}

QString KuerzelGrossschreiben(const QString& Kuerzel)
{
    if (Kuerzel.size() == 1)
        for (const Partner& P : Partner_)
            if (Kuerzel[0] == P.Privat)
                return QString(P.Kasse);
    QString Ergebnis = Kuerzel;
    for (QChar& C : Ergebnis) {
        if (C >= QChar('a') && C <= QChar('z'))
            C = QChar(C.unicode() - ('a' - 'A'));
        else if (C == QChar('+'))
            C = QChar('-');
    }
    return Ergebnis;
}
