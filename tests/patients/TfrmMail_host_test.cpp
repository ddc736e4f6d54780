// The mail composer beside a host window and a plan session: the recipient
// from the current voucher's customer, and the laboratory documents that go
// to the booking's laboratory, locked for users without the right "ZLJumbos".
#include "patients/TfrmMail.h"

#include "core/PrintReport.h"
#include "core/TUserRights.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TField.h"
#include "tests/programsupport/HostFixture.h"
#include "tests/support/MsgScript.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows the mail composer beside a host window with open tables and, where a test wants one, a
// plan session, and checks which recipient it fills in and when that is locked. The fixture stores
// addresses and two users; a test then sets the current voucher, the booking and the globals
// CurrentUser and MailExportFile, and calls Gezeigt, which builds, shows and closes a new
// composer. That state has to stand before Gezeigt, as nothing is handed over but the sender.
// LaborTyp links the laboratory's address row to the booking.
constexpr int LaborTyp = 3;

class MailHostTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PrepareDataFolder();
        RecordingHost& H = CreateHost();
        Benutzer(QStringLiteral("anna"), false);
        Benutzer(QStringLiteral("otto"), true);
        QString Failed;
        H.OpenTables(Failed);
        // A fatal failure here makes gtest skip the test body, so no test runs on a host whose
        // tables did not open.
        ASSERT_TRUE(Failed.isEmpty()) << Failed.toStdString();
        Adresse(1, QStringLiteral("K7"), QStringLiteral("kunde@x.de"));
        Adresse(1, QStringLiteral("K8"), QString());
        Adresse(LaborTyp, QStringLiteral("L5"), QStringLiteral("labor@x.de"));
    }

    void TearDown() override
    {
        // The composer and the session go before the host is torn down. The two globals outlive
        // the test and would otherwise choose the recipient of the next one.
        Form.reset();
        Sitzung.reset();
        CurrentUser.clear();
        MailExportFile.clear();
        HostTest::TearDown();
    }

    static void Oeffnen(TTable& T, const char* Name)
    {
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QString::fromLatin1(Name));
        T.Open();
    }

    void Adresse(int Typ, const QString& Nummer, const QString& Mail)
    {
        TTable T;
        Oeffnen(T, "ADRESSEN.DB");
        T.Append();
        T.FieldByName(QStringLiteral("Typ")).SetAsInteger(Typ);
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        T.FieldByName(QStringLiteral("Mail")).SetAsString(Mail);
        T.Post();
    }

    void Benutzer(const QString& Name, bool ZLJumbos)
    {
        TTable T;
        Oeffnen(T, "DUsr.DB");
        T.Append();
        T.FieldByName(QStringLiteral("Benutzer")).SetAsString(Name);
        T.FieldByName(QStringLiteral("Passwort")).SetAsString(QStringLiteral("pw"));
        T.FieldByName(QStringLiteral("ZLJumbos")).SetAsBoolean(ZLJumbos);
        T.Post();
    }

    // The host's current voucher belongs to this customer.
    void Beleg(const QString& Kunde)
    {
        TTable T;
        Oeffnen(T, "BELEG.DB");
        T.Append();
        T.FieldByName(QStringLiteral("Kunde")).SetAsString(Kunde);
        T.FieldByName(QStringLiteral("Typ")).SetAsInteger(1);
        T.FieldByName(QStringLiteral("RG_Nummer")).SetAsString(QStringLiteral("202605001"));
        T.Post();
        // The row was written through another table object, so the host's table is refreshed
        // before Locate can be expected to find it. A failing ASSERT leaves only this helper, not
        // the calling test.
        Host->tblBelege.Refresh();
        ASSERT_TRUE(Host->tblBelege.Locate(QStringLiteral("Kunde"), Kunde, {}));
    }

    // A plan session whose booking goes to this laboratory.
    void Buchung(const QString& LaborNr)
    {
        Sitzung = std::make_unique<TPlanSitzung>();
        Sitzung->tblBuchung.Open();
        Sitzung->tblBuchung.Append();
        Sitzung->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(7);
        Sitzung->tblBuchung.FieldByName(QStringLiteral("LaborTyp")).SetAsInteger(LaborTyp);
        Sitzung->tblBuchung.FieldByName(QStringLiteral("LaborNr")).SetAsString(LaborNr);
        Sitzung->tblBuchung.Post();
    }

    // ZeigeMail, closed at once with Abbruch after FormShow.
    TfrmMail& Gezeigt()
    {
        // The new form is built before the previous one is destroyed, and a reference from an
        // earlier call dangles afterwards.
        Form = std::make_unique<TfrmMail>();
        TfrmMail& F = *Form;
        // The timer fires once ZeigeMail runs its event loop, when the form is already shown.
        // Pending layout requests are delivered first, so that the two widths are compared after
        // hidden buttons have given up their room.
        QTimer::singleShot(0, &F, [this, &F] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            AnWie = F.edAn->width() == F.edVon->width();
            F.btnAbbruch->click();
        });
        // If Abbruch does not close the form, this ends the loop after ten seconds.
        QTimer::singleShot(10000, &F, [&F] { F.reject(); });
        F.ZeigeMail(QStringLiteral("praxis@x.de"));
        return F;
    }

    std::unique_ptr<TfrmMail> Form;
    std::unique_ptr<TPlanSitzung> Sitzung;
    bool AnWie = false;
};

