/*
 * Builds report panels out of child controls, has them draw into a bitmap and judges the outcome
 * by pixels, or by the files they write. A test places its controls on a white page, renders it,
 * then looks for ink or for exact colours inside given rectangles. Where the expected glyphs
 * depend on the installed font, a second page made of plain labels serves as the reference and
 * whole images are compared. A render shows the controls as they stand at that moment, so set-up
 * has to come before it. A second fixture adds a table, so that labels bound to a field can be
 * tested the same way.
 */
#include "lib/kalvorutil/chart/KesparReport.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/chart/TShape.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/os/Exception.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/Python.h"
#include "tests/support/RenderCheck.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The same white that SetUp gives the panel and Label gives its labels. Any pixel differing from
// it counts as ink, so a page with another background would make Tinte report the whole area.
const QColor Papier{255, 255, 255};

// Gives each test a fresh page of 300 x 200 pixels. The coordinates and pixel totals in the tests,
// such as 300 * 200 = 60000 for a blank page, depend on that size.
class KesparReportTest : public testing::Test {
protected:
    // Also called from inside a test to swap in a second, identically configured page. The
    // assignment destroys the page held so far, with its children, unless the test has released it
    // first.
    void SetUp() override
    {
        Seite = std::make_unique<tKesparReport>();
        RenderCheck::Pin(*Seite);
        Seite->SetColor(clWhite);
        Seite->resize(300, 200);
    }

    // The label belongs to its Qt parent, which deletes it, so callers keep at most a raw pointer.
    // Lage is relative to that parent: a label at (5, 5) in a panel at (10, 50) sits at (15, 55)
    // on the page.
    TJXLabel* Label(const QString& Caption, QRect Lage, TJXCAHorz Ausrichtung = haLeft, QWidget* Parent = nullptr)
    {
        auto* L = new TJXLabel(Parent ? Parent : Seite.get());
        L->setGeometry(Lage);
        L->SetCaption(Caption);
        L->SetCaptionAlignHorz(Ausrichtung);
        L->SetColor(clWhite);
        L->SetFontColor(clBlack);
        return L;
    }

    // Brings the page to one fixed pixel format, so that two results can be compared with == and
    // differ only where the drawn content does.
    QImage Seitenbild()
    {
        TBitmap B;
        Seite->Exceute(B);
        return B.Image().convertToFormat(QImage::Format_RGB32);
    }

    // The columns in Bereich that hold a pixel other than the paper.
    static std::pair<int, int> Tinte(const QImage& I, const QRect& Bereich)
    {
        // Start values that survive when no ink is found: a blank area gives {INT_MAX, -1}. Tests
        // therefore ask whether second is -1. An empty rectangle gives the same answer, because
        // the loops never run.
        int Links = INT_MAX, Rechts = -1;
        for (int Y = Bereich.top(); Y <= Bereich.bottom(); ++Y)
            for (int X = Bereich.left(); X <= Bereich.right(); ++X)
                if (QColor(I.pixel(X, Y)) != Papier) {
                    Links = std::min(Links, X);
                    Rechts = std::max(Rechts, X);
                }
        return {Links, Rechts};
    }

    std::unique_ptr<tKesparReport> Seite;
};

// The smallest picture that shows horizontal placement: with one colour per column, a page pixel
// tells which source column it came from.
TBitmap Zweifarbig()
{
    // Left column red, right column blue, 2 x 2.
    QImage I(2, 2, QImage::Format_RGB32);
    I.setPixel(0, 0, qRgb(255, 0, 0));
    I.setPixel(0, 1, qRgb(255, 0, 0));
    I.setPixel(1, 0, qRgb(0, 0, 255));
    I.setPixel(1, 1, qRgb(0, 0, 255));
    return TBitmap(I, pf24bit);
}

}  // namespace

// An empty page must be paper in all 60000 pixels, which rules out a frame or caption being drawn.
// The bitmap starts out empty, so size and format come from Exceute alone.
TEST_F(KesparReportTest, PageHasThePanelsSizeAndColourAtTwentyFourBits)
{
    TBitmap B;
    Seite->Exceute(B);
    EXPECT_EQ(B.PixelFormat(), pf24bit);
    EXPECT_EQ(B.Width(), 300);
    EXPECT_EQ(B.Height(), 200);
    EXPECT_EQ(RenderCheck::Count(B.Image(), QRect(0, 0, 300, 200), Papier), 300 * 200);
    EXPECT_EQ(Seite->JPGQuality, 80);
    EXPECT_TRUE(Seite->Caption().isEmpty());
}

