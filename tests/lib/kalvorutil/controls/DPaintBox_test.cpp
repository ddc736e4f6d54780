// The paint box's scaling, files, clipboard and printing.
#include "lib/kalvorutil/controls/DPaintBox.h"

#include "lib/kalvorutil/data/PrinterList.h"
#include "platform/reports/PdfFilePrinter.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Drives a paint box with small generated pictures and checks what comes out: pixels of the
// rendered widget, result codes, the clipboard, and JPEG or PDF files read back by command-line
// tools. The fixture gives each test its own temporary directory and a new box, and Load sends a
// QImage through a PNG on disk, so the box's file decoding takes part as well. The printing tests
// either hand in a PDF printer or replace the shared printer list and file name question. They
// need identify, pdfimages and pdftotext to be installed.
QImage Filled(int W, int H, QColor Color = Qt::red)
{
    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(Color);
    return Image;
}

// Returns what the program wrote to standard output. A program that does not start, or runs longer
// than 30 seconds, is recorded as a failure under its name, but the caller still goes on with
// whatever text arrived.
QString RunTool(const QString& Program, const QStringList& Arguments)
{
    QProcess P;
    P.start(Program, Arguments);
    EXPECT_TRUE(P.waitForFinished(30000)) << Program.toStdString();
    return QString::fromUtf8(P.readAllStandardOutput());
}

// GoogleTest builds this object anew for each test, so no picture or file carries over, and
// QTemporaryDir deletes its directory at the end.
class PaintBox : public testing::Test {
protected:
    QTemporaryDir Dir;
    TDPaintBox Box;
    QString Path(const char* Name) { return Dir.filePath(QLatin1String(Name)); }
    // The ASSERT macros leave only this helper when they fail. The calling test is marked as
    // failed but continues, possibly with an empty box.
    void Load(const QImage& Image)
    {
        ASSERT_TRUE(Image.save(Path("in.png")));
        ASSERT_EQ(Box.LoadBitmap(Path("in.png")), dpSuccess);
    }
};

}  // namespace

TEST_F(PaintBox, SmallBitmapIsDrawnAtItsOwnSizeAtTheTopLeft)
{
    Box.resize(100, 100);
    Box.ShowBitmap = true;
    Load(Filled(40, 30));
    EXPECT_EQ(Box.DrawRect(), QRect(0, 0, 40, 30));
    const QImage I = Render(Box);
    const QColor Red(255, 0, 0);
    // The picture covers x 0 to 39 and y 0 to 29: (39, 29) is its last pixel, x 40 the first
    // column beside it and y 30 the first row below it.
    EXPECT_EQ(At(I, 39, 29), Red);
    EXPECT_NE(At(I, 40, 10), Red);
    EXPECT_NE(At(I, 10, 30), Red);
}

TEST_F(PaintBox, LargeBitmapIsScaledDownByTheLargerFactor)
{
    Box.resize(100, 100);
    Box.ShowBitmap = true;
    Load(Filled(200, 300));  // twice as wide, three times as high: a third
    // Both sides are divided by the larger factor, 300 / 100 = 3, which keeps the proportions: 200
    // / 3 = 66.7 is rounded to 67, and 300 / 3 is 100.
    EXPECT_EQ(Box.DrawRect(), QRect(0, 0, 67, 100));
    const QImage I = Render(Box);
    EXPECT_EQ(At(I, 66, 99), QColor(255, 0, 0));
    EXPECT_NE(At(I, 68, 50), QColor(255, 0, 0));
}

TEST_F(PaintBox, LoadKeepsTheFilesDepthAndReportsBadFiles)
{
    // One bit per pixel is a depth BMP can store, so a depth of 1 after loading shows that the box
    // did not convert the picture.
    QImage Mono = Filled(16, 8).convertToFormat(QImage::Format_Mono);
    ASSERT_TRUE(Mono.save(Path("mono.bmp")));
    EXPECT_EQ(Box.LoadBitmap(Path("mono.bmp")), dpSuccess);
    EXPECT_EQ(Box.Bitmap().depth(), 1);

    EXPECT_EQ(Box.LoadBitmap(Path("missing.bmp")), dpFileNotReadable);
    WriteFileBytes(Path("text.bmp"), "kein Bild");
    EXPECT_EQ(Box.LoadBitmap(Path("text.bmp")), dpUnknownFormat);
    // The box held mono.bmp before the two failed loads. That there is nothing to save now shows
    // that a failed load also drops the earlier picture.
    EXPECT_EQ(Box.SaveBitmap(Path("none.jpg")), dpNoBitmap);
}

