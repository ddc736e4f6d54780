// The dot-matrix LCD panel: its geometry against the formulas, the bounds and
// counts keeping each other consistent, the caption's line layout checked dot
// by dot against the font tables, and the font tables themselves.
#include "lib/jximports/controls/JXElectronic.h"
#include "lib/jximports/controls/Matrix.h"

#include "tests/support/RenderCheck.h"

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// These equal the panel's initial dot colours, so CellDots can only read panels whose colours were
// left unchanged.
const QColor OnDot(96, 255, 96), OffDot(0, 96, 0);

// The dots of the cell at (Column, Line) as the font's bytes, read back from
// the picture at the top-left pixel of each dot.
std::vector<uint8_t> CellDots(const QImage& I, const TJXLCDLayout& L, int Column, int Line,
                              int Ring)
{
    // S is the edge of a dot in pixels and P the step from one dot to the next. The initial layout
    // has S = 1 and P = 2.
    const int S = int(L.Size) + 1, P = S + L.PixelSpace;
    const int Rows = LCDMatrixRows[L.Matrix], Cols = LCDMatrixColumns[L.Matrix];
    // Step from cell to cell and from line to line. With the initial values this gives 5 * 2 - 1 +
    // 2 = 11 across and 7 * 2 - 1 + 2 = 15 down. The formula is repeated here so that the drawing
    // is checked against separate arithmetic, and it must follow any change to LCDGeometry.
    const int CW = Cols * P - 1 + L.PixelCharSpace, LH = Rows * P - 1 + L.PixelLineSpace;
    std::vector<uint8_t> Dots;
    for (int R = 0; R < Rows; ++R)
        for (int C = 0; C < Cols; ++C) {
            const QColor Px = At(I, Ring + Column * CW + C * P, Ring + Line * LH + R * P);
            // 9 marks a pixel that has neither dot colour. No font byte has that value, so a
            // misplaced or missing dot makes the comparison fail. Round dots would also read as 9,
            // because their corners show the background.
            Dots.push_back(Px == OnDot ? 1 : Px == OffDot ? 0 : 9);
        }
    return Dots;
}

// Copies the glyph out of the font table, row by row, so that it compares directly with the result
// of CellDots.
std::vector<uint8_t> Glyph(TJXLCDMatrix M, char C)
{
    const int N = LCDMatrixRows[M] * LCDMatrixColumns[M];
    const uint8_t* G = LCDGlyph(M, QLatin1Char(C));
    return std::vector<uint8_t>(G, G + N);
}

// A panel inside its own window. The window owns it as a Qt child and deletes it, so P must not be
// deleted separately.
struct Panel {
    QWidget W;
    TJXLCDPanel* P;
    Panel()
    {
        Pin(W);
        W.resize(400, 200);
        P = new TJXLCDPanel(&W);
        // The parent's colour is switched off and the window colour set, so the pixels between the
        // dots can be compared with Base.
        P->SetParentColor(false);
        P->SetColor(clWindow);
    }
};

// The first paint snaps the panel to its natural size; the picture of that size
// comes from the next.
QImage Snapped(TJXLCDPanel& P)
{
    Render(P);
    return Render(P);
}

}  // namespace

TEST(Matrix, FontTablesHoldNinetyFiveGlyphsOfTheirSizes)
{
    // 95 glyphs times the dots of one cell: 95 * 35, 95 * 40, 95 * 63 and 95 * 108.
    EXPECT_EQ(Char05x07.size(), 3325u);
    EXPECT_EQ(Char05x08.size(), 3800u);
    EXPECT_EQ(Char07x09.size(), 5985u);
    EXPECT_EQ(Char09x12.size(), 10260u);
    for (TJXLCDMatrix M : {mt05x07, mt05x08, mt07x09, mt09x12}) {
        const int N = LCDMatrixRows[M] * LCDMatrixColumns[M];
        for (int Code = 32; Code <= 126; ++Code) {
            SCOPED_TRACE(QStringLiteral("matrix %1 code %2").arg(int(M)).arg(Code).toStdString());
            const uint8_t* G = LCDGlyph(M, QChar(Code));
            int Lit = 0;
            for (int I = 0; I < N; ++I) {
                // Each byte is a plain 0 or 1, which lets the sum in Lit count the lit dots. Only
                // the space may have none; a table shifted by a glyph would put the blank at
                // another code.
                ASSERT_LE(G[I], 1);
                Lit += G[I];
            }
            if (Code == 32)
                EXPECT_EQ(Lit, 0);
            else
                EXPECT_GT(Lit, 0);
        }
    }
}

