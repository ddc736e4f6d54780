/*
 * Finds a window's maker by class name, then presets, records and shows the window, owning it
 * until its result is returned.
 */
#include "plan/PlanDialoge.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgResponder.h"
#include "platform/os/Exception.h"

std::unique_ptr<TPlanDialog> TDialogFabrik::Erzeugen(const QString& Klasse)
{
    auto Gefunden = Erzeugers.find(Klasse);
    // An empty maker counts as unregistered; calling it would throw std::bad_function_call.
    if (Gefunden != Erzeugers.end() && Gefunden->second)
        return Gefunden->second();
    if (!GetMsgResponder())
        throw Exception(QStringLiteral("Das Fenster \"%1\" ist in diesem Programm nicht verfügbar.").arg(Klasse));
    return std::make_unique<TSkriptDialog>(mrCancel);
}

int TDialogFabrik::Zeigen(const QString& Klasse, const std::function<void(TPlanDialog&)>& Vorbereiten)
{
    std::unique_ptr<TPlanDialog> Dialog = Erzeugen(Klasse);
    if (Vorbereiten)
        Vorbereiten(*Dialog);
    // Recorded before showing, so windows this one opens through the factory are listed after it.
    Aufrufe << Klasse;
    return Dialog->ShowModal();
}
