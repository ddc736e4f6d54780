/*
 * Runs the sending of all messages as a chain of reactions to events. Start dials, Online sends
 * the first message, and each answer, failure or timeout passes through NachrichtErledigt, which
 * lets SendSms send the next message or close the centre. ZentraleBeenden then moves on to the
 * next centre, until NaechsteZentrale finds none left or Abbruch set. ZentraleNr and NachrichtNr
 * hold the position in Liste; Zentrale() and Nachricht() index without a check, so both must be in
 * range when these are called.
 */
#include "patients/SmsVersand.h"

#include "patients/SMSUnit.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The longest number the ISDN component dials.
constexpr int MaxWahlLaenge = 255;

QByteArray Folge(std::initializer_list<char> Bytes)
{
    return QByteArray(Bytes.begin(), static_cast<qsizetype>(Bytes.size()));
}

}  // namespace

void TSmsVersand::Start(std::vector<TSmsZentrale> Zentralen)
{
    Liste = std::move(Zentralen);
    ZentraleNr = 0;
    Abbruch = false;
    OfflineErwartet = false;
    Verbunden = false;
    // An empty list dials nothing and reaches Beenden at once, so Fertig is called before Start
    // returns.
    NaechsteZentrale();
}

void TSmsVersand::Abbrechen()
{
    if (!Laeuft())
        return;
    // Set before the branches below, because the steps they lead to test it. In Zwischen the flag
    // is all that is needed: the SendSms that follows closes the centre.
    Abbruch = true;
    if (Zustand == TZustand::Warten)
        NachrichtErledigt(false);
    else if (Zustand == TZustand::Waehlen)
        ZentraleBeenden();
}

bool TSmsVersand::IstTap() const
{
    return Zentrale().Protocoll == QStringLiteral("TAP");
}

void TSmsVersand::Melden(const QString& Text)
{
    if (Status)
        Status(Text);
}

void TSmsVersand::Senden(const QByteArray& Data)
{
    if (PutBlock)
        PutBlock(Data);
}

void TSmsVersand::NaechsteZentrale()
{
    Zustand = TZustand::Ruhe;
    while (!Abbruch && ZentraleNr < Liste.size()) {
        Melden(QStringLiteral("Verbindung wird hergestellt ..."));
        // The cut counts the prefix too. With Nebenstelle set, Amt "0" and CallNr "1234" give
        // "01234".
        const QString Wahl = ((Nebenstelle ? Amt : QString()) + Zentrale().CallNr).left(MaxWahlLaenge);
        if ((Connect ? Connect(Wahl) : -1) == 0) {
            Zustand = TZustand::Waehlen;
            Gewartet = 0;
            Puffer.clear();
            TapAngemeldet = false;
            TapQuittungErwartet = false;
            NachrichtNr = 0;
            if (AbbrechenErlaubt)
                AbbrechenErlaubt(true);
            return;
        }
        FrageNachFehlwahl();
    }
    Beenden();
}

void TSmsVersand::WahlFehlgeschlagen(bool Trennen)
{
    // Ruhe comes first, so an Offline arriving while the question is open is not taken for a
    // second failed dial.
    Zustand = TZustand::Ruhe;
    if (AbbrechenErlaubt)
        AbbrechenErlaubt(false);
    if (Trennen) {
        // The call request still stands: withdraw it; its end is reported later.
        OfflineErwartet = true;
        if (Disconnect)
            Disconnect();
    }
    FrageNachFehlwahl();
    NaechsteZentrale();
}

void TSmsVersand::FrageNachFehlwahl()
{
    // Repeat: the same centre is dialled again; skip: the next one.
    const TWahlAntwort Antwort = FrageWiederholen ? FrageWiederholen(Zentrale().CallNr) : TWahlAntwort::Weiter;
    // Without a handler the answer is Weiter, so a centre that cannot be reached is not dialled
    // for ever. Wiederholen changes nothing, which makes the caller dial the same centre again.
    if (Antwort == TWahlAntwort::Weiter)
        ++ZentraleNr;
    else if (Antwort == TWahlAntwort::Abbrechen)
        Abbruch = true;
}

void TSmsVersand::SendSms()
{
    if (Abbruch || NachrichtNr >= Zentrale().Nachrichten.size()) {
        ZentraleBeenden();
        return;
    }
    const TSmsNachricht& N = Nachricht();
    Melden(QStringLiteral("Sende Nachricht an ") + N.Nummer + QStringLiteral(" ..."));
    QByteArray Data;
    // A TAP centre's first message takes two steps: only CR goes out here, and EmpfangenTap writes
    // the block when the go-ahead arrives. Later messages on the same connection go out directly
    // as blocks.
    if (!IstTap()) {
        Data = UcpSubmit(N.Nummer, N.Rueckruf, N.Nachricht);
    } else if (TapAngemeldet) {
        TapQuittungErwartet = true;
        Data = TapBlock(N.Nummer, N.Nachricht);
    } else {
        // A CR wakes the centre; the block follows its go-ahead.
        TapAngemeldet = true;
        Data = Folge({SMSUnit::CR});
    }
    // The wait begins before the write, since Empfangen drops whatever arrives outside Warten.
    WaitForIsdn();
    Senden(Data);
}

void TSmsVersand::WaitForIsdn()
{
    Zustand = TZustand::Warten;
    Gewartet = 0;
}

bool TSmsVersand::SendTapLogoff()
{
    if (!IstTap())
        return false;
    Senden(Folge({EOT, SMSUnit::CR}));
    return true;
}

