#pragma once
// The keys the catalogue's service and material editors share: Enter and
// Ctrl+Up/Down walk the controls, Escape closes, PageUp/PageDown turn the
// page or, with Ctrl, move to the next or previous row; F3 searches, F4
// starts a new row and Ctrl+F4 deletes the row shown.
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TTable.h"

#include <QTabWidget>

#include <functional>

// Handles Key when it is one of those keys and then sets it to 0; returns
// whether it did. ZeileAbgeben runs before a move to another row: the row
// shown is saved or dropped there, and false (a new row that cannot be
// stored yet, the user told) keeps it.
inline bool EditorTasteGemeinsam(int& Key, Qt::KeyboardModifiers Shift, QTabWidget& Notebook, TTable& Artikel,
                                 const std::function<void(bool Vor)>& Weiter, const std::function<void()>& Schliessen,
                                 const std::function<bool()>& ZeileAbgeben)
{
    const bool Strg = Shift & Qt::ControlModifier;
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ShiftModifier)) {
        Key = 0;
        Weiter(true);
    } else if (Strg && (Key == Qt::Key_Up || Key == Qt::Key_Down)) {
        const bool Vor = Key == Qt::Key_Down;
        Key = 0;
        Weiter(Vor);
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        Schliessen();
    } else if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) {
        const bool Vor = Key == Qt::Key_PageDown;
        Key = 0;
        if (Strg) {
            if (!ZeileAbgeben())
                return true;
            if (Vor)
                Artikel.Next();
            else
                Artikel.Prior();
        } else {
            const int n = Notebook.count();
            Notebook.setCurrentIndex((Notebook.currentIndex() + (Vor ? 1 : n - 1)) % n);
        }
    } else {
        return false;
    }
    return true;
}

// Ctrl+F4 asks "Datensatz löschen?" and deletes, F4 saves or drops the row
// and starts a new one (Neu decides, and may keep a row it cannot store),
// F3 searches. Handles Key when it is one of those
// keys and then sets it to 0; returns whether it did.
inline bool EditorTasteDatensatz(int& Key, Qt::KeyboardModifiers Shift, const std::function<void()>& Suchen,
                                 const std::function<void()>& Loeschen, const std::function<void()>& Neu)
{
    const bool Strg = Shift & Qt::ControlModifier;
    if (Key == Qt::Key_F3 && !Strg) {
        Key = 0;
        Suchen();
    } else if (Key == Qt::Key_F4 && Strg) {
        Key = 0;
        if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbOK | mbCancel) == mrOk)
            Loeschen();
    } else if (Key == Qt::Key_F4) {
        Key = 0;
        Neu();
    } else {
        return false;
    }
    return true;
}

// The same for an editor form: the search is its btnSuchenClick, and after
// a deletion or a new row the form shows the row; a new row starts on the
// first page in the number field. Neu false: the row shown stays, and so
// does the focus.
template <class TEditor>
bool EditorTasteDatensatz(TEditor& E, int& Key, Qt::KeyboardModifiers Shift, const std::function<void()>& Loeschen,
                          const std::function<bool()>& Neu)
{
    return EditorTasteDatensatz(
        Key, Shift, [&E] { E.btnSuchenClick(); },
        [&E, &Loeschen] {
            Loeschen();
            E.Anzeigen();
        },
        [&E, &Neu] {
            if (!Neu())
                return;
            E.Anzeigen();
            E.Notebook->setCurrentIndex(0);
            E.edNummer->setFocus();
        });
}
