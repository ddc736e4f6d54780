// The video tab's player on Qt's media player. Opening waits until the file
// is loaded (or found unreadable), so its length is known right after; the
// end of the file reads as stopped at the full length.
#include "plan/PlanBilder.h"

#include <QEventLoop>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <climits>

namespace {

class TQtVideoSpieler : public TVideoSpieler {
public:
    explicit TQtVideoSpieler(QWidget* Bildschirm) : Schirm(Bildschirm)
    {
        QObject::connect(&Spieler, &QMediaPlayer::playbackStateChanged, &Spieler, [this] { Gemeldet(); });
        QObject::connect(&Spieler, &QMediaPlayer::mediaStatusChanged, &Spieler, [this](QMediaPlayer::MediaStatus S) {
            if (S == QMediaPlayer::EndOfMedia)
                AmEnde = true;
            Gemeldet();
        });
    }
    ~TQtVideoSpieler() override
    {
        Schliessend = true;
        Spieler.stop();
    }

    void Open() override
    {
        // The video surface comes with the first video, so a screen that
        // plays nothing carries none.
        if (!Anzeige) {
            Anzeige = new QVideoWidget(Schirm);
            Anzeige->setObjectName(QStringLiteral("MediaPlayer1Anzeige"));
            Anzeige->hide();
            Spieler.setVideoOutput(Anzeige);
        }
        AmEnde = false;
        Offen = true;
        Spieler.setSource(QUrl::fromLocalFile(FileName));
        // Wait, bounded, until the file is loaded or refused.
        QEventLoop Schleife;
        QTimer Frist;
        Frist.setSingleShot(true);
        QObject::connect(&Frist, &QTimer::timeout, &Schleife, &QEventLoop::quit);
        QObject::connect(&Spieler, &QMediaPlayer::mediaStatusChanged, &Schleife, [&] {
            if (Geladen())
                Schleife.quit();
        });
        if (!Geladen()) {
            Frist.start(10000);
            Schleife.exec();
        }
    }
    void Close() override
    {
        // A closed player reports nothing until it is opened and armed again.
        Notify = false;
        AmEnde = false;
        Schliessend = true;
        Offen = false;
        Spieler.stop();
        Spieler.setSource(QUrl());
        if (Anzeige)
            Anzeige->hide();
        Schliessend = false;
    }
    void Play() override
    {
        AmEnde = false;
        Spieler.play();
    }
    void Stop() override { Spieler.stop(); }
    void Rewind() override
    {
        AmEnde = false;
        Spieler.setPosition(0);
    }
    int Mode() const override
    {
        if (!Offen)
            return mpNichtBereit;
        switch (Spieler.playbackState()) {
        case QMediaPlayer::PlayingState:
            return mpWiedergabe;
        case QMediaPlayer::PausedState:
            return mpPause;
        default:
            break;
        }
        switch (Spieler.mediaStatus()) {
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::InvalidMedia:
            return mpNichtBereit;
        case QMediaPlayer::LoadingMedia:
            return mpGeoeffnet;
        default:
            return mpStop;
        }
    }
    qint64 Position() const override { return AmEnde ? TrackLength() : Spieler.position(); }
    void SetPosition(qint64 Wert) override
    {
        AmEnde = false;
        Spieler.setPosition(Wert);
    }
    qint64 TrackLength() const override { return Spieler.duration(); }
    void SetDisplayRect(const TAnzeigeRechteck& R) override
    {
        if (!Anzeige)
            return;
        if (R.Right <= R.Left || R.Bottom <= R.Top) {
            Anzeige->hide();
            return;
        }
        Anzeige->setGeometry(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        Anzeige->show();
        Anzeige->raise();
    }

private:
    bool Geladen() const
    {
        const auto S = Spieler.mediaStatus();
        return S != QMediaPlayer::LoadingMedia && S != QMediaPlayer::NoMedia;
    }
    void Gemeldet()
    {
        if (!Schliessend)
            Melden();
    }

    QMediaPlayer Spieler;
    QPointer<QWidget> Schirm;
    QPointer<QVideoWidget> Anzeige;
    bool Offen = false;
    bool AmEnde = false;
    bool Schliessend = false;
};

}  // namespace

std::unique_ptr<TVideoSpieler> ErzeugeVideoSpieler(QWidget* Bildschirm)
{
    // Qt's own decoder backend plays the MPEG files also where no window
    // system renders (the GStreamer one waits for its video sink there). A
    // backend set from outside is kept; the choice holds for the process.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return std::make_unique<TQtVideoSpieler>(Bildschirm);
}
