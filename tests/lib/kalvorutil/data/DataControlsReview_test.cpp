// A form with the data-aware controls side by side, saved for a person to look at.
#include "lib/kalvorutil/data/Dateedit.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/RenderCheck.h"

#include <QTest>

namespace {

class DataControlsReview : public DataControlsFixture {};

TEST_F(DataControlsReview, AFormWithNavigatorsEditsAndAGridIsSavedForReview)
{
    QWidget Form;
    RenderCheck::Pin(Form);
    Form.resize(480, 330);
    auto* NavLeft = new T_DBNavigator(&Form);
    NavLeft->SetVisibleButtons({nbFirst, nbRW, nbPrior});
    NavLeft->SetBounds(8, 8, 77, 25);
    auto* NavRight = new T_DBNavigator(&Form);
    // NavLeft is asked to span 77 pixels from x 8 and NavRight starts at 84, so the two groups are
    // meant to look like one bar.
    NavRight->SetVisibleButtons({nbNext, nbFF, nbLast, nbInsert, nbDelete, nbPost});
    NavRight->SetBounds(84, 8, 212, 25);
    for (T_DBNavigator* N : {NavLeft, NavRight})
        N->SetDataSource(&Source);
    auto* Name = new T_DBEditButton(&Form);
    Name->setGeometry(8, 44, 160, 21);
    Name->SetDataSource(&Source);
    Name->SetDataField(QStringLiteral("Name"));
    auto* Gruppe = new T_DBComboBox(&Form);
    Gruppe->setGeometry(176, 44, 100, 21);
    // The list offers "1." to "10.", while Gruppe is null in every row of the fixture, so no entry
    // has a field value behind it.
    for (int N = 1; N <= 10; ++N)
        Gruppe->addItem(QStringLiteral("%1.").arg(N));
    Gruppe->SetDataSource(&Source);
    Gruppe->SetDataField(QStringLiteral("Gruppe"));
    auto* Datum = new TDateEdit(&Form);
    Datum->setGeometry(284, 44, 100, 21);
    Datum->SetDate(EncodeDate(2026, 12, 24));
    auto* Grid = new TDBGrid(&Form);
    Grid->setGeometry(8, 74, 464, 248);
    Grid->SetRowSelect(true);
    Grid->SetSelected({QStringLiteral("Nr\t5\tNummer\tT"), QStringLiteral("Name\t16\tBezeichnung\tF"),
                       QStringLiteral("Betrag\t9\tBetrag\tF"), QStringLiteral("Aktiv\t6\tAktiv\tF")});
    Grid->SetFooterVisible(true);
    Grid->SetColumnFooter(QStringLiteral("Name"), QStringLiteral("Gesamt"));
    // The footer takes fixed text and adds nothing up itself. The sum here was worked out from the
    // fixture: 1.5 * (1 + ... + 30) = 1.5 * 465 = 697.5.
    Grid->SetColumnFooter(QStringLiteral("Betrag"), QStringLiteral("697,50"));
    Grid->SetDataSource(&Source);
    // The row moves only after every control is bound, so the name and the grid's current row
    // checked below have to come from following the data set.
    Table->SetRecNo(3);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));

    const QImage Image = RenderCheck::Render(Form);
    const QString Path = RenderCheck::SaveForReview(Image, QStringLiteral("data_controls_form"));
    EXPECT_TRUE(QFile::exists(Path)) << Path.toStdString();
    // SetBounds asked for 212 pixels; the navigator settles on 208 for its six buttons.
    EXPECT_EQ(NavRight->width(), 208);
    EXPECT_EQ(Name->text(), QStringLiteral("Konto 3"));
    // Record numbers count from 1 and grid rows from 0, so record 3 is row 2.
    EXPECT_EQ(Grid->currentIndex().row(), 2);
}

}  // namespace
