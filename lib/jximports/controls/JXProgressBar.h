#pragma once
// A window-less bar of separate filled segments with an optional percentage,
// running left to right, or bottom to top when the control is taller than wide.
#include "lib/jximports/controls/JXCGrahpic.h"

#include <cstdint>

class TJXProgressBar : public TJXCustomGraphicControl {
    Q_OBJECT
    // Max first, so that a form keeps a Min above the initial Max of 100.
    Q_PROPERTY(int Max READ Max WRITE SetMaxFromForm)
    Q_PROPERTY(int Min READ Min WRITE SetMinFromForm)
    // Position carries it in a form: kept too, it would round Position to a
    // whole percent of a range other than 0 to 100.
    Q_PROPERTY(int Percent READ GetPercent WRITE SetPercent STORED false)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(QColor SegmentColor READ SegmentColorAsColor WRITE SetSegColorAsColor)
    JX_COLOR_PROPERTY(SegmentColor, SetSegColor)
    Q_PROPERTY(bool ShowPercent READ ShowPercent WRITE SetShowPercent)
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int SegmentIndent READ SegmentIndent WRITE SetSegIndent)
    Q_PROPERTY(int SegmentSize READ SegmentSize WRITE SetSegSize)
public:
    explicit TJXProgressBar(QWidget* Parent = nullptr);

    int32_t Min() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value);
    // A form may bring Min before Max (forms saved in that order): a Min above
    // the present Max waits for the Max that follows it.
    void SetMinFromForm(int32_t Value);
    void SetMaxFromForm(int32_t Value);
    TColor SegmentColor() const { return FSegmentColor; }
    void SetSegColor(TColor Value);
    uint16_t SegmentIndent() const { return FSegmentIndent; }
    void SetSegIndent(uint16_t Value);
    uint16_t SegmentSize() const { return FSegmentSize; }
    void SetSegSize(uint16_t Value);
    bool ShowPercent() const { return FShowPercent; }
    void SetShowPercent(bool Value);
    uint16_t GetPercent() const;
    void SetPercent(uint16_t Value);

    TNotifyEvent OnChange;

    JX_PUBLISH(BorderColor) JX_PUBLISH(BorderEdges) JX_PUBLISH(BorderIndent)
    JX_PUBLISH(BorderOutdent) JX_PUBLISH(BorderStyle) JX_PUBLISH(BorderWidth)

protected:
    void Paint() override;
    void PaintSegments();
    // The percentage in a colour that stands out from the part behind it.
    void PaintCaption(QRect& Rect, bool Measure) override;

private:
    int32_t FMinAfterMax = -1;
    // What lies behind the part of the percentage being drawn.
    QColor FCaptionBehind;
    // The bar follows a loop that sets Position without returning to the
    // event loop, so the writers paint at once instead of scheduling a paint.
    void PaintNow() { repaint(); }

    int32_t FMin = 0;
    int32_t FMax = 100;
    int32_t FPosition = 0;
    TColor FSegmentColor = clNavy;
    uint16_t FSegmentIndent = 2;
    uint16_t FSegmentSize = 8;
    bool FShowPercent = false;
};
