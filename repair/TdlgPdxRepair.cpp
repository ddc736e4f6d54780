#include "repair/TdlgPdxRepair.h"

#include "core/CreateDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"

bool TdlgPdxRepair::RestartRequested = false;

bool TdlgPdxRepair::RunUnattendedTableCheck()
{
    if (!Data.Connected())
        Data.Open();
    CreateMissingTables(Data);
    return true;
}

int TdlgPdxRepair::ShowModal()
{
    RunUnattendedTableCheck();
    return mrOk;
}
