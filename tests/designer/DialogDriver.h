#pragma once
// Acts on the next modal dialog of a class once it shows.
#include <QApplication>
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
