#include "platform/os/TIniFile.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Format.h"

#include <QFile>
#include <QHash>
#include <QSet>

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

// The form under which names are looked up: sections and keys compare
// without regard to case.
QString Folded(QByteArrayView Name)
{
    return Cp1252ToUnicode(Name.toByteArray()).toCaseFolded();
}

// The first match wins.
void AddOnce(QHash<QString, int>& Index, const QString& Name, int Position)
{
    if (!Index.contains(Name))
        Index.insert(Name, Position);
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

// One section: its header line first (the part before the first header has
// none), then its lines in file order. Keys index the first line of every key
// by its folded name, so a lookup does not walk the section; LastKey is the
// line after which a new key goes.
struct TSection {
    std::vector<TLine> Lines;
    QHash<QString, int> Keys;
    int LastKey = 0;

    void Index()
    {
        Keys.clear();
        LastKey = 0;
        for (int i = 1; i < static_cast<int>(Lines.size()); ++i) {
            const QByteArrayView Key = KeyView(Lines[static_cast<size_t>(i)]);
            if (Key.isEmpty())
                continue;
            AddOnce(Keys, Folded(Key), i);
            LastKey = i;
        }
    }
};

}  // namespace

struct TIniFile::Impl {
    QString Path;
    // Sections[0] holds the lines before the first section header.
    std::vector<TSection> Sections;
    QHash<QString, int> SectionIndex;   // folded name: the first section of that name
    QByteArray Bytes;   // the file as last read or written
    bool Loaded = false;
    int UpdateDepth = 0;
    bool Dirty = false;

    void Build(const QByteArray& From)
    {
        Sections.assign(1, TSection{});
        for (TLine& L : SplitLines(From)) {
            if (SectionView(L))
                Sections.emplace_back();
            Sections.back().Lines.push_back(std::move(L));
        }
        for (size_t i = 1; i < Sections.size(); ++i)
            Sections[i].Index();
        IndexSections();
    }

