// The paste entry of the edits' context menu goes through the same filter as
// Ctrl+V: before, the line edit's own menu pasted "7x8y" into a float edit.
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXFloatEdit.h"

#include "tests/support/MsgScript.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Opens the edit's context menu and picks its paste entry; false when the
// menu had none.
bool PasteFromContextMenu(QLineEdit& Edit)
{
    bool Found = false;
    QTimer::singleShot(0, [&Found] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Menu = qobject_cast<QMenu*>(W);
            if (!Menu || !Menu->isVisible())
                continue;
            QAction* Paste = nullptr;
            for (QAction* A : Menu->actions())
                if (A->objectName() == QLatin1String("edit-paste"))
                    Paste = A;
            Menu->close();
            if (Paste && Paste->isEnabled()) {
                Found = true;
                Paste->trigger();
            }
        }
    });
    const QPoint At(5, 5);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Edit.mapToGlobal(At));
    QApplication::sendEvent(&Edit, &Event);
    return Found;
}

}  // namespace

TEST(EditContextMenu, PastesThroughTheEditsFilter)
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
        Edit->setFocus();
        Edit->setText(QString::fromLatin1(C.Before));
        Edit->setCursorPosition(int(Edit->text().size()));
        QApplication::clipboard()->setText(QString::fromLatin1(C.Clip));
        EXPECT_TRUE(PasteFromContextMenu(*Edit));
        EXPECT_EQ(Edit->text(), QString::fromLatin1(C.After));
    }
    QApplication::clipboard()->clear();
}
