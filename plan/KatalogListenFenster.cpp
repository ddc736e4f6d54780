/*
 * Enters the catalogue windows in a dialog factory under their class names. Nothing is opened at
 * that point: each entry is a function that builds its window when called and pairs it with the
 * call that shows it modally. The entries capture Owner as a plain pointer, so it has to stay
 * valid for as long as they can be called.
 */
#include "plan/KatalogListenFenster.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "plan/PlanDialoge.h"
#include "plan/TdlgGZSJumZeilAuswahl.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TdlgPosListe.h"
#include "plan/TfrmRVSuchen.h"
#include "plan/TfrmRvCheck.h"

#include <QComboBox>
#include <QPushButton>

void KatalogListenRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner)
{
    Dialoge.Registrieren(QStringLiteral("TfrmRvCheck"), [] {
        return std::make_unique<TFensterDialog<TfrmRvCheck>>(std::make_unique<TfrmRvCheck>(),
                                                             [](TfrmRvCheck& F) { return F.ShowModal(); });
    });
    // Browsing from the plan screen: no caller table, nothing to cancel.
    Dialoge.Registrieren(QStringLiteral("TfrmRVSuchen"), [Owner] {
        auto F = std::make_unique<TfrmRVSuchen>(Owner);
        F->Abbruch->hide();
        return std::make_unique<TFensterDialog<TfrmRVSuchen>>(
            std::move(F), [](TfrmRVSuchen& Fenster) { return ShowRVCatalogue(Fenster, nullptr); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgPlanJumListe"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgPlanJumListe>>(
            std::make_unique<TdlgPlanJumListe>(Owner), [](TdlgPlanJumListe& D) { return D.Execute(0); });
    });
    // Captured by reference because the dialog is given the factory's address; the factory must
    // therefore stay where it is while this entry can be called.
    Dialoge.Registrieren(QStringLiteral("TdlgPosListe"), [&Dialoge, Owner] {
        auto D = std::make_unique<TdlgPosListe>(Owner, &Dialoge);
        D->cbPraxis->setCurrentIndex(0);
        // Called directly because Qt signals no index change when 0 is already current, and the
        // dialog's reaction to the choice would then not run.
        D->cbPraxisChange();
        return std::make_unique<TFensterDialog<TdlgPosListe>>(std::move(D),
                                                              [](TdlgPosListe& F) { return F.ShowModal(); });
    });
    Dialoge.Registrieren(QStringLiteral("TdlgGZSJumZeilAuswahl"), [] {
        return std::make_unique<TFensterDialog<TdlgGZSJumZeilAuswahl>>(
            std::make_unique<TdlgGZSJumZeilAuswahl>(), [](TdlgGZSJumZeilAuswahl& D) { return D.ShowModal(); });
    });
    // Adds the article search to the same factory.
    ArtikelSucheRegistrieren(Dialoge);
}
