// The video tab of the plan session with the player double: title cards,
// the timer's start, the notifications, the position bar and the size of the
// video panel.
#include "tests/plan/PlanBilderFixture.h"

#include "platform/os/FileNames.h"
#include "tests/support/MsgScript.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Checks the session's video handlers step by step: a button click picks the file and arms the
// timer, the timer handler opens and plays it, and a notification at the end closes it. The double
// logs the calls it receives in Aufrufe, and the tests set its mode, length and position by hand,
// so no playback or waiting is involved. Order matters, because the timer handler works on the
// file the click has chosen.
class PlanVideoTest : public PlanBilderTest {
protected:
    // Not owning: the session holds the double after SetUp, so P is valid only as long as
    // S->MediaPlayer1 keeps that object.
    TVideoSpielerDouble* P = nullptr;
    QString Ordner;

    void SetUp() override
    {
        // Must run first, since the lines below use the session, the tree and the settings.
        PlanBilderTest::SetUp();
        auto Double = std::make_unique<TVideoSpielerDouble>();
        P = Double.get();
        S->MediaPlayer1 = std::move(Double);
        Ordner = Tree.Path(QStringLiteral("videos"));
        QDir().mkpath(Ordner);
        Settings.VideoPfad = Ordner;
        // The differing case and the underscore exercise the name lookup. The files only have to
        // exist; video9.mpg is left out for the test of the missing file.
        for (const char* Name : {"video2.mpg", "VIDEO5.MPG", "video_10.mpg"}) {
            QFile F(Ordner + QLatin1Char('/') + QLatin1String(Name));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.write("mpeg");
        }
    }

    bool ZeigtKarte(const QString& Text) const
    {
        // Compares whole images, so a card with the right text but painted for another panel size
        // fails too.
        return S->TextImageSichtbar && S->TextImage == VideoTitelKarte(S->VideoScreenGroesse, Text);
    }
    void Starten(int Tag)
    {
        S->VidSpeedButton1Click(Tag);
        // Calls the handler directly instead of waiting out the 2000 ms interval.
        S->ZeitUhrTimer();
    }
};

TEST_F(PlanVideoTest, AButtonPaintsItsTitleCardAndArmsTheTimerWithoutOpening)
{
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Videos")));  // painted at creation
    S->VidSpeedButton1Click(0);
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Das Goldinlay")));
    EXPECT_TRUE(S->ZeitUhrAktiv);
    EXPECT_EQ(S->ZeitUhrIntervall, 2000);
    EXPECT_FALSE(S->VideoLaeuft);
    EXPECT_TRUE(P->Aufrufe.isEmpty());
    EXPECT_EQ(P->Rechteck, (TAnzeigeRechteck{2147483647, 2147483647, 0, 0}));
    // The file name is looked up without regard to case.
    S->VidSpeedButton1Click(1);
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Das Keramikinlay")));
    EXPECT_EQ(P->FileName, Ordner + QStringLiteral("/VIDEO5.MPG"));
    S->VidSpeedButton1Click(5);
    EXPECT_EQ(P->FileName, Ordner + QStringLiteral("/video_10.mpg"));
    ExpectNothingAsked();
}

TEST_F(PlanVideoTest, TheTimerOpensSetsTheDisplayAndTheBarAndPlays)
{
    S->VidSpeedButton1Click(0);
    P->DateiLaenge = 61000;
    S->ZeitUhrTimer();
    EXPECT_EQ(P->Aufrufe, QStringList({"Open " + Ordner + "/video2.mpg", "Rewind", "Play"}));
    EXPECT_EQ(P->Rechteck, (TAnzeigeRechteck{0, 0, 532, 436}));
    EXPECT_TRUE(P->Notify);
    EXPECT_TRUE(P->Enabled);
    EXPECT_FALSE(S->ZeitUhrAktiv);
    EXPECT_FALSE(S->TextImageSichtbar);
    EXPECT_EQ(S->TrackBar1Position, 0);
    EXPECT_EQ(S->TrackBar1Max, 61000);
    EXPECT_TRUE(S->VideoLaeuft);

    // While it plays the display follows the panel, and a resize keeps the video.
    S->VideoScreenResize(700, 500);
    EXPECT_EQ(P->Rechteck, (TAnzeigeRechteck{0, 0, 700, 500}));
    S->GroesseAnpassen(1100, 800);
    EXPECT_FALSE(S->TextImageSichtbar);
}

TEST_F(PlanVideoTest, TheStopAtTheEndClosesThePlayerAndPaintsEnde)
{
    Starten(0);
    S->MediaPlayer1->OnNotify = [this] { S->MediaPlayer1Notify(); };
    P->Pos = 1000;
    P->Ausloesen();  // still playing: nothing but the re-arm
    EXPECT_TRUE(P->Notify);
    EXPECT_FALSE(P->Aufrufe.contains(QStringLiteral("Close")));
    EXPECT_TRUE(S->Anzeige.StatusPanel1.isEmpty());

    // Mode and position are both moved to the end, unlike the notification above, which came while
    // playing at 1000.
    P->Modus = mpStop;
    P->Pos = P->Laenge;
    P->Ausloesen();
    EXPECT_EQ(P->Aufrufe.last(), QStringLiteral("Close"));
    EXPECT_FALSE(P->Enabled);
    EXPECT_TRUE(P->Notify);
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Stop"));
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Ende")));
}

