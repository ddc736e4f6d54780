// The dialogue with the SMS centres, driven directly: the TAP log-on and
// go-ahead, UCP responses, the question after a failed dial, and the bounded
// waits and dropped lines that must never leave a run hanging.
#include "patients/SmsVersand.h"

#include "patients/SMSUnit.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// CR, PG1 and Logoff are blocks the program is expected to send; ACK, NAK and GoAhead are fed in
// as the centre's answers.
const QByteArray CR("\r");
const QByteArray ACK("\x06\r");
const QByteArray NAK("\x15\r");
const QByteArray GoAhead("\x1B[p\r");
const QByteArray PG1("\x1BPG1\r");
const QByteArray Logoff("\x04\r");

// A UCP response to operation 51: "A" or "N" as its 16th character.
QByteArray UcpAntwort(char Ack)
{
    // STX, "03/", "00019/", "R/" and "51/" make 1 + 3 + 6 + 2 + 3 = 15 bytes, so Ack lands on the
    // 16th.
    return QByteArray("\x02" "03/00019/R/51/") + Ack + QByteArray("//  00\x03");
}

TSmsNachricht N(int Counter, const QString& Nummer, const QString& Text, int UserValue)
{
    // The callback number is the same for all messages; UserValue is what the recorded results
    // show, so each test picks values that tell its messages apart.
    return {Counter, Nummer, Text, QStringLiteral("0301234"), UserValue};
}

// Runs the dialogue without line or clock: the callbacks write what happens into lists, and the
// tests play the centre by calling Online, Empfangen, Offline and Tick. The outcome of a dial and
// the answer to the question are taken from lists filled beforehand.
class Versand : public testing::Test {
protected:
    void SetUp() override
    {
        // The wait is counted in calls of Tick, so no test spends real time on it.
        V.Wartezeit = 3;
        V.Connect = [this](const QString& Wahl) {
            Protokoll << QStringLiteral("connect ") + Wahl;
            Gewaehlt << Wahl;
            // Without a prepared result the dial returns 0, meaning it is under way; a value such
            // as -3 makes it fail at once.
            return Wahlergebnisse.empty() ? 0 : Wahlergebnisse.takeFirst();
        };
        V.PutBlock = [this](const QByteArray& Data) {
            Protokoll << QStringLiteral("put ") + QString::fromLatin1(Data.toHex());
            Bloecke << Data;
        };
        V.Disconnect = [this] { Protokoll << QStringLiteral("disconnect"); };
        V.Status = [this](const QString& Text) { Status << Text; };
        V.FrageWiederholen = [this](const QString& CallNr) {
            Fragen << CallNr;
            // Without a prepared answer the run goes on to the next centre, so an unexpected
            // question cannot loop; it still shows in Fragen.
            return Antworten.empty() ? TWahlAntwort::Weiter : Antworten.takeFirst();
        };
        V.Versendet = [this](const TSmsZentrale& Z, const TSmsNachricht& Nachricht, bool Ok) {
            // A result reads provider, UserValue and outcome, for example "0171:11:ok".
            Ergebnisse << QStringLiteral("%1:%2:%3").arg(Z.Provider).arg(Nachricht.UserValue).arg(Ok ? "ok" : "fail");
        };
        V.ZentraleFertig = [this](const TSmsZentrale& Z) { Fertige << Z.Provider; };
        V.Fertig = [this](bool Abgebrochen) { Ende << (Abgebrochen ? "abgebrochen" : "fertig"); };
    }

    static TSmsZentrale Tap(std::vector<TSmsNachricht> Nachrichten)
    {
        return {QStringLiteral("0171"), QStringLiteral("TAP"), QStringLiteral("01712521001"), std::move(Nachrichten)};
    }
    static TSmsZentrale Ucp(std::vector<TSmsNachricht> Nachrichten)
    {
        return {QStringLiteral("0172"), QStringLiteral("UCP"), QStringLiteral("01722278010"), std::move(Nachrichten)};
    }
    void Ticks(int Anzahl)
    {
        for (int i = 0; i < Anzahl; ++i)
            V.Tick();
    }

