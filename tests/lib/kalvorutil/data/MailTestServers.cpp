/*
 * Gives the mail tests local servers to talk to: one that answers from a script inside the test
 * process, an SMTP server run by Python, and a Dovecot POP3 server on a temporary maildir. All
 * listen on the loopback address at a port the system picked, which the tests learn from the
 * object. The scripted server works through Qt signals, so it answers only while an event loop
 * runs. The two external servers must be started first, and their Start returns only once the
 * server is ready or has failed. Start-up failures are reported as test failures along with what
 * the process wrote.
 */
#include "tests/lib/kalvorutil/data/MailTestServers.h"

#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs until it is killed and talks to AioSmtpServer through lines on standard output: "PORT n"
// once it listens, then "MSG" and a JSON object for each mail. Both are flushed, as output to a
// pipe would otherwise wait in Python's buffer. A mail that cannot be summarised still gives a
// line, with an "error" entry, so the test sees the reason instead of a timeout. Attachments are
// the parts after the first, which is taken as the body. Raw bytes travel as base64 because JSON
// holds only text.
const char* AioSmtpScript = R"PY(
import argparse, asyncio, base64, email, email.policy, json, ssl
from aiosmtpd.smtp import SMTP, AuthResult

p = argparse.ArgumentParser()
p.add_argument('--user', default='')
p.add_argument('--password', default='')
p.add_argument('--cert')
p.add_argument('--key')
p.add_argument('--plain-auth', action='store_true')
p.add_argument('--no-8bitmime', action='store_true')
a = p.parse_args()

def summary(env):
    msg = email.message_from_bytes(env.original_content, policy=email.policy.default)
    sender = msg['From'].addresses[0]
    body = msg.get_body(('plain',))
    parts = list(msg.iter_parts()) if msg.is_multipart() else []
    return {
        'mail_from': env.mail_from, 'rcpt_tos': env.rcpt_tos,
        'from_name': sender.display_name, 'from_addr': sender.addr_spec,
        'to': str(msg['To']), 'subject': str(msg['Subject']),
        'date': msg['Date'].datetime.isoformat() if msg['Date'] else '',
        'message_id': str(msg['Message-ID'] or ''),
        'multipart': msg.is_multipart(),
        'text': body.get_content().replace('\r\n', '\n') if body is not None else None,
        'charset': body.get_content_charset() if body is not None else None,
        'cte': str(body['Content-Transfer-Encoding']) if body is not None else None,
        'attachments': [{'name': q.get_filename(),
                         'data': base64.b64encode(q.get_payload(decode=True)).decode()}
                        for q in parts[1:]],
        'defects': [repr(d) for d in msg.defects],
        'raw': base64.b64encode(env.original_content).decode(),
    }

class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if a.no_8bitmime:
            responses = [r for r in responses if '8BITMIME' not in r]
        return responses

    async def handle_DATA(self, server, session, envelope):
        try:
            s = summary(envelope)
        except Exception as e:
            s = {'error': repr(e)}
        print('MSG ' + json.dumps(s), flush=True)
        return '250 OK'

    # RFC 4616: the authorisation identity must be empty here.
    async def auth_PLAIN(self, server, args):
        try:
            authz, user, pw = base64.b64decode(args[1], validate=True).split(b'\0')
        except Exception:
            return AuthResult(success=False, handled=False)
        ok = authz == b'' and user == a.user.encode() and pw == a.password.encode()
        return AuthResult(success=ok, handled=False)

def check_login(server, session, envelope, mechanism, data):
    ok = data.login == a.user.encode() and data.password == a.password.encode()
    return AuthResult(success=ok, handled=False)

async def main():
    ctx = None
    if a.cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(
        lambda: SMTP(Handler(), hostname='localhost', tls_context=ctx, authenticator=check_login,
                     auth_require_tls=not a.plain_auth),
        '127.0.0.1', 0)
    print('PORT %d' % srv.sockets[0].getsockname()[1], flush=True)
    await srv.serve_forever()

asyncio.run(main())
)PY";

}  // namespace

