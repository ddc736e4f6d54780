// Retrieval of one message and its MIME parsing: header fields, single-part
// and multipart bodies (one level of multipart/alternative), attachments.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

struct TKalvorMail::TPartInfo {
    QString ContentType, Charset, Encoding, Disposition, Name, FileName, InnerBoundary;
    bool Multipart = false;
};

namespace {

QString StripQuotes(QString Text)
{
    if (Text.startsWith(QLatin1Char('"')))
        Text.remove(0, 1);
    if (Text.endsWith(QLatin1Char('"')))
        Text.chop(1);
    return Text;
}

bool Has(const QString& Text, const char* Part)
{
    return Text.contains(QLatin1String(Part), Qt::CaseInsensitive);
}

// A name from the message may only name a file inside the save folder.
QString SafeFileName(QString Name)
{
    Name = Name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    Name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    return Name == QLatin1String(".") || Name == QLatin1String("..") ? QString() : Name;
}

// A name not yet taken in Dir: "a.pdf", "a (2).pdf", "a (3).pdf" ... Next
// holds the number to try first for this name; it moves past every name
// taken, so that a message of many attachments of one name probes each
// number once instead of starting again at 2 for every attachment.
QString FreeName(const QString& Dir, const QString& Name, int& Next)
{
    qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    QString Stem = Dot > 0 ? Name.left(Dot) : Name;
    QString Ext = Dot > 0 ? Name.mid(Dot) : QString();
    auto Numbered = [&](int n) { return n < 2 ? Name : QStringLiteral("%1 (%2)%3").arg(Stem).arg(n).arg(Ext); };
    QString Candidate = Numbered(Next);
    while (QFileInfo::exists(Dir + Candidate))
        Candidate = Numbered(Next = std::max(Next + 1, 2));
    Next = std::max(Next + 1, 2);
    return Candidate;
}

QByteArray PartBytes(const QStringList& Lines, const QString& Encoding)
{
    if (Has(Encoding, "base64")) {
        QByteArray Out, Line;
        for (const QString& L : Lines) {
            TKalvorMail::ConvertBase64LineToString(L, Line);
            Out += Line;
        }
        return Out;
    }
    // The line end before a boundary belongs to the boundary, so the lines are
    // joined, not ended.
    QByteArray Raw = UnicodeToCp1252(Lines.join(QStringLiteral("\r\n")));
    return Has(Encoding, "quoted-printable") ? TKalvorMail::DecodeQuotedPrintable(Raw) : Raw;
}

// A parameter in the form of RFC 2231, as current mail programs write file
// names: "key*=charset'language'percent-encoded", or continued over
// "key*0*=", "key*1*=" ... (a segment without the last "*" is plain text).
// Empty when the field holds no such parameter.
QString Rfc2231Value(const QString& Field, const QString& Key)
{
    static const QRegularExpression Segment(
        QStringLiteral("(?:^|[;\\s])([A-Za-z0-9_.-]+)\\*(?:(\\d+)(\\*)?|)(?=\\s*=)\\s*=\\s*(\"(?:[^\"\\\\]|\\\\.)*\"|[^;\\s]*)"));
    std::map<int, std::pair<bool, QString>> Parts;  // number: encoded, text
    bool Whole = false;
    for (const QRegularExpressionMatch& M : Segment.globalMatch(Field)) {
        if (M.captured(1).compare(Key, Qt::CaseInsensitive) != 0)
            continue;
        QString Text = M.captured(4);
        if (Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"')))
            Text = Text.mid(1, Text.size() - 2).replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        if (M.captured(2).isEmpty()) {  // "key*=": one encoded value
            Parts[0] = {true, Text};
            Whole = true;
            break;
        }
        Parts.emplace(M.captured(2).toInt(), std::pair{!M.captured(3).isEmpty(), Text});
    }
    if (Parts.empty())
        return {};
    QString Charset;
    QByteArray Bytes;
    int Expected = 0;
    for (auto& [Number, Part] : Parts) {
        if (Number != Expected++)
            break;  // a gap ends the value
        QString Text = Part.second;
        if (Part.first && Number == 0) {
            // charset'language'value
            const qsizetype First = Text.indexOf(QLatin1Char('\''));
            const qsizetype Second = First < 0 ? -1 : Text.indexOf(QLatin1Char('\''), First + 1);
            if (Second >= 0) {
                Charset = Text.left(First);
                Text = Text.mid(Second + 1);
            }
        }
        Bytes += Part.first ? QByteArray::fromPercentEncoding(UnicodeToCp1252(Text)) : UnicodeToCp1252(Text);
        if (Whole)
            break;
    }
    return TKalvorMail::DecodeCharset(Bytes, Charset);
}

// A name parameter: its RFC 2231 form wins over the plain one.
QString NameParameter(const QString& Field, const QString& Key)
{
    const QString Extended = Rfc2231Value(Field, Key);
    return Extended.isEmpty() ? TKalvorMail::ParameterValue(Field, Key) : Extended;
}

}  // namespace

bool TKalvorMail::GetSingleMail(int Number)
{
    TBusy Busy(*this);
    HoleMultiBlockAntwort(QStringLiteral("RETR %1").arg(Number));
    if (!ReplyIs("+OK"))
        return false;
    return ParseRetrievedMail(Number);
}

bool TKalvorMail::ParseRetrievedMail(int Number)
{
    TBusy Busy(*this);
    MailLines = ReplyText.split(QStringLiteral("\r\n"));
    WriteDebug(ReplyText);
    Attachments.clear();
    Body.clear();
    FAttachmentCounter = 0;
    MailFrom.clear();
    MailTo.clear();
    MailSubject.clear();
    Boundary.clear();
    FAttachmentFailure.clear();
    FNextFreeNumber.clear();
    MailLines.removeLast();   // after the last line end
    MailLines.removeFirst();  // "+OK"
    MailLines.removeLast();   // "."
    RestoreLineStartPoints(&MailLines);

    TPartInfo Info;
    int Line = ParseHeader(0, Info, true);
    // The tag is removed only where it stands; a subject without it stays whole.
    if (Filtered && !FFilter.isEmpty() && MailSubject.startsWith(FFilter))
        MailSubject.remove(0, FFilter.size());
    if (FLog)
        WriteContentLog();
    // A multipart message whose boundary never stands on a line of its own
    // has no parts: its text is all there is, and is shown, not dropped as
    // the preamble.
    const QString Start = QStringLiteral("--") + Boundary;
    const bool HasParts = Info.Multipart && !Boundary.isEmpty() &&
                          std::find(MailLines.cbegin() + std::min(qsizetype(Line), MailLines.size()), MailLines.cend(),
                                    Start) != MailLines.cend();
    if (HasParts)
        ParseMultiPart(Line, Number);
    else
        ParseSinglePart(Line, Info, Number);
    Pump();
    if (!FAttachmentFailure.isEmpty()) {
        ReplyText = FAttachmentFailure;
        return false;
    }
    return true;
}

QString TKalvorMail::UnfoldedField(const QStringList& Lines, qsizetype& Line)
{
    QString Field = Lines[Line];
    while (Line + 1 < Lines.size() &&
           (Lines[Line + 1].startsWith(QLatin1Char(' ')) || Lines[Line + 1].startsWith(QLatin1Char('\t')))) {
        QString Next = Lines[++Line];
        for (qsizetype i = 0; i < Next.size() && (Next[i] == QLatin1Char(' ') || Next[i] == QLatin1Char('\t')); ++i)
            Next[i] = QLatin1Char(' ');
        Field += Next;
    }
    return Field;
}

bool TKalvorMail::IsField(const QString& Field, const char* Name)
{
    const qsizetype Colon = Field.indexOf(QLatin1Char(':'));
    return Colon > 0 && Field.left(Colon).trimmed().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

QString TKalvorMail::FieldValue(const QString& Field)
{
    return Field.mid(Field.indexOf(QLatin1Char(':')) + 1);
}

namespace {

// The end (past "?=") of the encoded word "=?charset?X?text?=" that starts at
// At, or -1 where none starts there. Neither charset nor text holds "?" or
// whitespace.
qsizetype EncodedWordEnd(QStringView Text, qsizetype At)
{
    const qsizetype n = Text.size();
    auto Plain = [](QChar Ch) { return Ch != QLatin1Char('?') && !Ch.isSpace(); };
    if (At + 1 >= n || Text[At] != QLatin1Char('=') || Text[At + 1] != QLatin1Char('?'))
        return -1;
    qsizetype i = At + 2;
    const qsizetype CharsetStart = i;
    while (i < n && Plain(Text[i]))
        ++i;
    if (i == CharsetStart || i + 2 >= n || Text[i] != QLatin1Char('?'))
        return -1;
    const char16_t Letter = Text[i + 1].unicode();
    if (!((Letter >= u'A' && Letter <= u'Z') || (Letter >= u'a' && Letter <= u'z')) || Text[i + 2] != QLatin1Char('?'))
        return -1;
    i += 3;
    while (i < n && Plain(Text[i]))
        ++i;
    if (i + 1 >= n || Text[i] != QLatin1Char('?') || Text[i + 1] != QLatin1Char('='))
        return -1;
    return i + 2;
}

}  // namespace

QString TKalvorMail::DecodeHeaderText(const QString& Value)
{
    // An encoded word holds no whitespace; a long text is sent as several,
    // folded or side by side, and only their contents belong to the text:
    // blanks and tabs standing only between two encoded words are dropped.
    // One pass, so that a subject of many thousand words costs no more per
    // word than a short one.
    const QStringView In(Value);
    QString Joined;
    Joined.reserve(In.size());
    qsizetype Copied = 0, LastWordEnd = -1;
    for (qsizetype At = In.indexOf(QLatin1String("=?")); At >= 0; At = In.indexOf(QLatin1String("=?"), At + 1)) {
        const qsizetype End = EncodedWordEnd(In, At);
        if (End < 0)
            continue;
        const QStringView Between = In.sliced(Copied, At - Copied);
        const bool OnlyBlanks = !Between.isEmpty() && std::all_of(Between.begin(), Between.end(), [](QChar Ch) {
            return Ch == QLatin1Char(' ') || Ch == QLatin1Char('\t');
        });
        if (!(LastWordEnd == Copied && OnlyBlanks))
            Joined += Between;
        Joined += In.sliced(At, End - At);
        Copied = LastWordEnd = End;
        At = End - 1;
    }
    Joined += In.sliced(Copied);
    return Decode7BitString(Joined);
}

QString TKalvorMail::ParameterValue(const QString& Field, const QString& Key)
{
    const QString Search = Key + QLatin1Char('=');
    for (qsizetype At = Field.indexOf(Search, 0, Qt::CaseInsensitive); At >= 0;
         At = Field.indexOf(Search, At + 1, Qt::CaseInsensitive)) {
        // "name=" inside "filename=" is not the parameter name.
        if (At > 0 && Field[At - 1] != QLatin1Char(';') && !Field[At - 1].isSpace())
            continue;
        qsizetype Pos = At + Search.size();
        while (Pos < Field.size() && Field[Pos].isSpace())
            ++Pos;
        if (Pos < Field.size() && Field[Pos] == QLatin1Char('"')) {
            QString Value;
            for (++Pos; Pos < Field.size() && Field[Pos] != QLatin1Char('"'); ++Pos) {
                // Only the two escapes senders write; a lone backslash (a
                // Windows path) stays.
                if (Field[Pos] == QLatin1Char('\\') && Pos + 1 < Field.size() &&
                    (Field[Pos + 1] == QLatin1Char('"') || Field[Pos + 1] == QLatin1Char('\\')))
                    ++Pos;
                Value += Field[Pos];
            }
            return Value;
        }
        return Field.mid(Pos).section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return {};
}

// Reads header fields from Line up to the empty line that ends them; returns
// the position of that empty line (or the number of lines). A field's
// continuation lines belong to it and are never read as fields of their own.
int TKalvorMail::ParseHeader(int Line, TPartInfo& Info, bool TopLevel)
{
    const int Count = int(MailLines.size());
    for (; Line < Count && !MailLines[Line].isEmpty(); ++Line) {
        const QString FirstLine = MailLines[Line];
        qsizetype Last = Line;
        const QString L = UnfoldedField(MailLines, Last);
        Line = int(Last);
        const QString Value = FieldValue(L);
        if (TopLevel && IsField(L, "To")) {
            MailTo = DecodeHeaderText(Value);
        } else if (TopLevel && IsField(L, "From")) {
            MailFrom = DecodeHeaderText(Value);
        } else if (TopLevel && IsField(L, "Subject")) {
            MailSubject = DecodeHeaderText(Value);
        } else if (IsField(L, "Content-Type")) {
            Info.ContentType = Value.section(QLatin1Char(';'), 0, 0).trimmed();
            Info.Charset = ParameterValue(L, QStringLiteral("charset"));
            Info.Name = NameParameter(L, QStringLiteral("name"));
            const QString B = ParameterValue(L, QStringLiteral("boundary"));
            if (TopLevel) {
                Info.Multipart = Has(Info.ContentType, "multipart/mixed") || Has(Info.ContentType, "multipart/alternative");
                if (Info.Multipart && !B.isEmpty())
                    Boundary = B;
            } else if (!B.isEmpty()) {
                Info.InnerBoundary = B;
                WriteLnDebug(Has(FirstLine, "boundary=") ? QStringLiteral("Inner-Boundary neben Content-Type gefunden")
                                                         : QStringLiteral("Inner-Boundary nach Content-Type gefunden"));
            }
        } else if (IsField(L, "Content-Transfer-Encoding")) {
            Info.Encoding = Value.trimmed();
        } else if (IsField(L, "Content-Disposition")) {
            Info.Disposition = Value.section(QLatin1Char(';'), 0, 0).trimmed();
            Info.FileName = NameParameter(L, QStringLiteral("filename"));
        }
    }
    return std::min(Line, Count);
}

void TKalvorMail::DebugPartInfo(const QString& Title, const TPartInfo& Info)
{
    WriteLnDebug(QString());
    WriteLnDebug(Title);
    WriteLnDebug(QString(22, QLatin1Char('-')));
    WriteLnDebug(QStringLiteral("ContentType: ") + Info.ContentType);
    WriteLnDebug(QStringLiteral("Charset: ") + Info.Charset);
    WriteLnDebug(QStringLiteral("ContentTransferEncoding: ") + Info.Encoding);
    WriteLnDebug(QStringLiteral("ContentDisposition: ") + Info.Disposition);
    WriteLnDebug(QStringLiteral("Content_Name: ") + Info.Name);
    WriteLnDebug(QStringLiteral("Content_Filename: ") + Info.FileName);
}

void TKalvorMail::ParseSinglePart(int Line, const TPartInfo& Info, int Number)
{
    DebugPartInfo(QStringLiteral("Singlepart-HEADER-INFO:"), Info);
    const int Count = int(MailLines.size());
    const int First = std::min(Line + 1, Count);
    if (Has(Info.Disposition, "attachment")) {
        WriteLnDebug(QStringLiteral("Inhalt: Ein Attachment"));
        SaveAttachment(First, Count, Info, Info.FileName.isEmpty() ? Info.Name : Info.FileName, Number);
    } else {
        WriteLnDebug(QStringLiteral("Inhalt: Text (in welchem Format auch immer...)"));
        AddTextLines(First, Count, Info);
    }
}

// The first line from Line on that begins with one of Marks, or the end.
int TKalvorMail::PartEnd(int Line, const QStringList& Marks) const
{
    const int Count = int(MailLines.size());
    for (; Line < Count; ++Line)
        for (const QString& Mark : Marks)
            if (MailLines[Line].startsWith(Mark))
                return Line;
    return Count;
}

void TKalvorMail::ParseMultiPart(int Line, int Number)
{
    FAttachmentCounter = 0;
    Body.clear();
    const int Count = int(MailLines.size());
    const QString Start = QStringLiteral("--") + Boundary;
    WriteLnDebug(QStringLiteral("Junk-Filter wird jetzt gestartet (Zeile %1)").arg(Line));
    while (Line + 1 < Count && MailLines[Line + 1] != Start)
        ++Line;
    WriteLnDebug(QStringLiteral("Junk-Filter ist jetzt beendet (Zeile %1)").arg(Line));
    QString Inner;
    while (Line < Count) {
        if (MailLines[Line] != Start) {
            ++Line;
            continue;
        }
        TPartInfo Part;
        Part.InnerBoundary = Inner;
        const int HeaderEnd = ParseHeader(Line + 1, Part, false);
        Inner = Part.InnerBoundary;
        DebugPartInfo(QStringLiteral("Multipart-HEADER-INFO:"), Part);
        if (Has(Part.ContentType, "multipart/alternative")) {
            Line = ParseAlternative(HeaderEnd, Inner);
            continue;
        }
        const int First = std::min(HeaderEnd + 1, Count);
        const int End = PartEnd(First, {Start});
        QString FileName = Has(Part.Disposition, "attachment") && !Part.FileName.isEmpty() ? Part.FileName : Part.Name;
        if (Has(Part.Disposition, "attachment") || !Part.Name.isEmpty())
            SaveAttachment(First, End, Part, FileName, Number);
        else if (Has(Part.ContentType, "text/plain"))
            AddTextLines(First, End, Part);
        Line = End;
    }
}

// A multipart/alternative part: its first sub-part, when it is plain text,
// becomes the text. Returns the position of the next outer boundary line.
int TKalvorMail::ParseAlternative(int Line, const QString& InnerBoundary)
{
    WriteLnDebug(QString());
    WriteLnDebug(QStringLiteral("Multipart-Teilmail-Auswertung beginnt."));
    if (!InnerBoundary.isEmpty())
        WriteLnDebug(QStringLiteral("Inner-Boundary ist: ") + InnerBoundary);
    const int Count = int(MailLines.size());
    const QString Outer = QStringLiteral("--") + Boundary;
    const QString SubStart = QStringLiteral("--") + InnerBoundary;
    while (Line < Count && !MailLines[Line].isEmpty())
        ++Line;
    bool FirstSubPart = true;
    while (Line < Count && !MailLines[Line].startsWith(Outer)) {
        if (InnerBoundary.isEmpty() || MailLines[Line] != SubStart) {
            ++Line;
            continue;
        }
        WriteLnDebug(QStringLiteral("Teil-Mail-Anfang"));
        TPartInfo Sub;
        const int HeaderEnd = ParseHeader(Line + 1, Sub, false);
        for (int i = Line + 1; i < HeaderEnd; ++i)
            WriteLnDebug(QStringLiteral("Content-Typ der TeilMail: ") + MailLines[i]);
        const int First = std::min(HeaderEnd + 1, Count);
        const int End = PartEnd(First, {SubStart, Outer});
        if (FirstSubPart && Has(Sub.ContentType, "text/plain"))
            AddTextLines(First, End, Sub);
        FirstSubPart = false;
        Line = End;
    }
    return Line;
}

// Text lines of a part, decoded by its transfer encoding and its charset.
// Soft line breaks of quoted-printable join their lines again.
void TKalvorMail::AddTextLines(int First, int End, const TPartInfo& Info)
{
    QString Text = DecodeCharset(PartBytes(MailLines.mid(First, End - First), Info.Encoding), Info.Charset);
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\n"));
    QStringList Lines = Text.split(LineEnd);
    if (Lines.size() > 1 && Lines.last().isEmpty())
        Lines.removeLast();
    if (!Text.isEmpty())
        Body << Lines;
}

// A name the file system refuses (too long, say) must not cost the
// attachment: it is then saved under the name the renaming rule gives, and
// last under the plain generated one.
void TKalvorMail::SaveAttachment(int First, int End, const TPartInfo& Info, const QString& FileName, int Number)
{
    QStringList Names = {AttachmentName(FileName, Number, RenameAttachments), AttachmentName(FileName, Number, true),
                         QStringLiteral("%1_%2.att").arg(Number).arg(FAttachmentCounter + 1)};
    Names.removeDuplicates();
    StoreAttachment(Names, PartBytes(MailLines.mid(First, End - First), Info.Encoding));
}

QString TKalvorMail::AttachmentName(const QString& FileName, int Number, bool Rename) const
{
    QString Name = SafeFileName(DecodeHeaderText(StripQuotes(TrimSpace(FileName))));
    if (Name.isEmpty())
        return QStringLiteral("%1_%2.att").arg(Number).arg(FAttachmentCounter);
    if (!Rename)
        return Name;
    qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    QString Ext = Dot >= 0 ? Name.mid(Dot).remove(QLatin1Char('"')) : QStringLiteral(".att");
    return QStringLiteral("%1_%2%3").arg(Number).arg(FAttachmentCounter + 1).arg(Ext);
}

// Saves under the first of Names that can be made, each made free in SaveDir
// so that a second attachment of the same name never replaces the first. When
// none can be made, or the writing fails, the failure is kept for the result.
void TKalvorMail::StoreAttachment(const QStringList& Names, const QByteArray& Bytes)
{
    if (!FSaveDir.isEmpty() && !QDir(FSaveDir).exists())
        QDir().mkpath(FSaveDir);
    for (const QString& Name : Names) {
        const QString Used = FreeName(FSaveDir, Name, FNextFreeNumber[Name]);
        QFile File(FSaveDir + Used);
        if (!File.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            WriteLnDebug(QStringLiteral("Attachment kann nicht angelegt werden: ") + File.fileName());
            continue;
        }
        const bool Written = File.write(Bytes) == Bytes.size() && File.flush();
        File.close();
        if (!Written) {
            File.remove();
            break;
        }
        ++FAttachmentCounter;
        Attachments << Used;
        return;
    }
    const QString Failure = QStringLiteral("Der Anhang \"%1\" kann nicht in %2 gespeichert werden.")
                                .arg(Names.first(), FSaveDir.isEmpty() ? QDir::currentPath() : FSaveDir);
    WriteLnDebug(Failure);
    if (FAttachmentFailure.isEmpty())
        FAttachmentFailure = Failure;
}

void TKalvorMail::WriteContentLog()
{
    std::unique_ptr<QFile> File = CreateLogFile(QStringLiteral("KALVORMAIL_Inhalt_"));
    if (File)
        File->write(UnicodeToCp1252(MailLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}
