/*
 * Draws laid-out pages through one painter routine that serves page images, PDF, printer and HTML.
 * Positions arrive in millimetres, and each output supplies a factor K, device units per
 * millimetre (dpi / 25.4), so the drawing code needs no knowledge of the device. PDF and printer
 * share the page range, page layout and page loop; HTML instead writes each page as a PNG and then
 * a page that shows them. File output is built in memory first and handed over as finished bytes.
 */
#include "platform/reports/ReportRender.h"

#include "platform/reports/EReportError.h"
#include "platform/reports/ReportText.h"
#include "platform/os/FileWrite.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace {

QRectF Scaled(const QRectF& R, double K)
{
    return QRectF(R.x() * K, R.y() * K, R.width() * K, R.height() * K);
}

// A line that the paragraph goes on after: its words spread so that the last
// ends at the right edge. False (nothing drawn) for a single word.
bool DrawJustified(QPainter& P, const QFontMetricsF& M, const QString& Line, double Left, double Width,
                   double Baseline)
{
    // Repeated blanks collapse here, since the gaps are computed afresh.
    const QStringList Words = Line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Words.size() < 2)
        return false;
    double Used = 0;
    for (const QString& W : Words)
        Used += M.horizontalAdvance(W);
    // With Width 100 and words of 20, 30 and 20 the gap is (100 - 70) / 2 = 15, so the words start
    // at 0, 35 and 80 and the last ends at 100. Words too wide for the line get a gap of 0 and run
    // past the right edge instead of overlapping.
    const double Gap = std::max(0.0, (Width - Used) / (Words.size() - 1));
    double X = Left;
    for (const QString& W : Words) {
        P.drawText(QPointF(X, Baseline), W);
        X += M.horizontalAdvance(W) + Gap;
    }
    return true;
}

void DrawText(QPainter& P, const TPageItem& I, double K)
{
    const QRectF Box = Scaled(I.Rect, K);
    if (I.Fill.isValid())
        P.fillRect(Box, I.Fill);
    if (I.Border > 0) {
        P.setPen(QPen(Qt::black, I.Border * K));
        P.setBrush(Qt::NoBrush);
        P.drawRect(Box);
    }
    const QFont F = ReportQFont(I.Font);
    P.setFont(F);
    P.setPen(I.Font.Color);
    // Measured against the painter's own device, so the widths used for alignment match what is
    // drawn there.
    const QFontMetricsF M(F, P.device());
    // Saved so that the clip ends with this item and doesn't cut the ones that follow.
    P.save();
    // K device units are 1 mm, so glyphs may overhang the box by that much on each side before
    // they are cut.
    P.setClipRect(Box.adjusted(-K, -K, K, K));
    for (int L = 0; L < I.Lines.size(); ++L) {
        const QString& Line = I.Lines[L];
        // Line positions come from the layout's millimetres, not from M, so lines sit at the same
        // height on every device. With LineHeight 5 and Ascent 4 the third line's baseline is 14
        // mm below the top.
        const double Baseline = Box.top() + (L * I.LineHeight + I.Ascent) * K;
        // Wrapped may be shorter than Lines; a line without an entry counts as the end of its
        // paragraph and isn't justified.
        const bool GoesOn = size_t(L) < I.Wrapped.size() && I.Wrapped[size_t(L)];
        if (I.Align == TTextAlign::Justify && GoesOn && DrawJustified(P, M, Line, Box.left(), Box.width(), Baseline))
            continue;
        double X = Box.left();
        // Negative for a line wider than the box: right-aligned text then sticks out on the left,
        // centred text on both sides.
        const double Free = Box.width() - M.horizontalAdvance(Line);
        if (I.Align == TTextAlign::Right)
            X += Free;
        else if (I.Align == TTextAlign::Center)
            X += Free / 2;
        P.drawText(QPointF(X, Baseline), Line);
    }
    P.restore();
}

