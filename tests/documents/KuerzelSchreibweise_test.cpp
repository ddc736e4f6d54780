#include "documents/KuerzelSchreibweise.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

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
    for (const Fall& F : Faelle) {
        EXPECT_EQ(KuerzelKleinschreiben(F.Kasse), F.Privat) << F.Kasse.toStdString();
        EXPECT_EQ(KuerzelGrossschreiben(F.Privat), F.Kasse) << F.Privat.toStdString();
    }
}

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
