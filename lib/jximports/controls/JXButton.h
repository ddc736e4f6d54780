#pragma once
// A window-less push button painted entirely by itself: up to eight pictures,
// one per visual state, beside or around a word-wrapped caption, six border
// styles, an optional check-button behaviour and an optional flat look until
// the mouse is over it.
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/imaging/TPicture.h"
#include "platform/os/TAlignment.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QFontMetrics;

class TJXButtonGlyphs {
public:
    enum TIndex {
        Normal,
        NormalDisabled,
        NormalMouseIn,
        NormalMouseDown,
        Checked,
        CheckedDisabled,
        CheckedMouseIn,
        CheckedMouseDown,
    };
    static constexpr int Count = 8;

    TJXButtonGlyphs() = default;
    TJXButtonGlyphs(const TJXButtonGlyphs&) = delete;
    TJXButtonGlyphs& operator=(const TJXButtonGlyphs&) = delete;

    const TPicture& Picture(int Index) const { return Pictures[static_cast<size_t>(Index)]; }
    // Copies Value into the slot, then OnChange.
    void SetPicture(int Index, const TPicture& Value);
    // Copies all eight pictures; each copy fires OnChange.
    void Assign(const TJXButtonGlyphs& Source);
    // A picture whose width or height is below 1 counts as none.
    bool Empty(int Index) const;

    std::function<void(TJXButtonGlyphs& Sender)> OnChange;

private:
    std::array<TPicture, Count> Pictures;
};

// Scoped: bsNone and bsSingle are the framed controls' border styles too.
enum class TJXButtonBorderStyle { bsStandard, bsRaised, bsInset, bsSingle, bsPalette, bsNone };
enum TJXButtonButtonStyles { tsCheckButton = 0x1, tsChecked = 0x2, tsExplorer = 0x4, tsTransparent = 0x8 };
Q_DECLARE_FLAGS(TJXButtonStyle, TJXButtonButtonStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJXButtonStyle)
enum TJXButtonAlign { gaCenter, gaLeft, gaRight, gaTop, gaBottom };

using TJXButtonMouseEvent = std::function<void(QObject* Sender, bool IsDown)>;

// The picture a button in this state shows, or -1 for none.
int ChooseButtonGlyph(const TJXButtonGlyphs& Glyphs, bool Enabled, bool Hover, bool Pressed, bool Checked);

// The caption cut into lines at single blanks: a line takes words, each with
// its trailing blank, while line, blank and next word stay narrower than
// Width; a word wider than Width stands alone on its line.
QStringList WrapButtonCaption(const QFontMetrics& FM, const QString& Caption, int Width);

