// The mail text coders: base64, quoted-printable, encoded words and
// dot-stuffing. They work on bytes (code page 1252 text read byte for byte).
#include "lib/kalvorutil/data/TKalvorMail.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace {

constexpr int PadMarker = 64;

int Base64Value(QChar Ch)
{
    char16_t c = Ch.unicode();
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    if (c == u'=')
        return PadMarker;
    return -1;
}

// Decodes whole groups of four; characters outside the alphabet (blanks, tabs,
// line ends) are passed over, a rest shorter than four is dropped.
QByteArray DecodeBase64Groups(QStringView Line)
{
    QByteArray Out;
    int Group[4];
    int Count = 0;
    for (QChar Ch : Line) {
        int v = Base64Value(Ch);
        if (v < 0)
            continue;
        Group[Count++] = v;
        if (Count < 4)
            continue;
        Count = 0;
        if (Group[0] == PadMarker)
            continue;
        int Bytes = 3;
        if (Group[2] == PadMarker)
            Bytes = 1;
        else if (Group[3] == PadMarker)
            Bytes = 2;
        for (int& v2 : Group)
            if (v2 == PadMarker)
                v2 = 0;
        const char Decoded[3] = {char(Group[0] * 4 + Group[1] / 16), char((Group[1] % 16) * 16 + Group[2] / 4),
                                 char((Group[2] % 4) * 64 + Group[3])};
        Out.append(Decoded, Bytes);
    }
    return Out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray DecodeEncodedText(QChar Encoding, QStringView Text)
{
    switch (Encoding.toUpper().unicode()) {
    case u'B':
        return DecodeBase64Groups(Text);
    case u'U':
        return UnicodeToCp1252(Text.toString());
    default: {
        QString Blanks = Text.toString();
        Blanks.replace(QLatin1Char('_'), QLatin1Char(' '));
        return TKalvorMail::DecodeQuotedPrintable(UnicodeToCp1252(Blanks));
    }
    }
}

}  // namespace

QString TKalvorMail::ConvertStringToBase64String(const QByteArray& Bytes)
{
    return QString::fromLatin1(Bytes.toBase64());
}

QString TKalvorMail::AttachmentError(const QString& FileName)
{
    if (FileName.isEmpty())
        return {};
    const QFileInfo Info(FileName);
    if (!Info.exists())
        return QStringLiteral("Die Anlage ") + FileName + QStringLiteral(" ist nicht vorhanden.");
    // Only a plain file is opened: a pipe would block the send until someone
    // writes to it. A file may open and still fail at its first byte.
    QFile File(FileName);
    char First = 0;
    if (!Info.isFile() || !File.open(QIODevice::ReadOnly) || File.read(&First, 1) < 0)
        return QStringLiteral("Die Anlage ") + FileName + QStringLiteral(" kann nicht gelesen werden.");
    return {};
}

QString TKalvorMail::ConvertFileToBase64String(const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        return {};
    const QString Unreadable = QStringLiteral("Die Anlage ") + FileName + QStringLiteral(" kann nicht gelesen werden.");
    QFile File(FileName);
    if (!QFileInfo(FileName).isFile() || !File.open(QIODevice::ReadOnly))
        throw EFOpenError(Unreadable);
    const QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EFOpenError(Unreadable);
    // 19 groups of three bytes make the 76 characters of one line.
    constexpr qsizetype LineBytes = 57;
    QString Out;
    Out.reserve(Data.size() * 4 / 3 + Data.size() / LineBytes * 2 + 4);
    for (qsizetype Pos = 0; Pos < Data.size(); Pos += LineBytes)
        Out += QStringLiteral("\r\n") + QString::fromLatin1(Data.mid(Pos, LineBytes).toBase64());
    return Out + QStringLiteral("\r\n");
}

int TKalvorMail::ConvertBase64LineToString(const QString& Line, QByteArray& Out)
{
    Out = DecodeBase64Groups(Line);
    return int(Out.size());
}

int TKalvorMail::ConvertBase64LineToBuffer(const QString& Line, char* Buffer, qsizetype BufferSize)
{
    QByteArray Decoded = DecodeBase64Groups(Line);
    qsizetype Count = std::min(Decoded.size(), BufferSize);
    std::copy_n(Decoded.constData(), Count, Buffer);
    return int(Count);
}

QByteArray TKalvorMail::DecodeQuotedPrintable(const QByteArray& Text)
{
    QByteArray Out;
    Out.reserve(Text.size());
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        char c = Text[i];
        if (c != '=') {
            Out.append(c);
            ++i;
            continue;
        }
        if (i == n - 1) {  // a trailing "=" joins this line to the next
            ++i;
            continue;
        }
        if (i == n - 2) {
            Out.append(c);
            ++i;
            continue;
        }
        char a = Text[i + 1], b = Text[i + 2];
        if (HexDigit(a) >= 0 && HexDigit(b) >= 0) {
            Out.append(char(HexDigit(a) * 16 + HexDigit(b)));
            i += 3;
        } else if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) {
            i += 3;
        } else if (a == '\r' || a == '\n') {
            i += 2;
        } else {
            Out.append(c);
            ++i;
        }
    }
    return Out;
}

