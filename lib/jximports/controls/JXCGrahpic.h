#pragma once
// The window-less twin of TJXCustomControl: no children, and while
// ParentColor is set it paints no background, so the parent shows through.
#include "lib/jximports/controls/JXCControl.h"

class TJXCustomGraphicControl : public TJXFramedControl {
    Q_OBJECT
public:
    explicit TJXCustomGraphicControl(QWidget* Parent = nullptr);

    // The rectangle inside frame (on the chosen edges), indent and outdent
    // (on all four sides).
    QRect GetInnerRect() const;
    int GetInnerWidth() const { return GetInnerRect().width(); }
    int GetInnerHeight() const { return GetInnerRect().height(); }

protected:
    void PaintBackground() override;
    bool CanAutoSize() const override { return AutoSize() && ShowCaption(); }
};