TEST_F(PaintBox, PictureIsReadFromAByteRangeOfAFile)
{
    // The PNG is made in memory first, because the test needs its exact length for the byte range.
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Filled(12, 9).save(&Buffer, "PNG");
    // With 100 filler bytes in front and 50 behind, the picture is found only if both offset and
    // length are respected.
    WriteFileBytes(Path("blob.bin"), QByteArray(100, 'x') + Png + QByteArray(50, 'y'));

    // The arguments after the path are the offset, the length and the wanted depth; 24 yields the
    // three-byte RGB888 format.
    EXPECT_EQ(Box.LoadBitmapFromFile(Path("blob.bin"), 100, Png.size(), 24), dpSuccess);
    EXPECT_EQ(Box.Bitmap().size(), QSize(12, 9));
    EXPECT_EQ(Box.Bitmap().format(), QImage::Format_RGB888);
    // The first 100 bytes can be read but are all filler, so the format is at fault. The next
    // range runs past the end of the file, which counts as a read error instead.
    EXPECT_EQ(Box.LoadBitmapFromFile(Path("blob.bin"), 0, 100, 0), dpUnknownFormat);
    EXPECT_EQ(Box.LoadBitmapFromFile(Path("blob.bin"), 100, 5000, 0), dpFileNotReadable);
    EXPECT_EQ(Box.LoadBitmapFromFile(Path("missing.bin"), 0, 10, 0), dpFileNotReadable);
}

TEST_F(PaintBox, SavesAJpegOfTwentyFourBits)
{
    // Starts from a palette picture of 8 bits, so three channels in the JPEG show that the colours
    // were expanded on the way.
    Load(Filled(40, 30).convertToFormat(QImage::Format_Indexed8));
    ASSERT_EQ(Box.SaveBitmap(Path("out.jpg")), dpSuccess);
    const QString Info =
        RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h %z %[channels]"),
                                         Path("out.jpg")});
    EXPECT_EQ(Info.trimmed(), QStringLiteral("JPEG 40x30 8 srgb")) << "three channels of 8 bits";
}

TEST_F(PaintBox, ClipboardRoundTrip)
{
    // The clipboard is shared by the whole process, so anything an earlier test left there has to
    // go before the empty case can be checked.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(Box.PasteFromClipBoard(), dpClipboardEmpty);
    EXPECT_EQ(Box.CopyToClipBoard(), dpNoBitmap);
    Load(Filled(7, 5));
    EXPECT_EQ(Box.CopyToClipBoard(), dpSuccess);
    // Pasting into a second box proves that the picture travelled through the clipboard and was
    // not just still present in the first.
    TDPaintBox Other;
    EXPECT_EQ(Other.PasteFromClipBoard(), dpSuccess);
    EXPECT_EQ(Other.Bitmap().size(), QSize(7, 5));
}

TEST_F(PaintBox, CancelledPrintDialogPrintsNothing)
{
    Load(Filled(40, 30));
    QPrinter Printer;
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Path("cancel.pdf"));
    Box.Printer = &Printer;
    Box.ShowPrinterDialog = true;
    // The chooser changes the file name before it declines. The checks below can therefore tell
    // whether the box puts the printer's settings back after a cancel.
    Box.ChoosePrinter = [](QPrinter& P) {
        P.setOutputFileName(QStringLiteral("/elsewhere.pdf"));
        return false;
    };
    EXPECT_EQ(Box.PrintBitmap(), dpCancelled);
    EXPECT_FALSE(QFile::exists(Path("cancel.pdf")));
    EXPECT_EQ(Printer.outputFileName(), Path("cancel.pdf"));
}

