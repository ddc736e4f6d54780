/*
 * Draws one report page at a time into an image and shows it in a label inside the scroll area. A
 * new page set, page number or zoom, and in the fitting modes a new window size, ends in Render,
 * which redraws the page at the dots per millimetre that Scale gives. The pages are only borrowed
 * through a pointer, so they must stay alive while they are set here.
 */
#include "platform/reports/TReportWindow.h"

#include "platform/reports/ReportRender.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TReportWindow::TReportWindow(QWidget* Parent) : QScrollArea(Parent), Canvas(new QLabel)
{
    Canvas->setAlignment(Qt::AlignCenter);
    setWidget(Canvas);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setFrameShape(QFrame::NoFrame);
}

void TReportWindow::SetPages(const TReportPages* Value)
{
    Pages = Value;
    Page = Pages && Pages->PageCount() > 0 ? 1 : 0;
    Render();
}

void TReportWindow::ShowPage(int Number)
{
    if (!Pages || Pages->PageCount() == 0)
        return;
    Page = std::clamp(Number, 1, Pages->PageCount());
    Render();
}

void TReportWindow::SetZoom(TZoomKind Value, int NewPercent)
{
    Kind = Value;
    Percent = std::clamp(NewPercent, 10, 1000);
    Render();
}

double TReportWindow::Scale() const
{
    // At 96 dpi this is 96 / 25.4 = 3.78 dots per millimetre, so at 100 % a page 210 mm wide takes
    // 794 dots.
    const double Real = logicalDpiX() / 25.4;
    if (!Pages || Kind == TZoomKind::Percent)
        return Real * Percent / 100.0;
    const QSize View = viewport()->size() - QSize(4, 4);
    const double ByWidth = View.width() / Pages->Size.width();
    if (Kind == TZoomKind::FitOneSide)
        return ByWidth;
    return std::min(ByWidth, View.height() / Pages->Size.height());
}

void TReportWindow::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    if (Kind != TZoomKind::Percent)
        Render();
}

void TReportWindow::Render()
{
    if (!Pages || Page == 0) {
        Canvas->clear();
        return;
    }
    // The floor keeps the image from getting a zero or negative size when the viewport is smaller
    // than the margin Scale subtracts.
    const double K = std::max(Scale(), 0.1);
    QImage Image(qRound(Pages->Size.width() * K), qRound(Pages->Size.height() * K), QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
        QPainter P(&Image);
        DrawReportPage(P, *Pages, Page - 1, K);
    }
    Canvas->setPixmap(QPixmap::fromImage(Image));
    Canvas->resize(Image.size());
}
