// The plan screen's keys, seen before its controls: the session decides
// and does its own part; moving the focus, closing and pressing btnOk are
// the form's.
#include "plan/PlanSitzung.h"

#include "core/TfrmMain.h"

#include <Qt>

TTastenErgebnis TPlanSitzung::FormKeyDown(int Key, TShiftState Shift, TFokusArt Fokus)
{
    const TShiftState M = TastenModifikatoren(Shift);
    const TShiftState Ctrl(ssCtrl), Alt(ssAlt);
    if (Key == Qt::Key_Escape && TestRunActive) {
        TestRunStop = true;
        // Used up, so the key does not also close the screen.
        return {TTastenAktion::TestlaufStoppen, true};
    }
    if (Key == Qt::Key_F12 && M == Ctrl) {
        Dialoge.Zeigen(QStringLiteral("TForm1"));
        // Used up: a key the form's controls leave reaches the form once more.
        return {TTastenAktion::TabellenAnzeigen, true};
    }
    if (Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz)
        return {};
    if (Key == Qt::Key_Backspace && M == Alt) {
        cmLastPlanUndoClick();
        return {TTastenAktion::Rueckgaengig, true};
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (Fokus == TFokusArt::Gitter)
            return {};
        return {M != TShiftState() ? TTastenAktion::FokusZurueck : TTastenAktion::FokusWeiter, true};
    }
    if (Key == Qt::Key_Escape)
        return {TTastenAktion::Schliessen, true};
    if ((Key == Qt::Key_Down || Key == Qt::Key_Up) && M == Ctrl)
        return {Key == Qt::Key_Down ? TTastenAktion::FokusWeiter : TTastenAktion::FokusZurueck, true};
    if (Key == Qt::Key_F4 && M == TShiftState())
        return {TTastenAktion::Speichern, true};
    return {};
}
