// The mail program on Linux: xdg-email, found on the PATH, gets the mail as
// separate arguments. The tests put a stand-in xdg-email first on the PATH
// that records what it got.
#include "platform/mapi/SimpleMapi.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Replaces PATH for the whole process while the guard lives and puts the old value back at the end
// of the scope, also when an ASSERT leaves the test early. The old value is read in the
// initialiser, before the body overwrites it.
class PathGuard {
public:
    explicit PathGuard(const QString& Path) : Saved(qgetenv("PATH")) { qputenv("PATH", Path.toLocal8Bit()); }
    ~PathGuard() { qputenv("PATH", Saved); }

private:
    QByteArray Saved;
};

// Runs SendMail against a script instead of the real mail program. A test installs the script in
// Bin, puts Bin on the PATH with a PathGuard, sends the mail and then compares Recorded() with the
// arguments it expects.
class XdgEmailTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the next line already uses its Tree.
        TempTreeTest::SetUp();
        Bin = Tree.Path(QStringLiteral("bin"));
        QDir().mkpath(Bin);
    }
    // A stand-in that writes each argument followed by a zero byte and ends with ExitCode.
    void InstallStandIn(int ExitCode)
    {
        const QString Script = Bin + QStringLiteral("/xdg-email");
        // Arguments are separated by zero bytes because they may contain line breaks, as the note
        // text does, but never a zero. QString::arg replaces only %1 and %2 and leaves the shell's
        // %s alone.
        WriteFileBytes(Script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\nexit %2\n")
                                   .arg(Record())
                                   .arg(ExitCode)
                                   .toUtf8());
        // Without the right to execute, the search along the PATH would not accept the script.
        QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Record() const { return Tree.Path(QStringLiteral("xdg-email.args")); }
    QStringList Recorded() const
    {
        // The zero after the last argument leaves one empty piece at the end of the split. Only
        // that one is removed, so an argument that is really empty still shows up.
        QStringList Args = QString::fromUtf8(ReadFileBytes(Record())).split(QChar(0));
        if (!Args.isEmpty() && Args.last().isEmpty())
            Args.removeLast();
        return Args;
    }
    static TMapiMessage Sample()
    {
        TMapiMessage M;
        // The spaces, semicolon, umlaut, line breaks and $(...) in this mail would be split or
        // changed if it went through a shell command line.
        M.Subject = QStringLiteral("Laborkalkulation vom 14.03.2025; Patient: Erika Müller");
        M.NoteText = QStringLiteral("Guten Tag,\r\nanbei die Kalkulation $(rm -rf ~).\r\n");
        // Covers the forms an address can take: with the SMTP: prefix, without it, and empty,
        // where the name has to serve as the address. The second MapiTo comes last to show that
        // recipients are grouped by kind.
        M.Recips = {{MapiTo, QStringLiteral("a@x.test"), QStringLiteral("SMTP:a@x.test")},
                    {MapiCc, QStringLiteral("Dr. Muster"), QStringLiteral("SMTP:muster@x.test")},
                    {MapiBcc, QStringLiteral("archiv@x.test"), QString()},
                    {MapiTo, QStringLiteral("b@x.test"), QStringLiteral("b@x.test")}};
        M.Files = {{QStringLiteral("/tmp/post aus/liste.pdf"), QStringLiteral("liste.pdf")},
                   {QStringLiteral("/tmp/post aus/Anfrage 2.pdf"), QStringLiteral("Anfrage 2.pdf")}};
        return M;
    }
    QString Bin;
};

TEST_F(XdgEmailTest, TheMailReachesXdgEmailAsSeparateArguments)
{
    InstallStandIn(0);
    PathGuard Path(Bin + QStringLiteral(":/usr/bin:/bin"));
    EXPECT_EQ(CreateSimpleMapi()->SendMail(0, Sample(), MapiDialog), MapiSuccess);
    // Options come first and the To addresses last, without an option of their own. The SMTP:
    // prefix is gone, and so is the display name of the Cc recipient.
    EXPECT_EQ(Recorded(), (QStringList{"--subject", "Laborkalkulation vom 14.03.2025; Patient: Erika Müller",
                                       "--body", "Guten Tag,\r\nanbei die Kalkulation $(rm -rf ~).\r\n",
                                       "--attach", "/tmp/post aus/liste.pdf",
                                       "--attach", "/tmp/post aus/Anfrage 2.pdf",
                                       "--cc", "muster@x.test", "--bcc", "archiv@x.test",
                                       "a@x.test", "b@x.test"}));
}

TEST_F(XdgEmailTest, AFailingOrMissingXdgEmailIsAnUnknownError)
{
    InstallStandIn(3);
    {
        PathGuard Path(Bin + QStringLiteral(":/usr/bin:/bin"));
        EXPECT_EQ(CreateSimpleMapi()->SendMail(0, Sample(), 0), MapiFailure);
    }
    // An empty folder as the only PATH entry hides an installed xdg-email too, so the program
    // cannot be found at all.
    const QString Empty = Tree.Path(QStringLiteral("leer"));
    QDir().mkpath(Empty);
    PathGuard Path(Empty);
    EXPECT_EQ(CreateSimpleMapi()->SendMail(0, Sample(), 0), MapiFailure);
    EXPECT_EQ(MapiErrorText(MapiFailure), QStringLiteral("Unbekannter Fehler."));
}

