/*
 * Pins down the basic tooth definitions: the number table, the validity check and the error texts.
 * Table and check are tested against each other, since every entry from 1 to 32 must pass as a
 * tooth. The texts are compared in full, because the chart's exceptions carry them to the caller
 * unchanged.
 */
#include "lib/kalvorutil/chart/ZahnTypes.h"

#include <gtest/gtest.h>

TEST(ZahnTypes, ToothTableListsTheFourQuadrantsInOrder)
{
    // Entries are used from 1, eight per quadrant counted outward from the midline, so 31 sits at
    // 2 * 8 + 1 = 17.
    EXPECT_EQ(czaehne[1], 11);
    EXPECT_EQ(czaehne[8], 18);
    EXPECT_EQ(czaehne[9], 21);
    EXPECT_EQ(czaehne[17], 31);
    EXPECT_EQ(czaehne[32], 48);
    for (int I = 1; I <= 32; ++I)
        EXPECT_TRUE(IstZahnNr(czaehne[I])) << I;
}

TEST(ZahnTypes, OnlyTheFourFdiRangesAreTeeth)
{
    // The range goes past both ends and covers the holes between quadrants, such as 19 and 20, as
    // well as negative numbers.
    for (int N = -50; N <= 60; ++N) {
        const bool Expected = (N >= 11 && N <= 18) || (N >= 21 && N <= 28) || (N >= 31 && N <= 38) ||
                              (N >= 41 && N <= 48);
        EXPECT_EQ(IstZahnNr(N), Expected) << N;
    }
}

TEST(ZahnTypes, ErrorTextsAsTheChartsRaiseThem)
{
    using namespace ZahnSchemaText;
    const QString F = QStringLiteral("/daten/GzsDefault.Rec");
    // The number is inserted as given, even 0 or -1. A bare carriage return separates the lines
    // within a text.
    const struct {
        QString Actual;
        const char* Expected;
    } Rows[] = {
        {ZahnNrUngueltig(19), "ZahnNr 19 ist ungültig"},
        {ModellZahnNrUngueltig(0), "ZahnNr 0 für Modelle ist ungültig"},
        {QuadrantZahnNrUngueltig(-1), "ZahnNr -1 für Quadranten ist ungültig"},
        {AktuelleZahnNrUngueltig(49), "Zahn-Nr. : 49 ist ungültig."},
        {BitmapNichtAssigned(), "Bitmap ist nicht Assigned"},
        {BitmapNichtZugewiesen(), "Bitmap ist nicht zugewiesen"},
        {HintergrundbildNichtGefunden(F), "Hintergrundbild nicht gefunden\r\"/daten/GzsDefault.Rec\"!"},
        {DatenbankParameterFehlen(), "Parameter DataBaseName und/oder TableName nicht gesetzt !"},
        {NichtGefunden(F), "/daten/GzsDefault.Rec nicht gefunden !"},
        {AnsichtNichtGesetzt(), "Parameter Ansicht nicht gesetzt"},
        {DateiNichtVorhanden(F), "Die Datei : /daten/GzsDefault.Rec\rist nicht vorhanden !"},
        {DateiBeschaedigt(F), "Die Datei : /daten/GzsDefault.Rec\rist beschädigt !"},
    };
    for (const auto& R : Rows)
        EXPECT_EQ(R.Actual, QString::fromUtf8(R.Expected));
    // what() delivers UTF-8, so the umlaut survives only if it is decoded that way.
    EXPECT_EQ(QString::fromUtf8(EZahnSchemaError(ZahnNrUngueltig(9)).what()), QStringLiteral("ZahnNr 9 ist ungültig"));
}
