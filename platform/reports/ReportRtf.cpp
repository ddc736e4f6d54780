/*
 * Turns laid-out report pages into one RTF document in memory and hands it to the shared export
 * routine for writing. The constructor measures a frame around everything that prints, and this
 * frame becomes the page margins. Each page is then cut into rows of items with nearly equal tops:
 * a row of one item becomes a paragraph, a longer one a table row. A running position in whole
 * twips passes from row to row and decides the spacing between them. The body is built before the
 * header, because fonts and colours get their numbers while text is written and the header has to
 * list them.
 */
#include "platform/reports/ReportRtf.h"

#include "platform/os/Cp1252.h"
#include "platform/reports/ReportRender.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// An inch has 1440 twips and 25.4 mm, so the 210 mm width of an A4 page becomes 11906 twips.
constexpr double TwipsPerMm = 1440 / 25.4;
// Objects whose tops lie this close stand on one line of the page.
constexpr double SameRow = 0.5;

int Twips(double Mm)
{
    return static_cast<int>(std::lround(Mm * TwipsPerMm));
}

// The text in the document's code page; what it lacks goes as a Unicode
// character with "?" for readers that know only the code page.
QByteArray Escaped(const QString& Text)
{
    QByteArray Out;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        // Backslash and braces are RTF syntax; without the escape a brace in a text would open or
        // close a group.
        if (U == u'\\' || U == u'{' || U == u'}') {
            Out += '\\';
            Out += static_cast<char>(U);
        } else if (U == u'\t') {
            Out += "\\tab ";
        } else if (U >= 0x20 && U < 0x80) {
            Out += static_cast<char>(U);
        } else if (U < 0x20) {
            Out += ' ';
        } else if (const int Byte = C.isSurrogate() ? -1 : Cp1252Byte(U); Byte >= 0) {
            // One byte as two hex digits: "ä" is 0xE4 and goes out as \'e4.
            Out += "\\'" + QByteArray::number(Byte, 16).rightJustified(2, '0');
        } else {
            // RTF wants a signed 16-bit number here, so U+FB01 is written as -1279. The halves of
            // a surrogate pair pass through the loop one by one, and each gets its own code and
            // "?".
            Out += "\\u" + QByteArray::number(static_cast<qint16>(U)) + '?';
        }
    }
    return Out;
}

QByteArray Hex(const QByteArray& Bytes)
{
    QByteArray Out;
    const QByteArray H = Bytes.toHex();
    // Breaks the digits into lines of 128, which is 64 bytes; RTF readers skip line ends inside
    // picture data.
    for (qsizetype I = 0; I < H.size(); I += 128)
        Out += H.mid(I, 128) + '\n';
    return Out;
}

class TRtfWriter {
public:
    // The frame has to be known before the first page is written, since paragraphs and cells are
    // placed relative to Left.
    explicit TRtfWriter(const TReportPages& Pages) : Pages(Pages) { FindFrame(); }

    QByteArray Document()
    {
        QByteArray Body;
        for (int P = 0; P < Pages.PageCount(); ++P)
            Body += Page(Pages.Pages[P], P > 0);
        return Header() + Body + "}\n";
    }

private:
    const TReportPages& Pages;
    // Left and Top are also coordinates on the page, while Right and Bottom are distances from the
    // far edges.
    double Left = 0, Top = 0, Right = 0, Bottom = 0;  // the frame around everything printed
    // Numbers run from 0 in order of first use, so the family used first is also the default that
    // \deff0 names.
    std::map<QString, int> Fonts;
    // Entry 0 of the RTF colour table is the automatic colour, the lone semicolon in Header, so
    // the colour at index 0 has number 1.
    std::vector<QColor> Colors;

    // Decides both what counts for the frame and what gets written, so an item left out cannot
    // widen the frame. The room of a blank text becomes part of the gap between rows.
    static bool Shown(const TPageItem& I)
    {
        if (I.Kind == TPageItem::Picture)
            return !I.Image.isNull();
        return I.Kind == TPageItem::Text &&
               std::any_of(I.Lines.begin(), I.Lines.end(), [](const QString& L) { return !L.trimmed().isEmpty(); });
    }

