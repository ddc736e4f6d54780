#pragma once
// Acts on a modal window once it shows, from inside its own event loop.
// A single zero timer fires too early whenever the code under test runs the
// event loop before it opens the window (a wait message, a repaint), and the
// test then hangs in the window's exec(). This watch polls until a modal
// window of the wanted class is active; if none comes within the time given,
// it fails the test and closes whatever modal window is open, so the test
// ends either way.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

template <class Window>
void ImModalenFenster(const std::function<void(Window&)>& Tun, int Millisekunden = 10000)
{
    auto* Uhr = new QTimer(qApp);
    auto Seit = std::make_shared<QElapsedTimer>();
    Seit->start();
    Uhr->setInterval(10);
    // A watch whose test has ended without the window stops unseen: that
    // test's own checks tell what went wrong, and the next test is left alone.
    const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(Uhr, &QTimer::timeout, Uhr, [Uhr, Seit, Tun, Millisekunden, Test] {
        if (testing::UnitTest::GetInstance()->current_test_info() != Test) {
            Uhr->stop();
            Uhr->deleteLater();
            return;
        }
        QWidget* Modal = QApplication::activeModalWidget();
        if (auto* W = dynamic_cast<Window*>(Modal)) {
            Uhr->stop();
            Uhr->deleteLater();
            Tun(*W);
            return;
        }
        if (Seit->elapsed() < Millisekunden)
            return;
        Uhr->stop();
        Uhr->deleteLater();
        ADD_FAILURE() << "no modal window of the expected class showed within " << Millisekunden << " ms";
        if (auto* D = qobject_cast<QDialog*>(Modal))
            D->reject();
        else if (Modal)
            Modal->close();
    });
    Uhr->start();
}
