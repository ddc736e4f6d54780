// The host window's first activation on a temporary data folder.
#include "tests/programsupport/HostFixture.h"

#include "core/PrGlobal.h"
#include "catalogue/TdlgGzsDatenAssi1.h"
#include "core/NeuerDatenordner.h"
#include "core/PrintReport.h"
#include "core/StartupChecks.h"
#include "core/TDatenSicherung.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "core/TdlgFragen.h"
#include "lib/jximports/controls/Hints.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"
#include "plan/Werksdaten.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"
#include "platform/os/FileNames.h"
#include "repair/TdlgPdxRep.h"
#include "repair/TdlgPdxRepair.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {
const QString CR(QChar(13));

class HostStartTest : public HostTest {
protected:
    // Copies a folder without the engine's lock files.
    static void CopyFolder(const QString& Source, const QString& Target)
    {
        QDir().mkpath(Target);
        for (const QFileInfo& Entry : QDir(Source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString To = Target + QLatin1Char('/') + Entry.fileName();
            if (Entry.isDir())
                CopyFolder(Entry.filePath(), To);
            else if (Entry.suffix() != QLatin1String("lck"))
                QFile::copy(Entry.filePath(), To);
        }
    }

    // A table of the data folder, opened on its own session.
    struct DataTable {
        TSession Session;
        TDatabase Db{&Session};
        TTable Table{&Session};
        DataTable(const QString& Folder, const QString& Name)
        {
            Db.SetDatabaseName(QStringLiteral("Daruze"));
            Db.SetDirectory(Folder);
            Table.SetDatabaseName(QStringLiteral("Daruze"));
            Table.SetTableName(Name);
            Table.Open();
        }
        int Int(const char* Field) const { return Table.FieldByName(QLatin1String(Field)).AsInteger(); }
    };
};
}  // namespace

// Without the host's dialog the text question fell back to a general input
// box, which knew neither the length nor the help context.
TEST_F(HostStartTest, TheHostKeepsTheTextQuestionForTheWholeRunAndSetsTheHintsTime)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    ASSERT_NE(dlgFragen, nullptr);
    EXPECT_EQ(dlgFragen->parentWidget(), &H);
    EXPECT_EQ(HintHidePause(), 5000);   // the hints' time, set by the host as well
    ExpectQuestion(QStringLiteral("=ADRESSEN-NEU-UND-VIEL-ZU-LANG.DB"), QStringLiteral("bereits vorhanden"));
    EXPECT_EQ(AskText(QStringLiteral("Die Tabelle >ADRESSEN.DB< ist bereits vorhanden."), QStringLiteral("ADRESSEN.DB"),
                      20, 0),
              "ADRESSEN-NEU-UND-VIE");
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].MaxLength, 20);
    EXPECT_EQ(MsgLog()[0].HelpContext, 9999);
}

TEST_F(HostStartTest, ANormalStartOpensTheTablesAndShowsThePlanScreen)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    EXPECT_TRUE(H.tblZugriff.Active());
    EXPECT_TRUE(H.tblBTZeilen.Active());
    EXPECT_EQ(H.tblBTZeilen.FieldCount(), 26);
    ExpectNothingAsked();
    H.FormActivate();   // only once
    EXPECT_EQ(H.Calls.size(), 5);
}

// A new installation: no data folder yet and no factory data in the program
// folder. The factory data beside the executable fill the folder before
// anything is opened, and the first start ends on a plan screen one can plan
// on, without a message on the way and without a release left to install.
// The plan screen prices with the parameter record's two price groups, each
// into its own variable.
TEST_F(HostStartTest, ThePlanScreenOpensWithTheParameterRecordsPriceGroups)
{
    PrepareDataFolder();
    {
        DataTable Param(DataDir(), QStringLiteral("DPARAM.DB"));
        if (Param.Table.IsEmpty())
            Param.Table.Append();
        else
            Param.Table.Edit();
        Param.Table.FieldByName(QStringLiteral("KassePreis")).SetAsInteger(2);
        Param.Table.FieldByName(QStringLiteral("PrivatPreis")).SetAsInteger(6);
        Param.Table.Post();
    }
    KassePreis = PrivatPreis = -1;
    RecordingHost& H = CreateHost();
    int Kasse = -1, Privat = -1;
    H.WhilePlanScreenShows = [&] {
        Kasse = KassePreis;
        Privat = PrivatPreis;
    };
    H.FormActivate();
    EXPECT_EQ(Kasse, 2);
    EXPECT_EQ(Privat, 6);
}

