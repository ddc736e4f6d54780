/*
 * Stacks speed buttons of equal size in a bevelled frame and keeps the bar's size and theirs in
 * step. The option objects forward to the bar's setters, which store button values in
 * ButtonOptions and pass them on to the buttons. With FAutoSize on, size flows both ways:
 * RefreshSize computes the bar from its buttons, and SetBounds derives the buttons from a size
 * given to the bar, with FSizing keeping resizeEvent from answering the first with the second.
 * Buttons dropped by a lower count stay hidden in Buttons for reuse.
 */
#include "lib/kalvorutil/controls/JXButtonBar.h"

#include "lib/jximports/controls/Canvas.h"

#include <QPainter>

// ---- tool window --------------------------------------------------------------

TToolWindow::TToolWindow(QWidget* Parent) : QWidget(Parent), FClient(new QWidget(this))
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PlaceClient();
}

void TToolWindow::SetEdgeBorders(TJXEdgeBorders Value)
{
    FEdgeBorders = Value;
    FrameChanged();
}

void TToolWindow::SetEdgeInner(TEdgeStyle Value)
{
    FEdgeInner = Value;
    FrameChanged();
}

void TToolWindow::SetEdgeOuter(TEdgeStyle Value)
{
    FEdgeOuter = Value;
    FrameChanged();
}

void TToolWindow::SetBorderWidth(int Value)
{
    FBorderWidth = std::max(Value, 0);
    FrameChanged();
}

void TToolWindow::FrameChanged()
{
    PlaceClient();
    update();
}

void TToolWindow::PlaceClient()
{
    // Each side gives up the border width and, where its edge is chosen, the edge width too: with
    // E 2 and B 3, a side with an edge is inset by 5 and one without by 3.
    const int E = EdgeWidth(), B = FBorderWidth;
    FClient->setGeometry(rect().adjusted((FEdgeBorders & ebLeft ? E : 0) + B,
                                         (FEdgeBorders & ebTop ? E : 0) + B,
                                         -(FEdgeBorders & ebRight ? E : 0) - B,
                                         -(FEdgeBorders & ebBottom ? E : 0) - B));
}

void TToolWindow::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PlaceClient();
}

// Each edge style is one ring on the chosen sides: raised lit at the top
// left, lowered lit at the bottom right; the outer one first.
void TToolWindow::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QPalette& Pal = palette();
    P.fillRect(rect(), ColorToQColor(clBtnFace, Pal));
    QRect R = rect();
    const QColor Light = ColorToQColor(clBtnHighlight, Pal), Dark = ColorToQColor(clBtnShadow, Pal);
    for (TEdgeStyle Style : {FEdgeOuter, FEdgeInner}) {
        // A missing outer style also skips the inset at the end of the loop, so the inner ring
        // then sits on the outermost pixels.
        if (Style == esNone)
            continue;
        const QColor TopLeft = Style == esRaised ? Light : Dark;
        const QColor BottomRight = Style == esRaised ? Dark : Light;
        const int L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
        if (FEdgeBorders & ebLeft)
            PenLine(P, {L, B + 1}, {L, T - 1}, TopLeft);
        if (FEdgeBorders & ebTop)
            PenLine(P, {L, T}, {Rt + 1, T}, TopLeft);
        if (FEdgeBorders & ebRight)
            PenLine(P, {Rt, T}, {Rt, B + 1}, BottomRight);
        if (FEdgeBorders & ebBottom)
            PenLine(P, {L, B}, {Rt + 1, B}, BottomRight);
        R.adjust(FEdgeBorders & ebLeft ? 1 : 0, FEdgeBorders & ebTop ? 1 : 0,
                 FEdgeBorders & ebRight ? -1 : 0, FEdgeBorders & ebBottom ? -1 : 0);
    }
}

// ---- option objects ------------------------------------------------------------

