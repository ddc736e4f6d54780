// The video tab: title cards, the start of a video after the timer, the
// player's notifications and the position bar; and the layout rules of the
// tab "Bilder".
#include "plan/PlanSitzung.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/FileNames.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <climits>

// The button's Tag, 0 to 10, is the index into this table. Each file name starts with a backslash,
// which VidSpeedButton1Click cuts off before joining the path.
const TVideo Videos[11] = {
    {"Goldinlay", "Das Goldinlay", "\\video2.mpg"},
    {"Keramikinlay", "Das Keramikinlay", "\\video5.mpg"},
    {"Kunststoffinlay", "Das Kunstoffinlay", "\\video7.mpg"},
    {"Vollkeramik/Veneers ", "Die Vollkeramik / Veneer - Versorgung", "\\video1.mpg"},
    {"Brücken", "Die Brücken - Versorgung", "\\video6.mpg"},
    {"Teleskope/Konuskronen", "Teleskop - Konuskronen - Versorgung", "\\video_10.mpg"},
    {"Geschiebe", "Die Geschiebe - Versorgung", "\\video3.mpg"},
    {"Riegel", "Die Riegel - Versorgung", "\\video8.mpg"},
    {"Implantate", "Die Implantat - Versorgung", "\\video4.mpg"},
    {"Totale", "Die totale Prothese", "\\video9.mpg"},
    {"Prophylaxe", "Die Prophylaxe", "\\video11.mpg"},
};

// Titles, hints and the heights from BildKnopfHoehen belong together by index, so a change in
// number or order affects all three.
const char* const BildKnopfTitel[5] = {"Kamera", "Öffnen", "Speichern", "Löschen", "Vollbild"};
const char* const BildKnopfHinweise[5] = {" von einer Kamera oder einem Scanner einlesen", " aus einer Datei öffnen",
                                          " in eine Datei speichern", " löschen", " vergrößert darstellen"};

QString SpielerModusName(int Modus)
{
    // The position in the list is the player's mode number, so the order must not change. A number
    // outside 0 to 6 gives an empty text.
    static const char* const Namen[] = {"Nicht bereit", "Stop", "Wiedergabe", "Aufnahme",
                                        "Suchen",       "Pause", "Geöffnet"};
    return Modus >= 0 && Modus <= 6 ? QString::fromUtf8(Namen[Modus]) : QString();
}

bool SpielerKnopfMoeglich(TMPBtnType Knopf, bool Enabled, int Modus)
{
    if (!Enabled)
        return false;
    // Play is possible from a stopped, paused or freshly opened player; pause and stop need one
    // that is playing or paused.
    switch (Knopf) {
    case btPlay:
        return Modus == mpStop || Modus == mpPause || Modus == mpGeoeffnet;
    case btPause:
    case btStop:
        return Modus == mpWiedergabe || Modus == mpPause;
    }
    return false;
}

