/*
 * Pins down how tooth codes change their spelling on the way between programs, using small tables
 * of input and expected output. The first tests turn statutory codes into private ones and back,
 * by text and then byte by byte. The later ones cover the rules for DsWin: special byte pairs,
 * signs at the ends, suffixes added from neighbouring teeth and taken off again, and the text
 * shown to the user. Code page bytes are turned into Unicode before a conversion sees them, so
 * expectations built from bytes depend on the Cp1252 functions as well.
 */
#include "documents/KuerzelSchreibweise.h"

#include <gtest/gtest.h>

#include "platform/os/Cp1252.h"
#include "tests/support/QtPrint.h"

#include <QMap>

namespace {
// Decodes as UTF-8, so a literal with umlauts arrives as whole characters and not as single bytes.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}
}  // namespace

// Statutory and private notation are partners both ways; the special codes
// only when they stand alone.
TEST(KuerzelSchreibweiseTest, StatutoryAndPrivateCodesArePartners)
{
    struct Fall {
        QString Kasse;
        QString Privat;
    };
    const Fall Faelle[] = {
        {QStringLiteral("KBP"), QStringLiteral("kbp")},
        {QStringLiteral("E"), QStringLiteral("e")},
        {QStringLiteral("-"), QStringLiteral("+")},
        {QStringLiteral("-K1"), QStringLiteral("+k1")},
        {QStringLiteral("="), QStringLiteral("#")},
        {QString(QChar(0x201D)), QString(QChar(0x2013))},
        {QString(QChar(0x201C)), QString(QChar(0x2022))},
        {QString(QChar(0x2021)), QString(QChar(0x2020))},
        {QString(), QString()},
    };
    // Each pair is checked in both directions, so an entry may only be added if it is reversible.
    // "-K1" shows that a leading sign changes together with the letters, while "=" has a partner
    // only as a whole code.
    for (const Fall& F : Faelle) {
        EXPECT_EQ(KuerzelKleinschreiben(F.Kasse), F.Privat) << F.Kasse.toStdString();
        EXPECT_EQ(KuerzelGrossschreiben(F.Privat), F.Kasse) << F.Privat.toStdString();
    }
}

// In "K=" the letter is folded but "=" stays, because it is not the whole code. Umlauts have no
// partner: only A to Z and a to z change case.
TEST(KuerzelSchreibweiseTest, SpecialCodesInsideLongerCodesAndOtherCharactersStay)
{
    EXPECT_EQ(KuerzelKleinschreiben(QStringLiteral("K=")), QStringLiteral("k="));
    EXPECT_EQ(KuerzelGrossschreiben(QStringLiteral("k#")), QStringLiteral("K#"));
    EXPECT_EQ(KuerzelKleinschreiben(QStringLiteral("Ä1)(")), QStringLiteral("Ä1)("));
    EXPECT_EQ(KuerzelGrossschreiben(QStringLiteral("ä")), QStringLiteral("ä"));
    // Already in the target notation: unchanged.
    EXPECT_EQ(KuerzelKleinschreiben(QStringLiteral("kw")), QStringLiteral("kw"));
    EXPECT_EQ(KuerzelGrossschreiben(QStringLiteral("KW")), QStringLiteral("KW"));
}

namespace {

QString Zeichen(int Byte)
{
    return Cp1252ToUnicode(QByteArray(1, char(Byte)));
}

// Builds a code from raw code page values, e.g. {0xA2, 0xA5}, which could not be written as a
// UTF-8 literal.
QString Bytes(std::initializer_list<int> Werte)
{
    QByteArray B;
    for (int W : Werte)
        B += char(W);
    return Cp1252ToUnicode(B);
}

}  // namespace

