#pragma once
// The tab strip turned into a notebook: the strip along the bottom, a framed
// page area above it. TJXTabPages keeps one page per tab and shows the page of
// the selected tab; TJXTabSheet keeps one page for all tabs.
//
// Pages are made in code: the page operations below do what the page-list
// editor does to the component, so the editor and the screens share them.
#include "lib/jximports/controls/JXScrollBox.h"
#include "lib/jximports/controls/JXTabSet.h"

#include <QList>

class TJXCustomTabPages;

// A scroll box with a caption; its enter and exit go to its container.
class TJXTabPage : public TJXScrollBox {
    Q_OBJECT
    // What a form keeps of a page besides its caption and its controls.
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetPageColorAsColor)
    JX_COLOR_PROPERTY(Color, SetPageColor)
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
public:
    explicit TJXTabPage(QWidget* Parent = nullptr);

    QString PageCaption() const { return Caption(); }
    int HelpContext = 0;
    // The page's colour, shown behind its scrolling contents too.
    void SetPageColor(TColor Value);

    TJXCustomTabPages* Container() const;

private:
    void FocusMoved(QWidget* Old, QWidget* Now);
};

class TJXCustomTabPages : public TJXCustomTabSet, public TAlignHost {
    Q_OBJECT
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight STORED false)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth STORED false)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    // A notebook's height is its pages', not its tabs'.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize DESIGNABLE false STORED false)
public:
    explicit TJXCustomTabPages(QWidget* Parent = nullptr);

    int BorderIndent() const { return FBorderIndent; }
    virtual void SetBorderIndent(int Value);
    // The page area's size, computed from the control's size.
    int ClientHeight() const;
    int ClientWidth() const;
    // 1 height, 2 width; a negative value becomes 250. The control is resized.
    virtual void SetClientSize(int Index, int Value);
    void SetClientHeight(int Value) { SetClientSize(1, Value); }
    void SetClientWidth(int Value) { SetClientSize(2, Value); }
    void SetMargin(std::int16_t Value) override;

    // The page area the pages fill.
    QRect AlignRect() const override;

    virtual void PageOnEnter();
    virtual void PageOnExit();

protected:
    void SizeChanged() override;
    void PaintOverTop(QPainter& Canvas) override;
    // Lays the pages out in the page area again.
    void Layout();
    // A new page as the editor makes it: filling the page area, no border,
    // the colour and help context given, disabled, hidden, no tab stop.
    TJXTabPage* NewPage(const QString& Caption, TColor Color, int HelpContext);

private:
    int FBorderIndent = 0;
};

class TJXTabPages : public TJXCustomTabPages {
    Q_OBJECT
    // The pages as forms of earlier versions stored them, one line per page in
    // tab order; such a form still loads. A form now keeps the pages as the
    // control's child widgets, with the controls on them.
    Q_PROPERTY(QStringList Pages READ PageLines WRITE SetPageLines DESIGNABLE false STORED false)
    // One page per tab: the tabs are edited with their pages in the page
    // editor only (a line deleted from a plain list would leave its page).
    // The form keeps them.
    Q_PROPERTY(QStringList Items READ Items WRITE SetTabs DESIGNABLE false)
public:
    explicit TJXTabPages(QWidget* Parent = nullptr);
    ~TJXTabPages() override;

    int PageCount() const { return int(FPages.size()); }
    TJXTabPage* Page(int Index) const { return FPages.value(Index); }
    // Hides the current page, selects the tab and shows its page; a tab
    // without page raises EListError (the tab stays selected).
    void SetIndex(std::int16_t Value) override;

    // The page operations. Insert puts a tab line and its new page at
    // Position; Replace sets a tab's line and its page's help context and
    // colour; Delete removes a tab with its page and every control on it
    // (the last one is refused); Swap exchanges a tab with its neighbour
    // (Direction -1 or +1), line and page together.
    TJXTabPage* InsertTab(int Position, const QString& Line, TColor Color, int HelpContext = 0);
    void ReplaceTab(int Position, const QString& Line, int HelpContext, TColor Color);
    void DeleteTab(int Position);
    void SwapTab(int Position, int Direction);
    // Delete without freeing: the tab line goes and its page leaves the page
    // list, hidden but alive with its controls, for the caller to keep (the
    // form designer keeps it to undo the deletion). The last tab is refused
    // as by DeleteTab.
    TJXTabPage* TakeTab(int Position);
    // Puts a tab line and an existing page back at Position.
    void InsertTab(int Position, const QString& Line, TJXTabPage* Page);
    // A page a form brings (made with its controls before it is added): put
    // in the page list at Position, or at the end, as a loaded page is.
    Q_INVOKABLE void AddPage(QWidget* Page);
    void InsertPage(int Position, QWidget* Page);
    // Shows the page of the selected tab and hides the others, as a loaded
    // form does.
    void ShowCurrentPage();
    // Each page's caption, help context and colour; set replaces every page.
    QStringList PageLines() const;
    void SetPageLines(const QStringList& Lines);

protected:
    bool CanSelectFormIndex(int Value) const override
    {
        return TJXCustomTabPages::CanSelectFormIndex(Value) && Page(Value) != nullptr;
    }

private:
    void CheckPosition(int Position) const;
    // Forgets a page freed by someone else (the form designer deletes pages
    // it manages).
    void Track(TJXTabPage* Page);
    QList<TJXTabPage*> FPages;
};

class TJXTabSheet : public TJXCustomTabPages {
    Q_OBJECT
public:
    explicit TJXTabSheet(QWidget* Parent = nullptr);
    TJXTabPage* Page() const { return FPage; }
    // A page a form brings (made with its controls before it is added)
    // becomes the sheet's page in place of the one it made itself.
    Q_INVOKABLE void AddPage(QWidget* Page);

private:
    TJXTabPage* FPage;
};
