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
    const int Highlighted = GetFirstSelection(SrcList);
    if (Window.TableCombo->count() > 0)
        Window.TableCombo->setCurrentIndex(std::max(0, Highlighted));
    // The highlighted table is the one the user came for: it is chosen, so
    // it can be checked and rebuilt at once.
    if (Highlighted >= 0 && Highlighted < Window.TableCombo->count()) {
        try {
            Window.TableComboChange();
        } catch (const std::exception&) {
            // Its properties stay empty; choosing it again tells why.
        }
    }
    if (ShowExtendedRepair)
        ShowExtendedRepair(Window);
    else
        Window.ShowModal();
    // A table reconstructed there no longer ends the program when this
    // window closes.
    ForgetMendedTables();
}
