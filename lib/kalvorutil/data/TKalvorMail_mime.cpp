// Retrieval of one message and its MIME parsing: header fields, single-part
// and multipart bodies (one level of multipart/alternative), attachments.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// The boundary after "boundary=": a quoted one runs to the line's last
// character (the closing quote), a bare one to the end of the line.
QString BoundaryAfter(const QString& Line, qsizetype Pos)
{
    qsizetype At = Pos + 9;
    if (At < Line.size() && Line[At] == QLatin1Char('"'))
        return Line.mid(At + 1, std::max<qsizetype>(Line.size() - 1 - (At + 1), 0));
    return Line.mid(At);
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

// A name not yet taken in Dir: "a.pdf", "a (2).pdf", "a (3).pdf" ...
QString FreeName(const QString& Dir, const QString& Name)
{
    qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    QString Stem = Dot > 0 ? Name.left(Dot) : Name;
    QString Ext = Dot > 0 ? Name.mid(Dot) : QString();
    QString Candidate = Name;
    for (int n = 2; QFileInfo::exists(Dir + Candidate); ++n)
        Candidate = QStringLiteral("%1 (%2)%3").arg(Stem).arg(n).arg(Ext);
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

}  // namespace

bool TKalvorMail::GetSingleMail(int Number)
{
    TBusy Busy(*this);
    HoleMultiBlockAntwort(QStringLiteral("RETR %1").arg(Number));
    if (!ReplyIs("+OK"))
        return false;
    MailLines = ReplyText.split(QStringLiteral("\r\n"));
    WriteDebug(ReplyText);
    Attachments.clear();
    Body.clear();
    FAttachmentCounter = 0;
    MailFrom.clear();
    MailTo.clear();
    MailSubject.clear();
    Boundary.clear();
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
    if (Info.Multipart && !Boundary.isEmpty())
        ParseMultiPart(Line, Number);
    else
        ParseSinglePart(Line, Info, Number);
    Pump();
    return true;
}

// Only a continuation line (beginning with a blank or tab) belongs to the
// field above; a field of its own on the next line is never taken over.
bool TKalvorMail::IsContinuation(int Line) const
{
    return Line < MailLines.size() &&
           (MailLines[Line].startsWith(QLatin1Char(' ')) || MailLines[Line].startsWith(QLatin1Char('\t')));
}

QString TKalvorMail::NextLineValue(int Line, const QString& Key, bool& Consumed)
{
    if (!IsContinuation(Line + 1))
        return {};
    const QString& Next = MailLines[Line + 1];
    int Pos = FindeText(Key, Next, false);
    if (Pos == 0)
        return {};
    Consumed = true;
    return Next.mid(Pos - 1 + Key.size()).trimmed();
}

// Reads header fields from Line up to the empty line that ends them; returns
// the position of that empty line (or the number of lines).
int TKalvorMail::ParseHeader(int Line, TPartInfo& Info, bool TopLevel)
{
    const int Count = int(MailLines.size());
    for (; Line < Count && !MailLines[Line].isEmpty(); ++Line) {
        const QString L = MailLines[Line];
        bool Consumed = false;
        auto ValueOf = [&](const QString& Key) {
            int Pos = FindeText(Key, L, false);
            return Pos > 0 ? L.mid(Pos - 1 + Key.size()).trimmed() : NextLineValue(Line, Key, Consumed);
        };
        int Pos = 0;
        if (TopLevel && FindeText(QStringLiteral("to:"), L.left(4), false) > 0) {
            MailTo = Decode7BitString(L.mid(3));
        } else if (TopLevel && FindeText(QStringLiteral("from:"), L, false) > 0) {
            MailFrom = Decode7BitString(L.mid(5));
        } else if (TopLevel && FindeText(QStringLiteral("subject:"), L, false) > 0) {
            MailSubject = Decode7BitString(L.mid(8));
            while (Line + 1 < Count && MailLines[Line + 1].startsWith(QLatin1Char('\t')))
                MailSubject += Decode7BitString(MailLines[++Line].mid(1));
        } else if ((Pos = FindeText(QStringLiteral("content-type:"), L, false)) > 0) {
            Info.ContentType = L.mid(Pos - 1 + 13).section(QLatin1Char(';'), 0, 0).trimmed();
            Info.Charset = StripQuotes(ValueOf(QStringLiteral("charset=")).section(QLatin1Char(';'), 0, 0).trimmed());
            Info.Name = ValueOf(QStringLiteral("name="));
            if (TopLevel) {
                Info.Multipart = Has(Info.ContentType, "multipart/mixed") || Has(Info.ContentType, "multipart/alternative");
                int B = FindeText(QStringLiteral("boundary"), L, false);
                if (Info.Multipart && B > 0)
                    Boundary = BoundaryAfter(L, B - 1);
                else if (Info.Multipart && IsContinuation(Line + 1) && MailLines[Line + 1].contains(QLatin1String("boundary")))
                    Boundary = BoundaryAfter(MailLines[Line + 1], MailLines[Line + 1].indexOf(QLatin1String("boundary")));
            } else if (FindeText(QStringLiteral("boundary="), L, false) > 0) {
                Info.InnerBoundary = StripQuotes(ValueOf(QStringLiteral("boundary=")));
                WriteLnDebug(QStringLiteral("Inner-Boundary neben Content-Type gefunden"));
            } else if (QString Next = NextLineValue(Line, QStringLiteral("boundary="), Consumed); !Next.isEmpty()) {
                Info.InnerBoundary = StripQuotes(Next);
                WriteLnDebug(QStringLiteral("Inner-Boundary nach Content-Type gefunden"));
            }
        } else if ((Pos = FindeText(QStringLiteral("content-transfer-encoding:"), L, false)) > 0) {
            Info.Encoding = L.mid(Pos - 1 + 26).trimmed();
        } else if ((Pos = FindeText(QStringLiteral("content-disposition:"), L, false)) > 0) {
            Info.Disposition = L.mid(Pos - 1 + 20).section(QLatin1Char(';'), 0, 0).trimmed();
            Info.FileName = ValueOf(QStringLiteral("filename="));
        }
        if (Consumed)
            ++Line;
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

void TKalvorMail::SaveAttachment(int First, int End, const TPartInfo& Info, const QString& FileName, int Number)
{
    StoreAttachment(AttachmentName(FileName, Number), PartBytes(MailLines.mid(First, End - First), Info.Encoding));
}

QString TKalvorMail::AttachmentName(const QString& FileName, int Number) const
{
    QString Name = SafeFileName(Decode7BitString(StripQuotes(TrimSpace(FileName))));
    if (Name.isEmpty())
        return QStringLiteral("%1_%2.att").arg(Number).arg(FAttachmentCounter);
    if (!RenameAttachments)
        return Name;
    qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    QString Ext = Dot >= 0 ? Name.mid(Dot).remove(QLatin1Char('"')) : QStringLiteral(".att");
    return QStringLiteral("%1_%2%3").arg(Number).arg(FAttachmentCounter + 1).arg(Ext);
}

// Saves under a free name in SaveDir, so a second attachment of the same
// name never replaces the first; a file that cannot be made is skipped.
void TKalvorMail::StoreAttachment(const QString& Name, const QByteArray& Bytes)
{
    if (!FSaveDir.isEmpty() && !QDir(FSaveDir).exists())
        QDir().mkpath(FSaveDir);
    const QString Used = FreeName(FSaveDir, Name);
    QFile File(FSaveDir + Used);
    if (!File.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        WriteLnDebug(QStringLiteral("Attachment kann nicht angelegt werden: ") + File.fileName());
        return;
    }
    File.write(Bytes);
    File.close();
    ++FAttachmentCounter;
    Attachments << Used;
}

void TKalvorMail::WriteContentLog()
{
    std::unique_ptr<QFile> File = CreateLogFile(QStringLiteral("KALVORMAIL_Inhalt_"));
    if (File)
        File->write(UnicodeToCp1252(MailLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}