int TJXBBBarOptions::GetBorderWidth() const { return Bar.BorderWidth(); }
TJXEdgeBorders TJXBBBarOptions::EdgeBorders() const { return Bar.EdgeBorders(); }
TEdgeStyle TJXBBBarOptions::EdgeInner() const { return Bar.EdgeInner(); }
TEdgeStyle TJXBBBarOptions::EdgeOuter() const { return Bar.EdgeOuter(); }
void TJXBBBarOptions::SetBorderWidth(int Value) { Bar.SetBorderWidth(Value); }
void TJXBBBarOptions::SetEdgeBorders(TJXEdgeBorders Value) { Bar.SetEdgeBorders(Value); }
void TJXBBBarOptions::SetEdgeInner(TEdgeStyle Value) { Bar.SetEdgeInner(Value); }
void TJXBBBarOptions::SetEdgeOuter(TEdgeStyle Value) { Bar.SetEdgeOuter(Value); }

// The values live in this object's F fields, but the bar writes them: its setters check a value,
// store it back here and pass it to the buttons. A width of 5, for example, is dropped there and
// FWidth stays as it was.
void TJXBBBtnOptions::SetCount(int Value) { Bar.SetBtnCount(Value); }
void TJXBBBtnOptions::SetGrouped(bool Value) { Bar.SetBtnGrouped(Value); }
void TJXBBBtnOptions::SetWidth(int Value) { Bar.SetBtnWidth(Value); }
void TJXBBBtnOptions::SetHeight(int Value) { Bar.SetBtnHeight(Value); }
void TJXBBBtnOptions::SetAllowAllUp(bool Value) { Bar.SetBtnAllUp(Value); }
void TJXBBBtnOptions::SetFlat(bool Value) { Bar.SetBtnFlat(Value); }
void TJXBBBtnOptions::SetIndent(int Value) { Bar.SetBtnIndent(Value); }
void TJXBBBtnOptions::SetSpacing(int Value) { Bar.SetBtnSpacing(Value); }
void TJXBBBtnOptions::SetCaptions(const QStringList& Value) { Bar.SetBtnCaptions(Value); }
void TJXBBBtnOptions::SetHints(const QStringList& Value) { Bar.SetBtnHints(Value); }

// ---- the bar -----------------------------------------------------------------------

TJXButtonBar::TJXButtonBar(QWidget* Parent) : TToolWindow(Parent)
{
    resize(100, height());
    SetAlign(alLeft);
}

void TJXButtonBar::SetAlign(TAlign Value)
{
    ::SetAlign(this, Value);
    if (FAutoSize)
        RefreshSize();
}

void TJXButtonBar::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    if (FAutoSize)
        RefreshSize();
}

void TJXButtonBar::EndLoading()
{
    FLoading = false;
    RefreshCaptions();
    RefreshHints();
}

void TJXButtonBar::FrameChanged()
{
    // Edges and border take room from the client, so an auto-sized bar has to change with them to
    // keep its buttons whole.
    TToolWindow::FrameChanged();
    if (FAutoSize)
        RefreshSize();
}

TSpeedButton* TJXButtonBar::GetBtn(quint16 Index) const
{
    // Buttons may hold more than FCount, as hidden ones stay in it, or for a moment fewer, as
    // SetBtnCount stores the count before it creates them. The null result also ends the loops in
    // RefreshCaptions and RefreshHints.
    if (Index >= Buttons.size() || Index >= ButtonOptions.FCount)
        return nullptr;
    return Buttons[Index];
}

TSpeedButton* TJXButtonBar::CreateButton(int Index)
{
    const TJXBBBtnOptions& O = ButtonOptions;
    auto* B = new TSpeedButton(Client());
    B->setGeometry(0, O.FHeight * Index, O.FWidth, O.FHeight);
    B->SetGroupIndex(O.FGrouped ? 1 : 0);
    B->SetAllowAllUp(O.FAllowAllUp);
    B->SetFlat(O.FFlat);
    B->SetMargin(O.FIndent);
    B->SetSpacing(O.FSpacing);
    B->SetTag(Index);
    B->OnClick = [this](QObject* Sender) { BtnClick(Sender); };
    B->OnDblClick = [this](QObject* Sender) { BtnDblClick(Sender); };
    B->show();
    return B;
}

