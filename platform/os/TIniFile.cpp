#include "platform/os/TIniFile.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Format.h"

#include <QFile>

#include <climits>
#include <cstddef>
#include <optional>
#include <vector>

namespace {

const QByteArray CrLf("\r\n");

struct TLine {
    QByteArray Text;
    QByteArray End;   // "\r\n", "\n", "\r", or empty on a last line without one
};

std::vector<TLine> SplitLines(const QByteArray& Bytes)
{
    std::vector<TLine> Lines;
    qsizetype Start = 0;
    while (Start < Bytes.size()) {
        qsizetype i = Start;
        while (i < Bytes.size() && Bytes[i] != '\r' && Bytes[i] != '\n')
            ++i;
        qsizetype EndLen = 0;
        if (i < Bytes.size())
            EndLen = (Bytes[i] == '\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n') ? 2 : 1;
        Lines.push_back({Bytes.mid(Start, i - Start), Bytes.mid(i, EndLen)});
        Start = i + EndLen;
    }
    return Lines;
}

// Name comes trimmed. A code page 1252 byte is one UTF-16 unit and case
// folding keeps the length, so names of other lengths never match: most lines
// are passed over without decoding them.
bool SameName(QByteArrayView Bytes, const QString& Name)
{
    if (Bytes.size() != Name.size())
        return false;
    return Cp1252ToUnicode(Bytes.toByteArray()).compare(Name, Qt::CaseInsensitive) == 0;
}

// The section name of a header line, seen in place: a read passes every line
// of the file, so the lines are not copied to be looked at.
std::optional<QByteArrayView> SectionView(const TLine& L)
{
    const QByteArrayView T = QByteArrayView(L.Text).trimmed();
    if (!T.startsWith('['))
        return std::nullopt;
    const qsizetype Close = T.indexOf(']');
    return T.sliced(1, Close < 0 ? T.size() - 1 : Close - 1).trimmed();
}

std::optional<QByteArray> SectionName(const TLine& L)
{
    const std::optional<QByteArrayView> V = SectionView(L);
    return V ? std::optional<QByteArray>(V->toByteArray()) : std::nullopt;
}

// The key of a key line, seen in place; empty for comment lines (";") and
// lines without "=".
QByteArrayView KeyView(const TLine& L)
{
    const QByteArrayView T = QByteArrayView(L.Text).trimmed();
    const qsizetype Eq = T.indexOf('=');
    if (T.startsWith(';') || T.startsWith('[') || Eq <= 0)
        return {};
    return T.first(Eq).trimmed();
}

// Key and raw value of a key line; comment lines (";") and lines without "="
// are no keys.
bool KeyLine(const TLine& L, QByteArray& Key, QByteArray& Value)
{
    const QByteArrayView K = KeyView(L);
    if (K.isEmpty())
        return false;
    const QByteArrayView T = QByteArrayView(L.Text).trimmed();
    Key = K.toByteArray();
    Value = T.sliced(T.indexOf('=') + 1).trimmed().toByteArray();
    return true;
}

QByteArray Unquoted(const QByteArray& Value)
{
    if (Value.size() >= 2 && (Value[0] == '"' || Value[0] == '\'') && Value.back() == Value[0])
        return Value.mid(1, Value.size() - 2);
    return Value;
}

QByteArray Encoded(QString Text)
{
    Text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return UnicodeToCp1252(Text);
}

std::optional<int> ParseInteger(const QString& Text)
{
    QString T = Text.trimmed();
    bool Negative = T.startsWith(QLatin1Char('-'));
    if (Negative || T.startsWith(QLatin1Char('+')))
        T.remove(0, 1);
    int Base = 10;
    if (T.startsWith(QLatin1Char('$'))) {
        Base = 16;
        T.remove(0, 1);
    } else if (T.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        Base = 16;
        T.remove(0, 2);
    }
    if (T.isEmpty() || T.startsWith(QLatin1Char('+')) || T.startsWith(QLatin1Char('-')))
        return std::nullopt;
    bool Ok = false;
    qlonglong V = T.toLongLong(&Ok, Base);
    if (Base == 16 && Ok && V <= 0xFFFFFFFFLL)
        V = static_cast<int>(static_cast<quint32>(V));   // "$FFFFFFFF" is -1, as in the class library
    V = Negative ? -V : V;
    if (!Ok || V < INT_MIN || V > INT_MAX)
        return std::nullopt;
    return static_cast<int>(V);
}

}  // namespace

