/*
 * Keeps a page's item buttons stacked in a column and paints the frame around them. InsertItem and
 * a resize run the same stacking pass, so the button widths follow the page.
 */
#include "lib/jximports/controls/JXOutlookPage.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/JXOutlookBtn.h"

#include <QPainter>

TJXOutlookPage::TJXOutlookPage(QWidget* Parent)
    : QWidget(Parent)
{
}

void TJXOutlookPage::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

TJXOutlookBtn* TJXOutlookPage::InsertItem()
{
    auto* Item = new TJXOutlookBtn(this);
    // A child added to a parent already on screen stays hidden until shown.
    Item->show();
    AlignControls();
    return Item;
}

void TJXOutlookPage::AlignControls()
{
    // Buttons 20 high land at 1, 21 and 41.
    int Top = 1;
    for (QObject* C : children())
        if (auto* Item = qobject_cast<TJXOutlookBtn*>(C)) {
            Item->setGeometry(1, Top, qMax(0, width() - 2), Item->height());
            Top += Item->height();
        }
}

void TJXOutlookPage::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    QRect R = rect();
    P.fillRect(R, ColorToQColor(FColor, palette()));
    Frame3D(P, R, QColor(0, 0, 0), ColorToQColor(FColor, palette()), 1);
}

void TJXOutlookPage::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    AlignControls();
}
