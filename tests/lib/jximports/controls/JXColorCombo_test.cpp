// The colour pickers: the sixteen default colours, the choice by colour and by
// name, the list's fitted height, and the swatches at their pixels.
#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/JXComboColor.h"

#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// A fixed highlight colour, so that the chosen row can be compared with an exact pixel instead of
// whatever the desktop's palette gives.
const QColor Highlight{48, 140, 198};

// The window the pickers are made in. They are created with new as children of W, so W deletes
// them, and they inherit the palette set here.
struct Board {
    QWidget W;
    Board()
    {
        Pin(W);
        QPalette P = W.palette();
        P.setColor(QPalette::Highlight, Highlight);
        W.setPalette(P);
        W.resize(300, 400);
    }
};

}  // namespace

// Each line reads name, equals sign and the value as a decimal number: Ocker is 0x008080, so its
// line must be "Ocker=32896". The order counts as well, since other tests pick colours by index.
TEST(ColorItems, TheDefaultTableHasTheSixteenGermanNamesAndValuesInOrder)
{
    // Name and 0xBBGGRR of each standard colour.
    const struct { const char* Name; unsigned Value; } Table[] = {
        {"Schwarz", 0x000000},    {"Dunkelrot", 0x000080}, {"Dunkelgrün", 0x008000},
        {"Ocker", 0x008080},      {"Dunkelblau", 0x800000}, {"Purpurrot", 0x800080},
        {"Blaugrün", 0x808000},   {"Dunkelgrau", 0x808080}, {"Grau", 0xC0C0C0},
        {"Rot", 0x0000FF},        {"Grün", 0x00FF00},       {"Gelb", 0x00FFFF},
        {"Blau", 0xFF0000},       {"Lila", 0xFF00FF},       {"Aquamarin", 0xFFFF00},
        {"Weiß", 0xFFFFFF},
    };
    const QStringList Items = DefaultColorItems();
    // An ASSERT, because the loop below indexes sixteen entries and would run past the end of a
    // shorter list.
    ASSERT_EQ(Items.size(), 16);
    for (int I = 0; I < 16; ++I) {
        SCOPED_TRACE(Table[I].Name);
        // The names carry umlauts, so the bytes of the literal are decoded as UTF-8 before they
        // are compared.
        const QString Name = QString::fromUtf8(Table[I].Name);
        EXPECT_EQ(ColorItemName(Items[I]), Name);
        EXPECT_EQ(ColorOfName(Items, Name), TColor(Table[I].Value));
        EXPECT_EQ(Items[I], Name + QLatin1Char('=') + QString::number(Table[I].Value));
    }
}

TEST(ColorItems, NamesAndValuesAreReadFromTheLines)
{
    // Four awkward lines: two names that differ only in case, a value that is no number, and a
    // line without an equals sign, which is all name and has the value 0.
    const QStringList Items{QStringLiteral("Rot=255"), QStringLiteral("rot=1"),
                            QStringLiteral("Keine=x"), QStringLiteral("Ohne")};
    EXPECT_EQ(ColorOfName(Items, QStringLiteral("ROT")), 255);  // the first line of a name
    EXPECT_EQ(ColorOfName(Items, QStringLiteral("Keine")), 0);  // unreadable counts as 0
    EXPECT_EQ(ColorOfName(Items, QStringLiteral("Ohne")), 0);
    EXPECT_EQ(ColorItemName(Items[3]), QStringLiteral("Ohne"));
    // The search by value does not stop at the first "Rot": value 1 finds the second line, though
    // its name is a duplicate of the first. A value that no line has gives -1.
    EXPECT_EQ(IndexOfColorValue(Items, 1), 1);
    EXPECT_EQ(IndexOfColorValue(Items, 2), -1);
    EXPECT_EQ(IndexOfColorName(Items, QStringLiteral("keine")), 2);
}

TEST(TJXColorCombo, GetsTheStandardColoursWhenMadeAndAFilledListKeepsItsLines)
{
    Board B;
    auto* Empty = new TJXColorCombo(&B.W);
    auto* Filled = new TJXColorCombo(&B.W);
    // SetItems replaces the standard colours the combo already holds after its construction, so
    // two lines remain and not eighteen.
    Filled->SetItems({QStringLiteral("Zahnweiß=15790320"), QStringLiteral("Gold=3381759")});
    EXPECT_EQ(Empty->Items(), DefaultColorItems());
    EXPECT_EQ(Empty->DropDownCount(), 9);
    B.W.show();
    // The second check comes after the show, which must neither add the standard colours twice nor
    // put them into the filled list.
    EXPECT_EQ(Empty->Items(), DefaultColorItems());
    EXPECT_EQ(Filled->Items().size(), 2);
    // Nothing was chosen here, so the first line answers for name and value; 15790320 is 0xF0F0F0.
    EXPECT_EQ(Filled->SelColorName(), QStringLiteral("Zahnweiß"));
    EXPECT_EQ(Filled->SelColor(), 15790320);
}