// Returns the script's standard output. A failed start, a timeout or an exit code other than 0
// records a test failure and gives an empty result; the test itself runs on, so callers must cope
// with empty bytes.
QByteArray RunPython(const QString& Script, const QStringList& Args, const QByteArray& Input)
{
    QProcess P;
    P.start(DebianPython, QStringList{QStringLiteral("-c"), Script} + Args);
    if (!P.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    P.write(Input);
    // Ends the script's input; a script that reads standard input to its end would otherwise wait
    // until the timeout.
    P.closeWriteChannel();
    if (!P.waitForFinished(60000) || P.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << P.readAllStandardError().toStdString();
        // After a timeout the script is still running and is stopped here; for one that has
        // already exited this does nothing.
        P.kill();
        return {};
    }
    return P.readAllStandardOutput();
}

ScriptedServer::ScriptedServer(QByteArray Greeting_) : Greeting(std::move(Greeting_))
{
    // Port 0 lets the system choose a free port, which Port() then reports.
    Server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server, &QTcpServer::newConnection, &Server, [this] { OnConnection(); });
}

ScriptedServer::~ScriptedServer() = default;

int ScriptedServer::Port() const
{
    return Server.serverPort();
}

// The client is looked up when the time is up, not now: the bytes go to whichever connection is
// current then, or nowhere if there is none. The timer is tied to Server and does not fire once
// that is gone.
void ScriptedServer::SendLater(const QByteArray& Bytes, int DelayMs)
{
    QTimer::singleShot(DelayMs, &Server, [this, Bytes] {
        if (Client)
            Client->write(Bytes);
    });
}

// One conversation is served at a time and the newest connection takes over. Leftover input and
// the data state are reset, so a half-sent line of the previous client cannot run into the new
// one.
void ScriptedServer::OnConnection()
{
    while (QTcpSocket* S = Server.nextPendingConnection()) {
        ++Connections;
        Client = S;
        Pending.clear();
        InData = false;
        QObject::connect(S, &QTcpSocket::readyRead, S, [this, S] {
            // An older socket stays connected but is no longer listened to; without this test its
            // signal would make OnData read from the new client.
            if (S == Client)
                OnData();
        });
        if (!Greeting.isEmpty())
            S->write(Greeting);
    }
}

// Splits the input into lines, records each in Received and sends what Respond returns. TCP may
// cut anywhere, so an unfinished line stays in Pending: "NOOP\r\nQU" handles NOOP and keeps "QU"
// for the next call. An empty reply sends nothing.
void ScriptedServer::OnData()
{
    Pending += Client->readAll();
    qsizetype End;
    while (Client && (End = Pending.indexOf("\r\n")) >= 0) {
        QString Line = QString::fromLatin1(Pending.left(End));
        Pending.remove(0, End + 2);
        QByteArray Reply;
        if (InData) {
            // Message lines are gathered without an answer until a line with a single dot. Other
            // lines are kept as sent, so a dot doubled by the client is still doubled in the
            // record.
            if (Line != QLatin1String(".")) {
                DataText += Line + QStringLiteral("\r\n");
                continue;
            }
            InData = false;
            Received << QStringLiteral("<DATA>") + DataText;
            // Respond gets only the marker, while Received holds the marker with the whole text
            // behind it.
            Reply = Respond ? Respond(QStringLiteral("<DATA>")) : QByteArray();
        } else {
            Received << Line;
            Reply = Respond ? Respond(Line) : QByteArray();
        }
        // A 354 reply is what starts the message text, so the script in Respond decides whether
        // DATA is accepted.
        if (Reply.startsWith("354")) {
            InData = true;
            DataText.clear();
        }
        Client->write(Reply);
        if (CloseAfterReply && !Reply.isEmpty()) {
            Client->flush();
            Client->disconnectFromHost();
            // Also ends the loop: lines already waiting behind this one get no answer, as on a
            // closed connection.
            Client = nullptr;
        }
    }
}

// The script serves for ever, so it has to be killed; waiting keeps the QProcess from being
// destroyed while its process still runs.
AioSmtpServer::~AioSmtpServer()
{
    if (Proc.state() != QProcess::NotRunning) {
        Proc.kill();
        Proc.waitForFinished(5000);
    }
}

bool AioSmtpServer::Start(const Options& O)
{
    QStringList Args = {QStringLiteral("-c"), QString::fromUtf8(AioSmtpScript), QStringLiteral("--user"), O.User,
                        QStringLiteral("--password"), O.Password};
    // With a certificate the server offers STARTTLS. Logins are refused without TLS unless
    // PlainAuth is set.
    if (!O.CertFile.isEmpty())
        Args << QStringLiteral("--cert") << O.CertFile << QStringLiteral("--key") << O.KeyFile;
    if (O.PlainAuth)
        Args << QStringLiteral("--plain-auth");
    if (O.No8BitMime)
        Args << QStringLiteral("--no-8bitmime");
    Proc.start(DebianPython, Args);
    bool Up = WaitUntil([this] {
        ReadLines();
        // Stops waiting as soon as the process has ended, so a missing module fails at once and
        // not after 20 seconds. The port tells the outcomes apart: it stays 0 until the "PORT"
        // line has been read.
        return FPort != 0 || Proc.state() == QProcess::NotRunning;
    }, 20000);
    if (!Up || FPort == 0)
        ADD_FAILURE() << "aiosmtpd did not start: " << Proc.readAllStandardError().toStdString();
    return FPort != 0;
}

