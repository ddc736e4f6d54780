/*
 * Draws and drives a push button that paints itself from stored state. Setters, the mouse and
 * Click change fields such as the style flags, FPressed and FHover, and update() leads to
 * paintEvent, which reads them back through Sunken, Flat and Shifted. Painting hands one rectangle
 * along: PaintBorder narrows it by its rings, PaintGlyph cuts the picture's strip from it, and
 * PaintText wraps the caption into what is left, so these steps must keep that order. The picture
 * set reports changes through OnChange, on which the button fits its width again and repaints.
 */
#include "lib/jximports/controls/JXButton.h"

#include "lib/jximports/controls/FormText.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/PopupMenu.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>

// ---- the picture set -----------------------------------------------------------------

void TJXButtonGlyphs::SetPicture(int Index, const TPicture& Value)
{
    // The index is not checked: it must lie in 0 to Count - 1, as the TIndex values do.
    Pictures[static_cast<size_t>(Index)].Assign(Value);
    if (OnChange)
        OnChange(*this);
}

void TJXButtonGlyphs::Assign(const TJXButtonGlyphs& Source)
{
    // Going through SetPicture makes a button that owns the set refit and repaint once per slot,
    // eight times in a row.
    for (int I = 0; I < Count; ++I)
        SetPicture(I, Source.Picture(I));
}

bool TJXButtonGlyphs::Empty(int Index) const
{
    const TPicture& P = Picture(Index);
    return P.Width() < 1 || P.Height() < 1;
}

// An empty slot still adds an empty string, so the position in the list remains the slot's index
// when SetGlyphTexts reads it back.
QStringList TJXButton::GlyphTexts() const
{
    QStringList Texts;
    for (int I = 0; I < TJXButtonGlyphs::Count; ++I) {
        const TPicture& P = FGlyphs.Picture(I);
        const char* Kind = P.Kind() == TGraphicKind::Icon       ? "Icon:"
                           : P.Kind() == TGraphicKind::Metafile ? "Metafile:"
                                                                : "Bitmap:";
        Texts << (FGlyphs.Empty(I) ? QString() : QLatin1String(Kind) + ImageToFormText(P.Image()));
    }
    return Texts;
}

// The list may be shorter than the set: value(I) yields an empty string past its end, which clears
// that slot. Entries beyond the eighth are ignored.
void TJXButton::SetGlyphTexts(const QStringList& Texts)
{
    for (int I = 0; I < TJXButtonGlyphs::Count; ++I) {
        const QString Text = Texts.value(I);
        const QString Kind = Text.section(QLatin1Char(':'), 0, 0);
        // Takes what follows the first colon, further colons included: "Icon:ab:cd" splits into
        // "Icon" and "ab:cd".
        const QImage Image = ImageFromFormText(Text.section(QLatin1Char(':'), 1));
        TPicture P;
        // A text that gives no image clears the slot whatever its kind says. A kind other than
        // Icon or Metafile is taken as a bitmap.
        if (Image.isNull())
            P.Clear();
        else if (Kind == QLatin1String("Icon"))
            P.SetIcon(Image);
        else if (Kind == QLatin1String("Metafile"))
            P.SetMetafile(Image);
        else
            P.SetBitmap(Image);
        FGlyphs.SetPicture(I, P);
    }
    update();
}

