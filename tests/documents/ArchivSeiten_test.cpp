// The pages of the document archive: the clean-up of the last document's
// pages, the move between folders (a page whose copy failed stays where it
// was), the archive folder of a voucher, and the laboratory calculation of
// the demonstration plan written as pages into the archive beside its print.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/ArchivSeiten.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/imaging/Emf.h"
#include "platform/os/TIniFile.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Test texts carry umlauts, such as "Brücke", so they are read as UTF-8; a Latin-1 conversion
// would split such letters in two.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Creates missing parent folders and overwrites an existing file. The ASSERT leaves only this
// helper when the file cannot be opened: the calling test records the failure but runs on.
void Schreiben(const QString& Datei, const QByteArray& Inhalt)
{
    QDir().mkpath(QFileInfo(Datei).absolutePath());
    QFile F(Datei);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Inhalt);
}

// Sorted by name, so the result can be compared with a whole expected list. Hidden files are
// included, which makes an unexpected leftover show up too; a missing folder gives an empty list.
QStringList Dateien(const QString& Ordner)
{
    return QDir(Ordner).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class ArchivSeitenTest : public TempTreeTest {};

TEST_F(ArchivSeitenTest, TheCleanUpRemovesPagesOneToNineOfTheStemOnly)
{
    const QString Ordner = Tree.Path(S("archiv/A-1"));
    // Each name probes one rule for the stem LB: lb2.emf the letter case, LB10 and LB81 a second
    // digit after the stem, KA1 another stem, LB1.TXT another extension.
    for (const char* Name : {"LB1.EMF", "lb2.emf", "LB9.EMF", "LB10.EMF", "LB8.EMF", "LB81.EMF", "KA1.EMF",
                             "LB1.TXT"})
        Schreiben(Ordner + QLatin1Char('/') + QLatin1String(Name), "x");
    struct Fall {
        QString Ordner, Stamm;
        QStringList Bleiben;
    };
    // Listed before any clean-up. An empty folder or an empty stem must delete nothing, and since
    // the three cases share one folder, the one that really deletes has to come last.
    const QStringList Alle = Dateien(Ordner);
    for (const Fall& F : {Fall{QString(), S("LB"), Alle}, Fall{Ordner, QString(), Alle},
                          Fall{Ordner, S("LB"), {S("KA1.EMF"), S("LB1.TXT"), S("LB10.EMF"), S("LB81.EMF")}}}) {
        SCOPED_TRACE(F.Stamm.toStdString());
        // Folder and stem stay set between calls: the clean-up takes no arguments and works on the
        // values stored here.
        QuensilWerteSetzen(F.Ordner, F.Stamm);
        EXPECT_EQ(QuensilZielordner(), F.Ordner);
        QuensilSeitenLoeschen();
        EXPECT_EQ(Dateien(Ordner), F.Bleiben);
    }
}

TEST_F(ArchivSeitenTest, EveryPageIsMovedIntoANewFolderAndReplacesItsNamesake)
{
    const QString Von = Tree.Path(S("temp/seiten")), Nach = Tree.Path(S("dswin/Kalvor/A-7"));
    Schreiben(Von + S("/PI1.EMF"), "neu1");
    Schreiben(Von + S("/pi2.emf"), "neu2");
    Schreiben(Von + S("/notiz.txt"), "bleibt");
    Schreiben(Nach + S("/PI1.EMF"), "alt1");

    // Only the two metafiles are expected to move, whatever the case of their extension. PI1.EMF
    // exists on both sides with different contents, so the check for "neu1" tells replacing from
    // skipping.
    const TSeitenVerschiebung V = EmfDateienVerschieben(Von, Nach);
    EXPECT_TRUE(V.Erfolgreich());
    EXPECT_EQ(V.Verschoben, (QStringList{S("PI1.EMF"), S("pi2.emf")}));
    EXPECT_EQ(Dateien(Von), QStringList{S("notiz.txt")});
    EXPECT_EQ(Dateien(Nach), (QStringList{S("PI1.EMF"), S("pi2.emf")}));
    EXPECT_EQ(ReadFileBytes(Nach + S("/PI1.EMF")), QByteArray("neu1"));
}

// A target that takes no more bytes (a full disk): the pages stay in the
// source folder, the archive's older pages stay whole.
TEST_F(ArchivSeitenTest, APageWhoseCopyFailsStaysInTheSourceAndTheOldPageStaysWhole)
{
    const QString Von = Tree.Path(S("temp/seiten")), Nach = Tree.Path(S("dswin/Kalvor/A-7"));
    // 64 KiB per page against a limit of 1024 bytes, so neither copy can complete.
    const QByteArray Gross(64 * 1024, 'p');
    Schreiben(Von + S("/LB1.EMF"), Gross);
    Schreiben(Von + S("/LB2.EMF"), Gross);
    Schreiben(Nach + S("/LB1.EMF"), "alt1");
    Schreiben(Nach + S("/LB3.EMF"), "alt3");
    TSeitenVerschiebung V;
    {
        // The inner block ends the lifetime of the limit right after the move, before the results
        // are checked.
        FileSizeLimit Voll(1024);
        V = EmfDateienVerschieben(Von, Nach);
    }
    EXPECT_FALSE(V.Erfolgreich());
    EXPECT_EQ(V.NichtVerschoben, (QStringList{S("LB1.EMF"), S("LB2.EMF")}));
    EXPECT_EQ(Dateien(Von), (QStringList{S("LB1.EMF"), S("LB2.EMF")}));
    EXPECT_EQ(ReadFileBytes(Von + S("/LB1.EMF")).size(), Gross.size());
    // The exact list also rules out a cut-off LB2.EMF or a temporary file in the target. LB1.EMF
    // must still hold "alt1", which a copy written straight over the old page would have
    // destroyed.
    EXPECT_EQ(Dateien(Nach), (QStringList{S("LB1.EMF"), S("LB3.EMF")}));
    EXPECT_EQ(ReadFileBytes(Nach + S("/LB1.EMF")), QByteArray("alt1"));
}

TEST_F(ArchivSeitenTest, TheArchiveFolderTakesOnlyAPlainOrderNumber)
{
    // Blanks around the number are trimmed before it becomes the last part of the path.
    EXPECT_EQ(ArchivOrdner(S("/srv/dswin"), S(" A-2026-815 ")), S("/srv/dswin/Kalvor/A-2026-815"));
    // Refused are an empty number, both kinds of slash, a colon and two dots anywhere, even inside
    // a name as in "a..b". The result is then empty and the reason goes into Fehler, a parameter
    // that may be omitted.
    for (const char* Nummer : {"", "..", "../x", "A/1", "A\\1", "C:x", "a..b"}) {
        SCOPED_TRACE(Nummer);
        QString Fehler;
        EXPECT_EQ(ArchivOrdner(S("/srv/dswin"), S(Nummer), &Fehler), QString());
        EXPECT_FALSE(Fehler.isEmpty());
    }
    EXPECT_EQ(ArchivOrdner(QString(), S("A-1")), QString());
}

TEST_F(ArchivSeitenTest, TheStemFollowsTheHeading)
{
    // The page number is appended to the stem, so page 1 under LB9 is LB91.EMF. A clean-up of LB,
    // which takes a single digit, therefore spares it.
    EXPECT_EQ(LaborSeitenStamm(TLaborUeberschrift::Mehrkosten), S("LB8"));
    EXPECT_EQ(LaborSeitenStamm(TLaborUeberschrift::Privat), S("LB9"));
    for (TLaborUeberschrift U : {TLaborUeberschrift::Kasse, TLaborUeberschrift::Alternativ, TLaborUeberschrift::Keine})
        EXPECT_EQ(LaborSeitenStamm(U), S("LB"));
}

// The laboratory calculation of the demonstration plan on a plan DS-WIN
// handed over: pages rendered by the report engine, the normal print after.
class LaborArchivTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    int Buchung = 0;
    // The print doubles and the callback set up in SetUp refer to this fixture, so TearDown frees
    // the print objects while the members still exist.
    RecordedEngine R;
    // One report file name, without its path, for each run the recording callback sees.
    QStringList Gedruckt;
    QString Archiv;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-2026-815"));
        H->tblBelege.FieldByName(S("Patient")).SetAsString(S("Maier, Petra"));
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16, Krone 21"), 0, 2);

        Settings.ProgramPath = Tree.ProgramDir();
        Settings.DatenPfad = DataDir();
        QDir().mkpath(Tree.ProgramDir());
        const QString Quelle = S(QUORBEL_SOURCE_DIR "/data/reports/GZSlabor.rpt");
        // QFile::copy does not overwrite, so a report left at the target would make the copy fail.
        QFile::remove(Tree.ProgramDir() + S("/GZSlabor.rpt"));
        EXPECT_TRUE(QFile::copy(Quelle, Tree.ProgramDir() + S("/GZSlabor.rpt")));
        AufzeichnendeDruckobjekte(R, [this] { Gedruckt << QFileInfo(R.ReportName).fileName(); });
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Vorschau[0] = false;
        Settings.Drucker[0] = 2;
        SendeModus = false;

        // Only the path is set; the folder is not created. Tests can thus tell from its mere
        // existence whether anything was archived.
        Settings.DsWinPfad = Tree.Path(S("dswin"));
        Archiv = Tree.Path(S("dswin/Kalvor/A-2026-815"));
        // Archiving needs both this mode and the switch in the ini file; a test below turns off
        // one at a time.
        Session->ModusDsWin = true;
        Schalter(1);

        for (auto [Nummer, Menge, Preis] : {std::tuple{"1022", 2.0, 98.5}, std::tuple{"0212", 3.0, 187.35}}) {
            TTempTable& T = H->tblBTZeilen;
            if (!T.Active())
                T.Open();
            T.Append();
            T.FieldByName(S("Liste")).SetAsInteger(1);
            T.FieldByName(S("LNummer")).SetAsString(QLatin1String(Nummer));
            T.FieldByName(S("Menge")).SetAsFloat(Menge);
            T.FieldByName(S("Preis")).SetAsFloat(Preis);
            T.FieldByName(S("Abteilung")).SetAsInteger(1);
            T.Post();
        }
        // Comes after both laboratory rows are posted, and keeps the returned sum in the session
        // for the prints that follow.
        Session->LaborSummeOhneMwst = TKalkulationsDruck(*Session).LaborZeilenFuellen(false);
    }

    // Print objects and printer list are set through free functions, not through the fixture, so
    // they are reset here before the base class takes down the rest.
    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    void Schalter(int Wert)
    {
        TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), QString::number(Wert));
    }

    // The flags are ranked in parameter order: the first true one chooses the heading and with it
    // the stem. With none set the stem is LB.
    void Drucken(bool Mehrkosten, bool Privat, bool Kasse, bool Alternativ)
    {
        Session->LaborKalkulationArchivieren(BuchungsSelektion(Buchung), Mehrkosten, Privat, Kasse, Alternativ);
    }

    QStringList Seiten() { return Dateien(Archiv); }
};

