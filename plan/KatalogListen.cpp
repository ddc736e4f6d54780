/*
 * Builds the texts that choose and label the rows of two printed catalogue lists, and runs the
 * print step with the dialog shown as busy. A selection formula grows from left to right: each
 * piece closes the bracket its predecessor left open and opens the next, so the pieces cannot be
 * reordered or dropped singly. The text builders depend on their arguments alone. ListeErstellen,
 * in contrast, changes the dialog and the application's cursor and watches the whole application
 * for the preview.
 */
#include "plan/KatalogListen.h"

#include "lib/kalvorutil/data/Preview.h"
#include "platform/reports/Formula.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace {
const QChar Anfuehrung = QLatin1Char('"');

QString Gruppenbereich(int Von, int Bis)
{
    // Ends in an open bracket which the caller has to fill and close: 1 and 5 give
    // "({GZSGruppe.Position} in 1 to 5) and (".
    return QStringLiteral("({GZSGruppe.Position} in %1 to %2) and (").arg(Von).arg(Bis);
}

// Categories 5 and 6 have a box on each side, shown only on its own side;
// the others count whenever ticked.
bool Zaehlt(const TKategorieBox& B)
{
    return B.Checked && (B.FunAest < 5 || B.FunAest > 6 || B.Visible);
}
}  // namespace

QString PlanJumListeReport(int Eintrag)
{
    return Eintrag <= 2 ? QStringLiteral("GZSJumbo.rpt") : QStringLiteral("ZaGZSJumbo.rpt");
}

bool PlanJumListeKategorieGewaehlt(const QList<TKategorieBox>& Boxen)
{
    for (const TKategorieBox& B : Boxen)
        if (B.Checked && (B.FunAest <= 4 || B.Visible))
            return true;
    return false;
}

QStringList PlanJumListeFormeln(bool Seitenweise)
{
    // The list is a pair, the formula's name followed by its text.
    return {QStringLiteral("Bereich"), QStringLiteral("BooleanVar Seitenweise;\rSeitenweise:= ") +
                                           (Seitenweise ? QStringLiteral("True;") : QStringLiteral("False;"))};
}

QString PlanJumListeAuswahl(const TPlanJumListeWahl& W)
{
    QString S = Gruppenbereich(W.GruppeVon, W.GruppeBis);
    if (W.SymboleSichtbar)
        S += QStringLiteral("{GZSJumSym.Position} in %1 to %2) and (").arg(W.SymbolVon).arg(W.SymbolBis);
    // Entries 1 and 4 ask for Teleskop = 0, entries 2 and 5 for 1; 0 and 3 leave remainder 0 and
    // add no condition.
    if (W.Eintrag % 3 > 0)
        S += QStringLiteral("{GZSJumZeil.Teleskop} = %1) and (").arg(W.Eintrag % 3 - 1);
    // Looping over categories instead of boxes gives a category one term even when two of its
    // boxes count.
    for (int Kategorie = 0; Kategorie <= 10; ++Kategorie) {
        bool Gezaehlt = false;
        for (const TKategorieBox& B : W.Boxen)
            Gezaehlt = Gezaehlt || (B.FunAest == Kategorie && Zaehlt(B));
        if (Gezaehlt)
            S += QStringLiteral("({GZSJumZeil.FunAest} = %1) or ").arg(Kategorie);
    }
    // Every term ends in "or", so the closing False completes the chain without changing its
    // result. With no category counted it stands alone, and the formula selects nothing.
    return S + QStringLiteral("False)");
}

QString PosListeReport(bool Praxis)
{
    return Praxis ? QStringLiteral("ZaGZSPosJumbo.rpt") : QStringLiteral("GZSPosJumbo.rpt");
}

