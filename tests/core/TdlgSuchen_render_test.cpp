// The address search drawn on the demonstration address table: readable
// titles, numbers and postcodes whole.
#include "core/TdlgSuchen.h"

#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "tests/lib/kalvorutil/data/TextInk.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Draws the search dialog over a copy of the demonstration addresses and checks the picture pixel
// by pixel. Show prepares and opens the dialog, ShownWith scrolls a column into view and renders,
// and the rectangle helpers translate header and cell positions into picture coordinates. A text
// counts as whole when its area holds exactly as many pixels in the ink colour as the same text
// drawn alone. Scrolling has to come before measuring, since the rectangles follow the grid's
// current scroll position.
constexpr int Kunden = 1;

class SearchDialogPicture : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // A copy: the engine keeps lock files beside the tables it opens, and
        // the test changes a row.
        QString Demo;
        // A fatal failure in SetUp keeps the test body from running, so without the demonstration
        // table no picture is compared.
        ASSERT_TRUE(FindFileNoCase(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten/ADRESSEN.DB"), Demo))
            << "the build generates the demonstration data folder";
        QDir().mkpath(Tree.DataDir());
        ASSERT_TRUE(QFile::copy(Demo, JoinPath(Tree.DataDir(), QStringLiteral("ADRESSEN.DB"))));
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Tree.DataDir());
        Db.Open();
        Adressen.SetDatabaseName(QStringLiteral("Daruze"));
        Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Adressen.Open();
        RenderCheck::Pin(Dialog);
    }
    // Takes the grid off its data source while the dialog and the tables still exist, before the
    // members are destroyed.
    void TearDown() override { Dialog.grdSuchen->SetDataSource(nullptr); }

    void Show()
    {
        Dialog.Prepare(Adressen, Kunden);
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }
    // The grid scrolled to show Column, drawn with the dialog.
    QImage ShownWith(int Column)
    {
        Grid().scrollTo(Grid().model()->index(0, Column));
        return RenderCheck::Render(Dialog);
    }
    TDBGrid& Grid() const { return *Dialog.grdSuchen; }
    // Finds a column by the title shown, so a test does not depend on its position; -1 when no
    // title matches, which the caller has to check.
    int Column(const QString& Title) const
    {
        for (int C = 0; C < Grid().model()->columnCount(); ++C)
            if (Grid().model()->headerData(C, Qt::Horizontal, Qt::DisplayRole).toString() == Title)
                return C;
        return -1;
    }
    // A title's rectangle in the dialog's coordinates.
    QRect Title(int Section) const
    {
        const QHeaderView& H = *Grid().horizontalHeader();
        // sectionViewportPosition already allows for scrolling, so the result fits only a picture
        // taken at the same scroll position.
        const QPoint At = H.mapTo(&Dialog, QPoint(H.sectionViewportPosition(Section), 0));
        return QRect(At, QSize(H.sectionSize(Section), H.height()));
    }
    QRect CellRect(int Row, int Column) const
    {
        const QRect R = Grid().visualRect(Grid().model()->index(Row, Column));
        // visualRect counts from the viewport, which begins below the header, so the mapping
        // starts there and not at the grid.
        return QRect(Grid().viewport()->mapTo(&Dialog, R.topLeft()), R.size());
    }

    // The session stands first because the database and the table are built on it; members are
    // destroyed in reverse order, so it also goes last.
    TSession Session;
    TDatabase Db{&Session};
    TTable Adressen{&Session};
    TdlgSuchen Dialog;
};

TEST_F(SearchDialogPicture, EveryTitleIsReadableAndNummerStartsAtItsLeftEdge)
{
    Show();
    RenderCheck::SaveForReview(ShownWith(0), QStringLiteral("dlgsuchen_adressen"));
    const QStringList Titles{"Nummer", "Name", "Vorname", "Strasse", "PLZ", "Ort", "Tel", "Matchcode", "Fax"};
    ASSERT_EQ(Grid().model()->columnCount(), Titles.size());
    for (int C = 0; C < Titles.size(); ++C) {
        SCOPED_TRACE(Titles[C].toStdString());
        // Drawn anew for each column, because a title scrolled out of view would have no pixels to
        // count.
        const QImage Image = ShownWith(C);
        const QRect T = Title(C);
        ASSERT_TRUE(Dialog.rect().contains(T));
        const QImage Alone = TextInk::Alone(Titles[C], Grid().horizontalHeader()->font(), RenderCheck::WindowText);
        // Equality is needed here: a title cut off at its section's edge would show fewer ink
        // pixels than the one drawn alone.
        EXPECT_EQ(RenderCheck::Count(Image, T, RenderCheck::WindowText),
                  RenderCheck::Count(Alone, Alone.rect(), RenderCheck::WindowText))
            << "the whole title in the title font's colour";
        // More than half of the title's area must be background: in a title of 60 by 20 pixels,
        // more than 600.
        EXPECT_GT(RenderCheck::Count(Image, T, RenderCheck::Face), T.width() * T.height() / 2)
            << "on the title colour";
    }

    const QImage Image = ShownWith(0);
    const QImage Alone = TextInk::Alone(QStringLiteral("Nummer"), Grid().horizontalHeader()->font(), Qt::red);
    // The font height is taken off as the margin left of the text drawn alone; what remains is the
    // gap before the first letter's ink. With ink starting at column 17 and a height of 16 the
    // bearing is 1, and the title's ink must then start 3 pixels from its left edge.
    const int Bearing = TextInk::FirstColumn(Alone, Alone.rect(), Qt::red)
                        - QFontMetrics(Grid().horizontalHeader()->font()).height();
    EXPECT_EQ(TextInk::FirstColumn(Image, Title(0), RenderCheck::WindowText), Title(0).left() + 2 + Bearing);
}

// The postcode field holds six characters; a six-digit postcode (as Russia's)
// must show whole beside the demonstration's five-digit ones.
TEST_F(SearchDialogPicture, ThePostcodeColumnShowsSixDigitsWhole)
{
    // Locate also moves the table to the row found, so the Edit that follows changes Dr. Berger
    // and nobody else.
    ASSERT_TRUE(Adressen.Locate(QStringLiteral("Typ;Name"), QVariantList{Kunden, QStringLiteral("Dr. Berger")}, {}));
    Adressen.Edit();
    Adressen.FieldByName("PLZ").SetAsString(QStringLiteral("101000"));
    Adressen.Post();
    Show();
    const int Plz = Column(QStringLiteral("PLZ"));
    ASSERT_GE(Plz, 0);
    const QImage Image = ShownWith(Plz);
    RenderCheck::SaveForReview(Image, QStringLiteral("dlgsuchen_adressen_plz"));
    // Name order: Dr. Adler (current, in the selection's colours), then Dr. Berger.
    ASSERT_EQ(Grid().model()->data(Grid().model()->index(1, Plz)).toString(), QStringLiteral("101000"));
    const QRect Cell = CellRect(1, Plz);
    ASSERT_TRUE(Dialog.rect().contains(Cell));
    // The colour comes from the model, so the cell and the sample drawn alone are counted in the
    // same ink whatever the row's colours are.
    const QColor Ink = Grid().model()->data(Grid().model()->index(1, Plz), Qt::ForegroundRole).value<QColor>();
    const QImage Alone = TextInk::Alone(QStringLiteral("101000"), Grid().font(), Ink);
    EXPECT_EQ(RenderCheck::Count(Image, Cell, Ink), RenderCheck::Count(Alone, Alone.rect(), Ink));
}

}  // namespace