// Works out one candidate for the unchecked and one for the checked look, then falls back while
// slots are empty. With just Normal and Checked filled, a checked button held down under the mouse
// gets CheckedMouseIn as its candidate, finds it empty and ends at Checked. Pressed counts only
// together with Hover, so a button held with the mouse outside shows its resting picture.
int ChooseButtonGlyph(const TJXButtonGlyphs& G, bool Enabled, bool Hover, bool Pressed, bool Checked)
{
    using G_ = TJXButtonGlyphs;
    // Tests the first slot alone and may return an empty second one, which is why the result is
    // tested once more at the end.
    auto Either = [&](int First, int Second) { return G.Empty(First) ? Second : First; };
    int Normal = G_::Normal, Check = G_::Checked;
    if (!Enabled) {
        Normal = Either(G_::NormalDisabled, G_::Normal);
        // Falls back to the unchecked choice just made, so a disabled checked button prefers
        // NormalDisabled, then Normal, and reaches Checked only when those are empty.
        Check = Either(G_::CheckedDisabled, Normal);
    } else if (Hover && Pressed) {
        Normal = Either(G_::NormalMouseDown, G_::NormalMouseIn);
        Check = Either(G_::CheckedMouseDown, G_::CheckedMouseIn);
    } else if (Hover) {
        Normal = G_::NormalMouseIn;
        Check = G_::CheckedMouseIn;
    }
    int Choice = Normal;
    if (Checked)
        Choice = Either(Check, Either(G_::Checked, G_::Normal));
    Choice = Either(Choice, G_::Normal);
    return G.Empty(Choice) ? -1 : Choice;
}

// ---- word wrap ---------------------------------------------------------------------------

namespace {

// The word before the first blank, or the rest of the text; an empty word (as
// after two blanks) takes the whole remaining text.
QString NextWord(QString& Rest)
{
    // Cuts at the blank and drops it. For "a  b c" the first call returns "a" and leaves " b c";
    // the second finds its blank at 0, gets an empty word and so returns "b c" whole. Each call
    // shortens a non-empty Rest, which ends the caller's loop.
    const qsizetype Blank = Rest.indexOf(QLatin1Char(' '));
    QString Word;
    if (Blank < 0) {
        Word = Rest;
        Rest.clear();
    } else {
        Word = Rest.left(Blank);
        Rest.remove(0, Blank + 1);
    }
    if (Word.isEmpty()) {
        Word = Rest;
        Rest.clear();
    }
    return Word;
}

}  // namespace

QStringList WrapButtonCaption(const QFontMetrics& FM, const QString& Caption, int Width)
{
    QStringList Lines;
    QString Rest = Caption;
    QString Line;
    while (!Rest.isEmpty()) {
        const QString Word = NextWord(Rest);
        // Line already ends in a blank here, so the sum measures the line as it would be drawn. At
        // 10 pixels a character and Width 60, "ab cd ef" gives "ab " + "cd" = 50, which fits, then
        // "ab cd " + "ef" = 80, which starts a new line. An empty Line takes its word unmeasured,
        // so no empty line is put out before an overlong word.
        if (!Line.isEmpty() && FM.horizontalAdvance(Line + Word) >= Width) {
            Lines << Line;
            Line.clear();
        }
        // The trailing blank stays in the lines returned, and PaintText measures it with them:
        // right-justified text ends one blank before its edge.
        Line += Word + QLatin1Char(' ');
    }
    if (!Line.isEmpty())
        Lines << Line;
    return Lines;
}

// ---- the button --------------------------------------------------------------------------

// The class library's rectangle: right and bottom lie outside.
struct TJXButton::TEdges {
    int Left, Top, Right, Bottom;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect Rect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    // Nothing stops the edges from crossing, so Width() and Height() can turn negative; paintEvent
    // tests for that after the border.
    void Shrink(int D) { Left += D, Top += D, Right -= D, Bottom -= D; }
};

TJXButton::TJXButton(QWidget* Parent) : QWidget(Parent)
{
    // A click leaves the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // Keeps Qt from repainting on each enter and leave; MouseEntered decides when a repaint is
    // needed.
    setAttribute(Qt::WA_Hover, false);
    // The callback captures this, which is sound because the picture set is a member and cannot
    // outlive the button.
    FGlyphs.OnChange = [this](TJXButtonGlyphs&) {
        FitCaption();
        update();
    };
    RebuildPattern(size());
}

// Generates the setters that need nothing but a repaint. A setter with a further effect, such as
// SetText or SetGlyphLayout, is written out by hand.
#define JX_BUTTON_WRITER(Setter, Field, Type) \
    void TJXButton::Setter(Type Value)        \
    {                                         \
        if (Field == Value)                   \
            return;                           \
        Field = Value;                        \
        update();                             \
    }

