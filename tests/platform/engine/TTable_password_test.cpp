// Table passwords: the session must hold a matching one, and the table file
// keeps no trace of the text.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/TQuery.h"

#include <QFile>

namespace {

class Passwords : public EngineFixture {};

TEST_F(Passwords, AProtectedTableOpensOnlyWithTheSessionPasswordAndKeepsNoText)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    Db->CreateTable(QStringLiteral("ARTIKEL.DB"), F, TIndexDefs());
    // The row goes in before the password is set, so each later count of 1 shows that protecting
    // the table kept its contents.
    OpenTable(QStringLiteral("ARTIKEL"))->AppendRecord({1});
    const QString Secret = QStringLiteral("Geheim-Wort-7");
    Db->SetTablePassword(QStringLiteral("ARTIKEL"), Secret);

    // Opens the table and returns the kind of the error raised. An open that succeeds yields
    // General, so it cannot pass for the expected Password.
    auto Kind = [&] {
        try {
            OpenTable(QStringLiteral("ARTIKEL"));
        } catch (const EDatabaseError& E) {
            return E.Kind();
        }
        return TDbErrorKind::General;
    };
    EXPECT_EQ(Kind(), TDbErrorKind::Password);
    TQuery Q(&Session);
    Q.SetDatabaseName(QStringLiteral("Daruze"));
    Q.SQL << QStringLiteral("SELECT * FROM \"ARTIKEL\"");
    EXPECT_THROW(Q.Open(), EDatabaseError);
    Session.AddPassword(QStringLiteral("anderes"));
    EXPECT_EQ(Kind(), TDbErrorKind::Password);
    // The session now holds the wrong password beside the right one, and one match among them is
    // enough.
    Session.AddPassword(Secret);
    EXPECT_EQ(OpenTable(QStringLiteral("ARTIKEL"))->RecordCount(), 1);
    Q.Open();
    EXPECT_EQ(Q.RecordCount(), 1);
    Q.Close();

    QFile File(Tree.DataDir() + QStringLiteral("/ARTIKEL.DB"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QByteArray Bytes = File.readAll();
    EXPECT_FALSE(Bytes.contains(Secret.toUtf8()));
    // UTF-16 takes two bytes per code unit, so the 13 characters are searched as 26 bytes.
    EXPECT_FALSE(Bytes.contains(QByteArray(reinterpret_cast<const char*>(Secret.utf16()), Secret.size() * 2)));

    Session.RemoveAllPasswords();
    Session.AddPassword(Secret);
    Db->SetTablePassword(QStringLiteral("ARTIKEL"), QString());
    // With no password left in the session, the last open succeeds only if the empty string lifted
    // the protection.
    Session.RemoveAllPasswords();
    EXPECT_EQ(OpenTable(QStringLiteral("ARTIKEL"))->RecordCount(), 1);
}

}  // namespace