TEST_F(KesparReportTest, PlaceholderCaptionsInAnyCaseRenderPageNumberDateAndTime)
{
    Seite->PageNumber = 3;
    Label(QStringLiteral("@seite"), QRect(10, 10, 100, 20));
    Label(QStringLiteral("@Datum"), QRect(10, 40, 150, 20));
    const QImage Ist = Seitenbild();

    // Takes the first page out of the fixture before SetUp replaces it, and keeps it alive until
    // the test ends. Ist is already a separate image and does not depend on it.
    tKesparReport& Erste = *Seite.release();
    std::unique_ptr<tKesparReport> Weg(&Erste);
    SetUp();
    Label(QStringLiteral("3"), QRect(10, 10, 100, 20));
    Label(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), QRect(10, 40, 150, 20));
    EXPECT_EQ(Ist, Seitenbild());
    // Two blank pages would also be equal, so this makes sure that the page number really left
    // ink.
    EXPECT_NE(Tinte(Ist, QRect(10, 10, 100, 20)).second, -1);
}

TEST_F(KesparReportTest, LabelsAlignLeftRightAndCentredWithinTheirBox)
{
    Label(QStringLiteral("Links"), QRect(20, 10, 200, 20), haLeft);
    Label(QStringLiteral("Rechts"), QRect(20, 40, 200, 20), haRight);
    Label(QStringLiteral("Mitte"), QRect(20, 70, 200, 20), haCenter);
    const QImage I = Seitenbild();
    // The strips span the full page width rather than the box, so text that ran out of its box to
    // either side would shift the measured columns.
    const auto [L1, R1] = Tinte(I, QRect(0, 10, 300, 20));
    const auto [L2, R2] = Tinte(I, QRect(0, 40, 300, 20));
    const auto [L3, R3] = Tinte(I, QRect(0, 70, 300, 20));
    // The box starts at column 20; two columns are allowed for the blank space a glyph may have on
    // its left.
    EXPECT_LE(L1, 22);
    EXPECT_GE(R2, 212);  // the text's advance ends at the box's last pixel, 219
    EXPECT_LE(R2, 219);
    // The box covers columns 20 to 219, whose middle is (20 + 219) / 2 = 119.5. The tolerance
    // absorbs rounding and uneven space beside the first and last glyph.
    EXPECT_NEAR((L3 + R3) / 2.0, 119.5, 4);
}

TEST_F(KesparReportTest, HiddenChildrenAndChildrenOfAnotherPanelAreNotOnThePage)
{
    Label(QStringLiteral("Versteckt"), QRect(10, 10, 100, 20))->hide();
    auto* Innen = new QWidget(Seite.get());
    Innen->setGeometry(10, 50, 200, 100);
    Label(QStringLiteral("Innen"), QRect(5, 5, 100, 20), haLeft, Innen);
    // A second page that is never rendered itself. The smart pointer on the next line owns it, and
    // its label goes with it.
    auto* Andere = std::make_unique<tKesparReport>().release();
    std::unique_ptr<tKesparReport> AndereSeite(Andere);
    Label(QStringLiteral("Anderswo"), QRect(10, 10, 100, 20), haLeft, Andere);
    const QImage I = Seitenbild();
    EXPECT_EQ(RenderCheck::Count(I, I.rect(), Papier), 300 * 200);

    // Asked to, the inner panel paints itself with what it holds.
    Seite->UnknownContols = true;
    // The same page again with only the switch changed. Ink must now appear in the inner panel's
    // area, while rows 0 to 39 stay blank: the hidden label at (10, 10) is still left out.
    const QImage Mit = Seitenbild();
    EXPECT_NE(Tinte(Mit, QRect(10, 50, 200, 100)).second, -1);
    EXPECT_EQ(Tinte(Mit, QRect(0, 0, 300, 40)).second, -1);
}