TEST_F(HostStartTest, AFirstStartOnAnEmptyFolderEndsOnAPlanScreenReadyForPlanning)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    QDir(DataDir()).removeRecursively();
    RecordingHost& H = CreateHost();
    int Groups = 0;
    int Findings = 0;
    QStringList Insurers, Shares;
    H.WhilePlanScreenShows = [&] {
        ASSERT_NE(frmGzs, nullptr);
        frmGzs->show();
        frmGzs->Aktivieren();
        Groups = frmGzs->tbGruppePhoto->ButtonOptions.Count();
        for (quint16 i = 0; frmGzs->tbBefund1->GetBtn(i); ++i)
            ++Findings;
        for (int i = 0; i < frmGzs->cbBonus->count(); ++i)
            Shares << frmGzs->cbBonus->itemText(i);
        frmGzs->hide();
    };
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    ExpectNothingAsked();
    EXPECT_EQ(MsgTexts(), QStringList());
    EXPECT_GT(Groups, 0);
    EXPECT_GT(Findings, 0);
    EXPECT_FALSE(Shares.isEmpty());
    Host.reset();

    // The factory catalogue is the installed one; the next start offers none.
    TIniFile Installed(DataDir() + QStringLiteral("/_Version.ini"));
    TIniFile Delivered(DataDir() + QStringLiteral("/NeueGzsDb/_Version.ini"));
    EXPECT_GT(Installed.ReadInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), 0), 0);
    EXPECT_EQ(Installed.ReadInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), 0),
              Delivered.ReadInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), -1));
    EXPECT_TRUE(Installed.ReadBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502"), false));
    EXPECT_TRUE(QFile::exists(DataDir() + QStringLiteral("/DefPos.ini")));
    RecordingHost& Second = CreateHost();
    Second.FormActivate();
    EXPECT_EQ(Second.Calls,
              QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    ExpectNothingAsked();
}

// The new folder's tables reach the disk together at the end of its setup. A
// crash before then can leave any of them empty, cut or missing, and the
// catalogue half taken over; the next start sets the folder up again without
// a question, and a setup that ended leaves no note that would do it again.
TEST_F(HostStartTest, AFirstStartCutOffWhileItsTablesWereWrittenIsSetUpAgainOnTheNextStart)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    QDir(DataDir()).removeRecursively();
    const QString Note = DataDir() + QStringLiteral("/_Einrichtung.tmp");
    QString Fehler;
    ASSERT_TRUE(NeuenDatenordnerEinrichten(DataDir(), WerksdatenOrdner(), Fehler)) << Fehler.toStdString();
    EXPECT_FALSE(QFile::exists(Note));
    EXPECT_FALSE(IstNeuerDatenordner(DataDir()));

    // What the crash left: the note, a parameter table without its row, an
    // empty table, a cut one, a missing one, an empty catalogue table and a
    // half-built file beside its table.
    WriteFileBytes(Note, QByteArray("x"));
    const auto File = [&](const char* Name) {
        QString Found;
        EXPECT_TRUE(FindFileNoCase(DataDir() + QLatin1Char('/') + QLatin1String(Name), Found)) << Name;
        return Found;
    };
    WriteFileBytes(File("DPARAM.DB"), QByteArray());
    WriteFileBytes(File("GZSPLANUNG.DB"), QByteArray());
    WriteFileBytes(File("BELEG.DB"), ReadFileBytes(File("BELEG.DB")).left(3000));
    ASSERT_TRUE(QFile::remove(File("BUCHUNG.DB")));
    WriteFileBytes(File("GZSJUMBO.DB"), QByteArray());
    WriteFileBytes(DataDir() + QStringLiteral("/GZSPLANUNG.DB.new"), QByteArray("halb"));
    EXPECT_TRUE(IstNeuerDatenordner(DataDir()));

    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    ExpectNothingAsked();
    EXPECT_EQ(MsgTexts(), QStringList());
    Host.reset();
    EXPECT_FALSE(QFile::exists(Note));
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/GZSPLANUNG.DB.new")));
    {
        DataTable Param(DataDir(), QStringLiteral("DPARAM.DB"));
        EXPECT_EQ(Param.Table.RecordCount(), 1);
        EXPECT_TRUE(Param.Table.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
        DataTable Jumbo(DataDir(), QStringLiteral("GZSJUMBO.DB"));
        EXPECT_GT(Jumbo.Table.RecordCount(), 0);
    }
    for (const char* Name : {"GZSPLANUNG", "BELEG", "BUCHUNG"}) {
        DataTable T(DataDir(), QLatin1String(Name));
        EXPECT_TRUE(T.Table.Active()) << Name;
    }
}

// A note beside a folder that was worked in since is stale (a second
// station's setup, a note that could not be removed): the folder is not set
// up again and its patient stays.
TEST_F(HostStartTest, ASetupNoteBesideAFolderWorkedInKeepsItsTables)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    QDir(DataDir()).removeRecursively();
    QString Fehler;
    ASSERT_TRUE(NeuenDatenordnerEinrichten(DataDir(), WerksdatenOrdner(), Fehler)) << Fehler.toStdString();
    {
        DataTable Patient(DataDir(), QStringLiteral("PATIENT.DB"));
        Patient.Table.Append();
        Patient.Table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Müller"));
        Patient.Table.Post();
    }
    WriteFileBytes(DataDir() + QStringLiteral("/_Einrichtung.tmp"), QByteArray("x"));
    EXPECT_FALSE(IstNeuerDatenordner(DataDir()));

    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    Host.reset();
    DataTable Patient(DataDir(), QStringLiteral("PATIENT.DB"));
    ASSERT_EQ(Patient.Table.RecordCount(), 1);
    EXPECT_EQ(Patient.Table.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Müller"));
}

// A restore killed before it replaced anything: the next start removes what
// it left and says that the restore did not happen, once; the data stay as
// they were and the start goes on. The leftovers went without a word, so the
// user took the restore as done.
TEST_F(HostStartTest, ARestoreKilledBeforeItReplacedAnythingIsToldOnceAtTheNextStart)
{
    const QString Kopie = QStringLiteral("/~rst~BELEG.DB");
    const QString Journal = QStringLiteral("/") + TDatenSicherung::JournalName() + QStringLiteral(".Xy12Ab");
    const struct {
        const char* Name;
        QStringList Files;
    } Rows[] = {
        {"copies only", {Kopie, QStringLiteral("/Photos/~rst~Photo1_1.cmp")}},
        {"half a journal only", {Journal}},
        {"both", {Kopie, Journal}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Host.reset();
        TestResponder().Reset();
        PrepareDataFolder();
        QString Beleg;
        ASSERT_TRUE(FindFileNoCase(DataDir() + QStringLiteral("/BELEG.DB"), Beleg));
        const QByteArray Vorher = ReadFileBytes(Beleg);
        for (const QString& F : Row.Files) {
            QDir().mkpath(QFileInfo(DataDir() + F).path());
            WriteFileBytes(DataDir() + F, QByteArray("halb"));
        }
        RecordingHost& H = CreateHost();
        H.FormActivate();
        EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
        ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die letzte Rücksicherung wurde abgebrochen")))
            << MsgTexts()[0].toStdString();
        for (const QString& F : Row.Files)
            EXPECT_FALSE(QFile::exists(DataDir() + F)) << F.toStdString();
        Host.reset();
        EXPECT_EQ(ReadFileBytes(Beleg), Vorher);

        // The next start has nothing to tell.
        TestResponder().Reset();
        CreateHost().FormActivate();
        EXPECT_EQ(MsgTexts(), QStringList());
    }
}

// Enter at the question about a configured data folder found empty (a share
// not connected, a bare mount point) ends the start: nothing is set up
// there. The default button was "Ja", which set up an empty data set.
TEST_F(HostStartTest, EnterAtTheEmptyDataFolderQuestionSetsNothingUp)
{
    const QString Leer = Tree.Path(QStringLiteral("mnt/praxis"));
    ASSERT_TRUE(QDir().mkpath(Leer));
    TIniFile(SiteIni()).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), Leer);
    MsgResponder* Skript = GetMsgResponder();
    SetMsgResponder(nullptr);
    QString Gezeigt;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Poll.stop();
            for (QLabel* L : Box->findChildren<QLabel*>())
                Gezeigt += L->text();
            QTest::keyClick(Box->focusWidget() ? Box->focusWidget() : Box, Qt::Key_Return);
        }
    });
    Poll.start(1);
    QTimer Frist;
    Frist.setSingleShot(true);
    QObject::connect(&Frist, &QTimer::timeout, [] {
        if (QWidget* Box = QApplication::activeModalWidget())
            Box->close();
    });
    Frist.start(10000);
    const bool Weiter = ConfiguredDataFolderReady();
    SetMsgResponder(Skript);
    EXPECT_TRUE(Gezeigt.contains(QStringLiteral("enthält keinen Datenbestand."))) << Gezeigt.toStdString();
    EXPECT_FALSE(Weiter);
    EXPECT_EQ(QDir(Leer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(TIniFile(SiteIni()).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), QString()), Leer);
}