TEST(Matrix, TheCapitalAOfTheSmallFontHasItsRows)
{
    const std::vector<uint8_t> Rows{0, 1, 1, 1, 0,  // three in the middle
                                    1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1,
                                    1, 1, 1, 1, 1,  // all five
                                    1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    EXPECT_EQ(Glyph(mt05x07, 'A'), Rows);
    // The tables begin at code 32, so 'A' (65) is glyph 33 and starts at byte 33 * 35 = 1155.
    const int Index = 'A' - 32;
    EXPECT_TRUE(std::equal(Rows.begin(), Rows.end(), Char05x07.begin() + Index * 35));
    // Codes without a glyph show a blank cell.
    EXPECT_EQ(LCDGlyph(mt05x07, QChar(0xE4)), LCDGlyph(mt05x07, QLatin1Char(' ')));
    // 127 is the first code past the last glyph. The pointers are compared, so the fallback must
    // be the space's own entry and not merely another blank one.
    EXPECT_EQ(LCDGlyph(mt09x12, QChar(127)), LCDGlyph(mt09x12, QLatin1Char(' ')));
}

TEST(LCDGeometry, NaturalSizesFollowTheFormulasForEveryMatrixSizeAndBorder)
{
    for (TJXLCDMatrix M : {mt05x07, mt05x08, mt07x09, mt09x12})
        for (TJXLCDSize Size : {px01x01, px02x02, px12x12})
            for (int BorderSpace : {0, 2, 5}) {
                TJXLCDLayout L;
                L.Matrix = M;
                L.Size = Size;
                L.BorderSpace = BorderSpace;
                L.PixelChars = 7;
                L.PixelLines = 3;
                L.PixelSpace = 2;
                L.PixelCharSpace = 3;
                L.PixelLineSpace = 4;
                // The cell sizes are written out again instead of read from the header, so a wrong
                // entry there cannot cancel itself out. They are indexed by the matrix value and
                // rely on its order.
                const int Cols[] = {5, 5, 7, 9}, Rows[] = {7, 8, 9, 12};
                const int S = int(Size) + 1, P = S + 2;
                // For the 5x7 matrix with one-pixel dots and a border space of 2: P = 3, CW = 5 *
                // 3 - 1 + 3 = 17, LH = 7 * 3 - 1 + 4 = 24 and R = 3.
                const int CW = Cols[M] * P - 1 + 3, LH = Rows[M] * P - 1 + 4, R = BorderSpace + 1;
                const TJXLCDGeometry G = LCDGeometry(L);
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(M)).arg(int(Size)).arg(BorderSpace).toStdString());
                EXPECT_EQ(G.S, S);
                EXPECT_EQ(G.P, P);
                EXPECT_EQ(G.CW, CW);
                EXPECT_EQ(G.LH, LH);
                EXPECT_EQ(G.R, R);
                // The gap after the last cell is taken off again, and the ring counts on both
                // sides. The example above gives 17 * 7 - 3 + 6 = 122 wide and 24 * 3 - 4 + 6 = 74
                // high.
                EXPECT_EQ(G.NaturalWidth, CW * 7 - 3 + 2 * R);
                EXPECT_EQ(G.NaturalHeight, LH * 3 - 4 + 2 * R);
                // Counting cells must undo the size calculation exactly. If it came out one lower,
                // a panel would lose a cell each time it snapped to its own size.
                EXPECT_EQ(LCDCharsFor(L, G.NaturalWidth), 7);
                EXPECT_EQ(LCDLinesFor(L, G.NaturalHeight), 3);
            }
    // Every frame style keeps the ring: the panel snaps to the same natural size.
    for (TJXLCDMatrix M : {mt05x07, mt05x08, mt07x09, mt09x12})
        for (TJXLCDSize Size : {px01x01, px02x02, px12x12})
            for (TJXLCDBorder B : {TJXLCDBorder::bsLowered, TJXLCDBorder::bsRaised, TJXLCDBorder::bsSingle,
                                   TJXLCDBorder::bsNone}) {
                TJXLCDPanel P;
                P.SetPixMatrix(M);
                P.SetPixSize(Size);
                P.SetBorderStyle(B);
                P.SetPixelLines(2);
                const int Cols[] = {5, 5, 7, 9}, Rows[] = {7, 8, 9, 12};
                const int Pitch = int(Size) + 1 + 1;
                // Twelve cells with the initial spacing, less the last gap of 2, plus a ring of 3
                // on each side. The ring is the same for the style without a frame.
                const int Width = (Cols[M] * Pitch - 1 + 2) * 12 - 2 + 6;
                const int Height = (Rows[M] * Pitch - 1 + 2) * 2 - 2 + 6;
                Render(P);
                EXPECT_EQ(P.size(), QSize(Width, Height)) << int(M) << " " << int(Size) << " " << int(B);
            }
    TJXLCDLayout Initial;
    const TJXLCDGeometry G = LCDGeometry(Initial);
    EXPECT_EQ(QSize(G.NaturalWidth, G.NaturalHeight), QSize(136, 19));
    EXPECT_EQ(G.CW, 11);
    EXPECT_EQ(G.LH, 15);
    // Too small for a cell: no cell, and the size never below 0.
    EXPECT_EQ(LCDCharsFor(Initial, 3), 0);
    Initial.PixelChars = 0;
    Initial.PixelCharSpace = 20;
    // Zero cells would give -20 + 6 = -14, which is held at 0.
    EXPECT_EQ(LCDGeometry(Initial).NaturalWidth, 0);
}