// Stretch needs no branch: the starting values map the whole picture onto the whole box.
void DrawPicture(QPainter& P, const TPageItem& I, double K)
{
    const QRectF Box = Scaled(I.Rect, K);
    QRectF Target = Box;
    QRectF Source(QPointF(0, 0), I.Image.size());
    if (I.Fit == TFit::Aspect) {
        QSizeF S = I.Image.size();
        // A 400 x 200 picture in a 100 x 100 box becomes 100 x 50, placed at the top left and not
        // centred.
        S.scale(Box.size(), Qt::KeepAspectRatio);
        Target = QRectF(Box.topLeft(), S);
    } else if (I.Fit == TFit::Clip) {
        // The picture at 96 dots per inch, cut to the box.
        const double PxToDev = K * 25.4 / 96;
        Target = QRectF(Box.topLeft(), QSizeF(I.Image.width() * PxToDev, I.Image.height() * PxToDev)).intersected(Box);
        // Converts the visible part back to pixels so the scale stays fixed. A picture 200 pixels
        // wide measures 52.9 mm; in a box 40 mm wide its first 151.2 pixels are shown.
        Source = QRectF(0, 0, Target.width() / PxToDev, Target.height() / PxToDev);
    }
    P.drawImage(Target, I.Image, Source);
}

} // namespace

// Index counts from 0, and one outside the report draws nothing. Items are painted in stored
// order, so later ones cover earlier ones.
void DrawReportPage(QPainter& Painter, const TReportPages& Pages, int Index, double K)
{
    if (Index < 0 || Index >= Pages.PageCount())
        return;
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TPageItem& I : Pages.Pages[Index]) {
        switch (I.Kind) {
        case TPageItem::Text: DrawText(Painter, I, K); break;
        case TPageItem::Line:
            // At least one device unit wide, so thin lines survive low resolutions: 0.2 mm at 96
            // dpi would be 0.76 pixels.
            Painter.setPen(QPen(I.BorderColor, std::max(I.LineWidth * K, 1.0)));
            Painter.drawLine(I.Rect.topLeft() * K, I.Rect.bottomRight() * K);
            break;
        case TPageItem::Box:
            // Width 0 needs an explicit NoPen, because Qt draws a pen of width 0 as a one-pixel
            // line.
            Painter.setPen(I.LineWidth > 0 ? QPen(I.BorderColor, std::max(I.LineWidth * K, 1.0)) : QPen(Qt::NoPen));
            Painter.setBrush(I.Fill.isValid() ? QBrush(I.Fill) : QBrush(Qt::NoBrush));
            if (I.LineWidth > 0 || I.Fill.isValid())
                Painter.drawRect(Scaled(I.Rect, K));
            break;
        case TPageItem::Picture: DrawPicture(Painter, I, K); break;
        }
    }
}

QImage ReportPageImage(const TReportPages& Pages, int Index, int Dpi)
{
    const double K = Dpi / 25.4;
    QImage Image(qRound(Pages.Size.width() * K), qRound(Pages.Size.height() * K), QImage::Format_RGB32);
    // Set before the painter starts: the image's resolution decides how large fonts given in
    // points come out, and it has to agree with K.
    Image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    Image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    Image.fill(Qt::white);
    QPainter P(&Image);
    DrawReportPage(P, Pages, Index, K);
    return Image;
}