    void FindFrame()
    {
        double MinX = Pages.Size.width(), MinY = Pages.Size.height(), MaxX = 0, MaxY = 0;
        for (const auto& Page : Pages.Pages)
            for (const TPageItem& I : Page)
                if (Shown(I)) {
                    MinX = std::min(MinX, I.Rect.left());
                    MinY = std::min(MinY, I.Rect.top());
                    MaxX = std::max(MaxX, I.Rect.right());
                    MaxY = std::max(MaxY, I.Rect.bottom());
                }
        // On a page 210 mm wide with items from 20 to 190 mm, Left and Right both become 20. The
        // clamp keeps an item hanging over the edge from giving a negative margin.
        Left = std::clamp(MinX, 0.0, Pages.Size.width());
        Top = std::clamp(MinY, 0.0, Pages.Size.height());
        Right = std::max(0.0, Pages.Size.width() - std::max(MaxX, Left));
        Bottom = std::max(0.0, Pages.Size.height() - std::max(MaxY, Top));
    }

    QByteArray Header()
    {
        QByteArray H = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        std::vector<std::pair<int, QString>> ByNumber;
        for (const auto& [Family, Number] : Fonts)
            ByNumber.emplace_back(Number, Family);
        std::sort(ByNumber.begin(), ByNumber.end());
        // Without any text no family was numbered, yet \deff0 still refers to font 0.
        if (ByNumber.empty())
            H += "{\\f0\\fswiss Liberation Sans;}";
        for (const auto& [Number, Family] : ByNumber)
            H += "{\\f" + QByteArray::number(Number) + "\\fnil " + Escaped(Family) + ";}";
        H += "}\n{\\colortbl;";
        for (const QColor& C : Colors)
            H += "\\red" + QByteArray::number(C.red()) + "\\green" + QByteArray::number(C.green()) + "\\blue" +
                 QByteArray::number(C.blue()) + ';';
        H += "}\n";
        H += "\\paperw" + QByteArray::number(Twips(Pages.Size.width())) + "\\paperh" +
             QByteArray::number(Twips(Pages.Size.height())) + "\\margl" + QByteArray::number(Twips(Left)) + "\\margr" +
             QByteArray::number(Twips(Right)) + "\\margt" + QByteArray::number(Twips(Top)) + "\\margb" +
             QByteArray::number(std::max(0, Twips(Bottom) - 1));  // a twip of rounding never moves the footer on
        if (Pages.Size.width() > Pages.Size.height())
            H += "\\landscape";
        return H + "\n";
    }

    int FontNumber(const QString& Family)
    {
        // The size is read before the insertion, so a new family gets the next free number, while
        // emplace leaves a known one as it is.
        return Fonts.emplace(Family, static_cast<int>(Fonts.size())).first->second;
    }
    int ColorNumber(const QColor& Color)
    {
        // rgb() ignores alpha, so colours that differ only in transparency share one entry.
        for (size_t I = 0; I < Colors.size(); ++I)
            if (Colors[I].rgb() == Color.rgb())
                return static_cast<int>(I) + 1;
        Colors.push_back(Color);
        return static_cast<int>(Colors.size());
    }

    // Rows of objects standing side by side, top to bottom.
    static std::vector<std::vector<const TPageItem*>> Rows(const std::vector<TPageItem>& Page)
    {
        std::vector<const TPageItem*> Items;
        for (const TPageItem& I : Page)
            if (Shown(I))
                Items.push_back(&I);
        std::stable_sort(Items.begin(), Items.end(), [](const TPageItem* A, const TPageItem* B) {
            return A->Rect.top() < B->Rect.top();
        });
        std::vector<std::vector<const TPageItem*>> Out;
        for (const TPageItem* I : Items) {
            // Measured from the first item of the row, not from the previous one, so small steps
            // cannot chain: tops of 10.0, 10.4 and 10.8 give one row of two items and one of a
            // single item.
            if (Out.empty() || I->Rect.top() - Out.back().front()->Rect.top() > SameRow)
                Out.emplace_back();
            Out.back().push_back(I);
        }
        // Cells are written left to right. From here on the front of a row is its leftmost item,
        // which need not be its highest.
        for (auto& Row : Out)
            std::stable_sort(Row.begin(), Row.end(), [](const TPageItem* A, const TPageItem* B) {
                return A->Rect.left() < B->Rect.left();
            });
        return Out;
    }

