#pragma once
// Acts on the next modal dialog of a class once it shows; measures a title
// as Designer's title bar shows it.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

template <class Dialog>
void WhenShown(std::function<void(Dialog&)> Action)
{
    QTimer::singleShot(0, [Action] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* D = qobject_cast<Dialog*>(W); D && D->isVisible()) {
                Action(*D);
                return;
            }
        ADD_FAILURE() << "no dialog shown";
    });
}

// What the title bar shows in Designer: the title, then " — " and
// Designer's name, in the bold title font, beside the bar's icon and buttons
// (about 110 pixels).
inline int ShownTitleWidth(const QWidget& Dialog)
{
    QFont Bold = QApplication::font();
    Bold.setBold(true);
    const QString Shown = Dialog.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    return QFontMetrics(Bold).horizontalAdvance(Shown) + 110;
}

// Designer's windows carry its name.
struct TAsDesigner {
    const QString Was = QGuiApplication::applicationDisplayName();
    TAsDesigner() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Qt Designer")); }
    ~TAsDesigner() { QGuiApplication::setApplicationDisplayName(Was); }
};
