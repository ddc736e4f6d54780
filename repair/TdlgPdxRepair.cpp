#include "repair/TdlgPdxRepair.h"

#include "core/CreateDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"

bool TdlgPdxRepair::RestartRequested = false;

namespace {
void CreateAbsentTables(TDatabase& Database)
{
    if (!Database.Connected())
        Database.Open();
    for (const TableDefinition& Definition : TableDefinitions()) {
        const QString Name = QString::fromUtf8(Definition.Name);
        if (Database.TableExists(Name))
            continue;
        QString DatabaseName;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        FillTableStructure(Name, DatabaseName, Fields, Indexes);
        Database.CreateTable(Name, Fields, Indexes);
    }
}
}  // namespace

bool TdlgPdxRepair::RunUnattendedTableCheck()
{
    CreateAbsentTables(Data);
    return true;
}

int TdlgPdxRepair::ShowModal()
{
    CreateAbsentTables(Data);
    return mrOk;
}