void TSmsVersand::NachrichtErledigt(bool Ok)
{
    if (Zustand != TZustand::Warten)
        return;
    // Leaving Warten before the callbacks keeps a tick or a late answer from finishing the same
    // message twice.
    Zustand = TZustand::Zwischen;
    if (Versendet)
        Versendet(Zentrale(), Nachricht(), Ok);
    Melden(Ok ? QStringLiteral("Nachricht versendet") : QStringLiteral("Nachricht nicht versendet"));
    ++NachrichtNr;
    SendSms();
}

void TSmsVersand::Verbindungsabbruch()
{
    if (Zustand == TZustand::Waehlen) {
        WahlFehlgeschlagen(false);
        return;
    }
    if (Zustand != TZustand::Warten)
        return;
    // Nothing more reaches this centre: the waiting message and every one
    // after it fail without being sent.
    Zustand = TZustand::Ruhe;
    // Starts at the waiting message, so those already reported are not reported again: with five
    // messages and NachrichtNr 2, the indices 2, 3 and 4 fail.
    for (; NachrichtNr < Zentrale().Nachrichten.size(); ++NachrichtNr) {
        if (Versendet)
            Versendet(Zentrale(), Nachricht(), false);
        Melden(QStringLiteral("Nachricht nicht versendet"));
    }
    ZentraleBeenden();
}

void TSmsVersand::ZentraleBeenden()
{
    Zustand = TZustand::Ruhe;
    if (AbbrechenErlaubt)
        AbbrechenErlaubt(false);
    Melden(QStringLiteral("Verbindung wird beendet ..."));
    // Nothing is written to a line that never came up.
    if (Verbunden)
        SendTapLogoff();
    // A line that dropped reports no further end.
    OfflineErwartet = Verbunden;
    Verbunden = false;
    if (Disconnect)
        Disconnect();
    if (ZentraleFertig)
        ZentraleFertig(Zentrale());
    // Only now, because ZentraleFertig above still needs Zentrale() to be the centre just ended.
    ++ZentraleNr;
    NaechsteZentrale();
}

void TSmsVersand::Beenden()
{
    Zustand = TZustand::Ruhe;
    Melden(Abbruch ? QStringLiteral("Versand abgebrochen") : QStringLiteral("Versand abgeschlossen"));
    if (Fertig)
        Fertig(Abbruch);
}

void TSmsVersand::Online()
{
    Melden(QStringLiteral("Verbindung hergestellt"));
    // An end still outstanding from an earlier call is written off here, so the next Offline
    // counts as a drop of this connection.
    OfflineErwartet = false;
    if (Zustand != TZustand::Waehlen)
        return;
    Verbunden = true;
    SendSms();
}

void TSmsVersand::Offline()
{
    Melden(QStringLiteral("Verbindung beendet"));
    Verbunden = false;
    if (OfflineErwartet) {
        OfflineErwartet = false;
        return;
    }
    Verbindungsabbruch();
}

void TSmsVersand::Fatal()
{
    Melden(QStringLiteral("Fehler beim Versand"));
    Verbindungsabbruch();
}

void TSmsVersand::Tick()
{
    if (Zustand != TZustand::Waehlen && Zustand != TZustand::Warten)
        return;
    // With Wartezeit 60 the 60th tick ends the wait; zero or a negative value ends it at the
    // first.
    if (++Gewartet < std::max(1, Wartezeit))
        return;
    if (Zustand == TZustand::Waehlen)
        WahlFehlgeschlagen(true);
    else
        NachrichtErledigt(false);
}

void TSmsVersand::Empfangen(const QByteArray& Bytes)
{
    if (Zustand != TZustand::Warten || Bytes.isEmpty())
        return;
    if (IstTap())
        EmpfangenTap(Bytes);
    else
        EmpfangenUcp(Bytes);
}

void TSmsVersand::EmpfangenUcp(const QByteArray& Bytes)
{
    // The 16th character of a response to operation 51 is "A" for a
    // positive acknowledgement, "N" for a negative one.
    NachrichtErledigt(Bytes.size() >= 16 && Bytes[15] == 'A');
}

void TSmsVersand::EmpfangenTap(const QByteArray& Bytes)
{
    // Answers may come in pieces: "I" followed by "D=" still matches. For TAP the count in
    // Gewartet is not restarted here, so log-on and acknowledgement share one Wartezeit.
    Puffer.append(Bytes);
    if (Puffer.contains("ID=")) {
        Puffer.clear();
        TapQuittungErwartet = false;
        Senden(Folge({ESC, 'P', 'G', '1', SMSUnit::CR}));
    } else if (Puffer.contains(Folge({ESC, '[', 'p', SMSUnit::CR}))) {
        Puffer.clear();
        TapQuittungErwartet = true;
        Senden(TapBlock(Nachricht().Nummer, Nachricht().Nachricht));
    } else if (Puffer.contains(Folge({ACK, SMSUnit::CR}))) {
        Puffer.clear();
        // An ACK before any block was sent belongs to the log-on and must not count as a sent
        // message.
        if (TapQuittungErwartet) {
            // Cleared before NachrichtErledigt, which may send the next block and set the flag
            // again; clearing it afterwards would lose that block's acknowledgement.
            TapQuittungErwartet = false;
            NachrichtErledigt(true);
        }
    } else if (Puffer.contains(Folge({NAK, SMSUnit::CR}))) {
        Puffer.clear();
        if (TapQuittungErwartet) {
            TapQuittungErwartet = false;
            NachrichtErledigt(false);
        }
    } else if (Puffer.contains(Folge({RS, SMSUnit::CR}))) {
        // The centre refuses the message (or the log-on) for good.
        Puffer.clear();
        TapQuittungErwartet = false;
        NachrichtErledigt(false);
    } else if (Puffer.contains(Folge({ESC, EOT, SMSUnit::CR}))) {
        // The centre ends the dialogue on its side.
        Puffer.clear();
        TapQuittungErwartet = false;
        Verbindungsabbruch();
    }
}