// Takes complete lines only; a line that has arrived in part stays in the process's buffer for the
// next call. "PORT 40123" gives 40123, and each "MSG" line is added to Messages in order of
// arrival.
void AioSmtpServer::ReadLines()
{
    while (Proc.canReadLine()) {
        QByteArray Line = Proc.readLine().trimmed();
        if (Line.startsWith("PORT "))
            FPort = Line.mid(5).toInt();
        else if (Line.startsWith("MSG "))
            Messages << QJsonDocument::fromJson(Line.mid(4)).object();
    }
}

// Hands out each mail once, in order of arrival; Seen is the index of the next one. On a timeout
// it returns an empty object and leaves Seen alone, so a late mail is still delivered by the next
// call.
QJsonObject AioSmtpServer::NextMessage(int TimeoutMs)
{
    if (!WaitUntil([this] {
            ReadLines();
            return Messages.size() > Seen;
        }, TimeoutMs))
        return {};
    return Messages[Seen++];
}

// Counts every mail received so far, whether or not NextMessage has handed it out.
int AioSmtpServer::MessagesSeen()
{
    ReadLines();
    return int(Messages.size());
}

// Makes a self-signed certificate with an unencrypted key, so servers can load it without a
// passphrase. The address stands in subjectAltName because clients that check the host compare an
// IP address with that entry. Both paths are set even when openssl fails, so only the return value
// tells whether the files can be used.
bool MakeTestCertificate(const QString& Dir, QString& CertFile, QString& KeyFile)
{
    CertFile = Dir + QStringLiteral("/cert.pem");
    KeyFile = Dir + QStringLiteral("/key.pem");
    QProcess P;
    P.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), KeyFile, QStringLiteral("-out"), CertFile, QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!P.waitForFinished(30000) || P.exitCode() != 0) {
        ADD_FAILURE() << "openssl failed: " << P.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

namespace {

// The probing socket closes on return, which leaves the port for Dovecot. Unlike the other
// servers, Dovecot needs a number written in its configuration before it starts.
int FreePort()
{
    QTcpServer Probe;
    Probe.listen(QHostAddress::LocalHost, 0);
    return Probe.serverPort();
}

// Dovecot refuses to run its login and mail processes as root; as root the
// package's own users serve, otherwise the calling user does.
struct DovecotUsers {
    // Login and Internal are names for Dovecot's configuration; Uid and Gid are the ids under
    // which mail is read and to which the mail folders are given.
    QString Login, Internal;
    uid_t Uid;
    gid_t Gid;
};

DovecotUsers UsersForDovecot()
{
    if (getuid() != 0) {
        const passwd* Me = getpwuid(getuid());
        QString Name = QString::fromLocal8Bit(Me ? Me->pw_name : "");
        return {Name, Name, getuid(), getgid()};
    }
    const passwd* Mail = getpwnam("dovecot");
    return {QStringLiteral("dovenull"), QStringLiteral("dovecot"), Mail ? Mail->pw_uid : 65534, Mail ? Mail->pw_gid : 65534};
}

// Goes from the folder down to its entries and gives up on a branch whose top cannot be changed.
// For a caller who is not root the ids are its own, so nothing changes.
void ChownTree(const QString& Path, uid_t Uid, gid_t Gid)
{
    if (chown(QFile::encodeName(Path).constData(), Uid, Gid) != 0)
        return;
    for (const QFileInfo& Entry : QDir(Path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ChownTree(Entry.filePath(), Uid, Gid);
}

}  // namespace

DovecotServer::DovecotServer() : Dir(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/dvXXXXXX")))
{
    // A QTemporaryDir is open to its owner only; as root, Dovecot's other users could not reach
    // the mail folder below it.
    chmod(QFile::encodeName(Dir->path()).constData(), 0755);
    for (const char* Sub : {"mail/new", "mail/cur", "mail/tmp", "run", "home"})
        QDir().mkpath(Dir->filePath(QString::fromLatin1(Sub)));
}

DovecotServer::~DovecotServer()
{
    if (Proc.state() != QProcess::NotRunning) {
        // The polite signal lets the master process stop its children too; the kill is for one
        // that has not ended after five seconds. This happens before the members are destroyed, so
        // the folder is not removed under a running server.
        Proc.terminate();
        if (!Proc.waitForFinished(5000)) {
            Proc.kill();
            Proc.waitForFinished(5000);
        }
    }
}

QString DovecotServer::MailDir() const
{
    return Dir->filePath(QStringLiteral("mail"));
}

void DovecotServer::AddMessage(const QByteArray& Raw)
{
    // Counting up first gives each file its own name: the first is "1700000001.M1P1.quorbel".
    // Messages added before Start are handed to the mail user there.
    ++Added;
    WriteFileBytes(MailDir() + QStringLiteral("/new/%1.M%2P1.quorbel").arg(1700000000 + Added).arg(Added), Raw);
}

// Both folders count, since Dovecot moves a message from new to cur once a session has seen it;
// only deleted ones disappear from the sum.
int DovecotServer::StoredMessages() const
{
    return int(QDir(MailDir() + QStringLiteral("/new")).entryList(QDir::Files).size() +
               QDir(MailDir() + QStringLiteral("/cur")).entryList(QDir::Files).size());
}

bool DovecotServer::Start(const QString& CertFile, const QString& KeyFile)
{
    DovecotUsers U = UsersForDovecot();
    FPort = FreePort();
    const QString Root = Dir->path();
    WriteFileBytes(Root + QStringLiteral("/passwd"), "praxis:{PLAIN}geheim\n");
    QString Tls = CertFile.isEmpty() ? QStringLiteral("ssl = no\n")
                                     : QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(CertFile, KeyFile);
    // The placeholders are filled in ascending order: %1 is the folder, %2 the port, %3 the TLS
    // lines, %4 and %5 the users, %6 and %7 the ids, %8 the group. "%u" is no placeholder for arg
    // and reaches Dovecot as it stands. A port of 0 switches a listener off, so TLS is had only by
    // STLS on the plain port.
    QString Config = QStringLiteral(
        "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = %1/run\nstate_dir = %1/state\n"
        "instance_name = quorbel-%2\nlog_path = %1/dovecot.log\n%3"
        "disable_plaintext_auth = no\nauth_mechanisms = plain\nfirst_valid_uid = 1\nauth_failure_delay = 0\nlogin_trusted_networks = 127.0.0.0/8\n"
        "default_internal_user = %4\ndefault_internal_group = %8\ndefault_login_user = %5\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=%6 gid=%7 home=%1/home\n}\n"
        "mail_location = maildir:%1/mail\n"
        "service pop3-login {\n  inet_listener pop3 {\n    port = %2\n    address = 127.0.0.1\n  }\n"
        "  inet_listener pop3s {\n    port = 0\n  }\n}\n"
        "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n")
        .arg(Root).arg(FPort).arg(Tls, U.Internal, U.Login).arg(U.Uid).arg(U.Gid)
        .arg(QString::fromLocal8Bit(getgrgid(U.Gid) ? getgrgid(U.Gid)->gr_name : "nogroup"));
    WriteFileBytes(Root + QStringLiteral("/dovecot.conf"), Config.toUtf8());
    ChownTree(MailDir(), U.Uid, U.Gid);
    ChownTree(Root + QStringLiteral("/home"), U.Uid, U.Gid);
    // -F keeps Dovecot in the foreground; otherwise it would detach, and Proc would report an end
    // while the server runs.
    Proc.start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), Root + QStringLiteral("/dovecot.conf")});
    bool Up = WaitUntil([this] {
        if (Proc.state() == QProcess::NotRunning)
            return true;
        QTcpSocket Probe;
        Probe.connectToHost(QHostAddress::LocalHost, quint16(FPort));
        // Ready means that the POP3 greeting has come; an accepted connection alone does not show
        // that the login process can serve.
        return Probe.waitForConnected(200) && Probe.waitForReadyRead(2000) && Probe.readAll().startsWith("+OK");
    }, 20000);
    // The wait also ends when the process has died, so Up alone does not mean success.
    if (!Up || Proc.state() == QProcess::NotRunning) {
        ADD_FAILURE() << "dovecot did not start: " << Proc.readAllStandardError().toStdString()
                      << ReadFileBytes(Root + QStringLiteral("/dovecot.log")).toStdString();
        return false;
    }
    return true;
}
