/*
 * Registers three mail windows with the dialog factory under their class names. Each entry is a
 * function that builds its window when called, wraps it in a TFensterDialog and runs it through
 * ShowModal. Owner is captured as a plain pointer, so it has to be alive whenever a window is
 * built.
 */
#include "patients/MailboxDialoge.h"

#include "core/MailDispatch.h"
#include "core/TfrmMain.h"
#include "core/TfrmParameter.h"
#include "patients/TdlgMailStapel.h"
#include "patients/TdlgOnlineBeratung.h"
#include "patients/TfrmVerbindung.h"
#include "plan/PlanDialoge.h"
#include "platform/engine/TSession.h"

void MailDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner)
{
    // The return type is written out because the two returns give different unique_ptr types.
    Dialoge.Registrieren(QStringLiteral("TfrmVerbindung"), [Owner]() -> std::unique_ptr<TPlanDialog> {
        // Without this check the dereference of EMail below could hit a null pointer.
        if (!frmMain || !frmMain->EMail)
            return std::make_unique<TSkriptDialog>(2);
        auto F = std::make_unique<TfrmVerbindung>(&TSession::Default(), *frmMain->EMail, frmMain->MailDispatch().MailApi(), Owner);
        // Tested again because the callback runs later than the check above.
        F->OpenMailConnection = [] { return frmMain && frmMain->OpenMailConnection(); };
        F->CloseDialUp = [] {
            if (frmMain)
                frmMain->CloseDialUp();
        };
        F->ParameterDialog = [] {
            TfrmParameter Dialog;
            Dialog.NurSeiteZeigen(Dialog.tshEMail);
            Dialog.ShowModal();
        };
        return std::make_unique<TFensterDialog<TfrmVerbindung>>(std::move(F),
                                                                [](TfrmVerbindung& V) { return V.ShowModal(); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgMailStapel"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgMailStapel>>(
            std::make_unique<TdlgMailStapel>(&TSession::Default(), Owner), [](TdlgMailStapel& D) { return D.ShowModal(); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgOnlineBeratung"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgOnlineBeratung>>(
            std::make_unique<TdlgOnlineBeratung>(Owner), [](TdlgOnlineBeratung& D) { return D.ShowModal(); });
    });
}
