#pragma once
// A paint box that owns one bitmap and a legend: it draws the bitmap scaled
// down to fit, exchanges it with the clipboard and with files, and prints it
// with its legend.
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPrinter;

// Result codes of the paint box's operations.
enum TDPaintBoxResult {
    dpSuccess = 1,
    dpCancelled = 0,        // the print dialog was cancelled
    dpFileNotReadable = -1, // missing, unreadable, or the byte range lies outside
    dpUnknownFormat = -2,   // the bytes are no picture Qt can read
    dpNoBitmap = -3,        // nothing loaded, pasted or read yet
    dpClipboardEmpty = -4,  // the clipboard holds no picture
    dpFileNotWritable = -5,
};

class TDPaintBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ShowBitmap MEMBER ShowBitmap)
    Q_PROPERTY(bool ShowPrinterDialog MEMBER ShowPrinterDialog)
    Q_PROPERTY(QStringList Legende MEMBER Legende)
public:
    explicit TDPaintBox(QWidget* Parent = nullptr);

    bool ShowBitmap = false;
    bool ShowPrinterDialog = false;
    QStringList Legende;
    const QImage& Bitmap() const { return FBitmap; }

    // The printer PrintBitmap prints on; the caller keeps it. None: the
    // current printer (the system's default, else the PDF-file printer).
    QPrinter* Printer = nullptr;
    // The print dialog: true when the user chose a printer (set into the
    // printer), false when cancelled. Unset: Qt's print dialog (test seam:
    // tests answer themselves).
    std::function<bool(QPrinter& Printer)> ChoosePrinter;

    int PasteFromClipBoard();
    int CopyToClipBoard();
    // Keeps the file's own colour depth.
    int LoadBitmap(const QString& FileName);
    // JPEG, 24 bits per pixel, quality 50.
    int SaveBitmap(const QString& FileName);
    // The picture stored in the file from byte Offset over Length bytes, at
    // BitsPerPixel (0: its own depth).
    int LoadBitmapFromFile(const QString& FileName, qint64 Offset, qint64 Length, int BitsPerPixel);
    int PrintBitmap();

    // Where Paint draws the bitmap: scaled down by the larger of the two
    // reduction factors, never enlarged, at the top left.
    QRect DrawRect() const;

    // In the form designer the box shows a dashed frame, as a paint box
    // there does, or it could be neither seen nor picked.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int PrintPages(QPrinter& P);
    bool ChooseIn(QPrinter& Chosen);
    QImage FBitmap;
    bool FDesigning = false;
};
