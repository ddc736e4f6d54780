/*
 * Renders a panel's visible direct children into a page bitmap and can store that page as a JPEG.
 * Exceute creates the page, runs MacroBefore, fills the background and hands the children one by
 * one to ZeichneKind, which draws each by the first control kind it matches. The page font and
 * colour in TSeitenSchrift travel by reference through these calls: a label changes them, and the
 * memos and lists after it are written with them, so the order of the children affects the result.
 * The finished page reaches the caller's bitmap only in the last step.
 */
#include "lib/kalvorutil/chart/KesparReport.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/KesparBMP_Convert.h"
#include "lib/kalvorutil/chart/TShape.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"

#include <QAbstractSpinBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// Text on the page as the canvas writes it: top-left at (X, Y), on the
// brush colour.
void SchreibeText(TBitmap& Seite, const QFont& Font, const QColor& Schrift, const QColor& Grund, int X, int Y,
                  const QString& Text)
{
    TCanvas C = Seite.Canvas();
    C->setFont(Font);
    const QFontMetrics M(Font);
    // The filled rectangle is measured from the text and not from the control, so the rest of a
    // wide label keeps what was drawn there before. An empty text has width 0 and fills nothing.
    const QRect R(X, Y, M.horizontalAdvance(Text), M.height());
    C->fillRect(R, Grund);
    C->setPen(Schrift);
    C->drawText(R, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
}

// Swaps a placeholder for its value only when it is the whole caption, in any case: "@seite" on
// page 3 gives "3", while "Seite @SEITE" is returned as it stands.
QString Beschriftung(const QString& Caption, int PageNumber)
{
    const QString Gross = Caption.toUpper();
    if (Gross == QLatin1String("@SEITE"))
        return QString::number(PageNumber);
    if (Gross == QLatin1String("@DATUM"))
        return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Now());
    if (Gross == QLatin1String("@UHRZEIT"))
        return FormatDateTime(FormatSettings().LongTimeFormat, Now());
    return Caption;
}

// Left edge of a label's text: right alignment ends at the label's last
// pixel, centring halves the rest (toward zero).
int TextLinks(int X, int Rechts, int Breite, Qt::Alignment A)
{
    // For X = 10 and a label 50 wide, Rechts is 59. A text 20 wide then starts at 59 - 20 = 39.
    if (A & Qt::AlignRight)
        return Rechts - Breite;
    // With the same label the centred text starts at 10 + 29 / 2 = 24. A text 60 wide starts left
    // of the label, at 10 + (-11) / 2 = 5.
    if (A & Qt::AlignHCenter)
        return X + (Rechts - X - Breite) / 2;
    return X;
}

}  // namespace

tKesparReport::tKesparReport(QWidget* Parent) : TJXPanel(Parent)
{
    SetCaption(QString());
    SetBorderStyle(bsNone);
}

void tKesparReport::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