    TSmsVersand V;
    // Protokoll holds dials, blocks and hang-ups in one sequence and so proves their order;
    // Gewaehlt and Bloecke hold the dials and blocks separately for direct comparison.
    QStringList Protokoll, Gewaehlt, Status, Fragen, Ergebnisse, Fertige, Ende;
    QList<QByteArray> Bloecke;
    // Both lists are used up from the front, one entry for each dial or question.
    QList<int> Wahlergebnisse;
    QList<TWahlAntwort> Antworten;
};

TEST_F(Versand, ATapCentreGetsItsFirstBlockOnlyAfterIdAndGoAheadAndLaterBlocksAtOnce)
{
    V.Start({Tap({N(1, "01711", "eins", 11), N(2, "01712", "zwei", 12)})});
    EXPECT_TRUE(Bloecke.isEmpty());
    V.Online();
    ASSERT_EQ(Bloecke, QList<QByteArray>{CR});
    // The prompt arrives in two pieces, as a line may deliver it.
    V.Empfangen("ID");
    EXPECT_EQ(Bloecke.size(), 1);  // "ID=" not complete yet: it stays in the buffer
    V.Empfangen("=");
    EXPECT_EQ(Bloecke.last(), PG1);
    V.Empfangen(QByteArray("110 1.8\r") + ACK);  // the log-on is acknowledged: no message awaits it
    EXPECT_TRUE(Ergebnisse.isEmpty());
    V.Empfangen(GoAhead);
    EXPECT_EQ(Bloecke.last(), TapBlock(QStringLiteral("01711"), QStringLiteral("eins")));
    V.Empfangen(ACK);
    EXPECT_EQ(Ergebnisse, QStringList{"0171:11:ok"});
    // Logged in: the second block goes out directly.
    EXPECT_EQ(Bloecke.last(), TapBlock(QStringLiteral("01712"), QStringLiteral("zwei")));
    // A refused last message still ends the run in the normal way: log-off, hang-up, then
    // "fertig".
    V.Empfangen(NAK);
    EXPECT_EQ(Ergebnisse, (QStringList{"0171:11:ok", "0171:12:fail"}));
    EXPECT_EQ(Bloecke.last(), Logoff);
    EXPECT_EQ(Protokoll.last(), QStringLiteral("disconnect"));
    EXPECT_EQ(Fertige, QStringList{"0171"});
    EXPECT_EQ(Ende, QStringList{"fertig"});
    EXPECT_EQ(Status, (QStringList{"Verbindung wird hergestellt ...", "Verbindung hergestellt",
                                   "Sende Nachricht an 01711 ...", "Nachricht versendet",
                                   "Sende Nachricht an 01712 ...", "Nachricht nicht versendet",
                                   "Verbindung wird beendet ...", "Versand abgeschlossen"}));
}