// One pass over the value: the text between encoded words is copied as it
// stands, each word is decoded once, and no search looks at a character twice
// but for the look past a word's end. A subject of some hundred thousand
// words used to shift the rest of the text once per word.
QString TKalvorMail::Decode7BitString(const QString& Value)
{
    const QString In = TrimSpace(Value);
    QString Out;
    Out.reserve(In.size());
    qsizetype From = 0;
    // The first "?" at or after SearchedFrom; kept, as every later look starts
    // further on (-1: there is none).
    qsizetype NextQuestion = -2, SearchedFrom = 0;
    auto QuestionAfter = [&](qsizetype Pos) {
        if (NextQuestion == -2 || (NextQuestion >= 0 && NextQuestion < Pos) || Pos < SearchedFrom) {
            NextQuestion = In.indexOf(QLatin1Char('?'), Pos);
            SearchedFrom = Pos;
        }
        return NextQuestion;
    };
    for (;;) {
        const qsizetype Start = In.indexOf(QStringLiteral("=?"), From);
        if (Start < 0)
            break;
        const qsizetype CharsetEnd = In.indexOf(QLatin1Char('?'), Start + 2);
        qsizetype End = CharsetEnd < 0 ? -1 : In.indexOf(QStringLiteral("?="), CharsetEnd + 1);
        if (End < 0)
            break;
        // A quoted-printable text that begins with "=" looks like the end at
        // first; the word then ends at the next "?=".
        const qsizetype Further = QuestionAfter(End + 1);
        if (Further >= 0 && Further + 1 < In.size() && In[Further + 1] == QLatin1Char('='))
            End = Further;
        QStringView Charset = QStringView(In).sliced(Start + 2, CharsetEnd - Start - 2);
        if (const qsizetype Language = Charset.indexOf(QLatin1Char('*')); Language >= 0)
            Charset.truncate(Language);
        const QStringView Word = QStringView(In).sliced(CharsetEnd + 1, End - CharsetEnd - 1);
        QChar Encoding = QLatin1Char('Q');
        if (Word.size() >= 2 && Word[1] == QLatin1Char('?') && QStringView(u"BQU").contains(Word[0].toUpper()))
            Encoding = Word[0];
        Out += QStringView(In).sliced(From, Start - From);
        // Decoded text is never decoded a second time.
        Out += DecodeCharset(DecodeEncodedText(Encoding, Word.size() >= 2 ? Word.sliced(2) : QStringView()), Charset);
        From = End + 2;
    }
    Out += QStringView(In).sliced(From);
    return Out;
}

QString TKalvorMail::DecodeCharset(const QByteArray& Bytes, QStringView Charset)
{
    // Called once per encoded word: the usual names are recognised without
    // building a decoder or a lower-case copy.
    QStringView Name = Charset.trimmed();
    if (Name.size() >= 2 && Name.startsWith(QLatin1Char('"')) && Name.endsWith(QLatin1Char('"')))
        Name = Name.sliced(1, Name.size() - 2);
    // Mail labelled Latin-1 or ASCII is in practice written with the Windows
    // code page, which agrees with both wherever they define a character.
    static const QLatin1String Cp1252Names[] = {QLatin1String("windows-1252"), QLatin1String("cp1252"),
                                                QLatin1String("iso-8859-1"),   QLatin1String("latin1"),
                                                QLatin1String("us-ascii"),     QLatin1String("ascii")};
    auto Is = [&](QLatin1String Known) { return Name.compare(Known, Qt::CaseInsensitive) == 0; };
    if (Name.isEmpty() || std::any_of(std::begin(Cp1252Names), std::end(Cp1252Names), Is))
        return Cp1252ToUnicode(Bytes);
    if (Is(QLatin1String("utf-8")))
        return QString::fromUtf8(Bytes);
    QStringDecoder Decoder(Name.toString().toLower().toLatin1().constData());
    if (!Decoder.isValid())
        return Cp1252ToUnicode(Bytes);
    return Decoder.decode(Bytes);
}

void TKalvorMail::ReplaceLineStartPoints(QStringList* Lines)
{
    if (!Lines)
        return;
    for (QString& Line : *Lines)
        if (Line.startsWith(QLatin1Char('.')))
            Line.prepend(QLatin1Char('.'));
}

void TKalvorMail::RestoreLineStartPoints(QStringList* Lines)
{
    if (!Lines)
        return;
    for (QString& Line : *Lines)
        if (Line.startsWith(QStringLiteral("..")))
            Line.remove(0, 1);
}

QString TKalvorMail::TrimSpace(const QString& Text)
{
    qsizetype First = 0, Last = Text.size();
    while (First < Last && Text[First] == QLatin1Char(' '))
        ++First;
    while (Last > First && Text[Last - 1] == QLatin1Char(' '))
        --Last;
    return Text.mid(First, Last - First);
}
