#pragma once
// The buttons of the group navigation bar: item buttons with a large or small
// glyph and a word-wrapped caption, and the group headers. A glyph is a strip
// of up to three square cells: normal, disabled, under the mouse.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

int RWidth(const QRect& R);
int RHeight(const QRect& R);

class TJXGlyph {
public:
    TJXGlyph(uint16_t Indent = 2, uint16_t Spacing = 4) : FIndent(Indent), FSpacing(Spacing) {}

    const QImage& Glyph() const { return FGlyph; }
    // Count follows an exact strip (width div height); an empty picture has none.
    void SetGlyph(const QImage& Value);
    uint16_t Count() const { return FCount; }
    void SetCount(uint16_t Value);   // at most 3
    uint16_t Indent() const { return FIndent; }
    void SetIndent(uint16_t Value);
    uint16_t Spacing() const { return FSpacing; }
    void SetSpacing(uint16_t Value);
    // Copies picture, count, indent and spacing; nullptr clears them.
    void Assign(const TJXGlyph* Source);
    // Another kind of object cannot be assigned to a glyph, nor a glyph to it.
    void Assign(const QObject* Source);
    void AssignTo(QObject* Dest) const;

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    QImage FGlyph;
    uint16_t FCount = 0;
    uint16_t FIndent;
    uint16_t FSpacing;
};

class TJXOutlookBtn : public QWidget {
    Q_OBJECT
public:
    explicit TJXOutlookBtn(QWidget* Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool ButtonLarge() const { return FButtonLarge; }
    void SetButtonLarge(bool Value);
    TJXGlyph& GlyphLarge() { return FGlyphLarge; }
    TJXGlyph& GlyphSmall() { return FGlyphSmall; }
    bool Visible() const { return FVisible; }
    // Off keeps the button in its place with height 0; on restores its height.
    void SetVisible(bool Value);
    bool Hover() const { return FHover; }
    bool Pressed() const { return FPressed; }

    QRect GlyphRect() const { return FGlyphRect; }
    QRect CaptionRect() const { return FCaptionRect; }
    QRect BorderRect() const { return FBorderRect; }

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

    // Re-runs the layout of glyph, caption and border.
    void Layout();

protected:
    TJXOutlookBtn(QWidget* Parent, bool Header);

    virtual QRect GetGlyphRect();
    virtual QRect GetCaptionRect();
    virtual QRect GetBorderRect();
    virtual void PaintBorder(QPainter& P);
    virtual void PaintGlyph(QPainter& P);
    virtual void PaintCaption(QPainter& P);
    virtual void Click();

    const TJXGlyph& UsedGlyph() const { return FButtonLarge && !FHeader ? FGlyphLarge : FGlyphSmall; }
    QColor Q(TColor C) const { return ColorToQColor(C, palette()); }

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    bool FHeader = false;
    bool FHover = false;
    bool FPressed = false;

private:
    QString FCaption;
    TColor FColor = clBtnShadow;
    bool FAutoSize = false;
    bool FButtonLarge = false;
    TJXGlyph FGlyphLarge;
    TJXGlyph FGlyphSmall;
    bool FVisible = true;
    int FHiddenHeight = 0;
    bool FInLayout = false;
    QRect FGlyphRect, FCaptionRect, FBorderRect;
    // Lays out the page or bar again after this item's height changed.
    void RealignParent();
};

class TJXOutlookPageBtn : public TJXOutlookBtn {
    Q_OBJECT
public:
    explicit TJXOutlookPageBtn(QWidget* Parent = nullptr);

protected:
    void PaintBorder(QPainter& P) override;
    void PaintCaption(QPainter& P) override;
    void Click() override;
};
