#pragma once
// The roads by which a user puts text into an edit without typing it: Ctrl+V,
// the context menu's paste entry and a drop, each driven as the user does it.
#include "lib/jximports/controls/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace EditRoutes {

// Opens the edit's context menu as a right click does and hands it to Pick
// while it is open; the menu is closed afterwards.
inline void WithContextMenu(QLineEdit& Edit, const std::function<void(QMenu&)>& Pick)
{
    QTimer::singleShot(0, [Pick] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Menu = qobject_cast<QMenu*>(W);
            if (!Menu || !Menu->isVisible())
                continue;
            Pick(*Menu);
            Menu->close();
        }
    });
    const QPoint At(5, 5);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Edit.mapToGlobal(At));
    QApplication::sendEvent(&Edit, &Event);
    // A plain line edit only pops its menu up and returns.
    QCoreApplication::processEvents();
}

// The captions of the context menu's entries, without their shortcuts.
inline QStringList ContextMenuTexts(QLineEdit& Edit)
{
    QStringList Texts;
    WithContextMenu(Edit, [&Texts](QMenu& Menu) {
        for (QAction* A : Menu.actions())
            if (!A->isSeparator())
                Texts << A->text().section(QLatin1Char('\t'), 0, 0);
    });
    return Texts;
}

// Puts Text on the clipboard and picks the menu's paste entry; the edit's
// text right after the paste, nothing when the menu had no enabled paste
// entry. (The offscreen platform leaves the form inactive once the menu is
// gone, so the edit is left then and may write or reformat its text.)
inline std::optional<QString> PasteFromMenu(QLineEdit& Edit, const QString& Text)
{
    QApplication::clipboard()->setText(Text);
    std::optional<QString> Pasted;
    WithContextMenu(Edit, [&Pasted, &Edit](QMenu& Menu) {
        for (QAction* A : Menu.actions()) {
            if (!IsPasteAction(*A) || !A->isEnabled())
                continue;
            A->trigger();
            Pasted = Edit.text();
            return;
        }
    });
    return Pasted;
}

inline void PasteWithKeys(QLineEdit& Edit, const QString& Text)
{
    QApplication::clipboard()->setText(Text);
    QTest::keyClick(&Edit, Qt::Key_V, Qt::ControlModifier);
}

// Drops Text at the end of the edit's text, as dragged from another program.
inline void DropText(QLineEdit& Edit, const QString& Text)
{
    QMimeData Data;
    Data.setText(Text);
    const QPointF At(Edit.width() - 4, Edit.height() / 2);
    QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Edit, &Enter);
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Edit, &Drop);
}

enum class TRoute { Keys, Menu, Drop };

inline const char* RouteName(TRoute Route)
{
    return Route == TRoute::Keys ? "Ctrl+V" : Route == TRoute::Menu ? "context menu" : "drop";
}

// Inserts Text by the route; the edit's text right after it.
inline QString Insert(QLineEdit& Edit, TRoute Route, const QString& Text)
{
    switch (Route) {
    case TRoute::Keys: PasteWithKeys(Edit, Text); break;
    case TRoute::Menu: return PasteFromMenu(Edit, Text).value_or(QStringLiteral("(kein Einfügen im Menü)"));
    case TRoute::Drop: DropText(Edit, Text); break;
    }
    return Edit.text();
}

constexpr TRoute AllRoutes[] = {TRoute::Keys, TRoute::Menu, TRoute::Drop};

}  // namespace EditRoutes
