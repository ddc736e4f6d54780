// The price mirror over a stand-in plan screen: one row per booking, level and
// laboratory, placement over the positions grid or at the stored bounds,
// hiding instead of closing, the plan screen's close, and the settings file
// as another program reads it.
#include "tests/costing/BelegFixture.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "plan/PlanCursor.h"
#include "costing/Preisspiegel.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test drives the mirror the way the plan screen does: Plan is the parent window, Gitter the
// positions grid, and a row goes in through Klick. The form itself lives in the global
// frmPreisspiegel, so every test has to leave that pointer null for the next one.
class PreisspiegelTest : public BelegTest {
protected:
    void SetUp() override
    {
        BelegTest::SetUp();
        Plan = std::make_unique<QWidget>();
        Plan->setGeometry(100, 50, 900, 650);
        // The grid lies on a panel of the screen, so its position converts twice.
        auto* Panel = new QWidget(Plan.get());
        Panel->setGeometry(20, 300, 860, 330);
        Gitter = new QWidget(Panel);
        // Position inside Plan is panel offset plus grid offset: 20 + 10 = 30 and 300 + 40 = 340,
        // which gives the rectangle UeberGitter returns. Change one of these geometries and that
        // constant has to follow.
        Gitter->setGeometry(10, 40, 500, 200);
        Plan->show();
        // Freeing the mirror stores its bounds, and stored bounds win over the grid. Without this
        // removal a test would inherit the place where the previous one left the form.
        QFile::remove(IniFileName(2));
    }
    void TearDown() override
    {
        // The mirror is a child of Plan, so it is released and really destroyed before Plan goes.
        // The base fixture is torn down last because the mirror and Plan were built on top of it.
        PreisspiegelFreigeben();
        // No event loop runs between tests, so deferred deletions have to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Plan.reset();
        BelegTest::TearDown();
    }
    // Every row shares booking 5 and level 2, so the laboratory number alone decides whether a
    // click adds a row or replaces one. The sums agree with each other: Labor is Leistung + 10
    // material, and Patient is Labor + 300 - 196, so Leistung 150 gives Labor 160 and Patient 264.
    static TPreisZeile Reihe(const char* LaborNr, double Leistung)
    {
        TPreisZeile Z;
        Z.Buchung = 5;
        Z.Planung = 2;
        Z.LaborNr = QLatin1String(LaborNr);
        Z.LaborName = QStringLiteral("Labor ") + Z.LaborNr;
        Z.Arbeitsart = QStringLiteral("Brücke");
        Z.KoTrLabor = QStringLiteral("Kasse");
        Z.KoTrPraxis = QStringLiteral("Privat");
        Z.Leistung = Leistung;
        Z.Material = 10;
        Z.Labor = Leistung + 10;
        Z.Praxis = 300;
        Z.Kasse = -196;
        Z.Patient = Leistung + 114;
        return Z;
    }
    void Klick(const TPreisZeile& Z) { btnPreisspiegelClick(Plan.get(), Gitter, Z); }
    // The grid's rectangle in the plan screen's client coordinates.
    QRect UeberGitter() const { return QRect(30, 340, 500, 200); }
    // Ends the mirror in the middle of a test. The next Klick must then build a new form, which
    // can know the old bounds and columns only from the settings file.
    static void Freigeben()
    {
        PreisspiegelFreigeben();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QWidget> Plan;
    // Not owned here: Gitter belongs to its panel and through it to Plan, so it dangles once Plan
    // is reset.
    QWidget* Gitter = nullptr;
};

TEST_F(PreisspiegelTest, OneRowPerBookingLevelAndLaboratoryWithTheNewerSums)
{
    ASSERT_EQ(frmPreisspiegel, nullptr);
    Klick(Reihe("1", 100));
    TfrmPreisspiegel* F = frmPreisspiegel;
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Preisspiegel"));
    EXPECT_TRUE(F->isVisible());
    EXPECT_FALSE(F->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(F->parentWidget(), Plan.get());
    // Same booking, level and laboratory as the first click, so the existing row takes the new
    // sums and the count stays at 1.
    Klick(Reihe("1", 150));
    EXPECT_EQ(frmPreisspiegel, F) << "created once";
    EXPECT_EQ(F->tPrSp1.RecordCount(), 1);
    // FindKey also moves the table to the found row, which the field checks below read from.
    ASSERT_TRUE(F->tPrSp1.FindKey({5, 2, QStringLiteral("1")}));
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Leistung")).AsFloat(), 150);
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Patient")).AsFloat(), 264);
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Leistung")).DisplayText(), QStringLiteral("150,00"));
    Klick(Reihe("2", 120));
    EXPECT_EQ(F->tPrSp1.RecordCount(), 2);
    EXPECT_EQ(F->grdSpiegel->Model().rowCount(), 2);

    F->mnuDelVezIrudu();
    EXPECT_EQ(F->tPrSp1.RecordCount(), 1);
    F->mnuDelAllClick();
    EXPECT_EQ(F->tPrSp1.RecordCount(), 0);
    // Deleting all rows empties the table but must leave it open.
    EXPECT_TRUE(F->tPrSp1.Active());
    ExpectNothingAsked();
}

// The mirror's menu opens on a right-click into its rows, and each entry
// chosen there does its own work: one row, every row, the standard place.
TEST_F(PreisspiegelTest, TheRightClickMenuDeletesOneRowOrAllAndPutsTheMirrorBack)
{
    Klick(Reihe("1", 100));
    Klick(Reihe("2", 120));
    TfrmPreisspiegel* F = frmPreisspiegel;
    ASSERT_NE(F, nullptr);
    const QRect Verschoben(200, 60, 420, 180);
    // setGeometry on a window takes screen coordinates while Grenzen answers in Plan's client
    // coordinates, hence the mapping of the corner.
    F->setGeometry(QRect(Plan->mapToGlobal(Verschoben.topLeft()), Verschoben.size()));
    // Opens the menu with a real context event on the grid's viewport, where clicks into the rows
    // arrive, then picks an entry by its mnemonic key. A failed ASSERT inside leaves only this
    // lambda, not the whole test.
    auto Menue = [F](Qt::Key Taste) {
        QWidget* Zeilen = F->grdSpiegel->viewport();
        const QPoint P(5, 5);
        QContextMenuEvent E(QContextMenuEvent::Mouse, P, Zeilen->mapToGlobal(P));
        QCoreApplication::sendEvent(Zeilen, &E);
        ASSERT_TRUE(F->mnuSpiegel->isVisible());
        QTest::keyClick(F->mnuSpiegel, Taste);
        QCoreApplication::processEvents();
        EXPECT_FALSE(F->mnuSpiegel->isVisible());
    };
    Menue(Qt::Key_S);
    EXPECT_EQ(F->Grenzen(), UeberGitter());
    // Going back to the standard place must not touch the rows.
    EXPECT_EQ(F->tPrSp1.RecordCount(), 2);
    Menue(Qt::Key_E);
    EXPECT_EQ(F->tPrSp1.RecordCount(), 1);
    Klick(Reihe("2", 120));
    Menue(Qt::Key_K);
    EXPECT_EQ(F->tPrSp1.RecordCount(), 0);
    ExpectNothingAsked();
}

// What the plan screen hands over: the booking, its level and laboratory, the
// header's texts and the plan sums (statutory + private laboratory amount).
TEST_F(PreisspiegelTest, RowOfTheShownBookingComesFromBookingHeaderAndPlanSums)
{
    TTempTable& Su = Session->TtblSummen;
    if (!Su.Active())
        Su.Open();
    // Reuses the record if there is one, so the table does not gain a second set of sums.
    if (Su.IsEmpty())
        Su.Append();
    else
        Su.Edit();
    // Labor has to come from LaborGesamt: services and material would add up to only 500 + 45 =
    // 545, not 610. The distinct values also expose two fields that were swapped.
    const std::pair<const char*, double> Summen[] = {{"LaborKasse", 400.10}, {"LaborPrivat", 99.90},
                                                      {"LaborMat", 45.00},   {"LaborGesamt", 610.00},
                                                      {"PraxisGesamt", 320.00}, {"Festzuschuss", -196.00},
                                                      {"PatAnteil", 734.00}};
    for (const auto& [Feld, Wert] : Summen)
        Su.FieldByName(QLatin1String(Feld)).SetAsFloat(Wert);
    Su.Post();
    // The expected laboratory name is the text shown in the header, so it is set there and not in
    // a table.
    Session->Anzeige.luLabor.Caption = QStringLiteral("Dentallabor Demo");
    const TPreisZeile Z = PreisZeileLesen(*Session);
    EXPECT_EQ(Z.Buchung, Buchung);
    EXPECT_EQ(Z.Planung, Session->AktuelleEbene());
    EXPECT_EQ(Z.LaborNr, Session->tblBuchungLaborNr().AsString());
    EXPECT_EQ(Z.LaborName, QStringLiteral("Dentallabor Demo"));
    EXPECT_EQ(Z.Arbeitsart, QStringLiteral("Brücke"));
    // 400.10 + 99.90, compared with a tolerance because these amounts have no exact binary form.
    EXPECT_NEAR(Z.Leistung, 500.00, 1e-9);
    const std::pair<double, double> Werte[] = {{Z.Material, 45.00}, {Z.Labor, 610.00}, {Z.Praxis, 320.00},
                                                {Z.Kasse, -196.00}, {Z.Patient, 734.00}};
    for (const auto& [Ist, Soll] : Werte)
        EXPECT_NEAR(Ist, Soll, 1e-9);
}

// The laboratory's and the practice's cost bearer are named from their own
// catalogues, each by its own field: number 3 is "Sonstige Kostenträger" in
// the laboratory's and "Selbstzahler" in the practice's.
TEST_F(PreisspiegelTest, TheTwoCostBearersAreNamedFromTheirOwnCatalogues)
{
    ASSERT_NE(GzsDB, nullptr);
    for (TTable* T : {&GzsDB->tblKoTr, &GzsDB->tblKoTrPraxis})
        if (!T->Active())
            T->Open();
    // Both catalogues are put on a known record whose Counter is remembered. PreisZeileLesen looks
    // names up in these shared tables and must leave them standing where they were.
    GzsDB->tblKoTr.First();
    GzsDB->tblKoTrPraxis.First();
    const QVariant LaborVorher = GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).Value();
    const QVariant PraxisVorher = GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).Value();
    TTable& B = Session->tblBuchung;
    if (!InBearbeitung(B))
        B.Edit();
    // Different numbers in the two fields, 3 and 2, show up a lookup that reads the wrong booking
    // field. Equal numbers could not.
    B.FieldByName(QStringLiteral("KoTr")).SetAsInteger(3);
    B.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(2);
    B.Post();

