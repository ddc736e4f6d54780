// The plan session made without a form on the demonstration data: its
// cursors, which of them the creation opens, the tooth slot table, and a
// creation that fails on a missing table.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TabellenFehler.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Compares a newly created plan session with a constant table of expectations: each data set is
// looked up by name, and its database, file, index, master link and open state are read back. The
// tests that need a session open the host first, then either take one from CreateSession or, where
// creation has to throw, build a RecordingSession and call Erstellen themselves. The last test
// needs no session; it lets DatenordnerErgaenzen fill one folder from another inside the fixture's
// tree and compares file contents.
struct CursorCase {
    // The key for FindDataSet, so it has to be unique among the rows; a repeated name would let
    // the size comparison pass while some data set goes unchecked.
    const char* Name;
    const char* Database;
    // Compared letter for letter, which is why one file appears in several spellings, such as
    // GZSPlanung.db and GZSPLANUNG.DB. Open tables in DuzozeZevu are the exception, as their name
    // is only checked by its beginning.
    const char* Table;
    const char* Index;
    const char* Master;        // the master data set, "" for none
    // Paired by position with the leading fields of Index. For tblPhoto1, Buchungs-Nr meets
    // Buchungs-Nr and Photo1 meets Bild-Nr, so the cursor shows the one picture its booking names.
    // Fewer fields than the index has are allowed: tblTmpPlanWahl links by its first index field
    // alone.
    const char* MasterFields;
    bool Open;                 // after creation
};