QImage VideoTitelKarte(const QSize& Groesse, const QString& Text)
{
    // An image without width or height cannot be painted on, so the card is at least 1 by 1 pixel.
    QImage Karte(Groesse.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    Karte.fill(QColor(0, 0, 0x80));
    QPainter P(&Karte);
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    // The outline is drawn one pixel beyond the given width and height, hence the - 1 that keeps
    // its right and lower edges on the card.
    P.drawRect(0, 0, Karte.width() - 1, Karte.height() - 1);
    QFont Schrift = P.font();
    Schrift.setPointSize(18);
    P.setFont(Schrift);
    const QFontMetrics M(Schrift);
    const int Links = (Karte.width() - M.horizontalAdvance(Text)) / 2;
    const int Oben = (Karte.height() - M.height()) / 2;
    P.setPen(Qt::white);
    // drawText expects the baseline, not the upper edge, so the ascent is added to the centred
    // top.
    P.drawText(Links, Oben + M.ascent(), Text);
    return Karte;
}

int BilderObenHoehe(int PanelHoehe)
{
    // 16 pixels are kept out of the split: a panel of 416 gives 200.
    return (PanelHoehe - 16) / 2;
}

int BilderLinksBreite(int ObenBreite)
{
    // 8 pixels are kept out here: a width of 408 gives 200.
    return (ObenBreite - 8) / 2;
}

QList<int> BildKnopfHoehen(int SpaltenHoehe)
{
    // The last button takes the remainder of the division so the column is filled exactly: 103
    // gives 20, 20, 20, 20 and 23.
    const int h = SpaltenHoehe / 5;
    return {h, h, h, h, SpaltenHoehe - 4 * h};
}

// ---------------------------------------------------------------------------
// The player double

void TVideoSpielerDouble::Open()
{
    // The double records its calls in order and only imitates the state changes. Opening leaves it
    // stopped, and the track length becomes known only now.
    Aufrufe << QStringLiteral("Open ") + FileName;
    Modus = mpStop;
    Laenge = DateiLaenge;
}

void TVideoSpielerDouble::Close()
{
    Aufrufe << QStringLiteral("Close");
    Modus = mpNichtBereit;
}

void TVideoSpielerDouble::Play()
{
    Aufrufe << QStringLiteral("Play");
    // Only the mode changes; the position does not advance by itself and moves through Rewind or
    // SetPosition.
    Modus = mpWiedergabe;
}

void TVideoSpielerDouble::Pause()
{
    Aufrufe << QStringLiteral("Pause");
    Modus = mpPause;
}

void TVideoSpielerDouble::Stop()
{
    Aufrufe << QStringLiteral("Stop");
    Modus = mpStop;
}

void TVideoSpielerDouble::Rewind()
{
    Aufrufe << QStringLiteral("Rewind");
    Pos = 0;
}

void TVideoSpielerDouble::SetPosition(qint64 Wert)
{
    Aufrufe << QStringLiteral("Position %1").arg(Wert);
    Pos = Wert;
}

void TVideoSpielerDouble::SetDisplayRect(const TAnzeigeRechteck& R)
{
    // Unlike the other calls, this one is not added to Aufrufe; only the last rectangle is kept.
    Rechteck = R;
}

// ---------------------------------------------------------------------------
// The session's video handlers

void TPlanSitzung::VideoTitelZeichnen(const QString& Text)
{
    // An empty rectangle far outside the screen takes the player's picture away, so it cannot
    // cover the title card.
    if (MediaPlayer1)
        MediaPlayer1->SetDisplayRect({INT_MAX, INT_MAX, 0, 0});
    TextImage = VideoTitelKarte(VideoScreenGroesse, Text);
    TextImageSichtbar = true;
    Anzeige.Melden();
}

void TPlanSitzung::VidSpeedButton1Click(int Tag)
{
    if (Tag < 0 || Tag > 10)
        return;
    try {
        // Both flags fall before Stop: a notification caused by it must not draw "Ende" over the
        // new title, and a start still pending must not happen.
        VideoLaeuft = false;
        ZeitUhrAktiv = false;
        if (MediaPlayer1 && (MediaPlayer1->Mode() == mpWiedergabe || MediaPlayer1->Mode() == mpPause))
            MediaPlayer1->Stop();
    } catch (const std::exception&) {
    }
    VideoTitelZeichnen(QString::fromUtf8(Videos[Tag].Titel));
    const QString Datei = JoinPath(Settings.VideoPfad, QString::fromUtf8(Videos[Tag].Datei).mid(1));
    QString Gefunden;
    // The search ignores upper and lower case, and the name as found on disk is what the player
    // receives.
    if (FindFileNoCase(Datei, Gefunden)) {
        if (MediaPlayer1)
            MediaPlayer1->FileName = Gefunden;
        // The title card stays visible until the timer fires; ZeitUhrTimer then opens and starts
        // the file.
        ZeitUhrAktiv = true;
    } else {
        // The expected path is still handed to the player, but the timer stays off, so no start
        // follows.
        if (MediaPlayer1)
            MediaPlayer1->FileName = Datei;
        ShowMessage(QStringLiteral("Datei ") + NativePath(Datei) + QStringLiteral(" ist nicht vorhanden !!"));
    }
    Anzeige.Melden();
}

void TPlanSitzung::ZeitUhrTimer()
{
    try {
        // The timer works once per chosen video and is switched off before anything that may fail.
        ZeitUhrAktiv = false;
        TextImageSichtbar = false;
        if (MediaPlayer1) {
            TVideoSpieler& P = *MediaPlayer1;
            P.Notify = true;
            P.Enabled = true;
            // Opening comes first, because picture area, position and track length apply to the
            // opened file.
            P.Open();
            P.SetDisplayRect({0, 0, VideoScreenGroesse.width(), VideoScreenGroesse.height()});
            P.Rewind();
            TrackBar1Position = 0;
            // The bar works with int, so a longer track is capped at INT_MAX.
            TrackBar1Max = int(std::min<qint64>(P.TrackLength(), INT_MAX));
            P.Play();
            // Set only after Play has returned; if a step before it throws, no "Ende" card will
            // follow.
            VideoLaeuft = true;
        }
    } catch (const std::exception&) {
    }
    Anzeige.Melden();
}

void TPlanSitzung::MediaPlayer1Notify()
{
    if (!MediaPlayer1)
        return;
    try {
        TVideoSpieler& P = *MediaPlayer1;
        P.Notify = true;
        const int Modus = P.Mode();
        // Only a notification at the end of the track counts. A stop at 30000 of 60000 changes
        // neither the status line nor the player.
        if (Modus <= mpGeoeffnet && P.Position() >= P.TrackLength()) {
            StatuszeileSetzen(SpielerModusName(Modus));
            if (Modus == mpStop) {
                P.Enabled = false;
                P.Close();
                // VideoLaeuft separates a video that ran to its end from one replaced by a new
                // choice, whose title must stay.
                if (VideoLaeuft)
                    VideoTitelZeichnen(QStringLiteral("Ende"));
            }
        }
    } catch (const std::exception&) {
    }
    Anzeige.Melden();
}

void TPlanSitzung::MediaPlayer1Click(TMPBtnType Knopf)
{
    // The state is checked again at the click, so a button that does not suit the current mode has
    // no effect.
    if (!MediaPlayer1 || !SpielerKnopfMoeglich(Knopf, MediaPlayer1->Enabled, MediaPlayer1->Mode()))
        return;
    try {
        switch (Knopf) {
        case btPlay:
            MediaPlayer1->Play();
            break;
        case btPause:
            MediaPlayer1->Pause();
            break;
        case btStop:
            MediaPlayer1->Stop();
            break;
        }
    } catch (const std::exception&) {
    }
    Anzeige.Melden();
}

// A video goes on only while its tab is shown: one that plays or is about
// to start is stopped when the user turns to another tab.
void TPlanSitzung::VideoSeiteVerlassen()
{
    try {
        // Switching the timer off prevents a chosen video from starting after the tab has been
        // left.
        ZeitUhrAktiv = false;
        if (MediaPlayer1 && (MediaPlayer1->Mode() == mpWiedergabe || MediaPlayer1->Mode() == mpPause))
            MediaPlayer1->Stop();
    } catch (const std::exception&) {
    }
}

void TPlanSitzung::VideoScreenResize(int Breite, int Hoehe)
{
    // The size is kept even without a player, because the next title card and the next start use
    // it.
    VideoScreenGroesse = QSize(Breite, Hoehe);
    if (MediaPlayer1 && MediaPlayer1->Mode() == mpWiedergabe)
        MediaPlayer1->SetDisplayRect({0, 0, Breite, Hoehe});
}

void TPlanSitzung::TrackBar1Change(int Position)
{
    TrackBar1Position = Position;
    if (!MediaPlayer1)
        return;
    // The bar's own position is stored in any case, but the player is moved only in these three
    // modes; while paused it stays where it is.
    const int Modus = MediaPlayer1->Mode();
    if (Modus == mpStop || Modus == mpWiedergabe || Modus == mpGeoeffnet)
        MediaPlayer1->SetPosition(Position);
}