TEST_F(PaintBox, PrintsThePictureAndOnlyTheNonBlankLegendLines)
{
    Load(Filled(300, 200, Qt::blue));
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Path("print.pdf"));
    Box.Printer = &Printer;
    // Entries two and three are blank, so three words should be printed, with the same distance
    // from each to the next.
    Box.Legende = {QStringLiteral("Erste"), QString(), QString(), QStringLiteral("Zweite"),
                   QStringLiteral("Dritte")};
    ASSERT_EQ(Box.PrintBitmap(), dpSuccess);

    // Dropping empty parts matters for the count: the newline that ends the output would otherwise
    // add a fourth entry.
    const QStringList Images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path("print.pdf")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(Images.size(), 3) << "two header lines and one image";

    const QString Html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Path("print.pdf"), QStringLiteral("-")});
    // Captures yMin, yMax and the word itself, in this order, from pdftotext's box listing; xMax
    // is matched only to get past it.
    const QRegularExpression Word(
        QString::fromLatin1("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">(\\w+)<"));
    QStringList Words;
    QList<double> Tops, Heights;
    for (auto It = Word.globalMatch(Html); It.hasNext();) {
        const auto M = It.next();
        Words << M.captured(3);
        Tops << M.captured(1).toDouble();
        Heights << M.captured(2).toDouble() - M.captured(1).toDouble();
    }
    // This has to be an ASSERT, since the lines below index the lists up to 2.
    ASSERT_EQ(Words, (QStringList{QStringLiteral("Erste"), QStringLiteral("Zweite"), QStringLiteral("Dritte")}));
    // If the two blank entries took up room, the first step would be about three times the second.
    const double Step1 = Tops[1] - Tops[0], Step2 = Tops[2] - Tops[1];
    EXPECT_NEAR(Step1, Step2, 0.5) << "blank lines leave no gap";
    // Each line steps by its text height times 20 / 15.
    EXPECT_GT(Step1, Heights[0] * 1.15);
    // 20 / 15 is 1.33. The limits of 1.15 and 1.5 lie on either side of it, because the box height
    // pdftotext reports need not equal the text height used for printing.
    EXPECT_LT(Step1, Heights[0] * 1.5);
    EXPECT_EQ(Printer.outputFileName(), Path("print.pdf"));
}

// Without a printer handed in, the box prints on the current printer: on a
// machine without printers that is the PDF-file printer, which asks for its
// file (and prints nothing when the user cancels that question).
TEST_F(PaintBox, PrintsOnTheCurrentPrinterWhenNoneIsHandedIn)
{
    Load(Filled(300, 200, Qt::blue));
    Box.Legende = {QStringLiteral("Befund")};
    // Both hooks outlive the test, so a destructor resets them; that also works when an ASSERT
    // returns early.
    struct Restore {
        ~Restore()
        {
            SetPdfFileNameAsker({});
            SetPrinterListSource({});
        }
    } Restored;
    // Builds the list from an empty one, so printers installed on the machine cannot change the
    // result.
    SetPrinterListSource([] { return WithPdfFilePrinter({}); });
    QStringList Asked;
    QString Answer = Path("current.pdf");
    // Answer is captured by reference and read at each call. Clearing it further down turns the
    // same hook into a user who cancels.
    SetPdfFileNameAsker([&](const QString& Suggestion) {
        Asked << Suggestion;
        return Answer;
    });
    EXPECT_EQ(Box.PrintBitmap(), dpSuccess);
    // Exactly one question per print job; a second one would show up here as another suggestion.
    EXPECT_EQ(Asked.size(), 1);
    ASSERT_TRUE(QFile::exists(Path("current.pdf")));
    const QStringList Images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path("current.pdf")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(Images.size(), 3) << "two header lines and one image";
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {Path("current.pdf"), QStringLiteral("-")}).contains("Befund"));

    Answer.clear();
    EXPECT_EQ(Box.PrintBitmap(), dpCancelled);
}
