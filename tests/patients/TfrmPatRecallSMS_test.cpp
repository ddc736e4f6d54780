// The SMS window over the ISDN toolbox double: queueing by prefix, the centre
// list with its footers, the dial string, a whole run through a TAP and a
// UCP centre with the owner hearing every message, the clean failure where
// this machine has no ISDN, and what may close the window.
#include "patients/TfrmPatRecallSMS.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/Tisdn.h"
#include "patients/SMSUnit.h"
#include "platform/engine/TDatabase.h"
#include "platform/isdn/TIsdnToolboxDouble.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The number the double returns from its initialisation and the tests pass to RaiseEvent. Both
// uses must agree, so that a raised event belongs to the connection the window's component opened.
constexpr int Cid = 5;
// The tests raise these by hand: online after a dial, offline at the end of a call, data received
// once a block has been queued. Nothing happens on the line by itself, so a test can look at the
// state between any two steps.
constexpr int EvDataReceived = 1227, EvOffline = 1230, EvOnline = 1231;

// Each test gets its own folder tree, ini files and toolbox double. The window is not made here,
// because some tests must first write user settings or remove the toolbox; they call Create when
// that is done.
class SmsFormTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // The ini files lie in the test's own program folder.
        ResetSettings();
        // Must come before the ini files are opened below, since IniFileName has to lead into the
        // test's own folder.
        Settings.ProgramPath = Tree.ProgramDir();
        Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Temp.SetDirectory(GetTempDirectory());
        Temp.Open();
        TIniFile Site(IniFileName(0));
        // Keys in this order on purpose: the list follows the file, not the numbers.
        struct Centre {
            const char *Prefix, *CallNr, *Protokoll;
        };
        // Two centres are complete, one for each protocol. 0161 has neither number nor protocol
        // and 0155 has a number but no protocol, so each stands for a different reason to refuse a
        // message.
        const Centre Centres[] = {
            {"0160", "01712521001", "TAP"}, {"0161", "", ""}, {"0171", "01722278010", "UCP"}, {"0155", "0155999", ""}};
        for (const Centre& C : Centres) {
            Site.WriteString(QStringLiteral("Provider"), QString::fromLatin1(C.Prefix), QString::fromLatin1(C.CallNr));
            Site.WriteString(QStringLiteral("Protokoll"), QString::fromLatin1(C.Prefix), QString::fromLatin1(C.Protokoll));
        }
        Toolbox.SetInitResult(Cid);
        // The window finds the double through this global pointer, so it is set before any test
        // calls Create.
        SetIsdnToolbox(&Toolbox);
    }
    void TearDown() override
    {
        // The window goes while the toolbox is still installed, because it may hang up through it.
        // Only then is the global pointer cleared, so that nothing refers to this fixture's double
        // after the test.
        Frm.reset();
        SetIsdnToolbox(nullptr);
        ResetSettings();
    }
    // Writes one value to the SMS section of the station's ini file. Call it before Create: the
    // window has already taken these settings over when its constructor returns.
    void UserIni(const QString& Ident, const QString& Value)
    {
        TIniFile(IniFileName(2)).WriteString(QStringLiteral("SMS"), Ident, Value);
    }
    void Create()
    {
        Frm = std::make_unique<TfrmPatRecallSMS>();
        // Records each report as id and outcome, for example "3:ok", in the order of arrival. The
        // list is not cleared between runs, so a second run within a test adds to the first.
        Frm->SmsSent = [this](QObject* Sender, int Id, bool Ok) {
            EXPECT_EQ(Sender, Frm.get());
            Gemeldet << QStringLiteral("%1:%2").arg(Id).arg(Ok ? "ok" : "fail");
        };
    }
    // Three messages: two for 0171 (UCP), one for 0160 (TAP), queued in that order.
    void Fuellen()
    {
        ASSERT_TRUE(Frm->AddSms(QStringLiteral("0171 123/4567"), QStringLiteral("Termin eins"), 1, QStringLiteral("030 / 1234")));
        ASSERT_TRUE(Frm->AddSms(QStringLiteral("01719876"), QStringLiteral("Termin zwei"), 2, QStringLiteral("0301234")));
        ASSERT_TRUE(Frm->AddSms(QStringLiteral("+0160-555"), QStringLiteral("Grüße"), 3, QStringLiteral("0301234")));
    }
    // Gives one line per centre, with the count as the grid shows it and not as a bare number. The
    // walk moves the table's own cursor and leaves it at the end, so a caller that reads fields
    // afterwards must call First again.
    QStringList Zeilen()
    {
        QStringList Z;
        for (Frm->tCNT.First(); !Frm->tCNT.Eof(); Frm->tCNT.Next())
            Z << Frm->tCNT.FieldByName(QStringLiteral("Display")).AsString() + QStringLiteral(" | ") +
                     Frm->tCNT.FieldByName(QStringLiteral("Count")).DisplayText();
        return Z;
    }
    QStringList Fuss()
    {
        return {Frm->grdCNT->Model().FooterText(0), Frm->grdCNT->Model().FooterText(1)};
    }
    // Returns everything sent since the test began, over all calls. After the first block the
    // tests therefore look at last() only.
    QList<QByteArray> Bloecke()
    {
        QList<QByteArray> B;
        for (const TIsdnCall& C : Toolbox.CallsOf(QStringLiteral("TBPutBlock")))
            B << C.Block;
        return B;
    }
    void Empfang(const QByteArray& Bytes)
    {
        // The block has to be waiting before the event is raised, because the event only announces
        // data that the component then fetches.
        Toolbox.QueueBlock(Bytes);
        Toolbox.RaiseEvent(Cid, EvDataReceived);
    }

    TDatabase Temp{&TSession::Default()};
    TIsdnToolboxDouble Toolbox;
    std::unique_ptr<TfrmPatRecallSMS> Frm;
    QStringList Gemeldet;
};