TEST_F(KesparReportTest, PicturesGoOnThePageUnscaledOrStretchedIntoTheirBox)
{
    auto* Klein = new TJXImage(Seite.get());
    Klein->setGeometry(10, 10, 40, 40);
    // Unscaled, the 2 x 2 picture covers only page pixels 10 and 11 in each direction. Pixel (12,
    // 12) lies within the 40 x 40 box but must stay paper.
    Klein->Picture().SetBitmap(Zweifarbig());
    auto* Gross = new TJXImage(Seite.get());
    Gross->setGeometry(100, 10, 40, 20);
    Gross->Picture().SetBitmap(Zweifarbig());
    Gross->SetStretch(true);
    const QImage I = Seitenbild();
    EXPECT_EQ(QColor(I.pixel(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(I.pixel(11, 11)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(I.pixel(12, 12)), Papier);
    // Nearest with fx = 2 / 40, fy = 2 / 20: column Round(0.05 i), row
    // Round(0.1 j). From i = 30 (1.5, to even 2) and j = 15 the source index
    // lies outside the picture, and those page pixels keep the panel colour.
    EXPECT_EQ(QColor(I.pixel(100, 10)), QColor(255, 0, 0));
    // i = 10 and j = 14: column Round(0.5) = 0 by half to even, row Round(1.4) = 1, the last row
    // inside the picture. One page row further down, j = 15 already falls outside.
    EXPECT_EQ(QColor(I.pixel(110, 24)), QColor(255, 0, 0));
    // i = 25 and j = 5: column Round(1.25) = 1, the blue one, row Round(0.5) = 0.
    EXPECT_EQ(QColor(I.pixel(125, 15)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(I.pixel(130, 15)), Papier);
    EXPECT_EQ(QColor(I.pixel(110, 25)), Papier);
}

TEST_F(KesparReportTest, TextsAndLinesOfEditsMemosAndListsAreWritten)
{
    auto* Edit = new T_DBEdit(Seite.get());
    Edit->setGeometry(10, 10, 100, 20);
    Edit->setText(QStringLiteral("Feld"));
    auto* Spin = new QSpinBox(Seite.get());
    Spin->setGeometry(10, 40, 60, 20);
    Spin->setValue(42);
    auto* Memo = new QPlainTextEdit(Seite.get());
    Memo->setGeometry(150, 10, 140, 100);
    Memo->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
    const QImage I = Seitenbild();
    for (const QRect& R : {QRect(10, 10, 100, 20), QRect(10, 40, 60, 20)})
        EXPECT_NE(Tinte(I, R).second, -1);
    // Three lines, one "Tach" height apart, nothing below them.
    const int H = QFontMetrics(Seite->font()).height();  // the height of "Tach" is the line height
    // Each band is one line high and must hold ink of its own, so lines drawn on top of each other
    // or at a wider spacing would leave a band empty.
    for (int K = 0; K < 3; ++K)
        EXPECT_NE(Tinte(I, QRect(150, 10 + K * H, 140, H)).second, -1) << K;
    // Two rows of slack below the third line; the height shrinks by the same amount, so the area
    // still ends at the memo's last row, 109.
    EXPECT_EQ(Tinte(I, QRect(150, 10 + 3 * H + 2, 140, 100 - 3 * H - 2)).second, -1);
}

// Memo and list lines are written in the page font's colour, which the last
// label set; before, they were always black.
TEST_F(KesparReportTest, LinesOfMemosAndListsTakeTheColourTheLastLabelGaveThePageFont)
{
    TJXLabel* Rot = Label(QStringLiteral("Überschrift"), QRect(10, 10, 120, 20));
    // Overrides the black that Label has just set. As the only label on the page, it alone decides
    // the colour the lines below inherit.
    Rot->SetFontColor(clRed);
    auto* Memo = new QPlainTextEdit(Seite.get());
    Memo->setGeometry(10, 40, 140, 60);
    Memo->setPlainText(QStringLiteral("eins\nzwei"));
    auto* Liste = new QListWidget(Seite.get());
    Liste->setGeometry(160, 40, 130, 60);
    Liste->addItems({QStringLiteral("drei"), QStringLiteral("vier")});
    const QImage I = Seitenbild();
    for (const QRect& R : {QRect(10, 40, 140, 60), QRect(160, 40, 130, 60)}) {
        // A count above 10 shows real strokes rather than a stray pixel; full red is expected only
        // in the core of the glyphs, as smoothed edges blend with the paper. The zero for black
        // then excludes a line written in the default colour.
        EXPECT_GT(RenderCheck::Count(I, R, QColor(255, 0, 0)), 10);
        EXPECT_EQ(RenderCheck::Count(I, R, QColor(0, 0, 0)), 0);
    }
}

// A page with a data-aware label bound to a table of names.
class KesparReportDatenTest : public NamedRowsFixture {
protected:
    // The base set-up has to run first, since the table is created in the environment it prepares.
    // The row order matters too: the test expects Ökerlund on the first render and Brandt after
    // one Next.
    void SetUp() override
    {
        NamedRowsFixture::SetUp();
        NamesTable(QStringLiteral("KUNDE"), QStringLiteral("Name"), {QStringLiteral("Ökerlund"), QStringLiteral("Brandt")});
    }
    // Returns a new page per call instead of keeping one in the fixture, because the page under
    // test and its reference must exist side by side.
    static std::unique_ptr<tKesparReport> Seite()
    {
        auto S = std::make_unique<tKesparReport>();
        RenderCheck::Pin(*S);
        S->SetColor(clWhite);
        S->resize(300, 80);
        return S;
    }
    // A template so that the bound and the plain label get identical geometry, alignment and
    // colours. The source of the text is then the only difference between the two pages compared.
    template <class L>
    static L* Beschriftung(tKesparReport& S, TJXCAHorz Ausrichtung)
    {
        auto* B = new L(&S);
        B->setGeometry(20, 30, 200, 20);
        B->SetCaptionAlignHorz(Ausrichtung);
        B->SetColor(clWhite);
        B->SetFontColor(clBlack);
        return B;
    }
    static QImage Bild(tKesparReport& S)
    {
        TBitmap B;
        S.Exceute(B);
        return B.Image().convertToFormat(QImage::Format_RGB32);
    }
    // The page a plain label with Text draws in the same place.
    static QImage WieBeschriftet(const QString& Text, TJXCAHorz Ausrichtung)
    {
        auto S = Seite();
        Beschriftung<TJXLabel>(*S, Ausrichtung)->SetCaption(Text);
        return Bild(*S);
    }
};

TEST_F(KesparReportDatenTest, DataAwareLabelsWriteTheirFieldsTextAlignedLikeALabel)
{
    auto S = Seite();
    auto* L = Beschriftung<TJXDBLabel>(*S, haRight);
    L->SetDataSource(&Source);
    L->SetDataField(QStringLiteral("Name"));
    const QImage Erste = Bild(*S);
    // Fewer than 200 * 20 = 4000 paper pixels means some text was drawn; otherwise two empty pages
    // could pass the comparison that follows.
    EXPECT_LT(RenderCheck::Count(Erste, QRect(20, 30, 200, 20), Papier), 200 * 20);
    EXPECT_EQ(Erste, WieBeschriftet(QStringLiteral("Ökerlund"), haRight));

    // The page follows the current row.
    Table->Next();
    // Only the table has moved; the label was not touched. The new text shows that the field is
    // read for the current row when the page is drawn.
    const QImage Zweite = Bild(*S);
    EXPECT_EQ(Zweite, WieBeschriftet(QStringLiteral("Brandt"), haRight));
    EXPECT_NE(Zweite, Erste);

    // Hidden, it leaves the page blank.
    L->hide();
    EXPECT_EQ(RenderCheck::Count(Bild(*S), QRect(0, 0, 300, 80), Papier), 300 * 80);
}

// Callbacks log their names, which makes the order itself testable. MacroBefore throws, so the run
// is cut short before anything is delivered.
TEST_F(KesparReportTest, MacroAfterAndOnErrorRunAfterAnErrorThatThenReachesTheCaller)
{
    std::vector<std::string> Ablauf;
    Seite->MacroAfter = [&](QObject*) { Ablauf.push_back("after"); };
    Seite->OnError = [&](QObject*) { Ablauf.push_back("error"); };
    Seite->MacroBefore = [&](QObject*) {
        Ablauf.push_back("before");
        throw EInvalidOperation(QStringLiteral("Zeichnen fehlgeschlagen"));
    };
    // Deliberately unlike a finished page in size and format. If it is still 5 x 5 at 8 bits after
    // the exception, the failed run has not written to the caller's bitmap.
    TBitmap Ziel(5, 5, pf8bit);
    const QImage Vorher = Ziel.Image();
    EXPECT_THROW(Seite->Exceute(Ziel), EInvalidOperation);
    EXPECT_EQ(Ablauf, (std::vector<std::string>{"before", "after", "error"}));
    EXPECT_EQ(Ziel.Image(), Vorher);
    EXPECT_EQ(Ziel.PixelFormat(), pf8bit);

    Ablauf.clear();
    Seite->MacroBefore = [&](QObject*) { Ablauf.push_back("before"); };
    // After a successful run MacroAfter is called just the same, but OnError is not.
    Seite->Exceute(Ziel);
    EXPECT_EQ(Ablauf, (std::vector<std::string>{"before", "after"}));
}

TEST_F(KesparReportTest, SaveAsJpgWritesThePanelSizedPageOrNothingWithoutAName)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    int Laeufe = 0;
    Seite->MacroBefore = [&](QObject*) { ++Laeufe; };
    // JPGFileName is still empty here. The counter staying at 0 shows that the page is not even
    // rendered, not merely that no file appears.
    Seite->SaveAsJpg();
    EXPECT_EQ(Laeufe, 0);
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());

    Label(QStringLiteral("Seite"), QRect(10, 10, 100, 20));
    Seite->JPGFileName = Dir.filePath(QStringLiteral("seite.jpg"));
    Seite->SaveAsJpg();
    EXPECT_EQ(Laeufe, 1);
    // Pillow reads the file independently of the code that wrote it and reports format, size and
    // colour mode.
    const QByteArray Aus = RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                                                    "im = Image.open(sys.argv[1])\n"
                                                    "print(im.format, im.size[0], im.size[1], im.mode)"),
                                     {Seite->JPGFileName});
    EXPECT_EQ(Aus.trimmed(), QByteArray("JPEG 300 200 RGB"));
}

