// The client itself: socket, bounded waits, the command/reply step and the
// debug log.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Roots.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <netdb.h>


namespace {

// The system doubles it; 128 KB go out in 16 s even on a 64 kbit/s dial-up
// line, well within the wait's limit.
constexpr int SendBufferBytes = 64 * 1024;

QString ErrorEventText(TErrorEvent Event)
{
    switch (Event) {
    case TErrorEvent::eeSend: return QStringLiteral("Sendefehler");
    case TErrorEvent::eeReceive: return QStringLiteral("Empfangsfehler");
    case TErrorEvent::eeConnect: return QStringLiteral("Fehler beim Verbindungsaufbau");
    case TErrorEvent::eeDisconnect: return QStringLiteral("Fehler beim Verbindungsabbau");
    case TErrorEvent::eeAccept: return QStringLiteral("Annahmefehler");
    case TErrorEvent::eeGeneral: break;
    }
    return QStringLiteral("allgemeiner Fehler");
}

// What went wrong, in words: the number Qt gives is its own kind of error,
// no system error number a user or a helpdesk could look up.
QString SocketErrorWords(QAbstractSocket::SocketError Error)
{
    switch (Error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Der Server hat die Verbindung abgelehnt (an diesem Port nimmt kein Dienst Verbindungen an).");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("Der Server hat die Verbindung beendet.");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("Der Servername wurde nicht gefunden.");
    case QAbstractSocket::SocketAccessError: return QStringLiteral("Der Zugriff auf das Netzwerk wurde verweigert.");
    case QAbstractSocket::SocketResourceError: return QStringLiteral("Zu wenig Systemressourcen für die Verbindung.");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("Zeitüberschreitung im Netzwerk.");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("Das Netzwerk ist nicht erreichbar oder die Verbindung wurde unterbrochen.");
    case QAbstractSocket::SslHandshakeFailedError: return QStringLiteral("Die verschlüsselte Verbindung kam nicht zustande.");
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("Der Proxy-Server hat die Verbindung nicht vermittelt.");
    default: return QStringLiteral("Unbekannter Netzwerkfehler.");
    }
}

TErrorEvent ErrorEventOf(QAbstractSocket::SocketError Error)
{
    switch (Error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        return TErrorEvent::eeConnect;
    case QAbstractSocket::RemoteHostClosedError:
        return TErrorEvent::eeDisconnect;
    default:
        return TErrorEvent::eeGeneral;
    }
}

// The port the services database gives for a name ("SMTP" finds "smtp"), or
// the configured number when the name is empty or unknown.
int ServicePort(const QString& Service, int Port)
{
    if (Service.isEmpty())
        return Port;
    QByteArray Name = Service.toLower().toLatin1();
    const servent* Entry = getservbyname(Name.constData(), "tcp");
    return Entry ? ntohs(static_cast<uint16_t>(Entry->s_port)) : Port;
}

}  // namespace

TKalvorMail::TKalvorMail(QObject* Owner) : QObject(Owner), FTimer(std::make_unique<QTimer>())
{
    // Parented and named so that tests can find the poll timer and let it
    // fire at once (test seam).
    FTimer->setParent(this);
    FTimer->setObjectName(QStringLiteral("PollTimer"));
    FTimer->setInterval(Interval * 60000);
    FTimer->setSingleShot(false);
    QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { DoTimerTick(); });
}

TKalvorMail::~TKalvorMail()
{
    SetWriteLog(false);
}

void TKalvorMail::Loaded()
{
    if (SMTPPort == 0)
        SMTPPort = 25;
    if (SMTPBez.isEmpty())
        SMTPBez = QStringLiteral("SMTP");
    if (POPPort == 0)
        POPPort = 110;
    if (POPBez.isEmpty())
        POPBez = QStringLiteral("POP3");
}

void TKalvorMail::SetFilter(const QString& Value)
{
    FFilter = Value.left(16);
}

void TKalvorMail::SetSaveDir(const QString& Value)
{
    FSaveDir = TrimSpace(Value);
    if (!FSaveDir.isEmpty() && !FSaveDir.endsWith(QLatin1Char('/')))
        FSaveDir += QLatin1Char('/');
}

bool TKalvorMail::SocketConnected() const
{
    return FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
}

