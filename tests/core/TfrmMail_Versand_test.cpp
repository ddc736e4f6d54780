// The mail composer form in PrintReport's send mode: the send step prepares
// it, the user works in it, and the dispatch sends what it holds to aiosmtpd
// or stacks it.
#include "core/MailComposer.h"
#include "core/PrintReport.h"
#include "patients/TfrmMail.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/core/MailDispatchFixture.h"
#include "tests/programsupport/HostFixture.h"
#include "tests/programsupport/SchemaTables.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString Kalkulation = QStringLiteral("Laborkalkulation vom 14.03.2025. Patient: Erika Muster");
constexpr int ClosedPort = 1;

class ComposerSendTest : public MailDispatchTest {
protected:
    void SetUp() override
    {
        MailDispatchTest::SetUp();
        CreateSchemaTables(*Db, {QStringLiteral("ADRESSEN.DB"), QStringLiteral("FLOSKEL.DB"),
                                 QStringLiteral("DKOZEIL.DB"), QStringLiteral("DKOZUS.DB")});
        // The form opens its tables on the program's own session.
        Daruze.SetDatabaseName(QStringLiteral("Daruze"));
        Daruze.SetDirectory(Tree.DataDir());
        Daruze.Open();
        SetMailComposerFactory([] { return NeuerMailKomposer(nullptr); });
    }

    void TearDown() override
    {
        Wache.reset();
        Daruze.Close();
        MailDispatchTest::TearDown();
    }

    // Runs Act in the composer as soon as it is shown.
    void ImKomposer(std::function<void(TfrmMail&)> Act)
    {
        Wache = std::make_unique<QTimer>();
        Wache->setInterval(5);
        QObject::connect(Wache.get(), &QTimer::timeout, [this, Act] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* F = dynamic_cast<TfrmMail*>(W); F && F->isVisible()) {
                    Wache->stop();
                    Act(*F);
                    return;
                }
        });
        Wache->start();
    }

    TDatabase Daruze{&TSession::Default()};
    std::unique_ptr<QTimer> Wache;
};

TEST_F(ComposerSendTest, ADocumentMailedAsPdfArrivesWithTheComposersSubject)
{
    InstallReport();
    SmtpSink Sink;
    ASSERT_TRUE(Sink.Start());
    Mail.SMTPPort = Sink.Port();
    QString Betreff, Von;
    int Hilfe = 0, Art = -1;
    ImKomposer([&](TfrmMail& F) {
        Betreff = F.edBetreff->text();
        Von = F.edVon->text();
        Hilfe = F.HelpContext;
        Art = F.rgrAnhangTyp->currentIndex();
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.edBetreff->setText(Betreff + QStringLiteral(" (eilig)"));
        F.btnMail->click();
    });
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 0));
    EXPECT_EQ(Betreff, Kalkulation);
    EXPECT_EQ(Von, "praxis@x.test");
    EXPECT_EQ(Hilfe, 44);
    EXPECT_EQ(Art, 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(MailStapeln);

    const QList<QJsonObject> Got = Sink.Messages(1);
    ASSERT_EQ(Got.size(), 1);
    EXPECT_EQ(Got[0].value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("labor@x.test")});
    EXPECT_EQ(Got[0].value(QStringLiteral("subject")).toString(), Kalkulation + QStringLiteral(" (eilig)"));
    const QJsonArray Files = Got[0].value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(Files.size(), 1);
    EXPECT_EQ(Files[0].toObject().value(QStringLiteral("name")).toString(), "liste.pdf");
    const QByteArray Pdf = QByteArray::fromBase64(Files[0].toObject().value(QStringLiteral("data")).toString().toLatin1());
    EXPECT_TRUE(Pdf.startsWith("%PDF-")) << Pdf.left(16).toStdString();

    const QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Betreff")).toString(), Kalkulation + QStringLiteral(" (eilig)"));
    EXPECT_EQ(Rows[0].value(QStringLiteral("Stapel")).toVariant().toInt(), 0);
}

TEST_F(ComposerSendTest, AblageLogsTheMailAsStackedAndSendsNothingWhileAbbruchDoesNeither)
{
    InstallReport();
    Mail.SMTPPort = ClosedPort;   // a send that tried to connect would fail here
    ImKomposer([](TfrmMail& F) {
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.btnStapel->click();
    });
    ASSERT_TRUE(Send(QStringLiteral("liste.rpt"), 4));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(MailStapeln);
    QList<QJsonObject> Rows = LogRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Stapel")).toVariant().toInt(), 1);
    EXPECT_EQ(Rows[0].value(QStringLiteral("Pfad")).toString(), "PATINFO");
    EXPECT_EQ(Rows[0].value(QStringLiteral("An")).toString(), "labor@x.test");

    ImKomposer([](TfrmMail& F) {
        F.edAn->setText(QStringLiteral("labor@x.test"));
        F.btnAbbruch->click();
    });
    EXPECT_FALSE(Send(QStringLiteral("liste.rpt"), 4));
    EXPECT_FALSE(SendeModus);
    EXPECT_EQ(LogRows().size(), 1);
    EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace

TEST_F(HostTest, TheHostMakesItsComposersFromTheMailForm)
{
    PrepareDataFolder();
    CreateHost();
    const std::unique_ptr<TMailComposer> C = CreateMailComposer();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->HelpContext, 239);
    EXPECT_EQ(C->rgrAnhangTypItems,
              (QStringList{QStringLiteral("Nur Nachricht (ohne Anhang)"), QStringLiteral("Acrobat-Reader-Format (.PDF)")}));
    EXPECT_TRUE(C->tblEMail().Active());
    Host.reset();
    EXPECT_EQ(CreateMailComposer(), nullptr);
}