// Every single byte of the code page goes through both conversions; only
// the letters, the two signs and the four whole-code partners change.
TEST(KuerzelSchreibweiseTest, EverySingleByteChangesOnlyWhenItHasAPartner)
{
    // Expected partner per byte. A byte without an entry stands for itself through value(B, B)
    // below.
    QMap<int, int> Klein, Gross;
    // Upper and lower case lie 32 apart: "K" is 75, "k" is 107.
    for (int B = 'A'; B <= 'Z'; ++B) {
        Klein[B] = B + 32;
        Gross[B + 32] = B;
    }
    for (auto [Kasse, Privat] : {std::pair{0x94, 0x96}, {0x93, 0x95}, {0x87, 0x86}, {int('='), int('#')}, {int('-'), int('+')}}) {
        Klein[Kasse] = Privat;
        Gross[Privat] = Kasse;
    }
    // The result is compared as a byte, so all 256 values must also survive the way to Unicode and
    // back; a gap in the code page table would fail here too.
    for (int B = 0; B < 256; ++B) {
        SCOPED_TRACE(B);
        const QString C = Zeichen(B);
        EXPECT_EQ(UnicodeToCp1252(KuerzelKleinschreiben(C)), QByteArray(1, char(Klein.value(B, B))));
        EXPECT_EQ(UnicodeToCp1252(KuerzelGrossschreiben(C)), QByteArray(1, char(Gross.value(B, B))));
    }
}

// The first byte selects a letter, the second a digit or, as "x", none. 0xA2 0xA5 becomes "k2",
// since 0xA5 - 0xA3 is 2; 0xA2 "x" becomes just "k".
TEST(KuerzelSchreibweiseTest, SpecialBytesOfDsWinBecomeLettersAndDigits)
{
    const QMap<int, QString> Buchstabe = {{0xA0, S("i")}, {0xA1, S("y")}, {0xA2, S("k")}, {0xA3, S("F")},
                                          {0xA8, S("v")}, {0xA9, S("c")}, {0xAA, S("m")}};
    // The range includes 0xA4 to 0xA7, which have no letter as first byte; such a pair must come
    // back untouched.
    for (int Erstes = 0xA0; Erstes <= 0xAA; ++Erstes) {
        for (int Zweites : {0xA4, 0xA5, 0xA6, 0xA7, int('x')}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(Erstes, 0, 16).arg(Zweites, 0, 16).toStdString());
            const QString Code = Bytes({Erstes, Zweites});
            const QString Erwartet = !Buchstabe.contains(Erstes) ? Code
                                     : Zweites == 'x'            ? Buchstabe[Erstes]
                                                                 : Buchstabe[Erstes] + QString::number(Zweites - 0xA3);
            EXPECT_EQ(DsWinSonderzeichenWandeln(Code), Erwartet);
        }
    }
    // Only codes of exactly two bytes.
    EXPECT_EQ(DsWinSonderzeichenWandeln(Bytes({0xA2})), Bytes({0xA2}));
    EXPECT_EQ(DsWinSonderzeichenWandeln(Bytes({0xA2, 0xA5, 0xA5})), Bytes({0xA2, 0xA5, 0xA5}));
    EXPECT_EQ(DsWinSonderzeichenWandeln(S("KM")), S("KM"));
}

TEST(KuerzelSchreibweiseTest, SignsAreTakenOffAtEitherEnd)
{
    // At most one sign goes per call, so "--" leaves "-", and a code that is nothing but one sign
    // is kept. With both signs present only "-" is removed: "+K-" gives "+K".
    const std::pair<const char*, const char*> Faelle[] = {
        {"K-", "K"}, {"-K", "K"}, {"K+", "K"}, {"+k", "k"}, {"-", "-"}, {"+", "+"}, {"--", "-"},
        {"K-B", "K-B"},  // a sign inside stays
        {"-K+", "K+"},   // "-" decides which sign is looked at
        {"+K-", "+K"},  {"KBP", "KBP"}, {"", ""},
    };
    for (const auto& [Code, Erwartet] : Faelle)
        EXPECT_EQ(VorzeichenEntfernen(S(Code)), S(Erwartet)) << Code;
}