// The socket comes with the first connection: the first TLS socket of the
// process loads the TLS library, which the program's start does not need.
QSslSocket& TKalvorMail::Socket()
{
    if (!FSocket) {
        FSocket = std::make_unique<QSslSocket>();
        QObject::connect(FSocket.get(), &QIODevice::readyRead, this, [this] { InternalSocketRead(); });
        // The system may take megabytes of a message into its own buffer at
        // once; while that buffer drains, nothing shows that the server is
        // still taking the message. Kept small, every part the server takes
        // is seen as progress of the wait.
        QObject::connect(FSocket.get(), &QAbstractSocket::connected, this, [this] {
            FSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBufferBytes);
        });
        QObject::connect(FSocket.get(), &QAbstractSocket::errorOccurred, this,
                         [this](QAbstractSocket::SocketError E) {
                             int Code = int(E);
                             InternalSocketError(ErrorEventOf(E), Code);
                         });
    }
    return *FSocket;
}

TConnectionTypes TKalvorMail::ConnectionType() const
{
    if (!SocketConnected())
        return TConnectionTypes::cKeine;
    if (FPort == POPPort)
        return TConnectionTypes::cPOP3;
    if (FPort == SMTPPort)
        return TConnectionTypes::cSMTP;
    return TConnectionTypes::cKeine;
}

void TKalvorMail::InternalSocketRead()
{
    DataArrived = true;
}

void TKalvorMail::InternalSocketError(TErrorEvent ErrorEvent, int& ErrorCode)
{
    FSocketError = ErrorEventText(ErrorEvent) + QStringLiteral(": ") +
                   SocketErrorWords(QAbstractSocket::SocketError(ErrorCode));
    ErrorCode = 0;
    DataArrived = true;
}