JX_BUTTON_WRITER(SetBorderStyle, FBorderStyle, TJXButtonBorderStyle)
JX_BUTTON_WRITER(SetButtonStyle, FButtonStyle, TJXButtonStyle)
JX_BUTTON_WRITER(SetGlyphIndent, FGlyphIndent, int)
JX_BUTTON_WRITER(SetGlyphTransparent, FGlyphTransparent, bool)
JX_BUTTON_WRITER(SetTextAlign, FTextAlign, TAlignment)
JX_BUTTON_WRITER(SetTextIndent, FTextIndent, int)
JX_BUTTON_WRITER(SetShowGlyph, FShowGlyph, bool)
JX_BUTTON_WRITER(SetShowText, FShowText, bool)
JX_BUTTON_WRITER(SetColor, FColor, TColor)
JX_BUTTON_WRITER(SetFontColor, FFontColor, TColor)
#undef JX_BUTTON_WRITER

void TJXButton::SetText(const QString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    FitCaption();
    update();
}

// With text 40 pixels wide, an indent of 3 and no picture the result is 40 + 4 + 8 + 6 = 58; a
// picture 16 wide at the left with a glyph indent of 2 makes it 76. A hidden or empty caption
// gives 0.
int TJXButton::CaptionWidth() const
{
    if (!FShowText || FText.isEmpty())
        return 0;
    // Two frame rings a side and a little air beside the text.
    int Width = fontMetrics().horizontalAdvance(FText) + 2 * 2 + 2 * 4 + 2 * FTextIndent;
    // Asks for the enabled, resting, unchecked picture whatever the present state, so the width
    // does not change with hovering or checking.
    const int Glyph = ChooseButtonGlyph(FGlyphs, true, false, false, false);
    if (FShowGlyph && Glyph >= 0 && (FGlyphLayout == gaLeft || FGlyphLayout == gaRight))
        Width += FGlyphs.Picture(Glyph).Image().width() + FGlyphIndent;
    return Width;
}

void TJXButton::FitCaption()
{
    FDefaultSize.FitWidth(CaptionWidth());
}

// Together with SetGlyphStretched this keeps one invariant: a stretched glyph has the layout
// gaCenter. Each setter writes the other's field directly, so they do not call each other.
void TJXButton::SetGlyphLayout(TJXButtonAlign Value)
{
    if (FGlyphLayout == Value)
        return;
    FGlyphLayout = Value;
    if (Value != gaCenter)
        FGlyphStretched = false;
    update();
}

void TJXButton::SetGlyphStretched(bool Value)
{
    if (FGlyphStretched == Value)
        return;
    // Switching stretching off leaves the layout at gaCenter; the earlier layout is not
    // remembered.
    FGlyphStretched = Value;
    if (Value)
        FGlyphLayout = gaCenter;
    update();
}

void TJXButton::SetBounds(int Left, int Top, int Width, int Height)
{
    // With the pattern already at the new size, the resize event that follows finds a match and
    // does not build it again.
    RebuildPattern(QSize(Width, Height));
    setGeometry(Left, Top, Width, Height);
}

void TJXButton::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (FPattern.size() != size())
        RebuildPattern(size());
}

