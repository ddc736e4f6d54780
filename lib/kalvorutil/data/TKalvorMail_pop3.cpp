// POP3: login, header list, deleting, the automatic check and the small text
// tools the POP3 code uses.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTimeZone>
#include <QTimer>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The class library's comma text: an item with a blank, a control character,
// a comma or a double quote is quoted, inner quotes doubled.
QString CommaText(const QStringList& Items)
{
    QStringList Out;
    for (QString Item : Items) {
        bool Quote = Item.isEmpty() ? false : std::any_of(Item.begin(), Item.end(), [](QChar c) {
            return c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"');
        });
        if (Quote)
            Item = QLatin1Char('"') + Item.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        Out << Item;
    }
    return Out.join(QLatin1Char(','));
}

int MonthNumber(const QString& Month)
{
    static const QStringList Months = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"),
                                       QStringLiteral("APR"), QStringLiteral("MAY"), QStringLiteral("JUN"),
                                       QStringLiteral("JUL"), QStringLiteral("AUG"), QStringLiteral("SEP"),
                                       QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    return int(Months.indexOf(Month)) + 1;
}

}  // namespace


// After the greeting: CAPA, and STLS when the server offers it. Names and
// passwords cross an unencrypted connection only when the settings allow it.
bool TKalvorMail::SecurePop()
{
    HoleMultiBlockAntwort(QStringLiteral("CAPA"));
    if (ReplyIs("+OK") && ReplyText.split(CrLf).contains(QStringLiteral("STLS"), Qt::CaseInsensitive) &&
        !StartTls("STLS", "+OK"))
        return false;
    if (!Socket().isEncrypted() && !AllowPlainAuth)
        return Refuse(QStringLiteral("Anmeldung abgelehnt: Die Verbindung ist nicht verschlüsselt."));
    return true;
}

int TKalvorMail::connectPOP(const QString& User, const QString& Password, const QString& Host)
{
    TBusy Busy(*this);
    if (SocketConnected()) {
        if (FPort == POPPort) {
            ReplyText = QStringLiteral("Connection already established.");
            return 1;
        }
        ReplyText = QStringLiteral("SMTP-Connection already established.");
        return -1;
    }
    MailCount = 0;
    MailSize = 0;
    MailLines.clear();
    Body.clear();
    MailFrom.clear();
    MailTo.clear();
    MailSubject.clear();
    FHost = Host;
    FPort = POPPort;
    FService = POPBez;
    Execute(TExecuteAnweisung::cVerbinden);
    // Every failure closes the connection: one left open would make the next
    // connectPOP report success without a login.
    auto Fail = [this](int Code, bool Quit) {
        QString Refusal = ReplyText;
        if (Quit)
            Execute(TExecuteAnweisung::cTrennen);
        KillConnection();
        ReplyText = Refusal;
        return Code;
    };
    if (!ReplyIs("+OK"))
        return Fail(-1, false);
    // A refusal of our own is told apart from the server's: the user must
    // learn that the account is fine and which setting allows the login.
    if (!SecurePop())
        return Fail(ReplyText.startsWith(QStringLiteral("Anmeldung abgelehnt")) ? PopNichtVerschluesselt : -1, true);
    if (!Command(QStringLiteral("USER ") + User, "+OK"))
        return Fail(-2, true);
    if (!Command(QStringLiteral("PASS ") + Password, "+OK", QStringLiteral("PASS ***")))
        return Fail(-3, true);
    if (!Command(QStringLiteral("STAT"), "+OK"))
        return Fail(-4, true);
    qsizetype i = 4;
    const qsizetype End = ReplyText.size() - 1;
    for (; i < End && ReplyText[i].isDigit(); ++i)
        MailCount = MailCount * 10 + ReplyText[i].digitValue();
    for (++i; i < End && ReplyText[i].isDigit(); ++i)
        MailSize = MailSize * 10 + ReplyText[i].digitValue();
    return 1;
}

// A multi-line answer, gathered up to its final "." line. A connection that
// ends or falls silent first leaves the wait's error text in ReplyText.
void TKalvorMail::HoleMultiBlockAntwort(const QString& CommandLine)
{
    TBusy Busy(*this);
    if (!Command(CommandLine, "+OK"))
        return;
    QString Collected = ReplyText;
    while (!Collected.endsWith(QStringLiteral("\r\n.\r\n"))) {
        Execute(TExecuteAnweisung::cNextBlock);
        if (!ReplyText.endsWith(QLatin1Char('\n')))
            return;
        Collected += ReplyText;
    }
    ReplyText = Collected;
}

