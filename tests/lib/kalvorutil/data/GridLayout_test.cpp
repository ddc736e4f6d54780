// Stored grid layouts: tabs as "~", the count under ANZ, and a missing count
// keeping the designed columns.
#include "lib/kalvorutil/data/GridLayout.h"

#include "platform/os/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The steps share one ini section and build on each other, so their order matters: each load sees
// what the saves before it left in the file.
TEST(GridLayout, ALayoutRoundTripsWithTabsWrittenAsTilde)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TIniFile Ini(Dir.filePath(QStringLiteral("user.ini")));
    const QStringList Designed{QStringLiteral("NextRecall\t15\tTermin\tF"), QStringLiteral("Patient\t20\tPatient\tF")};
    QStringList Loaded = Designed;
    LoadGridLayout(Ini, Loaded, QStringLiteral("PRECLACTGRID"));
    EXPECT_EQ(Loaded, Designed) << "no ANZ keeps the designed list";

    // Eleven entries take the index past 9, which shows the two-digit keys F00 to F10; arg fills
    // both places, so I = 10 gives "Feld10", width 10.
    QStringList Stored;
    for (int I = 0; I < 11; ++I)
        Stored << QStringLiteral("Feld%1\t%1\tTitel %1\tF").arg(I);
    SaveGridLayout(Ini, Stored, QStringLiteral("PRECLACTGRID"));
    // Reading the raw file checks the stored form itself, which a load that turns "~" back into
    // tabs would hide.
    QFile File(Ini.FileName());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QString Text = QString::fromLatin1(File.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("ANZ=11")));
    EXPECT_TRUE(Text.contains(QStringLiteral("F00=Feld0~0~Titel 0~F")));
    EXPECT_TRUE(Text.contains(QStringLiteral("F10=Feld10~10~Titel 10~F")));
    EXPECT_FALSE(Text.contains(QLatin1Char('\t')));

    Loaded = Designed;
    LoadGridLayout(Ini, Loaded, QStringLiteral("PRECLACTGRID"));
    EXPECT_EQ(Loaded, Stored);

    SaveGridLayout(Ini, Designed, QStringLiteral("PRECLACTGRID"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("PRECLACTGRID"), QStringLiteral("F05"), QString()),
              QStringLiteral("Feld5~5~Titel 5~F"))
        << "entries beyond the new count stay in the file";
    // Loaded still holds the eleven columns here, so a match with the two designed ones proves
    // that the list is replaced and the leftover F02 to F10 are ignored.
    LoadGridLayout(Ini, Loaded, QStringLiteral("PRECLACTGRID"));
    EXPECT_EQ(Loaded, Designed);
}

TEST(GridLayout, ACountOfZeroOrBelowKeepsTheDesignedColumns)
{
    QTemporaryDir Dir;
    TIniFile Ini(Dir.filePath(QStringLiteral("user.ini")));
    // Here the key exists, unlike in the first load above; Columns is built anew for each count,
    // so neither pass can affect the other.
    for (int Count : {-1, 0}) {
        Ini.WriteInteger(QStringLiteral("SPIEGELGRID"), QStringLiteral("ANZ"), Count);
        QStringList Columns{QStringLiteral("Nummer\t6\tNummer\tF")};
        LoadGridLayout(Ini, Columns, QStringLiteral("SPIEGELGRID"));
        EXPECT_EQ(Columns, QStringList{QStringLiteral("Nummer\t6\tNummer\tF")}) << Count;
    }
}

}  // namespace
