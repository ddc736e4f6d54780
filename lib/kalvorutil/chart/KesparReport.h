#pragma once
// A panel on which a page is laid out with ordinary controls; Exceute draws
// its visible child controls into a 24-bit bitmap of the panel's size, and
// SaveAsJpg stores that page as a JPEG file.
//
// Kinds of children the page knows (in this order of tests):
// - pictures: TJXImage, and a QLabel showing a pixmap;
// - labels: TJXLabel and QLabel, with "@SEITE", "@DATUM" and "@UHRZEIT";
// - texts: QLineEdit (T_DBEdit and the date edits among them) and spin boxes;
// - lines: QPlainTextEdit (T_DBMemo among them) and QListWidget;
// - shapes: TShape, painted by the control itself.
// Any other child is painted by itself only with UnknownContols.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/kalvorutil/controls/UtilChoices.h"
#include "platform/imaging/TBitmap.h"

#include <QString>

enum TPageFormat { pf_A4, pf_A5 };

class tKesparReport : public TJXPanel {
    Q_OBJECT
    Q_PROPERTY(UtilChoices::TPageFormat PageFormat READ PageFormatChoice WRITE SetPageFormatChoice)
    Q_PROPERTY(int PageNumber MEMBER PageNumber)
    Q_PROPERTY(QString ReportName MEMBER ReportName)
    Q_PROPERTY(QString JPGFileName MEMBER JPGFileName)
    Q_PROPERTY(int JPGQuality MEMBER JPGQuality)
    Q_PROPERTY(bool UnknownContols MEMBER UnknownContols)
public:
    explicit tKesparReport(QWidget* Parent = nullptr);

    // Stored only; the rendering does not read them.
    TPageFormat PageFormat = pf_A4;
    QString ReportName;
    // Replaces a label whose caption is "@SEITE".
    int PageNumber = 0;
    QString JPGFileName;
    int JPGQuality = 80;
    bool UnknownContols = false;
    UtilChoices::TPageFormat PageFormatChoice() const { return UtilChoices::TPageFormat(PageFormat); }
    void SetPageFormatChoice(UtilChoices::TPageFormat Value) { PageFormat = TPageFormat(Value); }
    TNotifyEvent MacroBefore;
    // Run at the end of Exceute, also after an error; OnError only when the
    // page was not completed.
    TNotifyEvent MacroAfter;
    TNotifyEvent OnError;

    // Renders the page into Target. An error passes to the caller after
    // MacroAfter and OnError, with Target unchanged.
    void Exceute(TBitmap& Target);
    // Renders and saves as JPEG when JPGFileName is set; nothing otherwise.
    void SaveAsJpg();
    // Layout files are not read or written here. WriteDFM creates a missing
    // file empty and leaves an existing one as it is.
    void ReadDFM(const QString& FileName);
    void WriteDFM(const QString& FileName);

    // In the form designer the borderless page shows a dashed frame, or it
    // could be neither seen nor picked there; the rendered page has none.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool FDesigning = false;
    // The page's font as the last label set it: face and colour.
    struct TSeitenSchrift {
        QFont Font;
        QColor Farbe;
    };
    void ZeichneKind(QWidget& Kind, TBitmap& Seite, TBitmap& Bild, TSeitenSchrift& Schrift);
};