TEST_F(SmsFormTest, MessagesAreQueuedByTheirDigitsUnderAConfiguredPrefixAndGroupedByCentre)
{
    Create();
    EXPECT_EQ(frmPatRecallSMS, Frm.get());
    EXPECT_EQ(Frm->windowTitle(), QStringLiteral("Recall-SMS-Server"));
    EXPECT_FALSE(Frm->HasSms());
    Fuellen();
    // No centre number, no protocol, or a prefix not listed: refused.
    EXPECT_FALSE(Frm->AddSms(QStringLiteral("0161 1234"), QStringLiteral("x"), 4, {}));
    EXPECT_FALSE(Frm->AddSms(QStringLiteral("0155 1234"), QStringLiteral("x"), 5, {}));
    EXPECT_FALSE(Frm->AddSms(QStringLiteral("0152 1234"), QStringLiteral("x"), 6, {}));
    // No digit is left of this number, so there is no prefix to look up.
    EXPECT_FALSE(Frm->AddSms(QStringLiteral("/ -"), QStringLiteral("x"), 7, {}));
    EXPECT_TRUE(Frm->HasSms());
    // The message for 0160 was queued last but comes first here: the queue is ordered by centre.
    // "+0160-555" has become 0160555.
    Frm->tSMS.First();
    EXPECT_EQ(Frm->tSMS.FieldByName(QStringLiteral("Provider")).AsString(), QStringLiteral("0160"));
    EXPECT_EQ(Frm->tSMS.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0160555"));
    Frm->tSMS.Next();
    EXPECT_EQ(Frm->tSMS.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("01711234567"));
    // The callback number is reduced to digits too: "030 / 1234" is stored as 0301234.
    EXPECT_EQ(Frm->tSMS.FieldByName(QStringLiteral("Rueckruf")).AsString(), QStringLiteral("0301234"));
    EXPECT_EQ(Frm->tSMS.FieldByName(QStringLiteral("UserValue")).AsInteger(), 1);

    Frm->FormShow();
    // Only centres with queued messages are expected: one message for 0160 and two for 0171, which
    // gives the footers 2 and 3.
    EXPECT_EQ(Zeilen(), (QStringList{"0160  (01712521001) | 1  Nachrichten", "0171  (01722278010) | 2  Nachrichten"}));
    EXPECT_EQ(Fuss(), (QStringList{"2  Provider gesamt", "3  Nachrichten gesamt"}));
    EXPECT_EQ(Frm->grdCNT->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Provider-Nummer"));
    EXPECT_EQ(Frm->grdCNT->Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Anzahl SMS-Nachrichten"));
    Frm->tCNT.First();
    EXPECT_EQ(Frm->tCNT.FieldByName(QStringLiteral("Protocoll")).AsString(), QStringLiteral("TAP"));
}

TEST_F(SmsFormTest, TheComponentIsSetUpFromTheStationSettingsAndAnExtensionDialsTheOutsideLineFirst)
{
    UserIni(QStringLiteral("Nebenstelle"), QStringLiteral("1"));
    UserIni(QStringLiteral("Amt"), QStringLiteral("0"));
    UserIni(QStringLiteral("MSN"), QStringLiteral("4711"));
    UserIni(QStringLiteral("Wartezeit"), QStringLiteral("7"));
    Create();
    EXPECT_TRUE(Frm->chkNebenstelle->isChecked());
    EXPECT_EQ(Frm->edtAmt->text(), QStringLiteral("0"));
    EXPECT_EQ(Frm->Versand.Wartezeit, 7);
    EXPECT_EQ(Frm->IsdnTB1->Protocol(), ISDNProtocol::X75);
    EXPECT_EQ(Frm->IsdnTB1->Controller, 0);
    EXPECT_EQ(Frm->IsdnTB1->MaxPacketSize(), 1024);
    EXPECT_FALSE(Frm->IsdnTB1->AutoActivate);
    EXPECT_EQ(Frm->IsdnTB1->Eaz(), QStringLiteral("4711"));
    Fuellen();
    Frm->FormShow();
    Frm->btnSendenClick();
    const QList<TIsdnCall> Wahl = Toolbox.CallsOf(QStringLiteral("TBConnect"));
    ASSERT_EQ(Wahl.size(), 1);
    // With the extension box ticked, the outside line "0" goes in front of the centre's number, so
    // 001712521001 is dialled. Only one dial is made, as the second centre waits for the first.
    EXPECT_EQ(Wahl[0].Text, QByteArray("0") + "01712521001");
    // value(0) gives an empty call if TBInit was never reached, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBInit")).value(0).Args, (QList<qint64>{0, 1024, 0}));
    // The line is not online yet, so nothing may have been sent.
    EXPECT_TRUE(Bloecke().isEmpty());
    EXPECT_TRUE(Frm->btnAbbrechen->isEnabled());
    EXPECT_FALSE(Frm->btnSenden->isEnabled());
    // Closing is refused while sending; "Abbrechen" ends the run.
    Frm->done(TfrmPatRecallSMS::mrCancel);
    EXPECT_TRUE(Frm->Sending());
    Frm->btnAbbrechenClick();
    EXPECT_FALSE(Frm->Sending());
    EXPECT_EQ(Frm->edtMeldungen->text(), QStringLiteral("Versand abgebrochen"));
    EXPECT_TRUE(Frm->HasSms());
}

TEST_F(SmsFormTest, ARunThroughATapAndAUcpCentreReportsEveryMessageAndKeepsOnlyTheFailedOnes)
{
    Create();
    Fuellen();
    Frm->show();
    Frm->btnSendenClick();
    EXPECT_EQ(Frm->edtMeldungen->text(), QStringLiteral("Verbindung wird hergestellt ..."));
    Toolbox.RaiseEvent(Cid, EvOnline);
    // Once online, the window opens the TAP dialogue with a bare carriage return. The answer to
    // "ID=" is not checked here; the message block follows when the centre sends its go-ahead, ESC
    // [p.
    EXPECT_EQ(Bloecke(), QList<QByteArray>{"\r"});
    Empfang("ID=");
    Empfang("\x1B[p\r");
    EXPECT_EQ(Bloecke().last(), TapBlock(QStringLiteral("0160555"), QStringLiteral("Grüße")));
    Empfang("\x06\r");
    EXPECT_EQ(Gemeldet, QStringList{"3:ok"});
    // 0160 had a single message, so its acknowledgement is followed at once by the sign-off.
    EXPECT_EQ(Bloecke().last(), QByteArray("\x04\r"));
    // The TAP centre is done and gone from the list; the UCP centre is dialled.
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBConnect")).last().Text, QByteArray("01722278010"));
    // This event arrives after the next centre has been dialled. It must not be taken for the end
    // of the new call, and the run has to go on.
    Toolbox.RaiseEvent(Cid, EvOffline);  // the end of the first call
    EXPECT_EQ(Fuss(), (QStringList{"1  Provider gesamt", "2  Nachrichten gesamt"}));
    Toolbox.RaiseEvent(Cid, EvOnline);
    EXPECT_EQ(Bloecke().last(), UcpSubmit(QStringLiteral("01711234567"), QStringLiteral("0301234"), QStringLiteral("Termin eins")));
    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // "\x0203" would be read as one character. N refuses the first message, and the A after it
    // accepts the second.
    Empfang("\x02" "03/00019/R/51/N/01/ 00\x03");
    Empfang("\x02" "03/00019/R/51/A//  00\x03");
    // The order is that of the centres, not of queueing: 3 through 0160, then 1 and 2 through
    // 0171.
    EXPECT_EQ(Gemeldet, (QStringList{"3:ok", "1:fail", "2:ok"}));
    EXPECT_FALSE(Frm->Sending());
    EXPECT_EQ(Frm->edtMeldungen->text(), QStringLiteral("Versand abgeschlossen"));
    // The failed message stays queued and counted; "Senden" may try it again.
    EXPECT_EQ(Zeilen(), QStringList{"0171  (01722278010) | 1  Nachrichten"});
    EXPECT_EQ(Fuss(), (QStringList{"1  Provider gesamt", "1  Nachrichten gesamt"}));
    EXPECT_EQ(Frm->tSMS.RecordCount(), 1);
    EXPECT_TRUE(Frm->btnSenden->isEnabled());
    EXPECT_TRUE(Frm->btnAbbrechen->isEnabled());
    ExpectNothingAsked();

    Toolbox.RaiseEvent(Cid, EvOffline);
    Frm->btnSendenClick();
    Toolbox.RaiseEvent(Cid, EvOnline);
    // Scripted before the last answer comes in, because the box opens while that answer is
    // handled. It appears now that the queue is empty; the run that left a failed message asked
    // nothing.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("SMS-Versand wurde abgeschlossen!"));
    Empfang("\x02" "03/00019/R/51/A//  00\x03");
    EXPECT_EQ(Gemeldet.last(), QStringLiteral("1:ok"));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Frm->result(), TfrmPatRecallSMS::mrOk);
    EXPECT_FALSE(Frm->HasSms());
}

TEST_F(SmsFormTest, WithoutIsdnOnThisMachineTheDialFailsWithItsMessagesAndNothingIsLost)
{
    // Takes away the double that SetUp installed, before the window is made.
    SetIsdnToolbox(nullptr);
    Create();
    Fuellen();
    Frm->FormShow();
    // Each failed dial brings two boxes, the reason and then the question whether to retry. "No"
    // to the first centre leads to the second, and "Cancel" there ends the run with a closing
    // message: five boxes in all.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Kein ISDN-CAPI installiert"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Die Verbindung zu \"01712521001\" ist fehlgeschlagen!"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Kein ISDN-CAPI installiert"));
    // "Nein" skips to the next centre; only "Ja" dials the same one again.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Die Verbindung zu \"01722278010\" ist fehlgeschlagen!"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("SMS-Versand wurde abgebrochen!"));
    Frm->btnSendenClick();
    EXPECT_EQ(MsgTexts().filter(QStringLiteral("Soll der Verbindungsaufbau wiederholt werden?")),
              (QStringList{"Die Verbindung zu \"01712521001\" ist fehlgeschlagen!\n\nSoll der Verbindungsaufbau wiederholt werden?",
                           "Die Verbindung zu \"01722278010\" ist fehlgeschlagen!\n\nSoll der Verbindungsaufbau wiederholt werden?"}));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Frm->edtMeldungen->text(), QStringLiteral("Versand abgebrochen"));
    EXPECT_TRUE(Gemeldet.isEmpty());
    EXPECT_FALSE(Frm->Sending());
    // The skipped centre counts again after the run, so all three messages can be sent later.
    EXPECT_EQ(Frm->tSMS.RecordCount(), 3);
    EXPECT_EQ(Fuss(), (QStringList{"2  Provider gesamt", "3  Nachrichten gesamt"}));
    EXPECT_TRUE(Frm->btnSenden->isEnabled());
}

// The buttons as the user clicks them: "Senden" dials the first centre,
// "Abbrechen" stops the run and, outside a run, closes the window.
TEST_F(SmsFormTest, ClickingSendenDialsAndClickingAbbrechenStopsTheRunThenClosesTheWindow)
{
    Create();
    Fuellen();
    Frm->show();
    // A real click also tests that the button is connected to its handler, which a direct call to
    // btnSendenClick would not show.
    QTest::mouseClick(Frm->btnSenden, Qt::LeftButton);
    EXPECT_TRUE(Frm->Sending());
    ASSERT_EQ(Toolbox.CallsOf(QStringLiteral("TBConnect")).size(), 1);
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBConnect"))[0].Text, QByteArray("01712521001"));
    ASSERT_TRUE(Frm->btnAbbrechen->isEnabled());
    QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton);
    EXPECT_FALSE(Frm->Sending());
    EXPECT_EQ(Frm->edtMeldungen->text(), QStringLiteral("Versand abgebrochen"));
    EXPECT_TRUE(Frm->isVisible());
    EXPECT_TRUE(Frm->HasSms());
    ASSERT_TRUE(Frm->btnAbbrechen->isEnabled());
    QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton);
    EXPECT_FALSE(Frm->isVisible());
    EXPECT_EQ(Frm->result(), TfrmPatRecallSMS::mrCancel);
    ExpectNothingAsked();
}

