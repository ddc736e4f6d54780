// The SMS window end to end over a serial line: the ISDN component over a
// modem-like toolbox on one side of a pseudo-terminal pair, a peer in Python
// on the other that answers the dial and then plays a TAP centre and, after
// the next dial, a UCP centre. The bytes the peer receives must be the
// frames an independent encoder writes.
#include "patients/TfrmPatRecallSMS.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "patients/SMSUnit.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/Cp1252.h"
#include "platform/os/TIniFile.h"
#include "tests/patients/SerialIsdnToolbox.h"
#include "tests/patients/SmsOracle.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The far end. It prints its terminal's path, plays both centres, prints
// everything it received in hexadecimal and ends; twenty seconds at most.
const char* const Peer = R"PY(
import os, signal, sys, time, tty
signal.alarm(20)
master, slave = os.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
rx = bytearray()
pos = 0

def wait_for(pattern):
    global pos
    while True:
        at = rx.find(pattern, pos)
        if at >= 0:
            pos = at + len(pattern)
            return
        rx.extend(os.read(master, 4096))

def wait_count(n):
    global pos
    while len(rx) < pos + n:
        rx.extend(os.read(master, 4096))
    pos += n

def send(b):
    os.write(master, b)

# TAP centre
wait_for(b"ATD"); wait_for(b"\r"); send(b"\r\nCONNECT 64000\r\n")
wait_for(b"\r"); send(b"ID=")
wait_for(b"\x1bPG1\r"); send(b"110 1.8\r\x06\r"); time.sleep(0.05); send(b"\x1b[p\r")
wait_for(b"\x03"); wait_count(4); send(b"\x06\r")
wait_for(b"\x03"); wait_count(4); send(b"\x15\r")
wait_for(b"\x04\r")
wait_for(b"+++ATH\r"); send(b"\r\nNO CARRIER\r\n")
# UCP centre
wait_for(b"ATD"); wait_for(b"\r"); send(b"\r\nCONNECT 64000\r\n")
wait_for(b"\x03"); send(b"\x0203/00019/R/51/A//  00\x03")
wait_for(b"+++ATH\r"); send(b"\r\nNO CARRIER\r\n")
print(rx.hex(), flush=True)
)PY";

class SmsLineTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // The ini files lie in the test's own program folder.
        ResetSettings();
        Settings.ProgramPath = Tree.ProgramDir();
        Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Temp.SetDirectory(GetTempDirectory());
        Temp.Open();
        TIniFile Site(IniFileName(0));
        Site.WriteString(QStringLiteral("Provider"), QStringLiteral("0160"), QStringLiteral("01712521001"));
        Site.WriteString(QStringLiteral("Protokoll"), QStringLiteral("0160"), QStringLiteral("TAP"));
        Site.WriteString(QStringLiteral("Provider"), QStringLiteral("0172"), QStringLiteral("01722278010"));
        Site.WriteString(QStringLiteral("Protokoll"), QStringLiteral("0172"), QStringLiteral("UCP"));
    }
    void TearDown() override
    {
        Frm.reset();
        SetIsdnToolbox(nullptr);
        ResetSettings();
        Toolbox.reset();
        if (Python.state() != QProcess::NotRunning) {
            Python.kill();
            Python.waitForFinished();
        }
    }

    TDatabase Temp{&TSession::Default()};
    QProcess Python;
    std::unique_ptr<TSerialIsdnToolbox> Toolbox;
    std::unique_ptr<TfrmPatRecallSMS> Frm;
};

TEST_F(SmsLineTest, ATapAndAUcpCentreOverASerialLineReceiveTheEncodersFramesAndEveryResultComesBack)
{
    Python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(Peer)});
    ASSERT_TRUE(Python.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return Python.canReadLine(); }, 10000)) << Python.readAllStandardError().toStdString();
    const QString Terminal = QString::fromLatin1(Python.readLine().trimmed());
    Toolbox = std::make_unique<TSerialIsdnToolbox>(Terminal);
    SetIsdnToolbox(Toolbox.get());

    Frm = std::make_unique<TfrmPatRecallSMS>();
    QStringList Gemeldet;
    Frm->SmsSent = [&](QObject*, int Id, bool Ok) { Gemeldet << QStringLiteral("%1:%2").arg(Id).arg(Ok ? "ok" : "fail"); };
    const QString Text1 = QStringLiteral("Ihr Recall-Termin: bitte anrufen. Grüße, Ihr Labor");
    const QString Text2 = QStringLiteral("Zweite Nachricht § 1/2");
    const QString Text3 = QStringLiteral("UCP: Zähne & Brücken / Termin?");
    ASSERT_TRUE(Frm->AddSms(QStringLiteral("0160 1234567"), Text1, 1, QStringLiteral("030 123")));
    ASSERT_TRUE(Frm->AddSms(QStringLiteral("0160/7654321"), Text2, 2, QStringLiteral("030 123")));
    ASSERT_TRUE(Frm->AddSms(QStringLiteral("+0172 555"), Text3, 3, QStringLiteral("030 123")));
    Frm->FormShow();
    Frm->btnSendenClick();
    ASSERT_TRUE(WaitUntil([&] { return !Frm->Sending(); }, 20000)) << Frm->edtMeldungen->text().toStdString();
    EXPECT_EQ(Gemeldet, (QStringList{"1:ok", "2:fail", "3:ok"}));
    ExpectNothingAsked();
    // The window hangs up through the toolbox: it goes before the toolbox does.
    Frm.reset();
    SetIsdnToolbox(nullptr);

    // The peer ends right after the last hang-up. Its end is awaited through
    // the event loop: waitForFinished gives false for a process whose end
    // the events pumped while the window closed have already taken in, and
    // which of the two happens first depends on the machine's timing.
    ASSERT_TRUE(WaitUntil([&] { return Python.state() == QProcess::NotRunning; }, 10000))
        << Python.readAllStandardError().toStdString();
    ASSERT_EQ(Python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
    const QByteArray Received = QByteArray::fromHex(Python.readAllStandardOutput().trimmed());
    const QList<QByteArray> Frames = SmsOracleFrames({
        {true, "01601234567", {}, UnicodeToCp1252(Text1)},
        {true, "01607654321", {}, UnicodeToCp1252(Text2)},
        {false, "0172555", "030123", UnicodeToCp1252(Text3)},
    });
    ASSERT_EQ(Frames.size(), 3);
    const QByteArray Expected = QByteArray("ATD01712521001\r") + "\r" + "\x1BPG1\r" + Frames[0] + Frames[1] +
                                "\x04\r" + "+++ATH\r" + "ATD01722278010\r" + Frames[2] + "+++ATH\r";
    EXPECT_EQ(Received.toHex(' '), Expected.toHex(' '));
}

}  // namespace