// The first plan on a new folder, started with "&Neu" on the real screen,
// stands on the catalogue's statutory cost bearers, the statutory point
// value and the bonus class without bonus, as a plan on the demonstration
// folder stands on its own: the new parameter row carries them. Another
// station's later start finds the row and keeps it.
TEST_F(HostStartTest, TheFirstPlanOnAnEmptyFolderHasItsCostBearersPointValueAndBonus)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    QDir(DataDir()).removeRecursively();
    RecordingHost& H = CreateHost();
    QStringList Kopf;
    H.WhilePlanScreenShows = [&] {
        ASSERT_NE(frmGzs, nullptr);
        frmGzs->show();
        frmGzs->Aktivieren();
        QTest::mouseClick(frmGzs->btnNeuePlanung, Qt::LeftButton);
        for (const QComboBox* Liste : {frmGzs->luKoTr, frmGzs->luKoTrPraxis, frmGzs->cbPraxis, frmGzs->cbBonus})
            Kopf << Liste->currentText();
        frmGzs->hide();
    };
    H.FormActivate();
    ExpectNothingAsked();
    EXPECT_EQ(Kopf, QStringList({QStringLiteral("Gesetzliche Krankenkasse"), QStringLiteral("Gesetzliche Krankenkasse"),
                                 QStringLiteral("0,7143"), QStringLiteral("0% Bonus")}));
    Host.reset();

    DataTable Param(DataDir(), QStringLiteral("DPARAM.DB"));
    ASSERT_EQ(Param.Table.RecordCount(), 1);
    EXPECT_TRUE(Param.Table.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    DataTable Punktwerte(DataDir(), QStringLiteral("PRAXIS.DB"));
    ASSERT_EQ(Punktwerte.Table.RecordCount(), 1);
    EXPECT_EQ(Punktwerte.Table.FieldByName(QStringLiteral("Punktwert")).AsFloat(), 0.7143);
}

// The start box is on the screen, painted, before the start's work (here
// the filling of a new data folder, which takes seconds) holds the event loop.
TEST_F(HostStartTest, TheStartBoxIsPaintedBeforeTheStartWorks)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    QDir(DataDir()).removeRecursively();
    Host = std::make_unique<RecordingHost>(QStringList());
    RecordingHost& H = *Host;
    frmMain = &H;
    // Paints of the box, and whether the folder was still empty then.
    int PaintsOnEmptyFolder = 0;
    struct PaintSpy : QObject {
        std::function<void()> OnPaint;
        bool eventFilter(QObject*, QEvent* E) override
        {
            if (E->type() == QEvent::Paint && OnPaint)
                OnPaint();
            return false;
        }
    } Spy;
    Spy.OnPaint = [&] {
        if (QDir(DataDir()).entryList(QDir::Files).isEmpty())
            ++PaintsOnEmptyFolder;
    };
    QLabel* Box = H.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(Box, nullptr);
    Box->installEventFilter(&Spy);
    H.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return H.Calls.contains(QStringLiteral("ShowPlanScreen")); }, 20000));
    EXPECT_GT(PaintsOnEmptyFolder, 0);
    H.hide();
}

