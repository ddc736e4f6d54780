#pragma once
// The dialogue with the SMS service centres of one sending run, as a plain
// state machine: it dials each centre in turn, sends every message of the
// centre in the centre's protocol (UCP or TAP), waits for the centre's answer
// and reports each message and each centre to its host. It is fed with the
// connection's events, the received bytes and a tick a second; it touches no
// table and no widget, so the window (TfrmPatRecallSMS) wires it to the ISDN
// component and its tables, and tests drive it directly.
//
// Waits are bounded: a dial without "online", and a message without the
// centre's answer, end after Wartezeit ticks as failures, so a silent centre
// or a dropped line never leaves the run hanging. A block is written only
// once the connection is online; after a drop the centre's remaining messages
// fail at once and the next centre is dialled.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

struct TSmsNachricht {
    int Counter = 0;       // the queue row's key within its prefix
    QString Nummer;        // digits only
    QString Nachricht;
    QString Rueckruf;      // digits only
    int UserValue = 0;
};

struct TSmsZentrale {
    QString Provider;      // the four-digit prefix
    QString Protocoll;     // "TAP"; anything else speaks UCP
    QString CallNr;
    std::vector<TSmsNachricht> Nachrichten;
};

// The answers of the question after a failed dial.
enum class TWahlAntwort { Wiederholen, Weiter, Abbrechen };

class TSmsVersand {
public:
    // Control bytes of the TAP dialogue.
    static constexpr char ESC = 0x1B, EOT = 0x04, ACK = 0x06, NAK = 0x15, RS = 0x1E;

    // Seconds (ticks) a dial or a message waits; at least 1.
    int Wartezeit = 60;
    // Dial Amt before the centre's number (an extension of a private exchange).
    bool Nebenstelle = false;
    QString Amt = QStringLiteral("0");

    // The host's side. Connect answers 0 when the call request was accepted.
    std::function<int(const QString& DialString)> Connect;
    std::function<void(const QByteArray& Data)> PutBlock;
    std::function<void()> Disconnect;
    std::function<void(const QString& Text)> Status;
    // Asked after a failed dial of the centre with this number.
    std::function<TWahlAntwort(const QString& CallNr)> FrageWiederholen;
    // "Abbrechen" may be pressed (a call is under way) or not.
    std::function<void(bool Erlaubt)> AbbrechenErlaubt;
    // Every message tried: sent (Ok) or failed.
    std::function<void(const TSmsZentrale& Zentrale, const TSmsNachricht& Nachricht, bool Ok)> Versendet;
    // The centre's connection has ended (or was never made).
    std::function<void(const TSmsZentrale& Zentrale)> ZentraleFertig;
    // The run is over; Abgebrochen when the user stopped it.
    std::function<void(bool Abgebrochen)> Fertig;

    // Starts the run over these centres, in order.
    void Start(std::vector<TSmsZentrale> Zentralen);
    // "Abbrechen": the waiting message fails, the run stops at its next step;
    // an open connection is still logged off and ended.
    void Abbrechen();

    // Events of the connection.
    void Online();
    void Offline();
    void Fatal();
    void Empfangen(const QByteArray& Bytes);
    // One second has passed.
    void Tick();

    bool Laeuft() const { return Zustand != TZustand::Ruhe; }
    bool Abgebrochen() const { return Abbruch; }

private:
    // Zwischen: a message is done and the next step is under way.
    enum class TZustand { Ruhe, Waehlen, Warten, Zwischen };

    void NaechsteZentrale();
    void WahlFehlgeschlagen(bool Trennen);
    void FrageNachFehlwahl();
    // Sends the current message in the centre's protocol and waits for the answer.
    void SendSms();
    // For a TAP centre sends EOT CR and returns true; UCP has no log-off.
    bool SendTapLogoff();
    // Starts the bounded wait for the centre's answer.
    void WaitForIsdn();
    void NachrichtErledigt(bool Ok);
    void Verbindungsabbruch();
    void ZentraleBeenden();
    void Beenden();
    void EmpfangenTap(const QByteArray& Bytes);
    void EmpfangenUcp(const QByteArray& Bytes);
    void Senden(const QByteArray& Data);
    void Melden(const QString& Text);
    bool IstTap() const;
    const TSmsZentrale& Zentrale() const { return Liste[ZentraleNr]; }
    const TSmsNachricht& Nachricht() const { return Zentrale().Nachrichten[NachrichtNr]; }

    std::vector<TSmsZentrale> Liste;
    std::size_t ZentraleNr = 0;
    std::size_t NachrichtNr = 0;
    TZustand Zustand = TZustand::Ruhe;
    bool Abbruch = false;
    int Gewartet = 0;
    QByteArray Puffer;
    bool TapAngemeldet = false;
    bool TapQuittungErwartet = false;
    // Our own Disconnect raises one "offline" later; it belongs to the
    // connection that was ended, not to the next one.
    bool OfflineErwartet = false;
    bool Verbunden = false;
};
