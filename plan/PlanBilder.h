#pragma once
// The picture slots and the video tab of the plan screen: the file dialogs
// and the device choice as the slots open them through the dialog factory,
// the video player as the tab drives it, the table of videos and the layout
// rules of the tab "Bilder".
#include "plan/PlanDialoge.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// The presets of a file dialog and the file chosen.
struct TDateiDialogDaten {
    QString Title, InitialDir, Filter, FileName, DefaultExt;
    bool MussExistieren = false;      // the chosen file must exist
    bool UeberschreibenFragen = false;  // asks before an existing file is replaced
};
// The open dialog is registered as "TOpenDialog", the save dialog as
// "TSaveDialog". ShowModal gives mrOk with Daten.FileName set when a file
// was chosen.
class TDateiDialog : public TPlanDialog {
public:
    TDateiDialogDaten Daten;
};

// The device choice before a capture ("TdlgGeraetWahl"): ShowModal gives mrOk
// with Gewaehlt set to the index in Geraete.
class TGeraetWahlDialog : public TPlanDialog {
public:
    QStringList Geraete;
    int Gewaehlt = -1;
};

// The media player of the video tab. Modes as the status bar names them.
enum TSpielerModus { mpNichtBereit, mpStop, mpWiedergabe, mpAufnahme, mpSuchen, mpPause, mpGeoeffnet };
// "Nicht bereit" ... "Geöffnet" for the modes 0 to 6; empty for others.
QString SpielerModusName(int Modus);

// The player's own buttons under the video, left to right.
enum TMPBtnType { btPlay, btPause, btStop };
// Which of them the player's mode allows: play from stopped, paused or
// open; pause and stop while playing or paused. A disabled player allows none.
bool SpielerKnopfMoeglich(TMPBtnType Knopf, bool Enabled, int Modus);

// A display rectangle as left, top, right and bottom.
struct TAnzeigeRechteck {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TAnzeigeRechteck&) const = default;
};

class TVideoSpieler {
public:
    virtual ~TVideoSpieler() = default;
    QString FileName;
    bool Notify = false;
    bool Enabled = false;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
    virtual int Mode() const = 0;
    // Position and length of track 1 in milliseconds.
    virtual qint64 Position() const = 0;
    virtual void SetPosition(qint64 Wert) = 0;
    virtual qint64 TrackLength() const = 0;
    virtual void SetDisplayRect(const TAnzeigeRechteck& R) = 0;
    // Called after an operation completed while Notify is set; Notify is
    // cleared before the call, as the handler re-arms it.
    std::function<void()> OnNotify;

protected:
    void Melden()
    {
        if (Notify && OnNotify) {
            Notify = false;
            OnNotify();
        }
    }
};

// The player on Qt's media player, drawing into a video widget on Bildschirm.
std::unique_ptr<TVideoSpieler> ErzeugeVideoSpieler(QWidget* Bildschirm);

// A player that records its calls and lets the test set mode, position and
// length and fire the notification.
class TVideoSpielerDouble : public TVideoSpieler {
public:
    QStringList Aufrufe;
    int Modus = mpNichtBereit;
    qint64 Pos = 0, Laenge = 0;
    // Length after Open (what the file would report).
    qint64 DateiLaenge = 5000;
    TAnzeigeRechteck Rechteck;

    void Open() override;
    void Close() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Rewind() override;
    int Mode() const override { return Modus; }
    qint64 Position() const override { return Pos; }
    void SetPosition(qint64 Wert) override;
    qint64 TrackLength() const override { return Laenge; }
    void SetDisplayRect(const TAnzeigeRechteck& R) override;
    // test seam: the player reports a finished operation.
    void Ausloesen() { Melden(); }
};

// The eleven videos: button caption, title and file (tags 0 to 10).
struct TVideo {
    const char* Knopf;
    const char* Titel;
    const char* Datei;
};
extern const TVideo Videos[11];

// The title card: navy, black frame, the text in white at size 18, centred.
QImage VideoTitelKarte(const QSize& Groesse, const QString& Text);

// Layout of the tab "Bilder": the height of the upper slot row for the
// slot panel's height, the width of the left slot column for the upper row's
// width, and the button heights of a slot's column (five, top to bottom).
int BilderObenHoehe(int PanelHoehe);
int BilderLinksBreite(int ObenBreite);
QList<int> BildKnopfHoehen(int SpaltenHoehe);

// The endings of the button hints after "Bild " + slot, top to bottom.
extern const char* const BildKnopfHinweise[5];
extern const char* const BildKnopfTitel[5];