struct TIniFile::Impl {
    QString Path;
    std::vector<TLine> Lines;
    QByteArray Bytes;   // the file as last read or written
    bool Loaded = false;
    int UpdateDepth = 0;
    bool Dirty = false;

    // Takes up what other programs changed since the last call (the content
    // itself is compared: a rewrite in place can keep size and time stamp).
    // Within a batch the lines in memory hold our pending writes and stay.
    void Refresh()
    {
        if (UpdateDepth > 0 && Loaded)
            return;
        if (!QFile::exists(Path))
            Path = ResolvePathNoCase(Path);
        QFile F(Path);
        QByteArray Now = F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
        if (Loaded && Now == Bytes)
            return;
        Bytes = Now;
        Lines = SplitLines(Bytes);
        Loaded = true;
    }

    void Save()
    {
        if (UpdateDepth > 0) {
            Dirty = true;
            return;
        }
        QByteArray New;
        for (const TLine& L : Lines)
            New += L.Text + L.End;
        try {
            WriteFileAtomically(Path, New);
        } catch (const Exception& E) {
            Loaded = false;   // memory no longer matches the file
            throw EIniFileException(E.Message());
        }
        Bytes = New;
        Dirty = false;
    }

    int FindSection(const QString& Section) const
    {
        const QString Wanted = Section.trimmed();
        for (size_t i = 0; i < Lines.size(); ++i) {
            const std::optional<QByteArrayView> Name = SectionView(Lines[i]);
            if (Name && SameName(*Name, Wanted))
                return static_cast<int>(i);
        }
        return -1;
    }

    // The line after the section's last line: the next section header or the end.
    int SectionEnd(int Header) const
    {
        int i = Header + 1;
        while (i < static_cast<int>(Lines.size()) && !SectionView(Lines[i]))
            ++i;
        return i;
    }

    int FindKey(int Header, const QString& Ident) const
    {
        const QString Wanted = Ident.trimmed();
        const int End = SectionEnd(Header);
        for (int i = Header + 1; i < End; ++i) {
            const QByteArrayView Key = KeyView(Lines[i]);
            if (!Key.isEmpty() && SameName(Key, Wanted))
                return i;
        }
        return -1;
    }

    std::optional<QByteArray> RawValue(const QString& Section, const QString& Ident)
    {
        Refresh();
        int Header = FindSection(Section);
        int Line = Header < 0 ? -1 : FindKey(Header, Ident);
        QByteArray Key, Value;
        if (Line < 0 || !KeyLine(Lines[Line], Key, Value))
            return std::nullopt;
        return Unquoted(Value);
    }

    QList<QByteArray> Keys(const QString& Section)
    {
        Refresh();
        QList<QByteArray> Result;
        int Header = FindSection(Section);
        if (Header < 0)
            return Result;
        const int End = SectionEnd(Header);
        QByteArray Key, Value;
        for (int i = Header + 1; i < End; ++i)
            if (KeyLine(Lines[i], Key, Value))
                Result << Key;
        return Result;
    }

    // A line goes in after Pos; a last line without its line end gets one first.
    void InsertAfter(int Pos, const QByteArray& Text)
    {
        if (Pos >= 0 && Lines[Pos].End.isEmpty())
            Lines[Pos].End = CrLf;
        // Pos is -1 in an empty file: begin() - 1 would leave the vector.
        const auto At = static_cast<std::ptrdiff_t>(Pos) + 1;
        Lines.insert(Lines.begin() + At, TLine{Text, CrLf});
    }