TEST(TJXLCDPanel, StartsAsTwelveUnlitCellsInALoweredFrameOnTheWindowColour)
{
    TJXLCDPanel Alone;
    EXPECT_EQ(Alone.size(), QSize(136, 19));
    EXPECT_TRUE(Alone.ParentColor());
    EXPECT_EQ(Alone.Color(), clWindow);
    EXPECT_EQ(Alone.PixelChars(), 12);
    EXPECT_EQ(Alone.PixelLines(), 1);
    EXPECT_EQ(Alone.BorderSpace(), 2);
    EXPECT_EQ(Alone.PixelSpace(), 1);
    EXPECT_EQ(Alone.PixelCharSpace(), 2);
    EXPECT_EQ(Alone.PixelLineSpace(), 2);
    EXPECT_EQ(Alone.PixelMatrix(), mt05x07);
    EXPECT_EQ(Alone.PixelSize(), px01x01);
    EXPECT_EQ(Alone.PixelShape(), shSquare);
    EXPECT_EQ(Alone.BorderStyle(), TJXLCDBorder::bsLowered);
    EXPECT_EQ(Alone.BorderColor(), clBlack);
    EXPECT_EQ(Alone.ColorOnPixel(), RGBColor(96, 255, 96));
    EXPECT_EQ(Alone.ColorOffPixel(), RGBColor(0, 96, 0));

    Panel F;
    const QImage I = Render(*F.P);
    EXPECT_EQ(I.size(), QSize(136, 19));
    const std::vector<uint8_t> Blank(35, 0);
    // The ring of 3 is the border space of 2 plus one pixel of frame.
    for (int C = 0; C < 12; ++C)
        EXPECT_EQ(CellDots(I, F.P->Layout(), C, 0, 3), Blank) << "cell " << C;
    // Between the dots and around them the window colour; the frame lowered.
    EXPECT_EQ(At(I, 4, 3), Base);
    EXPECT_EQ(At(I, 1, 1), Base);
    EXPECT_EQ(At(I, 0, 10), Shadow3D);
    EXPECT_EQ(At(I, 60, 0), Shadow3D);
    EXPECT_EQ(At(I, 135, 10), Highlight3D);
    EXPECT_EQ(At(I, 60, 18), Highlight3D);
}

