// "Kamera" with the real source: libsane with its "test" backend, configured
// for this test in a folder of its own, and with no backend at all.
#include "tests/plan/PlanBilderFixture.h"

#include "tests/support/MsgScript.h"
#include "tests/support/SaneKonfig.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Presses the plan screen's camera button with the fixture's scanner and source pointers reset, so
// the picture has to come through libsane. Each test settles the SANE configuration before the
// click and scripts "No" to the question about several pictures. The fixture supplies the rest:
// GesehenGeraete holds the device names that were offered, Wahl decides the choice among them, and
// the picture is then followed through the booking's photo field, the picture rows and the file on
// disk.
class PlanSaneTest : public PlanBilderTest {
protected:
    void SetUp() override
    {
        // Runs first, so that nothing the base set-up installs can outlast the two resets below.
        PlanBilderTest::SetUp();
        SetScanner(nullptr);
        Quelle = nullptr;
    }
    static void TestBackend()
    {
        ASSERT_TRUE(SaneKonfigurieren("test\n", "number_of_devices 1\n"
                                                "mode Color\n"
                                                "depth 8\n"
                                                "test-picture \"Color pattern\"\n"
                                                "resolution 25\n"
                                                "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 60.0\n"));
    }
};

TEST_F(PlanSaneTest, TheTestBackendsPictureBecomesTheSlotsFile)
{
    TestBackend();
    Buchung({{"PlanungNr", 2}});
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
    S->BtnBild1234TwainClick(1);
    EXPECT_EQ(MsgTexts(), QStringList{"Sollen automatisch mehrere Bilder aufgenommen werden?"});
    ASSERT_EQ(GesehenGeraete.size(), 1);
    EXPECT_TRUE(GesehenGeraete.first().contains(QStringLiteral("virtual device"))) << GesehenGeraete.first().toStdString();

    // Slot 1 with PlanungNr 2 gives picture number 21; the same number must stand in the booking,
    // in the picture row and in the file name.
    EXPECT_EQ(Photo(1), QVariant(21));
    EXPECT_EQ(BildZeilen(), QStringList{"21::"});
    const QString Pfad = Datei(21);
    ASSERT_TRUE(QFile::exists(Pfad));
    const QSize Groesse = S->ImgBild[0].Image().size();
    // 80 x 60 mm at 25 dpi.
    EXPECT_NEAR(Groesse.width(), 79, 2);
    // 60 / 25.4 * 25 is about 59.1 pixels, and 80 mm likewise about 78.7; the margin of 2 leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(Groesse.height(), 59, 2);

    // Another reader sees the same size and a colour picture.
    QProcess Python;
    Python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                 "print(im.size[0], im.size[1], len(set(im.getdata())))"),
                  Pfad});
    ASSERT_TRUE(Python.waitForFinished(30000));
    const QStringList Werte = QString::fromLatin1(Python.readAllStandardOutput()).split(QLatin1Char(' '));
    // Guards the indexing below: a script that fails prints no three fields, and its error text
    // then explains why.
    ASSERT_EQ(Werte.size(), 3) << Python.readAllStandardError().toStdString();
    EXPECT_EQ(Werte[0].toInt(), Groesse.width());
    EXPECT_EQ(Werte[1].toInt(), Groesse.height());
    EXPECT_GT(Werte[2].trimmed().toInt(), 1);
}

TEST_F(PlanSaneTest, WithoutAnyBackendKameraSaysSoAndChangesNothing)
{
    ASSERT_TRUE(SaneKonfigurieren(""));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
    S->BtnBild1234TwainClick(1);
    EXPECT_EQ(MsgTexts(), QStringList({"Sollen automatisch mehrere Bilder aufgenommen werden?",
                                       "Es wurde kein TWAIN-Gerät für den Import gefunden!"}));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Photo(1), QVariant());
    EXPECT_TRUE(BildZeilen().isEmpty());
    EXPECT_FALSE(QFile::exists(Datei(1)));
    EXPECT_TRUE(NeueDateien().isEmpty());
    EXPECT_TRUE(S->Dialoge.Aufrufe.filter(QStringLiteral("TdlgGeraetWahl")).isEmpty());
}

TEST_F(PlanSaneTest, TheSourceChoiceCanBeCancelled)
{
    TestBackend();
    // Must be set before the click; -1 picks none of the offered devices.
    Wahl = -1;
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
    S->BtnBild1234TwainClick(2);
    // The whole list, so that a second message names itself.
    EXPECT_EQ(MsgTexts(), QStringList{"Sollen automatisch mehrere Bilder aufgenommen werden?"});
    EXPECT_EQ(Photo(2), QVariant());
    EXPECT_TRUE(BildZeilen().isEmpty());
}

}  // namespace
