/*
 * Loads, pastes, saves, draws and prints one picture, kept in FBitmap. Pasting and the two loaders
 * fill it; copying, saving and printing answer dpNoBitmap while it is null, and painting then
 * leaves it out. PrintBitmap settles which printer to use, optionally through ChooseIn, and
 * PrintPages does the layout. A printer handed in by the caller gets its former choice back
 * afterwards, while a local one is set up for the single print.
 */
#include "lib/kalvorutil/controls/DPaintBox.h"

#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "platform/reports/PdfFilePrinter.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Converts the picture to the QImage format for a bit depth. QImage has no 4-bit format, so 4
// takes the 8-bit palette one; 0 and other depths not listed leave the picture as it is.
QImage WithDepth(const QImage& Image, int BitsPerPixel)
{
    switch (BitsPerPixel) {
    case 1: return Image.convertToFormat(QImage::Format_Mono);
    case 4:
    case 8: return Image.convertToFormat(QImage::Format_Indexed8);
    case 16: return Image.convertToFormat(QImage::Format_RGB16);
    case 24: return Image.convertToFormat(QImage::Format_RGB888);
    case 32: return Image.convertToFormat(QImage::Format_RGB32);
    default: return Image;
    }
}

// The printer's choice as the paint box found it, put back in every case.
struct PrinterSelection {
    explicit PrinterSelection(QPrinter& P)
        : Printer(P), Name(P.printerName()), File(P.outputFileName()), Format(P.outputFormat()) {}
    ~PrinterSelection()
    {
        Printer.setOutputFormat(Format);
        Printer.setPrinterName(Name);
        Printer.setOutputFileName(File);
    }
    QPrinter& Printer;
    QString Name, File;
    QPrinter::OutputFormat Format;
};

}  // namespace

TDPaintBox::TDPaintBox(QWidget* Parent) : QWidget(Parent)
{
    resize(105, 105);
}

int TDPaintBox::PasteFromClipBoard()
{
    const QImage Image = QGuiApplication::clipboard()->image();
    if (Image.isNull())
        return dpClipboardEmpty;
    FBitmap = Image;
    return dpSuccess;
}

int TDPaintBox::CopyToClipBoard()
{
    if (FBitmap.isNull())
        return dpNoBitmap;
    QGuiApplication::clipboard()->setImage(FBitmap);
    return dpSuccess;
}

int TDPaintBox::LoadBitmap(const QString& FileName)
{
    // Dropped before anything can fail, so a failed load leaves no picture rather than the
    // previous one.
    FBitmap = QImage();
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    if (!QFile::exists(FileName))
        return dpFileNotReadable;
    if (!Reader.canRead())
        return dpUnknownFormat;
    FBitmap = Reader.read();
    update();
    return FBitmap.isNull() ? dpUnknownFormat : dpSuccess;
}

int TDPaintBox::SaveBitmap(const QString& FileName)
{
    if (FBitmap.isNull())
        return dpNoBitmap;
    QImageWriter Writer(FileName, "jpeg");
    Writer.setQuality(50);
    return Writer.write(FBitmap.convertToFormat(QImage::Format_RGB888)) ? dpSuccess : dpFileNotWritable;
}

int TDPaintBox::LoadBitmapFromFile(const QString& FileName, qint64 Offset, qint64 Length,
                                   int BitsPerPixel)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return dpFileNotReadable;
    FBitmap = QImage();
    // The whole range must lie in the file: of 1000 bytes, Offset 900 with Length 100 passes and
    // Length 101 does not. A failure from here on leaves no picture, while a file that did not
    // open kept the old one.
    if (Offset < 0 || Length <= 0 || Offset + Length > File.size() || !File.seek(Offset))
        return dpFileNotReadable;
    // The reader gets a copy of just this range, so it finds the picture at position 0 and cannot
    // read on into what follows.
    QByteArray Bytes = File.read(Length);
    QBuffer Buffer(&Bytes);
    QImageReader Reader(&Buffer);
    const QImage Image = Reader.read();
    if (Image.isNull())
        return dpUnknownFormat;
    FBitmap = WithDepth(Image, BitsPerPixel);
    if (ShowBitmap)
        update();
    return dpSuccess;
}

QRect TDPaintBox::DrawRect() const
{
    const int BW = FBitmap.width(), BH = FBitmap.height();
    const double Fx = BW > width() ? double(BW) / width() : 1.0;
    const double Fy = BH > height() ? double(BH) / height() : 1.0;
    // One factor for both sides keeps the proportions: a 210 x 100 picture in a 105 x 105 box has
    // Fx 2 and Fy 1, so it is drawn 105 x 50.
    const double F = std::max(Fx, Fy);
    return QRect(0, 0, Nearest(BW / F), Nearest(BH / F));
}

