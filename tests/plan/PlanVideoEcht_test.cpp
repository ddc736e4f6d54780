// The video tab with the real player: a one-second MPEG clip made for the
// test plays to its end, and the card "Ende" follows the stop notification.
#include "tests/plan/PlanBilderFixture.h"

#include "tests/support/MsgScript.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Drives the session with the player that ErzeugeVideoSpieler creates, so the notifications come
// from playback and not from the test. gst-launch-1.0 writes the clip into the folder that
// Settings.VideoPfad names, a button click arms the timer, and the test calls the timer handler
// itself.
class PlanVideoEchtTest : public PlanBilderTest {};

TEST_F(PlanVideoEchtTest, AClipPlaysToItsEndAndTheCardSaysEnde)
{
    const QString Ordner = Tree.Path(QStringLiteral("videos"));
    QDir().mkpath(Ordner);
    const QString Clip = Ordner + QStringLiteral("/video2.mpg");
    QProcess Gst;
    // 25 frames at 25 per second last 25 / 25 = 1 s, hence the bar's expected maximum near 1000
    // below.
    Gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=25"),
               QStringLiteral("!"), QStringLiteral("video/x-raw,width=160,height=120,framerate=25/1"),
               QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"), QStringLiteral("mpeg2enc"),
               QStringLiteral("format=0"), QStringLiteral("!"), QStringLiteral("mpegpsmux"), QStringLiteral("!"),
               QStringLiteral("filesink"), QStringLiteral("location=") + Clip});
    ASSERT_TRUE(Gst.waitForFinished(60000));
    ASSERT_EQ(Gst.exitCode(), 0) << Gst.readAllStandardError().toStdString();
    ASSERT_GT(QFileInfo(Clip).size(), 0);
    Settings.VideoPfad = Ordner;

    QWidget VideoScreen;
    VideoScreen.resize(532, 436);
    S->MediaPlayer1 = ErzeugeVideoSpieler(&VideoScreen);
    S->MediaPlayer1->OnNotify = [this] { S->MediaPlayer1Notify(); };
    const auto Ende = [this] {
        return S->TextImageSichtbar && S->TextImage == VideoTitelKarte(S->VideoScreenGroesse, QStringLiteral("Ende"));
    };

    S->VidSpeedButton1Click(0);
    ASSERT_TRUE(S->ZeitUhrAktiv);
    S->ZeitUhrTimer();
    EXPECT_TRUE(S->VideoLaeuft);
    EXPECT_NEAR(S->TrackBar1Max, 1000, 200);

    QDeadlineTimer Frist(30000);
    // Each turn runs a nested event loop for about 50 ms, so events for this thread are delivered;
    // a plain sleep would hold them back.
    while (!Ende() && !Frist.hasExpired()) {
        QEventLoop Schleife;
        QTimer::singleShot(50, &Schleife, &QEventLoop::quit);
        Schleife.exec();
    }
    EXPECT_TRUE(Ende());
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Stop"));
    // The panel keeps the mode named at the notification, while Mode() is read after the player
    // was closed.
    EXPECT_EQ(S->MediaPlayer1->Mode(), mpNichtBereit);
    EXPECT_FALSE(S->MediaPlayer1->Enabled);
    ExpectNothingAsked();
}

}  // namespace