TEST_F(LaborArchivTest, PagesGoIntoTheArchiveFolderAsMetafilesAndThePrintFollows)
{
    Schreiben(Archiv + S("/LB9.EMF"), "alt");
    Schreiben(Archiv + S("/LB7.EMF"), "alt");
    Schreiben(Archiv + S("/LB10.EMF"), "zehnte Seite");
    Drucken(false, false, false, false);

    // Exactly one entry: rendering the archive pages does not count as a print.
    EXPECT_EQ(Gedruckt, QStringList{S("GZSlabor.rpt")});
    // The pattern stops at 6 so that the seeded LB7, LB9 and LB10 cannot pass for new pages.
    const QStringList Neu = Seiten().filter(QRegularExpression(S("^LB[1-6]\\.EMF$")));
    ASSERT_FALSE(Neu.isEmpty());
    EXPECT_EQ(Neu.first(), S("LB1.EMF"));
    // The older pages of the stem are gone, the tenth and other stems stay.
    EXPECT_FALSE(Seiten().contains(S("LB7.EMF")));
    EXPECT_FALSE(Seiten().contains(S("LB9.EMF")));
    EXPECT_TRUE(Seiten().contains(S("LB10.EMF")));
    // The working folder used for rendering must be gone after the move.
    EXPECT_EQ(QDir(GetTempDirectory()).entryList({S("Archivseiten-*")}, QDir::Dirs), QStringList());

    for (const QString& Seite : Neu) {
        SCOPED_TRACE(Seite.toStdString());
        const QString Svg = Tree.Path(S("out/") + Seite + S(".svg"));
        QDir().mkpath(Tree.Path(S("out")));
        QProcess Conv;
        Conv.start(S("emf2svg-conv"), {S("-i"), Archiv + QLatin1Char('/') + Seite, S("-o"), Svg});
        // Also false when the converter cannot be started, so emf2svg-conv must be installed and
        // on the search path.
        ASSERT_TRUE(Conv.waitForFinished(60000));
        EXPECT_EQ(Conv.exitCode(), 0) << Conv.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(Svg)).contains(S("<image")));
    }
    // The first page for review: a paper page at the archive's resolution
    // (A4 is 1240 x 1754 dots), 24 bits, not blank.
    const TBitmap Bild = DecodeEmf(ReadFileBytes(Archiv + S("/LB1.EMF")));
    EXPECT_EQ(Bild.PixelFormat(), pf24bit);
    // The shorter side is measured, so portrait and landscape both pass; 1150 leaves some room
    // below the 1240 dots of A4.
    EXPECT_GT(std::min(Bild.Width(), Bild.Height()), 1150);
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    EXPECT_TRUE(Bild.Image().save(Ordner + S("/archivseite-LB1.png")));
    bool Dunkel = false;
    const QImage I = Bild.Image().convertToFormat(QImage::Format_RGB32);
    // Samples every fourth dot in both directions, about 310 x 439 on an A4 page, and stops at the
    // first one with a grey value below 100 of 255.
    for (int y = 0; y < I.height() && !Dunkel; y += 4)
        for (int x = 0; x < I.width() && !Dunkel; x += 4)
            Dunkel = qGray(I.pixel(x, y)) < 100;
    EXPECT_TRUE(Dunkel);
}

