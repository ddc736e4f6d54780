// The per-class printers come back by name after the system's list changed.
#include "tests/programsupport/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

class PrinterNamesTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        SetPrinterListProvider([this] { return Printers; });
    }
    QStringList Printers{"Laser", "Tinte", "Etiketten"};
};

TEST_F(PrinterNamesTest, StoredNamesFollowTheirPrintersThroughListChanges)
{
    LoadSettings();
    Settings.Drucker[0] = 1;
    Settings.Drucker[4] = 3;
    Settings.KopieDrucker[4] = 2;
    Settings.Drucker[7] = 0;   // the default printer has no name
    SaveSettings();
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "DruckerName0"), "Laser");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "DruckerName4"), "Etiketten");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "KopieDruckerName4"), "Tinte");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "DruckerName7"), "");

    Printers = {"Etiketten", "Laser", "Tinte"};
    Restart();
    EXPECT_EQ(Settings.Drucker[0], 2);
    EXPECT_EQ(Settings.Drucker[4], 1);
    EXPECT_EQ(Settings.KopieDrucker[4], 3);
    EXPECT_EQ(Settings.Drucker[7], 0);

    Printers = {"Laser", "Tinte"};   // "Etiketten" uninstalled: its stored position stands
    Restart();
    EXPECT_EQ(Settings.Drucker[0], 1);
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_EQ(Settings.KopieDrucker[4], 2);
}

TEST_F(PrinterNamesTest, PdfPrinterCorrectionOnlyMovesPositionsWithoutName)
{
    Printers = {"Laser", "Dereridoz PDF", "Tinte", "Etiketten"};
    WriteIni(UserIni(), {"[Vorgaben]", "Drucker3=2", "DruckerName3=Laser", "Drucker4=2", "Drucker5=3",
                         "DruckerName5=Gibt es nicht"});
    LoadSettings();
    EXPECT_EQ(Settings.Drucker[3], 1);   // by name, not corrected
    EXPECT_EQ(Settings.Drucker[4], 3);   // position behind the PDF printer moved on
    EXPECT_EQ(Settings.Drucker[5], 4);   // unknown name: position, corrected
}

}  // namespace