bool TKalvorMail::GetHeaders()
{
    return ListHeaders(false);
}

bool TKalvorMail::GetCSVHeaders()
{
    return ListHeaders(true);
}

bool TKalvorMail::ListHeaders(bool Csv)
{
    TBusy Busy(*this);
    Headers.clear();
    if (MailCount == 0)
        return false;
    HoleMultiBlockAntwort(QStringLiteral("TOP 1 0"));
    const bool ByTop = ReplyIs("+OK");
    const QString Way = ByTop ? QStringLiteral("TOP") : QStringLiteral("RETR");
    for (int n = 1; n <= MailCount; ++n) {
        HoleMultiBlockAntwort(ByTop ? QStringLiteral("TOP %1 0").arg(n) : QStringLiteral("RETR %1").arg(n));
        if (!ReplyIs("+OK")) {
            if (ByTop)
                continue;
            return false;
        }
        // Each message starts without attachments; a message without a
        // Content-Type line must not inherit the flag of the one before.
        QString Sender, Recipient, Subject, Date, Flag = QStringLiteral("Nein");
        const QStringList Lines = ReplyText.split(CrLf);
        // A field's continuation lines belong to it and are never read as
        // fields of their own.
        for (qsizetype i = 0; i < Lines.size(); ++i) {
            if (!ByTop && Lines[i].isEmpty())
                break;
            const QString L = UnfoldedField(Lines, i);
            if (IsField(L, "To")) {
                Recipient = DecodeHeaderText(FieldValue(L));
            } else if (IsField(L, "From")) {
                Sender = DecodeHeaderText(FieldValue(L));
            } else if (Csv && IsField(L, "Date")) {
                Date = DecodeHeaderText(FieldValue(L));
            } else if (IsField(L, "Subject")) {
                Subject = DecodeHeaderText(FieldValue(L));
                WriteLnDebug(QStringLiteral("Subject Nr. %1 per %2 gefunden: %3").arg(n).arg(Way, Subject));
            } else if (IsField(L, "Content-Type")) {
                Flag = L.contains(QStringLiteral("multipart/mixed")) ? QStringLiteral("Ja") : QStringLiteral("Nein");
            }
        }
        if (Filtered && !Subject.startsWith(FFilter))
            continue;
        if (Csv)
            Headers << CommaText({QString::number(n), Sender, Recipient, Subject, Flag, WerteRFC822Aus(Date)});
        else
            Headers << QString::number(n) + QLatin1Char('=') + Sender + QLatin1Char('\t') + Recipient +
                           QLatin1Char('\t') + Subject + QLatin1Char('\t') + Flag;
    }
    return true;
}

bool TKalvorMail::DeleteMail(int Number)
{
    TBusy Busy(*this);
    if (!SocketConnected() || Number < 1 || Number > MailCount)
        return false;
    return Command(QStringLiteral("DELE %1").arg(Number), "+OK");
}