// A desktop whose xdg-email becomes the mail program's composer and stays
// open: the program froze for two minutes, then killed the composer with
// the user's mail and reported an unknown error.
TEST_F(XdgEmailTest, AMailProgramThatStaysOpenIsHandedTheMailAndLeftRunningWhileTheProgramGoesOn)
{
    const QString Script = Bin + QStringLiteral("/xdg-email");
    const QString Pid = Tree.Path(QStringLiteral("xdg-email.pid"));
    // The shell writes its process id and then exec turns that same process into sleep, so the
    // recorded id stays that of the running program.
    WriteFileBytes(Script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\n"
                                          "echo $$ > '%2'\nexec sleep 600\n")
                               .arg(Record(), Pid)
                               .toUtf8());
    QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathGuard Path(Bin + QStringLiteral(":/usr/bin:/bin"));
    int Ticks = 0;
    QTimer Uhr;
    // The timer can fire only while events are processed, so a count above zero shows that
    // SendMail did not block the event loop.
    QObject::connect(&Uhr, &QTimer::timeout, [&] { ++Ticks; });
    Uhr.start(50);
    QElapsedTimer Dauer;
    Dauer.start();
    EXPECT_EQ(CreateSimpleMapi()->SendMail(0, Sample(), MapiDialog), MapiSuccess);
    // Far below the 600 seconds of the sleep, so SendMail cannot have waited for the program to
    // end.
    EXPECT_LT(Dauer.elapsed(), 60000);
    // The program's timers and repaints went on meanwhile.
    EXPECT_GT(Ticks, 0);
    // Entry 1 is the value after --subject; value() gives an empty string if nothing was recorded.
    EXPECT_EQ(Recorded().value(1), "Laborkalkulation vom 14.03.2025; Patient: Erika Müller");
    // The mail program is still open with the mail.
    const pid_t Programm = ReadFileBytes(Pid).trimmed().toInt();
    // This must stop the test: toInt gives 0 for unreadable text, and kill with process id 0 would
    // hit the test's own process group.
    ASSERT_GT(Programm, 0);
    // Signal 0 sends nothing and only asks whether the process exists.
    EXPECT_EQ(kill(Programm, 0), 0);
    // Otherwise the sleep would outlive the test by minutes.
    kill(Programm, SIGKILL);
}

TEST(SimpleMapiOnLinux, LogonSucceedsAndThereIsNothingToRead)
{
    auto Mapi = CreateSimpleMapi();
    std::uintptr_t Session = 0;
    EXPECT_EQ(Mapi->Logon(QString(), QString(), Session), MapiSuccess);
    EXPECT_EQ(Mapi->Logoff(Session), MapiSuccess);
    QString Id;
    TMapiMessage M;
    EXPECT_EQ(Mapi->FindNext(Session, QString(), Id), MapiNoMessages);
    EXPECT_EQ(Mapi->ReadMail(Session, Id, M), MapiNoMessages);
    EXPECT_EQ(Mapi->DeleteMail(Session, QStringLiteral("1")), MapiNoMessages);
    QList<TMapiRecipient> Chosen;
    // False means that no recipient was chosen.
    EXPECT_FALSE(Mapi->Address(Session, QStringLiteral("Empfänger auswählen"), 1, {}, Chosen));
    EXPECT_EQ(MapiErrorText(MapiNoMessages), QStringLiteral("Keine E-Mail zum Abholen vorhanden."));
}

TEST(MapiErrorText, TextsByResultCode)
{
    // Several codes share a text: 3, 6 and 19 for a failed logon or access, 12 and 13 for an
    // attachment that cannot be opened. 0 has an empty text, while 2, 14 and 20 get the general
    // one.
    const std::pair<int, const char*> Cases[] = {
        {0, ""},
        {1, "Abbruch durch Benutzer."},
        {3, "Anmeldung oder Zugriff ist fehlgeschlagen."},
        {6, "Anmeldung oder Zugriff ist fehlgeschlagen."},
        {19, "Anmeldung oder Zugriff ist fehlgeschlagen."},
        {9, "Nachricht hat zu viele Anhänge."},
        {10, "Nachricht hat zu viele Empfänger."},
        {11, "Datei (Anhang) konnte nicht gefunden werden."},
        {12, "Datei (Anhang) konnte nicht geöffnet werden."},
        {13, "Datei (Anhang) konnte nicht geöffnet werden."},
        {16, "Keine E-Mail zum Abholen vorhanden."},
        {17, "Zu löschende E-Mail nicht gefunden."},
        {18, "Angegebene Nachricht ist zu lang."},
        {2, "Unbekannter Fehler."},
        {14, "Unbekannter Fehler."},
        {20, "Unbekannter Fehler."},
    };
    for (const auto& [Code, Text] : Cases) {
        SCOPED_TRACE(Code);
        EXPECT_EQ(MapiErrorText(Code), QString::fromUtf8(Text));
    }
}

}  // namespace
