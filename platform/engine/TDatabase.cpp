/*
 * Connects a database name to a folder of table files and hands table, index, transaction and copy
 * work to that folder's store. Open resolves the folder from the parameter list and keeps the
 * opened store in Folder; most operations reach it through Store(), which opens the database on
 * demand. Data sets attach themselves so that Close can close them before the folder is let go.
 * Name, parameters and folder can be changed only while disconnected.
 */
#include "platform/engine/TDatabase.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDataSet.h"
#include "platform/engine/TableReplacement.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

// Without a session the database joins the default one. The destructor undoes the registration, so
// the session has to outlive the database.
TDatabase::TDatabase(TSession* Session) : Owner(Session ? Session : &TSession::Default())
{
    Owner->Register(this);
}

TDatabase::~TDatabase()
{
    // Close raises the first error it met, which must not leave the destructor; Unregister runs in
    // either case.
    try {
        Close();
    } catch (...) {
        LogSwallowedError(QStringLiteral("Datenbank %1 beim Schließen").arg(Name));
    }
    Owner->Unregister(this);
}

void TDatabase::SetDatabaseName(const QString& Value)
{
    CheckDisconnected();
    Name = Value;
}

// Open reads the folder from the parameters once. A change while connected would leave Directory()
// naming another folder than the one in use.
void TDatabase::CheckDisconnected() const
{
    if (Connected())
        DatabaseError(QStringLiteral("Die Datenbank %1 ist verbunden; der Ordner kann nur getrennt geändert werden.").arg(Name));
}

void TDatabase::SetParams(const QStringList& Value)
{
    CheckDisconnected();
    ParamList = Value;
}

QString TDatabase::Directory() const
{
    // The first line starting with PATH= in any case wins, and Mid(5) cuts exactly that prefix:
    // "Path=/daten/db" gives "/daten/db". Without such a line the result is empty.
    for (const QString& Line : ParamList)
        if (Line.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            return Line.mid(5);
    return QString();
}

void TDatabase::SetDirectory(const QString& Folder)
{
    CheckDisconnected();
    // Drops every old path line and keeps the other parameters, so Directory() finds just the new
    // one.
    ParamList.erase(std::remove_if(ParamList.begin(), ParamList.end(),
                                   [](const QString& L) { return L.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive); }),
                    ParamList.end());
    ParamList.prepend(QStringLiteral("Path=") + Folder);
}

void TDatabase::SetConnected(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

void TDatabase::Open()
{
    if (Connected())
        return;
    QString Dir = ResolvePathNoCase(NativePath(Directory()));
    // An empty setting is refused by itself, whatever the resolved path looks like. The error
    // comes before Folder is assigned, so a failed Open leaves the database disconnected.
    if (Directory().isEmpty() || !QFileInfo(Dir).isDir())
        DatabaseError(QStringLiteral("Der Ordner der Datenbank %1 wurde nicht gefunden: %2").arg(Name, Directory()),
                      TDbErrorKind::TableNotFound);
    Folder = Owner->Store().OpenFolder(QDir(Dir).absolutePath());
}

void TDatabase::Close()
{
    // Every step runs even when one fails, so the database ends closed; the
    // first error is raised afterwards.
    std::exception_ptr First;
    // Walks a copy, so a data set that detaches while closing does not upset the loop.
    for (TDataSet* D : std::vector<TDataSet*>(DataSets)) {
        try {
            D->Close();
        } catch (...) {
            if (!First)
                First = std::current_exception();
        }
    }
    // Work not committed by now is undone, not saved. This comes after the data sets are closed
    // and before the store is released, which the rollback still needs.
    if (Folder && Folder->InTransaction()) {
        try {
            Folder->Rollback();
        } catch (...) {
            if (!First)
                First = std::current_exception();
        }
    }
    Folder.reset();
    if (First)
        std::rethrow_exception(First);
}

// Connects when needed, so even a query such as TableExists opens a closed database, and raises if
// the folder is missing. The reference holds only until Close.
Storage::FolderStore& TDatabase::Store()
{
    Open();
    return *Folder;
}

void TDatabase::Attach(TDataSet* DataSet)
{
    // A data set attached twice is listed once, so Close visits it once and a single Detach
    // suffices.
    if (std::find(DataSets.begin(), DataSets.end(), DataSet) == DataSets.end())
        DataSets.push_back(DataSet);
}

void TDatabase::Detach(TDataSet* DataSet)
{
    DataSets.erase(std::remove(DataSets.begin(), DataSets.end(), DataSet), DataSets.end());
}

bool TDatabase::TableExists(const QString& TableName)
{
    return !Store().FindFile(TableName).isEmpty();
}

QStringList TDatabase::GetTableNames(const QString& Pattern, bool Extensions)
{
    // An empty pattern matches everything. The pattern is tested against the whole file name,
    // extension included, even when the result leaves it out: "kun*" finds "Kunden.db" and returns
    // "Kunden", while "kunden" alone does not match that file.
    QRegularExpression Match(QRegularExpression::wildcardToRegularExpression(Pattern.isEmpty() ? QStringLiteral("*") : Pattern),
                             QRegularExpression::CaseInsensitiveOption);
    QStringList Names;
    for (const QString& File : Store().TableFiles()) {
        if (!Match.match(File).hasMatch())
            continue;
        Names << (Extensions ? File : QFileInfo(File).completeBaseName());
    }
    return Names;
}

bool TDatabase::IsTableFile(const QString& FileName)
{
    return Store().IsTableFile(FileName);
}

void TDatabase::CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    Store().CreateTable(TableName, Fields, Indexes);
}

