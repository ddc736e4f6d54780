#include "platform/mapi/SimpleMapi.h"

#include "platform/os/Process.h"

namespace {

// How long xdg-email may take to fail before the mail counts as handed over.
constexpr int XdgEmailWartezeitMs = 3000;

QString PlainAddress(const TMapiRecipient& R)
{
    QString A = R.Address.isEmpty() ? R.Name : R.Address;
    if (A.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
        A.remove(0, 5);
    return A;
}

// xdg-email only hands the mail over; the user sends it from the desktop's
// composer, so there is no logon and nothing to read.
class TXdgEmailMapi final : public TSimpleMapi {
public:
    int Logon(const QString&, const QString&, std::uintptr_t& Session) override
    {
        Session = 1;
        return MapiSuccess;
    }
    int Logoff(std::uintptr_t) override { return MapiSuccess; }
    int SendMail(std::uintptr_t, const TMapiMessage& Message, std::uint32_t) override
    {
        // xdg-email may hand the mail to a running mail program and end, fail
        // at once, or become the desktop's composer itself and stay open for
        // as long as the user likes. Only the first two are waited for: the
        // composer holds the user's mail and is theirs to send or close.
        const TProcessResult R =
            RunProcessOrLeave({QStringLiteral("xdg-email"), XdgEmailArguments(Message), QString()}, XdgEmailWartezeitMs);
        if (R.Status == TProcessStatus::Started)
            return MapiSuccess;
        return R.Status == TProcessStatus::Exited && R.ExitCode == 0 ? MapiSuccess : MapiFailure;
    }
    // The desktop's mail programs hand no received mail to other programs.
    bool CanReadMail() const override { return false; }
    int FindNext(std::uintptr_t, const QString&, QString&) override { return MapiNoMessages; }
    int ReadMail(std::uintptr_t, const QString&, TMapiMessage&) override { return MapiNoMessages; }
    int DeleteMail(std::uintptr_t, const QString&) override { return MapiNoMessages; }
    // The desktop's mail programs offer no address book to other programs.
    bool HasAddressBook() const override { return false; }
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>&, QList<TMapiRecipient>&) override
    {
        return false;
    }
};

}  // namespace

QStringList XdgEmailArguments(const TMapiMessage& Message)
{
    QStringList Args;
    if (!Message.Subject.isEmpty())
        Args << QStringLiteral("--subject") << Message.Subject;
    if (!Message.NoteText.isEmpty())
        Args << QStringLiteral("--body") << Message.NoteText;
    for (const TMapiFile& F : Message.Files)
        Args << QStringLiteral("--attach") << F.PathName;
    QStringList To;
    for (const TMapiRecipient& R : Message.Recips) {
        if (R.RecipClass == MapiCc)
            Args << QStringLiteral("--cc") << PlainAddress(R);
        else if (R.RecipClass == MapiBcc)
            Args << QStringLiteral("--bcc") << PlainAddress(R);
        else
            To << PlainAddress(R);
    }
    // xdg-email knows no "--"; an address beginning with "-" makes it fail
    // with a syntax error, which is reported as a failed send.
    return Args + To;
}

std::unique_ptr<TSimpleMapi> CreateSimpleMapi()
{
    return std::make_unique<TXdgEmailMapi>();
}

QString MapiErrorText(int Code)
{
    switch (Code) {
    case 0: return QString();
    case 1: return QStringLiteral("Abbruch durch Benutzer.");
    case 3:
    case 6:
    case 19: return QStringLiteral("Anmeldung oder Zugriff ist fehlgeschlagen.");
    case 9: return QStringLiteral("Nachricht hat zu viele Anhänge.");
    case 10: return QStringLiteral("Nachricht hat zu viele Empfänger.");
    case 11: return QStringLiteral("Datei (Anhang) konnte nicht gefunden werden.");
    case 12:
    case 13: return QStringLiteral("Datei (Anhang) konnte nicht geöffnet werden.");
    case 16: return QStringLiteral("Keine E-Mail zum Abholen vorhanden.");
    case 17: return QStringLiteral("Zu löschende E-Mail nicht gefunden.");
    case 18: return QStringLiteral("Angegebene Nachricht ist zu lang.");
    default: return QStringLiteral("Unbekannter Fehler.");
    }
}