TEST(TJXLCDPanel, ABarEndsTheLineAndTheTextGoesOnInTheNextLine)
{
    Panel F;
    F.P->SetPixelLines(2);
    F.P->SetCaption(QStringLiteral("AB|CD"));
    const QImage I = Snapped(*F.P);
    const TJXLCDLayout& L = F.P->Layout();
    EXPECT_EQ(CellDots(I, L, 0, 0, 3), Glyph(mt05x07, 'A'));
    EXPECT_EQ(CellDots(I, L, 1, 0, 3), Glyph(mt05x07, 'B'));
    // The cells after the bar are drawn as unlit dots, not left empty.
    for (int C = 2; C < 12; ++C)
        EXPECT_EQ(CellDots(I, L, C, 0, 3), Glyph(mt05x07, ' ')) << "line 1 cell " << C;
    EXPECT_EQ(CellDots(I, L, 0, 1, 3), Glyph(mt05x07, 'C'));
    EXPECT_EQ(CellDots(I, L, 1, 1, 3), Glyph(mt05x07, 'D'));
    EXPECT_EQ(CellDots(I, L, 2, 1, 3), Glyph(mt05x07, ' '));
}

TEST(TJXLCDPanel, ABarAfterAFullLineIsSkippedAndLongTextIsCutOff)
{
    Panel F;
    F.P->SetPixelLines(2);
    F.P->SetCaption(QStringLiteral("ABCDEFGHIJKL|MNOPQRSTUVWXYZ"));
    const QImage I = Snapped(*F.P);
    const TJXLCDLayout& L = F.P->Layout();
    EXPECT_EQ(CellDots(I, L, 11, 0, 3), Glyph(mt05x07, 'L'));
    EXPECT_EQ(CellDots(I, L, 0, 1, 3), Glyph(mt05x07, 'M'));
    EXPECT_EQ(CellDots(I, L, 11, 1, 3), Glyph(mt05x07, 'X'));
}

TEST(TJXLCDPanel, CarriageReturnBecomesABarAndOtherControlCharactersAreDropped)
{
    Panel F;
    F.P->SetCaption(QStringLiteral("A\r\nB\tC\nD"));
    // A CR LF pair gives one line break because the LF is dropped. A lone LF therefore breaks
    // nothing: C and D end up side by side.
    EXPECT_EQ(F.P->Caption(), QStringLiteral("A|BCD"));
    F.P->SetPixelLines(2);
    const QImage I = Snapped(*F.P);
    EXPECT_EQ(CellDots(I, F.P->Layout(), 0, 1, 3), Glyph(mt05x07, 'B'));
    EXPECT_EQ(CellDots(I, F.P->Layout(), 1, 1, 3), Glyph(mt05x07, 'C'));
}

TEST(TJXLCDPanel, WritersTakeZeroAsOneAndSingleDotsAreSquare)
{
    Panel F;
    F.P->SetPixelSpace(0);
    EXPECT_EQ(F.P->PixelSpace(), 1);
    for (int Index = 1; Index <= 6; ++Index) {
        F.P->SetWord(Index, 0);
        SCOPED_TRACE(Index);
        const TJXLCDLayout& L = F.P->Layout();
        // The order of this list is the numbering that SetWord uses, starting at 1. The list is
        // built again in each round so that it shows the value just written.
        const int Values[] = {L.BorderSpace, L.PixelChars, L.PixelCharSpace, L.PixelLines,
                              L.PixelLineSpace, L.PixelSpace};
        EXPECT_EQ(Values[Index - 1], 1);
    }
    F.P->SetPixSize(px03x03);
    F.P->SetPixShape(shRound);
    EXPECT_EQ(F.P->PixelShape(), shRound);
    // A one-pixel dot cannot be round, so going down to that size also resets the shape that was
    // set before.
    F.P->SetPixSize(px01x01);
    EXPECT_EQ(F.P->PixelShape(), shSquare);
}

TEST(TJXLCDPanel, ResizingCountsTheCellsAndTheNextPaintSnapsToThem)
{
    Panel F;
    F.P->SetBounds(5, 6, 100, 19);
    // 96 / 11 is 8 whole cells. The width stays at 100 until the next paint, which snaps it to 8 *
    // 11 - 2 + 6 = 92.
    EXPECT_EQ(F.P->PixelChars(), (100 - 6 + 2) / 11);
    EXPECT_EQ(F.P->width(), 100);
    Render(*F.P);
    EXPECT_EQ(F.P->geometry(), QRect(5, 6, 92, 19));
    EXPECT_EQ(F.P->PixelChars(), 8);

    // A size too small for one line: no lines, and the height snaps to 2r - line space.
    F.P->SetBounds(5, 6, 92, 10);
    EXPECT_EQ(F.P->PixelLines(), 0);
    Render(*F.P);
    EXPECT_EQ(F.P->height(), 6 - 2);
    EXPECT_EQ(F.P->PixelLines(), 0);

    // The writers' counts win over the bounds until the next resize.
    F.P->SetPixelLines(3);
    F.P->SetPixelChars(4);
    F.W.show();
    Render(*F.P);
    EXPECT_EQ(F.P->size(), QSize(11 * 4 - 2 + 6, 15 * 3 - 2 + 6));
    // A resize counts again from the bounds and replaces the 4 and 3 set above.
    F.P->resize(136, 19);
    EXPECT_EQ(F.P->PixelChars(), 12);
    EXPECT_EQ(F.P->PixelLines(), 1);
}

