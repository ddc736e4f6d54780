/*
 * Drives the editor for a button's glyph set through its handlers and with mouse events, and
 * checks what reaches the set. A test sets up a TJXButtonGlyphs, builds the form on it and works
 * on the numbered slots, whose pictures are working copies. Drops, cuts, loads and refused drags
 * change a slot at once; accept() writes the slots back to the set, while cancel, close and
 * reject() drop them. Cuts are recognised by colour: the strips encode the column number in red,
 * so a part's first pixel tells where the cut began.
 */
#include "tools/designer/editors/GlyphsEditor.h"

#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXDrag.h"
#include "tests/support/RenderCheck.h"

#include <QAction>
#include <QDrag>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// A strip whose every column has its own colour.
QImage Strip(int Width, int Height = 4)
{
    QImage I(Width, Height, QImage::Format_RGB32);
    // Red is the column times ten, so column 3 reads 30 and column 6 reads 60. qRgb keeps eight
    // bits, so column 32 reads 64, not 320.
    for (int X = 0; X < Width; ++X)
        for (int Y = 0; Y < Height; ++Y)
            I.setPixel(X, Y, qRgb(X * 10, 0, 0));
    return I;
}

TPicture Bitmap(const QImage& Image)
{
    TPicture P;
    P.SetBitmap(Image);
    return P;
}

}  // namespace

TEST(GlyphsEditor, SlotsShowTheSetsPictures)
{
    TJXButtonGlyphs Glyphs;
    Glyphs.SetPicture(TJXButtonGlyphs::NormalDisabled, Bitmap(Strip(16, 16)));
    TJXButtonGlyphsPropEdit Form(Glyphs);
    EXPECT_EQ(Form.windowTitle(), "Glyphs bearbeiten");
    EXPECT_EQ(Form.size(), QSize(440, 320));
    EXPECT_EQ(Form.findChild<QLabel*>("Label7")->text(), "Normal (Disabled)");
    EXPECT_EQ(Form.Slot(5)->geometry(), QRect(155, 123, 122, 62));
    EXPECT_EQ(Form.btnOk->text(), "Anwenden");
    // Slot 7 edits the disabled picture.
    EXPECT_EQ(Form.Slot(7)->Caption, " ");
    EXPECT_EQ(Form.Slot(7)->Picture.Width(), 16);
    EXPECT_EQ(Form.Slot(1)->Caption, "(Leer)");
    RenderCheck::SaveForReview(Form.grab().toImage(), "designer_glyphs_editor");
}

TEST(GlyphsEditor, CancelPathsLeaveTheButtonUnchanged)
{
    for (int Close : {0, 1, 2}) {
        TJXButtonGlyphs Glyphs;
        Glyphs.SetPicture(TJXButtonGlyphs::Normal, Bitmap(Strip(10)));
        int Changes = 0;
        // Hooked up after the first SetPicture, so that call is not counted and one write by the
        // form would show.
        Glyphs.OnChange = [&Changes](TJXButtonGlyphs&) { ++Changes; };
        TJXButtonGlyphsPropEdit Form(Glyphs);
        // The drop fills slot 2, entry 31 cuts it to its first third and the refused drag empties
        // it again. None of this may reach Glyphs without accept().
        Form.ImageDragDrop(Form.Slot(2), Form.Slot(1));
        Form.popMenuClick(31, Form.Slot(2));
        Form.popMenuClick(2, Form.Slot(1));
        Form.ImageEndDrag(Form.Slot(2), false);
        // QDialog turns a close into reject() only while it is visible, so the form has to be
        // shown first.
        Form.show();
        if (Close == 0)
            Form.btnCancel->click();
        else if (Close == 1)
            Form.close();
        else
            Form.reject();  // Escape
        EXPECT_EQ(Changes, 0) << Close;
        EXPECT_EQ(Glyphs.Picture(TJXButtonGlyphs::Normal).Width(), 10) << Close;
        EXPECT_TRUE(Glyphs.Empty(TJXButtonGlyphs::NormalMouseIn)) << Close;
    }
}

TEST(GlyphsEditor, DropsCutsAndApply)
{
    TJXButtonGlyphs Glyphs;
    Glyphs.SetPicture(TJXButtonGlyphs::Normal, Bitmap(Strip(10)));
    TJXButtonGlyphsPropEdit Form(Glyphs);
    // A drop copies; the source keeps its picture.
    Form.ImageDragDrop(Form.Slot(3), Form.Slot(1));
    EXPECT_EQ(Form.Slot(3)->Picture.Width(), 10);
    EXPECT_EQ(Form.Slot(3)->Caption, " ");
    EXPECT_EQ(Form.Slot(1)->Picture.Width(), 10);
    // Thirds of a 10-pixel strip: 3 pixels at x = 0, 3 and 6.
    for (int K = 1; K <= 3; ++K) {
        // Each cut replaces the slot's picture, so the full strip is dropped in again; otherwise
        // the second round would cut a 3-pixel picture.
        Form.ImageDragDrop(Form.Slot(4), Form.Slot(1));
        Form.popMenuPopup(Form.Slot(4));
        ASSERT_TRUE(Form.popCut3->isEnabled());
        // The tens digit is the number of parts and the units digit the part kept: 32 keeps the
        // second third, which starts at column 3 with red 30. Column 9 falls into no part, as 10 /
        // 3 rounds down.
        Form.popMenuClick(30 + K, Form.Slot(4));
        const QImage& Part = Form.Slot(4)->Picture.Image();
        EXPECT_EQ(Part.width(), 3);
        EXPECT_EQ(qRed(Part.pixel(0, 0)), (K - 1) * 3 * 10) << K;
    }
    // "&3. Viertel" of a 64-pixel strip keeps pixels 32 to 47.
    Form.Slot(5)->Picture.SetBitmap(Strip(64, 2).convertToFormat(QImage::Format_RGB32));
    Form.popMenuClick(43, Form.Slot(5));
    EXPECT_EQ(Form.Slot(5)->Picture.Width(), 16);
    EXPECT_EQ(qRed(Form.Slot(5)->Picture.Image().pixel(0, 0)), (32 * 10) & 0xFF);
    // A drag that no slot accepts empties its source.
    Form.ImageEndDrag(Form.Slot(3), false);
    EXPECT_TRUE(Form.Slot(3)->Empty());
    EXPECT_EQ(Form.Slot(3)->Caption, "(Leer)");
    Form.accept();
    // Slot 4 still holds the last third cut in the loop, 3 pixels wide.
    EXPECT_EQ(Glyphs.Picture(TJXButtonGlyphs::Checked).Width(), 3);  // slot 4
    EXPECT_TRUE(Glyphs.Empty(TJXButtonGlyphs::NormalMouseDown));     // slot 3
}

