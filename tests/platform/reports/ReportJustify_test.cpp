// Justified text: every line that its paragraph goes on after reaches both
// edges of its box, a paragraph's last line stays left. It used to print left.
#include "platform/reports/ReportPages.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/ReportText.h"

#include <gtest/gtest.h>

namespace {

// Checks the marks that BreakText sets beside its lines, then paints those lines with
// ReportPageImage and measures where the ink ends. Both tests share this text: a long paragraph
// that has to break at a width of 60, and the one-word paragraph "Ende.". The paint test takes its
// expectations from the marks, so wrong marks upset it too.
const QString Text = QStringLiteral(
    "Die Kosten der Versorgung richten sich nach dem Heil- und Kostenplan, der vor Beginn der Behandlung "
    "mit der Kasse abgestimmt wurde.\nEnde.");

// The rightmost non-white column in the rows of one text line; -1 when empty.
int RightInk(const QImage& Page, int Top, int Bottom)
{
    int Right = -1;
    // Bottom is excluded, so a row shared by two neighbouring lines counts for the lower one only.
    for (int Y = Top; Y < Bottom; ++Y)
        for (int X = 0; X < Page.width(); ++X)
            if (qGray(Page.pixel(X, Y)) < 128)
                Right = std::max(Right, X);
    return Right;
}

}  // namespace

TEST(ReportText, BrokenLinesAreMarkedAndParagraphEndsAreNot)
{
    TReportFont Font;
    Font.Family = QStringLiteral("Arial");
    Font.Size = 10;
    std::vector<bool> Wrapped;
    const QStringList Lines = BreakText(Text, Font, 60, true, &Wrapped);
    // Two lines at least from the long paragraph, plus "Ende."; this also keeps the index size() -
    // 2 below valid.
    ASSERT_GE(Lines.size(), 3);
    ASSERT_EQ(Wrapped.size(), size_t(Lines.size()));
    EXPECT_EQ(Lines.last(), QStringLiteral("Ende."));
    EXPECT_FALSE(Wrapped.back());
    EXPECT_FALSE(Wrapped[Wrapped.size() - 2]) << "the first paragraph's last line";
    EXPECT_TRUE(Wrapped.front());
    // Without wrapping only the line break in the text splits it, giving two unmarked lines. The
    // vector is reused, so this also shows that old marks are replaced, not added to.
    BreakText(Text, Font, 60, false, &Wrapped);
    EXPECT_EQ(Wrapped, (std::vector<bool>{false, false}));
}

TEST(ReportRender, JustifiedLinesReachTheRightEdgeButAParagraphsLastLineStaysLeft)
{
    const int Dpi = 150;
    const double K = Dpi / 25.4;
    TPageItem I;
    I.Font.Family = QStringLiteral("Arial");
    I.Font.Size = 10;
    const TTextMetrics M = MeasureFont(I.Font);
    I.LineHeight = M.LineHeight;
    I.Ascent = M.Ascent;
    I.Lines = BreakText(Text, I.Font, 60, true, &I.Wrapped);
    I.Rect = QRectF(20, 20, 60, I.Lines.size() * M.LineHeight);
    // The box starts at 20 mm and is 60 mm wide: 80 * 150 / 25.4 = 472.4, so column 472.
    const int BoxRight = qRound(80 * K);
    for (TTextAlign Align : {TTextAlign::Left, TTextAlign::Justify}) {
        SCOPED_TRACE(Align == TTextAlign::Left ? "left" : "justify");
        I.Align = Align;
        TReportPages Pages;
        Pages.Size = QSizeF(100, 60);
        Pages.Pages.push_back({I});
        const QImage Page = ReportPageImage(Pages, 0, Dpi);
        for (int L = 0; L < I.Lines.size(); ++L) {
            SCOPED_TRACE(I.Lines[L].toStdString());
            const int Top = qRound((20 + L * M.LineHeight) * K), Bottom = qRound((20 + (L + 1) * M.LineHeight) * K);
            const int Right = RightInk(Page, Top, Bottom);
            ASSERT_GT(Right, 0);
            // Three pixels, about half a millimetre, allow for the space beside the last glyph.
            // Wrapped lines set left are not checked, as a break may happen to fall close to the
            // edge.
            if (Align == TTextAlign::Justify && I.Wrapped[size_t(L)])
                EXPECT_GE(Right, BoxRight - 3);
            else if (!I.Wrapped[size_t(L)]) {
                EXPECT_LT(Right, BoxRight - 10);
            }
        }
    }
}