// Starts the group afresh after a change of count: all buttons are released, then the first is
// pressed if one has to stay down. A button pressed before does not keep its state.
void TJXButtonBar::ApplyGrouping()
{
    if (!ButtonOptions.FGrouped)
        return;
    for (TSpeedButton* B : Buttons)
        B->SetDown(false);
    if (!Buttons.isEmpty() && ButtonOptions.FCount > 0 && !ButtonOptions.FAllowAllUp)
        Buttons[0]->SetDown(true);
}

void TJXButtonBar::SetBtnCount(int Value)
{
    // The upper limit lets the loops over 16-bit indexes end: with 65535 buttons, index 65535 is
    // out of range and gives null, while with 65536 it would be valid and the next would wrap to
    // 0.
    Value = std::clamp(Value, 0, 0xFFFF);
    if (Value == ButtonOptions.FCount)
        return;
    ButtonOptions.FCount = Value;
    if (FAutoSize)
        RefreshSize();
    // Surplus buttons are hidden, not freed, and a higher count reuses them: going from 5 to 2 and
    // then to 4, this branch runs both times, and the second time it shows the first four and
    // creates none. The other branch shows all there are and appends the missing ones.
    if (Buttons.size() > Value) {
        for (qsizetype I = Buttons.size() - 1; I >= Value; --I) {
            Buttons[I]->SetCaption(QString());
            Buttons[I]->SetGlyph(QImage());
            Buttons[I]->hide();
        }
        for (int I = 0; I < Value; ++I)
            Buttons[I]->show();
    } else {
        for (TSpeedButton* B : Buttons)
            B->show();
        for (qsizetype I = Buttons.size(); I < Value; ++I)
            Buttons.append(CreateButton(int(I)));
    }
    ApplyGrouping();
    RefreshCaptions();
    RefreshHints();
}

void TJXButtonBar::SetBtnGrouped(bool Value)
{
    if (ButtonOptions.FGrouped == Value)
        return;
    ButtonOptions.FGrouped = Value;
    for (TSpeedButton* B : Buttons)
        B->SetGroupIndex(Value ? 1 : 0);
}

void TJXButtonBar::SetBtnWidth(int Value)
{
    // Values under 10 are ignored, not raised, so SetBounds limits its results to 10 before
    // calling. Hidden buttons are resized as well and fit when shown again.
    if (Value < 10 || Value == ButtonOptions.FWidth)
        return;
    ButtonOptions.FWidth = Value;
    if (FAutoSize)
        RefreshSize();
    for (TSpeedButton* B : Buttons)
        B->resize(Value, B->height());
}

void TJXButtonBar::SetBtnHeight(int Value)
{
    if (Value < 10 || Value == ButtonOptions.FHeight)
        return;
    ButtonOptions.FHeight = Value;
    if (FAutoSize)
        RefreshSize();
    // A button's position depends on the height: going from 25 to 30 moves the button at index 2
    // from 50 to 60.
    for (qsizetype I = 0; I < Buttons.size(); ++I)
        Buttons[I]->setGeometry(Buttons[I]->x(), int(I) * Value, Buttons[I]->width(), Value);
}

void TJXButtonBar::SetBtnAllUp(bool Value)
{
    if (ButtonOptions.FAllowAllUp == Value)
        return;
    ButtonOptions.FAllowAllUp = Value;
    for (TSpeedButton* B : Buttons)
        B->SetAllowAllUp(Value);
}

void TJXButtonBar::SetBtnFlat(bool Value)
{
    if (ButtonOptions.FFlat == Value)
        return;
    ButtonOptions.FFlat = Value;
    for (TSpeedButton* B : Buttons)
        B->SetFlat(Value);
}

void TJXButtonBar::SetBtnIndent(int Value)
{
    Value = std::max(Value, -1);
    if (ButtonOptions.FIndent == Value)
        return;
    ButtonOptions.FIndent = Value;
    for (TSpeedButton* B : Buttons)
        B->SetMargin(Value);
}

void TJXButtonBar::SetBtnSpacing(int Value)
{
    if (ButtonOptions.FSpacing == Value)
        return;
    ButtonOptions.FSpacing = Value;
    for (TSpeedButton* B : Buttons)
        B->SetSpacing(Value);
}

