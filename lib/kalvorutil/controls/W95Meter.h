#pragma once
// A progress bar of separate segments, filling from the left when wider than
// high, else from the bottom.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/controls/UtilChoices.h"

#include <QWidget>

enum StyleType { st95None, st95Lowered, st95Raised };

class TW95Meter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(int SegmentWidth READ SegmentWidth WRITE SetSegmentWidth)
    Q_PROPERTY(int SegmentGap READ SegmentGap WRITE SetSegmentGap)
    Q_PROPERTY(QColor SegmentColor READ SegmentColorAsColor WRITE SetSegmentColorAsColor)
    JX_COLOR_PROPERTY(SegmentColor, SetSegmentColor)
    Q_PROPERTY(QColor BackGroundColor READ BackGroundColorAsColor WRITE SetBackGroundColorAsColor)
    JX_COLOR_PROPERTY(BackGroundColor, SetBackGroundColor)
    Q_PROPERTY(UtilChoices::StyleType EdgeStyle READ EdgeStyleChoice WRITE SetEdgeStyleChoice)
public:
    explicit TW95Meter(QWidget* Parent = nullptr);

    int Percent() const { return FPercent; }
    // Kept within 0..100. Back to 0 or falling repaints the meter; a rising
    // value only adds segments.
    void SetPercent(int Value);
    int SegmentWidth() const { return FSegmentWidth; }
    void SetSegmentWidth(int Value);
    int SegmentGap() const { return FSegmentGap; }
    void SetSegmentGap(int Value);
    TColor SegmentColor() const { return FSegmentColor; }
    void SetSegmentColor(TColor Value);
    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor Value);
    StyleType EdgeStyle() const { return FEdgeStyle; }
    void SetEdgeStyle(StyleType Value);
    UtilChoices::StyleType EdgeStyleChoice() const { return UtilChoices::StyleType(EdgeStyle()); }
    void SetEdgeStyleChoice(UtilChoices::StyleType Value) { SetEdgeStyle(StyleType(Value)); }
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }

    // Part of Total in percent, to the nearest integer (halves to even); 0
    // for a Total of 0.
    static int IntPercent(int Total, int Part);
    static int RealPercent(double Total, double Part);

    // The segments the present percentage draws.
    QList<QRect> Segments() const;

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void UpdateProgress();

    int FPercent = 0;
    int FSegmentWidth = 8;
    int FSegmentGap = 2;
    TColor FSegmentColor = clNavy;
    TColor FBackGroundColor = clBtnFace;
    StyleType FEdgeStyle = st95Lowered;
};