    // An empty paragraph of exactly Height: the space between two rows, and
    // where a new page begins.
    static QByteArray Spacer(int Height, bool NewPage)
    {
        // A negative \sl is an exact height, whereas zero would mean automatic spacing, hence at
        // least 1. The one point font goes with such low lines.
        return QByteArray("\\pard\\plain") + (NewPage ? "\\pagebb" : "") + "\\sl-" +
               QByteArray::number(std::max(1, Height)) + "\\slmult0\\fs2 \\par\n";
    }

    // The page top to bottom. Heights are counted in whole twips as written,
    // so rounding never adds up to push the page footer onto a page of its own.
    QByteArray Page(const std::vector<TPageItem>& Items, bool NewPage)
    {
        QByteArray Out;
        // The top margin already covers the room above Top, so counting starts there.
        int Y = Twips(Top);
        bool First = true;
        for (const auto& Row : Rows(Items)) {
            double RowBottom = Row.front()->Rect.bottom();
            for (const TPageItem* I : Row)
                RowBottom = std::max(RowBottom, I->Rect.bottom());
            const int RowTop = Twips(Row.front()->Rect.top());
            const int Height = std::max(1, Twips(RowBottom) - RowTop);
            const int Gap = RowTop - Y;
            // The first row of a later page needs a spacer even without a gap, because the spacer
            // carries the page break. Rows that overlap give a negative gap and follow each other
            // directly; as Y counts what was really written, the next gap shrinks to make up for
            // it.
            if ((First && NewPage) || Gap > 0) {
                Out += Spacer(Gap, First && NewPage);
                Y += std::max(1, Gap);
            }
            First = false;
            Out += Row.size() == 1 ? Paragraph(*Row.front(), Height, Y) : TableRow(Row, Height, Y);
        }
        // A later page with nothing to show still gets its paragraph, or it would vanish and the
        // pages after it would move up.
        if (First && NewPage)
            Out += Spacer(1, true);
        return Out;
    }

    static const char* Alignment(TTextAlign Align)
    {
        switch (Align) {
        case TTextAlign::Center: return "\\qc";
        case TTextAlign::Right: return "\\qr";
        case TTextAlign::Justify: return "\\qj";
        case TTextAlign::Left: break;
        }
        return "\\ql";
    }

    // The paragraph settings of an object: its alignment and exact line
    // height, and the space left below its lines within its row (twips).
    // Height receives the height the paragraph takes.
    static QByteArray Format(const TPageItem& I, int RowHeight, int& Height)
    {
        QByteArray F = Alignment(I.Kind == TPageItem::Text ? I.Align : TTextAlign::Left);
        Height = RowHeight;
        // A picture gets no exact line height, since word processors cut an inline picture to such
        // a line.
        if (I.Kind == TPageItem::Text && I.LineHeight > 0) {
            const int Line = std::max(1, Twips(I.LineHeight));
            F += "\\sl-" + QByteArray::number(Line) + "\\slmult0";
            // A 12 mm row is 680 twips; two lines of 5 mm take 283 each, so 114 remain as space
            // after the paragraph.
            const int Below = RowHeight - static_cast<int>(I.Lines.size()) * Line;
            if (Below > 0)
                F += "\\sa" + QByteArray::number(Below);
            Height = std::max(RowHeight, static_cast<int>(I.Lines.size()) * Line);
        }
        return F;
    }

    QByteArray Content(const TPageItem& I)
    {
        if (I.Kind == TPageItem::Picture)
            return Picture(I);
        // \fs counts half points, so 9.5 points becomes 19.
        QByteArray Run = "{\\f" + QByteArray::number(FontNumber(I.Font.Family)) + "\\fs" +
                         QByteArray::number(std::max(1, static_cast<int>(std::lround(I.Font.Size * 2))));
        if (I.Font.Bold)
            Run += "\\b";
        if (I.Font.Italic)
            Run += "\\i";
        if (I.Font.Underline)
            Run += "\\ul";
        Run += "\\cf" + QByteArray::number(ColorNumber(I.Font.Color)) + ' ';
        // The layout's own line breaks are kept as \line, so the text stays one paragraph with one
        // set of spacing.
        for (int L = 0; L < I.Lines.size(); ++L)
            Run += (L > 0 ? "\\line " : "") + Escaped(I.Lines[L]);
        return Run + '}';
    }