void TJXButtonBar::SetBtnCaptions(const QStringList& Value)
{
    ButtonOptions.FCaptions = Value;
    RefreshCaptions();
}

void TJXButtonBar::SetBtnHints(const QStringList& Value)
{
    ButtonOptions.FHints = Value;
    RefreshHints();
}

// Only the buttons GetBtn reaches: hidden ones keep their cleared captions.
void TJXButtonBar::RefreshCaptions()
{
    const QStringList& Lines = ButtonOptions.FCaptions;
    // Buttons beyond the last line get an empty caption, so a shorter list clears the old ones.
    for (int I = 0; TSpeedButton* B = GetBtn(quint16(I)); ++I)
        B->SetCaption(I < Lines.size() ? Lines[I] : QString());
}

void TJXButtonBar::RefreshHints()
{
    const QStringList& Lines = ButtonOptions.FHints;
    for (int I = 0; TSpeedButton* B = GetBtn(quint16(I)); ++I)
        B->SetHint(I < Lines.size() ? Lines[I] : QString());
}

int TJXButtonBar::SideEdges() const
{
    return EdgeWidth() * ((EdgeBorders() & ebLeft ? 1 : 0) + (EdgeBorders() & ebRight ? 1 : 0));
}

int TJXButtonBar::TopBottomEdges() const
{
    return EdgeWidth() * ((EdgeBorders() & ebTop ? 1 : 0) + (EdgeBorders() & ebBottom ? 1 : 0));
}

void TJXButtonBar::RefreshSize()
{
    if (FLoading)
        return;
    // resize() can lead straight to resizeEvent, which would call SetBounds and come back here.
    // The previous flag is kept and put back because this may already be running inside
    // resizeEvent.
    const bool Was = std::exchange(FSizing, true);
    resize(ButtonOptions.FWidth + 2 * BorderWidth() + SideEdges(),
           ButtonOptions.FHeight * ButtonOptions.FCount + 2 * BorderWidth() + TopBottomEdges());
    FSizing = Was;
    // A hidden form hears of the new size only once shown: an aligned bar
    // takes its place at once, as it does when a form is read.
    if (Align() != alNone && parentWidget())
        Realign(parentWidget());
}

void TJXButtonBar::SetBounds(int Left, int Top, int Width, int Height)
{
    if (!FAutoSize) {
        setGeometry(Left, Top, Width, Height);
        return;
    }
    // The given size is shared out among the buttons: 4 of them in a height of 103, with no edges
    // or border, get 103 / 4 = 25 each, and the bar ends up 100 high. With no buttons, 25 stands
    // in for a division by zero.
    const int Count = ButtonOptions.FCount;
    const int BtnWidth = Width - SideEdges() - 2 * BorderWidth();
    const int BtnHeight =
        Count == 0 ? 25 : (Height - TopBottomEdges() - 2 * BorderWidth()) / Count;
    SetBtnWidth(std::max(BtnWidth, 10));
    SetBtnHeight(std::max(BtnHeight, 10));
    move(Left, Top);
    // The setters above return early when a size is unchanged, so this call is what fits the bar
    // to its buttons in that case.
    RefreshSize();
}

// A size given from outside (alignment, a form) goes the way of SetBounds.
void TJXButtonBar::resizeEvent(QResizeEvent* Event)
{
    TToolWindow::resizeEvent(Event);
    if (FAutoSize && !FSizing) {
        const bool Was = std::exchange(FSizing, true);
        SetBounds(x(), y(), width(), height());
        FSizing = Was;
    }
}

void TJXButtonBar::BtnClick(QObject* Sender)
{
    // CreateButton connects this handler to a TSpeedButton, which the cast relies on, and stores
    // the button's index in the tag.
    auto* Button = static_cast<TSpeedButton*>(Sender);
    if (OnButtonClick)
        OnButtonClick(this, Button, quint16(Button->Tag()));
}

void TJXButtonBar::BtnDblClick(QObject* Sender)
{
    auto* Button = static_cast<TSpeedButton*>(Sender);
    if (OnButtonDblClick)
        OnButtonDblClick(this, Button, quint16(Button->Tag()));
}