TEST_F(SmsFormTest, AbbrechenOutsideARunClosesTheWindowAndF4Sends)
{
    Create();
    Fuellen();
    Frm->show();
    EXPECT_TRUE(Frm->FormKeyDown(Frm->grdCNT, Qt::Key_F4, Qt::NoModifier));
    EXPECT_TRUE(Frm->Sending());
    Frm->btnAbbrechenClick();
    EXPECT_FALSE(Frm->Sending());
    // The same handler has two meanings: the first call stopped the run, this one finds none and
    // closes the window.
    Frm->btnAbbrechenClick();
    EXPECT_EQ(Frm->result(), TfrmPatRecallSMS::mrCancel);
    EXPECT_FALSE(Frm->HasSms());
    // Closed: the queue is gone and takes nothing more.
    EXPECT_FALSE(Frm->AddSms(QStringLiteral("01711234"), QStringLiteral("x"), 9, {}));
}

// Enter moves on like Tab, Ctrl+Down and Ctrl+Up step forward and back; with
// another modifier, or without Ctrl, the keys stay with the control.
TEST_F(SmsFormTest, EnterAndCtrlDownMoveToTheNextControlAndCtrlUpToThePrevious)
{
    Create();
    Frm->show();
    // Focus can only be followed in an active window, so the test waits for that before the first
    // key.
    QApplication::setActiveWindow(Frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    Frm->chkNebenstelle->setFocus();
    // The steps form a chain: each starts where the one before left the focus. The last three name
    // edtAmt because the focus must stay there.
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Shift;
        QWidget* Then;
    } Schritte[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, Frm->edtAmt},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, Frm->edtMeldungen},
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, Frm->edtAmt},
        {"Enter of the keypad", Qt::Key_Enter, Qt::NoModifier, Frm->edtMeldungen},
        {"Ctrl+Up again", Qt::Key_Up, Qt::ControlModifier, Frm->edtAmt},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, Frm->edtAmt},
        {"Down", Qt::Key_Down, Qt::NoModifier, Frm->edtAmt},
        {"Ctrl+Shift+Down", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, Frm->edtAmt},
    };
    for (const auto& S : Schritte) {
        SCOPED_TRACE(S.Name);
        QTest::keyClick(QApplication::focusWidget(), S.Key, S.Shift);
        EXPECT_EQ(QApplication::focusWidget(), S.Then)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
    // Enter must not have pressed a button or closed the window on the way.
    EXPECT_TRUE(Frm->isVisible());
}

// A picture for a person to look at; nothing is compared.
TEST_F(SmsFormTest, SavesAPictureOfTheWindowWithAFilledQueue)
{
    Create();
    Fuellen();
    Frm->show();
    // Set by hand, so that the picture shows a message without a dial.
    Frm->edtMeldungen->setText(QStringLiteral("Verbindung wird hergestellt ..."));
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Frm->grab().save(Folder + QStringLiteral("/recall_sms.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
}

}  // namespace
