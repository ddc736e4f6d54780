#include "lib/kalvorutil/data/TempTbl.h"

#include "platform/engine/TDatabase.h"
#include "platform/os/Roots.h"
#include "platform/os/TPrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

int32_t fOpenLevel = 1;

QString GetUniqueFileName(const QString& /*Directory*/, const QString& FileName, const QString& Ext, int32_t Number)
{
    return QStringLiteral("XTMP%1_%2.%3").arg(FileName.section(QLatin1Char('.'), 0, 0)).arg(Number).arg(Ext);
}

QString GetTempDirectory()
{
    static std::unique_ptr<TPrivateFolder> Folder;
    // A new temporary root (tests point it elsewhere) or a folder removed
    // behind our back gets a fresh folder.
    if (!Folder || !QFileInfo(Folder->Path()).isDir() ||
        QFileInfo(Folder->Path()).absolutePath() != QFileInfo(TempDir()).absoluteFilePath()) {
        Folder.reset();
        Folder = std::make_unique<TPrivateFolder>(QCoreApplication::applicationName());
    }
    return Folder->Path();
}

TTempTable::TTempTable(TSession* Session) : TTable(Session)
{
    TableType = ttParadox;
}

TTempTable::~TTempTable()
{
    // The folder goes with the process, so a table left behind costs nothing.
    try {
        DeleteTempTable();
    } catch (...) {
    }
}

TField& TTempTable::AddDataField(const QString& FieldName, TFieldType DataType, int Size)
{
    TField& Field = TDataSet::AddDataField(FieldName);
    FieldDefs.Add(FieldName, DataType, Size);
    return Field;
}

void TTempTable::InternalOpen()
{
    AssignUniqueName();
    if (!Created)
        TryCreate();
    TTable::InternalOpen();
}

void TTempTable::AssignUniqueName()
{
    if (NameAssigned)
        return;
    DesignedTableName = TableName();
    SetTableName(GetUniqueFileName(DatabaseName(), DesignedTableName, QStringLiteral("db"), fOpenLevel));
    NameAssigned = true;
}

// A failure is left to the open, which then reports the missing table with
// the engine's own error; the next open tries again under the same name.
void TTempTable::TryCreate()
{
    try {
        const QString Primary = PrimaryIndexFieldNames.isEmpty() ? IndexFieldNames() : PrimaryIndexFieldNames;
        if (!Primary.isEmpty() && IndexDefs.IndexOf(QString()) < 0)
            IndexDefs.Add(QString(), Primary, ixPrimary | ixUnique);
        CreateTable();
        Created = true;
        ++fOpenLevel;
    } catch (...) {
        Created = false;
    }
}

// The rows go once the cursor has let go of the file and of its record
// locks; the empty table stays for the next open.
void TTempTable::InternalClose()
{
    TDatabase* Db = DatabaseObject();
    TTable::InternalClose();
    if (!Created || !Db)
        return;
    try {
        Db->EmptyTable(TableName());
    } catch (...) {
    }
}

void TTempTable::SetAndAddIndex(const QString& Name, const QString& Fields, TIndexOptions Options)
{
    if (Active() && !Exclusive)
        return;
    AddIndex(Name, Fields, Options);
    try {
        SetIndexFieldNames(Fields);
    } catch (const EDatabaseError&) {
        SetIndexFieldNames(QString());
    }
}

void TTempTable::DeleteTempTable()
{
    Close();
    if (!Created)
        return;
    DeleteTable();
    Created = false;
}