    const TPreisZeile Z = PreisZeileLesen(*Session);
    EXPECT_EQ(Z.KoTrLabor, QStringLiteral("Sonstige Kostenträger"));
    EXPECT_EQ(Z.KoTrPraxis, QStringLiteral("Privat"));
    EXPECT_EQ(GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).Value(), LaborVorher);
    EXPECT_EQ(GzsDB->tblKoTrPraxis.FieldByName(QStringLiteral("Counter")).Value(), PraxisVorher);

    // Both on 3: each catalogue's own name.
    B.Edit();
    // With 3 in both fields only the catalogue can make the names differ, so this catches a lookup
    // that uses one catalogue for both.
    B.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(3);
    B.Post();
    const TPreisZeile Z3 = PreisZeileLesen(*Session);
    EXPECT_EQ(Z3.KoTrLabor, QStringLiteral("Sonstige Kostenträger"));
    EXPECT_EQ(Z3.KoTrPraxis, QStringLiteral("Selbstzahler"));
}

TEST_F(PreisspiegelTest, EscapeAndTheCloseButtonOnlyHideAndThePlanCloseFreesIt)
{
    Klick(Reihe("1", 100));
    // QPointer turns null when the form is destroyed, which lets the test tell a hidden form from
    // a freed one.
    QPointer<TfrmPreisspiegel> F = frmPreisspiegel;
    QTest::keyClick(F->grdSpiegel, Qt::Key_Escape);
    EXPECT_FALSE(F->isVisible());
    F->show();
    // close() returns false when the form refuses the close event, so the window is hidden without
    // being accepted as closed.
    EXPECT_FALSE(F->close()) << "the close button hides";
    // Had closing scheduled a deletion, it would happen here and the next assertion would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(F);
    EXPECT_FALSE(F->isVisible());
    EXPECT_EQ(frmPreisspiegel, F.data());
    Klick(Reihe("2", 100));
    EXPECT_TRUE(F->isVisible());
    EXPECT_EQ(F->tPrSp1.RecordCount(), 2) << "the rows stay while hidden";

    // The plan screen's close.
    Session->FormClose(wsNormal, 0, 0, 800, 600);
    // The global pointer must be null at once, before the deferred deletion is delivered, so that
    // a later click cannot reach a dying form.
    EXPECT_EQ(frmPreisspiegel, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
    ExpectNothingAsked();
}

TEST_F(PreisspiegelTest, StoredBoundsWinAndStandardPositionLaysItOverTheGridAgain)
{
    // No stored bounds: exactly over the grid.
    Klick(Reihe("1", 100));
    EXPECT_EQ(frmPreisspiegel->Grenzen(), UeberGitter());
    // Lies wholly inside Plan's 900 by 650 area (right edge 620, bottom edge 240), so it counts as
    // usable when it is read back.
    const QRect Verschoben(200, 60, 420, 180);
    frmPreisspiegel->setGeometry(QRect(Plan->mapToGlobal(Verschoben.topLeft()), Verschoben.size()));
    EXPECT_EQ(frmPreisspiegel->Grenzen(), Verschoben);
    Freigeben();

    Klick(Reihe("1", 100));
    EXPECT_EQ(frmPreisspiegel->Grenzen(), Verschoben) << "where it was last closed";
    frmPreisspiegel->mnuStdPos->trigger();
    EXPECT_EQ(frmPreisspiegel->Grenzen(), UeberGitter());
    Freigeben();

    // Bounds wholly outside the plan screen (a monitor since removed) count as none.
    {
        // The block ends the settings object's life before the next Klick makes the mirror read
        // the same file.
        TIniFile Ini(IniFileName(2));
        // Only the corner is overwritten; width and height stay as the last Freigeben stored them.
        // Left 5000 is far beyond Plan's width of 900, so the rectangle cannot touch the plan
        // screen.
        Ini.WriteInteger(QStringLiteral("SPIEGEL"), QStringLiteral("Left"), 5000);
        Ini.WriteInteger(QStringLiteral("SPIEGEL"), QStringLiteral("Top"), 3000);
    }
    Klick(Reihe("1", 100));
    EXPECT_EQ(frmPreisspiegel->Grenzen(), UeberGitter());
}

TEST_F(PreisspiegelTest, SettingsFileKeepsBoundsAndColumnsWithTabsWrittenAsTilde)
{
    Klick(Reihe("1", 100));
    // Each column is one string of tab-separated parts: field name, width, title and a flag.
    const QStringList Spalten = {QStringLiteral("Labor\t9\tLab.-G.\tF"), QStringLiteral("LaborName\t20\tLabor\tF"),
                                 QStringLiteral("Patient\t8\tP.-Ant.\tF")};
    frmPreisspiegel->grdSpiegel->SetSelected(Spalten);
    // Taken before Freigeben, since the form is gone by the time the file is compared.
    const QRect Grenzen = frmPreisspiegel->Grenzen();
    Freigeben();

    // An independent parser reads the file as cp1252 with interpolation off and key case kept. It
    // prints the bounds, the column count and then each column with whether it still contains a
    // tab.
    const QByteArray Aus = RunPython(QStringLiteral(R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str
with open(sys.argv[1], encoding='cp1252') as f:
    c.read_file(f)
s = c['SPIEGEL']
print(s['Left'], s['Top'], s['Width'], s['Height'])
g = c['SPIEGELGRID']
print(g['ANZ'])
for i in range(int(g['ANZ'])):
    v = g['F%02d' % i]
    print(v, '\t' in v)
)"),
                                     {IniFileName(2)});
    const QStringList Zeilen = QString::fromUtf8(Aus).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line of bounds, one with the count and three columns.
    ASSERT_EQ(Zeilen.size(), 5);
    EXPECT_EQ(Zeilen[0], QStringLiteral("%1 %2 %3 %4")
                             .arg(Grenzen.left())
                             .arg(Grenzen.top())
                             .arg(Grenzen.width())
                             .arg(Grenzen.height()));
    EXPECT_EQ(Zeilen[1], QStringLiteral("3"));
    // The trailing False is the script's answer that no raw tab is left in the value.
    EXPECT_EQ(Zeilen[2], QStringLiteral("Labor~9~Lab.-G.~F False"));
    EXPECT_EQ(Zeilen[3], QStringLiteral("LaborName~20~Labor~F False"));

    Klick(Reihe("1", 100));
    // Reading turns the tildes back into tabs, so the new form's columns equal the list set
    // before.
    EXPECT_EQ(frmPreisspiegel->grdSpiegel->Selected(), Spalten);
    EXPECT_EQ(frmPreisspiegel->Grenzen(), Grenzen);
}

// Writes a picture beside the test program for a person to look at. Only the saving is checked,
// not what the image shows.
TEST_F(PreisspiegelTest, MirrorWithTwoRowsIsSavedForReview)
{
    Klick(Reihe("1", 812.45));
    Klick(Reihe("2", 760.10));
    const QString Ordner = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("costing_screens"));
    QDir().mkpath(Ordner);
    EXPECT_TRUE(frmPreisspiegel->grab().save(Ordner + QStringLiteral("/preisspiegel.png")));
}

}  // namespace
