// "Erweiterte Reparatur ...": the extended repair of one table file.
#include "repair/TdlgPdxRep.h"
#include "repair/TdlgPdxRepair.h"

#include "platform/engine/TDatabase.h"
#include "repair/ScopeExit.h"

#include <QComboBox>
#include <QListWidget>

void TdlgPdxRepair::btnExtRepairClick()
{
    if (!BeginWork())
        return;
    TFinally Done{[this] { EndWork(); }};
    if (!Data.Connected())
        Data.Open();
    TdlgPdxRep Window(Data, this);
    for (int i = 0; i < SrcList->count(); ++i)
        Window.TableCombo->addItem(SrcList->item(i)->text());
    // Preselected only: its properties show once an entry is chosen. A
    // table highlighted in the list (the one the start could not open) comes
    // first.
    if (Window.TableCombo->count() > 0)
        Window.TableCombo->setCurrentIndex(std::max(0, GetFirstSelection(SrcList)));
    if (ShowExtendedRepair)
        ShowExtendedRepair(Window);
    else
        Window.ShowModal();
    // A table reconstructed there no longer ends the program when this
    // window closes.
    ForgetMendedTables();
}
