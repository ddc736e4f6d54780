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
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>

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

// Acts on the modal windows as a user would, one step per window in order:
// a step waits until a window of its class is the active modal one and acts
// on it once. A step that opens the next window returns only when that one
// closes, so each step is taken off before it acts, and acts outside the
// tick that found its window.
class Bediener {
public:
    template <class T>
    void Bei(std::function<void(T&)> Tun)
    {
        Schritte.push_back({[](QWidget* W) { return dynamic_cast<T*>(W) != nullptr; },
                            [Tun](QWidget* W) { Tun(*dynamic_cast<T*>(W)); }, typeid(T).name()});
    }
    void Start()
    {
        Takt.setInterval(20);
        QObject::connect(&Takt, &QTimer::timeout, [this] { Weiter(); });
        Takt.start();
    }
    // The class of every step not yet taken.
    QStringList Offen() const
    {
        QStringList L;
        for (const Schritt& S : Schritte)
            L << QLatin1String(S.Name);
        return L;
    }

private:
    struct Schritt {
        std::function<bool(QWidget*)> Passt;
        std::function<void(QWidget*)> Tun;
        const char* Name;
    };
    void Weiter()
    {
        QWidget* W = QApplication::activeModalWidget();
        if (!W || Schritte.empty() || !Schritte.front().Passt(W) || !W->isVisible())
            return;
        const Schritt S = Schritte.front();
        Schritte.pop_front();
        // Acted on after the tick: a timer does not fire again while its
        // own tick runs, and the step's window may open the next one.
        QTimer::singleShot(0, W, [S, W] { S.Tun(W); });
    }
    std::deque<Schritt> Schritte;
    QTimer Takt;
};

// Runs Tun while a window of class T opens: Antwort acts on it; a window
// still open afterwards is closed, so a test never hangs.
template <class T>
void Waehrend(const std::function<void()>& Tun, const std::function<void(T&)>& Antwort)
{
    QTimer Uhr;
    Uhr.setInterval(10);
    bool Erledigt = false;
    QObject::connect(&Uhr, &QTimer::timeout, [&] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Fenster = dynamic_cast<T*>(W);
            if (!Fenster || !Fenster->isVisible() || Erledigt)
                continue;
            Erledigt = true;
            Antwort(*Fenster);
            if (Fenster->isVisible())
                Fenster->reject();
        }
    });
    Uhr.start();
    Tun();
    Uhr.stop();
    EXPECT_TRUE(Erledigt) << typeid(T).name() << " never opened";
}