// "H" and "L" get their position from the tooth and the neighbour behind it,
// "N" and "O" from the row and whether the tooth has a second row.
TEST(KuerzelSchreibweiseTest, DsWinCodesAreCompletedFromTheirNeighbours)
{
    QMap<QString, QString> Datei;
    // Reads the map by reference, so codes entered later are seen at once. A missing key yields an
    // empty text, meaning no code at that place. Keys look like "KASSENPLANUNG/141": section,
    // quadrant, tooth, row.
    const TUebergabeWert Wert = [&Datei](const QString& A, const QString& K) { return Datei.value(A + S("/") + K); };
    auto Ergaenzen = [&](const char* Code, int Q, int Z, int R, bool DsWin = true) {
        return DsWinKuerzelErgaenzen(DsWin, Wert, S("KASSENPLANUNG"), S(Code), Q, Z, R);
    };
    for (int Q = 1; Q <= 4; ++Q) {
        SCOPED_TRACE(Q);
        Datei.clear();
        // Tooth 3 gives the digit 1, tooth 4 and those behind it tested here give 2. The letter is
        // "M" as long as the tooth behind has no code, and also on tooth 8, which has none behind
        // it.
        EXPECT_EQ(Ergaenzen("H", Q, 3, 1), S("H1M"));
        EXPECT_EQ(Ergaenzen("l", Q, 4, 1), S("l2M"));
        EXPECT_EQ(Ergaenzen("H", Q, 8, 1), S("H2M"));
        Datei[QStringLiteral("KASSENPLANUNG/%1%2%3").arg(Q).arg(4).arg(1)] = S("e");
        Datei[QStringLiteral("KASSENPLANUNG/%1%2%3").arg(Q).arg(8).arg(1)] = S("E");
        EXPECT_EQ(Ergaenzen("H", Q, 3, 1), S("H1D"));
        EXPECT_EQ(Ergaenzen("L", Q, 7, 1), S("L2D"));
        EXPECT_EQ(Ergaenzen("H", Q, 3, 2), S("H1M"));  // the neighbour's other row
        // The neighbour in another section does not count.
        EXPECT_EQ(DsWinKuerzelErgaenzen(true, Wert, S("PLANUNG"), S("H"), Q, 3, 1), S("H1M"));

        // The suffix is mirrored between quadrants 1 and 4 and quadrants 2 and 3. Rows 2 and 3 get
        // one letter, row 1 the opposite one, and row 1 gets it only once row 2 of the same tooth
        // is filled.
        const bool Rechts = Q == 1 || Q == 4;
        EXPECT_EQ(Ergaenzen("N", Q, 5, 1), S("N"));
        EXPECT_EQ(Ergaenzen("O", Q, 5, 2), Rechts ? S("OM") : S("OD"));
        EXPECT_EQ(Ergaenzen("n", Q, 5, 3), Rechts ? S("nM") : S("nD"));
        Datei[QStringLiteral("KASSENPLANUNG/%1%2%3").arg(Q).arg(5).arg(2)] = S("K");
        EXPECT_EQ(Ergaenzen("O", Q, 5, 1), Rechts ? S("OD") : S("OM"));

        EXPECT_EQ(Ergaenzen("K", Q, 5, 1), S("K"));
        EXPECT_EQ(Ergaenzen("H", Q, 3, 1, false), S("H"));
        EXPECT_EQ(Ergaenzen("O", Q, 5, 1, false), S("O"));
    }
    EXPECT_EQ(Ergaenzen("", 1, 3, 1), QString());
}

// Not a full inverse of the completion: only the two-character forms are shortened, so "H1D" keeps
// its position.
TEST(KuerzelSchreibweiseTest, DsWinCodesLoseTheirSuffixOnTheWayBack)
{
    struct Fall {
        const char* Code;
        bool Befund;
        const char* Erwartet;
    };
    const Fall Faelle[] = {
        {"HD", false, "H"}, {"lm", false, "l"}, {"NM", false, "N"}, {"oD", true, "o"},
        {"HM", true, "HM"},   // the finding "HM" is a code of its own
        {"hm", true, "hm"},   {"HM", false, "H"}, {"H1D", false, "H1D"}, {"KD", false, "KD"}, {"HX", false, "HX"},
    };
    for (const Fall& F : Faelle) {
        EXPECT_EQ(DsWinKuerzelKuerzen(true, S(F.Code), F.Befund), S(F.Erwartet)) << F.Code;
        EXPECT_EQ(DsWinKuerzelKuerzen(false, S(F.Code), F.Befund), S(F.Code)) << F.Code;
    }
}

// The numbers are decimal code page bytes, not Unicode values: U+201D is shown as 148.
TEST(KuerzelSchreibweiseTest, DisplayTextNamesTheCodePageBytes)
{
    EXPECT_EQ(KuerzelAnzeige(S("K")), S("K [#75]"));
    EXPECT_EQ(KuerzelAnzeige(S("kbp")), S("kbp [#107#98#112]"));
    EXPECT_EQ(KuerzelAnzeige(Bytes({0x94})), QString(QChar(0x201D)) + S(" [#148]"));
    EXPECT_EQ(KuerzelAnzeige(Bytes({0xA2, 0xA5})), Bytes({0xA2, 0xA5}) + S(" [#162#165]"));
}