    // The picture as drawn on the page: fitted, stretched or cut to its box.
    static QByteArray Picture(const TPageItem& I)
    {
        QImage Image = I.Image;
        QSizeF Size = I.Rect.size();
        if (I.Fit == TFit::Aspect) {
            // An image of 400 by 200 pixels in a box of 50 by 50 mm comes out 50 by 25 mm.
            Size = QSizeF(Image.size());
            Size.scale(I.Rect.size(), Qt::KeepAspectRatio);
        } else if (I.Fit == TFit::Clip) {
            // Clipping takes a pixel as 1/96 inch and keeps the top left part: a box 25 mm wide
            // shows 94 pixels.
            const double MmPerPixel = 25.4 / 96;
            const QSize Shown(std::min(Image.width(), static_cast<int>(I.Rect.width() / MmPerPixel)),
                              std::min(Image.height(), static_cast<int>(I.Rect.height() / MmPerPixel)));
            Image = Image.copy(QRect(QPoint(0, 0), Shown));
            Size = QSizeF(Shown.width() * MmPerPixel, Shown.height() * MmPerPixel);
        }
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        Image.save(&Buffer, "PNG");
        // \picw and \pich are the size in pixels, the two goals the printed size in twips.
        return "{\\pict\\pngblip\\picw" + QByteArray::number(Image.width()) + "\\pich" +
               QByteArray::number(Image.height()) + "\\picwgoal" + QByteArray::number(Twips(Size.width())) +
               "\\pichgoal" + QByteArray::number(Twips(Size.height())) + '\n' + Hex(Png) + '}';
    }

    // Y (twips from the page top) moves below the paragraph.
    QByteArray Paragraph(const TPageItem& I, int RowHeight, int& Y)
    {
        const double TextWidth = Pages.Size.width() - Left - Right;
        int Height = 0;
        const QByteArray F = Format(I, RowHeight, Height);
        Y += Height;
        // Indents count from the margins: with a frame from 20 to 190 mm, an item from 50 to 100
        // mm gets 30 mm on the left and 90 mm on the right.
        return "\\pard\\plain\\li" + QByteArray::number(Twips(I.Rect.left() - Left)) + "\\ri" +
               QByteArray::number(std::max(0, Twips(TextWidth - (I.Rect.right() - Left)))) + F + ' ' + Content(I) +
               "\\par\n";
    }

    // Objects side by side as the cells of one table row; the room between
    // them becomes empty cells, so every object keeps its place.
    QByteArray TableRow(const std::vector<const TPageItem*>& Row, int RowHeight, int& Y)
    {
        int Unused = 0;  // the row's exact height holds every cell
        QByteArray Cells, Bounds;
        double X = Row.front()->Rect.left();
        auto AddCell = [&](double Right, const QByteArray& Text) {
            // \cellx is the right edge of a cell, not its width; X remembers it as the start of
            // the next cell.
            Bounds += "\\cellx" + QByteArray::number(Twips(Right - Left));
            Cells += Text + "\\cell\n";
            X = Right;
        };
        for (size_t N = 0; N < Row.size(); ++N) {
            const TPageItem& I = *Row[N];
            if (I.Rect.left() > X + 0.05)
                AddCell(I.Rect.left(), "\\pard\\plain\\intbl ");
            // An item that reaches into its right neighbour is cut back to the neighbour's left
            // edge, since cells cannot overlap.
            double Right = I.Rect.right();
            if (N + 1 < Row.size())
                Right = std::min(Right, Row[N + 1]->Rect.left());
            Right = std::max(Right, X + 1.0);  // an object covered by the next keeps a narrow cell
            AddCell(Right, "\\pard\\plain\\intbl" + Format(I, RowHeight, Unused) + ' ' + Content(I));
        }
        // The negative \trrh below fixes the row height, so Y moves by RowHeight even if a cell's
        // text is taller.
        Y += RowHeight;
        return "\\trowd\\trgaph0\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3\\trleft" +
               QByteArray::number(Twips(Row.front()->Rect.left() - Left)) + "\\trrh-" + QByteArray::number(RowHeight) +
               Bounds + '\n' + Cells + "\\row\n";
    }
};

} // namespace

QByteArray ReportRtf(const TReportPages& Pages)
{
    return TRtfWriter(Pages).Document();
}

void WriteReportRtf(const TReportPages& Pages, const QString& FileName)
{
    WriteExportFile(FileName, ReportRtf(Pages));
}
