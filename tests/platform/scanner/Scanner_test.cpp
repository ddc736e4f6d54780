// The SANE source against the library's "test" backend, configured per test
// in a folder of its own: the device list, the choice, and pictures in the
// frame layouts and depths a device may send.
#include "platform/scanner/Scanner.h"

#include "tests/support/SaneKonfig.h"


#include <QSet>

#include <gtest/gtest.h>

namespace {

class SaneScannerTest : public ::testing::Test {
protected:
    // Each test calls this before CreateSaneScanner, so the source is made when its configuration
    // already stands. Backends names the back ends to load, and Test holds the settings of the
    // "test" one.
    static void Konfiguration(const QByteArray& Backends, const QByteArray& Test = {})
    {
        ASSERT_TRUE(SaneKonfigurieren(Backends, Test));
    }
    static QSet<QRgb> Farben(const QImage& Bild)
    {
        QSet<QRgb> Ergebnis;
        for (int y = 0; y < Bild.height(); ++y)
            for (int x = 0; x < Bild.width(); ++x)
                Ergebnis.insert(Bild.pixel(x, y));
        return Ergebnis;
    }
};

TEST_F(SaneScannerTest, NoBackendMeansNoDevice)
{
    Konfiguration("");
    auto Quelle = CreateSaneScanner();
    // The library is the driver; the devices are another matter.
    EXPECT_TRUE(Quelle->HasDriver());
    EXPECT_FALSE(Quelle->IsAvailable());
    bool Gefragt = false;
    EXPECT_EQ(Quelle->SelectSource([&](const QList<TScanGeraet>&) {
        Gefragt = true;
        return 0;
    }),
              0);
    // SelectSource returns 0 after a refused choice as well, so only the untouched flag proves
    // that the callback was not run for an empty list.
    EXPECT_FALSE(Gefragt);
    QImage Bild;
    EXPECT_THROW(Quelle->Acquire(false, Bild), EScanFehler);
}

TEST_F(SaneScannerTest, TheChoiceNamesTheDevicesAndTakesTheOnePicked)
{
    Konfiguration("test\n", "number_of_devices 2\nmode Color\ntest-picture \"Color pattern\"\nresolution 25\n");
    auto Quelle = CreateSaneScanner();
    EXPECT_TRUE(Quelle->IsAvailable());
    QStringList Namen;
    EXPECT_EQ(Quelle->SelectSource([&](const QList<TScanGeraet>& Geraete) {
        for (const TScanGeraet& G : Geraete)
            Namen << G.Name;
        // -1 declines the choice, and SelectSource answers 0. The names have been gathered by
        // then.
        return -1;
    }),
              0);
    EXPECT_EQ(Namen, QStringList({"test:0", "test:1"}));
    EXPECT_EQ(Quelle->SelectSource([](const QList<TScanGeraet>&) { return 1; }), 1);
    QImage Bild;
    ASSERT_EQ(Quelle->Acquire(false, Bild), 1);
    EXPECT_FALSE(Bild.isNull());
}

TEST_F(SaneScannerTest, EveryFrameLayoutAndDepthBecomesA24BitPicture)
{
    // Farbig says whether a pixel with unequal channels must turn up; one bit per channel still
    // gives colours.
    const struct {
        const char* Name;
        const char* Konfig;
        bool Farbig;
    } Faelle[] = {
        {"colour, 8 bits", "mode Color\ndepth 8\n", true},
        {"colour, 16 bits", "mode Color\ndepth 16\n", true},
        {"colour in three passes", "mode Color\ndepth 8\nthree-pass true\n", true},
        {"grey, 16 bits", "mode Gray\ndepth 16\n", false},
        {"colour, 1 bit", "mode Color\ndepth 1\n", true},
        {"line art", "mode Gray\ndepth 1\n", false},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Konfiguration("test\n", QByteArray("number_of_devices 1\ntest-picture \"Color pattern\"\nresolution 25\n"
                                           "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 40.0\n") +
                                    F.Konfig);
        auto Quelle = CreateSaneScanner();
        QImage Bild;
        // No SelectSource comes first: Acquire has to manage with the one device configured.
        ASSERT_EQ(Quelle->Acquire(true, Bild), 1);
        EXPECT_EQ(Bild.format(), QImage::Format_RGB888);
        // The area is in millimetres: 80 / 25.4 * 25 dpi is about 79 pixels, 40 / 25.4 * 25 about
        // 39. The 2 leaves room for rounding.
        EXPECT_NEAR(Bild.width(), 79, 2);
        EXPECT_NEAR(Bild.height(), 39, 2);
        // The local name hides the helper, hence the qualified call.
        const QSet<QRgb> Farben = SaneScannerTest::Farben(Bild);
        // A blank picture would have a single colour.
        EXPECT_GT(Farben.size(), 1);
        // Grey and line art keep red, green and blue equal in each pixel, so one unequal pixel
        // settles it.
        bool Bunt = false;
        for (QRgb Farbe : Farben)
            Bunt = Bunt || qRed(Farbe) != qGreen(Farbe) || qGreen(Farbe) != qBlue(Farbe);
        EXPECT_EQ(Bunt, F.Farbig);
    }
}

}  // namespace