// The plan screen's table of data sets.
const CursorCase Cursors[] = {
    {"tblBuchung", "Daruze", "BUCHUNG.DB", "Buchungs-Nr", "", "", true},
    {"tblPlanung", "Daruze", "GZSPlanung.db", "Buchung;PlanungNr;Zahn;Planung;Jumbo", "tblBuchung", "Buchungs-Nr;PlanungNr", true},
    {"tblJumbo", "VozevaRaved", "GZSJumbo.DB", "JumSym", "tblJumSym", "Counter", true},
    {"tblJumSym", "VozevaRaved", "GZSJumSym.DB", "Counter", "", "", true},
    {"tblTPos", "DuzozeZevu", "tPos.DB", "Liste;Nummer;KoTr", "", "", false},
    {"tblTmpJumbo", "VozevaRaved", "GZSJumbo.DB", "Counter", "", "", true},
    {"tblTmpJumZeil", "VozevaRaved", "GZSJumZeil.DB", "Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer", "tblTmpJumbo", "Counter;KoTr;TeleskopPrivat", false},
    {"tblGzsMaterial", "Daruze", "GZSMaterial.db", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer", "", "", false},
    {"tblGrNot", "Daruze", "GZSGrNot.DB", "Gruppe;GruppeNot;Flag;NotFlag", "", "", true},
    {"tblPlanSuch", "Daruze", "GZSPlanung.DB", "Buchung;PlanungNr;Zahn;Gruppe", "", "", true},
    {"tblGruSuch", "Daruze", "GZSGruppe.DB", "Counter", "", "", true},
    {"tblLegende", "Daruze", "GZSLegende.db", "Buchung;PlanungNr;Planung", "", "", true},
    {"tblPhoto1", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "tblBuchung", "Buchungs-Nr;Photo1", true},
    {"tblPhoto2", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "tblBuchung", "Buchungs-Nr;Photo2", true},
    {"tblTypisch", "Daruze", "BUCHUNG.DB", "Buchungs-Nr", "", "", true},
    {"tblTypPhoto1", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "", "", true},
    {"tblPlanWahl", "Daruze", "GZSPlanWahl.db", "Buchung;PlanungNr", "tblBuchung", "Buchungs-Nr;PlanungNr", false},
    {"tblTmpPlanWahl", "Daruze", "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer", "tblBuchung", "Buchungs-Nr", false},
    {"tblTypPlanung", "Daruze", "GZSPLANUNG.DB", "Buchung", "tblTypisch", "Buchungs-Nr", false},
    {"tblTypPlanWahl", "Daruze", "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer", "tblTypisch", "Buchungs-Nr", false},
    {"tblSymbole", "Daruze", "GZSSYMBOLE.DB", "JumSym;Zahn", "", "", true},
    {"tblTPhoto", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "", "", false},
    {"tblJumSymZK", "VozevaRaved", "GZSJumSym.DB", "Planung", "", "", true},
    {"tblZahnkreuz", "Daruze", "GZSKreuz.DB", "Buchung;PlanungNr", "tblBuchung", "Buchungs-Nr;PlanungNr", true},
    {"tblBefundZK", "Daruze", "GZSTRANSLATE.DB", "Export;AufBefund", "", "", true},
    {"tblPlanWahlSuch", "Daruze", "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer", "", "", false},
    {"tblLegendeSuch", "Daruze", "GZSLegende.db", "Buchung;PlanungNr;Planung", "", "", false},
    {"tblMaterialSuch", "Daruze", "GZSMaterial.db", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer", "", "", false},
    {"tblPhotoSuch", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "", "", false},
    {"tblBuchSuch", "Daruze", "BUCHUNG.DB", "Buchungs-Nr", "", "", false},
    {"tblZKSuch", "Daruze", "GZSKreuz.DB", "Buchung;PlanungNr", "", "", false},
    {"tblPlanungOK", "Daruze", "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Planung;Jumbo", "", "", true},
    {"tblPlanungUK", "Daruze", "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Planung;Jumbo", "", "", true},
    {"tblKassAnt", "Daruze", "KassAnt", "Kassenzuschuss", "", "", true},
    {"TtblSummen", "DuzozeZevu", "tSu.DB", "", "", "", true},
    {"tblPraxis", "Daruze", "Praxis", "Punktwert", "", "", true},
    {"tblPhoto3", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "tblBuchung", "Buchungs-Nr;Photo3", true},
    {"tblPhoto4", "Daruze", "PHOTOS.DB", "Buchungs-Nr;Bild-Nr", "tblBuchung", "Buchungs-Nr;Photo4", true},
    {"tblMaske", "Daruze", "Gzsmaske.DB", "JumSymb;ZahnNr", "", "", true},
    {"tblZahnkreuzVL", "Daruze", "ZKVL.ZKZ", "", "", "", false},
    {"tblTZaPos", "DuzozeZevu", "tZaPos.db", "PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter", "", "", false},
    {"tblZaPlanWahl", "Daruze", "ZaGZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer", "tblBuchung", "Buchungs-Nr;PlanungNr", false},
    {"tblKassen", "Daruze", "ADRESSEN.DB", "Typ;Nummer", "", "", true},
    {"tblZaGZSKoTr", "Daruze", "ZAGZSKOTR.DB", "", "", "", true},
    {"tblGZSbZeilen", "Daruze", "GZSBZEILEN.DB", "RefNummer;Zeile", "", "", false},
    {"tblSpanne", "Daruze", "GZSSPANNE.DB", "Gruppe", "", "", false},
    {"tblGzsZaZeilen", "Daruze", "GZSZAZEILEN.DB", "RefNummer;PlanungNr;Sort;Kenner;Zeile", "", "", false},
    {"tblBilder", "Daruze", "GZSBILDER.DB", "Buchung;PlanungNr", "", "", false},
    {"tblSuchBilder", "Daruze", "GZSBILDER.DB", "Buchung;PlanungNr", "", "", false},
    {"tblTranslate", "Daruze", "GZSTRANSLATE.DB", "Export;DSdefault", "", "", false},
    {"tblPatient", "Daruze", "PATIENT.DB", "PatNummer", "", "", false},
    {"tblAdressen", "Daruze", "ADRESSEN.DB", "Typ;Nummer", "", "", false},
    {"tblTLabor", "DuzozeZevu", "tLabor", "", "", "", true},
    {"tblPZeilen", "Daruze", "GZSPZEILEN.DB", "BuchungNr;PlanungNr;Liste;Nummer", "", "", false},
    {"tblPNeueZeilen", "Daruze", "GZSPZEILEN.DB", "", "", "", false},
    {"tblBuchZus", "Daruze", "BUCHZUS.DB", "Buchungs-Nr;PlanungNr", "", "", true},
    {"tblNeueBuchZus", "Daruze", "BUCHZUS.DB", "Buchungs-Nr;PlanungNr", "", "", false},
    {"tblJumboRef", "Daruze", "GZSJUMBOREF.DB", "Jumbo", "", "", false},
    {"tblBEMAREF", "Daruze", "GZSBEMAREF.DB", "", "", "", false},
    {"tblSuchJumbo", "VozevaRaved", "GZSJumbo.DB", "Counter", "", "", false},
    {"tblPRV", "Daruze", "GZSRVPOS.DB", "Referenz;PlanungNr;RVNummer", "", "", false},
    {"tblRV", "Daruze", "GZSRV.DB", "Nummer", "", "", false},
    {"tblBehandler", "Daruze", "BEHANDLER.DB", "NummerBehandler", "", "", true},
    {"tblBefund", "Daruze", "GZSBEFUND.DB", "Planung", "", "", false},
    {"tblZKSuchJumbo", "VozevaRaved", "GZSJUMBO.DB", "JumSym;Kostentraeger;KdNum", "", "", false},
    {"tblPlanSuch1", "Daruze", "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Export", "", "", false},
    {"tblArtNot", "Daruze", "GZSARTNOT.DB", "Liste;Nummer", "", "", false},
    {"tblExport", "Daruze", "GZSEXPORT.DB", "Symbol", "", "", false},
};

}  // namespace

// The size check catches a data set that has no row here, and the loop catches a row that has no
// data set. Whoever adds, removes or relinks a cursor in the session has to change the table above
// with it.
TEST_F(PlanSessionTest, ASessionWithoutFormHasEveryCursorOfThePlanScreenOpenedAsCreationLeavesIt)
{
    OpenHost();
    TPlanSitzung& S = CreateSession();
    EXPECT_EQ(S.DataSets().size(), std::size(Cursors));
    for (const CursorCase& C : Cursors) {
        SCOPED_TRACE(C.Name);
        // The cast yields null both for an unknown name and for a data set that is not a TTable.
        // The fatal assertion after it ends the test before the pointer is used.
        auto* Table = dynamic_cast<TTable*>(S.FindDataSet(QLatin1String(C.Name)));
        ASSERT_NE(Table, nullptr);
        EXPECT_EQ(Table->DatabaseName(), QLatin1String(C.Database));
        // An open temporary table carries the unique name its creation gave it.
        const QString Base = QString::fromLatin1(C.Table).section(QLatin1Char('.'), 0, 0);
        // TtblSummen is open and listed as tSu.DB, so its name must begin with XTMPtSu_. A name
        // without a dot, such as tLabor, is its own base. The closed tblTPos still carries plain
        // tPos.DB.
        if (Table->Active() && Table->DatabaseName() == QLatin1String("DuzozeZevu"))
            EXPECT_TRUE(Table->TableName().startsWith(QStringLiteral("XTMP") + Base + QLatin1Char('_')))
                << Table->TableName().toStdString();
        else
            EXPECT_EQ(Table->TableName(), QLatin1String(C.Table));
        EXPECT_EQ(Table->IndexFieldNames(), QLatin1String(C.Index));
        const TDataSource* Master = Table->MasterSource();
        // A cursor without a master source gives a null string here, which compares equal to the
        // empty entry in the row.
        EXPECT_EQ(Master ? Master->DataSet()->Name : QString(), QLatin1String(C.Master));
        EXPECT_EQ(Table->MasterFields(), QLatin1String(C.MasterFields));
        EXPECT_EQ(Table->Active(), C.Open);
    }
    // Filters the screen keeps on.
    EXPECT_EQ(S.tblTypisch.Filter(), "TypischeArbeit>0");
    // The filter text has no effect while Filtered is off, so both are checked for each of the
    // three cursors.
    EXPECT_TRUE(S.tblTypisch.Filtered());
    EXPECT_EQ(S.tblKassen.Filter(), "Typ=6");
    EXPECT_TRUE(S.tblKassen.Filtered());
    EXPECT_EQ(S.tblBefundZK.Filter(), "AufBefund=1");
    EXPECT_TRUE(S.tblBefundZK.Filtered());
    EXPECT_TRUE(GzsDB->tblKoTr.Active());
    EXPECT_TRUE(S.ZahnSchemaPhoto().GetActive());
    EXPECT_EQ(PlanSitzung, &S);
    ExpectNothingAsked();
}

TEST_F(PlanSessionTest, TheToothSlotTableRunsInArchOrder)
{
    OpenHost();
    TPlanSitzung& S = CreateSession();
    // Positions 1 to 16 run through the upper jaw from 18 to 28, positions 17 to 32 through the
    // lower jaw from 38 to 48. The 99 at positions 0 and 33 is no tooth number; it only closes the
    // row at both ends, which makes 34 entries for 32 teeth.
    const std::array<int, 34> Expected = {99, 18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                                          38, 37, 36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46, 47, 48, 99};
    EXPECT_EQ(S.ZahnFolge, Expected);
}

// tblZahnkreuz is one of the cursors that creation opens, so removing its file makes Erstellen
// throw partway. Afterwards the session must look as if nothing had been opened.
TEST_F(PlanSessionTest, AMissingToothCrossTableAbortsTheCreationWithOneBeepAndLeavesNoTableOpen)
{
    OpenHost();
    // The second spelling is tried only when the first removal fails; if neither file can be
    // removed, the test stops here, since creation would then have nothing to fail on.
    ASSERT_TRUE(QFile::remove(DataDir() + QStringLiteral("/GZSKreuz.DB")) ||
                QFile::remove(DataDir() + QStringLiteral("/GZSKREUZ.DB")));
    // Held by the fixture and not inside the try block, so the session outlives the exception and
    // its data sets can still be examined below.
    Session = std::make_unique<RecordingSession>();
    try {
        Session->Erstellen();
        FAIL() << "no exception";
    } catch (const ETabelleNichtGeoeffnet& E) {
        // The table and the engine's reason stay with the message.
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Einige Tabellen konnten nicht geöffnet werden !\r")))
            << E.Message().toStdString();
        // Upper case on purpose, because the file is spelled both GZSKreuz.DB and GZSKREUZ.DB.
        EXPECT_EQ(E.Tabelle.toUpper(), QStringLiteral("GZSKREUZ.DB"));
        EXPECT_FALSE(E.Grund.isEmpty());
    }
    // Counts warning beeps only, each match adding 1; other logged messages do not disturb the
    // result.
    int Beeps = 0;
    for (const MsgRequest& R : MsgLog())
        Beeps += R.Kind == MsgRequest::TKind::Beep && R.Beep == TBeepKind::Warning;
    EXPECT_EQ(Beeps, 1);
    // Goes through all data sets, not just the failed one, so that a table opened before the
    // failure and left open is found by its name.
    for (TDataSet* DataSet : Session->DataSets()) {
        SCOPED_TRACE(DataSet->Name.toStdString());
        EXPECT_FALSE(DataSet->Active());
    }
    // Leaving Erstellen by an exception must not leave this flag or the tooth chart switched on.
    EXPECT_FALSE(Session->Anzeige.Sanduhr);
    EXPECT_FALSE(Session->ZahnSchemaPhoto().GetActive());
}

// Loose files are decided one by one, the catalogue folder as a whole: a single file is copied if
// no spelling of it is present, the folder only if it does not exist yet.
TEST_F(PlanSessionTest, TheChartFilesAndTheFactoryCatalogueAreCopiedIntoADataFolderThatLacksThem)
{
    const QString Vorlage = Tree.Path(QStringLiteral("vorlage"));
    QDir().mkpath(Vorlage + QStringLiteral("/NeueGzsDb/Labor1"));
    // Each file's content is "neu " plus its own path, so a file copied under the wrong name would
    // show in the comparison.
    for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini", "NeueGzsDb/A.DB",
                             "NeueGzsDb/Labor1/B.DB"})
        WriteFileBytes(Vorlage + QLatin1Char('/') + QLatin1String(Name), QByteArray("neu ") + Name);
    const QString Daten = Tree.Path(QStringLiteral("daten"));
    QDir().mkpath(Daten);
    WriteFileBytes(Daten + QStringLiteral("/HINTER.BMP"), "eigenes Bild");  // any case counts as present
    DatenordnerErgaenzen(Daten, Vorlage);
    EXPECT_EQ(ReadFileBytes(Daten + QStringLiteral("/HINTER.BMP")), "eigenes Bild");
    // Where the file system tells case apart, a copy would appear as a second file beside
    // HINTER.BMP.
    EXPECT_FALSE(QFile::exists(Daten + QStringLiteral("/Hinter.bmp")));
    for (const char* Name : {"gzsdefault.BMP", "gzsdefault.REC", "DefPos.ini", "NeueGzsDb/A.DB",
                             "NeueGzsDb/Labor1/B.DB"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(ReadFileBytes(Daten + QLatin1Char('/') + QLatin1String(Name)), QByteArray("neu ") + Name);
    }
    // A catalogue folder that exists is left as it is.
    QFile::remove(Daten + QStringLiteral("/NeueGzsDb/A.DB"));
    // NeueGzsDb still exists with Labor1 in it, so the second run must not bring back the deleted
    // A.DB.
    DatenordnerErgaenzen(Daten, Vorlage);
    EXPECT_FALSE(QFile::exists(Daten + QStringLiteral("/NeueGzsDb/A.DB")));
}
