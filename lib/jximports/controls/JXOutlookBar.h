#pragma once
// The group navigation bar: header, page, header, page, ... from the top.
// Exactly one page is open and takes the height the others leave; the other
// pages have height 0. A header's click opens the page below it.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/JXOutlookPage.h"

#include <QList>
#include <QPointer>
#include <QWidget>


class TJXOutlookPageBtn;

class TJXOutlookBar : public QWidget {
    Q_OBJECT
    // The groups as the form designer stores them: one line per group.
    Q_PROPERTY(QStringList Groups READ GroupLines WRITE SetGroupLines)
    Q_PROPERTY(JXChoices::TJXAlign Align READ AlignChoice WRITE SetAlignChoice)
public:
    explicit TJXOutlookBar(QWidget* Parent = nullptr);
    ~TJXOutlookBar() override;

    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    JXChoices::TJXAlign AlignChoice() const { return JXChoices::TJXAlign(Align()); }
    void SetAlignChoice(JXChoices::TJXAlign Value) { SetAlign(TAlign(Value)); }

    TJXOutlookPage* ActivePage() const { return FActivePage; }
    void SetActivePage(TJXOutlookPage* Page);
    // Adds a group (header and page); its page opens.
    TJXOutlookPage* InsertItem();
    // A page or header that goes takes its partner with it.
    void RemoveItem(QObject* Control);
    // A page of this bar opens; for a header, the page below it.
    void ActivatePage(QWidget* Control);
    // The open page takes all free height.
    void ResizeItems();
    // Keeps a moved header and its page together, once the event loop runs.
    void AlignItem(QWidget* Control);

    int ItemCount() const { return int(FItems.size()); }
    QWidget* Item(int Index) const { return FItems.at(Index); }
    TJXOutlookPageBtn* Header(int Group) const;
    TJXOutlookPage* Page(int Group) const;
    // Each group's caption, the captions of its entries and whether it is
    // the open one; set replaces every group.
    QStringList GroupLines() const;
    void SetGroupLines(const QStringList& Lines);

    TNotifyEvent OnResize;

    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void AlignControls();
    bool IsPage(const QObject* Item) const { return FPages.contains(Item); }

    QList<QWidget*> FItems;
    QList<const QObject*> FPages;
    QPointer<TJXOutlookPage> FActivePage;
    bool FRemoving = false;
};
