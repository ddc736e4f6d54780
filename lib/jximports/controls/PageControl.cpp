#include "lib/jximports/controls/PageControl.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

TPageControl::TPageControl(QWidget* Parent) : QTabWidget(Parent)
{
    Pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The tab widget would show the page as soon as the tab moves, in the
    // middle of the old page's focus handling; the page control takes the
    // whole change over instead.
    QObject::disconnect(tabBar(), SIGNAL(currentChanged(int)), this, nullptr);
    connect(tabBar(), &QTabBar::currentChanged, this, &TPageControl::TabChanged);
}

TPageControl::~TPageControl()
{
    // The pages go after the handlers: they must not reach for them.
    for (QWidget* Page : Enters.keys() + Exits.keys())
        QObject::disconnect(Page, &QObject::destroyed, this, nullptr);
}

int TPageControl::ActivePageIndex() const
{
    return Pages->currentIndex();
}

QWidget* TPageControl::ActivePage() const
{
    return Pages->currentWidget();
}

void TPageControl::SetPageEnter(QWidget* Page, TNotifyEvent Handler)
{
    if (!Enters.contains(Page) && !Exits.contains(Page))
        connect(Page, &QObject::destroyed, this, [this, Page] {
            Enters.remove(Page);
            Exits.remove(Page);
        });
    Enters.insert(Page, std::move(Handler));
}

void TPageControl::SetPageExit(QWidget* Page, TNotifyEvent Handler)
{
    if (!Enters.contains(Page) && !Exits.contains(Page))
        connect(Page, &QObject::destroyed, this, [this, Page] {
            Enters.remove(Page);
            Exits.remove(Page);
        });
    Exits.insert(Page, std::move(Handler));
}

void TPageControl::TabChanged(int Index)
{
    // While the pages switch, a widget shown or hidden (or one the mouse
    // pointer now enters) may put back the page being left: that changes
    // nothing, the tab is marked when the switch is done.
    if (Switching && Index == SwitchedFrom)
        return;
    if (Index != Pages->currentIndex()) {
        Change(Index);
        return;
    }
    // The tab marks the page shown. While the focus leaves that page this is
    // a handler putting back what is still current: no change. Otherwise the
    // tabs themselves moved (the first tab added, the shown tab removed) and
    // the index is announced as every change is.
    if (Leaving || signalsBlocked())
        return;
    emit currentChanged(Index);
    if (OnChange)
        AtControlEdge([&] { OnChange(this, Index); });
}

void TPageControl::MarkTab(int Index)
{
    const QSignalBlocker Block(tabBar());
    tabBar()->setCurrentIndex(Index);
}

void TPageControl::Run(const TNotifyEvent& Handler, QWidget* Page)
{
    if (Handler)
        AtControlEdge([&] { Handler(Page); });
}

void TPageControl::Change(int Index)
{
    // The focus leaves the old page while it is still shown. A control that
    // takes the focus back (its value is refused) keeps its page.
    if (QWidget* Old = Pages->currentWidget()) {
        QWidget* Focus = window()->focusWidget();
        if (Focus && Old->isAncestorOf(Focus)) {
            ++Leaving;
            if (tabBar()->isVisible())
                tabBar()->setFocus(Qt::OtherFocusReason);
            else
                Focus->clearFocus();
            --Leaving;
            Focus = window()->focusWidget();
            if (Focus && Old->isAncestorOf(Focus) && Pages->currentWidget() == Old) {
                MarkTab(Pages->currentIndex());
                return;
            }
        }
    }
    // A handler of the old page may have changed the page itself.
    if (Index == Pages->currentIndex() || Index < 0 || Index >= Pages->count()) {
        MarkTab(Pages->currentIndex());
        return;
    }
    if (QWidget* Old = Pages->currentWidget())
        Run(Exits.value(Old), Old);
    SwitchedFrom = Pages->currentIndex();
    ++Switching;
    Pages->setCurrentIndex(Index);
    --Switching;
    // A handler run by the switch that chose yet another page has done its
    // own change; tab and page follow that one.
    if (Pages->currentIndex() != Index) {
        MarkTab(Pages->currentIndex());
        return;
    }
    MarkTab(Index);
    if (QWidget* New = Pages->currentWidget())
        Run(Enters.value(New), New);
    if (signalsBlocked())
        return;
    emit currentChanged(Index);
    if (OnChange)
        AtControlEdge([&] { OnChange(this, Index); });
}
