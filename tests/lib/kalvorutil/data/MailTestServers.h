#pragma once
// Mail servers for the client's tests, all on 127.0.0.1 at a free port:
// a scripted server in this process (what real servers cannot be made to do),
// and Debian's own servers started as child processes (python3-aiosmtpd for
// SMTP, dovecot-pop3d for POP3), with helpers around Debian's python3.
#include <QByteArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// Debian's interpreter; another python3 on the PATH may lack Debian's modules.
inline const QString DebianPython = QStringLiteral("/usr/bin/python3");

// Runs a Python script with arguments and standard input; the standard output,
// or an empty array with a test failure when it did not end well.
QByteArray RunPython(const QString& Script, const QStringList& Args = {}, const QByteArray& Input = {});

// A server that greets and then answers every received line through Respond
// (the reply bytes; empty for no reply). After a reply beginning with "354"
// the lines up to "." are gathered and handed over as one text with the
// command "<DATA>". Every line received is kept in Received.
class ScriptedServer {
public:
    explicit ScriptedServer(QByteArray Greeting);
    ~ScriptedServer();
    int Port() const;
    std::function<QByteArray(const QString& Line)> Respond;
    // Sends Bytes on the open connection after DelayMs (a server that talks
    // in two pieces).
    void SendLater(const QByteArray& Bytes, int DelayMs);
    QStringList Received;
    int Connections = 0;
    bool CloseAfterReply = false;  // drop the connection after the next reply

private:
    void OnConnection();
    void OnData();
    QTcpServer Server;
    QTcpSocket* Client = nullptr;
    QByteArray Greeting;
    QByteArray Pending;
    bool InData = false;
    QString DataText;
};

// python3-aiosmtpd on a free port; every delivered message is parsed with
// Python's email module and reported as one JSON object ("raw": the message
// as delivered, base64).
class AioSmtpServer {
public:
    struct Options {
        QString User, Password;
        QString CertFile, KeyFile;  // STARTTLS when set
        bool PlainAuth = false;      // AUTH allowed before STARTTLS
        bool No8BitMime = false;
    };
    ~AioSmtpServer();
    bool Start(const Options& O);
    int Port() const { return FPort; }
    // The next message, or an empty object after TimeoutMs.
    QJsonObject NextMessage(int TimeoutMs = 10000);
    int MessagesSeen();

private:
    void ReadLines();
    QProcess Proc;
    int FPort = 0;
    QList<QJsonObject> Messages;
    int Seen = 0;
};

// A private Dovecot (dovecot-pop3d) serving one maildir to the user "praxis"
// with the password "geheim", on a free port, with its own configuration.
class DovecotServer {
public:
    DovecotServer();
    ~DovecotServer();
    // Messages (LF line ends) are placed in the maildir before the start.
    void AddMessage(const QByteArray& Raw);
    bool Start(const QString& CertFile = {}, const QString& KeyFile = {});
    int Port() const { return FPort; }
    // Messages left in the maildir.
    int StoredMessages() const;
    QString MailDir() const;

private:
    std::unique_ptr<class QTemporaryDir> Dir;
    QProcess Proc;
    int FPort = 0;
    int Added = 0;
};

// A certificate for 127.0.0.1 made by openssl, self-signed, so that it is its
// own authority. False with a test failure when openssl failed.
bool MakeTestCertificate(const QString& Dir, QString& CertFile, QString& KeyFile);
