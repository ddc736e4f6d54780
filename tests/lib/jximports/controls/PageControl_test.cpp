// The screens' notebook driven as the user drives it: a change of page by a
// click on a tab, by the keys and by code runs the old page's exit, the new
// page's enter and the change handler once each, with the new index; the
// focus leaves the old page while it is still shown; tab and page agree.
#include "lib/jximports/controls/PageControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class PageControlTest : public testing::Test {
public:
    void SetUp() override
    {
        Fenster.resize(400, 300);
        auto* L = new QVBoxLayout(&Fenster);
        Seiten = new TPageControl(&Fenster);
        L->addWidget(Seiten);
        for (const char* Titel : {"Befund", "Planung", "Zahnkreuz"}) {
            auto* Seite = new QWidget;
            auto* E = new QLineEdit(Seite);
            E->setObjectName(QString::fromLatin1(Titel));
            Felder.push_back(E);
            const int Nr = Seiten->addTab(Seite, QString::fromLatin1(Titel));
            Seiten->SetPageEnter(Seite, [this, Nr](QObject*) { Log << QStringLiteral("enter %1").arg(Nr); });
            Seiten->SetPageExit(Seite, [this, Nr](QObject*) { Log << QStringLiteral("exit %1").arg(Nr); });
        }
        Seiten->OnChange = [this](QObject*, int Nr) {
            Log << QStringLiteral("change %1 shown %2").arg(Nr).arg(Seiten->ActivePageIndex());
        };
        QObject::connect(Seiten, &QTabWidget::currentChanged,
                         [this](int Nr) { Log << QStringLiteral("signal %1").arg(Nr); });
        Fenster.show();
        QApplication::setActiveWindow(&Fenster);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenster));
        Log.clear();
    }

    // Runs Handler when Feld loses the focus; deleting the answer ends it.
    static QObject* FokusWeg(QWidget* Feld, std::function<void()> Handler)
    {
        struct TFilter : QObject {
            std::function<void()> H;
            bool eventFilter(QObject*, QEvent* E) override
            {
                if (E->type() == QEvent::FocusOut)
                    H();
                return false;
            }
        };
        auto* F = new TFilter;
        F->setParent(Feld);
        F->H = std::move(Handler);
        Feld->installEventFilter(F);
        return F;
    }

    void Klick(int Nr)
    {
        QTabBar* Leiste = Seiten->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier, Leiste->tabRect(Nr).center());
    }

    // Tab, page and shown widget agree on Nr.
    void Stimmt(int Nr)
    {
        EXPECT_EQ(Seiten->tabBar()->currentIndex(), Nr);
        EXPECT_EQ(Seiten->ActivePageIndex(), Nr);
        EXPECT_EQ(Seiten->currentIndex(), Nr);
        for (int I = 0; I < Seiten->count(); ++I)
            EXPECT_EQ(Seiten->widget(I)->isVisible(), I == Nr) << I;
    }

    QWidget Fenster;
    TPageControl* Seiten = nullptr;
    std::vector<QLineEdit*> Felder;
    QStringList Log;
};

TEST_F(PageControlTest, EveryWayOfChangingRunsExitEnterAndChangeOnceWithTheIndex)
{
    struct {
        const char* Weg;
        std::function<void(PageControlTest&)> Wechsel;
    } Faelle[] = {
        {"click", [](PageControlTest& T) { T.Klick(1); }},
        {"Ctrl+Tab", [](PageControlTest& T) { QTest::keyClick(T.Felder[0], Qt::Key_Tab, Qt::ControlModifier); }},
        {"arrow on the tab bar",
         [](PageControlTest& T) {
             T.Seiten->tabBar()->setFocus();
             QTest::keyClick(T.Seiten->tabBar(), Qt::Key_Right);
         }},
        {"code", [](PageControlTest& T) { T.Seiten->setCurrentIndex(1); }},
    };
    for (auto& F : Faelle) {
        SCOPED_TRACE(F.Weg);
        Seiten->setCurrentIndex(0);
        Felder[0]->setFocus();
        Log.clear();
        F.Wechsel(*this);
        EXPECT_EQ(Log, QStringList({"exit 0", "enter 1", "signal 1", "change 1 shown 1"}));
        Stimmt(1);
        // The tab of the shown page changes nothing.
        Log.clear();
        Klick(1);
        EXPECT_TRUE(Log.isEmpty()) << Log.join(", ").toStdString();
    }
}