TEST(TJXLCDPanel, ShapesDrawRoundSquareAndShapedDots)
{
    Panel F;
    F.P->SetPixSize(px05x05);
    F.P->SetCaption(QStringLiteral("!"));  // the first dot row lights its middle dot only
    F.P->SetPixelChars(1);
    const int P = 6, Ring = 3;
    // Both helpers render anew on each call, so they see the shape set just before. Adding 2
    // reaches the centre of a five-pixel dot, and column 2 is the lit one.
    auto Corner = [&](int Column) { return At(Render(*F.P), Ring + Column * P, Ring); };
    auto Middle = [&](int Column) { return At(Render(*F.P), Ring + Column * P + 2, Ring + 2); };
    F.P->SetPixShape(shSquare);
    EXPECT_EQ(Corner(2), OnDot);
    EXPECT_EQ(Corner(0), OffDot);
    F.P->SetPixShape(shRound);
    EXPECT_EQ(Corner(2), Base);
    EXPECT_EQ(Middle(2), OnDot);
    EXPECT_EQ(Corner(0), Base);
    EXPECT_EQ(Middle(0), OffDot);
    F.P->SetPixShape(shShaped);
    // A lit shaped dot keeps its corner in the unlit colour, which is how it differs from a round
    // one, whose corner shows the background.
    EXPECT_EQ(Corner(2), OffDot);
    EXPECT_EQ(Middle(2), OnDot);
    EXPECT_EQ(Corner(0), OffDot);
}

TEST(TJXLCDPanel, RaisedSingleAndNoFrame)
{
    Panel F;
    F.P->SetBorderStyle(TJXLCDBorder::bsRaised);
    QImage I = Render(*F.P);
    EXPECT_EQ(At(I, 0, 10), Highlight3D);
    EXPECT_EQ(At(I, 135, 10), Shadow3D);
    F.P->SetBorderStyle(TJXLCDBorder::bsSingle);
    F.P->SetBorderColor(clRed);
    I = Render(*F.P);
    EXPECT_EQ(At(I, 0, 10), QColor(255, 0, 0));
    EXPECT_EQ(At(I, 135, 10), QColor(255, 0, 0));
    // Without a frame the dots start one pixel further out.
    F.P->SetBorderStyle(TJXLCDBorder::bsNone);
    I = Render(*F.P);
    EXPECT_EQ(At(I, 0, 10), Base);
    // The ring is 2 instead of 3 here, so the first dot begins at (2, 2).
    EXPECT_EQ(At(I, 2, 2), OffDot);
}

TEST(LCDReview, QuorbelInEveryMatrixAndShape)
{
    QWidget W;
    Pin(W);
    W.resize(1200, 400);
    int Y = 0;
    for (TJXLCDMatrix M : {mt05x07, mt05x08, mt07x09, mt09x12}) {
        int X = 0, H = 0;
        for (TJXLCDShape Sh : {shRound, shSquare, shShaped}) {
            auto* P = new TJXLCDPanel(&W);
            P->SetPixSize(px02x02);
            P->SetPixMatrix(M);
            P->SetPixShape(Sh);
            P->SetCaption(QStringLiteral("Quorbel 0123"));
            P->move(X, Y);
            // The width and height read next are only right after this paint.
            Render(*P);  // snaps to its natural size
            X += P->width() + 4;
            H = P->height();
        }
        Y += H + 4;
    }
    W.resize(W.childrenRect().size());
    // Only the saving of the picture is checked; whether the shapes look right has to be judged by
    // eye.
    EXPECT_TRUE(QFile::exists(SaveForReview(Render(W), QStringLiteral("lcd_panel_matrices_shapes"))));
}
