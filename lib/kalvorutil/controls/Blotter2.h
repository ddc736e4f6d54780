#pragma once
// A panel painted as a framed blotter with ornamented corners; the report
// preview hosts its report in one.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QWidget>

enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TBlotter : public QWidget, public TAlignHost {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(int BorderWidth MEMBER BorderWidth)
    Q_PROPERTY(JXChoices::TJXAlign Align READ AlignChoice WRITE SetAlignChoice)
public:
    explicit TBlotter(QWidget* Parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The panel's frame settings: the blotter paints none of them, but they
    // keep the children's area as a panel keeps it.
    int BorderWidth = 0;
    TPanelBevel BevelInner = bvNone;
    TPanelBevel BevelOuter = bvRaised;
    int BevelWidth = 1;
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    JXChoices::TJXAlign AlignChoice() const { return JXChoices::TJXAlign(Align()); }
    void SetAlignChoice(JXChoices::TJXAlign Value) { SetAlign(TAlign(Value)); }

    QRect AlignRect() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void PaintCorner(QPainter& P, bool MirrorX, bool MirrorY);
    TColor FColor = clBtnFace;
};