// The checked look's dither: light grey wherever x and y are both even or both odd.
void TJXButton::RebuildPattern(QSize Size)
{
    // A QImage without width or height would be null, so the pattern measures at least 1 by 1.
    FPattern = QImage(Size.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    FPattern.fill(Qt::white);
    const QRgb Grey = qRgb(0xE0, 0xE0, 0xE0);
    for (int Y = 0; Y < FPattern.height(); ++Y)
        for (int X = Y % 2; X < FPattern.width(); X += 2)
            FPattern.setPixel(X, Y, Grey);
}

// A checked button is released by a click whether or not it is a check button, but only
// tsCheckButton lets a click check it: flags 0x3 go to 0x1 and back to 0x3, while 0x2 goes to 0x0
// and stays there. The state changes before OnClick, so the handler sees the new one.
void TJXButton::Click()
{
    FPressed = false;
    if (FButtonStyle & tsChecked)
        SetButtonStyle(FButtonStyle & ~TJXButtonStyle(tsChecked));
    else if (FButtonStyle & tsCheckButton)
        SetButtonStyle(FButtonStyle | tsChecked);
    update();
    if (OnClick)
        OnClick(this);
}

void TJXButton::MouseEntered(bool Inside)
{
    if (!isEnabled())
        return;
    FHover = Inside;
    const TJXButtonMouseEvent& Handler = Inside ? OnMouseEnter : OnMouseLeave;
    // The handler learns from FPressed whether the mouse crossed the edge while the button was
    // held down.
    if (Handler)
        Handler(this, FPressed);
    if ((FButtonStyle & tsExplorer) || FPressed)
        update();
}

bool TJXButton::event(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Enter: AtControlEdge([this] { MouseEntered(true); }); break;
    case QEvent::Leave: AtControlEdge([this] { MouseEntered(false); }); break;
    default: break;
    }
    // Enter and leave are passed on as well, so that QWidget still does its own handling.
    return QWidget::event(Event);
}

void TJXButton::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        FitCaption();
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange)
        update();
}

// Any mouse button presses the look down, though only the left one can click on release. FHover is
// set too, because Sunken needs both flags.
void TJXButton::mousePressEvent(QMouseEvent* Event)
{
    if (!FPressed) {
        FPressed = true;
        FHover = true;
        update();
    }
    const QPoint At = Event->position().toPoint();
    AtControlEdge([&] {
        if (OnMouseDown)
            OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
    });
}

void TJXButton::mouseReleaseEvent(QMouseEvent* Event)
{
    // FPressed is cleared before the handlers run, so its old value is kept for the click test.
    // The release can arrive with the mouse outside the button, hence the test against rect().
    // OnClick comes before OnMouseUp.
    const bool WasPressed = FPressed;
    if (FPressed) {
        FPressed = false;
        update();
    }
    const QPoint At = Event->position().toPoint();
    AtControlEdge([&] {
        if (WasPressed && Event->button() == Qt::LeftButton && rect().contains(At))
            Click();
        if (OnMouseUp)
            OnMouseUp(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
    });
}

void TJXButton::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    AtControlEdge([&] {
        if (OnMouseMove)
            OnMouseMove(this, ShiftStateOf(*Event), At.x(), At.y());
    });
}

// The button takes no double clicks: the second press is a press like the first.
void TJXButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    mousePressEvent(Event);
}

void TJXButton::contextMenuEvent(QContextMenuEvent* Event)
{
    // Without a menu of its own the base class ignores the event, which lets the parent widget
    // answer it.
    if (!ShowPopupMenu(PopupMenu, *Event))
        QWidget::contextMenuEvent(Event);
}

// ---- painting ----------------------------------------------------------------------------

bool TJXButton::Sunken() const
{
    return (FButtonStyle & tsChecked) || (FPressed && FHover);
}

bool TJXButton::Flat() const
{
    // PaintBorder asks Sunken first, so a checked explorer button is drawn sunken even without the
    // mouse over it.
    return (FButtonStyle & tsExplorer) && !FHover && !FDesigning;
}

void TJXButton::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

// The one-pixel shift of picture and caption. Flags 0x2 shift at rest; 0x3 do not, since a check
// button shows its state by the dither, and it shifts only while pressed with a framed border.
bool TJXButton::Shifted() const
{
    const bool Framed = FBorderStyle != TJXButtonBorderStyle::bsSingle && FBorderStyle != TJXButtonBorderStyle::bsNone;
    return (FPressed && FHover && Framed) || ((FButtonStyle & tsChecked) && !(FButtonStyle & tsCheckButton));
}

