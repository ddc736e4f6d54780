#pragma once
// The class library's speed button: a flat or framed button that can stay down,
// alone or as one of a radio group (same GroupIndex under the same parent), with
// a glyph strip of up to four images (up, disabled, clicked, held down).
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QImage>
#include <QWidget>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* Parent = nullptr);

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    // Carried to every button of the group, as the group shares one rule.
    void SetAllowAllUp(bool Value);
    bool Down() const { return FDown; }
    // A button without group never stays down; a group's only down button
    // stays down unless AllowAllUp; going down releases the others.
    void SetDown(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& Value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // -1 centres glyph and caption; otherwise the distance from the edge.
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    // -1 spreads the room evenly; otherwise the distance of glyph and caption.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }

    // What a press and release inside does: toggles within the group rules,
    // then OnClick.
    void Click();

    // Where glyph and caption go inside the button's rectangle (before the
    // one-pixel shift of a pressed button).
    QRect GlyphRect() const;
    QRect CaptionRect() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    // The colour the button's face is filled with.
    virtual QColor FaceColor() const;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    enum class State { Up, Disabled, Down, Exclusive };
    State DrawState() const;
    QImage GlyphImage(State S) const;
    QSize GlyphSize() const;
    void CalcLayout(QRect& GlyphR, QRect& CaptionR) const;
    void PaintFrame(QPainter& P, bool Sunken) const;
    void ReleaseOthersInGroup();
    QList<TSpeedButton*> GroupMates() const;

    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FFlat = false;
    QImage FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    QString FCaption;
    int FTag = 0;
    bool FShowHint = false;
    bool FPressed = false;  // the mouse holds the button
    bool FMouseInside = false;
};