// Mended: writing the layout used to empty an existing file and write
// nothing into it, destroying the layout.
TEST_F(KesparReportTest, WriteDfmCreatesAMissingFileAndNeverEmptiesAnExistingOne)
{
    QTemporaryDir Dir;
    const QString Vorhanden = Dir.filePath(QStringLiteral("seite.dfm"));
    const QString Neu = Dir.filePath(QStringLiteral("neu.dfm"));
    QFile F(Vorhanden);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("object KesparReport1: tKesparReport\nend\n");
    F.close();
    // Both calls get the existing file, and the bytes are compared only afterwards, so neither
    // writing nor reading the layout may alter it.
    Seite->WriteDFM(Vorhanden);
    Seite->ReadDFM(Vorhanden);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), QByteArray("object KesparReport1: tKesparReport\nend\n"));
    Seite->WriteDFM(Neu);
    EXPECT_TRUE(QFile::exists(Neu));
    EXPECT_EQ(QFileInfo(Neu).size(), 0);
}

TEST_F(KesparReportTest, RenderedPageIsSavedForReview)
{
    Seite->resize(420, 300);
    Label(QStringLiteral("Links"), QRect(10, 10, 400, 20), haLeft);
    Label(QStringLiteral("Mitte"), QRect(10, 35, 400, 20), haCenter);
    Label(QStringLiteral("Rechts"), QRect(10, 60, 400, 20), haRight);
    Seite->PageNumber = 7;
    Label(QStringLiteral("@SEITE"), QRect(10, 270, 400, 20), haCenter);
    QImage Verlauf(40, 30, QImage::Format_RGB32);
    // The factors keep the channels in range without wrapping: at most 39 * 6 = 234 for red and 29
    // * 8 = 232 for green.
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 40; ++X)
            Verlauf.setPixel(X, Y, qRgb(X * 6, Y * 8, 160));
    auto* Klein = new TJXImage(Seite.get());
    Klein->setGeometry(10, 90, 60, 60);
    Klein->Picture().SetBitmap(TBitmap(Verlauf, pf24bit));
    auto* Gross = new TJXImage(Seite.get());
    Gross->setGeometry(90, 90, 120, 90);
    Gross->Picture().SetBitmap(TBitmap(Verlauf, pf24bit));
    Gross->SetStretch(true);
    auto* Memo = new QPlainTextEdit(Seite.get());
    Memo->setGeometry(230, 90, 180, 100);
    Memo->setPlainText(QStringLiteral("Erste Zeile\nZweite Zeile\nDritte Zeile"));
    auto* Form = new TShape(Seite.get());
    Form->setGeometry(10, 200, 80, 50);
    Form->SetShape(stEllipse);
    Form->SetBrush(QColor(255, 220, 120));
    const QImage I = Seitenbild();
    // The centre of the ellipse, 10 + 80 / 2 and 200 + 50 / 2, where the fill shows whatever the
    // outline looks like.
    EXPECT_EQ(QColor(I.pixel(50, 225)), QColor(255, 220, 120));
    std::printf("review: %s\n", qPrintable(RenderCheck::SaveForReview(I, QStringLiteral("page_renderer"))));
}
