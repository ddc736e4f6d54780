// The paste entry of the edits' context menu goes through the same filter as
// Ctrl+V: before, the line edit's own menu pasted "7x8y" into a float edit.
// Opening the menu also counted as leaving and re-entering the edit, so the
// paste went into the display text or replaced the selected-again value.
#include "lib/jximports/controls/EditMenu.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXFloatEdit.h"

#include "tests/support/EditRoutes.h"
#include "tests/support/MsgScript.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Opens the edit's context menu and picks its paste entry; the edit's text
// right after the paste, nothing when the menu had no paste entry. (The
// offscreen platform leaves the form inactive once the menu is gone, so the
// edit is left and reformats its text then.)
std::optional<QString> PasteFromContextMenu(QLineEdit& Edit)
{
    std::optional<QString> Pasted;
    QTimer::singleShot(0, [&Pasted, &Edit] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Menu = qobject_cast<QMenu*>(W);
            if (!Menu || !Menu->isVisible())
                continue;
            QAction* Paste = nullptr;
            for (QAction* A : Menu->actions())
                if (IsPasteAction(*A))
                    Paste = A;
            Menu->close();
            if (Paste && Paste->isEnabled()) {
                Paste->trigger();
                Pasted = Edit.text();
            }
        }
    });
    const QPoint At(5, 5);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Edit.mapToGlobal(At));
    QApplication::sendEvent(&Edit, &Event);
    return Pasted;
}

}  // namespace

TEST(EditContextMenu, PastesThroughTheEditsFilterAtTheCaretOfTheTypedText)
{
    struct Case {
        const char* Row;
        std::function<QLineEdit*(QWidget*)> Make;
        const char* Before;
        const char* Clip;
        const char* After;
    };
    const Case Cases[] = {
        {"float edit refuses letters", [](QWidget* P) { return new TJXFloatEdit(P); }, "5", "7x8y", "5"},
        {"float edit takes a number", [](QWidget* P) { return new TJXFloatEdit(P); }, "5", "1.5", "51,5"},
        {"spin edit refuses letters", [](QWidget* P) { return new TJXSpinEdit(P); }, "5", "7x8y", "5"},
        {"date edit refuses no date", [](QWidget* P) { return new TJXDateEdit(P); }, "", "7x8y", ""},
        {"date edit takes a date", [](QWidget* P) { return new TJXDateEdit(P); }, "", "24.12.2026", "24.12.2026"},
        {"button edit drops line breaks", [](QWidget* P) { return new TJXButtonEdit(P); }, "", "ab\r\ncd", "abcd"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        QWidget Form;
        QLineEdit* Edit = C.Make(&Form);
        Edit->resize(120, 22);
        Form.show();
        QApplication::setActiveWindow(&Form);
        Edit->setFocus();
        Edit->setText(QString::fromLatin1(C.Before));
        Edit->setCursorPosition(int(Edit->text().size()));
        QApplication::clipboard()->setText(QString::fromLatin1(C.Clip));
        EXPECT_EQ(PasteFromContextMenu(*Edit), QString::fromLatin1(C.After));
    }
    QApplication::clipboard()->clear();
}

// Before, a text dragged from another program was dropped straight into the
// text, past the filter: "7x8y" stood in a float edit.
TEST(EditDrop, ADropGoesThroughTheSameFilterAsAPaste)
{
    struct Case {
        const char* Row;
        std::function<QLineEdit*(QWidget*)> Make;
        const char* Before;
        const char* Dropped;
        const char* After;
    };
    const Case Cases[] = {
        {"float edit refuses letters", [](QWidget* P) { return new TJXFloatEdit(P); }, "5", "7x8y", "5"},
        {"float edit takes a number", [](QWidget* P) { return new TJXFloatEdit(P); }, "5", "1.5", "51,5"},
        {"spin edit refuses letters", [](QWidget* P) { return new TJXSpinEdit(P); }, "5", "7x8y", "5"},
        {"date edit refuses no date", [](QWidget* P) { return new TJXDateEdit(P); }, "", "7x8y", ""},
        {"date edit takes a date", [](QWidget* P) { return new TJXDateEdit(P); }, "", "24.12.2026", "24.12.2026"},
        {"button edit drops line breaks", [](QWidget* P) { return new TJXButtonEdit(P); }, "", "ab\r\ncd", "abcd"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        QWidget Form;
        QLineEdit* Edit = C.Make(&Form);
        Edit->resize(120, 22);
        Form.show();
        QApplication::setActiveWindow(&Form);
        Edit->setFocus();
        Edit->setText(QString::fromLatin1(C.Before));
        Edit->setCursorPosition(int(Edit->text().size()));
        EditRoutes::DropText(*Edit, QString::fromLatin1(C.Dropped));
        EXPECT_EQ(Edit->text(), QString::fromLatin1(C.After));
    }
}
