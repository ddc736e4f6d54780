/*
 * Runs a Python SMTP server as a child process and listens to its standard output. Start launches
 * it and takes the port from the first line; after that the child prints one line of JSON per
 * accepted message, which Read moves from the pipe into Seen. Messages drives Read until enough
 * have come. Start has to succeed before the other calls are of use, and Seen only grows, so
 * counts run over the whole life of the object.
 */
#include "tests/support/SmtpSink.h"

#include "tests/support/TempTree.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Refuses at RCPT the addresses given with --refuse and those listed in the
// file given with --refuse-file (read at every RCPT, so a test can change it
// while the server runs); reports every delivered message as parsed by
// Python's email module.
const char* SinkScript = R"PY(
import argparse, asyncio, base64, email, email.policy, json
from aiosmtpd.smtp import SMTP

p = argparse.ArgumentParser()
p.add_argument('--refuse', action='append', default=[])
p.add_argument('--refuse-file')
a = p.parse_args()

def refused():
    if not a.refuse_file:
        return a.refuse
    with open(a.refuse_file, encoding='utf-8') as f:
        return a.refuse + f.read().split()

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in refused():
            return '550 5.1.1 no such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(('plain',))
        senders = msg['From'].addresses if msg['From'] else ()
        print('MSG ' + json.dumps({
            'rcpt_tos': envelope.rcpt_tos,
            'mail_from': envelope.mail_from,
            'from_name': senders[0].display_name if senders else None,
            'from_addr': senders[0].addr_spec if senders else None,
            'subject': str(msg['Subject']),
            'text': body.get_content().replace('\r\n', '\n') if body is not None else None,
            'attachments': [{'name': q.get_filename(), 'type': q.get_content_type(),
                             'data': base64.b64encode(q.get_payload(decode=True)).decode()}
                            for q in msg.iter_attachments()],
        }), flush=True)
        return '250 OK'

async def main():
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(lambda: SMTP(Handler(), hostname='localhost'), '127.0.0.1', 0)
    print('PORT %d' % srv.sockets[0].getsockname()[1], flush=True)
    await srv.serve_forever()

asyncio.run(main())
)PY";

}  // namespace


SmtpSink::~SmtpSink()
{
    // The server runs until it is killed, and a QProcess must not be destroyed while its child
    // still runs.
    if (Proc.state() != QProcess::NotRunning) {
        Proc.kill();
        Proc.waitForFinished(5000);
    }
}

bool SmtpSink::Start(const QStringList& Refused, const QString& RefusedFile)
{
    QStringList Args = {QStringLiteral("-c"), QString::fromUtf8(SinkScript)};
    // The script's option takes one address at a time, so two addresses become --refuse a --refuse
    // b.
    for (const QString& R : Refused)
        Args << QStringLiteral("--refuse") << R;
    if (!RefusedFile.isEmpty())
        Args << QStringLiteral("--refuse-file") << RefusedFile;
    Proc.start(QStringLiteral("/usr/bin/python3"), Args);
    if (!Proc.waitForStarted(10000))
        return false;
    // Also ends when the child exits, so a Python error at startup is reported at once and not
    // after 20 seconds.
    if (!WaitUntil([this] { return Proc.canReadLine() || Proc.state() == QProcess::NotRunning; }, 20000))
        return false;
    const QByteArray Line = Proc.readLine().trimmed();
    if (!Line.startsWith("PORT ")) {
        ADD_FAILURE() << "aiosmtpd: " << Line.toStdString() << Proc.readAllStandardError().toStdString();
        return false;
    }
    // PORT 40123 gives 40123; text that is no number gives 0 and so a false return.
    FPort = Line.mid(5).toInt();
    return FPort > 0;
}

void SmtpSink::Read()
{
    // Takes whole lines only: half a JSON line stays in the buffer until its newline has come.
    while (Proc.canReadLine()) {
        const QByteArray Line = Proc.readLine().trimmed();
        if (Line.startsWith("MSG "))
            Seen << QJsonDocument::fromJson(Line.mid(4)).object();
    }
}

QList<QJsonObject> SmtpSink::Messages(int Count, int TimeoutMs)
{
    // A timeout is no failure here: the caller gets what has come and checks the number itself.
    // With two messages already seen, waiting for one more takes a Count of 3.
    WaitUntil(
        [&] {
            Proc.waitForReadyRead(10);
            Read();
            return Seen.size() >= Count;
        },
        TimeoutMs);
    Read();
    return Seen;
}
