/*
 * Reads the version record and modification date of a file, by default the running program, into a
 * set of value structures. Naming a file or changing the extra keys triggers a complete new read
 * through GetFileInfo. That read clears the old values first, then parses the record's key=value
 * lines and finally takes the date. The clearing also turns the lines of InfosEx back into bare
 * keys, which ReadRecord needs to look them up.
 */
#include "lib/jximports/system/TJXFileInfo.h"

#include "lib/jximports/system/ElfSection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

namespace {

QMap<QString, QString> RecordLines(const QByteArray& Record)
{
    QMap<QString, QString> Values;
    // Splits at the first '=', so "a=b=c" gives key "a" with value "b=c". Lines without '=' or
    // with nothing before it are skipped; of duplicate keys the last one wins. Blanks are kept.
    for (const QString& Line : QString::fromUtf8(Record).split(QLatin1Char('\n'))) {
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Equals > 0)
            Values.insert(Line.left(Equals), Line.mid(Equals + 1));
    }
    return Values;
}

QString KeyOf(const QString& Line)
{
    // Undoes what ReadRecord appends: "Key=value" becomes "Key" again, and a bare key stays
    // unchanged.
    const qsizetype Equals = Line.indexOf(QLatin1Char('='));
    return Equals < 0 ? Line : Line.left(Equals);
}

}  // namespace

QString TJXFIVersion::AsString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(ZBuild);
}

// Formatted from the value like every date of the program: the cleared value 0
// reads "30.12.1899" and "00:00:00".
QString TJXFIDates::DAsString() const
{
    int Year, Month, Day;
    DecodeDate(DateTime, Year, Month, Day);
    return QString::asprintf("%02d.%02d.%04d", Day, Month, Year);
}

QString TJXFIDates::TAsString() const
{
    int Hour, Min, Sec, MSec;
    DecodeTime(DateTime, Hour, Min, Sec, MSec);
    return QString::asprintf("%02d:%02d:%02d", Hour, Min, Sec);
}

TJXFileInfo::TJXFileInfo(QObject* Owner) : QObject(Owner) {}

TJXFileInfo::~TJXFileInfo() = default;

void TJXFileInfo::SetFI_InfosEx(const QStringList& Keys)
{
    // Lines of the form key=value are accepted too, since the read cuts them back to the key.
    InfosEx = Keys;
    GetFileInfo();
}

void TJXFileInfo::SetFileName(const QString& Name)
{
    // Stored before the read, so the new name stays even if the read throws.
    File = Name;
    GetFileInfo();
}

void TJXFileInfo::Loaded()
{
    // With a file named, SetFileName has already read it.
    if (File.isEmpty())
        GetFileInfo();
}

void TJXFileInfo::Clear()
{
    Attribs = {};
    Version = {};
    Dates = {};
    Infos = {};
    // A value of an earlier file must not survive a file that lacks it, or
    // that has no record at all.
    for (QString& Line : InfosEx)
        Line = KeyOf(Line);
}

void TJXFileInfo::GetFileInfo()
{
    // Done before any check, so a read that throws or finds no record leaves cleared values, not
    // those of the previous file.
    Clear();
    const QString Path = File.isEmpty() ? QCoreApplication::applicationFilePath() : File;
    if (!QFileInfo(Path).isFile())
        throw TJXFIException(objectName() + QStringLiteral(": Datei nicht gefunden"));
    const std::optional<QByteArray> Record = ReadElfSection(Path, ".quorbel_version");
    // Without a record the dates stay cleared as well, although the file exists.
    if (!Record)
        return;
    ReadRecord(*Record);
    ReadDates(Path);
}

void TJXFileInfo::ReadRecord(const QByteArray& Record)
{
    const QMap<QString, QString> Values = RecordLines(Record);
    const QString Type = Values.value(QStringLiteral("FileType"));
    // Types other than these two, and a missing entry, count as unknown.
    Attribs.StrType = Type == QLatin1String("application") ? ft_Application
        : Type == QLatin1String("library")                 ? ft_DynamicLinkLibrary
                                                           : ft_Unknown;
    Attribs.Language = Values.value(QStringLiteral("Language"));
    const QStringList Parts = Values.value(QStringLiteral("FileVersion")).split(QLatin1Char('.'));
    int* Numbers[] = {&Version.Major, &Version.Minor, &Version.Release, &Version.ZBuild};
    for (int i = 0; i < 4 && i < Parts.size(); ++i)
        *Numbers[i] = Parts[i].toInt();
    Infos.CompanyName = Values.value(QStringLiteral("CompanyName"));
    Infos.Description = Values.value(QStringLiteral("FileDescription"));
    Infos.InternalName = Values.value(QStringLiteral("InternalName"));
    Infos.CopyRight = Values.value(QStringLiteral("LegalCopyright"));
    Infos.Trademark = Values.value(QStringLiteral("LegalTrademarks"));
    Infos.OriginalName = Values.value(QStringLiteral("OriginalFilename"));
    Infos.ProductName = Values.value(QStringLiteral("ProductName"));
    Infos.ProductVersion = Values.value(QStringLiteral("ProductVersion"));
    Infos.Comments = Values.value(QStringLiteral("Comments"));
    // Relies on Clear having cut each line to its key. A key the record has with an empty value
    // becomes "Key=", which tells it apart from a missing one.
    for (QString& Key : InfosEx)
        if (Values.contains(Key))
            Key += QLatin1Char('=') + Values.value(Key);
}

void TJXFileInfo::ReadDates(const QString& Path)
{
    // The separate fields below are decoded from this one value, so they agree with the text
    // forms.
    Dates.DateTime = FromQDateTime(QFileInfo(Path).lastModified());
    int Year, Month, Day, Hour, Min, Sec, MSec;
    DecodeDate(Dates.DateTime, Year, Month, Day);
    DecodeTime(Dates.DateTime, Hour, Min, Sec, MSec);
    Dates.DYear = quint16(Year);
    Dates.DMonth = quint16(Month);
    Dates.DDay = quint16(Day);
    Dates.THour = quint16(Hour);
    Dates.TMinute = quint16(Min);
    Dates.TSecond = quint16(Sec);
}
