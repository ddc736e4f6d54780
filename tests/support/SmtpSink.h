#pragma once
// An SMTP server for tests: python3-aiosmtpd on 127.0.0.1 at a free port,
// able to refuse chosen recipients (named, or listed in a file the test may
// change meanwhile), reporting every delivered message as Python's email
// module parsed it (envelope and header sender, recipients, subject, text,
// attachments).
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

class SmtpSink {
public:
    ~SmtpSink();
    bool Start(const QStringList& Refused = {}, const QString& RefusedFile = {});
    int Port() const { return FPort; }
    // Every message delivered so far, waiting up to TimeoutMs for Count of them.
    QList<QJsonObject> Messages(int Count, int TimeoutMs = 10000);

private:
    void Read();
    QProcess Proc;
    int FPort = 0;
    QList<QJsonObject> Seen;
};
