// The standard-care check on a copy of the demonstration data folder: the
// delivered catalogue in "NeueGzsDb" against the working translations, which
// each case changes where it needs a difference. What the assignment writes
// is read back from the table file with Python's sqlite3.
#include "tests/programsupport/PlanFixture.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TfrmRvCheck.h"
#include "platform/engine/TDatabase.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class RvCheckTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Settings.DatenPfad = DataDir();
        // The catalogue delivers two rows without a default for "_KM"; the
        // second one always differs from the first working row of the code.
        // The cases start from a catalogue without that difference.
        TTable T;
        T.SetDatabaseName(QDir(DataDir()).filePath(S("NeueGzsDb")));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Export;Planung"), QVariantList{S("_KM"), S("VK")}, 0));
        T.Delete();
    }

    // Every working translation row as Python's sqlite3 reads the file.
    QString Uebersetzungen()
    {
        return QString::fromUtf8(RunPython(
            S("import sqlite3, sys\n"
              "c = sqlite3.connect(sys.argv[1])\n"
              "for r in c.execute('select Counter, Planung, Jumbo, Export, DSdefault, JumboCounterRef, AufPlanung "
              "from data order by Counter'):\n"
              "    print('|'.join(str(v) for v in r))\n"),
            {QDir(DataDir()).filePath(S("GZSTRANSLATE.DB"))}));
    }

    // Changes a field of the first working row with that export code; an
    // invalid value deletes the row.
    void Arbeitszeile(const char* Export, const char* Feld, const QVariant& Wert)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.SetIndexFieldNames(S("Export;DSdefault"));
        T.Open();
        ASSERT_TRUE(T.FindKey({S(Export)})) << Export;
        if (!Wert.isValid()) {
            T.Delete();
            return;
        }
        T.Edit();
        T.FieldByName(S(Feld)).SetValue(Wert);
        T.Post();
    }

    // Moves the check to the comparison row of the delivered code.
    void AufZeile(TfrmRvCheck& F, const char* Export)
    {
        TTable& TT = F.Pruefung.tblTT;
        ASSERT_TRUE(TT.Locate(S("sExport"), S(Export), 0)) << Export;
    }

    QStringList Status(const TfrmRvCheck& F) { return F.me->toPlainText().split(QLatin1Char('\n')); }
    QColor Schrift(const TfrmRvCheck& F) { return F.me->palette().color(QPalette::Text); }
    QString Feld(const TfrmRvCheck& F, const char* Name)
    {
        return F.Pruefung.tblTT.FieldByName(S(Name)).AsString();
    }
    // A colour of the comparison grid's current row.
    QColor Zeilenfarbe(TfrmRvCheck& F, int Rolle = Qt::ForegroundRole)
    {
        TDBGrid& G = *F.wwDBGrid2;
        const int Zeile = F.Pruefung.tblTT.VisiblePosition();
        return G.model()->data(G.model()->index(Zeile, 1), Rolle).value<QColor>();
    }
};

TEST_F(RvCheckTest, WithoutADifferenceTheCheckStandsBehindTheLastRowAndSaysNoError)
{
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    TTable& TT = F.Pruefung.tblTT;
    EXPECT_EQ(TT.RecordCount(), 31);   // the "_" rows the catalogue delivers, less the second "_KM"
    EXPECT_TRUE(TT.Eof());
    EXPECT_EQ(TT.RecNo(), TT.RecordCount());
    EXPECT_FALSE(F.sbNext->isEnabled());
    EXPECT_TRUE(F.sbPrev->isEnabled());
    EXPECT_EQ(Status(F), QStringList{S("Keinen Fehler festgestellt !")});
    EXPECT_EQ(Schrift(F), QColor(Qt::black));
    EXPECT_NE(Zeilenfarbe(F), QColor(Qt::red));
    // The picker stands on the row's own jumbo.
    EXPECT_EQ(F.Pruefung.tblJumbo.FieldByName(S("Counter")).AsInteger(), TT.FieldByName(S("oJC")).AsInteger());
}

TEST_F(RvCheckTest, ADeliveredCodeMissingInTheWorkingDataIsShownRed)
{
    Arbeitszeile("_T", nullptr, QVariant());
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    // The check opens on the first differing row, which is this one.
    EXPECT_EQ(Feld(F, "sExport"), S("_T"));
    EXPECT_EQ(Feld(F, "oBez"), S("RV-Kürzel nicht vorhanden"));
    EXPECT_TRUE(Feld(F, "oExport").isEmpty());
    EXPECT_EQ(Status(F), (QStringList{S("FEHLER"), S("Exportkürzel abweichend !"), S("Jumbo abweichend !")}));
    EXPECT_EQ(Schrift(F), QColor(Qt::red));
    // The differing row is the current one: white on red.
    EXPECT_EQ(Zeilenfarbe(F), QColor(Qt::white));
    EXPECT_EQ(Zeilenfarbe(F, Qt::BackgroundRole), QColor(Qt::red));
    // The picker offers the jumbos whose code begins with the delivered one.
    TTable& J = F.Pruefung.tblJumbo;
    ASSERT_FALSE(J.IsEmpty());
    for (J.First(); !J.Eof(); J.Next())
        EXPECT_TRUE(J.FieldByName(S("Planung")).AsString().startsWith(S("T"), Qt::CaseInsensitive));
    // It was the only difference: forward reaches the end, backward the beginning.
    F.sbNextClick();
    EXPECT_FALSE(F.sbNext->isEnabled());
    F.sbPrevClick();
    EXPECT_EQ(Feld(F, "sExport"), S("_T"));
    F.sbPrevClick();
    EXPECT_FALSE(F.sbPrev->isEnabled());
}

