#pragma once
// A window-less push button in the system's button frame, showing one cell of
// a glyph strip and a word-wrapped caption. The hint buttons of one parent
// form a radio group through Down: one going down releases the others.
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/imaging/TBitmap.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class TJXHintButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(QPixmap Glyph READ GlyphPixmap WRITE SetGlyphPixmap)
    Q_PROPERTY(int GlyphCount READ GlyphCount WRITE SetGlyphCount)
public:
    explicit TJXHintButton(QWidget* Parent = nullptr);

    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // Down := true.
    void Check() { SetDown(true); }
    const TBitmap& Glyph() const { return FGlyph; }
    // Counts the strip's square cells (not capped); a strip whose width is no
    // whole multiple of its height leaves the count as it was.
    void SetGlyph(const TBitmap& Value);
    // The glyph as a form file keeps it.
    QPixmap GlyphPixmap() const { return QPixmap::fromImage(FGlyph.Image()); }
    void SetGlyphPixmap(const QPixmap& Value) { SetGlyph(TBitmap(Value.toImage(), pf24bit)); }
    uint16_t GlyphCount() const { return FGlyphCount; }
    // 0 without a glyph; at most 3 (normal, disabled, under the mouse).
    void SetGlyphCount(uint16_t Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    // Clears ParentColor.
    void SetColor(TColor Value);
    // The parent's background instead of Color.
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }

    bool Pressed() const { return FPressed; }
    bool Hover() const { return FHover; }

    TNotifyEvent OnClick;

protected:
    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    // Another hint button of the parent went down.
    void ButtonPressed(TJXHintButton* Sender);
    void Click();
    void Hovered(bool Inside);

    // The width that shows the caption on one line beside the glyph.
    int CaptionWidth() const;
    void FitCaption();

    TDefaultSize FDefaultSize{*this, 100, 25};
    bool FDown = false;
    TBitmap FGlyph;
    uint16_t FGlyphCount = 0;
    QString FCaption;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TColor FFontColor = clBtnText;
    bool FPressed = false;
    bool FHover = false;
};