void TKalvorMail::SetAutoMail(bool Value)
{
    if (Value == FAutoMail) {
        // Still on: a changed interval holds from now, not from the next start.
        if (Value && Interval > 0 && FTimer->interval() != Interval * 60000)
            FTimer->start(Interval * 60000);
        return;
    }
    if (FSocket && FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
    if (Interval == 0)
        throw Exception(QStringLiteral("Kalvor-Mail: Das Timer-Intervall muß größer als 0 sein!"));
    FAutoMail = Value;
    FTimer->setInterval(Interval * 60000);
    if (!Value) {
        FTimer->stop();
        return;
    }
    FTimer->start();
    if (connectPOP(POPUser, POPPass, POPServer) == 1 && !disconnect())
        KillConnection();
}

void TKalvorMail::DoTimerTick()
{
    // A tick inside a wait of another operation of this client is skipped:
    // it would talk into that operation's connection. So is a tick between
    // two steps of an interactive retrieval (its event pumping, an error box
    // it shows): the connection is still open, and closing it without QUIT
    // would undo the deletions that retrieval already sent.
    if (FAutoMailAktiv || FBusyDepth > 0 || SocketConnected())
        return;
    FAutoMailAktiv = true;
    struct Clear {
        bool& Flag;
        ~Clear() { Flag = false; }
    } ClearFlag{FAutoMailAktiv};
    if (!OnNewMail || POPUser.isEmpty() || POPPass.isEmpty() || POPServer.isEmpty()) {
        ShowMessage(QStringLiteral("Automatischer Mailempfang nicht möglich, da nicht alle Properties gefüllt!"));
        return;
    }
    const int OldCount = MailCount;
    if (connectPOP(POPUser, POPPass, POPServer) != 1) {
        // The failed login cleared the count; the next check compares with
        // the last one that logged in, or it would announce old mail as new.
        MailCount = OldCount;
        // One report per run of failures: a server that stays unreachable
        // must not raise a box every interval.
        if (OnError && !FAutoFehlerGemeldet) {
            FAutoFehlerGemeldet = true;
            OnError(*this);
        }
        return;
    }
    FAutoFehlerGemeldet = false;
    if (MailCount > OldCount) {
        FAutoMailAktiv = false;
        OnNewMail(*this);
    }
    if (FSocket && FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
}

int TKalvorMail::FindeText(const QString& Pattern, const QString& Text, bool CaseSensitive)
{
    WriteLnDebug(QStringLiteral("FindeText: finde \"%1\" in \"%2\"").arg(Pattern, Text));
    if (Pattern.isEmpty())
        return 0;
    int Position = int(Text.indexOf(Pattern, 0, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)) + 1;
    WriteLnDebug(QStringLiteral("FindeText: Position %1 gefunden.").arg(Position));
    return Position;
}

bool TKalvorMail::Tokenize(const QString& Text, QStringList* List, QChar Delimiter)
{
    if (!List)
        return false;
    List->clear();
    qsizetype First = 0, Last = Text.size();
    while (First < Last && Text[First].unicode() <= 32)
        ++First;
    while (Last > First && Text[Last - 1].unicode() <= 32)
        --Last;
    if (First == Last)
        return false;
    List->append(QString());
    for (qsizetype i = First; i < Last; ++i) {
        if (Text[i] == Delimiter)
            List->append(QString());
        else
            List->last().append(Text[i]);
    }
    return true;
}

QString TKalvorMail::WerteRFC822Aus(const QString& DateText)
{
    WriteLnDebug(QStringLiteral("Beginne mit RFC822-Auswertung: ") + DateText);
    QString Text = DateText.trimmed().toUpper();
    if (Text.isEmpty())
        return {};
    QStringList Items;
    Tokenize(Text, &Items, QLatin1Char(' '));
    while (!Items.isEmpty() && !(Items.first().size() > 0 && Items.first()[0].isDigit()))
        Items.removeFirst();
    int Day = 0, Month = 0, Year = 0, ZoneMinutes = 0;
    QTime Time(0, 0);
    if (Items.size() > 0) {
        Day = Items[0].toInt();
        WriteLnDebug(QStringLiteral("Tag gefunden: %1").arg(Day));
    }
    if (Items.size() > 1) {
        Month = MonthNumber(Items[1]);
        WriteLnDebug(QStringLiteral("Monat gefunden: %1").arg(Month));
    }
    if (Items.size() > 2) {
        Year = Items[2].toInt();
        WriteLnDebug(QStringLiteral("Jahr gefunden: %1").arg(Year));
    }
    if (Items.size() > 3) {
        QTime Parsed = QTime::fromString(Items[3], QStringLiteral("H:mm:ss"));
        if (!Parsed.isValid())
            Parsed = QTime::fromString(Items[3], QStringLiteral("H:mm"));
        if (Parsed.isValid()) {
            Time = Parsed;
            WriteLnDebug(QStringLiteral("Zeit ermittelt: %1").arg(Time.toString(QStringLiteral("hh:mm:ss"))));
        } else {
            WriteLnDebug(QStringLiteral("Fehler bei Zeitermittlung, auf %1 gesetzt.").arg(0));
        }
    }
    if (Items.size() > 4) {
        static const QRegularExpression Zone(QStringLiteral("^([+-])(\\d\\d)(\\d\\d)$"));
        QRegularExpressionMatch M = Zone.match(Items[4]);
        if (M.hasMatch())
            ZoneMinutes = (M.captured(1) == QLatin1String("-") ? -1 : 1) * (M.captured(2).toInt() * 60 + M.captured(3).toInt());
        WriteLnDebug(QStringLiteral("Zeitabweichung ermittelt: %1 [min]").arg(ZoneMinutes));
    }
    // The date is converted through the system zone at that date, so a summer
    // date gets summer time whatever the season of the check.
    WriteLnDebug(QStringLiteral("lokale Abweichung von GMT: %1 Std")
                     .arg(QDateTime::currentDateTime().offsetFromUtc() / 3600));
    QDate Date(Year, Month, Day);
    if (Day + Month + Year < 3 || !Date.isValid())
        return {};
    QDateTime Utc = QDateTime(Date, Time, Qt::UTC).addSecs(-qint64(ZoneMinutes) * 60);
    return Utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