// A damaged table met at start, on the demonstration data: every message
// names the table by its file name with the engine's reason, the start
// offers the table repair with that table chosen, the extended repair
// rebuilds it, and the start goes on to the plan screen.
TEST_F(HostStartTest, ADamagedTableIsNamedAndItsOfferedRepairLetsTheStartGoOn)
{
    enum class Damage { RandomBytes, Half, Zeros, Empty };
    const struct {
        const char* Table;
        Damage Kind;
    } Cases[] = {{"ADRESSEN.DB", Damage::RandomBytes},
                 {"GZSJUMBO.DB", Damage::RandomBytes},
                 {"GZSJUMZEIL.DB", Damage::RandomBytes},
                 {"GZSJUMZEIL.DB", Damage::Half},
                 {"ARTIKEL.DB", Damage::Zeros},
                 {"TITEL.DB", Damage::Empty}};
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    for (const auto& Case : Cases) {
        const QString Table = QLatin1String(Case.Table);
        SCOPED_TRACE(Case.Table + std::to_string(int(Case.Kind)));
        QDir(DataDir()).removeRecursively();
        CopyFolder(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
        QString File;
        ASSERT_TRUE(FindFileNoCase(DataDir() + QLatin1Char('/') + Table, File));
        QByteArray Bytes = ReadFileBytes(File);
        ASSERT_GE(Bytes.size(), 4096);
        if (Case.Kind == Damage::Half)
            Bytes.truncate(Bytes.size() / 2);
        if (Case.Kind == Damage::Empty)
            Bytes.clear();
        for (char& Byte : Bytes)
            Byte = Case.Kind == Damage::Zeros ? '\0' : Case.Kind == Damage::RandomBytes ? char(std::rand()) : Byte;
        WriteFileBytes(File, Bytes);

        RecordingHost& H = CreateHost();
        // The check's own offer to rebuild declined, the start's repair window
        // remains the way.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll sie jetzt rekonstruiert werden?"));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll das Programm jetzt beendet werden?"));
        QString Chosen, Preselected, Rebuilt;
        H.WhileRepairShows = [&](TdlgPdxRepair& Window) {
            const int At = TdlgPdxRepair::GetFirstSelection(Window.SrcList);
            Chosen = At < 0 ? QString() : Window.SrcList->item(At)->text();
            Window.ShowExtendedRepair = [&](TdlgPdxRep& Extended) {
                Preselected = Extended.TableCombo->currentText();
                emit Extended.TableCombo->activated(Extended.TableCombo->currentIndex());
                QTest::mouseClick(Extended.RebuildBtn, Qt::LeftButton);
                Rebuilt = Extended.MessageLB->text();
            };
            QTest::mouseClick(Window.btnExtRepair, Qt::LeftButton);
        };
        H.FormActivate();
        const QStringList Texts = MsgTexts();
        ASSERT_FALSE(Texts.isEmpty());
        for (const QString& Text : Texts.filter(QStringLiteral("Tabelle"))) {
            EXPECT_FALSE(Text.contains(QLatin1String("Zusatzmodule"))) << Text.toStdString();
            EXPECT_FALSE(Text.contains(DataDir())) << Text.toStdString();
        }
        EXPECT_TRUE(Texts.first().startsWith(QStringLiteral("Fehler in der Datenbank beim Öffnen einer Tabelle!") + CR + CR))
            << Texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Texts.first().contains(Table, Qt::CaseInsensitive)) << Texts.first().toStdString();
        // The engine's reason follows the name, in German.
        EXPECT_TRUE(Texts.first().contains(QStringLiteral("ist beschädigt: "))) << Texts.first().toStdString();
        EXPECT_EQ(Chosen.toUpper(), Table);
        EXPECT_EQ(Preselected.toUpper(), Table);
        EXPECT_FALSE(Rebuilt.isEmpty());
        EXPECT_TRUE(H.Calls.contains(QStringLiteral("ShowPlanScreen"))) << H.Calls.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(H.ExitCode, 0);
        EXPECT_FALSE(TdlgPdxRepair::RestartRequested);
        Host.reset();
        TestResponder().Reset();
    }
}

// The table repair the start offers after a failed check: when its own
// check of the table fails too, closing it tells the user that the program
// ends, and the start ends there with a failure code instead of opening the
// tables again and showing the plan screen.
TEST_F(HostStartTest, ARepairWindowThatEndsTheProgramEndsTheStart)
{
    SetWerksdatenOrdner(QStringLiteral(QUORBEL_FACTORY_DATA));
    CopyFolder(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    QString File;
    ASSERT_TRUE(FindFileNoCase(DataDir() + QStringLiteral("/ADRESSEN.DB"), File));
    QByteArray Bytes = ReadFileBytes(File);
    for (int i = 0; i < Bytes.size(); ++i)
        Bytes[i] = char(i * 7919 % 251);
    WriteFileBytes(File, Bytes);
    RecordingHost& H = CreateHost();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll sie jetzt rekonstruiert werden?"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll das Programm jetzt beendet werden?"));
    H.WhileRepairShows = [&](TdlgPdxRepair& Window) {
        QTest::mouseClick(Window.IncludeBtn, Qt::LeftButton);
        ASSERT_EQ(Window.DstList->count(), 1);
        QTest::mouseClick(Window.btnTableVerify, Qt::LeftButton);
    };
    H.FormActivate();
    const QStringList Texts = MsgTexts();
    ASSERT_FALSE(Texts.isEmpty());
    EXPECT_EQ(Texts.last(), QStringLiteral("Einige Tabellen konnten nicht geöffnet werden und daher") + CR +
                                QStringLiteral("muss das Programm jetzt beendet und erneut gestartet werden!"))
        << Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "CheckAndReopenDatabase",
                                    "RepairUnattended", "Repair", "End(1)"}));
    EXPECT_EQ(H.ExitCode, 1);
}

// Another table's file under a table's name is named as the table it stands
// for, not by its path, and the answer Yes ends the program.
TEST_F(HostStartTest, AForeignFileUnderATablesNameIsNamedByTheTable)
{
    PrepareDataFolder();
    QString Titel, Adressen;
    ASSERT_TRUE(FindFileNoCase(DataDir() + QStringLiteral("/TITEL.DB"), Titel));
    ASSERT_TRUE(FindFileNoCase(DataDir() + QStringLiteral("/ADRESSEN.DB"), Adressen));
    WriteFileBytes(Titel, ReadFileBytes(Adressen));
    RecordingHost& H = CreateHost();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll sie jetzt rekonstruiert werden?"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll das Programm jetzt beendet werden?"));
    H.FormActivate();
    EXPECT_EQ(H.ExitCode, 1);
    const QStringList Texts = MsgTexts();
    ASSERT_FALSE(Texts.isEmpty());
    EXPECT_TRUE(Texts.first().contains(QFileInfo(Titel).fileName() + CR, Qt::CaseInsensitive)) << Texts.first().toStdString();
    EXPECT_TRUE(Texts.first().contains(QStringLiteral("ADRESSEN.DB"), Qt::CaseInsensitive)) << Texts.first().toStdString();
    for (const QString& Text : Texts)
        EXPECT_FALSE(Text.contains(DataDir())) << Text.toStdString();
}

TEST_F(HostStartTest, AnInstalledUpdateIsCheckedOnceThenTheMarkerGoes)
{
    PrepareDataFolder();
    const QString Marker = Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP");
    WriteFileBytes(Marker, "x");
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"CheckAndReopenDatabase", "RepairUnattended", "OpenTables", "RunUpdateAssistants",
                                    "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    EXPECT_FALSE(QFile::exists(Marker));
    ExpectBeep(TBeepKind::Warning);
    // The unattended check's own messages follow.
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Sie haben ein Update eingelesen !") + CR +
                                      QStringLiteral("Ich werde jetzt die Datenbank überprüfen !"),
                                      QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                                                     "Bitte die Enter Taste drücken um fortzufahren."),
                                      QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen")}));
    EXPECT_FALSE(H.UnattendedCheck);
}