void TJXButton::paintEvent(QPaintEvent*)
{
    // A hidden control hears of its new size only when it shows.
    if (FPattern.size() != size())
        RebuildPattern(size());
    QPainter P(this);
    TEdges R{0, 0, width(), height()};
    PaintBorder(P, R);
    // The border may use up the whole area: bsStandard takes two pixels a side, so a button 4 wide
    // leaves 4 - 4 = 0 and nothing more is drawn.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    P.setClipRect(R.Rect());
    if (!(FButtonStyle & tsTransparent))
        P.fillRect(R.Rect(), ColorToQColor(FColor, palette()));
    // Drawn after the colour fill, which it covers, and also when the fill was left out for
    // tsTransparent.
    if (!FPressed && (FButtonStyle & tsChecked) && (FButtonStyle & tsCheckButton))
        P.drawImage(R.Left, R.Top, FPattern);
    if (FShowGlyph)
        PaintGlyph(P, R);
    if (FShowText && !FText.isEmpty())
        PaintText(P, R);
}

// Each style takes the same depth from R in each of its states, so the content does not jump: two
// pixels a side for bsStandard, bsInset and bsPalette, one for bsRaised and bsSingle, none for
// bsNone. That is why undrawn rings are still shrunk away. bsStandard and bsSingle do not ask Flat
// and keep their frame in the explorer style.
void TJXButton::PaintBorder(QPainter& P, TEdges& R) const
{
    const QPalette& Pal = palette();
    const QColor Highlight = ColorToQColor(clBtnHighlight, Pal);
    const QColor Shadow = ColorToQColor(clBtnShadow, Pal);
    const QColor Black(0, 0, 0), Grey(0x80, 0x80, 0x80), Light(0xE0, 0xE0, 0xE0);
    auto Frame = [&](const QColor& TopLeft, const QColor& BottomRight) {
        // Frame3D gets a copy, so that R moves in by Shrink alone, exactly one pixel per ring.
        QRect Q = R.Rect();
        Frame3D(P, Q, TopLeft, BottomRight, 1);
        R.Shrink(1);
    };
    const bool Down = Sunken();
    switch (FBorderStyle) {
    case TJXButtonBorderStyle::bsStandard:
        if (Down) {
            Frame(Grey, Grey);
            R.Shrink(1);
        } else {
            Frame(Highlight, Black);
            Frame(Light, Shadow);
        }
        break;
    case TJXButtonBorderStyle::bsRaised:
        if (Down)
            Frame(Shadow, Highlight);
        else if (Flat())
            R.Shrink(1);
        else
            Frame(Highlight, Shadow);
        break;
    case TJXButtonBorderStyle::bsInset:
        if (Down) {
            Frame(Black, Highlight);
            // The second ring is widened to run over the first one's right and bottom lines. For a
            // width of 75 the edges go from 0..75 to 1..74, are widened to 1..75, shrink to 2..74
            // and are set back to 2..73, two pixels in on both sides.
            R.Right += 1, R.Bottom += 1;
            Frame(Grey, Highlight);
            R.Right -= 1, R.Bottom -= 1;
        } else if (Flat()) {
            R.Shrink(2);
        } else {
            Frame(Shadow, Highlight);
            Frame(Highlight, Shadow);
        }
        break;
    case TJXButtonBorderStyle::bsSingle: Frame(Black, Black); break;
    case TJXButtonBorderStyle::bsPalette:
        if (Down) {
            Frame(Black, Highlight);
            Frame(Shadow, Light);
        } else if (Flat()) {
            R.Shrink(2);
        } else {
            Frame(Highlight, Black);
            Frame(Light, Shadow);
        }
        break;
    case TJXButtonBorderStyle::bsNone: break;
    }
}