TEST(TJXColorCombo, ChoosingByColourOrNameAndReadingWithoutChoiceGivesTheFirst)
{
    Board B;
    auto* C = new TJXColorCombo(&B.W);
    B.W.show();
    // Takes the choice away through Qt's own setter. The next two checks show that the first row
    // is then chosen, in Qt's currentIndex as well as in ItemIndex.
    C->setCurrentIndex(-1);
    EXPECT_EQ(C->ItemIndex(), 0);
    EXPECT_EQ(C->currentIndex(), 0);
    C->SetSelColor(255);
    EXPECT_EQ(C->SelColorName(), QStringLiteral("Rot"));
    // No standard colour has the value 1, so the earlier choice, Rot, must stay. The unknown name
    // further down likewise leaves Weiß chosen.
    C->SetSelColor(1);
    EXPECT_EQ(C->SelColorName(), QStringLiteral("Rot"));
    C->SetSelColorName(QStringLiteral("weiß"));
    EXPECT_EQ(C->SelColor(), 16777215);
    C->SetSelColorName(QStringLiteral("Türkis"));
    EXPECT_EQ(C->SelColorName(), QStringLiteral("Weiß"));
    // The row height follows the font that is really in use, hence QFontInfo and not the requested
    // size: 11 pixels would give 15.
    EXPECT_EQ(C->ItemHeight(), QFontInfo(C->font()).pixelSize() + 4);
}

TEST(TJXColorCombo, AnIndexSetBeforeTheWindowIsAppliedWhenItIsMade)
{
    Board B;
    auto* C = new TJXColorCombo(&B.W);
    // Counted from 0, index 12 is Blau in the standard table. The index must hold both before and
    // after the window is shown.
    C->SetItemIndex(12);
    EXPECT_EQ(C->ItemIndex(), 12);
    B.W.show();
    EXPECT_EQ(C->SelColorName(), QStringLiteral("Blau"));
}

// A colour chosen before the first show was lost: the items only came then.
TEST(ColorPickers, AColourChosenBeforeTheFirstShowIsKept)
{
    Board B;
    // One picker of each kind, and the combo both by name and by value, so that each way of
    // choosing is tried before the show.
    auto* Combo = new TJXColorCombo(&B.W);
    Combo->SetSelColorName(QStringLiteral("Ocker"));
    auto* ByValue = new TJXColorCombo(&B.W);
    ByValue->SetSelColor(255);
    auto* List = new TJXColorList(&B.W);
    List->SetSelColorName(QStringLiteral("Grau"));
    auto* Picker = new TJXComboColor(&B.W);
    Picker->SetSelColorName(QStringLiteral("Dunkelgrün"));
    B.W.show();
    EXPECT_EQ(Combo->SelColorName(), QStringLiteral("Ocker"));
    EXPECT_EQ(Combo->SelColor(), 32896);
    EXPECT_EQ(ByValue->SelColorName(), QStringLiteral("Rot"));
    EXPECT_EQ(List->SelColorName(), QStringLiteral("Grau"));
    EXPECT_EQ(Picker->text(), QStringLiteral("Dunkelgrün"));
    EXPECT_EQ(Picker->SelColor(), 32768);
}

TEST(TJXColorCombo, TheOpenListShowsNineRows)
{
    Board B;
    auto* C = new TJXColorCombo(&B.W);
    B.W.resize(200, 400);
    B.W.show();
    C->showPopup();
    QAbstractItemView* View = C->view();
    // Whole division, so a row that is cut off would not be counted. There are sixteen colours,
    // which means the nine comes from the drop-down limit and not from the length of the list. The
    // measure is taken while the popup is still open.
    const int Rows = View->viewport()->height() / View->sizeHintForRow(0);
    C->hidePopup();
    EXPECT_EQ(Rows, 9);
}