void TKalvorMail::Pump(int Times)
{
    for (int i = 0; i < Times; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until Done holds, waking on every socket event; false
// when Timeout passes without progress first. Timeout is for a silent server:
// every byte the server takes or sends starts it again, so a large message on
// a slow line is not given up while it still flows (and sent a second time
// by a user told it had failed).
bool TKalvorMail::PumpUntil(const std::function<bool()>& Done)
{
    const std::chrono::seconds Limit(std::max(Timeout, 1));
    QDeadlineTimer Deadline(Limit);
    QSslSocket* S = &Socket();
    bool Progress = false;
    QObject Watch;
    auto Moved = [&Progress](qint64 Bytes) {
        if (Bytes > 0)
            Progress = true;
    };
    QObject::connect(S, &QIODevice::bytesWritten, &Watch, Moved);
    QObject::connect(S, &QSslSocket::encryptedBytesWritten, &Watch, Moved);
    QObject::connect(S, &QIODevice::readyRead, &Watch, [&Progress] { Progress = true; });
    while (!Done()) {
        if (Progress)
            Deadline.setRemainingTime(Limit);
        Progress = false;
        if (Deadline.hasExpired())
            return false;
        QEventLoop Loop;
        auto Quit = [&Loop] { Loop.quit(); };
        QObject::connect(S, &QIODevice::readyRead, &Loop, Quit);
        QObject::connect(S, &QIODevice::bytesWritten, &Loop, Quit);
        QObject::connect(S, &QAbstractSocket::connected, &Loop, Quit);
        QObject::connect(S, &QAbstractSocket::disconnected, &Loop, Quit);
        QObject::connect(S, &QAbstractSocket::errorOccurred, &Loop, Quit);
        QObject::connect(S, &QSslSocket::encrypted, &Loop, Quit);
        QObject::connect(S, &QSslSocket::encryptedBytesWritten, &Loop, Quit);
        QTimer::singleShot(std::max<qint64>(Deadline.remainingTime(), 0), &Loop, Quit);
        Loop.exec();
    }
    return true;
}

// Waits for a reply of whole lines. A socket error, a time-out or a closed
// connection leaves its own text in ReplyText, which no reply check accepts.
void TKalvorMail::WaitForServer()
{
    ReplyText.clear();
    QByteArray Data;
    auto Complete = [&] {
        Data += Socket().readAll();
        return Data.endsWith('\n') || !FSocketError.isEmpty() || Socket().state() == QAbstractSocket::UnconnectedState;
    };
    bool InTime = PumpUntil(Complete);
    WriteDebug(QStringLiteral("ReadFromServer: ") + Cp1252ToUnicode(Data));
    if (!FSocketError.isEmpty())
        ReplyText = FSocketError;
    else if (!InTime)
        ReplyText = QStringLiteral("Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.");
    else if (!Data.endsWith('\n'))
        ReplyText = QStringLiteral("Der Server hat die Verbindung beendet.");
    else
        ReplyText = Cp1252ToUnicode(Data);
    FSocketError.clear();
    DataArrived = false;
}

QString TKalvorMail::RefusalText() const
{
    static const QHash<QString, QString> German = {
        {QStringLiteral("automatic POP-Connection active!"), QStringLiteral("Der automatische Mailabruf läuft gerade.")},
        {QStringLiteral("POP-Connection already established."), QStringLiteral("Es besteht bereits eine POP3-Verbindung.")},
        {QStringLiteral("SMTP-Connection already established."), QStringLiteral("Es besteht bereits eine SMTP-Verbindung.")},
        {QStringLiteral("Authentification failure."),
         QStringLiteral("Die Anmeldung am POP3-Server vor dem Senden ist fehlgeschlagen.")},
        {QStringLiteral("No Connection."), QStringLiteral("Es besteht keine Verbindung zum Server.")},
        {QStringLiteral("There is no connection."), QStringLiteral("Es besteht keine Verbindung zum Server.")},
        {QStringLiteral("Unknown Error!"), QStringLiteral("Unbekannter Fehler.")},
    };
    const QString Reason = ReplyText.trimmed();
    return German.value(Reason, Reason);
}

void TKalvorMail::OpenSocket()
{
    FSocketError.clear();
    Socket().abort();
    Socket().setSslConfiguration(QSslConfiguration::defaultConfiguration());
    Socket().connectToHost(FHost, quint16(ServicePort(FService, FPort)));
}

void TKalvorMail::Execute(TExecuteAnweisung Anweisung)
{
    TBusy Busy(*this);
    ReplyText.clear();
    try {
        ExecuteStep(Anweisung);
    } catch (const std::exception&) {
        DataArrived = false;
        ReplyText = QStringLiteral("Unknown Error!");
    }
}

void TKalvorMail::ExecuteStep(TExecuteAnweisung Anweisung)
{
    switch (Anweisung) {
    case TExecuteAnweisung::cVerbinden:
        if (SocketConnected())
            return;
        OpenSocket();
        break;
    case TExecuteAnweisung::cTrennen:
        if (!SocketConnected())
            return;
        Socket().write("QUIT\r\n");
        break;
    case TExecuteAnweisung::cSenden:
        WriteLnDebug(QStringLiteral("Sende:    ") + (FCommandLogAs.isEmpty() ? CommandText : FCommandLogAs));
        FCommandLogAs.clear();
        Pump();
        if (!SocketConnected())
            return;
        Socket().write(UnicodeToCp1252(CommandText + QStringLiteral("\r\n")));
        break;
    case TExecuteAnweisung::cNextBlock:
        if (!SocketConnected()) {
            DataArrived = true;
            return;
        }
        break;
    }
    WaitForServer();
    QString Full = ReplyText;
    // An SMTP reply of several lines ("250-...") ends with the line that has a
    // blank after the code ("250 ..."); only a reply beginning with a code
    // counts, so message text retrieved over POP3 is never taken for one.
    bool MultiLine = ReplyText.size() >= 4 && ReplyText[3] == QLatin1Char('-') && ReplyText[0].isDigit() &&
                     ReplyText[1].isDigit() && ReplyText[2].isDigit();
    if (MultiLine) {
        QString EndMark = ReplyText.left(3) + QLatin1Char(' ');
        auto Finished = [&] {
            return Full.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).last().startsWith(EndMark);
        };
        while (!Finished()) {
            WriteDebug(QStringLiteral("Multiline-Teil wird jetzt empfangen..."));
            WaitForServer();
            WriteDebug(QStringLiteral("Multiline-Teil empfangen: ") + ReplyText);
            if (!ReplyText.endsWith(QLatin1Char('\n'))) {
                Full = ReplyText;  // the error text of the wait
                break;
            }
            Full += ReplyText;
        }
        ReplyText = Full;
        WriteLnDebug(QStringLiteral("Empfange: MULTILINE BLOCK START"));
        WriteDebug(ReplyText);
        WriteLnDebug(QStringLiteral("Empfange: MULTILINE BLOCK ENDE"));
    } else {
        WriteDebug(QStringLiteral("Empfange: ") + ReplyText);
    }
    Pump();
}

bool TKalvorMail::ReplyIs(const char* Code) const
{
    return ReplyText.left(int(qstrlen(Code))).toUpper() == QLatin1String(Code);
}

// Sends one command and tells whether the reply begins with Expected. LogAs
// stands in the debug log for a command that carries a secret.
bool TKalvorMail::Command(const QString& Text, const char* Expected, const QString& LogAs)
{
    CommandText = Text;
    FCommandLogAs = LogAs;
    Execute(TExecuteAnweisung::cSenden);
    return ReplyIs(Expected);
}

void TKalvorMail::CloseSocket()
{
    if (!FSocket || FSocket->state() == QAbstractSocket::UnconnectedState)
        return;
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
}

bool TKalvorMail::disconnect()
{
    TBusy Busy(*this);
    Pump();
    if (!SocketConnected()) {
        ReplyText = QStringLiteral("There is no connection.");
        return true;
    }
    Execute(TExecuteAnweisung::cTrennen);
    Pump();
    CloseSocket();
    Pump();
    bool Result = !SocketConnected();
    Pump(2);
    return Result;
}

bool TKalvorMail::KillConnection()
{
    TBusy Busy(*this);
    Pump();
    if (!SocketConnected()) {
        ReplyText = QStringLiteral("There is no connection.");
        return true;
    }
    CloseSocket();
    Pump();
    bool Result = !SocketConnected();
    Pump(2);
    return Result;
}

// Upgrades the open connection to TLS after Command was accepted. The server's
// certificate and name are checked against the system store and CAFile.
bool TKalvorMail::StartTls(const char* TlsCommand, const char* Expected)
{
    if (!Command(QString::fromLatin1(TlsCommand), Expected))
        return false;
    QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
    if (!CAFile.isEmpty()) {
        const QList<QSslCertificate> Own = QSslCertificate::fromPath(CAFile, QSsl::Pem);
        if (Own.isEmpty()) {
            ReplyText = QStringLiteral("TLS: Zertifikatsdatei %1 enthält kein Zertifikat.").arg(CAFile);
            return false;
        }
        Config.addCaCertificates(Own);
    }
    Config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    Socket().setSslConfiguration(Config);
    QStringList Problems;
    QMetaObject::Connection Watch = QObject::connect(&Socket(), &QSslSocket::sslErrors, this,
        [&Problems](const QList<QSslError>& Errors) {
            for (const QSslError& E : Errors)
                Problems << E.errorString();
        });
    Socket().startClientEncryption();
    bool InTime = PumpUntil([this] {
        return Socket().isEncrypted() || !FSocketError.isEmpty() || Socket().state() != QAbstractSocket::ConnectedState;
    });
    QObject::disconnect(Watch);
    if (Socket().isEncrypted()) {
        WriteLnDebug(QStringLiteral("TLS-Verbindung hergestellt."));
        return true;
    }
    if (Problems.isEmpty())
        Problems << (InTime ? Socket().errorString() : QStringLiteral("Zeitüberschreitung"));
    ReplyText = QStringLiteral("TLS-Verbindung fehlgeschlagen: ") + Problems.join(QStringLiteral("; "));
    FSocketError.clear();
    return false;
}

QString TKalvorMail::LogStamp() const
{
    QDateTime Now = QDateTime::currentDateTime();
    QTime T = Now.time();
    return Now.toString(QStringLiteral("yyyyMMdd_hh")) + QString::number(T.minute()) +
           T.toString(QStringLiteral("ss")) + QString::number(T.msec());
}

QString TKalvorMail::LogTimeText() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("'am 'dd.MM.yyyy' um 'hh:mm:ss.zzz' Uhr'"));
}

