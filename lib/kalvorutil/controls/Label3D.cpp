/*
 * Draws a text label with an optional raised or lowered look and fits its size to the text.
 * Setters that change the text's extent go through AdjustBounds, which measures with the same
 * routine that paints, so size and drawing follow the same flags. The data-aware variant listens
 * to a field link and turns each change into a new caption, which then takes the ordinary path.
 */
#include "lib/kalvorutil/controls/Label3D.h"

#include <QEvent>
#include <QPainter>

TLabel3D::TLabel3D(QWidget* Parent) : QWidget(Parent)
{
    resize(65, 17);
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        // The name is what the label shows in just this case, so a rename otherwise alters neither
        // its extent nor its look.
        if (FDesigning && FCaption.isEmpty()) {
            AdjustBounds();
            update();
        }
    });
}

void TLabel3D::SetDesigning(bool Value)
{
    FDesigning = Value;
    // Unnamed, it keeps its size until the designer names it.
    if (FCaption.isEmpty() && !objectName().isEmpty())
        AdjustBounds();
    update();
}

QString TLabel3D::ShownCaption() const
{
    return FDesigning && FCaption.isEmpty() ? objectName() : FCaption;
}

void TLabel3D::SetCaption(const QString& Value)
{
    FCaption = Value;
    AdjustBounds();
    // Asked for separately because a new text of the same extent, or AutoSize being off, brings no
    // resize that would repaint the label.
    update();
}

void TLabel3D::SetTextStyle(TTextStyle Value)
{
    if (FTextStyle == Value)
        return;
    FTextStyle = Value;
    update();
}

void TLabel3D::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    update();
}

void TLabel3D::SetTransparent(bool Value)
{
    FTransparent = Value;
    update();
}

void TLabel3D::SetShowAccelChar(bool Value)
{
    FShowAccelChar = Value;
    AdjustBounds();
    update();
}

void TLabel3D::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel3D::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TLabel3D::SetFontColor(TColor Value)
{
    FFontColor = Value;
    update();
}

int TLabel3D::Flags() const
{
    int F = Qt::TextExpandTabs | Qt::TextWordWrap | Qt::AlignTop;
    F |= FAlignment == taLeftJustify ? Qt::AlignLeft
         : FAlignment == taRightJustify ? Qt::AlignRight
                                        : Qt::AlignHCenter;
    if (FShowAccelChar)
        F |= Qt::TextShowMnemonic;
    return F;
}

// The measuring branch returns before P is touched, which is why AdjustBounds can pass a null
// painter.
void TLabel3D::DoDrawText(QPainter* P, QRect& Rect, bool Measure) const
{
    QString Text = ShownCaption().left(255);
    if (Measure) {
        // A blank stands in so that the label keeps the height of a line; a lone "&" is just a
        // mnemonic mark and would show nothing.
        if (Text.isEmpty() || (FShowAccelChar && Text == QStringLiteral("&")))
            Text = QStringLiteral(" ");
        // Word wrap is taken out and the space is huge, so the result is the natural width. Line
        // breaks in the text still count.
        const QSize Size = fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                                      Flags() & ~Qt::TextWordWrap, Text).size();
        Rect = QRect(Rect.topLeft(), Size);
        return;
    }
    P->setFont(font());
    auto Draw = [&](QPoint Offset, TColor Color) {
        P->setPen(ColorToQColor(Color, palette()));
        P->drawText(Rect.translated(Offset), Flags(), Text);
    };
    // The two offset copies go first and the text itself last, so that it covers their middle. For
    // text at (10, 5), raised puts the shadow at (11, 6) and the highlight at (9, 4); lowered
    // swaps the colours.
    if (FTextStyle == tsRaised) {
        Draw({1, 1}, clBtnShadow);
        Draw({-1, -1}, clBtnHighlight);
    } else if (FTextStyle == tsLowered) {
        Draw({1, 1}, clBtnHighlight);
        Draw({-1, -1}, clBtnShadow);
    }
    Draw({0, 0}, isEnabled() ? FFontColor : clGrayText);
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (!FTransparent)
        P.fillRect(rect(), ColorToQColor(FColor, palette()));
    QRect R = rect();
    DoDrawText(&P, R, false);
}

void TLabel3D::AdjustBounds()
{
    if (!FAutoSize)
        return;
    QRect R(0, 0, 0, 0);
    DoDrawText(nullptr, R, true);
    // Right-justified text keeps its right edge: at x 100 and width 65, a text 40 wide moves to
    // 100 + 65 - 40 = 125, still ending at 165.
    const int Left = FAlignment == taRightJustify ? x() + width() - R.width() : x();
    setGeometry(Left, y(), R.width(), R.height());
}

void TLabel3D::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        AdjustBounds();
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(Event);
}

TDBLabel3D::TDBLabel3D(QWidget* Parent) : TLabel3D(Parent)
{
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
}

// The link is a member and outlives this body, so its callbacks are removed first; otherwise a
// late notice could reach a label already partly destroyed.
TDBLabel3D::~TDBLabel3D()
{
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
}

void TDBLabel3D::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TDBLabel3D::SetDataField(const QString& Value)
{
    FDataLink.SetFieldName(Value);
    DataChange();
}

void TDBLabel3D::DataChange()
{
    TField* Field = FDataLink.Field();
    SetCaption(Field && FDataLink.Active() ? Field->DisplayText() : QString());
}