// A working row whose planning code differs says so; a differing jumbo
// for which the catalogue holds no jumbo of the delivered code asks the user
// to pick and assign one.
TEST_F(RvCheckTest, ADifferentPlanningCodeAndAJumboWithoutMatchesAreNamed)
{
    Arbeitszeile("_T", "Planung", S("XY"));
    {
        TfrmRvCheck F(nullptr, DataDir());
        ASSERT_TRUE(F.ErsteAktivierung());
        EXPECT_EQ(Feld(F, "sExport"), S("_T"));
        EXPECT_EQ(Status(F), (QStringList{S("FEHLER"), S("Planungskürzel abweichend !")}));
        EXPECT_EQ(Schrift(F), QColor(Qt::red));
        EXPECT_FALSE(F.Pruefung.tblJumbo.IsEmpty());
    }
    Arbeitszeile("_T", "Planung", QVariant());
    {
        TTable J;
        J.SetDatabaseName(S("VozevaRaved"));
        J.SetTableName(S("GZSJUMBO.DB"));
        J.Open();
        for (J.First(); !J.Eof();)
            if (J.FieldByName(S("Planung")).AsString().startsWith(S("T"), Qt::CaseInsensitive))
                J.Delete();
            else
                J.Next();
    }
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    ASSERT_EQ(Feld(F, "sExport"), S("_T"));
    EXPECT_EQ(Status(F), (QStringList{S("FEHLER"), S("Exportkürzel abweichend !"), S("Jumbo abweichend !"),
                                      S("Keine passenden Jumbos für diese RV gefunden !"),
                                      S("Bitte einen Jumbo für :"), Feld(F, "sBez"),
                                      S("auswählen und dieser RV zuordnen !")}));
    // The picker offers every jumbo then.
    EXPECT_FALSE(F.Pruefung.tblJumbo.IsEmpty());
}

TEST_F(RvCheckTest, AssigningAJumboWritesTheTranslationRowAndTheRowAgrees)
{
    Arbeitszeile("_K", "JumboCounterRef", 99999);
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    AufZeile(F, "_K");
    EXPECT_EQ(Feld(F, "oBez"), S("RV-Jumbo nicht vorhanden"));
    // The codes agree, only the description differs.
    EXPECT_EQ(Status(F), (QStringList{S("FEHLER"), S("Jumbo-Bezeichnung abweichend !")}));
    const QString oTC = Feld(F, "oTC");

    TTable& J = F.Pruefung.tblJumbo;
    ASSERT_TRUE(J.Locate(S("Counter"), 101, 0));
    F.SpeedButton1Click();

    EXPECT_FALSE(RowDiffers(F.Pruefung.tblTT));
    EXPECT_EQ(Status(F), QStringList{S("Keinen Fehler festgestellt !")});
    EXPECT_EQ(Schrift(F), QColor(Qt::black));
    EXPECT_EQ(Feld(F, "oTC"), oTC);
    EXPECT_EQ(F.Pruefung.tblTranslate.IndexFieldNames(), S("Export;DSdefault"));
    EXPECT_TRUE(Uebersetzungen().contains(oTC + S("|K|K|_K|1|101|1\n"))) << Uebersetzungen().toStdString();
}

TEST_F(RvCheckTest, AssigningToAMissingCodeAppendsItsTranslationRow)
{
    Arbeitszeile("_T", nullptr, QVariant());
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    ASSERT_EQ(Feld(F, "sExport"), S("_T"));
    ASSERT_TRUE(F.Pruefung.tblJumbo.Locate(S("Counter"), 301, 0));
    F.SpeedButton1Click();
    EXPECT_FALSE(RowDiffers(F.Pruefung.tblTT));
    EXPECT_TRUE(Uebersetzungen().contains(Feld(F, "oTC") + S("|T|T|_T|1|301|1\n"))) << Uebersetzungen().toStdString();
}