namespace {

// Turns a requested range, counted from 1, into one within the report; a Last of 0 or less means
// up to the end. Of 12 pages, 0 to 0 gives 1 to 12 and 3 to 99 gives 3 to 12.
std::pair<int, int> PageSpan(const TReportPages& Pages, int First, int Last)
{
    const int N = Pages.PageCount();
    First = std::clamp(First, 1, std::max(N, 1));
    Last = Last <= 0 ? N : std::clamp(Last, 1, N);
    if (Last < First)  // "pages 5 to 3" print page 3
        First = Last;
    return {First, Last};
}

// The size is passed upright and the orientation turns it: 297 x 210 becomes 210 x 297 with
// Landscape. Margins are zero because item positions count from the corner of the sheet.
QPageLayout LayoutOf(const TReportPages& Pages)
{
    const bool Landscape = Pages.Size.width() > Pages.Size.height();
    const QSizeF Portrait = Landscape ? Pages.Size.transposed() : Pages.Size;
    return QPageLayout(QPageSize(Portrait, QPageSize::Millimeter), Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Device and Paged are the same object, seen once as the painter's target and once for its page
// breaks. K must fit that object's resolution.
void PaintPages(QPaintDevice& Device, QPagedPaintDevice& Paged, const TReportPages& Pages, int First, int Last, double K)
{
    QPainter P(&Device);
    if (!P.isActive())
        throw EReportError(QStringLiteral("Die Ausgabe kann nicht begonnen werden"));
    for (int Page = First; Page <= Last; ++Page) {
        // The device starts with its first page open, so a break before it would put out a blank
        // sheet.
        if (Page > First)
            Paged.newPage();
        DrawReportPage(P, Pages, Page - 1, K);
    }
}

} // namespace

namespace {

// The PDF writer rounds the page to whole points ("595.000000"); the exact
// size has the same number of characters, so it goes in place and every
// offset of the cross-reference table stays right.
void ExactMediaBox(QByteArray& Pdf, const QSizeF& SizeMm)
{
    auto Points = [](double Mm) { return QByteArray::number(Mm / 25.4 * 72, 'f', 6); };
    static const QRegularExpression Box(QStringLiteral("/MediaBox \\[0 0 (\\d+\\.\\d{6}) (\\d+\\.\\d{6})\\]"));
    const QByteArray W = Points(SizeMm.width()), H = Points(SizeMm.height());
    // Latin-1 maps each byte to one character, so match positions are also byte offsets in Pdf.
    // Matching runs on this copy, unaffected by the replacements.
    auto It = Box.globalMatch(QString::fromLatin1(Pdf));
    while (It.hasNext()) {
        const auto M = It.next();
        // A4 gives 595.275591 x 841.889764, as long as the rounded text. If rounding changes the
        // digit count, as 999.78 to 1000 does, the box stays as it was, since a shift would break
        // the offsets.
        if (M.capturedLength(1) == W.size() && M.capturedLength(2) == H.size()) {
            Pdf.replace(M.capturedStart(1), W.size(), W);
            Pdf.replace(M.capturedStart(2), H.size(), H);
        }
    }
}

} // namespace

// Callers see a failed write as EReportError, the same type a failed start of painting throws.
void WriteExportFile(const QString& FileName, const QByteArray& Bytes)
{
    try {
        WriteFileAtomically(FileName, Bytes);
    } catch (const Exception& E) {
        throw EReportError(E.Message());
    }
}

// Nothing reaches the disk until the whole document is painted, so an error while painting leaves
// an existing file alone.
void WriteReportPdf(const TReportPages& Pages, const QString& FileName, int First, int Last)
{
    const auto [From, To] = PageSpan(Pages, First, Last);
    QByteArray Pdf;
    {
        QBuffer Buffer(&Pdf);
        Buffer.open(QIODevice::WriteOnly);
        QPdfWriter Writer(&Buffer);
        Writer.setResolution(1200);
        Writer.setPageLayout(LayoutOf(Pages));
        Writer.setCreator(QStringLiteral("Quorbel"));
        PaintPages(Writer, Writer, Pages, From, To, 1200 / 25.4);
    }  // the document is complete once the writer is gone
    ExactMediaBox(Pdf, Pages.Size);
    WriteExportFile(FileName, Pdf);
}

void PrintReportPages(const TReportPages& Pages, QPrinter& Printer, int First, int Last)
{
    const auto [From, To] = PageSpan(Pages, First, Last);
    // Puts the origin at the corner of the paper instead of the printable area, matching the page
    // coordinates.
    Printer.setFullPage(true);
    Printer.setPageLayout(LayoutOf(Pages));
    PaintPages(Printer, Printer, Pages, From, To, Printer.resolution() / 25.4);
}

void WriteReportHtml(const TReportPages& Pages, const QString& FileName)
{
    const QFileInfo Info(FileName);
    QString Html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n")
                       .arg(Info.completeBaseName().toHtmlEscaped());
    for (int I = 0; I < Pages.PageCount(); ++I) {
        const QString Png = QStringLiteral("%1_%2.png").arg(Info.completeBaseName()).arg(I + 1);
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        ReportPageImage(Pages, I, 96).save(&Buffer, "PNG");
        WriteExportFile(Info.dir().filePath(Png), Bytes);
        Html += QStringLiteral("<p><img src=\"%1\" alt=\"Seite %2\"></p>\n").arg(Png.toHtmlEscaped()).arg(I + 1);
    }
    Html += QStringLiteral("</body></html>\n");
    WriteExportFile(FileName, Html.toUtf8());
}