void TDatabase::CreateTables(const std::vector<Storage::NewTable>& Tables)
{
    Store().CreateTables(Tables);
}

void TDatabase::DeleteTable(const QString& TableName)
{
    Store().DeleteTable(TableName);
}

void TDatabase::EmptyTable(const QString& TableName)
{
    Store().EmptyTable(TableName);
}

void TDatabase::RenameTable(const QString& TableName, const QString& NewName)
{
    Store().RenameTable(TableName, NewName);
}

void TDatabase::AddIndex(const QString& TableName, const TIndexDef& Index)
{
    Store().AddIndex(TableName, Index);
}

void TDatabase::DeleteIndex(const QString& TableName, const QString& IndexName)
{
    Store().DeleteIndex(TableName, IndexName);
}

QString TDatabase::CheckTable(const QString& TableName)
{
    return Store().CheckTable(TableName);
}

void TDatabase::StartTransaction()
{
    Store().StartTransaction();
}

void TDatabase::LockTableForWrite(const QString& TableName)
{
    Store().LockForWrite(TableName);
}

void TDatabase::Commit()
{
    Store().Commit();
}

void TDatabase::Rollback()
{
    Store().Rollback();
}

bool TDatabase::InTransaction() const
{
    // Asks Folder directly instead of Store(), so the question does not open a closed database;
    // without a connection the answer is false.
    return Folder && Folder->InTransaction();
}

void TDatabase::SetTablePassword(const QString& TableName, const QString& Password)
{
    Store().SetPassword(TableName, Password);
}

void TDatabase::SetTableLevel(const QString& TableName, int Level)
{
    Store().SetLevel(TableName, Level);
}

int64_t TDatabase::CopyRows(const QString& SourceTable, const QString& TargetTable)
{
    return Store().CopyRows(SourceTable, TargetTable);
}

void TDatabase::CopyTable(const QString& TableName, const QString& TargetFolder, const QString& NewName,
                          const TEngineProgress& Progress)
{
    // The target folder is opened through the same session as the source. Unlike CopyDatabase,
    // this method does not create the folder first.
    auto Target = Session().Store().OpenFolder(TargetFolder);
    Store().CopyTable(TableName, *Target, NewName, Progress);
}

void TDatabase::CopyDatabase(const QString& TargetFolder, const TEngineProgress& Progress)
{
    // Creates missing parent folders too, and an existing folder is no error.
    QDir().mkpath(TargetFolder);
    auto Target = Session().Store().OpenFolder(TargetFolder);
    QStringList Files = Store().TableFiles();
    // Narrows the listing to the names IsTableFile accepts; they then go to the store in a single
    // call.
    Files.erase(std::remove_if(Files.begin(), Files.end(), [this](const QString& F) { return !Store().IsTableFile(F); }),
                Files.end());
    Store().CopyTables(Files, *Target, Progress);
    // Reached only when the copy raised nothing, so the closing message is not sent after a
    // failure.
    ReportProgress(Progress, 100, QStringLiteral("Datenbank %1 gesichert").arg(Name));
}

void TDatabase::ExportTable(const QString& TableName, const QString& FileName)
{
    Store().ExportTable(TableName, FileName);
}

void TDatabase::ImportTable(const QString& FileName, const QString& TableName)
{
    Store().ImportTable(FileName, TableName);
}

void ReplaceTables(const std::vector<TTableReplacement>& Set)
{
    std::vector<Storage::TableReplacement> Stores;
    // The entries may belong to different databases, and Store() connects each one as needed. All
    // are collected first, so a database that cannot be opened raises before any table is
    // replaced. The list holds plain pointers to the stores, so the databases must stay open until
    // the call below returns.
    for (const TTableReplacement& R : Set)
        Stores.push_back({&R.Database->Store(), R.TableName, R.FileName});
    Storage::ReplaceTables(Stores);
}

TTableDefinition TDatabase::TableDefinition(const QString& TableName)
{
    TTableDefinition D;
    // The row count comes back through the second argument, straight into the result; fields,
    // indexes and level are copied from the returned description.
    Storage::TableMeta Meta = Store().Definition(TableName, D.RecordCount);
    D.Fields = Meta.Fields;
    D.Indexes = Meta.Indexes;
    D.TableLevel = Meta.Level;
    return D;
}

void TDatabase::SwapTable(const QString& NewTableName, const QString& TableName)
{
    Store().SwapTable(NewTableName, TableName);
}

void TDatabase::DropIndexes(const QString& TableName)
{
    Store().DropIndexes(TableName);
}

void TDatabase::RebuildIndexes(const QString& TableName, const TEngineProgress& Progress)
{
    Store().RebuildIndexes(TableName, Progress);
}

void TDatabase::CompactTable(const QString& TableName)
{
    Store().CompactTable(TableName);
}