// Log files are private to the user: the folder 0700, the file 0600.
std::unique_ptr<QFile> TKalvorMail::CreateLogFile(const QString& Prefix)
{
    QString Dir = TempDir();
    if (!QDir(Dir).exists() && QDir().mkpath(Dir))
        QFile::setPermissions(Dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto File = std::make_unique<QFile>(QDir(Dir).filePath(Prefix + LogStamp() + QStringLiteral(".log")));
    File->remove();
    if (!File->open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return nullptr;
    return File;
}

void TKalvorMail::SetWriteLog(bool Value)
{
    if (Value && !FLog) {
        FLog = CreateLogFile(QStringLiteral("KALVORMAIL_"));
        WriteLnDebug(QStringLiteral("Debug-Datei, erstellt ") + LogTimeText() + QLatin1Char(':'));
        WriteLnDebug(QString(49, QLatin1Char('-')));
    } else if (!Value && FLog) {
        WriteLnDebug(QString());
        WriteLnDebug(QString(49, QLatin1Char('-')));
        WriteLnDebug(QStringLiteral("Debug-Datei, beendet ") + LogTimeText() + QLatin1Char(':'));
        FLog->close();
        FLog.reset();
    }
    FWriteLog = FLog != nullptr;
}

void TKalvorMail::WriteDebug(const QString& Text)
{
    if (!FLog)
        return;
    FLog->write(UnicodeToCp1252(Text));
    FLog->flush();
}

void TKalvorMail::WriteLnDebug(const QString& Text)
{
    WriteDebug(Text + QStringLiteral("\r\n"));
}
