// Retrieval of one message and its MIME parsing: header fields, single-part
// and multipart bodies nested to any depth (mixed, related, alternative),
// attachments and inline pictures.
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <map>

struct TKalvorMail::TPartInfo {
    QString ContentType, Charset, Encoding, Disposition, Name, FileName, InnerBoundary, ContentId;
    bool Multipart = false;
};

struct TKalvorMail::TTextPiece {
    QString Text;
    bool Html = false;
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

// Nested multiparts deeper than any mail program writes are passed over, so
// a hostile message cannot run the parser out of stack.
constexpr int MaxPartDepth = 16;

bool IsTextType(const QString& ContentType)
{
    return ContentType.isEmpty() || Has(ContentType, "text/plain") || Has(ContentType, "text/html");
}

// What a line is to the parts of one boundary (Start is "--" + the
// boundary): the line that opens a part ("--" + boundary), the closing line
// ("--" + boundary + "--"), or neither. Senders may pad either line with
// blanks or tabs; the padding is no part of the boundary. Every place that
// looks for parts asks this one rule, so that a line that ends a part also
// opens the next one.
enum class TDelimiter { None, Opens, Closes };

bool OnlyPadding(QStringView Rest)
{
    return Rest.trimmed().isEmpty();
}

TDelimiter DelimiterOf(const QString& Line, const QString& Start)
{
    if (!Line.startsWith(Start))
        return TDelimiter::None;
    const QStringView Rest = QStringView(Line).mid(Start.size());
    if (OnlyPadding(Rest))
        return TDelimiter::Opens;
    if (Rest.startsWith(QLatin1String("--")) && OnlyPadding(Rest.mid(2)))
        return TDelimiter::Closes;
    return TDelimiter::None;
}

bool OpensPart(const QString& Line, const QString& Start)
{
    return DelimiterOf(Line, Start) == TDelimiter::Opens;
}

// The file name of an inline part that has none: the Content-ID's part
// before "@" ("image001.png@01DA..."), with an extension from the type when
// it has none.
QString NameFromContentId(const QString& ContentId, const QString& ContentType)
{
    QString Name = SafeFileName(ContentId.section(QLatin1Char('@'), 0, 0));
    Name.remove(QRegularExpression(QStringLiteral("[<>:\"|?*]")));
    if (Name.isEmpty())
        return {};
    if (!Name.contains(QLatin1Char('.'))) {
        QString Sub = ContentType.section(QLatin1Char('/'), 1).trimmed().toLower();
        if (Sub == QLatin1String("jpeg"))
            Sub = QStringLiteral("jpg");
        if (!Sub.isEmpty())
            Name += QLatin1Char('.') + Sub;
    }
    return Name;
}

// The character of an HTML entity (without "&" and ";"); false for one
// this reader does not know, which then stays as it stands.
bool EntityText(const QString& Name, QString& Text)
{
    static const QHash<QString, QString> Named = {
        {"nbsp", " "},   {"amp", "&"},     {"lt", "<"},       {"gt", ">"},      {"quot", "\""},  {"apos", "'"},
        {"auml", "ä"},   {"ouml", "ö"},    {"uuml", "ü"},     {"Auml", "Ä"},    {"Ouml", "Ö"},   {"Uuml", "Ü"},
        {"szlig", "ß"},  {"euro", "€"},    {"eacute", "é"},   {"egrave", "è"},  {"agrave", "à"}, {"aacute", "á"},
        {"ccedil", "ç"}, {"ndash", "–"},   {"mdash", "—"},    {"bdquo", "„"},   {"ldquo", "“"},  {"rdquo", "”"},
        {"lsquo", "‘"},  {"rsquo", "’"},   {"sbquo", "‚"},    {"hellip", "…"},  {"copy", "©"},   {"reg", "®"},
        {"bull", "•"},   {"middot", "·"},  {"laquo", "«"},    {"raquo", "»"},   {"sect", "§"},   {"deg", "°"},
        {"shy", ""},     {"para", "¶"},    {"times", "×"},    {"micro", "µ"},   {"plusmn", "±"}, {"trade", "™"},
    };
    if (Name.startsWith(QLatin1Char('#'))) {
        bool Ok = false;
        const uint Code = Name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? Name.mid(2).toUInt(&Ok, 16)
                                                                                    : Name.mid(1).toUInt(&Ok, 10);
        if (!Ok || Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            return false;
        const char32_t C = Code == 0xA0 ? U' ' : char32_t(Code);
        Text = QString::fromUcs4(&C, 1);
        return true;
    }
    const auto It = Named.constFind(Name);
    if (It == Named.constEnd())
        return false;
    Text = *It;
    return true;
}

// An HTML text as the lines a reader sees: head, styles and scripts left
// out, paragraphs, line breaks, list items and table rows as lines, every
// other tag dropped, entities decoded, runs of blanks one blank.
QString HtmlToText(QString Html)
{
    using RE = QRegularExpression;
    const auto Opt = RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption;
    static const RE Comment(QStringLiteral("<!--.*?-->"), Opt);
    static const RE Hidden(QStringLiteral("<(head|style|script|title)\\b[^>]*>.*?</\\1\\s*>"), Opt);
    static const RE Space(QStringLiteral("\\s+"));
    static const RE Break(QStringLiteral("<br\\b[^>]*>"), Opt);
    static const RE Block(QStringLiteral("</?(p|div|tr|li|ul|ol|table|h[1-6]|blockquote|pre|hr)\\b[^>]*>"), Opt);
    static const RE Cell(QStringLiteral("</t[dh]\\s*>"), Opt);
    static const RE Tag(QStringLiteral("<[^>]*>"));
    static const RE Entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z]{2,8});"));
    Html.remove(Comment);
    Html.remove(Hidden);
    Html.replace(Space, QStringLiteral(" "));
    Html.replace(Break, QStringLiteral("\n"));
    Html.replace(Block, QStringLiteral("\n"));
    Html.replace(Cell, QStringLiteral(" "));
    Html.remove(Tag);
    QString Text;
    Text.reserve(Html.size());
    qsizetype Copied = 0;
    for (const QRegularExpressionMatch& M : Entity.globalMatch(Html)) {
        QString Decoded;
        if (!EntityText(M.captured(1), Decoded))
            continue;
        Text += QStringView(Html).mid(Copied, M.capturedStart() - Copied);
        Text += Decoded;
        Copied = M.capturedEnd();
    }
    Text += QStringView(Html).mid(Copied);
    Text.replace(QChar(0xA0), QLatin1Char(' '));
    // One empty line at most between two paragraphs, none at either end.
    QStringList Lines;
    bool Empty = true;
    for (const QString& Line : Text.split(QLatin1Char('\n'))) {
        const QString Trimmed = Line.simplified();
        if (Trimmed.isEmpty() && Empty)
            continue;
        Empty = Trimmed.isEmpty();
        Lines << Trimmed;
    }
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines.join(QLatin1Char('\n'));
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
                          std::any_of(MailLines.cbegin() + std::min(qsizetype(Line), MailLines.size()), MailLines.cend(),
                                      [&Start](const QString& L) { return OpensPart(L, Start); });
    FInlineFiles.clear();
    QList<TTextPiece> Text;
    if (HasParts) {
        WriteLnDebug(QStringLiteral("Junk-Filter wird jetzt gestartet (Zeile %1)").arg(Line));
        ParseParts(Line, int(MailLines.size()), Info, Number, 0, Text);
    } else {
        ParseSinglePart(Line, Info, Number, Text);
    }
    SetBody(Text);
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
int TKalvorMail::ParseHeader(int Line, TPartInfo& Info, bool TopLevel, int Limit)
{
    const int Count = Limit < 0 ? int(MailLines.size()) : std::min(Limit, int(MailLines.size()));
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
            Info.Multipart = Has(Info.ContentType, "multipart/");
            if (TopLevel) {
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
        } else if (IsField(L, "Content-ID")) {
            Info.ContentId = Value.trimmed();
            if (Info.ContentId.startsWith(QLatin1Char('<')) && Info.ContentId.endsWith(QLatin1Char('>')))
                Info.ContentId = Info.ContentId.mid(1, Info.ContentId.size() - 2).trimmed();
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

// A message of one part: a text, or an attachment, also one that says so by
// its name or its type alone (a PDF sent without a disposition used to be
// read as text, its bytes in the body).
void TKalvorMail::ParseSinglePart(int Line, const TPartInfo& Info, int Number, QList<TTextPiece>& Text)
{
    DebugPartInfo(QStringLiteral("Singlepart-HEADER-INFO:"), Info);
    const int Count = int(MailLines.size());
    const int First = std::min(Line + 1, Count);
    QString FileName;
    if (!Info.Multipart && IsAttachmentPart(Info, FileName)) {
        WriteLnDebug(QStringLiteral("Inhalt: Ein Attachment"));
        SaveAttachment(First, Count, Info, FileName, Number);
    } else {
        WriteLnDebug(QStringLiteral("Inhalt: Text (in welchem Format auch immer...)"));
        Text.append(PartText(First, Count, Info));
    }
}

int TKalvorMail::PartEnd(int Line, int End, const QString& PartBoundary) const
{
    const QString Start = QStringLiteral("--") + PartBoundary;
    for (; Line < End; ++Line)
        if (DelimiterOf(MailLines[Line], Start) != TDelimiter::None)
            return Line;
    return End;
}

// A part is an attachment when it says so, when it carries a file name (in
// its disposition or as "name=" of its type), when it is an inline picture
// of an HTML text (Content-ID), or when it is neither text nor multipart.
bool TKalvorMail::IsAttachmentPart(const TPartInfo& Info, QString& FileName) const
{
    FileName = Info.FileName.isEmpty() ? Info.Name : Info.FileName;
    if (Has(Info.Disposition, "attachment") || !FileName.isEmpty())
        return true;
    if (IsTextType(Info.ContentType) || Info.Multipart)
        return false;
    if (!Info.ContentId.isEmpty())
        FileName = NameFromContentId(Info.ContentId, Info.ContentType);
    return true;
}

// The parts of a multipart entity between First and End. Everything before
// its first delimiter is the preamble and ignored. Of the parts of an
// alternative only one is the text: the plain one where there is one, else
// the richer; a related or mixed entity keeps the texts of all its parts.
void TKalvorMail::ParseParts(int First, int End, const TPartInfo& Info, int Number, int Depth, QList<TTextPiece>& Text)
{
    const QString PartBoundary = Depth == 0 ? Boundary : Info.InnerBoundary;
    const QString Start = QStringLiteral("--") + PartBoundary;
    int Line = First;
    while (Line < End && !OpensPart(MailLines[Line], Start))
        ++Line;
    if (Depth == 0)
        WriteLnDebug(QStringLiteral("Junk-Filter ist jetzt beendet (Zeile %1)").arg(Line));
    const bool Alternative = Has(Info.ContentType, "multipart/alternative");
    if (Alternative) {
        WriteLnDebug(QString());
        WriteLnDebug(QStringLiteral("Multipart-Teilmail-Auswertung beginnt."));
        WriteLnDebug(QStringLiteral("Inner-Boundary ist: ") + PartBoundary);
    }
    QList<QList<TTextPiece>> Choices;
    while (Line < End && OpensPart(MailLines[Line], Start)) {
        const int Stop = PartEnd(Line + 1, End, PartBoundary);
        TPartInfo Part;
        const int HeaderEnd = ParseHeader(Line + 1, Part, false, Stop);
        DebugPartInfo(QStringLiteral("Multipart-HEADER-INFO:"), Part);
        QList<TTextPiece> Texts;
        ParseEntity(std::min(HeaderEnd + 1, Stop), Stop, Part, Number, Depth + 1, Texts);
        if (Alternative)
            Choices << Texts;
        else
            Text << Texts;
        Line = Stop;
    }
    if (!Alternative)
        return;
    const auto Plain = [](const QList<TTextPiece>& C) {
        return std::any_of(C.begin(), C.end(), [](const TTextPiece& P) { return !P.Html && !P.Text.isEmpty(); });
    };
    const auto Any = [](const QList<TTextPiece>& C) {
        return std::any_of(C.begin(), C.end(), [](const TTextPiece& P) { return !P.Text.isEmpty(); });
    };
    auto Chosen = std::find_if(Choices.cbegin(), Choices.cend(), Plain);
    if (Chosen == Choices.cend())
        Chosen = std::find_if(Choices.cbegin(), Choices.cend(), Any);
    if (Chosen != Choices.cend())
        Text << *Chosen;
}

void TKalvorMail::ParseEntity(int First, int End, const TPartInfo& Info, int Number, int Depth, QList<TTextPiece>& Text)
{
    if (Info.Multipart) {
        if (Depth <= MaxPartDepth && !Info.InnerBoundary.isEmpty())
            ParseParts(First, End, Info, Number, Depth, Text);
        return;
    }
    QString FileName;
    if (IsAttachmentPart(Info, FileName)) {
        const qsizetype Before = Attachments.size();
        SaveAttachment(First, End, Info, FileName, Number);
        if (!Info.ContentId.isEmpty() && Attachments.size() > Before)
            FInlineFiles.insert(Info.ContentId, Attachments.last());
        return;
    }
    Text.append(PartText(First, End, Info));
}

// The text of a part, decoded by its transfer encoding and its charset, and
// whether it is HTML.
// Soft line breaks of quoted-printable join their lines again.
TKalvorMail::TTextPiece TKalvorMail::PartText(int First, int End, const TPartInfo& Info) const
{
    return {DecodeCharset(PartBytes(MailLines.mid(First, End - First), Info.Encoding), Info.Charset),
            Has(Info.ContentType, "text/html")};
}

namespace {

// Each picture reference of a text (an HTML <img> of "cid:", or the
// "[cid:...]" mark of a plain text) named by the file its part was saved to.
// An HTML reference to no saved part goes; a plain one stays as written.
QString NamePictures(const QString& Text, bool Html, const QHash<QString, QString>& Files)
{
    static const QRegularExpression HtmlPicture(
        QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*[\"']?cid:([^\"'\\s>]+)[\"']?[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression PlainPicture(QStringLiteral("\\[cid:([^\\]\\s]+)\\]"));
    QString Named;
    qsizetype Copied = 0;
    for (const QRegularExpressionMatch& M : (Html ? HtmlPicture : PlainPicture).globalMatch(Text)) {
        const QString Id = Html ? QUrl::fromPercentEncoding(M.captured(1).toUtf8()) : M.captured(1);
        const auto File = Files.constFind(Id);
        if (File == Files.constEnd() && !Html)
            continue;
        Named += QStringView(Text).mid(Copied, M.capturedStart() - Copied);
        if (File != Files.constEnd())
            Named += QStringLiteral("[Bild: ") + (Html ? File->toHtmlEscaped() : *File) + QLatin1Char(']');
        Copied = M.capturedEnd();
    }
    Named += QStringView(Text).mid(Copied);
    return Named;
}

}  // namespace

void TKalvorMail::SetBody(const QList<TTextPiece>& Text)
{
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\n"));
    for (const TTextPiece& Piece : Text) {
        QString Part = NamePictures(Piece.Text, Piece.Html, FInlineFiles);
        if (Piece.Html)
            Part = HtmlToText(Part);
        QStringList Lines = Part.split(LineEnd);
        if (Lines.size() > 1 && Lines.last().isEmpty())
            Lines.removeLast();
        if (!Part.isEmpty())
            Body << Lines;
    }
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