// After an update every laboratory's own catalogue is checked as well: a
// laboratory folder whose service file the update's layout lacks gets it,
// although the run had the multi-laboratory mode switched off before.
TEST_F(HostStartTest, TheCheckAfterAnUpdateCoversTheLaboratoryFolders)
{
    PrepareDataFolder();
    {
        DataTable Adressen(DataDir(), QStringLiteral("ADRESSEN.DB"));
        for (const QString& Nummer : {QString(), QStringLiteral("3")}) {
            Adressen.Table.Append();
            Adressen.Table.FieldByName(QStringLiteral("Typ")).SetAsInteger(19);
            Adressen.Table.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
            Adressen.Table.Post();
        }
    }
    const QString Labor3 = DataDir() + QStringLiteral("/Labor3");
    ASSERT_TRUE(QDir().mkpath(Labor3));
    WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP"), "x");
    Settings.MehrLaborModus = false;
    RecordingHost& H = CreateHost();
    Settings.MehrLaborModus = false;
    H.FormActivate();
    ASSERT_TRUE(H.Calls.contains(QStringLiteral("RepairUnattended")));
    EXPECT_TRUE(FileExistsNoCase(Labor3 + QStringLiteral("/ARTIKEL.DB")))
        << QDir(Labor3).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

namespace {
// An assistant whose import changed the data: the import builds the list of
// catalogue tables, as the real one does, and ends with result 5.
class ChangingAssistantHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;

protected:
    int ShowDatenAssi() override
    {
        RecordingHost::ShowDatenAssi();
        BuildCatalogTableList();
        return 5;
    }
};
}  // namespace

// A data maintenance that changed the data is checked like an update: every
// laboratory's own catalogue as well, although the run had the
// multi-laboratory mode switched off. The catalogue table list is the one the
// import built, never one left from an earlier start in this process.
TEST_F(HostStartTest, TheCheckAfterAChangingDataMaintenanceCoversTheLaboratoryFolders)
{
    PrepareDataFolder();
    {
        DataTable Adressen(DataDir(), QStringLiteral("ADRESSEN.DB"));
        for (const QString& Nummer : {QString(), QStringLiteral("3")}) {
            Adressen.Table.Append();
            Adressen.Table.FieldByName(QStringLiteral("Typ")).SetAsInteger(19);
            Adressen.Table.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
            Adressen.Table.Post();
        }
    }
    const QString Labor3 = DataDir() + QStringLiteral("/Labor3");
    ASSERT_TRUE(QDir().mkpath(Labor3));
    const QString Package = Tree.Path(QStringLiteral("paket.dpj"));
    WriteFileBytes(Package, "x");
    const std::optional<QStringList> Vorher = CatalogTables;
    CatalogTables.reset();
    const struct Zurueck {
        const std::optional<QStringList>& Liste;
        ~Zurueck() { CatalogTables = Liste; }
    } ListeZurueck{Vorher};
    Host = std::make_unique<ChangingAssistantHost>(QStringList{Package});
    frmMain = Host.get();
    RecordingHost& H = *Host;
    Settings.MehrLaborModus = false;
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "DatenAssi",
                                    "CheckAndReopenDatabase", "RepairUnattended", "OpenTables", "End(0)"}))
        << H.Calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(FileExistsNoCase(Labor3 + QStringLiteral("/ARTIKEL.DB")))
        << QDir(Labor3).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(H.UnattendedCheck);
    EXPECT_FALSE(H.MaintenancePending);
}

namespace {
// The host as the program has it: its data-maintenance request reaches the
// real assistant.
// The data folder the settings name loses its parameter table once the
// host's tables are open, so the start's data-path check has a fault to find.
class DataPathHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    QString EmptyFolder;
    bool Throw = false;
    bool ReadyDuringStart = true;

    void OpenTables(QString& FailedTable) override
    {
        if (JXOneInstQuorbel)
            ReadyDuringStart = JXOneInstQuorbel->Ready;
        if (Throw)
            throw std::runtime_error("Die Tabelle DPARAM.DB kann nicht geöffnet werden.");
        RecordingHost::OpenTables(FailedTable);
        if (!EmptyFolder.isEmpty())
            Settings.DatenPfad = EmptyFolder;
    }
};

class AssistantHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;

protected:
    int ShowDatenAssi() override { return TfrmMain::ShowDatenAssi(); }
};
}  // namespace

// A received package is handed to the real data-maintenance assistant with
// the whole request: import without asking, the laboratory, its mail
// address and the package file.
TEST_F(HostStartTest, TheDataMaintenanceAssistantGetsTheWholeRequest)
{
    PrepareDataFolder();
    const QString Package = Tree.Path(QStringLiteral("paket.dpj"));
    WriteFileBytes(Package, "x");
    Host = std::make_unique<AssistantHost>(QStringList());
    frmMain = Host.get();
    RecordingHost& H = *Host;
    const struct {
        const char* Row;
        bool Import;
        const char* Lab;
        const char* Mail;
    } Rows[] = {{"received package", true, "4711", "labor@example.org"}, {"asked for", false, "", ""}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        H.MaintenancePending = true;
        H.MaintenanceImport = Row.Import;
        H.MaintenanceLab = QLatin1String(Row.Lab);
        H.MaintenanceLabMail = QLatin1String(Row.Mail);
        H.MaintenanceFile = Package;
        bool Seen = false;
        QTimer Watch;
        Watch.setInterval(10);
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            auto* Assistant = dynamic_cast<TdlgGzsDatenAssi1*>(QApplication::activeModalWidget());
            if (!Assistant || !Assistant->isVisible())
                return;
            Watch.stop();
            Seen = true;
            EXPECT_EQ(Assistant->ImportWithoutAsking, Row.Import);
            EXPECT_EQ(Assistant->Labor, QLatin1String(Row.Lab));
            EXPECT_EQ(Assistant->LaborMail, QLatin1String(Row.Mail));
            EXPECT_EQ(Assistant->PackageFile, Package);
            EXPECT_EQ(Assistant->edImportPfad->text(), Package.toUpper());
            Assistant->reject();
        });
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Assistent wirklich abgebrochen werden?"));
        Watch.start();
        H.RunDataMaintenance();
        EXPECT_TRUE(Seen);
        EXPECT_FALSE(H.MaintenancePending);
        TestResponder().Reset();
    }
}

