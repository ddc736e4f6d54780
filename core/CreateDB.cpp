/*
 * Finds table definitions by name and applies them to a table object, to the repair's list of
 * names and to a data folder that lacks tables. FillTableStructure is the shared step:
 * SetTableStructure and CreateMissingTables both get their fields and indexes from it. When every
 * defined table had to be created, the folder is also marked in its _Version.ini.
 */
#include "core/CreateDB.h"

#include "core/TSettings.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QSet>

namespace {

constexpr int MaxPatientLanguages = 10;

// The comparison is case-sensitive, so the caller must pass the name in upper case.
bool Matches(const TableDefinition& Definition, const QString& UpperName)
{
    const QLatin1String Name(Definition.Name);
    return Definition.MatchesContained ? UpperName.contains(Name) : UpperName == Name;
}

}  // namespace

const TableDefinition* FindTableDefinition(const QString& TableName)
{
    const QString UpperName = TableName.toUpper();
    // The first match wins, so the order of the definitions matters: one that matches contained
    // names also takes a longer name defined after it.
    for (const TableDefinition& Definition : TableDefinitions())
        if (Matches(Definition, UpperName))
            return &Definition;
    return nullptr;
}

bool FillTableStructure(const QString& TableName, QString& DatabaseName, TFieldDefs& FieldDefs,
                        TIndexDefs& IndexDefs)
{
    // Looked up before anything is written, so an unknown name leaves all the output arguments
    // untouched.
    const TableDefinition* Definition = FindTableDefinition(TableName);
    if (!Definition)
        return false;
    DatabaseName = QString::fromLatin1(SchemaDatabaseName);
    FieldDefs.Clear();
    for (const FieldDefinition& Field : Definition->Fields)
        FieldDefs.Add(QString::fromUtf8(Field.Name), Field.DataType, Field.Size);
    IndexDefs.Clear();
    for (const IndexDefinition& Index : Definition->Indexes)
        IndexDefs.Add(QString::fromUtf8(Index.Name), QString::fromUtf8(Index.Fields), Index.Options);
    return true;
}

void FillTableNameList(QStringList& List, const QStringList& PatientLanguages)
{
    // Three languages give two copies, L1 and L2. An empty list gives -1, and the loop below then
    // adds nothing.
    const qsizetype Languages = PatientLanguages.size();
    // More than ten languages list no language table at all, not the first nine.
    const qsizetype LanguageTables = Languages <= MaxPatientLanguages ? Languages - 1 : 0;
    List.clear();
    for (const char* Name : ListedTableNames()) {
        List.append(QString::fromLatin1(Name));
        if (qstrcmp(Name, "GZSTEXTE.DB") == 0)
            for (qsizetype k = 1; k <= LanguageTables; ++k)
                List.append(QStringLiteral("L%1GZSTEXTE.DB").arg(k));
    }
}

void FillTableNameList(QStringList& List)
{
    // Languages that have not been set count as none, so the list then holds no language copies.
    FillTableNameList(List, Settings.PatientLanguages.value_or(QStringList()));
}

void SetTableStructure(TTable& Table)
{
    QString DatabaseName;
    if (!FillTableStructure(Table.TableName(), DatabaseName, Table.FieldDefs, Table.IndexDefs))
        return;
    Table.SetDatabaseName(DatabaseName);
    Table.TableType = ttParadox;
}

QStringList CreateMissingTables(TDatabase& Database)
{
    QStringList Created;
    std::vector<Storage::NewTable> Tables;
    for (const TableDefinition& Definition : TableDefinitions()) {
        const QString Name = QString::fromLatin1(Definition.Name);
        if (Database.TableExists(Name))
            continue;
        QString DatabaseName;
        // T refers into the vector, and the next emplace_back may move its elements: fill it
        // within this pass and do not keep it.
        Storage::NewTable& T = Tables.emplace_back();
        T.Name = Name;
        FillTableStructure(Name, DatabaseName, T.Fields, T.Indexes);
        Created.append(Name);
    }
    // The missing tables are collected first and created in one call. The marks follow it, so an
    // exception here leaves the folder unmarked.
    Database.CreateTables(Tables);
    // A data folder created from nothing is already at the statutory state
    // the update assistant would bring an old installation to.
    if (Created.size() == static_cast<qsizetype>(TableDefinitions().size()) && !Database.Directory().isEmpty())
        MarkStatutoryChangesApplied(Database.Directory());
    return Created;
}

bool HoldsNoDefinedTable(const QString& Folder)
{
    // File names are put in upper case so that "gzstexte.db" is also found where the file system
    // tells cases apart.
    QSet<QString> Namen;
    for (const QString& Datei : QDir(Folder).entryList(QDir::Files))
        Namen.insert(Datei.toUpper());
    // Only whole names count here, unlike in FindTableDefinition: a folder with nothing but
    // L1GZSTEXTE.DB still holds no defined table.
    for (const TableDefinition& Definition : TableDefinitions())
        if (Namen.contains(QString::fromLatin1(Definition.Name).toUpper()))
            return false;
    return true;
}

void MarkStatutoryChangesApplied(const QString& Folder)
{
    TIniFile Version(QDir(Folder).filePath(QStringLiteral("_Version.ini")));
    // Only a missing key is written, so even a stored 0 stays as it is.
    for (const QString& Key : {QStringLiteral("Gesetz0412"), QStringLiteral("Gesetz0502")})
        if (!Version.ValueExists(QStringLiteral("ASSISTENT"), Key))
            Version.WriteBool(QStringLiteral("ASSISTENT"), Key, true);
}
