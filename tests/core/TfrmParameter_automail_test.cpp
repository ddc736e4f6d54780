// Ticking "Mails autom. abholen" in the settings dialog against Dovecot's
// POP3 server on 127.0.0.1, which offers no encryption.
#include "tests/programsupport/PlanFixture.h"

#include "core/TUserRights.h"
#include "core/TSettings.h"
#include "core/TfrmParameter.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "tests/lib/kalvorutil/data/MailTestServers.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray Einfach(const char* Betreff)
{
    return QByteArray("From: Labor <labor@example.org>\nTo: praxis@example.com\nSubject: ") + Betreff +
           "\n\nText\n";
}

class AutomatischerAbruf : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        if (!H->tblUser.Active())
            H->tblUser.Open();
        CurrentUser.clear();
    }
    void TearDown() override
    {
        H->EMail->SetAutoMail(false);
        PlanSessionTest::TearDown();
    }
    RecordingHost* H = nullptr;
};

}  // namespace

// The check counted the server's mails before the client was given the
// plain-login consent, so the count stayed 0 and the first check announced
// the mails that were there all along.
TEST_F(AutomatischerAbruf, TickingItCountsTheServersMailsWithTheLoginSettingsSavedAlongside)
{
    DovecotServer Server;
    Server.AddMessage(Einfach("Eins"));
    Server.AddMessage(Einfach("Zwei"));
    ASSERT_TRUE(Server.Start());
    TKalvorMail& Mail = *H->EMail;
    Mail.POPBez.clear();   // the port counts, not the service's well-known one
    Mail.POPPort = Server.Port();
    Mail.Timeout = 10;
    Settings.KlartextAnmeldung = false;

    TfrmParameter D;
    D.show();
    D.edPOP3->setText(QStringLiteral("127.0.0.1"));
    D.edKontoName->setText(QStringLiteral("praxis"));
    D.edUserPW->setText(QStringLiteral("geheim"));
    D.chkKlartextAnmeldung->setChecked(true);
    D.chkAutoMail->setChecked(true);
    D.seZeitintervall->setValue(5);
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible());
    ASSERT_TRUE(Mail.AutoMail());

    EXPECT_EQ(Mail.MailCount, 2);
    Mail.DoTimerTick();
    ExpectNothingAsked();   // no "new mail" for the two that were there
}

// With the check already on, a new "Zeitintervall" waited for the next start
// of the program.
TEST_F(AutomatischerAbruf, AChangedIntervalHoldsFromTheSaveOn)
{
    DovecotServer Server;
    ASSERT_TRUE(Server.Start());
    TKalvorMail& Mail = *H->EMail;
    Mail.POPBez.clear();
    Mail.POPPort = Server.Port();
    Mail.Timeout = 10;
    auto* Takt = Mail.findChild<QTimer*>(QStringLiteral("PollTimer"));
    ASSERT_NE(Takt, nullptr);
    for (const int Minuten : {5, 7}) {
        SCOPED_TRACE(Minuten);
        TfrmParameter D;
        D.show();
        D.edPOP3->setText(QStringLiteral("127.0.0.1"));
        D.edKontoName->setText(QStringLiteral("praxis"));
        D.edUserPW->setText(QStringLiteral("geheim"));
        D.chkKlartextAnmeldung->setChecked(true);
        D.chkAutoMail->setChecked(true);
        D.seZeitintervall->setValue(Minuten);
        D.btnSpeichern->click();
        ASSERT_FALSE(D.isVisible());
        EXPECT_TRUE(Mail.AutoMail());
        EXPECT_TRUE(Takt->isActive());
        EXPECT_EQ(Takt->interval(), Minuten * 60000);
    }
    ExpectNothingAsked();
}
