/*
 * Converts plan and finding codes between their upper-case and lower-case notation, turns DS-WIN
 * special bytes into letters, adds or cuts position suffixes and formats a code for messages. The
 * functions keep no state; the suffix rule reads neighbouring cells through the callback it is
 * handed. Both suffix functions test a code through KuerzelGrossschreiben, so the two notations
 * follow the same rules, while the result keeps the caller's own spelling.
 */
#include "documents/KuerzelSchreibweise.h"

#include "platform/os/Cp1252.h"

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
    // The partner table counts for a code of one character alone: "=" becomes "#", but "=K" goes
    // letter by letter and keeps its "=".
    if (Kuerzel.size() == 1)
        for (const Partner& P : Partner_)
            if (Kuerzel[0] == P.Kasse)
                return QString(P.Privat);
    QString Ergebnis = Kuerzel;
    for (QChar& C : Ergebnis) {
        // Just the ASCII letters move, so umlauts and digits stay as they are: "K3-" becomes
        // "k3+".
        if (C >= QChar('A') && C <= QChar('Z'))
            C = QChar(C.unicode() + ('a' - 'A'));
        else if (C == QChar('-'))
            C = QChar('+');
    }
    return Ergebnis;
}

QString KuerzelGrossschreiben(const QString& Kuerzel)
{
    // A single character already in its Kasse form finds no Privat match here and falls through
    // the loop below unchanged.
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

namespace {

// The code-page byte of a character; a character the code page lacks keeps
// its own value, so it never matches a special byte.
int Byte(QChar C)
{
    const int B = Cp1252Byte(C.unicode());
    return B < 0 ? C.unicode() : B;
}

bool IstEinerVon(QChar C, const char* Zeichen)
{
    for (const char* Z = Zeichen; *Z; ++Z)
        if (C == QLatin1Char(*Z))
            return true;
    return false;
}

}  // namespace

QString DsWinSonderzeichenWandeln(const QString& Kuerzel)
{
    if (Kuerzel.size() != 2)
        return Kuerzel;
    static const struct {
        int Byte;
        char Buchstabe;
    } Erste[] = {{0xA0, 'i'}, {0xA1, 'y'}, {0xA2, 'k'}, {0xA3, 'F'}, {0xA8, 'v'}, {0xA9, 'c'}, {0xAA, 'm'}};
    for (const auto& E : Erste) {
        if (Byte(Kuerzel[0]) != E.Byte)
            continue;
        QString Ergebnis(QLatin1Char(E.Buchstabe));
        // 0xA6 lies 2 above 0xA4 and gives "3", so the bytes 0xA2 0xA6 become "k3". A second byte
        // outside the range is dropped and the letter stands alone.
        const int Zweites = Byte(Kuerzel[1]);
        if (Zweites >= 0xA4 && Zweites <= 0xA7)
            Ergebnis += QChar('1' + (Zweites - 0xA4));
        return Ergebnis;
    }
    return Kuerzel;
}

QString VorzeichenEntfernen(const QString& Kuerzel)
{
    if (Kuerzel.size() < 2)
        return Kuerzel;
    // One "-" anywhere rules out "+", so "+K-" becomes "+K". The end is tested before the start
    // and one sign at most goes: "-K-" becomes "-K".
    const QChar Zeichen = Kuerzel.contains(QLatin1Char('-')) ? QChar('-') : QChar('+');
    if (Kuerzel.endsWith(Zeichen))
        return Kuerzel.chopped(1);
    if (Kuerzel.startsWith(Zeichen))
        return Kuerzel.mid(1);
    return Kuerzel;
}

QString DsWinKuerzelErgaenzen(bool ModusDsWin, const TUebergabeWert& Wert, const QString& Abschnitt,
                              const QString& Kuerzel, int Quadrant, int Zahn, int Reihe)
{
    if (!ModusDsWin || Kuerzel.isEmpty())
        return Kuerzel;
    // The key is quadrant, tooth and row written together: quadrant 1, tooth 6, row 2 reads "162".
    auto Lesen = [&](int Z, int R) { return Wert(Abschnitt, QStringLiteral("%1%2%3").arg(Quadrant).arg(Z).arg(R)); };
    const QChar Erstes = KuerzelGrossschreiben(Kuerzel)[0];
    if (IstEinerVon(Erstes, "HL")) {
        if (Quadrant < 1 || Quadrant > 4)
            return Kuerzel;
        // A clasp points at the gap: distal when the tooth behind it is replaced.
        const bool Distal = Zahn < 8 && KuerzelGrossschreiben(Lesen(Zahn + 1, Reihe)) == QStringLiteral("E");
        // "H" on tooth 5 becomes "H2D" when tooth 6 in the same row holds "E" or "e", otherwise
        // "H2M". Tooth 8 has no tooth behind it and takes "M".
        return Kuerzel + (Zahn <= 3 ? QStringLiteral("1") : QStringLiteral("2")) +
               (Distal ? QStringLiteral("D") : QStringLiteral("M"));
    }
    if (IstEinerVon(Erstes, "NO")) {
        const bool Rechts = Quadrant == 1 || Quadrant == 4;
        // The two rows get opposite suffixes: in quadrant 1 the second row takes "M" and the first
        // "D". The first row stays bare while the second is empty.
        if (Reihe > 1)
            return Kuerzel + (Rechts ? QStringLiteral("M") : QStringLiteral("D"));
        if (!Lesen(Zahn, 2).isEmpty())
            return Kuerzel + (Rechts ? QStringLiteral("D") : QStringLiteral("M"));
        return Kuerzel;
    }
    return Kuerzel;
}

QString DsWinKuerzelKuerzen(bool ModusDsWin, const QString& Kuerzel, bool Befund)
{
    if (!ModusDsWin || Kuerzel.size() != 2)
        return Kuerzel;
    const QString Gross = KuerzelGrossschreiben(Kuerzel);
    if (!IstEinerVon(Gross[0], "HLNO") || !IstEinerVon(Gross[1], "DM"))
        return Kuerzel;
    if (Befund && Gross == QStringLiteral("HM"))
        return Kuerzel;
    // The cut is made on the code as given, so "nd" gives "n"; the upper-case copy serves the
    // tests.
    return Kuerzel.left(1);
}

QString KuerzelAnzeige(const QString& Kuerzel)
{
    QString Text = Kuerzel + QStringLiteral(" [");
    // "K-" shows as "K- [#75#45]"; an empty code leaves the brackets empty.
    for (QChar C : Kuerzel)
        Text += QLatin1Char('#') + QString::number(Byte(C));
    return Text + QLatin1Char(']');
}