void tKesparReport::paintEvent(QPaintEvent* Event)
{
    // The panel paints first, so that its background does not cover the dashed frame.
    TJXPanel::paintEvent(Event);
    if (!FDesigning)
        return;
    QPainter P(this);
    P.setPen(QPen(Qt::black, 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    // A one pixel pen draws the right and bottom edges at left + width and top + height, so the
    // rectangle is one smaller or both edges would fall outside the panel.
    P.drawRect(rect().adjusted(0, 0, -1, -1));
}

void tKesparReport::Exceute(TBitmap& Target)
{
    try {
        // All drawing goes to this local page. An exception on the way therefore cannot leave a
        // half-drawn picture in Target.
        TBitmap Seite(width(), height(), pf24bit);
        TBitmap Bild;
        // Runs before the colour, the font and the children are read, so the handler can still
        // change captions, colours or visibility for this page. The bitmap already has its size by
        // then.
        if (MacroBefore)
            MacroBefore(this);
        // A new page's font writes black until a label gives it its own.
        TSeitenSchrift Schrift{font(), Qt::black};
        Seite.Canvas()->fillRect(0, 0, width(), height(), ColorToQColor(Color(), palette()));
        // Later children are drawn over earlier ones. isHidden asks for the child's own state, so
        // the page can also be rendered while the panel itself is not on screen.
        for (QObject* O : children()) {
            auto* Kind = qobject_cast<QWidget*>(O);
            if (Kind && !Kind->isHidden() && Kind->parentWidget() == this)
                ZeichneKind(*Kind, Seite, Bild, Schrift);
        }
        copybmp(Seite, Target);
    } catch (...) {
        // The page was not completed.
        if (MacroAfter)
            MacroAfter(this);
        if (OnError)
            OnError(this);
        throw;
    }
    // Stands outside the try block, so an exception from this handler neither runs it a second
    // time nor reports OnError for a page that Target already holds.
    if (MacroAfter)
        MacroAfter(this);
}

// Draws one child at its own position on the page. The casts also match derived classes, so the
// order of the tests decides; a QLabel with a pixmap, for instance, must be caught as a picture
// before the text branch for QLabel.
void tKesparReport::ZeichneKind(QWidget& Kind, TBitmap& Seite, TBitmap& Bild, TSeitenSchrift& Schrift)
{
    QFont& SeitenFont = Schrift.Font;
    const int X = Kind.x(), Y = Kind.y();
    const int Rechts = X + Kind.width() - 1;
    const QColor Grund = ColorToQColor(Color(), palette());

    // Pictures.
    bool Bildkind = false;
    bool Strecken = false;
    if (auto* I = qobject_cast<TJXImage*>(&Kind)) {
        Bildkind = true;
        Bild = I->Picture().GetBitmap();
        Strecken = I->Stretch();
    } else if (auto* L = qobject_cast<QLabel*>(&Kind); L && !L->pixmap().isNull()) {
        Bildkind = true;
        Bild = TBitmap(L->pixmap().toImage(), pf32bit);
        Strecken = L->hasScaledContents();
    }
    if (Bildkind) {
        // A picture control without a picture ends here and is not tried as any other kind.
        if (Bild.Empty())
            return;
        // CopyRect needs equal pixel formats and copyBMPtoxy needs 24 bits on both sides, so the
        // picture is first brought to the page's format, in a copy.
        TBitmap Kopie;
        copybmp(Bild, Kopie);
        ConvTO24(Kopie);
        if (Strecken)
            CopyRect(Kopie, 0, 0, Kopie.Width(), Kopie.Height(), Seite, X, Y, Kind.width(), Kind.height());
        else
            copyBMPtoxy(Kopie, Seite, X, Y);
        return;
    }

    // Labels: a plain label writes its caption (or the page number, date or
    // time it stands for), a data-aware label its field's text; both with
    // their own font, colours and alignment.
    auto Beschriften = [&](auto& L, const QString& Text) {
        // SeitenFont refers to the caller's state, so this font and the colour below stay in force
        // for later children that have no font handling of their own.
        SeitenFont = L.font();
        Schrift.Farbe = ColorToQColor(L.FontColor(), L.palette());
        const Qt::Alignment A = L.CaptionAlignHorz() == haRight    ? Qt::AlignRight
                                : L.CaptionAlignHorz() == haCenter ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
        const int Links = TextLinks(X, Rechts, QFontMetrics(SeitenFont).horizontalAdvance(Text), A);
        SchreibeText(Seite, SeitenFont, Schrift.Farbe, ColorToQColor(L.Color(), L.palette()), Links, Y, Text);
    };
    if (auto* L = qobject_cast<TJXLabel*>(&Kind)) {
        Beschriften(*L, Beschriftung(L->Caption(), PageNumber));
        return;
    }
    if (auto* L = qobject_cast<TJXDBLabel*>(&Kind)) {
        Beschriften(*L, L->GetFieldText());
        return;
    }
    if (auto* L = qobject_cast<QLabel*>(&Kind)) {
        SeitenFont = L->font();
        Schrift.Farbe = L->palette().color(QPalette::WindowText);
        const QString Text = Beschriftung(L->text(), PageNumber);
        const int Links = TextLinks(X, Rechts, QFontMetrics(SeitenFont).horizontalAdvance(Text), L->alignment());
        SchreibeText(Seite, SeitenFont, Schrift.Farbe, L->palette().color(QPalette::Window), Links, Y, Text);
        return;
    }

    // Texts.
    QString Text;
    bool Textkind = true;
    if (auto* E = qobject_cast<QLineEdit*>(&Kind))
        Text = E->text();
    else if (auto* S = qobject_cast<QAbstractSpinBox*>(&Kind))
        Text = S->text();
    else
        Textkind = false;
    if (Textkind) {
        // Uses the control's own font and colours and leaves the page font as the last label set
        // it.
        SchreibeText(Seite, Kind.font(), Kind.palette().color(QPalette::Text), Kind.palette().color(QPalette::Base), X,
                     Y, Text);
        return;
    }

    // Lines: one below the other, the height of "Tach" in the page's font.
    QStringList Zeilen;
    bool Zeilenkind = true;
    if (auto* M = qobject_cast<QPlainTextEdit*>(&Kind)) {
        Zeilen = M->toPlainText().split(QLatin1Char('\n'));
    } else if (auto* L = qobject_cast<QListWidget*>(&Kind)) {
        for (int K = 0; K < L->count(); ++K)
            Zeilen << L->item(K)->text();
    } else {
        Zeilenkind = false;
    }
    if (Zeilenkind) {
        // With a line height of 15 and Y = 100 the lines start at 100, 115, 130 and so on. They
        // are not cut off at the control's height, so a long list runs on below it.
        const int H = QFontMetrics(SeitenFont).size(Qt::TextSingleLine, QStringLiteral("Tach")).height();
        for (int K = 0; K < Zeilen.size(); ++K)
            SchreibeText(Seite, SeitenFont, Schrift.Farbe, Grund, X, Y + K * H, Zeilen[K]);
        return;
    }

    // Shapes always, anything else on request: the control paints itself.
    if (qobject_cast<TShape*>(&Kind) || UnknownContols) {
        TCanvas C = Seite.Canvas();
        // Without the DrawWindowBackground flag the control's background is not filled, so the
        // page stays visible around a circle or a rounded corner.
        Kind.render(&*C, QPoint(X, Y), QRegion(), QWidget::DrawChildren);
    }
}

void tKesparReport::SaveAsJpg()
{
    if (JPGFileName.isEmpty())
        return;
    TBitmap Seite;
    // An exception from Exceute leaves here before BmptoJpg is called, so an existing JPEG is not
    // touched by a failed page.
    Exceute(Seite);
    BmptoJpg(Seite, JPGFileName, JPGQuality);
}

void tKesparReport::ReadDFM(const QString&) {}

void tKesparReport::WriteDFM(const QString& FileName)
{
    // Never truncate: an existing layout file keeps its content.
    QFile F(FileName);
    if (F.exists())
        return;
    // NewOnly makes the open fail if the file has appeared since the check above, so even then
    // nothing is truncated.
    if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(FileName));
}