    void Write(const QString& Section, const QString& Ident, const QByteArray& Value)
    {
        Refresh();
        int Header = FindSection(Section);
        if (Header < 0) {
            InsertAfter(static_cast<int>(Lines.size()) - 1, '[' + Encoded(Section.trimmed()) + ']');
            InsertAfter(static_cast<int>(Lines.size()) - 1, Encoded(Ident.trimmed()) + '=' + Value);
            return Save();
        }
        int Line = FindKey(Header, Ident);
        QByteArray Key, Old;
        if (Line >= 0) {
            KeyLine(Lines[Line], Key, Old);
            QByteArray Text = Key + '=' + Value;
            if (Lines[Line].Text == Text)
                return;   // nothing changes: the file stays as it is
            Lines[Line] = {Text, CrLf};
            return Save();
        }
        int Last = Header;
        const int End = SectionEnd(Header);
        for (int i = Header + 1; i < End; ++i)
            if (KeyLine(Lines[i], Key, Old))
                Last = i;
        InsertAfter(Last, Encoded(Ident.trimmed()) + '=' + Value);
        Save();
    }
};

TIniFile::TIniFile(const QString& FileName) : d(std::make_unique<Impl>())
{
    d->Path = ResolvePathNoCase(FileName);
}

TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const
{
    return d->Path;
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    std::optional<QByteArray> V = d->RawValue(Section, Ident);
    return V ? Cp1252ToUnicode(*V) : Default;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    return ParseInteger(ReadString(Section, Ident, QString())).value_or(Default);
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    double V = 0;
    return TryParseExchangeFloat(ReadString(Section, Ident, QString()), V) ? V : Default;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    d->Write(Section, Ident, Encoded(Value));
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    d->Write(Section, Ident, QByteArray::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    d->Write(Section, Ident, Value ? "1" : "0");
}

QStringList TIniFile::ReadSection(const QString& Section) const
{
    QStringList Result;
    for (const QByteArray& Key : d->Keys(Section))
        Result << Cp1252ToUnicode(Key);
    return Result;
}

QStringList TIniFile::ReadSections() const
{
    d->Refresh();
    QStringList Result;
    for (const TLine& L : d->Lines) {
        std::optional<QByteArray> Name = SectionName(L);
        if (Name && !Result.contains(Cp1252ToUnicode(*Name), Qt::CaseInsensitive))
            Result << Cp1252ToUnicode(*Name);
    }
    return Result;
}

QStringList TIniFile::ReadSectionValues(const QString& Section) const
{
    QStringList Result;
    for (const QString& Key : ReadSection(Section))
        Result << Key + QLatin1Char('=') + ReadString(Section, Key, QString());
    return Result;
}

bool TIniFile::SectionExists(const QString& Section) const
{
    d->Refresh();
    return d->FindSection(Section) >= 0;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return d->RawValue(Section, Ident).has_value();
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    d->Refresh();
    int Header = d->FindSection(Section);
    int Line = Header < 0 ? -1 : d->FindKey(Header, Ident);
    if (Line < 0)
        return;
    d->Lines.erase(d->Lines.begin() + Line);
    d->Save();
}

void TIniFile::EraseSection(const QString& Section)
{
    d->Refresh();
    int Header = d->FindSection(Section);
    if (Header < 0)
        return;
    d->Lines.erase(d->Lines.begin() + Header, d->Lines.begin() + d->SectionEnd(Header));
    d->Save();
}

void TIniFile::BeginUpdate()
{
    d->Refresh();
    ++d->UpdateDepth;
}

void TIniFile::EndUpdate()
{
    if (d->UpdateDepth == 0 || --d->UpdateDepth > 0 || !d->Dirty)
        return;
    d->Save();
}

TIniBatch::TIniBatch(TIniFile& File) : Ini(&File)
{
    Ini->BeginUpdate();
}

TIniBatch::~TIniBatch()
{
    if (!Ini)
        return;
    try {
        Ini->EndUpdate();
    } catch (const Exception&) {
        // Unreported by design: callers that must know call Commit().
    }
}

void TIniBatch::Commit()
{
    TIniFile* File = Ini;
    Ini = nullptr;
    if (File)
        File->EndUpdate();
}