// Layouts beside or above the text cut the glyph's strip from R: with R.Left 2, indent 4 and a
// picture 16 wide, X is 6 and the text room starts at 22. gaCenter leaves R whole, so the caption
// is drawn over the picture, and a missing picture takes no room.
void TJXButton::PaintGlyph(QPainter& P, TEdges& R) const
{
    const int Index = ChooseButtonGlyph(FGlyphs, isEnabled(), FHover, FPressed, bool(FButtonStyle & tsChecked));
    if (Index < 0)
        return;
    const TPicture& Picture = FGlyphs.Picture(Index);
    QImage Image = Picture.Image();
    // Transparency is applied to bitmaps only; icons and metafiles are drawn as they are.
    if (FGlyphTransparent && Picture.Kind() == TGraphicKind::Bitmap) {
        TBitmap B = Picture.GetBitmap();
        B.Transparent = true;
        Image = B.ImageForDrawing();
    }
    const int W = Image.width(), H = Image.height();
    int X = R.Left + (R.Width() - W) / 2;
    int Y = R.Top + (R.Height() - H) / 2;
    switch (FGlyphLayout) {
    case gaCenter: break;
    case gaLeft:
        X = R.Left + FGlyphIndent;
        R.Left = X + W;
        break;
    case gaRight:
        X = R.Right - FGlyphIndent - W;
        R.Right = X;
        break;
    case gaTop:
        Y = R.Top + FGlyphIndent;
        R.Top = Y + H;
        break;
    case gaBottom:
        Y = R.Bottom - FGlyphIndent - H;
        R.Bottom = Y;
        break;
    }
    // Comes after R was cut, since PaintText adds the same shift itself and would otherwise move
    // twice.
    if (Shifted())
        X += 1, Y += 1;
    // Stretching covers the whole button and ignores X, Y and the shift; the clip set in
    // paintEvent keeps it off the frame.
    if (FGlyphStretched)
        P.drawImage(QRect(0, 0, width(), height()), Image);
    else
        P.drawImage(X, Y, Image);
}

void TJXButton::PaintText(QPainter& P, const TEdges& R) const
{
    P.setFont(font());
    const QFontMetrics FM(font());
    const int LineHeight = FM.height();
    // Decides what FTextIndent means: a sideways distance in these layouts, a vertical one when
    // the glyph is above or below.
    const bool Beside = FGlyphLayout == gaCenter || FGlyphLayout == gaLeft || FGlyphLayout == gaRight;
    // A 16-bit width, as the caption's layout held it: a negative room wraps
    // round to a wide one.
    const int Wrap = static_cast<uint16_t>(Beside && FTextAlign != taCenter ? R.Width() - FTextIndent : R.Width());
    const QStringList Lines = WrapButtonCaption(FM, FText, Wrap);
    const int N = static_cast<int>(Lines.size());
    // Centres the block of lines. One too tall for the room starts above R.Top and is clipped at
    // both ends.
    int Y = R.Top + (R.Height() - N * LineHeight) / 2;
    if (FGlyphLayout == gaTop)
        Y = R.Top + FTextIndent;
    else if (FGlyphLayout == gaBottom)
        Y = R.Bottom - FTextIndent - N * LineHeight;
    const int Shift = Shifted() ? 1 : 0;
    for (int I = 0; I < N; ++I) {
        const int Width = FM.horizontalAdvance(Lines[I]);
        int X;
        const int Indent = Beside ? FTextIndent : 0;
        if (FTextAlign == taLeftJustify)
            X = R.Left + Indent;
        else if (FTextAlign == taRightJustify)
            X = R.Right - Indent - Width;
        else
            X = R.Left + (Wrap - Width) / 2;
        // The cell is wider than the measured text, leaving room for a last letter that reaches
        // past its advance width.
        const QRect Cell(X + Shift, Y + I * LineHeight + Shift, Width + LineHeight, LineHeight);
        const int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        if (isEnabled()) {
            P.setPen(ColorToQColor(FFontColor, palette()));
            P.drawText(Cell, Flags, Lines[I]);
        } else {
            // The light copy, one pixel down and right, must be drawn first: the dark text then
            // covers it and leaves just an embossed edge.
            P.setPen(ColorToQColor(clBtnHighlight, palette()));
            P.drawText(Cell.translated(1, 1), Flags, Lines[I]);
            P.setPen(ColorToQColor(clBtnShadow, palette()));
            P.drawText(Cell, Flags, Lines[I]);
        }
    }
}
