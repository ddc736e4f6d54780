#pragma once
// The page view a job renders into: one page at a time, zoomed by percent
// (100 % is the paper's real size on the screen), to the page width or to the
// whole page, scrolled when larger than the window.
#include "platform/reports/ReportPages.h"

#include <QScrollArea>

class QLabel;

enum class TZoomKind { Percent, FitOneSide, FitBothSides };

class TReportWindow : public QScrollArea {
public:
    explicit TReportWindow(QWidget* Parent = nullptr);
    void SetPages(const TReportPages* Pages);
    int CurrentPage() const { return Page; }  // 1-based; 0 without pages
    void ShowPage(int Number);                // clamped to the pages there are
    void SetZoom(TZoomKind Kind, int Percent = 100);
    TZoomKind ZoomKind() const { return Kind; }
    int ZoomPercent() const { return Percent; }
    // Dots per millimetre the current zoom draws with.
    double Scale() const;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    const TReportPages* Pages = nullptr;
    QLabel* Canvas;
    int Page = 0;
    TZoomKind Kind = TZoomKind::Percent;
    int Percent = 100;
    void Render();
};
