#include "platform/os/FileNames.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Finds Name inside Dir: the exact spelling first, else the one entry that
// matches without regard to case.
bool FindEntry(const QString& Dir, const QString& Name, QString& Found)
{
    QString Exact = Dir.isEmpty() ? Name : Dir + QLatin1Char('/') + Name;
    if (QFileInfo::exists(Exact)) {
        Found = Name;
        return true;
    }
    QDir D(Dir.isEmpty() ? QStringLiteral(".") : Dir);
    if (!D.exists())
        return false;
    const QStringList Entries = D.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList Matches;
    for (const QString& E : Entries)
        if (E.compare(Name, Qt::CaseInsensitive) == 0)
            Matches << E;
    if (Matches.size() > 1)
        throw EInOutError(QStringLiteral("Der Dateiname %1 ist in %2 mehrdeutig (%3)")
                              .arg(Name, D.path(), Matches.join(QStringLiteral(", "))));
    if (Matches.isEmpty())
        return false;
    Found = Matches.first();
    return true;
}

}  // namespace

QString NativePath(const QString& Stored)
{
    QString P = Stored;
    P.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return P;
}

QString ResolvePathNoCase(const QString& Path)
{
    QString P = NativePath(Path);
    if (P.isEmpty())
        return P;
    bool Absolute = P.startsWith(QLatin1Char('/'));
    const QStringList Parts = P.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString Current = Absolute ? QStringLiteral("/") : QString();
    bool Missing = false;
    for (const QString& Part : Parts) {
        QString Found = Part;
        if (!Missing && Part != QLatin1String(".") && Part != QLatin1String("..")) {
            QString Dir = Current;
            if (Dir.size() > 1 && Dir.endsWith(QLatin1Char('/')))
                Dir.chop(1);
            if (!FindEntry(Dir, Part, Found))
                Missing = true;
        }
        if (!Current.isEmpty() && !Current.endsWith(QLatin1Char('/')))
            Current += QLatin1Char('/');
        Current += Found;
    }
    return Current;
}

bool FindFileNoCase(const QString& Path, QString& Found)
{
    QString R = ResolvePathNoCase(Path);
    if (!QFileInfo::exists(R))
        return false;
    Found = R;
    return true;
}

bool FileExistsNoCase(const QString& Path)
{
    QString Found;
    return FindFileNoCase(Path, Found);
}

QString JoinPath(const QString& Base, const QString& Rel)
{
    QString B = NativePath(Base);
    QString R = NativePath(Rel);
    if (B.isEmpty())
        return R;
    if (R.isEmpty())
        return B;
    while (B.size() > 1 && B.endsWith(QLatin1Char('/')))
        B.chop(1);
    while (R.startsWith(QLatin1Char('/')))
        R.remove(0, 1);
    return B == QLatin1String("/") ? B + R : B + QLatin1Char('/') + R;
}

QString JoinPath(const QString& Base, const QString& Rel1, const QString& Rel2)
{
    return JoinPath(JoinPath(Base, Rel1), Rel2);
}

bool SafeBaseName(const QString& Name, QString& Result)
{
    QString N = NativePath(Name);
    QString Last = N.section(QLatin1Char('/'), -1);
    if (Last.isEmpty() || Last == QLatin1String(".") || Last == QLatin1String(".."))
        return false;
    for (QChar C : Last)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            return false;
    Result = Last;
    return true;
}