TEST_F(PageControlTest, TheFocusLeavesTheOldPageWhileItIsStillShown)
{
    // The field's exit handler puts back the page it believes current, as a
    // screen that re-applies its state does: that is no change of its own.
    int SeiteBeimVerlassen = -1;
    FokusWeg(Felder[2], [&] {
        SeiteBeimVerlassen = Seiten->ActivePageIndex();
        const QSignalBlocker Block(Seiten);
        Seiten->setCurrentIndex(2);
    });
    Seiten->setCurrentIndex(2);
    Felder[2]->setFocus();
    ASSERT_TRUE(Felder[2]->hasFocus());
    Log.clear();
    Klick(1);
    EXPECT_EQ(SeiteBeimVerlassen, 2);
    EXPECT_EQ(Log, QStringList({"exit 2", "enter 1", "signal 1", "change 1 shown 1"}));
    Stimmt(1);
    // Afterwards the tab of the page left is a change again.
    Log.clear();
    Klick(2);
    EXPECT_EQ(Log, QStringList({"exit 1", "enter 2", "signal 2", "change 2 shown 2"}));
    Stimmt(2);
}

TEST_F(PageControlTest, AFieldThatKeepsTheFocusKeepsItsPage)
{
    QObject* Filter = FokusWeg(Felder[0], [&] { Felder[0]->setFocus(); });
    Felder[0]->setFocus();
    Log.clear();
    Klick(2);
    EXPECT_TRUE(Log.isEmpty()) << Log.join(", ").toStdString();
    Stimmt(0);
    EXPECT_TRUE(Felder[0]->hasFocus());
    delete Filter;
    Klick(2);
    Stimmt(2);
}

TEST_F(PageControlTest, AChangeHandlerThatGoesBackLeavesTabAndPageAgreeing)
{
    // A tab that only opens a window returns to the page the user was on.
    Seiten->OnChange = [this](QObject*, int Nr) {
        Log << QStringLiteral("change %1").arg(Nr);
        if (Nr == 2) {
            const QSignalBlocker Block(Seiten);
            Seiten->setCurrentIndex(1);
        }
    };
    Klick(1);
    Log.clear();
    Klick(2);
    EXPECT_EQ(Log, QStringList({"exit 1", "enter 2", "signal 2", "change 2", "exit 2", "enter 1"}));
    Stimmt(1);
    Log.clear();
    Klick(2);
    EXPECT_EQ(Log, QStringList({"exit 1", "enter 2", "signal 2", "change 2", "exit 2", "enter 1"}));
    Stimmt(1);
}

TEST_F(PageControlTest, BlockedSignalsSilenceTheAnnouncementButNotEnterAndExit)
{
    {
        const QSignalBlocker Block(Seiten);
        Seiten->setCurrentIndex(2);
    }
    EXPECT_EQ(Log, QStringList({"exit 0", "enter 2"}));
    Stimmt(2);
}

// Before, a widget that the switch of pages showed (or that the mouse pointer
// then entered) could set the page control anew while the pages were still
// switching: the page followed that request, the tab the click, and the two
// disagreed. The page being left changes nothing then; another page wins.
TEST_F(PageControlTest, APageSetWhileThePagesSwitchLeavesTabAndPageAgreeing)
{
    struct Case {
        const char* Row;
        int SetOnShow;
        int Shown;
    };
    const Case Cases[] = {{"the page being left", 1, 2}, {"a third page", 0, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Seiten->setCurrentIndex(1);
        struct TOnShow : QObject {
            std::function<void()> H;
            bool eventFilter(QObject*, QEvent* E) override
            {
                if (E->type() == QEvent::Show && H)
                    std::exchange(H, nullptr)();
                return false;
            }
        } OnShow;
        OnShow.H = [&] { Seiten->setCurrentIndex(C.SetOnShow); };
        Felder[2]->installEventFilter(&OnShow);
        Klick(2);
        Felder[2]->removeEventFilter(&OnShow);
        EXPECT_EQ(Seiten->tabBar()->currentIndex(), C.Shown);
        EXPECT_EQ(Seiten->ActivePageIndex(), C.Shown);
        EXPECT_TRUE(Seiten->widget(C.Shown)->isVisible());
    }
}

}  // namespace
