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
#include <cstdio>
#include <memory>

namespace {

// The decoder backend announces its codec list on the debug channel when it
// loads, which lands on the console of every start; only that line is
// dropped, anything else goes on to the handler before.
class TBackendStumm {
public:
    TBackendStumm()
    {
        if (Tiefe()++ == 0)
            Vorher() = qInstallMessageHandler(&Filtern);
    }
    ~TBackendStumm()
    {
        if (--Tiefe() == 0)
            qInstallMessageHandler(Vorher());
    }
    TBackendStumm(const TBackendStumm&) = delete;
    TBackendStumm& operator=(const TBackendStumm&) = delete;

private:
    // Nested guards keep the handler of the outermost one.
    static int& Tiefe()
    {
        static int N = 0;
        return N;
    }
    static QtMessageHandler& Vorher()
    {
        static QtMessageHandler H = nullptr;
        return H;
    }
    static void Filtern(QtMsgType Typ, const QMessageLogContext& Kontext, const QString& Text)
    {
        if (Typ == QtDebugMsg && Text.startsWith(QLatin1String(">>>> listing codecs")))
            return;
        if (Vorher())
            Vorher()(Typ, Kontext, Text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Typ, Kontext, Text)));
    }
};

class TQtVideoSpieler : public TVideoSpieler {
public:
    explicit TQtVideoSpieler(QWidget* Bildschirm) : Schirm(Bildschirm) {}
    ~TQtVideoSpieler() override
    {
        Schliessend = true;
        if (P)
            P->stop();
    }

    void Open() override
    {
        // The video surface comes with the first video, so a screen that
        // plays nothing carries none.
        if (!Anzeige) {
            const TBackendStumm Stumm;
            Anzeige = new QVideoWidget(Schirm);
            Anzeige->setObjectName(QStringLiteral("MediaPlayer1Anzeige"));
            Anzeige->hide();
            Spieler().setVideoOutput(Anzeige);
        }
        AmEnde = false;
        Offen = true;
        Spieler().setSource(QUrl::fromLocalFile(FileName));
        // Wait, bounded, until the file is loaded or refused.
        QEventLoop Schleife;
        QTimer Frist;
        Frist.setSingleShot(true);
        QObject::connect(&Frist, &QTimer::timeout, &Schleife, &QEventLoop::quit);
        QObject::connect(P.get(), &QMediaPlayer::mediaStatusChanged, &Schleife, [&] {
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
        if (P) {
            P->stop();
            P->setSource(QUrl());
        }
        if (Anzeige)
            Anzeige->hide();
        Schliessend = false;
    }
    void Play() override
    {
        AmEnde = false;
        Spieler().play();
    }
    void Pause() override { Spieler().pause(); }
    void Stop() override { Spieler().stop(); }
    void Rewind() override
    {
        AmEnde = false;
        Spieler().setPosition(0);
    }
    int Mode() const override
    {
        if (!Offen)
            return mpNichtBereit;
        switch (P->playbackState()) {
        case QMediaPlayer::PlayingState:
            return mpWiedergabe;
        case QMediaPlayer::PausedState:
            return mpPause;
        default:
            break;
        }
        switch (P->mediaStatus()) {
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::InvalidMedia:
            return mpNichtBereit;
        case QMediaPlayer::LoadingMedia:
            return mpGeoeffnet;
        default:
            return mpStop;
        }
    }
    qint64 Position() const override { return AmEnde ? TrackLength() : P ? P->position() : 0; }
    void SetPosition(qint64 Wert) override
    {
        AmEnde = false;
        Spieler().setPosition(Wert);
    }
    qint64 TrackLength() const override { return P ? P->duration() : 0; }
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
        const auto S = P->mediaStatus();
        return S != QMediaPlayer::LoadingMedia && S != QMediaPlayer::NoMedia;
    }
    void Gemeldet()
    {
        if (!Schliessend)
            Melden();
    }

    // Made at the first video: the media backend loads with it, and a
    // screen that plays nothing needs none.
    QMediaPlayer& Spieler()
    {
        if (!P) {
            const TBackendStumm Stumm;
            P = std::make_unique<QMediaPlayer>();
            QObject::connect(P.get(), &QMediaPlayer::playbackStateChanged, P.get(), [this] { Gemeldet(); });
            QObject::connect(P.get(), &QMediaPlayer::mediaStatusChanged, P.get(),
                             [this](QMediaPlayer::MediaStatus S) {
                                 if (S == QMediaPlayer::EndOfMedia)
                                     AmEnde = true;
                                 Gemeldet();
                             });
        }
        return *P;
    }

    std::unique_ptr<QMediaPlayer> P;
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