TEST_F(LaborArchivTest, APrivateDocumentWritesLB9AndALaterOneWithoutHeadingLBAgain)
{
    Drucken(false, true, false, false);
    EXPECT_TRUE(Seiten().contains(S("LB91.EMF")));
    EXPECT_FALSE(Seiten().contains(S("LB1.EMF")));
    EXPECT_EQ(QuensilDateistamm(), S("LB9"));
    // The stem LB9 is still stored from the previous document. This call must set it back to LB,
    // otherwise the page would again be named LB91.EMF.
    Drucken(false, false, false, true);
    EXPECT_TRUE(Seiten().contains(S("LB1.EMF")));
    EXPECT_EQ(QuensilDateistamm(), S("LB"));
    EXPECT_EQ(QuensilZielordner(), Archiv);
    // The first true flag decides.
    Drucken(true, true, false, false);
    EXPECT_TRUE(Seiten().contains(S("LB81.EMF")));
    EXPECT_EQ(Gedruckt.size(), 3);
}

TEST_F(LaborArchivTest, WithoutTheSwitchOrTheHandOverOnlyTheNormalPrintRuns)
{
    // First the mode without the switch, then the switch without the mode. Neither may create the
    // archive folder, yet both must print, hence two entries.
    Schalter(0);
    Drucken(false, true, false, false);
    Schalter(1);
    Session->ModusDsWin = false;
    Drucken(false, true, false, false);
    EXPECT_FALSE(QDir(Archiv).exists());
    EXPECT_EQ(Gedruckt.size(), 2);
    ExpectNothingAsked();
}

TEST_F(LaborArchivTest, AnOrderNumberThatLeavesTheArchiveWritesNoPage)
{
    H->tblBelege.Edit();
    // Joined unchecked, dswin/Kalvor/../../etc would end up beside dswin instead of below it.
    H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("../../etc"));
    H->tblBelege.Post();
    // The expected message is registered before the print that raises it. After the refusal the
    // normal print still runs once, and not even the dswin folder is created.
    ExpectQuestion(S("OK"), S("kann nicht als Ordnername im Archiv verwendet werden"));
    Drucken(false, false, false, false);
    EXPECT_FALSE(QDir(Tree.Path(S("dswin"))).exists());
    EXPECT_EQ(Gedruckt.size(), 1);
}

}  // namespace