    void IndexSections()
    {
        SectionIndex.clear();
        for (size_t i = 1; i < Sections.size(); ++i)
            AddOnce(SectionIndex, Folded(*SectionView(Sections[i].Lines.front())), static_cast<int>(i));
    }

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
        Build(Bytes);
        Loaded = true;
    }

    QByteArray Serialized() const
    {
        QByteArray Out;
        Out.reserve(Bytes.size() + 64);
        for (const TSection& S : Sections)
            for (const TLine& L : S.Lines)
                Out += L.Text + L.End;
        return Out;
    }

    void Save()
    {
        if (UpdateDepth > 0) {
            Dirty = true;
            return;
        }
        const QByteArray New = Serialized();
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
        return SectionIndex.value(Section.trimmed().toCaseFolded(), -1);
    }

    int FindKey(int Section, const QString& Ident) const
    {
        return Sections[static_cast<size_t>(Section)].Keys.value(Ident.trimmed().toCaseFolded(), -1);
    }

    const TLine& Line(int Section, int Line) const
    {
        return Sections[static_cast<size_t>(Section)].Lines[static_cast<size_t>(Line)];
    }

    std::optional<QByteArray> RawValue(const QString& Section, const QString& Ident)
    {
        Refresh();
        return Value(Section, Ident);
    }

    // As RawValue, on the lines in memory.
    std::optional<QByteArray> Value(const QString& Section, const QString& Ident) const
    {
        const int S = FindSection(Section);
        const int L = S < 0 ? -1 : FindKey(S, Ident);
        QByteArray Key, Raw;
        if (L < 0 || !KeyLine(this->Line(S, L), Key, Raw))
            return std::nullopt;
        return Unquoted(Raw);
    }

    QList<QByteArray> Keys(const QString& Section)
    {
        Refresh();
        QList<QByteArray> Result;
        const int S = FindSection(Section);
        if (S < 0)
            return Result;
        QByteArray Key, Value;
        for (const TLine& L : Sections[static_cast<size_t>(S)].Lines)
            if (KeyLine(L, Key, Value))
                Result << Key;
        return Result;
    }

    // The file's last line gets its line end before a line is added after it.
    void EndLastLine()
    {
        for (auto S = Sections.rbegin(); S != Sections.rend(); ++S) {
            if (S->Lines.empty())
                continue;
            if (S->Lines.back().End.isEmpty())
                S->Lines.back().End = CrLf;
            return;
        }
    }

    void Write(const QString& Section, const QString& Ident, const QByteArray& Value)
    {
        Refresh();
        const int S = FindSection(Section);
        if (S < 0) {
            EndLastLine();
            TSection New;
            New.Lines.push_back({'[' + Encoded(Section.trimmed()) + ']', CrLf});
            New.Lines.push_back({Encoded(Ident.trimmed()) + '=' + Value, CrLf});
            const bool KeyIsHeader = SectionView(New.Lines.back()).has_value();
            New.Index();
            Sections.push_back(std::move(New));
            // Indexed under the name the header line shows, which may differ
            // from the one asked for ("]" in it, a character without a byte).
            AddOnce(SectionIndex, Folded(*SectionView(Sections.back().Lines.front())),
                                     static_cast<int>(Sections.size()) - 1);
            if (KeyIsHeader)
                Build(Serialized());   // read back as the file then holds it
            return Save();
        }
        TSection& Sec = Sections[static_cast<size_t>(S)];
        const int L = FindKey(S, Ident);
        QByteArray Key, Old;
        if (L >= 0) {
            KeyLine(Sec.Lines[static_cast<size_t>(L)], Key, Old);
            QByteArray Text = Key + '=' + Value;
            if (Sec.Lines[static_cast<size_t>(L)].Text == Text)
                return;   // nothing changes: the file stays as it is
            Sec.Lines[static_cast<size_t>(L)] = {Text, CrLf};
            return Save();
        }
        // After the section's last key: only comments and blank lines follow
        // it, so no key moves and the index holds.
        if (Sec.Lines[static_cast<size_t>(Sec.LastKey)].End.isEmpty())
            Sec.Lines[static_cast<size_t>(Sec.LastKey)].End = CrLf;
        const int At = Sec.LastKey + 1;
        Sec.Lines.insert(Sec.Lines.begin() + At, TLine{Encoded(Ident.trimmed()) + '=' + Value, CrLf});
        const TLine& Added = Sec.Lines[static_cast<size_t>(At)];
        const QByteArrayView NewKey = KeyView(Added);
        if (SectionView(Added)) {
            Build(Serialized());   // a name that makes a header line: read back as the file then holds it
        } else if (!NewKey.isEmpty()) {
            AddOnce(Sec.Keys, Folded(NewKey), At);
            Sec.LastKey = At;
        }
        Save();
    }

    void DeleteKey(const QString& Section, const QString& Ident)
    {
        Refresh();
        const int S = FindSection(Section);
        const int L = S < 0 ? -1 : FindKey(S, Ident);
        if (L < 0)
            return;
        TSection& Sec = Sections[static_cast<size_t>(S)];
        Sec.Lines.erase(Sec.Lines.begin() + L);
        Sec.Index();
        Save();
    }

    void EraseSection(const QString& Section)
    {
        Refresh();
        const int S = FindSection(Section);
        if (S < 0)
            return;
        Sections.erase(Sections.begin() + S);
        IndexSections();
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
    QSet<QString> Seen;
    for (size_t i = 1; i < d->Sections.size(); ++i) {
        const QByteArrayView Name = *SectionView(d->Sections[i].Lines.front());
        if (!Seen.contains(Folded(Name))) {
            Seen.insert(Folded(Name));
            Result << Cp1252ToUnicode(Name.toByteArray());
        }
    }
    return Result;
}

// One look at the file for the whole section.
QStringList TIniFile::ReadSectionValues(const QString& Section) const
{
    QStringList Result;
    for (const QByteArray& Key : d->Keys(Section)) {
        const QString Name = Cp1252ToUnicode(Key);
        Result << Name + QLatin1Char('=') + Cp1252ToUnicode(d->Value(Section, Name).value_or(QByteArray()));
    }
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
    d->DeleteKey(Section, Ident);
}

void TIniFile::EraseSection(const QString& Section)
{
    d->EraseSection(Section);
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