// The printer dialog offers "&Eigenschaften" only on a site whose three
// print flags are all off; one flag on keeps the button disabled.
TEST_F(HostStartTest, ThePrinterDialogsPropertiesButtonFollowsTheSitesPrintFlags)
{
    PrepareDataFolder();
    const bool HadPrintObjects = PrinterDialog != nullptr;
    if (!HadPrintObjects)
        CreatePrintObjects();
    const struct {
        const char* Row;
        bool HDBE, HDST, HDSA, Enabled;
    } Rows[] = {{"all off", false, false, false, true},
                {"HDBE on", true, false, false, false},
                {"HDST on", false, true, false, false},
                {"HDSA on", false, false, true, false}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        PrinterDialog->Setup = false;
        RecordingHost& H = CreateHost();
        Settings.HDBE = Row.HDBE;
        Settings.HDST = Row.HDST;
        Settings.HDSA = Row.HDSA;
        H.FormActivate();
        ASSERT_TRUE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
        TfrmDialog Form;
        PrinterDialog->Prepare(Form);
        EXPECT_EQ(Form.btnSetup->text(), QStringLiteral("&Eigenschaften"));
        EXPECT_EQ(Form.btnSetup->isEnabled(), Row.Enabled);
        Host.reset();
    }
    if (!HadPrintObjects)
        FreePrintObjects();
}

// The statistics year the check sets comes from the program's clock, which
// every other date of the program reads, not from the system's.
TEST_F(HostStartTest, TheCheckAfterAnUpdateSetsTheStatisticsYearByTheProgramsClock)
{
    PrepareDataFolder();
    WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP"), "x");
    SetClockForTests(EncodeDate(2031, 3, 4) + 0.5);
    const struct ClockBack {
        ~ClockBack() { SetClockForTests(0); }
    } Back;
    RecordingHost& H = CreateHost();
    Settings.StatistikJahr = 0;
    H.FormActivate();
    ASSERT_TRUE(H.Calls.contains(QStringLiteral("CheckAndReopenDatabase")));
    EXPECT_EQ(Settings.StatistikJahr, 2031);
}

TEST_F(HostStartTest, ATableThatFailsIsRecreatedAndTheStartGoesOn)
{
    PrepareDataFolder();
    {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("X"));
        Db.SetDirectory(DataDir());
        Db.DeleteTable(QStringLiteral("TERBESCH.DB"));
    }
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables failed TerBesch.db", "CheckAndReopenDatabase",
                                    "RepairUnattended", "OpenTables", "ShowPlanScreen", "SaveBooking(0)", "End(0)"}));
    // The table is named with the engine's reason.
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Fehler in der Datenbank beim Öffnen einer Tabelle!") + CR + CR +
                                      QStringLiteral("TerBesch.db") + CR +
                                      QStringLiteral("Tabelle TerBesch.db nicht gefunden.") + CR + CR +
                                      QStringLiteral("Die Datenbank wird nun überprüft."),
                                      QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                                                     "Bitte die Enter Taste drücken um fortzufahren."),
                                      QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen")}));
    EXPECT_TRUE(H.tblTerBesch.Active());
}

// Yes ends the program; No goes on to the table repair, after which the start
// goes on as the tables open.
TEST_F(HostStartTest, ACheckThatRaisesAsksWhetherToEndAndNoOffersTheRepair)
{
    for (const char* Answer : {"Yes", "No"}) {
        SCOPED_TRACE(Answer);
        const bool Repair = QLatin1String(Answer) == QLatin1String("No");
        TdlgPdxRepair::RestartRequested = false;
        PrepareDataFolder();
        WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP"), "x");
        RecordingHost& H = CreateHost();
        H.FailRepair = true;
        ExpectQuestion(QLatin1String(Answer));
        H.FormActivate();
        EXPECT_EQ(H.ExitCode, Repair ? 0 : 1);
        EXPECT_EQ(H.Calls.contains(QStringLiteral("Repair")), Repair);
        EXPECT_EQ(H.Calls.contains(QStringLiteral("ShowPlanScreen")), Repair);
        EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Bei der Prüfung der Datenbank ist ein Fehler aufgetreten!") + CR +
                                        CR + QStringLiteral("Tabelle beschädigt.") + CR + CR +
                                        QStringLiteral("Soll das Programm jetzt beendet werden?")));
        EXPECT_FALSE(TdlgPdxRepair::RestartRequested);
        Host.reset();
        TestResponder().Reset();
    }
}

