// The host window owns the mail client and hands every send to the dispatch
// while it lives.
#include "core/MailComposer.h"
#include "core/PrintReport.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/engine/TTable.h"
#include "tests/programsupport/HostFixture.h"

#include <gtest/gtest.h>

namespace {

// Plays a user who closes the window without sending. The count lives in the test, because the
// factory makes a new composer each time.
class ClosedComposer : public TMailComposer {
public:
    explicit ClosedComposer(int& Shown) : Count(Shown) {}
    bool ZeigeMail(const QString&) override
    {
        ++Count;
        return false;
    }
    TTable& tblEMail() override { return Table; }

private:
    int& Count;
    TTable Table;
};

}  // namespace

TEST_F(HostTest, TheHostCreatesItsMailClientAndSendsGoToTheDispatchWhileItLives)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    ASSERT_NE(H.EMail, nullptr);
    EXPECT_EQ(H.EMail->SMTPBez, QStringLiteral("SMTP"));
    EXPECT_EQ(H.EMail->POPBez, QStringLiteral("POP3"));
    EXPECT_EQ(H.EMail->SMTPPort, 25);
    EXPECT_EQ(H.EMail->POPPort, 110);
    EXPECT_FALSE(H.EMail->AutoMail());
    EXPECT_EQ(H.EMail->Interval, 0);
    EXPECT_FALSE(H.EMail->RenameAttachments);
    EXPECT_EQ(H.EMail->SMTPAuthentifizierung, TAuthentTypes::Keine);
    EXPECT_FALSE(H.EMail->WriteLog());

    int Shown = 0;
    SetMailComposerFactory([&] { return std::make_unique<ClosedComposer>(Shown); });
    SendeModus = true;
    EXPECT_FALSE(PrintReport(1, QStringLiteral("liste.rpt"), QString(), false, nullptr, 1, 7, QString(), false));
    EXPECT_EQ(Shown, 1);
    // PrintReport returns false before and after this step, so the return value cannot show the
    // difference. Only the count, which stays at 1, proves that no composer was shown once the
    // host was gone.
    Host.reset();
    EXPECT_FALSE(PrintReport(1, QStringLiteral("liste.rpt"), QString(), false, nullptr, 1, 7, QString(), false));
    EXPECT_EQ(Shown, 1);
    // Both are global and would carry over into later tests; the factory also refers to the local
    // Shown.
    SendeModus = false;
    SetMailComposerFactory({});
}