TEST_F(MailHostTest, TheRecipientIsTheCurrentVouchersCustomerWhenThatHasAnAddress)
{
    struct Fall {
        const char *Kunde, *Erwartet;
    };
    // K7 has an address with mail, K8 an address without mail, K9 no address row at all; the last
    // two both leave the field empty.
    for (const Fall& C : {Fall{"K7", "kunde@x.de"}, Fall{"K8", ""}, Fall{"K9", ""}}) {
        SCOPED_TRACE(C.Kunde);
        Beleg(QString::fromLatin1(C.Kunde));
        EXPECT_EQ(Gezeigt().edAn->text(), QString::fromLatin1(C.Erwartet));
        EXPECT_EQ(Form->edVon->text(), "praxis@x.de");
    }
    // Without a recipient Senden refuses.
    Form->btnMailClick();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Empfänger - Adresse fehlt !!")});
    EXPECT_NE(Form->ModalResult(), 1);
}

TEST_F(MailHostTest, ALaboratoryOrderGoesToTheBookingsLaboratoryAndIsLockedWithoutTheRight)
{
    // The voucher's customer is the recipient for reports that do not go to the laboratory, as the
    // last case shows although the booking with L5 is there too.
    Beleg(QStringLiteral("K7"));
    Buchung(QStringLiteral("L5"));
    struct Fall {
        const char* Name;
        const char* Bericht;
        const char* Benutzer;
        const char* An;
        bool Gesperrt;
    };
    const Fall Faelle[] = {
        {"order, no right", "LaborAuftrag.rpt", "anna", "labor@x.de", true},
        {"cost inquiry, no right", "KostenAnfrage.rpt", "anna", "labor@x.de", true},
        {"order, with right", "LaborAuftrag.rpt", "otto", "labor@x.de", false},
        {"another report checks no right", "GZSlabor.rpt", "anna", "kunde@x.de", false},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        CurrentUser = QString::fromLatin1(C.Benutzer);
        MailExportFile = QStringLiteral("/post/aus/") + QString::fromLatin1(C.Bericht);
        TfrmMail& F = Gezeigt();
        EXPECT_EQ(F.edAn->text(), QString::fromLatin1(C.An));
        EXPECT_EQ(F.SpeedButton1->isHidden(), C.Gesperrt);
        EXPECT_EQ(F.SpeedButton2->isHidden(), C.Gesperrt);
        EXPECT_EQ(F.edAn->isReadOnly(), C.Gesperrt);
        // With both buttons hidden the recipient field has to grow to the width of the sender
        // field.
        if (C.Gesperrt) {
            EXPECT_TRUE(AnWie);
        }
    }
    ExpectNothingAsked();
}

TEST_F(MailHostTest, ALaboratoryWithoutMailLeavesTheEmptyRecipientEditable)
{
    Adresse(LaborTyp, QStringLiteral("L6"), QString());
    Buchung(QStringLiteral("L6"));
    CurrentUser = QStringLiteral("anna");
    MailExportFile = QStringLiteral("/post/aus/LaborAuftrag.rpt");
    // Senden refuses an empty recipient, so a locked empty field would leave the user no way to
    // send. The buttons stay hidden, but typing is allowed.
    TfrmMail& F = Gezeigt();
    EXPECT_EQ(F.edAn->text(), "");
    EXPECT_TRUE(F.SpeedButton1->isHidden());
    EXPECT_FALSE(F.edAn->isReadOnly());
}

}  // namespace