void TDPaintBox::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

void TDPaintBox::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (FDesigning) {
        P.setPen(QPen(Qt::black, 1, Qt::DashLine));
        P.setBrush(Qt::NoBrush);
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!ShowBitmap || FBitmap.isNull())
        return;
    P.drawImage(DrawRect(), FBitmap);
}

bool TDPaintBox::ChooseIn(QPrinter& Chosen)
{
    if (ChoosePrinter)
        return ChoosePrinter(Chosen);
    QPrintDialog Dialog(&Chosen, this);
    return Dialog.exec() == QDialog::Accepted;
}

int TDPaintBox::PrintBitmap()
{
    if (FBitmap.isNull())
        return dpNoBitmap;
    if (Printer) {
        // Puts the caller's choice back when this block is left, after PrintPages has returned or
        // the dialog was cancelled, so a choice made in the dialog holds for this print only.
        PrinterSelection Saved(*Printer);
        if (ShowPrinterDialog && !ChooseIn(*Printer))
            return dpCancelled;
        return PrintPages(*Printer);
    }
    // Nobody handed in a printer: the current one, which is the system's
    // default printer, else the PDF-file printer that asks for its file.
    QPrinter Current(QPrinter::HighResolution);
    const TPrinterList List = InstalledPrinters();
    if (IsPdfFilePrinter(List.DefaultPrinter))
        Current.setOutputFormat(QPrinter::PdfFormat);
    else
        Current.setPrinterName(List.DefaultPrinter);
    if (ShowPrinterDialog && !ChooseIn(Current))
        return dpCancelled;
    // Qt falls back to PDF output without a file where no printer is
    // installed; a printer that has gone away prints into a file as well.
    const bool NeedsFile = Current.outputFormat() == QPrinter::PdfFormat ? Current.outputFileName().isEmpty()
                                                                         : !Current.isValid();
    if (NeedsFile) {
        const QString File = AskPdfFileName(QStringLiteral("Bild.pdf"));
        if (File.isEmpty())
            return dpCancelled;
        Current.setOutputFormat(QPrinter::PdfFormat);
        Current.setOutputFileName(File);
    }
    return PrintPages(Current);
}

// The picture box is the usable width wide (or the usable height high, when
// that is less) and the picture takes two thirds of it; the legend follows
// below, a new page where a line would pass the bottom margin.
int TDPaintBox::PrintPages(QPrinter& Printer)
{
    // A null picture has width 0, by which the box height below is divided.
    if (FBitmap.isNull())
        return dpNoBitmap;
    QPainter P;
    if (!P.begin(&Printer))
        return dpFileNotWritable;
    // Made for the printer's resolution, so the text measured below comes in printer pixels, like
    // the page size.
    P.setFont(QFont(font(), &Printer));
    const int PageW = Printer.width(), PageH = Printer.height();
    const int M = Nearest(PageW / 30.0);
    const int W = PageW - 2 * M, H = PageH - 3 * M;
    const int BW = FBitmap.width(), BH = FBitmap.height();
    int BoxW = W, BoxH = W * BH / BW, Shift = 0;
    // Too high for the page: the height is fixed instead, the width follows and the box is centred
    // between the margins. On a 3000 x 4200 page M is 100, W 2800 and H 3900; a 1000 x 2800
    // picture would need a height of 7840, so the box becomes 1393 x 3900 with Shift 703.
    if (BoxH > H) {
        BoxH = H;
        BoxW = Nearest(double(H) * BW / BH);
        Shift = (W - BoxW) / 2;
    }
    P.drawImage(QRect(M + Shift, M, BoxW * 2 / 3, BoxH * 2 / 3), FBitmap);

    const QFontMetrics FM = P.fontMetrics();
    int Y = M + BoxH * 2 / 3 + FM.size(Qt::TextSingleLine, QStringLiteral("ABC")).height();
    for (const QString& Line : Legende) {
        if (Line.isEmpty())
            continue;
        if (PageH - M < Y) {
            Printer.newPage();
            Y = M;
        }
        const QSize Size = FM.size(Qt::TextSingleLine, Line);
        P.drawText(QRect(QPoint(M, Y), Size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Line);
        // Advances by 4/3 of the text height, 80 for a height of 60. The multiplication has to
        // come first, as 20 / 15 alone is 1 in integers.
        Y += Size.height() * 20 / 15;
    }
    P.end();
    return dpSuccess;
}