TEST_F(PlanVideoTest, TheStatusBarNamesTheModeReachedAtTheEnd)
{
    const char* const Namen[] = {"Nicht bereit", "Stop", "Wiedergabe", "Aufnahme", "Suchen", "Pause", "Geöffnet"};
    // The mode number is the index into Namen. With Pos equal to Laenge at 3000 the notification
    // counts as the end, so the name is written whatever the mode.
    for (int Modus = 0; Modus <= 6; ++Modus) {
        P->Modus = Modus;
        P->Laenge = 3000;
        P->Pos = 3000;
        S->MediaPlayer1Notify();
        EXPECT_EQ(S->Anzeige.StatusPanel1, QString::fromUtf8(Namen[Modus]));
        EXPECT_EQ(SpielerModusName(Modus), QString::fromUtf8(Namen[Modus]));
    }
    // Clears the name left by the last pass, so an empty panel afterwards proves that a pause at
    // 100 of 3000 writes nothing.
    S->StatuszeileSetzen(QString());
    P->Modus = mpPause;
    P->Pos = 100;
    S->MediaPlayer1Notify();
    EXPECT_TRUE(S->Anzeige.StatusPanel1.isEmpty());
    EXPECT_TRUE(SpielerModusName(7).isEmpty());
}

TEST_F(PlanVideoTest, AnotherVideoStopsThePlayingOne)
{
    Starten(0);
    // Drops the calls logged by the first start, so the list shows only what the second click
    // causes: a stop, with opening left to the timer.
    P->Aufrufe.clear();
    S->VidSpeedButton1Click(5);
    EXPECT_EQ(P->Aufrufe, QStringList{"Stop"});
    EXPECT_FALSE(S->VideoLaeuft);
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Teleskop - Konuskronen - Versorgung")));
    EXPECT_TRUE(S->ZeitUhrAktiv);
}

TEST_F(PlanVideoTest, AMissingFileIsNamedAndTheCardStays)
{
    S->VidSpeedButton1Click(9);
    const QString Datei = NativePath(Ordner + QStringLiteral("/video9.mpg"));
    EXPECT_EQ(MsgTexts(), QStringList{"Datei " + Datei + " ist nicht vorhanden !!"});
    EXPECT_FALSE(S->ZeitUhrAktiv);
    EXPECT_TRUE(ZeigtKarte(QStringLiteral("Die totale Prothese")));
    EXPECT_TRUE(P->Aufrufe.isEmpty());
}

TEST_F(PlanVideoTest, TheBarMovesThePlayerOnlyWhenStoppedPlayingOrOpen)
{
    for (int Modus = 0; Modus <= 6; ++Modus) {
        P->Modus = Modus;
        P->Aufrufe.clear();
        S->TrackBar1Change(40);
        const bool Bewegt = Modus == mpStop || Modus == mpWiedergabe || Modus == mpGeoeffnet;
        EXPECT_EQ(P->Aufrufe, Bewegt ? QStringList{"Position 40"} : QStringList()) << Modus;
        // The session takes over the position even in the modes where the player is not moved.
        EXPECT_EQ(S->TrackBar1Position, 40);
    }
}

TEST_F(PlanVideoTest, AtAThousandPixelsThePanelIs532By436WithTheCardCentred)
{
    S->GroesseAnpassen(1000, 700);
    EXPECT_EQ(S->VideoScreenGroesse, QSize(532, 436));
    ASSERT_TRUE(ZeigtKarte(QStringLiteral("Videos")));
    const QImage& K = S->TextImage;
    EXPECT_EQ(K.size(), QSize(532, 436));
    EXPECT_EQ(QColor(K.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(K.pixel(531, 435)), QColor(Qt::black));
    EXPECT_EQ(QColor(K.pixel(5, 5)), QColor(0, 0, 0x80));
    // The white text lies in the middle.
    int Links = K.width(), Rechts = -1, Oben = K.height(), Unten = -1;
    // Finds the box around the bright pixels. White has lightness 255, the card's blue (0 + 128) /
    // 2 = 64 and black 0, so the limit of 200 lets only text through.
    for (int y = 0; y < K.height(); ++y)
        for (int x = 0; x < K.width(); ++x)
            if (QColor(K.pixel(x, y)).lightness() > 200) {
                Links = std::min(Links, x);
                Rechts = std::max(Rechts, x);
                Oben = std::min(Oben, y);
                Unten = std::max(Unten, y);
            }
    // Without a bright pixel Rechts stays -1 and Links 532, so this stops the test before a
    // meaningless centre is compared.
    ASSERT_GE(Rechts, Links);
    // The middle of columns 0 to 531 is 531 / 2 = 265.5, and that of rows 0 to 435 is 435 / 2 =
    // 217.5.
    EXPECT_NEAR((Links + Rechts) / 2.0, 265.5, 3);
    EXPECT_NEAR((Oben + Unten) / 2.0, 217.5, 6);
    // A resize while no video plays must paint the card anew at the new panel size.
    S->GroesseAnpassen(1280, 960);
    EXPECT_EQ(S->TextImage.size(), QSize(884, 724));
}

}  // namespace