TEST_F(HostStartTest, TheParameterRecordsOfAFreshFolder)
{
    PrepareDataFolder();
    CreateHost().FormActivate();
    Host.reset();
    DataTable Param(DataDir(), QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(Param.Table.RecordCount(), 1);
    EXPECT_TRUE(Param.Table.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
    ASSERT_EQ(Param2.Table.RecordCount(), 1);
    const std::pair<const char*, int> Expected[] = {
        {"Nummer", 1}, {"NeuePatantSummen", 1}, {"GleicheZeilenSort", 1}, {"KostaufMitDiff", 0},
        {"KostaufMitEM", 1}, {"KostaufMitRabatt", 0}, {"KostaufZeigen", 0}, {"MatabfrageZeigen", 1},
        {"EmInBeleg", 1}, {"VEmitPreis", 0}, {"UseNeueReports", 1}, {"KPAbdingung", 0}, {"KPREFAuto", 0},
        {"ArbArtAuto", 0}, {"VorgabePlanungNr", 0}, {"HKPFormular", 0}, {"PatEinblenden", 0}};
    for (const auto& [Field, Value] : Expected)
        EXPECT_EQ(Param2.Int(Field), Value) << Field;
    EXPECT_EQ(Param2.Table.FieldByName(QStringLiteral("Slogan")).AsString(),
              QStringLiteral("Damit ein Lächeln ein Leben lang hält."));
    EXPECT_TRUE(MatabfrageZeigen);
}

TEST_F(HostStartTest, TheParameterIniSeedsTheRecord)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    WriteIni(IniFileName(3), {QStringLiteral("[Vorgaben]"), QStringLiteral("NeuePatantSummen=0"),
                              QStringLiteral("VorgabePlanungNr=42"), QStringLiteral("MatabfrageZeigen=0"),
                              QStringLiteral("Slogan=Gut beraten.")});
    H.FormActivate();
    Host.reset();
    DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
    EXPECT_EQ(Param2.Int("NeuePatantSummen"), 0);
    EXPECT_EQ(Param2.Int("VorgabePlanungNr"), 42);
    EXPECT_EQ(Param2.Table.FieldByName(QStringLiteral("Slogan")).AsString(), QStringLiteral("Gut beraten."));
    EXPECT_FALSE(MatabfrageZeigen);
}

TEST_F(HostStartTest, PlanNumberAndFindingsDefaultsAreResetAtStart)
{
    const std::pair<int, int> Cases[] = {{150, 0}, {99, 99}, {100, 0}};
    for (const auto& [Stored, After] : Cases) {
        SCOPED_TRACE(Stored);
        PrepareDataFolder();
        {
            DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
            Param2.Table.Append();
            Param2.Table.FieldByName(QStringLiteral("Nummer")).SetAsInteger(1);
            Param2.Table.FieldByName(QStringLiteral("VorgabePlanungNr")).SetAsInteger(Stored);
            Param2.Table.FieldByName(QStringLiteral("BefundVorgabe")).SetAsInteger(3);
            Param2.Table.FieldByName(QStringLiteral("KPREFAuto")).SetAsInteger(1);
            Param2.Table.Post();
        }
        CreateHost().FormActivate();
        Host.reset();
        DataTable Param2(DataDir(), QStringLiteral("DPARAM2.DB"));
        EXPECT_EQ(Param2.Table.RecordCount(), 1);
        EXPECT_EQ(Param2.Int("VorgabePlanungNr"), After);
        EXPECT_EQ(Param2.Int("BefundVorgabe"), 0);
        EXPECT_EQ(Param2.Int("KPREFAuto"), 0);
        Param2.Table.Delete();
    }
}

TEST_F(HostStartTest, ADataMaintenancePackageRunsTheAssistantAndQuits)
{
    PrepareDataFolder();
    const QString Package = Tree.Path(QStringLiteral("paket.dpj"));
    WriteFileBytes(Package, "x");
    RecordingHost& H = CreateHost({Package});
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "DatenAssi", "End(0)"}));
    EXPECT_TRUE(H.ImportAtAssistant);
    EXPECT_FALSE(H.MaintenancePending);
    EXPECT_TRUE(H.MaintenanceFile.isEmpty());
}

// A package start that does not get through ends with a failure code and
// tells why: the scripts that hand packages over read the code. A check that
// ended the program keeps its code when the start's last step ends with 0.
TEST_F(HostStartTest, APackageStartThatFailsEndsWithAFailureCode)
{
    const struct {
        const char* Row;
        bool PackageThere;
        bool CheckRaises;
        bool OtherStationRuns;
        QStringList Calls;
        const char* Told;
    } Rows[] = {
        {"package missing", false, false, false, {"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "End(1)"},
         "wurde nicht gefunden."},
        {"check after the import raises", true, true, false,
         {"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "DatenAssi", "CheckAndReopenDatabase",
          "RepairUnattended", "End(1)"},
         "Tabelle beschädigt."},
        {"check cannot get the data to itself", true, false, true,
         {"RunUpdateAssistants", "OpenTables", "RunDataMaintenance", "DatenAssi", "CheckAndReopenDatabase",
          "RepairUnattended", "End(1)"},
         "Es befinden sich noch andere Benutzer im Programm."},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        PrepareDataFolder();
        const QString Package = Tree.Path(QStringLiteral("paket.dpj"));
        QFile::remove(Package);
        if (Row.PackageThere)
            WriteFileBytes(Package, "x");
        RecordingHost& H = CreateHost({Package});
        H.DatenAssiResult = 5;  // the assistant changed the data
        H.FailRepair = Row.CheckRaises;
        std::unique_ptr<DataTable> OtherStation;
        H.WhilePlanScreenShows = [] { ADD_FAILURE() << "the plan screen was shown"; };
        if (Row.OtherStationRuns)
            OtherStation = std::make_unique<DataTable>(DataDir(), LockTableName);
        H.FormActivate();
        EXPECT_EQ(H.Calls, Row.Calls);
        EXPECT_EQ(H.ExitCode, 1);
        const QString Seen = MsgTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(Seen.contains(QString::fromUtf8(Row.Told))) << Seen.toStdString();
        if (!Row.PackageThere) {
            EXPECT_TRUE(Seen.contains(QDir::toNativeSeparators(Package))) << Seen.toStdString();
        }
        OtherStation.reset();
        Host.reset();
        TestResponder().Reset();
    }
}

TEST_F(HostStartTest, DebugInCapitalsShowsTheHostWindowWithoutThePlanScreen)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost({QStringLiteral("DEBUG")});
    EXPECT_TRUE(H.isVisible());
    EXPECT_TRUE(H.btnGZS->isVisible());
    H.FormActivate();
    EXPECT_FALSE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
    EXPECT_EQ(H.ExitCode, -1);
    Host.reset();

    RecordingHost& Lower = CreateHost({QStringLiteral("debug")});
    EXPECT_TRUE(Lower.isVisible());
    Lower.FormActivate();
    EXPECT_TRUE(Lower.Calls.contains(QStringLiteral("ShowPlanScreen")));
}

TEST_F(HostStartTest, TheStatutoryAssistantsAbortEndsTheProgram)
{
    PrepareDataFolder();
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1")});
    RecordingHost& H = CreateHost();
    H.Assi2Result = mrAbort;
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "UpdateAssi2", "End(1)"}));
}