// Without Ctl3D the box has a flat frame of one line in the window-frame
// colour all round; with it the style's sunken frame, which is not that.
TEST(TJXColorCombo, WithoutCtl3DTheFrameIsOneFlatLine)
{
    Board B;
    auto* C = new TJXColorCombo(&B.W);
    // At 120 by 24 the outermost pixels are x 0 and 119, y 0 and 23. The four points below are
    // thus the middles of the top, left, bottom and right edges.
    C->setGeometry(0, 0, 120, 24);
    B.W.show();
    const QColor Frame = ColorToQColor(clWindowFrame, C->palette());
    const QImage Sunken = Render(*C);
    // The switch is made on a combo already shown, so the frame has to follow the property at once
    // and not just at creation.
    C->SetCtl3D(false);
    const QImage Flat = Render(*C);
    for (const QPoint& P : {QPoint(60, 0), QPoint(0, 12), QPoint(60, 23), QPoint(119, 12)}) {
        SCOPED_TRACE(testing::Message() << P.x() << "," << P.y());
        EXPECT_EQ(At(Flat, P.x(), P.y()), Frame);
    }
    EXPECT_NE(At(Sunken, 60, 0), Frame);
    // The swatch still shows inside the flat frame.
    EXPECT_EQ(At(Flat, 10, 12), At(Sunken, 10, 12));
}

TEST(TJXColorList, RowCountFitsTheHeightToTheRowsAndTheBorder)
{
    Board B;
    auto* L = new TJXColorList(&B.W);
    // With the font pinned at 11 pixels a row is 15 high, which the sums below rely on: five rows
    // are 75, plus 4 for the sunken frame, 2 for the flat one, or nothing without a border.
    L->setFont(PinnedFont(11));
    L->SetRowCount(5);
    EXPECT_EQ(L->height(), 5 * 15 + 4);
    L->SetCtl3D(false);
    EXPECT_EQ(L->height(), 5 * 15 + 2);
    L->SetBorderSingle(false);
    EXPECT_EQ(L->height(), 5 * 15);
    // While a row count is set, the fitted height wins over a resize: the 300 asked for falls back
    // to 75.
    L->resize(100, 300);
    EXPECT_EQ(L->height(), 5 * 15);
    // A count of 0 switches the fitting off, and the same resize now keeps its 300.
    L->SetRowCount(0);
    L->resize(100, 300);
    EXPECT_EQ(L->height(), 300);
}

TEST(TJXColorList, EachRowShowsItsSwatchAndTheChosenRowIsHighlighted)
{
    Board B;
    auto* L = new TJXColorList(&B.W);
    L->setFont(PinnedFont(11));
    L->SetRowCount(16);
    // Sets place and width but hands back the fitted height, here 16 * 15 + 4 = 244, so that all
    // rows are visible without scrolling.
    L->setGeometry(0, 0, 150, L->height());
    B.W.show();
    L->SetSelColorName(QStringLiteral("Gelb"));
    const QImage I = Render(*L);
    const QStringList Items = DefaultColorItems();
    const int H = 15, Frame = 2;
    for (int Row = 0; Row < 16; ++Row) {
        SCOPED_TRACE(Items[Row].toStdString());
        // The row's rectangle in the coordinates of the whole widget, which is what Render paints:
        // the frame's 2 pixels come first, so row 11 starts at 2 + 11 * 15 = 167.
        const QRect Item(Frame, Frame + Row * H, L->viewport()->width(), H);
        const QRect Swatch = ColorSwatchRect(Item);
        EXPECT_EQ(Swatch.width(), 2 * Swatch.height());
        const TColor C = ColorOfName(Items, ColorItemName(Items[Row]));
        EXPECT_EQ(At(I, Swatch.center().x(), Swatch.center().y()), ColorToQColor(C));
        // The swatch has a black outline; its left edge is probed because the middle shows the
        // colour itself.
        EXPECT_EQ(At(I, Swatch.left(), Swatch.center().y()), QColor(Qt::black));
        // Row 11 is Gelb, the colour chosen above. The background is probed at the right end of
        // the row, away from the swatch.
        const QColor Back = Row == 11 ? Highlight : Base;
        EXPECT_EQ(At(I, Item.right() - 2, Item.top()), Back);
    }
    SaveForReview(I, QStringLiteral("colour_list"));
}

