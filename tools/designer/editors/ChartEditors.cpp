/*
 * Supplies what the designer's chart, database and table editors offer and store. A picked picture
 * file is split into a folder and a table name, and the name lists come from a session.
 * ProgrammDatenbankenRegistrieren has to run on that session first if the lists are to include the
 * program's databases, whose data folder DesignerDatenPfad works out.
 */
#include "tools/designer/editors/ChartEditors.h"

#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace DesignTime {

QString ZahnkranzText(const QString& TableName)
{
    return ZahnSchemaText::ZahnkranzWert(TableName);
}

TZahnschemaChoice ZahnschemaFromFile(const QString& PictureFile)
{
    const QFileInfo Info(PictureFile);
    QString Folder = QDir::toNativeSeparators(Info.absolutePath());
    // Stops at one character, so the root "/" stays.
    while (Folder.size() > 1 && (Folder.endsWith(QLatin1Char('/')) || Folder.endsWith(QLatin1Char('\\'))))
        Folder.chop(1);
    // Only the last extension goes: "/bilder/Kranz.v2.bmp" gives "/bilder" and "Kranz.v2.DB".
    return {Folder, Info.completeBaseName() + QStringLiteral(".DB")};
}

QStringList DatabaseNameValues(const TSession& Session)
{
    QStringList Names = Session.GetAliasNames();
    Names.sort(Qt::CaseInsensitive);
    return Names;
}

QString DesignerDatenPfad()
{
    // Designer's own folder holds neither Daruze.ini nor data.
    QString Programm = ProgramDir();
    if (!QFileInfo::exists(JoinPath(Programm, QStringLiteral("Daruze.ini"))) &&
        !QFileInfo::exists(JoinPath(Programm, QStringLiteral("Daten"))))
        Programm = QStringLiteral(QUORBEL_PROGRAM_FOLDER);
    QString Ini = JoinPath(Programm, QStringLiteral("Daruze.ini"));
    FindFileNoCase(Ini, Ini);
    QString Daten = TIniFile(Ini).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad"), QString());
    // A set DatenPfad is returned unchecked; only an empty one leads to the folder search.
    if (Daten.isEmpty()) {
        Daten = JoinPath(Programm, QStringLiteral("Daten"));
        if (!QFileInfo(Daten).isDir())
            Daten = JoinPath(JoinPath(Programm, QStringLiteral("data")), QStringLiteral("Daten"));
    }
    return Daten;
}

void ProgrammDatenbankenRegistrieren(TSession& Session)
{
    // Owns the databases beyond this call, since the session is only asked for them by name.
    static std::vector<std::unique_ptr<TDatabase>> Registriert;
    const QString Daten = DesignerDatenPfad();
    const std::pair<const char*, QString> Datenbanken[] = {
        {"Daruze", Daten}, {"VozevaRaved", Daten}, {"DuzozeZevu", TempDir()}};
    for (const auto& [Name, Ordner] : Datenbanken) {
        // A name the session already knows is skipped, so repeated calls add nothing and an
        // existing database keeps its path.
        if (Session.FindDatabase(QLatin1String(Name)))
            continue;
        auto Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(QLatin1String(Name));
        Db->SetParams({QStringLiteral("Path=") + Ordner});
        Registriert.push_back(std::move(Db));
    }
}

QStringList TableNameValues(TSession& Session, const QString& DataBaseName)
{
    QStringList Names = Session.GetTableNames(DataBaseName, QStringLiteral("*.DB"), true);
    Names.erase(std::remove_if(Names.begin(), Names.end(),
                               [](const QString& N) { return N.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }),
                Names.end());
    Names.sort(Qt::CaseInsensitive);
    return Names;
}

}  // namespace DesignTime