TEST_F(HostStartTest, ATableThatStillFailsAfterTheOfferedRepairEndsTheProgramNamingIt)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FailCatalogModule = true;
    H.FailRepair = true;
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll das Programm jetzt beendet werden?"));
    H.FormActivate();
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables failed Zusatzmodul fehlt.",
                                    "CheckAndReopenDatabase", "RepairUnattended", "Repair",
                                    "OpenTables failed Zusatzmodul fehlt.", "End(1)"}));
    EXPECT_TRUE(TdlgPdxRepair::RestartRequested);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Einige Tabellen konnten nicht geöffnet werden!") + CR +
                                     QStringLiteral("Tabelle <Zusatzmodul fehlt.>") + CR +
                                     QStringLiteral("Das Programm wird jetzt beendet!") + CR +
                                     QStringLiteral("Bitte versuchen Sie dann, es erneut zu starten."));
}

TEST_F(HostStartTest, APlanScreenThatCannotBePreparedIsToldAndTheProgramEnds)
{
    PrepareDataFolder();
    RecordingHost& H = CreateHost();
    H.FailHandoverBooking = true;
    H.FormActivate();
    // The failed start ends with a failure code and nothing after it.
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "OpenTables", "End(1)"}));
    EXPECT_EQ(H.ExitCode, 1);
    ASSERT_FALSE(MsgTexts().isEmpty());
    EXPECT_TRUE(MsgTexts().last().startsWith(
        QStringLiteral("Das Programm konnte nicht initialisiert werden. Der Fehler lautet:") + CR + CR));
    EXPECT_TRUE(MsgTexts().last().endsWith(CR + CR + QStringLiteral("Das Programm wird jetzt beendet!")));
}

TEST_F(HostStartTest, ALockTableCreatedAtStartIsHeldForTheRun)
{
    PrepareDataFolder();
    {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("X"));
        Db.SetDirectory(DataDir());
        Db.DeleteTable(QStringLiteral("007Ex.db"));
    }
    RecordingHost& H = CreateHost();
    H.FormActivate();
    EXPECT_EQ(H.ExitCode, 0);
    EXPECT_TRUE(H.tblZugriff.Active());
    EXPECT_FALSE(H.tblZugriff.Exclusive);
}

// The data-path check at start ends the program on a folder without the
// parameter table, unless "checkBDE" in Daruze.ini switches it off; then the
// start goes on to the plan screen.
TEST_F(HostStartTest, TheStartsDataPathCheckEndsOnAFolderWithoutParametersUnlessCheckBdeIsOff)
{
    PrepareDataFolder();
    // The tables stay open on the prepared folder, so the plan screen draws
    // its chart from there; only the check looks at the empty one.
    DatenordnerErgaenzen(DataDir(), WerksdatenOrdner());
    const QString Leer = Tree.Path(QStringLiteral("leer"));
    ASSERT_TRUE(QDir().mkpath(Leer));
    const struct {
        const char* Row;
        const char* Switch;
        bool Ends;
    } Rows[] = {{"check on by default", nullptr, true}, {"checkBDE=0", "checkBDE=0", false}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        TestResponder().Reset();
        QStringList Ini{QStringLiteral("[Vorgaben]")};
        if (Row.Switch)
            Ini << QLatin1String(Row.Switch);
        WriteIni(Tree.ProgramDir() + QStringLiteral("/Daruze.ini"), Ini);
        if (Row.Ends)
            ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Der Datenpfad ist nicht vorhanden"));
        const QString Daten = Settings.DatenPfad;
        auto Eigener = std::make_unique<DataPathHost>(QStringList());
        Eigener->EmptyFolder = Leer;
        DataPathHost& H = *Eigener;
        Host = std::move(Eigener);
        frmMain = Host.get();
        H.FormActivate();
        Settings.DatenPfad = Daten;
        EXPECT_EQ(H.Calls.contains(QStringLiteral("End(1)")), Row.Ends) << H.Calls.join(u',').toStdString() << " | " << MsgTexts().join(u'|').toStdString();
        EXPECT_EQ(H.Calls.contains(QStringLiteral("ShowPlanScreen")), !Row.Ends) << H.Calls.join(u',').toStdString();
        EXPECT_EQ(MsgTexts().filter(QStringLiteral("Der Datenpfad ist nicht vorhanden")).size(), Row.Ends ? 1 : 0)
            << MsgTexts().join(u'|').toStdString();
        Host.reset();
        frmMain = nullptr;
    }
}

// An error no step of the start catches is told and ends the program, and a
// second start is handed over only to a start that went through: before, it
// would have been handed to a process that was about to end.
TEST_F(HostStartTest, AStartThatFailsUnforeseenIsToldEndsAndNeverTakesASecondStart)
{
    PrepareDataFolder();
    for (const bool Throw : {true, false}) {
        SCOPED_TRACE(Throw ? "failing start" : "sound start");
        TestResponder().Reset();
        auto Eigener = std::make_unique<DataPathHost>(QStringList());
        Eigener->Throw = Throw;
        DataPathHost& H = *Eigener;
        Host = std::move(Eigener);
        frmMain = Host.get();
        TJXOneInst Guard;
        Guard.Ready = false;   // as the program's entry leaves it
        H.JXOneInstQuorbel = &Guard;
        H.FormActivate();
        EXPECT_FALSE(H.ReadyDuringStart);
        EXPECT_EQ(Guard.Ready, !Throw);
        EXPECT_EQ(H.Calls.contains(QStringLiteral("End(1)")), Throw) << H.Calls.join(u',').toStdString();
        const QStringList Gesagt = MsgTexts().filter(QStringLiteral("Das Programm konnte nicht initialisiert werden"));
        ASSERT_EQ(Gesagt.size(), Throw ? 1 : 0) << MsgTexts().join(u'|').toStdString();
        if (Throw) {
            EXPECT_TRUE(Gesagt[0].contains(QStringLiteral("DPARAM.DB kann nicht geöffnet werden")));
        }
        H.JXOneInstQuorbel = nullptr;
        Host.reset();
        frmMain = nullptr;
    }
}