TEST(TJXComboColor, TheEditShowsTheChosenColoursSwatchAndRefusesUnknownNames)
{
    Board B;
    auto* C = new TJXComboColor(&B.W);
    C->setGeometry(0, 0, 150, 22);
    // The list stays shut while typing, so the keys further down test the completion in the edit
    // alone.
    C->SetAutoDropDown(false);
    C->SetAutoSearch(true);
    auto* Other = new QLineEdit(&B.W);
    Other->setGeometry(0, 40, 100, 21);
    EXPECT_FALSE(C->AllowNewItems());
    EXPECT_EQ(C->DropDownCount(), 9);
    // Unlike TJXColorCombo, this picker does not fall back to the first colour: without a choice
    // it reports clNone and an empty name.
    EXPECT_EQ(C->SelColor(), clNone);
    EXPECT_EQ(C->SelColorName(), QString());
    B.W.show();
    // Qt gives the keyboard focus to widgets of the active window, so the focus steps below depend
    // on this.
    QApplication::setActiveWindow(&B.W);
    EXPECT_EQ(C->Items(), DefaultColorItems());
    C->SetSelColor(32768);
    EXPECT_EQ(C->text(), QStringLiteral("Dunkelgrün"));
    const QRect S = C->SwatchRect();
    // The swatch sits inside the control and ends about where the text area begins, so the two do
    // not cover each other.
    EXPECT_GT(S.left(), 0);
    EXPECT_LT(S.right(), C->EditRect().left() + 2 + 2);
    QImage I = Render(*C);
    EXPECT_EQ(At(I, S.center().x(), S.center().y()), QColor(0, 128, 0));
    C->SetSelColorName(QStringLiteral("lila"));
    I = Render(*C);
    EXPECT_EQ(At(I, S.center().x(), S.center().y()), QColor(255, 0, 255));
    SaveForReview(I, QStringLiteral("colour_combo_color"));

    C->setFocus();
    QApplication::processEvents();
    // Typing has to replace the shown "Lila"; otherwise "gel" would be added to it and match no
    // colour.
    C->selectAll();
    QTest::keyClicks(C, QStringLiteral("gel"));
    EXPECT_EQ(C->text(), QStringLiteral("Gelb"));
    EXPECT_EQ(C->SelColor(), 65535);
    // A name outside the list, set without typing. The refusal therefore comes from the attempt to
    // leave, which beeps and brings the focus back.
    C->setText(QStringLiteral("Türkis"));
    Other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ExpectBeep(TBeepKind::Plain);
    EXPECT_TRUE(C->hasFocus());
}

TEST(ColorPickerReview, TheThreePickers)
{
    Board B;
    auto* Combo = new TJXColorCombo(&B.W);
    Combo->setGeometry(0, 0, 150, 22);
    auto* List = new TJXColorList(&B.W);
    List->setGeometry(0, 30, 150, 100);
    // Comes after setGeometry and replaces the height of 100 by that of six rows, which has to end
    // above the picker at 150.
    List->SetRowCount(6);
    auto* Picker = new TJXComboColor(&B.W);
    Picker->setGeometry(0, 150, 150, 22);
    B.W.resize(160, 180);
    B.W.show();
    Combo->SetSelColorName(QStringLiteral("Ocker"));
    List->SetSelColorName(QStringLiteral("Blau"));
    Picker->SetSelColorName(QStringLiteral("Rot"));
    // Checks just that the picture was written; how the pickers look is left to the eye.
    EXPECT_TRUE(QFile::exists(SaveForReview(Render(B.W), QStringLiteral("colour_pickers"))));
}

// Lines a form adds one by one before the first show (the program's form
// loader, generated form code) are the picker's list: the standard colours
// it starts with give way, as they come only to a list still empty when
// shown.
TEST(ColorPickers, LinesAddedBeforeTheFirstShowReplaceTheStandardColours)
{
    Board B;
    auto* Combo = new TJXColorCombo(&B.W);
    // Two steps, as a loader does it: first empty lines, then their texts. The first added line
    // must drop the sixteen colours, or setItemText would write to rows 0 and 1 of the standard
    // table.
    Combo->addItem(QString());
    Combo->addItem(QString());
    Combo->setItemText(0, QStringLiteral("Zahnweiß=15790320"));
    Combo->setItemText(1, QStringLiteral("Gold=3381759"));
    auto* List = new TJXColorList(&B.W);
    // The item enters the list through its parent argument, and the list owns it from then on.
    new QListWidgetItem(List);
    List->item(0)->setText(QStringLiteral("Rot=255"));
    B.W.show();
    EXPECT_EQ(Combo->Items(), (QStringList{"Zahnweiß=15790320", "Gold=3381759"}));
    EXPECT_EQ(List->Items(), QStringList{"Rot=255"});
    // Once shown, the list is the picker's own: a line added then is added.
    Combo->addItem(QStringLiteral("Silber=12632256"));
    EXPECT_EQ(Combo->count(), 3);
}
