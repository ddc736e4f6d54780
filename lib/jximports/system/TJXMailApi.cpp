/*
 * Keeps one message in text and list fields and moves it to and from a TSimpleMapi service. The
 * recipient texts are split into name lists on the way out and joined again on the way in, while
 * the recipient cache supplies the address of each name and learns new ones from mails read and
 * from the address book. Session is shared by the mail calls and is 0 while nobody is logged on;
 * the LogonType bits decide whether a call opens and closes it itself. ReadNext goes on from the
 * id that the last successful search left in FMessageId. Results of sending, reading and deleting
 * end in GetOnError, which turns the code into text, event and return value.
 */
#include "lib/jximports/system/TJXMailApi.h"

#include "platform/os/TRegistry.h"

#include <QFileInfo>

namespace {

// The header list a recipient of that class belongs in; none for the
// originator or any other class: such a recipient is not listed (it used to
// be listed as To, as if the mail had gone to it).
QStringList* ListOfClass(int RecipClass, QStringList& To, QStringList& Cc, QStringList& Bcc)
{
    switch (RecipClass) {
    case MapiTo: return &To;
    case MapiCc: return &Cc;
    case MapiBcc: return &Bcc;
    default: return nullptr;
    }
}

QString NamePart(const QString& Line)
{
    return Line.section(QLatin1Char('='), 0, 0);
}

QString AddressPart(const QString& Line)
{
    // Only the first "=" separates, so an address may contain one itself: "N=x=y" gives "x=y" here
    // and "N" in NamePart. A line without "=" has no address.
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

// "YYYY/MM/DD HH:MM" as "DD.MM.YYYY HH:MM"; any other form stays.
QString GermanDate(const QString& Date)
{
    // Only the length is tested, not the separators. The last piece, from position 10, begins with
    // the blank before the time, so none has to be added.
    if (Date.size() != 16)
        return Date;
    return Date.mid(8, 2) + QLatin1Char('.') + Date.mid(5, 2) + QLatin1Char('.') + Date.left(4) + Date.mid(10);
}

QString ReadRegistryString(const QString& Key, const QString& Name)
{
    TRegistry Reg;
    if (!Reg.OpenKeyReadOnly(Key) || !Reg.ValueExists(Name))
        return QString();
    try {
        return Reg.ReadString(Name);
    } catch (const ERegistryException&) {
        return QString();   // an integer where a text belongs counts as missing
    }
}

}  // namespace

// Mapi refers into Owned when no service is passed, so Owned must stay declared before it in the
// class. A service passed in is not owned and has to outlive this object, whose destructor may
// still log off through it.
TJXMailApi::TJXMailApi(TSimpleMapi* Service)
    : Owned(Service ? nullptr : CreateSimpleMapi()), Mapi(Service ? *Service : *Owned)
{
    LogonName = GetProfile();
    GetAccount();
}

TJXMailApi::~TJXMailApi()
{
    if (FLoggedOn)
        IntLogoff();
}

void TJXMailApi::SetDialogLines(int Value)
{
    FDialogLines = std::clamp(Value, 1, 3);
}

void TJXMailApi::SetLogonType(TJXMALogonTypes Value)
{
    // The old type must be the one that kept the session open. FLoggedOn without ltLogStay, as
    // after a plain Logon(), leaves the session alone.
    if (Value != FLogonType && FLoggedOn && (FLogonType & ltLogStay) && !(Value & ltLogStay))
        IntLogoff();
    FLogonType = Value;
}

// Empties the recipient cache too, including the lines GetAccount put there. Accounts, logon data,
// the session and FMessageId stay, so ReadNext still goes on from the same mail.
bool TJXMailApi::Clear()
{
    Cache.clear();
    HeadDate.clear();
    HeadFrom.clear();
    HeadMail.clear();
    HeadToCC.clear();
    HeadToBC.clear();
    MailSubject.clear();
    MailMessage.clear();
    MailAttachs.clear();
    FErrorText.clear();
    return true;
}

void TJXMailApi::List2SSV(const QStringList& List, QString& Text)
{
    Text.clear();
    for (const QString& Line : List) {
        if (Line.isEmpty())
            continue;
        if (!Text.isEmpty())
            Text += QStringLiteral(" ; ");
        Text += Line;
    }
}

void TJXMailApi::SSV2List(const QString& Text, QStringList& List)
{
    // Splitting an empty text still gives one empty part, so Parts.last() is valid. "A ; B;" gives
    // A and B, as the empty rest is dropped, but "A;;B" gives A, an empty entry and B.
    const QStringList Parts = Text.split(QLatin1Char(';'));
    for (int i = 0; i + 1 < Parts.size(); ++i)
        List << Parts[i].trimmed();
    if (!Parts.last().trimmed().isEmpty())
        List << Parts.last().trimmed();
}

void TJXMailApi::DecodeRecips(const QString& To, const QString& Cc, const QString& Bcc, QStringList& ToList,
                              QStringList& CcList, QStringList& BccList)
{
    SSV2List(To, ToList);
    SSV2List(Cc, CcList);
    SSV2List(Bcc, BccList);
}

void TJXMailApi::EncodeRecips(const QStringList& ToList, const QStringList& CcList, const QStringList& BccList,
                              QString& To, QString& Cc, QString& Bcc)
{
    List2SSV(ToList, To);
    List2SSV(CcList, Cc);
    List2SSV(BccList, Bcc);
}

// Compares case-sensitively and takes the newest matching line, unlike GetRecipAddr, which ignores
// case and takes the oldest.
QString TJXMailApi::AddrOfName(const QString& Name) const
{
    for (qsizetype i = Cache.size() - 1; i >= 0; --i)
        if (NamePart(Cache[i]) == Name)
            return AddressPart(Cache[i]);
    return QString();
}

QString TJXMailApi::NameOfAddr(const QString& Address) const
{
    for (qsizetype i = Cache.size() - 1; i >= 0; --i)
        if (AddressPart(Cache[i]) == Address)
            return NamePart(Cache[i]);
    return QString();
}

void TJXMailApi::GetRecipAddr(const QString& Name, bool WithPrefix, QString& Address) const
{
    for (const QString& Line : Cache)
        if (NamePart(Line).compare(Name, Qt::CaseInsensitive) == 0) {
            Address = AddressPart(Line);
            return;
        }
    Address = WithPrefix ? QStringLiteral("SMTP:") + Name : Name;
}

void TJXMailApi::AddRecipAddr(const QString& Name, const QString& Address)
{
    const QString Line = (Name + QLatin1Char('=') + Address).left(255);
    // A known name has its line replaced in place, whatever its case, so names added here do not
    // pile up. The new spelling of the name replaces the old one.
    for (QString& Cached : Cache)
        if (NamePart(Cached).compare(Name, Qt::CaseInsensitive) == 0) {
            Cached = Line;
            return;
        }
    Cache << Line;
}

QString TJXMailApi::GetProfile() const
{
    // The first key wins if it holds a non-empty text; the second is read only when that one is
    // missing, empty or not a text.
    const QString Name = QStringLiteral("DefaultProfile");
    const QString Profile =
        ReadRegistryString(QStringLiteral("\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles"), Name);
    if (!Profile.isEmpty())
        return Profile;
    return ReadRegistryString(
        QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles"), Name);
}

void TJXMailApi::GetAccount()
{
    const QString Manager = QStringLiteral("\\Software\\Microsoft\\Internet Account Manager");
    const QString Default = ReadRegistryString(Manager, QStringLiteral("Default Mail Account"));
    TRegistry Reg;
    if (!Reg.OpenKeyReadOnly(Manager + QStringLiteral("\\Accounts")))
        return;
    for (const QString& Sub : Reg.GetKeyNames()) {
        const QString Key = Manager + QStringLiteral("\\Accounts\\") + Sub;
        const QString Address = ReadRegistryString(Key, QStringLiteral("SMTP Email Address"));
        if (Address.isEmpty())
            continue;
        const QString Account = ReadRegistryString(Key, QStringLiteral("Account Name"));
        if (!Account.isEmpty()) {
            const QString Line = Address + QStringLiteral("   (") + Account + QLatin1Char(')');
            Accounts << Line;
            // The display line serves as the name, so when it is chosen as HeadFrom, GetRecipAddr
            // finds the bare address behind it. An account without a name needs no line, since the
            // address then stands for itself.
            Cache << Line + QLatin1Char('=') + Address;
        } else {
            Accounts << Address;
        }
        // Accounts.last() is the line just added for this subkey, because subkeys without an
        // address were skipped above.
        if (Sub == Default)
            HeadFrom = Accounts.last();
    }
}

// The text is set before the event runs, so a handler can read ErrorText. The handler cannot
// change the outcome: any code but 0 returns false, with or without a handler.
bool TJXMailApi::GetOnError(int Code)
{
    FErrorText = MapiErrorText(Code);
    std::function<void(TJXMailApi&)>* Event = nullptr;
    switch (Code) {
    case 0: return true;
    case 1: Event = &OnUserAborting; break;
    case 3:
    case 6:
    case 19: Event = &OnLogonFailure; break;
    case 9: Event = &OnTooManyFiles; break;
    case 10: Event = &OnTooManyRecip; break;
    case 11: Event = &OnFileNotFound; break;
    case 12:
    case 13: Event = &OnFileOpenFail; break;
    case 16: Event = &OnNoMailToRead; break;
    case 17: Event = &OnMailNotFound; break;
    case 18: Event = &OnTextTooLarge; break;
    default: Event = &OnUnknownError; break;
    }
    if (*Event)
        (*Event)(*this);
    return false;
}

// The mail program's shared logon first; the profile only when that fails.
int TJXMailApi::IntLogon()
{
    // An open session is reused, so callers may log on again without leaking one.
    if (Session)
        return 0;
    int Result = Mapi.Logon(QString(), QString(), Session);
    if (Result != 0)
        Result = Mapi.Logon(LogonName, LogonPass, Session);
    // Session doubles as the logged-on mark, so whatever a failed logon left in it must not
    // survive.
    if (Result != 0)
        Session = 0;
    FLoggedOn = Result == 0;
    return Result;
}

int TJXMailApi::IntLogoff()
{
    int Result = 0;
    if (Session) {
        Result = Mapi.Logoff(Session);
        // Forgotten even when the logoff fails; the next IntLogon then opens a new session.
        // Without a session the result is 0, so Logoff() counts as done.
        Session = 0;
    }
    FLoggedOn = false;
    return Result;
}

QList<TMapiRecipient> TJXMailApi::Recipients(const QStringList& To, const QStringList& Cc,
                                             const QStringList& Bcc) const
{
    QList<TMapiRecipient> Result;
    const std::pair<const QStringList*, int> Classes[] = {{&To, MapiTo}, {&Cc, MapiCc}, {&Bcc, MapiBcc}};
    for (const auto& [List, Class] : Classes)
        for (const QString& Name : *List) {
            TMapiRecipient R{Class, Name, QString()};
            // A name that is not cached goes out as its own address: "x" becomes "SMTP:x".
            GetRecipAddr(Name, true, R.Address);
            Result << R;
        }
    return Result;
}

bool TJXMailApi::SendMail()
{
    QStringList To, Cc, Bcc;
    DecodeRecips(HeadMail, HeadToCC, HeadToBC, To, Cc, Bcc);
    TMapiMessage M;
    // Every line gets a line end, the last one too; IntReadMail drops the empty line this leaves
    // when it splits the text.
    for (const QString& Line : MailMessage)
        M.NoteText += Line + QStringLiteral("\r\n");
    M.Subject = MailSubject;
    if (!HeadFrom.isEmpty()) {
        M.HasOriginator = true;
        M.Originator = {MapiOrig, HeadFrom, QString()};
        GetRecipAddr(HeadFrom, false, M.Originator.Address);
    }
    M.Recips = Recipients(To, Cc, Bcc);
    for (const QString& File : MailAttachs)
        M.Files << TMapiFile{File, QFileInfo(File).fileName()};
    int Result = 0;
    if (FLogonType & ltLogSmtp)
        Result = IntLogon();
    // After a failed logon nothing is sent and the logon's code is reported instead. Without
    // ltLogSmtp the current Session is passed as it is, possibly 0.
    if (Result == 0)
        Result = Mapi.SendMail(Session, M, DialogShown ? MapiDialog : 0);
    // This also ends a session the caller opened with Logon(), unless ltLogStay is set. The result
    // of the logoff is dropped, so GetOnError reports the sending.
    if ((FLogonType & ltLogSmtp) && !(FLogonType & ltLogStay))
        IntLogoff();
    return GetOnError(Result);
}

bool TJXMailApi::IntReadMail(bool First)
{
    if (FLogonType & ltLogPop3) {
        const int Logon = IntLogon();
        if (Logon != 0)
            return GetOnError(Logon);
    }
    QStringList To, Cc, Bcc;
    QString Found;
    // An empty seed starts at the first mail; otherwise the search goes on after the one found
    // last.
    int Result = Mapi.FindNext(Session, First ? QString() : FMessageId, Found);
    if (Result == 0) {
        // Set before the mail is read, so that ReadNext gets past a mail whose reading failed.
        // When the search itself fails, the old id stays.
        FMessageId = Found;
        TMapiMessage M;
        Result = Mapi.ReadMail(Session, FMessageId, M);
        if (Result == 0) {
            MailSubject = M.Subject;
            MailMessage = M.NoteText.split(QStringLiteral("\r\n"));
            if (!MailMessage.isEmpty() && MailMessage.last().isEmpty())
                MailMessage.removeLast();
            HeadDate = GermanDate(M.DateReceived);
            HeadFrom = M.Originator.Name;
            MailAttachs.clear();
            for (const TMapiFile& F : M.Files)
                MailAttachs << F.PathName;
            for (const TMapiRecipient& R : M.Recips) {
                // Recipients of every class are cached, also those that no header list takes, so a
                // later answer to them finds the address.
                AddRecipAddr(R.Name, R.Address);
                if (QStringList* List = ListOfClass(R.RecipClass, To, Cc, Bcc))
                    *List << R.Name;
            }
        }
    }
    if ((FLogonType & ltLogPop3) && !(FLogonType & ltLogStay))
        IntLogoff();
    const bool Ok = GetOnError(Result);
    EncodeRecips(To, Cc, Bcc, HeadMail, HeadToCC, HeadToBC);
    return Ok;
}

bool TJXMailApi::DeleteMail(const QString& Id)
{
    if (FLogonType & ltLogPop3) {
        const int Logon = IntLogon();
        if (Logon != 0)
            return GetOnError(Logon);
    }
    QString Seed;
    int Result = 0;
    // Walks the mails from the first, each id found being the seed for the next, and deletes only
    // an id met on the way. If Id never turns up, the code that ended the search is reported.
    // FMessageId is not touched.
    for (;;) {
        QString Found;
        Result = Mapi.FindNext(Session, Seed, Found);
        if (Result != 0)
            break;
        if (Found == Id) {
            Result = Mapi.DeleteMail(Session, Id);
            break;
        }
        Seed = Found;
    }
    if ((FLogonType & ltLogPop3) && !(FLogonType & ltLogStay))
        IntLogoff();
    return GetOnError(Result);
}

bool TJXMailApi::HasAddressBook() const
{
    return Mapi.HasAddressBook();
}

bool TJXMailApi::CanReadMail() const
{
    return Mapi.CanReadMail();
}

bool TJXMailApi::AdrBook()
{
    QStringList To, Cc, Bcc;
    DecodeRecips(HeadMail, HeadToCC, HeadToBC, To, Cc, Bcc);
    QList<TMapiRecipient> Chosen;
    // On false the recipient texts are still unchanged, and neither ErrorText nor an event is set.
    if (!Mapi.Address(Session, QStringLiteral("Empfänger auswählen"), FDialogLines, Recipients(To, Cc, Bcc), Chosen))
        return false;
    // The choice replaces the old recipients as a whole, since those were handed to the dialog as
    // its starting list.
    To.clear();
    Cc.clear();
    Bcc.clear();
    for (const TMapiRecipient& R : Chosen) {
        if (QStringList* List = ListOfClass(R.RecipClass, To, Cc, Bcc))
            *List << R.Name;
        AddRecipAddr(R.Name, R.Address);
    }
    EncodeRecips(To, Cc, Bcc, HeadMail, HeadToCC, HeadToBC);
    return true;
}
