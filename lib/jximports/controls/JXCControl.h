#pragma once
// The framed controls' common model: border styles with rings, inner spacing,
// and a caption laid out inside. TJXCustomControl holds and aligns children;
// TJXCustomGraphicControl (JXCGrahpic.h) paints on its parent's background.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QWidget>

constexpr TJXEdgeBorders ebAll = TJXEdgeBorders(ebLeft | ebTop | ebRight | ebBottom);


// One ring of a border style: top-left colour, bottom-right colour, width.
struct TJXBorderRing {
    TColor TopLeft, BottomRight;
    int Width;
};

// What both bases share. Properties are protected; each descendant makes
// public the ones it publishes.
class TJXFramedControl : public QWidget {
    Q_OBJECT
    // What the form designer offers and its form files keep; each descendant adds
    // the ones it publishes.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(QColor FontColor READ FontColorAsColor WRITE SetFontColorAsColor)
    JX_COLOR_PROPERTY(FontColor, SetFontColor)
public:
    ~TJXFramedControl() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    // The colour the control fills with, for children that take their parent's.
    QColor ShownColor() const { return BackgroundColor(); }

    // While a form reads its controls, writers only store; Loaded runs after.
    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void EndLoading();

    // The frame width of a style and its rings, outer ring first.
    static int FrameWidth(TJXBorderStyle Style, int BorderWidth);
    static QList<TJXBorderRing> BorderRings(TJXBorderStyle Style, TColor BorderColor,
                                            int BorderWidth);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    TJXFramedControl(QWidget* Parent, TJXBorderStyle InitialStyle);

    virtual void Loaded() {}
    virtual void Paint();
    virtual void PaintBorder(QRect& Rect, TColor TopColor, TColor BottomColor, int Count);
    virtual void PaintCaption(QRect& Rect, bool Measure);
    virtual QString GetCaption() const { return FCaption; }
    virtual void AdjustBounds();
    virtual void Refresh() { update(); }
    // The caption changed (the class library's text-changed notice).
    virtual void TextChanged();
    void RepaintBorder();
    void RepaintCaption();
    // The paint's background: the graphic base skips it while ParentColor.
    virtual void PaintBackground();
    virtual bool CanAutoSize() const { return FAutoSize; }
    virtual void BorderChanged() { Refresh(); }

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();

    // The caption's rectangle as the next paint computes it.
    QRect ComputePaintRect() const;
    // The text the system's text drawing gets: bars become line breaks with
    // WordWrap, and are dropped at the start or end.
    QString PreparedCaption() const;
    // The colour to fill with, following the parent's while ParentColor.
    QColor BackgroundColor() const;

    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    TColor BorderColor() const { return FBorderColor; }
    virtual void SetBorderColor(TColor Value);
    TJXEdgeBorders BorderEdges() const { return FBorderEdges; }
    virtual void SetBorderEdges(TJXEdgeBorders Value);
    int BorderIndent() const { return FBorderIndent; }
    virtual void SetBorderIndent(int Value);
    int BorderOutdent() const { return FBorderOutdent; }
    virtual void SetBorderOutdent(int Value);
    TJXBorderStyle BorderStyle() const { return FBorderStyle; }
    virtual void SetBorderStyle(TJXBorderStyle Value);
    int BorderWidth() const { return FBorderWidth; }
    virtual void SetBorderWidth(int Value);
    bool ShowCaption() const { return FShowCaption; }
    virtual void SetShowCaption(bool Value);
    TJXCAHorz CaptionAlignHorz() const { return FCaptionAlignHorz; }
    virtual void SetCaptionAlignHorz(TJXCAHorz Value);
    TJXCAVert CaptionAlignVert() const { return FCaptionAlignVert; }
    virtual void SetCaptionAlignVert(TJXCAVert Value);
    int CaptionIndentHorz() const { return FCaptionIndentHorz; }
    virtual void SetCaptionIndentHorz(int Value);
    int CaptionIndentVert() const { return FCaptionIndentVert; }
    virtual void SetCaptionIndentVert(int Value);
    TJXCStyle CaptionStyle() const { return FCaptionStyle; }
    virtual void SetCaptionStyle(TJXCStyle Value);
    TJXCType CaptionType() const { return FCaptionType; }
    virtual void SetCaptionType(TJXCType Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    virtual void SetShowAccelChar(bool Value);
    bool WordWrap() const { return FWordWrap; }
    virtual void SetWordWrap(bool Value);

    QRect PaintRect;
    // The painter of the running Paint; nullptr outside it.
    QPainter* PaintCanvas() const { return Canvas; }

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void ShrinkOnEdges(QRect& R, int By) const;
    int TextFlags(bool Measure) const;
    QString Shortened(const QString& S, int Width) const;
    void DrawCaptionText(const QRect& Rect, int Flags, const QString& S, TColor Color);

    QPainter* Canvas = nullptr;  // set while Paint runs
    bool FLoading = false;
    bool FPressed = false;
    QString FCaption;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TColor FFontColor = clWindowText;

    bool FAutoSize = false;
    TColor FBorderColor = clBlack;
    TJXEdgeBorders FBorderEdges = ebAll;
    int FBorderIndent = 0;
    int FBorderOutdent = 0;
    TJXBorderStyle FBorderStyle;
    int FBorderWidth = 1;
    bool FShowCaption = false;
    TJXCAHorz FCaptionAlignHorz = haCenter;
    TJXCAVert FCaptionAlignVert = vaCenter;
    int FCaptionIndentHorz = 0;
    int FCaptionIndentVert = 0;
    TJXCStyle FCaptionStyle = csNormal;
    TJXCType FCaptionType = ctNormal;
    bool FShowAccelChar = false;
    bool FWordWrap = false;
};

// A descendant publishes a protected property of the bases with this.
#define JX_PUBLISH(Name)            \
    using TJXFramedControl::Name;   \
    using TJXFramedControl::Set##Name;

#define JX_PUBLISH_BORDER_AND_CAPTION                                              \
    JX_PUBLISH(BorderColor) JX_PUBLISH(BorderEdges) JX_PUBLISH(BorderIndent)       \
    JX_PUBLISH(BorderOutdent) JX_PUBLISH(BorderStyle) JX_PUBLISH(BorderWidth)      \
    JX_PUBLISH(CaptionAlignHorz) JX_PUBLISH(CaptionAlignVert)                      \
    JX_PUBLISH(CaptionIndentHorz) JX_PUBLISH(CaptionIndentVert)                    \
    JX_PUBLISH(CaptionStyle) JX_PUBLISH(CaptionType) JX_PUBLISH(WordWrap)

class TJXCustomControl : public TJXFramedControl, public TAlignHost {
    Q_OBJECT
public:
    explicit TJXCustomControl(QWidget* Parent = nullptr);

    // The rectangle the children are aligned in: shrunk on the chosen edges by
    // frame, indent and outdent.
    QRect ClientRect() const;
    QRect AlignRect() const override { return ClientRect(); }

    TNotifyEvent OnResize;

protected:
    void BorderChanged() override;
    void resizeEvent(QResizeEvent* Event) override;
};