// A click whose mouse trembles by a pixel is a click, not a drag that ends
// nowhere and empties the slot; a move of the drag distance starts the drag.
TEST(GlyphsEditor, OnlyAMoveOfTheDragDistanceStartsADrag)
{
    // Runner is shared by all drags in the process and the replacement refers to the local Drags,
    // so it must be put back at the end. Use EXPECT, not ASSERT, in between: an early return would
    // skip that.
    const auto Saved = TDragSupport::Runner;
    int Drags = 0;
    TDragSupport::Runner = [&Drags](QDrag&) {
        ++Drags;
        return Qt::IgnoreAction;   // released outside every slot
    };
    const int D = QApplication::startDragDistance();
    const struct {
        const char* Row;
        int Moved;
        int Drags;
        bool Kept;
    } Cases[] = {
        {"a pixel", 1, 0, true},
        {"just short of the distance", D - 1, 0, true},
        {"the drag distance", D, 1, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        TJXButtonGlyphs Glyphs;
        Glyphs.SetPicture(TJXButtonGlyphs::Normal, Bitmap(Strip(16, 16)));
        TJXButtonGlyphsPropEdit Form(Glyphs);
        Form.show();
        TGlyphSlot* Slot = Form.Slot(1);
        Drags = 0;
        QTest::mousePress(Slot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // A move changes no button but reports the left one as still held, as Qt does during a
        // drag.
        QMouseEvent Move(QEvent::MouseMove, QPointF(20 + C.Moved, 20), Slot->mapToGlobal(QPointF(20 + C.Moved, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Slot, &Move);
        QTest::mouseRelease(Slot, Qt::LeftButton, Qt::NoModifier, QPoint(20 + C.Moved, 20));
        EXPECT_EQ(Drags, C.Drags);
        EXPECT_EQ(!Slot->Empty(), C.Kept);
    }
    TDragSupport::Runner = Saved;
}

TEST(GlyphsEditor, CutEntriesNeedABitmap)
{
    TJXButtonGlyphs Glyphs;
    TJXButtonGlyphsPropEdit Form(Glyphs);
    Form.popMenuPopup(Form.Slot(1));
    EXPECT_FALSE(Form.popCut2->isEnabled());
    // The same image is stored once as an icon and once as a metafile, so only the kind of picture
    // can disable the entries.
    Form.Slot(2)->Picture.SetIcon(Strip(16, 16));
    Form.popMenuPopup(Form.Slot(2));
    EXPECT_FALSE(Form.popCut4->isEnabled());
    Form.Slot(3)->Picture.SetMetafile(Strip(16, 16));
    Form.popMenuPopup(Form.Slot(3));
    EXPECT_FALSE(Form.popCut3->isEnabled());
}

TEST(GlyphsEditor, LoadingAndItsCancel)
{
    TJXButtonGlyphs Glyphs;
    TJXButtonGlyphsPropEdit Form(Glyphs);
    QTemporaryDir Dir;
    const QString File = Dir.filePath("bild.bmp");
    ASSERT_TRUE(Strip(8, 8).save(File, "BMP"));
    // QFileDialog also returns a null string when cancelled; the slot has to stay empty.
    Form.ChooseFile = [] { return QString(); };
    Form.ImageClick(Form.Slot(6));
    EXPECT_TRUE(Form.Slot(6)->Empty());
    Form.ChooseFile = [File] { return File; };
    Form.ImageClick(Form.Slot(6));
    EXPECT_EQ(Form.Slot(6)->Picture.Width(), 8);
    EXPECT_EQ(Form.Slot(6)->Caption, " ");
    // A click on a slot with a picture loads nothing; "&Einlesen" replaces it.
    ASSERT_TRUE(Strip(12, 8).save(File, "BMP"));
    Form.ImageClick(Form.Slot(6));
    // The file at the same path is now 12 pixels wide, so a width of 8 proves it was not read
    // again.
    EXPECT_EQ(Form.Slot(6)->Picture.Width(), 8);
    Form.popMenuClick(1, Form.Slot(6));
    EXPECT_EQ(Form.Slot(6)->Picture.Width(), 12);
}