QStringList PosListeFormeln(const QString& Nummer, const QString& Bezeichnung, const QString& Zusatz,
                            const QString& Kostentraeger)
{
    QString Artikel = QStringLiteral("für Artikel: ") + Nummer + QLatin1Char(' ') + Bezeichnung;
    if (!Zusatz.isEmpty())
        Artikel += QLatin1Char(' ') + Zusatz;
    // 214 characters with the opening quote.
    Artikel.truncate(213);
    return {QStringLiteral("Bereich"), Anfuehrung + QuoteFormulaString(Artikel) + QStringLiteral(", Kostenträger: ") +
                                           QuoteFormulaString(Kostentraeger) + Anfuehrung};
}

QString PosListeAuswahl(bool Praxis, int GruppeVon, int GruppeBis, const QString& Nummer, int KoTrCounter)
{
    const QString Zeilen = Praxis ? QStringLiteral("ZaGzsJumZeil") : QStringLiteral("GzsJumZeil");
    const QString KoTr = Praxis ? QStringLiteral("ZaGzsKoTr") : QStringLiteral("GzsKoTr");
    // For the laboratory, groups 1 to 9, number 12 and counter 3 this gives ({GZSGruppe.Position}
    // in 1 to 9) and ({GzsJumZeil.Nummer} = "12") and ({GzsKoTr.Counter} = 3). The arg call
    // applies to the last literal alone, so a percent sign in the number is not taken for a
    // placeholder.
    return Gruppenbereich(GruppeVon, GruppeBis) + QLatin1Char('{') + Zeilen + QStringLiteral(".Nummer} = ") +
           Anfuehrung + QuoteFormulaString(Nummer) + Anfuehrung + QStringLiteral(") and (") + QLatin1Char('{') +
           KoTr + QStringLiteral(".Counter} = %1)").arg(KoTrCounter);
}

bool ListenTaste(int Key, Qt::KeyboardModifiers Shift, const std::function<void(bool Vorwaerts)>& Weiter,
                 const std::function<void()>& Abbrechen, const std::function<void()>& Drucken)
{
    // Drops the other modifiers, above all the keypad one that Qt sets for the number pad's Enter,
    // which would otherwise fail the test for no modifier.
    const Qt::KeyboardModifiers Mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Mods == Qt::NoModifier)
        Weiter(true);
    else if (Mods == Qt::ControlModifier && (Key == Qt::Key_Down || Key == Qt::Key_Up))
        Weiter(Key == Qt::Key_Down);
    else if (Key == Qt::Key_Escape)
        Abbrechen();
    else if (Key == Qt::Key_F4 && Mods == Qt::NoModifier)
        Drucken();
    else
        return false;
    return true;
}

namespace {
// The waiting dialog goes once the preview shows: the preview stays on top,
// and a dialog left behind it only stands in the way of what the preview
// opens (its help). The dialog closes after the print in any case.
class TWegBeiVorschau : public QObject {
public:
    // The preview appears while Drucken runs and is not known here beforehand, so the filter is
    // set on the application and sees the events of its widgets.
    explicit TWegBeiVorschau(QWidget& Dialog) : Dialog(Dialog) { qApp->installEventFilter(this); }
    ~TWegBeiVorschau() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show && dynamic_cast<TfrmVorschau*>(Watched) && Dialog.isVisible())
            Dialog.hide();
        // The filter just watches; returning true would keep the event from its receiver.
        return false;
    }

private:
    QWidget& Dialog;
};
}  // namespace

void ListeErstellen(QWidget& Dialog, const QList<QPushButton*>& Knoepfe, const std::function<void()>& Drucken)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton* B : Knoepfe)
        B->setEnabled(false);
    Dialog.setWindowTitle(Dialog.windowTitle() + QStringLiteral(" wird erstellt (Bitte warten)"));
    // Has to live through the call of Drucken; its destructor takes the filter off again on return
    // and on an exception alike.
    TWegBeiVorschau Weg(Dialog);
    try {
        Drucken();
    } catch (...) {
        // Override cursors form a stack, so the one set above needs exactly one restore on each
        // way out. Caption and buttons are not put back here.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}