TEST_F(Versand, AUcpResponseCountsOnlyWithAnAAsItsSixteenthCharacter)
{
    struct Fall {
        const char* Name;
        QByteArray Antwort;
        bool Ok;
    };
    // Only the 16th character decides. Fifteen characters stop just before it and fail, while
    // sixteen are enough although the checksum and ETX are missing.
    const Fall Faelle[] = {
        {"positive", UcpAntwort('A'), true},
        {"negative", UcpAntwort('N'), false},
        {"fifteen characters", UcpAntwort('A').left(15), false},
        {"sixteen ending in A", UcpAntwort('A').left(16), true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The object and its lists live on through the loop, so the records of the previous case
        // have to go before the comparisons below.
        Ergebnisse.clear();
        Bloecke.clear();
        V.Start({Ucp({N(1, "01721", "Hallo", 7)})});
        V.Online();
        ASSERT_EQ(Bloecke, QList<QByteArray>{UcpSubmit(QStringLiteral("01721"), QStringLiteral("0301234"),
                                                       QStringLiteral("Hallo"))});
        V.Empfangen(F.Antwort);
        EXPECT_EQ(Ergebnisse, QStringList{QStringLiteral("0172:7:") + (F.Ok ? "ok" : "fail")});
        // UCP has no log-off.
        EXPECT_EQ(Bloecke.size(), 1);
        V.Offline();  // the hang-up of our own disconnect
    }
}

TEST_F(Versand, NoBlockIsWrittenBeforeTheConnectionIsOnline)
{
    V.Start({Ucp({N(1, "01721", "a", 1)}), Tap({N(1, "01711", "b", 2)})});
    // Two ticks stay below the wait of three, so the dial is still pending and has not failed.
    Ticks(2);
    EXPECT_TRUE(Bloecke.isEmpty());
    EXPECT_EQ(Protokoll, QStringList{"connect 01722278010"});
    V.Online();
    EXPECT_EQ(Bloecke.size(), 1);
    V.Empfangen(UcpAntwort('A'));
    // The next centre is dialled; again nothing goes out before it is online.
    EXPECT_EQ(Protokoll.last(), QStringLiteral("connect 01712521001"));
    V.Offline();  // the first connection's end, caused by our own disconnect
    EXPECT_EQ(Bloecke.size(), 1);
    // The end of the first call arrives when the second centre is already being dialled. It must
    // not count as a failure of that dial, which would have raised the question.
    EXPECT_TRUE(Fragen.isEmpty());
}

TEST_F(Versand, ADialWithoutOnlineWithinTheWaitIsAFailedDialAndTheQuestionFollows)
{
    V.Wartezeit = 1;
    // With a wait of one, each tick fails the pending dial. The first answer dials the same centre
    // again, the second moves on, which makes three dials and two questions.
    Antworten = {TWahlAntwort::Wiederholen, TWahlAntwort::Weiter};
    V.Start({Ucp({N(1, "01721", "a", 1)}), Tap({N(1, "01711", "b", 2)})});
    V.Tick();
    EXPECT_EQ(Fragen, QStringList{"01722278010"});
    V.Tick();
    EXPECT_EQ(Fragen, (QStringList{"01722278010", "01722278010"}));
    EXPECT_EQ(Gewaehlt, (QStringList{"01722278010", "01722278010", "01712521001"}));
    EXPECT_TRUE(Bloecke.isEmpty());
    EXPECT_TRUE(Ergebnisse.isEmpty());  // the skipped centre's message was never tried
}

TEST_F(Versand, ASilentCentreFailsTheMessageAfterTheWaitAndTheRunGoesOn)
{
    V.Wartezeit = 1;
    V.Start({Ucp({N(1, "01721", "a", 1), N(2, "01722", "b", 2)})});
    V.Online();
    V.Tick();
    EXPECT_EQ(Ergebnisse, QStringList{"0172:1:fail"});
    // The second message went out as soon as the first had timed out, so this answer counts for
    // the second and does not revive the first.
    V.Empfangen(UcpAntwort('A'));
    EXPECT_EQ(Ergebnisse, (QStringList{"0172:1:fail", "0172:2:ok"}));
    EXPECT_EQ(Ende, QStringList{"fertig"});
    EXPECT_FALSE(V.Laeuft());
}

TEST_F(Versand, ARejectOrAForcedDisconnectOfTheTapCentreFailsTheMessage)
{
    // RS CR refuses the message; the dialogue goes on with the next one.
    V.Start({Tap({N(1, "01711", "a", 1), N(2, "01712", "b", 2)})});
    V.Online();
    V.Empfangen("ID=");
    V.Empfangen(GoAhead);
    V.Empfangen("\x1E\r");
    EXPECT_EQ(Ergebnisse, QStringList{"0171:1:fail"});
    V.Empfangen(ACK);
    EXPECT_EQ(Ergebnisse, (QStringList{"0171:1:fail", "0171:2:ok"}));
    // Reports the end of the first run's call before the same object starts a second run.
    V.Offline();

    // ESC EOT CR: the centre hangs up; this message and the rest fail at once
    // and the next centre is dialled.
    Ergebnisse.clear();
    Protokoll.clear();
    V.Start({Tap({N(1, "01711", "a", 1), N(2, "01712", "b", 2)}), Ucp({N(3, "01721", "c", 3)})});
    V.Online();
    V.Empfangen("ID=");
    V.Empfangen(GoAhead);
    V.Empfangen("\x1B\x04\r");
    // The second message fails without having been sent, since the connection it needed is gone.
    EXPECT_EQ(Ergebnisse, (QStringList{"0171:1:fail", "0171:2:fail"}));
    // The filter matches parts of words and so keeps "disconnect" entries too; the dial of the
    // next centre must come after them.
    EXPECT_EQ(Protokoll.filter("connect").last(), QStringLiteral("connect 01722278010"));
}

TEST_F(Versand, AfterAConnectionDropTheCentresOtherMessagesFailAtOnceAndTheNextCentreIsDialled)
{
    // A fatal error and a lost line must have the same effect on messages and dialling; they
    // differ in the status text.
    for (const bool Fatal : {false, true}) {
        SCOPED_TRACE(Fatal ? "fatal" : "offline");
        Ergebnisse.clear();
        Protokoll.clear();
        Bloecke.clear();
        Status.clear();
        V.Start({Ucp({N(1, "01721", "a", 1), N(2, "01722", "b", 2), N(3, "01723", "c", 3)}),
                 Tap({N(1, "01711", "d", 4)})});
        V.Online();
        Fatal ? V.Fatal() : V.Offline();
        EXPECT_EQ(Status.contains(Fatal ? "Fehler beim Versand" : "Verbindung beendet"), true);
        EXPECT_EQ(Ergebnisse, (QStringList{"0172:1:fail", "0172:2:fail", "0172:3:fail"}));
        EXPECT_EQ(Bloecke.size(), 1);  // only the first submit went out
        EXPECT_EQ(Protokoll.last(), QStringLiteral("connect 01712521001"));
        V.Online();
        EXPECT_EQ(Bloecke.last(), CR);  // the TAP centre is woken
        // Aborting while the TAP centre has not yet logged on still reports the message in
        // progress as failed. Ende is not cleared between the passes, so only its last entry is
        // checked.
        V.Abbrechen();
        EXPECT_EQ(Ergebnisse.last(), QStringLiteral("0171:4:fail"));
        EXPECT_EQ(Ende.last(), QStringLiteral("abgebrochen"));
        V.Offline();
    }
}

TEST_F(Versand, AnExtensionDialsTheOutsideLineDigitsBeforeTheCentre)
{
    V.Nebenstelle = true;
    V.Amt = QStringLiteral("0");
    V.Start({Ucp({N(1, "01721", "a", 1)})});
    // "0" in front of "01722278010" gives "001722278010".
    EXPECT_EQ(Gewaehlt, QStringList{"001722278010"});
}

TEST_F(Versand, AFailedDialAsksAndCancelEndsTheRunWithoutTryingTheOtherCentres)
{
    // Two dials are expected; the third failure is there so that a further dial would fail as well
    // and show up in Gewaehlt and Fragen.
    Wahlergebnisse = {-3, -3, -3};
    Antworten = {TWahlAntwort::Wiederholen, TWahlAntwort::Abbrechen};
    // The dials fail inside Start, so the questions and the end of the run are complete when it
    // returns, without Online or Tick.
    V.Start({Ucp({N(1, "01721", "a", 1)}), Tap({N(1, "01711", "b", 2)})});
    EXPECT_EQ(Gewaehlt, (QStringList{"01722278010", "01722278010"}));
    EXPECT_EQ(Fragen, (QStringList{"01722278010", "01722278010"}));
    EXPECT_EQ(Ende, QStringList{"abgebrochen"});
    EXPECT_EQ(Status.last(), QStringLiteral("Versand abgebrochen"));
    EXPECT_TRUE(Ergebnisse.isEmpty());
}

TEST_F(Versand, AbortWhileWaitingFailsTheWaitingMessageAndStillLogsOffAndHangsUp)
{
    V.Start({Tap({N(1, "01711", "a", 1), N(2, "01712", "b", 2)}), Ucp({N(1, "01721", "c", 3)})});
    V.Online();
    V.Empfangen("ID=");
    V.Empfangen(GoAhead);
    V.Abbrechen();
    // Only the message awaiting its answer is reported. The second one gets no result here, unlike
    // after a dropped connection, where the centre's remaining messages fail too.
    EXPECT_EQ(Ergebnisse, QStringList{"0171:1:fail"});
    EXPECT_EQ(Bloecke.last(), Logoff);
    EXPECT_EQ(Protokoll.last(), QStringLiteral("disconnect"));
    // The blank after "connect" keeps the "disconnect" entry out of the count, so 1 means that the
    // UCP centre was never dialled.
    EXPECT_EQ(Protokoll.filter("connect ").size(), 1);
    EXPECT_EQ(Ende, QStringList{"abgebrochen"});
}

}  // namespace