TEST_F(RvCheckTest, AnEmptyJumboPickerAssignsNothing)
{
    {
        TTable J;
        J.SetDatabaseName(S("VozevaRaved"));
        J.SetTableName(S("GZSJUMBO.DB"));
        J.Open();
        while (!J.IsEmpty())
            J.Delete();
    }
    const QString Vorher = Uebersetzungen();
    TfrmRvCheck F(nullptr, DataDir());
    ASSERT_TRUE(F.ErsteAktivierung());
    ASSERT_TRUE(F.Pruefung.tblJumbo.IsEmpty());
    EXPECT_EQ(Feld(F, "oBez"), S("RV-Jumbo nicht vorhanden"));
    F.SpeedButton1Click();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Uebersetzungen(), Vorher);
    EXPECT_TRUE(RowDiffers(F.Pruefung.tblTT));
}

struct FuellFehler {
    const char* Name;
    void (*Stoeren)(const QString& Daten);
    const char* Meldung;
};

// The fixture's own SetParam rules out a parameterised test: one body, one test per case.
class RvCheckFuellFehler : public RvCheckTest {
protected:
    void Pruefen(const FuellFehler& C);
};

void RvCheckFuellFehler::Pruefen(const FuellFehler& C)
{
    C.Stoeren(DataDir());
    const bool Uebersetzung = QFile::exists(QDir(DataDir()).filePath(S("GZSTRANSLATE.DB")));
    const QString Vorher = Uebersetzung ? Uebersetzungen() : QString();
    TfrmRvCheck F(nullptr, DataDir());
    F.show();
    EXPECT_FALSE(F.ErsteAktivierung());
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{S(C.Meldung)});
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(F.isVisible());
    if (Uebersetzung) {
        EXPECT_EQ(Uebersetzungen(), Vorher);
    }
}

const FuellFehler DreiFehler[] = {
        FuellFehler{"NoDeliveredCatalogue",
                    [](const QString& Daten) { QDir(QDir(Daten).filePath(S("NeueGzsDb"))).removeRecursively(); },
                    "Fehler beim Öffnen der Support-Daten !"},
        FuellFehler{"NoWorkingTranslations",
                    [](const QString&) {
                        TTable T;
                        T.SetDatabaseName(S("Daruze"));
                        T.SetTableName(S("GZSTRANSLATE.DB"));
                        T.DeleteTable();
                    },
                    "Fehler beim Öffnen der Original-Daten !"},
        // The delivered translations lack their planning code: the table opens
        // with its index and range, reading a row fails.
        FuellFehler{"UnreadableDeliveredTranslations",
                    [](const QString& Daten) {
                        TTable T;
                        T.SetDatabaseName(QDir(Daten).filePath(S("NeueGzsDb")));
                        T.SetTableName(S("GZSTRANSLATE.DB"));
                        T.DeleteTable();
                        T.FieldDefs.Add(S("Counter"), ftAutoInc);
                        T.FieldDefs.Add(S("Export"), ftString, 6);
                        T.FieldDefs.Add(S("DSdefault"), ftInteger);
                        T.IndexDefs.Add(QString(), S("Counter"), ixPrimary);
                        T.IndexDefs.Add(S(".Export"), S("Export;DSdefault"), 0);
                        T.CreateTable();
                        T.Open();
                        T.AppendRecord({QVariant(), S("_K"), 1});
                    },
                    "Fehler beim Lesen der Daten !"}};

TEST_F(RvCheckFuellFehler, AMissingDeliveredCatalogueEndsTheWindowAndWritesNothing)
{
    Pruefen(DreiFehler[0]);
}

TEST_F(RvCheckFuellFehler, AMissingWorkingTableEndsTheWindowAndWritesNothing)
{
    Pruefen(DreiFehler[1]);
}

TEST_F(RvCheckFuellFehler, AReadErrorEndsTheWindowAndWritesNothing)
{
    Pruefen(DreiFehler[2]);
}

TEST_F(RvCheckTest, RowDiffersComparesTheFourPairsAndNothingElse)
{
    const std::pair<const char*, bool> Faelle[] = {{"", false},       {"sExport", true}, {"sPlanung", true},
                                                   {"sJumbo", true}, {"sBez", true},    {"sJC", false}};
    for (const auto& [Feld, Erwartet] : Faelle) {
        SCOPED_TRACE(Feld);
        TTempTable T;
        T.SetDatabaseName(S("DuzozeZevu"));
        T.SetTableName(S("RowDiffers.DB"));
        for (const char* F : {"sExport", "oExport", "sPlanung", "oPlanung", "sJumbo", "oJumbo", "sBez", "oBez"})
            T.AddDataField(S(F), ftString, 40);
        T.AddDataField(S("sJC"), ftInteger);
        T.Open();
        T.Append();
        for (const char* F : {"sExport", "oExport", "sPlanung", "oPlanung", "sJumbo", "oJumbo", "sBez", "oBez"})
            T.FieldByName(S(F)).SetAsString(S("x"));
        if (S(Feld) == S("sJC"))
            T.FieldByName(S(Feld)).SetAsInteger(7);
        else if (*Feld)
            T.FieldByName(S(Feld)).SetAsString(S("y"));
        T.Post();
        EXPECT_EQ(RowDiffers(T), Erwartet);
    }
}

}  // namespace
