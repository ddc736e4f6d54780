#pragma once
// The notebook of the screens: a row of tabs and one page per tab.
//
// One change of page runs in a fixed order, whether the user clicks a tab,
// presses a key or code sets the index: the focus leaves the old page while
// that page is still shown (so the exit handlers of its controls see it
// current, and a control that keeps the focus keeps its page), the old page's
// exit runs, the new page is shown and its tab marked, the new page's enter
// runs, and then the change is announced once, with the new index, through
// currentChanged and OnChange. A handler that sets the index again starts a
// change of its own; setting the page that is being left, while the focus
// leaves it, changes nothing. Blocked signals (QSignalBlocker) silence
// currentChanged and OnChange, never a page's enter and exit.
#include "lib/jximports/controls/ControlTypes.h"

#include <QHash>
#include <QPointer>
#include <QTabWidget>

#include <functional>

class QStackedWidget;

using TPageChangeEvent = std::function<void(QObject* Sender, int NewIndex)>;

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* Parent = nullptr);
    ~TPageControl() override;

    // The page shown; during a change the tab may already mark the next one.
    int ActivePageIndex() const;
    QWidget* ActivePage() const;
    // The same as setCurrentIndex: a change by code.
    void SetActivePageIndex(int Index) { setCurrentIndex(Index); }

    // Runs after the new page was entered, with its index.
    TPageChangeEvent OnChange;
    // A page's own enter and exit, once for every change to and from it.
    void SetPageEnter(QWidget* Page, TNotifyEvent Handler);
    void SetPageExit(QWidget* Page, TNotifyEvent Handler);

private:
    void TabChanged(int Index);
    void Change(int Index);
    void MarkTab(int Index);
    void Run(const TNotifyEvent& Handler, QWidget* Page);

    QStackedWidget* Pages = nullptr;
    int Leaving = 0;
    int Switching = 0;
    int SwitchedFrom = -1;
    QHash<QWidget*, TNotifyEvent> Enters;
    QHash<QWidget*, TNotifyEvent> Exits;
};