class TJXButton : public QWidget {
    Q_OBJECT
    // The eight pictures as the form designer stores them.
    Q_PROPERTY(QStringList Glyphs READ GlyphTexts WRITE SetGlyphTexts)
    Q_PROPERTY(JXChoices::TJXButtonBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(JXChoices::TJXButtonStyle ButtonStyle READ ButtonStyleChoice WRITE SetButtonStyleChoice)
    Q_PROPERTY(int GlyphIndent READ GlyphIndent WRITE SetGlyphIndent)
    Q_PROPERTY(JXChoices::TJXButtonAlign GlyphLayout READ GlyphLayoutChoice WRITE SetGlyphLayoutChoice)
    Q_PROPERTY(bool GlyphStretched READ GlyphStretched WRITE SetGlyphStretched)
    Q_PROPERTY(bool GlyphTransparent READ GlyphTransparent WRITE SetGlyphTransparent)
    Q_PROPERTY(TextAlignment::TAlignment TextAlign READ TextAlign WRITE SetTextAlign)
    Q_PROPERTY(int TextIndent READ TextIndent WRITE SetTextIndent)
    Q_PROPERTY(bool ShowGlyph READ ShowGlyph WRITE SetShowGlyph)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TJXButton(QWidget* Parent = nullptr);

    TJXButtonGlyphs& Glyphs() { return FGlyphs; }
    void SetGlyphs(const TJXButtonGlyphs& Value) { FGlyphs.Assign(Value); }
    // One text per picture, in the order of TJXButtonGlyphs::TIndex: its kind
    // ("Bitmap", "Icon", "Metafile"), ":" and the picture; "" for none.
    QStringList GlyphTexts() const;
    void SetGlyphTexts(const QStringList& Texts);
    TJXButtonBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TJXButtonBorderStyle Value);
    TJXButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TJXButtonStyle Value);
    int GlyphIndent() const { return FGlyphIndent; }
    void SetGlyphIndent(int Value);
    // Any layout but gaCenter clears GlyphStretched.
    TJXButtonAlign GlyphLayout() const { return FGlyphLayout; }
    void SetGlyphLayout(TJXButtonAlign Value);
    // True centres the layout.
    bool GlyphStretched() const { return FGlyphStretched; }
    void SetGlyphStretched(bool Value);
    bool GlyphTransparent() const { return FGlyphTransparent; }
    void SetGlyphTransparent(bool Value);
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment Value);
    int TextIndent() const { return FTextIndent; }
    void SetTextIndent(int Value);
    bool ShowGlyph() const { return FShowGlyph; }
    void SetShowGlyph(bool Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    JXChoices::TJXButtonBorderStyle BorderStyleChoice() const { return JXChoices::TJXButtonBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::TJXButtonBorderStyle Value) { SetBorderStyle(TJXButtonBorderStyle(Value)); }
    JXChoices::TJXButtonStyle ButtonStyleChoice() const { return JXChoices::TJXButtonStyle(int(ButtonStyle())); }
    void SetButtonStyleChoice(JXChoices::TJXButtonStyle Value) { SetButtonStyle(TJXButtonStyle(int(Value))); }
    JXChoices::TJXButtonAlign GlyphLayoutChoice() const { return JXChoices::TJXButtonAlign(GlyphLayout()); }
    void SetGlyphLayoutChoice(JXChoices::TJXButtonAlign Value) { SetGlyphLayout(TJXButtonAlign(Value)); }

    QString Text() const { return FText; }
    void SetText(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }
    // Rebuilds the pattern of the checked look for the new size first.
    void SetBounds(int Left, int Top, int Width, int Height);

    bool Pressed() const { return FPressed; }
    bool Hover() const { return FHover; }
    // In the form designer the explorer style keeps its frame, so that the
    // button can be seen and picked.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);
    const QImage& Pattern() const { return FPattern; }

    // Toggles the check state, then OnClick.
    virtual void Click();

    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TJXButtonMouseEvent OnMouseEnter;
    TJXButtonMouseEvent OnMouseLeave;

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    struct TEdges;
    void RebuildPattern(QSize Size);
    void MouseEntered(bool Inside);
    bool Sunken() const;
    bool Flat() const;
    bool Shifted() const;
    void PaintBorder(QPainter& P, TEdges& R) const;
    void PaintGlyph(QPainter& P, TEdges& R) const;
    void PaintText(QPainter& P, const TEdges& R) const;
    // The width that shows the text on one line beside the glyph.
    int CaptionWidth() const;
    void FitCaption();

    TDefaultSize FDefaultSize{*this, 75, 25};
    TJXButtonGlyphs FGlyphs;
    TJXButtonBorderStyle FBorderStyle = TJXButtonBorderStyle::bsStandard;
    TJXButtonStyle FButtonStyle;
    int FGlyphIndent = 0;
    TJXButtonAlign FGlyphLayout = gaLeft;
    bool FGlyphStretched = false;
    bool FGlyphTransparent = false;
    TAlignment FTextAlign = taCenter;
    int FTextIndent = 0;
    bool FShowGlyph = true;
    bool FShowText = true;
    QString FText;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    bool FPressed = false;
    bool FDesigning = false;
    bool FHover = false;
    QImage FPattern;
};
