// The settings dialog on a copy of the demonstration data folder, with the
// host window and a plan session: its lists, the path edits, the save steps
// and their order, the banks, the service actions and the pages' help.
#include "tests/programsupport/PlanFixture.h"

#include "core/ParameterRegeln.h"
#include "core/ParameterSeitenRegeln.h"
#include "core/PrGlobal.h"
#include "core/SupportPassword.h"
#include "core/TDBWertListe.h"
#include "core/TGzsDB.h"
#include "core/TdlgSupportPW.h"
#include "core/TfrmMain.h"
#include "core/TfrmParameter.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/TdlgPatinfoTexte.h"
#include "plan/PlanAnzeige.h"
#include "plan/TOpenDialog.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TTable.h"
#include "platform/help/HelpService.h"
#include "platform/help/THelpViewer.h"
#include "platform/os/SysInfoSource.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QAbstractItemView>
#include <QToolButton>
#include <QTest>

#include <functional>

#include <iostream>

#include <gtest/gtest.h>

namespace {
// The expected message texts are compared whole, so their line breaks must be this single carriage
// return and not a newline.
const QChar CR(13);
// The question of every window at Esc, the close box and "Abbrechen": "Nein" drops.
const QString Verwerfen = QStringLiteral("Sollen die Änderungen noch gespeichert werden ?");
// The build has to define the macro as a string literal, since it is joined to the path while
// compiling.
const QString HelpSource = QStringLiteral(QUORBEL_SOURCE_DIR "/data/help");

// Notes the save steps of the printer and e-mail pages.
class AufzeichnenderDialog : public TfrmParameter {
public:
    // Set after the dialog is open. Until then it is empty, and both page steps test it first,
    // because calling an empty std::function would throw.
    std::function<void(const QString&)> Notiz;

private:
    // Takes the place of the base step and does not call it, so a test with this dialog learns
    // when the page's turn comes, not what the page stores. Steps other than Speichern pass
    // unnoticed.
    void DruckerSeite(TSeitenSchritt Schritt) override
    {
        if (Schritt == TSeitenSchritt::Speichern && Notiz)
            Notiz(QStringLiteral("Drucker"));
    }
    void EMailSeite(TSeitenSchritt Schritt) override
    {
        if (Schritt == TSeitenSchritt::Speichern && Notiz)
            Notiz(QStringLiteral("EMail"));
    }
};

// A machine whose mount table the test writes.
class TestMaschine : public TSysInfoSource {
public:
    // One mount per line in the layout of the Linux mount table: device, mount point, file system,
    // options and two numbers. It is read when the dialog fills its drive list, so it has to be
    // written before CDLaufwerkeFuellen is called.
    QString Mounts;
    QString OsReleaseText() const override { return {}; }
    QString KernelRelease() const override { return {}; }
    QString MemInfoText() const override { return {}; }
    // The remaining answers are empty because the tests with this machine look at the drive list
    // alone.
    std::optional<TDiskSpace> CurrentDisk() const override { return std::nullopt; }
    QString UserName() const override { return {}; }
    QString ComputerName() const override { return {}; }
    QString MountsText() const override { return Mounts; }
};

// Fixture for the dialog by itself, without the plan screen. SetUp brings up the host, the session
// and the global price groups in step with the parameter record; a test then opens a dialog with
// Oeffnen, drives it like a user and compares the record, the settings, the site ini and the log
// of asked questions. Dialog, host and session share the same tables, so a test that leaves a
// table in edit has to cancel it.
class ParameterDialogTest : public PlanSessionTest {
protected:
    // Borrowed from the host the base fixture owns. It is valid from SetUp until that host is
    // released, which ChooseCloseAndEnd does before its test ends.
    RecordingHost* H = nullptr;
    // Holds one dialog at a time. A closed dialog is merely hidden and lives on here, so its
    // controls and result can still be read after the save or cancel.
    std::unique_ptr<TfrmParameter> Dlg;

    void SetUp() override
    {
        // The base fixture comes first, because the program folder used in the next lines belongs
        // to its tree.
        PlanSessionTest::SetUp();
        const QString Hilfe = Tree.ProgramDir() + QStringLiteral("/Hilfe");
        ASSERT_TRUE(QDir().mkpath(Hilfe));
        // QFile::copy refuses to overwrite, so this relies on a Hilfe folder that does not hold
        // these pages yet. The F1 tests read their page titles from the copies.
        for (const QString& Name : QDir(HelpSource).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(HelpSource + QLatin1Char('/') + Name, Hilfe + QLatin1Char('/') + Name));
        H = &OpenPlanHost();
        CreateSession();
        // The running price groups start equal to those in the record. A save compares the two, so
        // without this a test that touches no price group could be asked about the plan.
        H->tblParam.First();
        KassePreis = H->tblParam.FieldByName(QStringLiteral("KassePreis")).AsInteger();
        PrivatPreis = H->tblParam.FieldByName(QStringLiteral("PrivatPreis")).AsInteger();
        // These two globals are set by a save. Starting them at false lets a test see the step
        // that turns them on, and keeps one test's save from showing in the next.
        MatabfrageZeigen = false;
        DsWinVorhanden = false;
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture takes down the host and the session, because its
        // controls are bound to their tables.
        Dlg.reset();
        // The answer is static and outlives the test, while the lambdas put there capture the
        // test's locals by reference.
        TOpenDialog::TestAnswer = nullptr;
        // The viewer belongs to the help service and outlasts a test, so an open one would make a
        // later visibility check pass without any help call. It may be null if no help was shown.
        // The cast to a reference throws std::bad_cast if another kind of help service is
        // installed.
        if (THelpViewer* V = dynamic_cast<TViewerHelpService&>(HelpService()).Viewer())
            V->hide();
        PlanSessionTest::TearDown();
    }

    // Opens a dialog of the given class without a modal loop, so the call returns and the test can
    // work the controls itself. The reference is good until the next Oeffnen or Dlg.reset().
    template <class T = TfrmParameter>
    T& Oeffnen()
    {
        auto D = std::make_unique<T>();
        T& Ref = *D;
        // The new dialog is fully built before this assignment destroys the one held so far. In
        // loops that do not reset Dlg, both exist for a moment, and the old destructor runs after
        // the new constructor.
        Dlg = std::move(D);
        Dlg->show();
        return Ref;
    }
    // The rows of the bank table as a fresh cursor reads them.
    QStringList Banken()
    {
        // A cursor of its own leaves the position and edit state of the dialog's tblBank alone.
        // The names come in table order, which the tests rely on when they expect a new bank at
        // the end.
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        QStringList Namen;
        for (Bank.First(); !Bank.Eof(); Bank.Next())
            Namen << Bank.FieldByName(QStringLiteral("Bank")).AsString();
        return Namen;
    }
    // Appends a voucher and leaves it as the current row, the one a save compares with the new
    // price groups. It is posted, so a voucher found in edit later was put there by the save.
    void VoucherWithPriceGroups(int Kasse, int Privat)
    {
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(Kasse);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(Privat);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(0);
        H->tblBelege.Post();
    }
};
}  // namespace

TEST_F(ParameterDialogTest, TheRunTimeListStartsWithNoneAndNamesEachTermAboveZero)
{
    TTable& Kredit = GzsDB->tblKredit;
    ASSERT_TRUE(Kredit.Active());
    // Each pass deletes the first row, so the loop ends with the table empty whatever terms the
    // demonstration data hold.
    while (!Kredit.IsEmpty()) {
        Kredit.First();
        Kredit.Delete();
    }
    for (int Laufzeit : {1, 12}) {
        Kredit.Append();
        Kredit.FieldByName(QStringLiteral("Laufzeit")).SetAsInteger(Laufzeit);
        Kredit.Post();
    }
    // Puts the cursor on row 1 of 2, so that the check at the end would notice if filling the list
    // had left it elsewhere.
    Kredit.First();
    TfrmParameter& D = Oeffnen();
    ASSERT_EQ(D.cbLaufzeit->count(), 3);
    // Two terms give three entries, since "Keine" with 0 is added in front. The terms 1 and 12
    // cover the singular and the plural wording.
    const std::pair<const char*, int> Erwartet[] = {{"Keine", 0}, {"1 Monat", 1}, {"12 Monate", 12}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(D.cbLaufzeit->itemText(i), QString::fromUtf8(Erwartet[i].first));
        EXPECT_EQ(D.cbLaufzeit->itemData(i).toInt(), Erwartet[i].second);
    }
    EXPECT_EQ(Kredit.RecNo(), 1);   // the list is read beside the cursor
}

TEST_F(ParameterDialogTest, TheFixedListsShowTheirTextsAndWriteTheirValues)
{
    // 55 lies between the listed 50 and 60. The list must show nothing selected then, and opening
    // the dialog must not replace the stored value by one of its own.
    SetParam(H->tblParam, "PatientenAnteil", 55);   // no entry of the list
    TfrmParameter& D = Oeffnen();
    EXPECT_EQ(D.cbKassenanteil->currentIndex(), -1);
    EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("PatientenAnteil")).AsInteger(), 55);
    const QStringList Anteile = {"Privat", "0% Bonus", "20% Bonus", "30% Bonus", "Härtefall"};
    const int Werte[] = {0, 50, 60, 65, 100};
    for (int i = 0; i < Anteile.size(); ++i) {
        SCOPED_TRACE(Anteile[i].toStdString());
        EXPECT_EQ(D.cbKassenanteil->itemText(i), Anteile[i]);
        // Choosing writes straight into the record's edit buffer, so the field can be read back
        // without a save. Entry 2, "20% Bonus", for example gives 60.
        D.cbKassenanteil->Choose(i);
        EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("PatientenAnteil")).AsInteger(), Werte[i]);
    }
    // The stored start page is not the list index: entry 3 is stored as 4.
    D.cbStartseite->Choose(3);
    EXPECT_EQ(D.cbStartseite->currentText(), "Bilder");
    EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("GZSStartseite")).AsInteger(), 4);
    EXPECT_EQ(D.cbVorgabePlanungNr->itemText(5), "4.Therapieplan");
    EXPECT_EQ(D.cbKassePreis->itemText(9), "10.");
    EXPECT_EQ(D.chkSendAAEE->text(), "Ankaufanfrage && EE");   // drawn with one ampersand
    EXPECT_EQ(D.cbPlanFunAest->itemText(2), "Vorgaben benutzen");
    EXPECT_EQ(D.cbKartenleser->itemText(1), "Kobil Reader B1 PCMCIA");
}

// Runs three saves against the same kind of voucher. What triggers the question is a difference
// between the price groups in the record and the running ones; the answer decides only whether the
// voucher follows.
TEST_F(ParameterDialogTest, SavingAsksOnlyWhenThePriceGroupsChangedAndYesSwitchesTheVoucher)
{
    SetParam(H->tblParam, "KassePreis", 1);
    SetParam(H->tblParam, "PrivatPreis", 6);
    KassePreis = 1;
    PrivatPreis = 6;
    // The message counts price groups from one while the fields count from zero: the new groups 2
    // and 6 appear as 3. and 7., the voucher's 1 and 4 as 2. and 5.
    const QString Frage = QStringLiteral("Die in den Parametern hinterlegten Preisgruppen (3./7.)") + CR
                          + QStringLiteral("stimmen nicht mit denen der aktuellen Planung (2./5.) überein.") + CR
                          + QStringLiteral("Soll die Planung auf die neuen Preisgruppen umgestellt werden?");
    struct Fall {
        const char* Name;
        int NeueKasse;        // -1: the record is edited without touching the groups
        const char* Antwort;  // nullptr: no question
        int BelegKasse;
        // Whether the voucher is left in edit after the save. "Yes" changes it without posting, so
        // that the change still counts as unsaved work of the plan.
        bool BelegBearbeitet;
    } Faelle[] = {
        {"unchanged", -1, nullptr, 1, false},
        {"changed, No", 2, "No", 1, false},
        {"changed, Yes", 2, "Yes", 2, true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The changed cases leave 2 behind in the record and in the running value, so both go back
        // to 1. The private group stays at 6 throughout.
        SetParam(H->tblParam, "KassePreis", 1);
        KassePreis = 1;
        // The voucher's private group 4 already differs from the 6 in the parameters. The
        // "unchanged" case still expects no question, which shows that a mismatch with the voucher
        // alone does not trigger it.
        VoucherWithPriceGroups(1, 4);
        TfrmParameter& D = Oeffnen();
        // Puts the record into edit without changing a field, so the save has something to post
        // but no new price group.
        if (F.NeueKasse < 0)
            H->tblParam.Edit();
        else
            D.cbKassePreis->Choose(F.NeueKasse);
        // Answers have to be queued before the click, because the question comes up and is
        // answered while the click is still running.
        if (F.Antwort)
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Preisgruppen"));
        D.btnSpeichern->click();
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(MsgTexts(), F.Antwort ? QStringList{Frage} : QStringList{});
        // The running price group follows the saved record even after "No"; that answer spares
        // only the voucher.
        EXPECT_EQ(KassePreis, F.NeueKasse < 0 ? 1 : F.NeueKasse);
        EXPECT_EQ(H->tblParam.State(), dsBrowse);
        EXPECT_EQ(H->tblBelege.State() == dsEdit, F.BelegBearbeitet);
        EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("Preis")).AsInteger(), F.BelegKasse);
        // "Yes" brings over both groups. The private one goes from 4 to 6 although only the other
        // was changed in the dialog.
        EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).AsInteger(), F.BelegBearbeitet ? 6 : 4);
        // Drops the edit that "Yes" left open, before the next case appends its own voucher.
        if (H->tblBelege.State() == dsEdit)
            H->tblBelege.Cancel();
        Dlg.reset();
        TestResponder().Reset();
    }
}

TEST_F(ParameterDialogTest, LeavingAPathEditRemovesOneTrailingSeparatorAndShowsIt)
{
    TfrmParameter& D = Oeffnen();
    // Exactly one separator is taken off, of either kind: "/srv/daten//" becomes "/srv/daten/" and
    // not "/srv/daten". A path without one and an empty path stay as they are.
    const std::pair<const char*, const char*> Faelle[] = {
        {"C:\\Daten\\", "C:\\Daten"}, {"/srv/daten/", "/srv/daten"}, {"/srv/daten", "/srv/daten"},
        {"/srv/daten//", "/srv/daten/"}, {"", ""}};
    for (const auto& [Getippt, Erwartet] : Faelle) {
        SCOPED_TRACE(Getippt);
        D.edDatenPfad->setText(QString::fromUtf8(Getippt));
        // Setting text from code moves no focus, so the step that normally runs on leaving the
        // edit is called by hand.
        D.edDatenPfadExit();
        EXPECT_EQ(D.DatenPfad, QString::fromUtf8(Erwartet));
        EXPECT_EQ(D.edDatenPfad->text(), QString::fromUtf8(Erwartet));
        D.edVideoPfad->setText(QString::fromUtf8(Getippt));
        D.edVideoPfadExit();
        EXPECT_EQ(D.VideoPfad, QString::fromUtf8(Erwartet));
    }
    // Leaving the edit changes the dialog's own DatenPfad; the program's setting must not move
    // until the save, which also writes it to the site ini.
    const QString Alt = Settings.DatenPfad;
    D.edDatenPfad->setText(QStringLiteral("/srv/neu/"));
    D.edDatenPfadExit();
    EXPECT_EQ(Settings.DatenPfad, Alt);   // only the save takes it over
    D.btnSpeichern->click();
    EXPECT_EQ(Settings.DatenPfad, "/srv/neu");
    EXPECT_EQ(IniValue(SiteIni(), QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad")), "/srv/neu");
}

// A data folder chosen through the folder button and then cancelled used to
// stay in the running program, and the host's end wrote it into the site ini,
// so the next start opened the other folder.
class DataFolderChoiceTest : public ParameterDialogTest {
protected:
    void ChooseCloseAndEnd(bool Speichern);
};

// Chooses another folder through the button, closes the dialog by save or cancel, ends the host
// and then reads the folder back from the site ini. Going as far as the end of the host matters,
// because that end writes the settings still held in memory.
void DataFolderChoiceTest::ChooseCloseAndEnd(bool Speichern)
{
    const QString Neu = Tree.Root() + QStringLiteral("/AndereDaten");
    const QString Alt = Settings.DatenPfad;
    // Takes a copy of the open dialog as the button prepared it, so its fields can be checked
    // after the click is over.
    TOpenDialog Gesehen;
    TOpenDialog::TestAnswer = [&](const TOpenDialog& od) {
        Gesehen = od;
        // The answer names a file, and the dialog must keep the folder alone. Neither the folder
        // nor the file is created here, so the choice is taken without looking whether they exist.
        return Neu + QStringLiteral("/gzsSymbole.db");
    };
    TfrmParameter& D = Oeffnen();
    D.btnDatenPfad->click();
    EXPECT_EQ(Gesehen.Title, "Datenbank");
    EXPECT_EQ(Gesehen.Filter, "Paradox Dateien (*.db)|*.db");
    EXPECT_EQ(Gesehen.FileName, "gzsSymbole.db");
    EXPECT_EQ(Gesehen.DefaultExt, "db");
    EXPECT_EQ(Gesehen.InitialDir, Alt);
    EXPECT_EQ(D.edDatenPfad->text(), Neu);
    // The chosen folder counts as a change, so a cancel asks first. A save asks nothing and must
    // find no queued answer.
    if (!Speichern)
        ExpectQuestion(QStringLiteral("No"), Verwerfen);
    (Speichern ? D.btnSpeichern : D.btnAbbrechen)->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(Settings.DatenPfad, Speichern ? Neu : Alt);
    // Taken down from the user inwards: the dialog, the session, the database module and last the
    // host. The pointer to the module is cleared so that a later delete finds null and does
    // nothing.
    Dlg.reset();
    Session.reset();
    delete GzsDB;
    GzsDB = nullptr;
    Host.reset();
    // Reads the ini with Python instead of the program's own reader, so an error shared by the
    // program's writing and reading cannot hide. The file is decoded as cp1252, and interpolation
    // is off so that a percent sign in the path stays a plain character.
    const QByteArray Gelesen = RunPython(QStringLiteral(R"(
import sys, configparser
ini = configparser.ConfigParser(interpolation=None)
ini.read(sys.argv[1], encoding='cp1252')
sys.stdout.buffer.write(ini['Vorgaben']['DatenPfad'].encode('utf-8'))
)"),
                                         {SiteIni()});
    EXPECT_EQ(QString::fromUtf8(Gelesen), Speichern ? Neu : Alt);
}
TEST_F(DataFolderChoiceTest, ACancelledChoiceLeavesTheOldFolderInTheSiteIniWhenTheHostEnds)
{
    ChooseCloseAndEnd(false);
}

TEST_F(DataFolderChoiceTest, ASavedChoiceReachesTheSiteIni)
{
    ChooseCloseAndEnd(true);
}

// Records the order of a whole save from four sides: the two page steps, the after-post events of
// both parameter records and of the bank table, the global values at each of these moments, and
// the number of questions asked so far. Each value that a step sets starts out different, so its
// change tells whether the step has run.
TEST_F(ParameterDialogTest, TheSaveStepsRunInTheirOrder)
{
    const QString DsWin = Tree.Root() + QStringLiteral("/DSWIN");
    ASSERT_TRUE(QDir().mkpath(DsWin));
    // An empty file is enough, because only the name of the program in the folder is looked at.
    QFile Exe(DsWin + QStringLiteral("/dswin.exe"));
    ASSERT_TRUE(Exe.open(QIODevice::WriteOnly));
    Exe.close();
    Settings.DsWinPfad = QStringLiteral("C:\\DSWIN");
    Settings.PlanFun = false;
    SetParam(H->tblParam, "KassePreis", 1);
    KassePreis = 1;
    // The private group equals the running one, so the price question later comes from the changed
    // KassePreis alone.
    VoucherWithPriceGroups(1, PrivatPreis);
    SetParam(H->tblParam2, "MatabfrageZeigen", 0);

    QStringList Schritte;
    auto& D = Oeffnen<AufzeichnenderDialog>();
    const QString AlterPfad = Settings.DatenPfad;
    // Called from inside the save. The printer page must find the DS-Win folder and the plan
    // switch already taken over but MatabfrageZeigen not yet; the e-mail page must find that one
    // set and the data folder still the old one.
    D.Notiz = [&](const QString& Schritt) {
        Schritte << Schritt;
        if (Schritt == "Drucker") {
            EXPECT_EQ(Settings.DsWinPfad, DsWin);   // step 1
            EXPECT_TRUE(DsWinVorhanden);
            EXPECT_TRUE(Settings.PlanFun);           // step 2
            EXPECT_FALSE(MatabfrageZeigen);          // step 4 still to come
        } else {
            EXPECT_TRUE(MatabfrageZeigen);
            EXPECT_EQ(Settings.DatenPfad, AlterPfad);   // step 5 takes it after the page
            EXPECT_NE(IniValue(SiteIni(), QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad")), "/srv/neu");
        }
    };
    // The host's own handlers are kept and called first, so its work after a post still happens
    // while the test listens.
    const auto HostNachParam = H->tblParam.AfterPost;
    const auto HostNachParam2 = H->tblParam2.AfterPost;
    // When the first parameter record is posted, the new data folder is already in the site ini
    // and the price question has not come yet. The parameter D here is the data set and hides the
    // dialog of the same name.
    H->tblParam.AfterPost = [&](TDataSet& D) {
        if (HostNachParam)
            HostNachParam(D);
        Schritte << QStringLiteral("DPARAM");
        EXPECT_EQ(IniValue(SiteIni(), QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad")), "/srv/neu");
        EXPECT_TRUE(MsgTexts().isEmpty());
    };
    // The question falls between the two posts, so exactly one text is in the log by now.
    H->tblParam2.AfterPost = [&](TDataSet& D) {
        if (HostNachParam2)
            HostNachParam2(D);
        Schritte << QStringLiteral("DPARAM2");
        EXPECT_EQ(MsgTexts().size(), 1);   // the price-group question came first
    };
    D.tblBank.AfterPost = [&](TDataSet&) { Schritte << QStringLiteral("Bank"); };

    D.edDsWinPfad->SetPath(DsWin);
    D.chkPlanFun->setChecked(true);
    D.chkMatabfrageZeigen->Toggle();
    D.edDatenPfad->setText(QStringLiteral("/srv/neu"));
    D.edDatenPfadExit();
    D.cbKassePreis->Choose(2);
    D.btnBankNeuClick();
    Schritte.clear();   // the new bank row's own post
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Preisgruppen"));
    D.btnSpeichern->click();
    EXPECT_EQ(Schritte, QStringList({"Drucker", "EMail", "DPARAM", "DPARAM2", "Bank"}));
    // The host outlives this function and the handlers capture its locals by reference, so the
    // original ones go back before the locals are gone.
    H->tblParam.AfterPost = HostNachParam;
    H->tblParam2.AfterPost = HostNachParam2;
    // The "Yes" to the price question left the voucher in edit.
    H->tblBelege.Cancel();
}

TEST_F(ParameterDialogTest, TheDsWinFolderIsTakenOnlyWhenItHoldsTheProgram)
{
    const QString Mit = Tree.Root() + QStringLiteral("/Mit");
    const QString Gross = Tree.Root() + QStringLiteral("/Gross");
    const QString Ohne = Tree.Root() + QStringLiteral("/Ohne");
    const QString Ordner = Tree.Root() + QStringLiteral("/NurOrdner");
    // The last path creates a folder that itself bears the name DSWIN.EXE, with its parent. It has
    // to be turned down, as the program must be a file.
    for (const QString& O : {Mit, Gross, Ohne, Ordner + QStringLiteral("/DSWIN.EXE")})
        ASSERT_TRUE(QDir().mkpath(O));
    for (const QString& Datei : {Mit + QStringLiteral("/DsWin.Exe"), Gross + QStringLiteral("/DSWIN.EXE"),
                                 Ohne + QStringLiteral("/anderes.exe")}) {
        // Opening for writing creates the empty file, and the destructor closes it at the end of
        // each pass.
        QFile F(Datei);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    // DsWinOrdner gets the typed and the stored folder and answers with the folder to take over,
    // or with nothing if the stored one is to stay. A trailing separator is removed before the
    // comparison, so the stored folder typed with a slash counts as no change. The file name is
    // matched in any case, also where the file system tells cases apart.
    const struct {
        const char* Name;
        QString Eingabe, Bisher;
        std::optional<QString> Erwartet;
    } Faelle[] = {
        {"any case of the name", Mit + QLatin1Char('/'), QStringLiteral("C:\\DSWIN"), Mit},
        {"upper case", Gross, QString(), Gross},
        {"no program", Ohne + QLatin1Char('/'), QStringLiteral("C:\\DSWIN"), std::nullopt},
        {"a folder named like it", Ordner, QString(), std::nullopt},
        {"the stored folder", Mit + QLatin1Char('/'), Mit, std::nullopt},
        {"empty", QString(), QStringLiteral("C:\\DSWIN"), std::nullopt},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(DsWinOrdner(F.Eingabe, F.Bisher), F.Erwartet);
    }

    // The same rule through the dialog: a folder without the program is passed over silently. The
    // save still goes through, the old folder stays and DsWinVorhanden remains false.
    Settings.DsWinPfad = QStringLiteral("C:\\DSWIN");
    TfrmParameter& D = Oeffnen();
    D.edDsWinPfad->SetPath(Ohne);
    D.btnSpeichern->click();
    EXPECT_EQ(Settings.DsWinPfad, "C:\\DSWIN");
    EXPECT_FALSE(DsWinVorhanden);
}

TEST_F(ParameterDialogTest, FFourSavesAndClosesAndTheKeyIsConsumed)
{
    TfrmParameter& D = Oeffnen();
    // The box is set against the stored value, whatever that is, so the save always has a change
    // to show.
    D.chkTwain16Bit->setChecked(!Settings.Twain16Bit);
    const bool Neu = D.chkTwain16Bit->isChecked();
    D.edVideoPfad->setText(QStringLiteral("/srv/videos/"));
    D.edVideoPfadExit();
    // The key goes to an edit on a page, not to the dialog, so it also shows that F4 works while a
    // control inside has the focus.
    QTest::keyClick(D.edVideoPfad, Qt::Key_F4);
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(D.ModalResult(), mrOk);
    EXPECT_EQ(Settings.Twain16Bit, Neu);
    EXPECT_EQ(Settings.VideoPfad, "/srv/videos");
}

// "Speichern" and F4 posted the parameter records only: a row still being
// typed in one of the grids stayed in edit, to be lost with the next cancel
// or the end of the program. F4 leaves the cell's editor open, so the typed
// text itself must reach the row.
TEST_F(ParameterDialogTest, FFourAndSpeichernStoreARowStillBeingTypedInEveryGrid)
{
    // Grid names the control, Column is the column typed into, and Field is the data set field
    // behind it, by which the row is found again afterwards.
    const struct {
        const char* Grid;
        int Column;
        const char* Field;
        const char* Typed;
    } Rows[] = {
        {"grdZahnfarben", 0, "Farbe", "A3 neu"},
        {"grdTermine", 0, "Beschreibung", "Anprobe neu"},
        {"grdKassen", 2, "Name", "Kasse neu"},
        {"grdPunktwerte", 0, "Punktwert", "2"},
        {"grdKassenanteile", 0, "Kassenzuschuss", "3"},
    };
    for (const bool MitF4 : {true, false}) {
        for (const auto& Row : Rows) {
            SCOPED_TRACE(std::string(Row.Grid) + (MitF4 ? " F4" : " Speichern"));
            TfrmParameter& D = Oeffnen();
            auto* G = D.findChild<TDBGrid*>(QLatin1String(Row.Grid));
            ASSERT_NE(G, nullptr);
            // Climbs from the grid to the page that holds it; indexOf gives -1 for a widget that
            // is not a page. Only on the current page is the grid visible and able to take the
            // focus.
            for (QWidget* Seite = G->parentWidget(); Seite; Seite = Seite->parentWidget())
                if (D.pgcParameter->indexOf(Seite) >= 0)
                    D.pgcParameter->setCurrentWidget(Seite);
            D.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
            // Used again after the dialog has closed. That works because closing hides the dialog,
            // and Dlg keeps it until the next Oeffnen.
            TDataSet& Zeilen = *G->DataSource()->DataSet();
            // The demonstration folder leaves some of these tables empty; the
            // typing goes into a stored row.
            if (Zeilen.IsEmpty()) {
                Zeilen.Append();
                Zeilen.FieldByName(QLatin1String(Row.Field)).SetAsString(QStringLiteral("1"));
                Zeilen.Post();
            }
            Zeilen.First();
            G->setFocus();
            G->setCurrentIndex(G->model()->index(0, Row.Column));
            // F2 opens the cell's editor, which then holds the focus. The keys that follow have to
            // go to that editor, as they would when a user types.
            QTest::keyClick(G, Qt::Key_F2);
            QWidget* Editor = QApplication::focusWidget();
            ASSERT_NE(Editor, G);
            QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
            // The second round types another value, "21" after "2" for example. With the same
            // text, the row stored by the F4 round would be found and the round with the button
            // would prove nothing.
            const QString Typed = QLatin1String(Row.Typed) + (MitF4 ? QString() : QStringLiteral("1"));
            QTest::keyClicks(Editor, Typed);
            // Nothing leaves the cell before F4 or the click, so the save itself has to bring the
            // typed text from the editor into the row and then post it.
            if (MitF4)
                QTest::keyClick(Editor, Qt::Key_F4);
            else
                D.btnSpeichern->click();
            EXPECT_FALSE(D.isVisible());
            EXPECT_EQ(Zeilen.State(), dsBrowse);
            EXPECT_TRUE(Zeilen.Locate(QLatin1String(Row.Field), Typed, 0)) << Typed.toStdString();
        }
    }
}

TEST_F(ParameterDialogTest, CancelStoresNoneOfTheDialogsOwnValues)
{
    // A full copy of the settings, since the dialog works on the global ones.
    const TSettings Vorher = Settings;
    TestMaschine M;
    M.Mounts = QStringLiteral("/dev/sr0 /media/cdrom iso9660 ro 0 0\n/dev/sdb1 /media/anna/STICK vfat rw 0 0\n");
    TfrmParameter& D = Oeffnen();
    // The machine is exchanged after the dialog was built, so the drive list has to be filled
    // again from the test's mount table. Its two mounts, an iso9660 and a vfat one, give two
    // entries, the second with the path E:\.
    D.Maschine = &M;
    D.CDLaufwerkeFuellen();
    EXPECT_EQ(D.cbCDLaufwerk->count(), 2);
    D.cbCDLaufwerk->setCurrentIndex(1);
    EXPECT_EQ(D.CDPfad, "E:\\");
    D.cbKartenleser->setCurrentIndex(1);
    D.edVideoPfad->setText(QStringLiteral("/srv/videos"));
    D.edVideoPfadExit();
    D.chkPlanAest->setChecked(!Vorher.PlanAest);
    ExpectQuestion(QStringLiteral("No"), Verwerfen);
    D.btnAbbrechen->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(Settings.CDPfad, Vorher.CDPfad);
    EXPECT_EQ(Settings.Kartenleser, Vorher.Kartenleser);
    EXPECT_EQ(Settings.VideoPfad, Vorher.VideoPfad);
    EXPECT_EQ(Settings.PlanAest, Vorher.PlanAest);
}

// Esc, the close box and "Abbrechen" dropped typed settings without a word,
// and later offered only to drop them. Now a changed dialog asks the question
// of every window: "Abbrechen" keeps it open with what was typed, "Nein"
// stores nothing, "Ja" stores. An unchanged dialog closes without a question.
TEST_F(ParameterDialogTest, EscAbbrechenAndTheCloseBoxAskTheCommonQuestionAboutTypedSettings)
{
    const QString Vorher = Settings.SMTP;
    // Each way of closing is a function, so the same sequence of answers can run over all three.
    const struct {
        const char* Row;
        std::function<void(TfrmParameter&)> Schliessen;
    } Rows[] = {
        {"Esc", [](TfrmParameter& D) { QTest::keyClick(&D, Qt::Key_Escape); }},
        {"Abbrechen", [](TfrmParameter& D) { D.btnAbbrechen->click(); }},
        {"close box", [](TfrmParameter& D) { D.close(); }},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        // Empties the log and the queued answers, so that the counts further down belong to this
        // round only.
        TestResponder().Reset();
        TfrmParameter& D = Oeffnen();
        D.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        // Selecting everything first makes the typed text replace the old address instead of being
        // added to it.
        D.edSMTP->selectAll();
        QTest::keyClicks(D.edSMTP, QStringLiteral("mail.praxis-neu.de"));
        // The first close is answered with "Cancel" and must leave dialog and text as they are;
        // the second, with "No", closes it. Closing twice also shows that a question once
        // cancelled comes again.
        ExpectQuestion(QStringLiteral("Cancel"), Verwerfen);
        Row.Schliessen(D);
        ASSERT_TRUE(D.isVisible());
        EXPECT_EQ(D.edSMTP->text(), QStringLiteral("mail.praxis-neu.de"));
        ExpectQuestion(QStringLiteral("No"), Verwerfen);
        Row.Schliessen(D);
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(Settings.SMTP, Vorher);
        EXPECT_EQ(MsgTexts().size(), 2) << "one question for each close";

        TestResponder().Reset();
        // This call destroys the dialog that D refers to, so D must not be used from here on.
        TfrmParameter& Wieder = Oeffnen();
        Wieder.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Wieder));
        Wieder.edSMTP->selectAll();
        QTest::keyClicks(Wieder.edSMTP, QStringLiteral("mail.praxis-neu.de"));
        ExpectQuestion(QStringLiteral("Yes"), Verwerfen);
        Row.Schliessen(Wieder);
        EXPECT_FALSE(Wieder.isVisible());
        EXPECT_EQ(Settings.SMTP, QStringLiteral("mail.praxis-neu.de"));
        EXPECT_EQ(MsgTexts().size(), 1);
        // "Yes" really changed the global setting. Without putting it back, the next way of
        // closing would type a text equal to the stored one, which is no change.
        Settings.SMTP = Vorher;
    }
    TestResponder().Reset();
    TfrmParameter& D = Oeffnen();
    D.btnAbbrechen->click();
    EXPECT_FALSE(D.isVisible());
    ExpectNothingAsked();
}

// A path or mail folder typed and not left is held by its edit only; the
// dialog compared the values stored on leaving, so Esc, "Abbrechen" and the
// close box let it go without a question.
TEST_F(ParameterDialogTest, APathTypedAndNotLeftIsAskedAboutOnEveryWayOut)
{
    const TSettings Vorher = Settings;
    // Seite is a pointer to a member, since the table is written before any dialog exists. It is
    // resolved on the open dialog later, because the edit must be on the visible page to take the
    // focus.
    const struct {
        const char* Edit;
        QWidget* TfrmParameter::*Seite;
    } Felder[] = {
        {"edDatenPfad", &TfrmParameter::tshStammdaten},
        {"edVideoPfad", &TfrmParameter::tshStammdaten},
        {"edPostAusPfad", &TfrmParameter::tshEMail},
        {"edPostEinPfad", &TfrmParameter::tshEMail},
    };
    const struct {
        const char* Weg;
        std::function<void(TfrmParameter&, QWidget*)> Schliessen;
    } Wege[] = {
        {"Esc", [](TfrmParameter&, QWidget* Edit) { QTest::keyClick(Edit, Qt::Key_Escape); }},
        {"Abbrechen", [](TfrmParameter& D, QWidget*) { D.btnAbbrechen->click(); }},
        {"close box", [](TfrmParameter& D, QWidget*) { D.close(); }},
    };
    // Four edits times three ways give twelve dialogs, each with its own log.
    for (const auto& F : Felder)
        for (const auto& W : Wege) {
            SCOPED_TRACE(std::string(F.Edit) + " " + W.Weg);
            TestResponder().Reset();
            TfrmParameter& D = Oeffnen();
            D.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
            D.pgcParameter->setCurrentWidget(D.*F.Seite);
            auto* Edit = D.findChild<QLineEdit*>(QLatin1String(F.Edit));
            ASSERT_NE(Edit, nullptr);
            Edit->setFocus();
            Edit->selectAll();
            // The typed path ends in a separator on purpose. Leaving the edit would remove it, so
            // finding it still there after "Cancel" shows that being asked did not rewrite the
            // text the user is working on.
            QTest::keyClicks(Edit, Tree.Root() + QStringLiteral("/getippt/"));
            ExpectQuestion(QStringLiteral("Cancel"), Verwerfen);
            W.Schliessen(D, Edit);
            ASSERT_TRUE(D.isVisible());
            EXPECT_EQ(Edit->text(), Tree.Root() + QStringLiteral("/getippt/"));
            ExpectQuestion(QStringLiteral("No"), Verwerfen);
            W.Schliessen(D, Edit);
            EXPECT_FALSE(D.isVisible());
            EXPECT_EQ(MsgTexts().size(), 2);
            // All four folders are compared in every round, so a value stored through the wrong
            // edit would be noticed too.
            EXPECT_EQ(Settings.DatenPfad, Vorher.DatenPfad);
            EXPECT_EQ(Settings.VideoPfad, Vorher.VideoPfad);
            EXPECT_EQ(Settings.PostAusPfad, Vorher.PostAusPfad);
            EXPECT_EQ(Settings.PostEinPfad, Vorher.PostEinPfad);
        }
}

// A number typed into "KZV-Nummer", then the close box: the close moved no
// focus, so the number never reached the record, the dialog asked nothing
// and the typing was gone. Now the dialog asks its question, once.
TEST_F(ParameterDialogTest, TheCloseBoxAsksAboutANumberStillInTheFocusedField)
{
    const QString Vorher = H->tblParam.FieldByName(QStringLiteral("AbrechNr")).AsString();
    TfrmParameter& D = Oeffnen();
    D.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    ASSERT_TRUE(D.edAbrechNr->isVisible());
    // No Tab or click follows the typing, so the number is in the edit alone when the close
    // begins.
    D.edAbrechNr->setFocus();
    D.edAbrechNr->selectAll();
    QTest::keyClicks(D.edAbrechNr, QStringLiteral("4711"));
    ExpectQuestion(QStringLiteral("Cancel"), Verwerfen);
    D.close();
    ASSERT_TRUE(D.isVisible());
    EXPECT_EQ(D.edAbrechNr->text(), QStringLiteral("4711"));
    ExpectQuestion(QStringLiteral("No"), Verwerfen);
    D.close();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(MsgTexts().size(), 2) << "the dialog's own question for each close, no second one";
    // To ask about the number, the dialog has to take notice of it; after "No" the field must
    // nevertheless read as it did before.
    EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("AbrechNr")).AsString(), Vorher);
}

TEST_F(ParameterDialogTest, SavingStoresTheChosenCdDriveAndCardReader)
{
    TestMaschine M;
    M.Mounts = QStringLiteral("/dev/sr0 /media/cdrom iso9660 ro 0 0\n/dev/sdb1 /media/anna/STICK vfat rw 0 0\n");
    // Known start values that differ from what is chosen later, the second entry of each list, so
    // that both comparisons at the end show a real change.
    Settings.CDPfad = QStringLiteral("D:\\");
    Settings.Kartenleser = 0;
    TfrmParameter& D = Oeffnen();
    D.Maschine = &M;
    D.CDLaufwerkeFuellen();
    ASSERT_EQ(D.cbCDLaufwerk->count(), 2);
    D.cbCDLaufwerk->setCurrentIndex(1);
    ASSERT_GT(D.cbKartenleser->count(), 1);
    D.cbKartenleser->setCurrentIndex(1);
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible());
    EXPECT_EQ(Settings.CDPfad, "E:\\");
    EXPECT_EQ(Settings.Kartenleser, 1);
}

// The address used to be refused only after the first save steps had
// written the DS-Win folder, the plan and send switches, the printer rows and
// the Twain switch; "Abbrechen" then left them changed for the end of the run
// to store.
TEST_F(ParameterDialogTest, ARefusedAddressWritesNothingThatAbbrechenWouldLeaveBehind)
{
    const QString DsWin = Tree.Root() + QStringLiteral("/DSWIN");
    ASSERT_TRUE(QDir().mkpath(DsWin));
    QFile Exe(DsWin + QStringLiteral("/dswin.exe"));
    ASSERT_TRUE(Exe.open(QIODevice::WriteOnly));
    Exe.close();
    Settings.DsWinPfad = QStringLiteral("C:\\DSWIN");
    // Taken after the DS-Win folder was set, so the copy holds the state the refused save has to
    // leave untouched. The printer settings are read separately through the same function that the
    // check uses.
    const TSettings Vorher = Settings;
    const TDruckEinstellung DruckVorher = DruckEinstellungLesen(Settings, 0);
    TfrmParameter& D = Oeffnen();
    // One change for each group of values that a save writes early: the folder, a plan switch, a
    // send switch, the Twain switch and the printer row.
    D.edDsWinPfad->SetPath(DsWin);
    D.chkPlanLabor->setChecked(!Vorher.PlanLabor);
    D.chkSendPatInfo->setChecked(!Vorher.SendPatInfo);
    D.chkTwain16Bit->setChecked(!Vorher.Twain16Bit);
    // Picks a count that surely differs from the stored one: 4 if that is 3, otherwise 3.
    D.DruckerZeilen[0].seAnzahl->setValue(DruckVorher.Anzahl == 3 ? 4 : 3);
    D.DruckerZeilen[0].chkQuerdruck->setChecked(!DruckVorher.Querdruck);
    // Both address edits get a text without an at sign, so the save is refused.
    for (QLineEdit* Adresse : {D.edEMailAdresse, D.edApiEMailAdresse})
        Adresse->setText(QStringLiteral("praxis-ohne-at.de"));
    D.btnSpeichern->click();
    ASSERT_TRUE(D.isVisible());
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Keine gülige E-Mail-Adresse!")));
    // After the refusal the dialog still holds unsaved changes, so cancelling asks as usual. Only
    // then are the settings compared, because the dialog's end is the moment at which leftovers
    // would count.
    ExpectQuestion(QStringLiteral("No"), Verwerfen);
    D.btnAbbrechen->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(Settings.DsWinPfad, Vorher.DsWinPfad);
    EXPECT_EQ(Settings.PlanLabor, Vorher.PlanLabor);
    EXPECT_EQ(Settings.SendPatInfo, Vorher.SendPatInfo);
    EXPECT_EQ(Settings.Twain16Bit, Vorher.Twain16Bit);
    EXPECT_EQ(DruckEinstellungLesen(Settings, 0), DruckVorher);
    EXPECT_EQ(Settings.EMailAdresse, Vorher.EMailAdresse);
}

// Ticked boxes of both parameter records, then "Abbrechen" and "Ja" to the
// question: nothing of it stays in force, neither in the records the program
// reads nor when the dialog opens again.
TEST_F(ParameterDialogTest, CancelDropsWhatTheTickedBoxesPutIntoTheParameterRecords)
{
    // Both switches start from a known off, one in each parameter record, so ticking them puts
    // both records into edit.
    SetParam(H->tblParam2, "Gemeinschaftspraxis", false);
    SetParam(H->tblParam, "BelegSplit", false);
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshStammdaten);
    // Clicks near the left edge at half height, which is on the box itself however wide the label
    // is.
    QTest::mouseClick(D.chkGemeinschaftspraxis, Qt::LeftButton, {}, QPoint(6, D.chkGemeinschaftspraxis->height() / 2));
    ASSERT_TRUE(D.chkGemeinschaftspraxis->GetChecked());
    // The button follows the box at once, before any save, because it reads the record's edit
    // buffer through the control.
    ASSERT_TRUE(D.btnBehandler->isVisible());
    D.chkBelegSplit->SetChecked(true);
    D.activateWindow();
    D.chkGemeinschaftspraxis->setFocus();
    ExpectQuestion(QStringLiteral("No"), Verwerfen);
    QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton);
    EXPECT_FALSE(D.isVisible());
    // Both records must be out of edit. A record left in edit would still show the cancelled
    // values to the rest of the program, and the next post would store them.
    for (TTable* T : {&H->tblParam, &H->tblParam2})
        EXPECT_EQ(T->State(), dsBrowse) << T->TableName().toStdString();
    EXPECT_FALSE(H->tblParam2.FieldByName(QStringLiteral("Gemeinschaftspraxis")).AsBoolean());
    EXPECT_FALSE(H->tblParam.FieldByName(QStringLiteral("BelegSplit")).AsBoolean());
    Dlg.reset();
    TfrmParameter& Wieder = Oeffnen();
    EXPECT_FALSE(Wieder.chkGemeinschaftspraxis->GetChecked());
    EXPECT_FALSE(Wieder.btnBehandler->isVisible());
    EXPECT_FALSE(Wieder.chkBelegSplit->GetChecked());
    EXPECT_EQ(MsgTexts().size(), 1) << "the ticked boxes are a change to ask about, the dialog opened again is none";
}

TEST_F(ParameterDialogTest, EachPageSetsItsHelpContextAndFOneOpensItsTopic)
{
    TfrmParameter& D = Oeffnen();
    EXPECT_EQ(int(D.HelpContext), 41);
    // "Stammdaten", the page the dialog opens on, comes last, so every round including that one is
    // a real change of page.
    const std::pair<QWidget*, const char*> Seiten[] = {
        {D.tshParameter, "Parameter: Parameter"}, {D.tshTexte, "Parameter: Texte"},
        {D.tshBanken, "Parameter: Banken"},       {D.tshDrucker, "Parameter: Drucker"},
        {D.tshEMail, "Parameter: E-Mail"},        {D.tshBenutzer, "Parameter: Benutzer"},
        {D.tshStammdaten, "Parameter: Stammdaten"}};
    for (const auto& [Seite, Titel] : Seiten) {
        SCOPED_TRACE(Titel);
        D.pgcParameter->setCurrentWidget(Seite);
        QApplication::setActiveWindow(&D);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        D.pgcParameter->setFocus();
        // The key goes to whatever has the focus, or to the dialog if nothing has, just as the
        // platform would deliver it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &D, Qt::Key_F1);
        THelpViewer* V = dynamic_cast<TViewerHelpService&>(HelpService()).Viewer();
        ASSERT_TRUE(V && V->isVisible());
        EXPECT_EQ(V->PageTitle(), QString::fromUtf8(Titel));
    }
}

// Help from the dialog stays on the screen, also when the viewer had been
// left low or wide at an earlier call.
TEST_F(ParameterDialogTest, HelpFromTheDialogStaysOnTheScreen)
{
    TfrmParameter& D = Oeffnen();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    // The part of the screen that windows may use, without task bars and the like.
    const QRect Frei = D.screen()->availableGeometry();
    // Three bad places: close to the bottom edge, close to the right edge, and beyond the top left
    // corner.
    const QPoint Orte[] = {{Frei.left() + 40, Frei.bottom() - 80}, {Frei.right() - 80, Frei.top() + 20},
                           {Frei.left() - 300, Frei.top() - 200}};
    for (const QPoint& Ort : Orte) {
        SCOPED_TRACE(Ort.x());
        // The first call makes sure there is a viewer. It is hidden and moved to the bad place,
        // and the second call has to bring it back into view.
        QTest::mouseClick(D.btnHilfe, Qt::LeftButton);
        THelpViewer* V = dynamic_cast<TViewerHelpService&>(HelpService()).Viewer();
        ASSERT_TRUE(V && V->isVisible());
        V->hide();
        V->move(Ort);
        QTest::mouseClick(D.btnHilfe, Qt::LeftButton);
        ASSERT_TRUE(V->isVisible());
        // The frame is compared and not the contents, so the title bar must be on the screen as
        // well.
        EXPECT_TRUE(Frei.contains(V->frameGeometry())) << V->frameGeometry().y() << " " << V->frameGeometry().height();
        EXPECT_EQ(V->PageTitle(), QStringLiteral("Parameter: Stammdaten"));
        V->hide();
    }
}

TEST_F(ParameterDialogTest, ANewBankIsPostedByNameAndBecomesTheFormsBank)
{
    TfrmParameter& D = Oeffnen();
    const QStringList Vorher = Banken();
    D.btnBankNeu->click();
    // The new bank is stored at once to get its number, and the parameter record goes into edit to
    // point at it. That edit is why the dialog has something to save.
    EXPECT_EQ(H->tblParam.State(), dsEdit);
    EXPECT_EQ(D.edBankName->text(), "Neue Bankverbindung");
    // Remembered before the save, to compare with the bank number that ends up in the parameter
    // record.
    const int Nummer = D.tblBank.FieldByName(QStringLiteral("Nummer")).AsInteger();
    EXPECT_GT(Nummer, 0);
    D.btnSpeichern->click();
    EXPECT_EQ(Banken(), Vorher + QStringList{"Neue Bankverbindung"});
    H->tblParam.First();
    EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("Bank")).AsInteger(), Nummer);
    ExpectNothingAsked();
}

// Choosing a bank in the forms' list brings its row into the name, BLZ and
// account edits, so what the user then types changes the bank chosen.
TEST_F(ParameterDialogTest, ChoosingABankInTheListShowsThatBankInTheEdits)
{
    {
        // This cursor lives only within the braces, so it is gone before the dialog opens and
        // fills its list. The two bank codes differ, which lets the BLZ edit tell which row is
        // shown.
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        for (const auto& [Name, Blz] : {std::pair{"Erste Bank", "10010010"}, std::pair{"Zweite Bank", "20020020"}}) {
            Bank.Append();
            Bank.FieldByName(QStringLiteral("Bank")).SetAsString(QLatin1String(Name));
            Bank.FieldByName(QStringLiteral("BLZ")).SetAsString(QLatin1String(Blz));
            Bank.Post();
        }
    }
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBanken);
    D.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.cbBank->setFocus();
    // The later entry comes first, so the list is walked both downwards and upwards.
    for (const char* Ziel : {"Zweite Bank", "Erste Bank"}) {
        SCOPED_TRACE(Ziel);
        const int Index = D.cbBank->findText(QLatin1String(Ziel));
        ASSERT_GE(Index, 0);
        // Steps with the arrow keys like a user. Every key press chooses an entry, so banks lying
        // between are chosen on the way as well.
        while (D.cbBank->currentIndex() != Index)
            QTest::keyClick(D.cbBank, D.cbBank->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(D.edBankName->text(), QLatin1String(Ziel));
        EXPECT_EQ(D.edBLZ->text(), QLatin1String(Ziel) == QLatin1String("Erste Bank") ? "10010010" : "20020020");
    }
    ExpectQuestion(QStringLiteral("No"), Verwerfen);   // the form's bank was chosen anew
    D.btnAbbrechen->click();
}

// "&Neu" stores its bank at once to give it a number; a cancelled dialog
// left that row behind, and it showed nameless in the forms' list.
TEST_F(ParameterDialogTest, ANewBankGoesAgainWithTheCancelledDialog)
{
    const QStringList Vorher = Banken();
    const struct {
        const char* Weg;
        std::function<void(TfrmParameter&)> Schliessen;
    } Wege[] = {
        {"Abbrechen", [](TfrmParameter& D) { D.btnAbbrechen->click(); }},
        {"close box", [](TfrmParameter& D) { D.close(); }},
    };
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Weg);
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBanken);
        D.btnBankNeu->click();
        // Typing after "Neu" puts the stored row into edit, so the cancel has to drop the typing
        // and delete the row.
        QTest::keyClicks(D.edBLZ, QStringLiteral("30030030"));
        ExpectQuestion(QStringLiteral("No"), Verwerfen);
        W.Schliessen(D);
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(Banken(), Vorher);
        TestResponder().Reset();
    }
}

// "&Neu" while a bank is being typed into stores that bank so that the new
// row can follow it; the dialog then said nothing would be saved, and
// "Nein" kept the typing anyway. "Nein" now takes it back, "Ja" keeps both.
TEST_F(ParameterDialogTest, ABankTypedIntoBeforeNeuFollowsTheDialogsAnswer)
{
    {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        Bank.Append();
        Bank.FieldByName(QStringLiteral("Bank")).SetAsString(QStringLiteral("Erste Bank"));
        Bank.FieldByName(QStringLiteral("BLZ")).SetAsString(QStringLiteral("10010010"));
        Bank.Post();
    }
    const QStringList Vorher = Banken();
    // Reads with a fresh cursor, so it sees what is stored and not what stands in the dialog's
    // edits. "(fehlt)" makes a missing bank differ from one with an empty code.
    const auto GespeicherteBlz = [] {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        return Bank.Locate(QStringLiteral("Bank"), QStringLiteral("Erste Bank"), 0)
                   ? Bank.FieldByName(QStringLiteral("BLZ")).AsString()
                   : QStringLiteral("(fehlt)");
    };
    // "No" runs first: it must leave the bank at 10010010, which is also the start that the "Yes"
    // round needs.
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        TestResponder().Reset();
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBanken);
        D.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        D.cbBank->setFocus();
        const int Index = D.cbBank->findText(QStringLiteral("Erste Bank"));
        ASSERT_GE(Index, 0);
        while (D.cbBank->currentIndex() != Index)
            QTest::keyClick(D.cbBank, D.cbBank->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(D.edBankName->text(), QStringLiteral("Erste Bank"));
        D.edBLZ->setFocus();
        D.edBLZ->selectAll();
        QTest::keyClicks(D.edBLZ, QStringLiteral("99999999"));
        // The typed code is stored here without a question, because the decision is left to the
        // question at the end.
        QTest::mouseClick(D.btnBankNeu, Qt::LeftButton);
        EXPECT_EQ(D.edBankName->text(), QStringLiteral("Neue Bankverbindung"));
        ExpectNothingAsked();
        ExpectQuestion(QLatin1String(Antwort), Verwerfen);
        D.btnAbbrechen->click();
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(MsgTexts().size(), 1);
        const bool Ja = QLatin1String(Antwort) == QLatin1String("Yes");
        // After "No" the first bank is back at 10010010 and the new row is gone; after "Yes" the
        // bank has 99999999 and the new row stays at the end.
        EXPECT_EQ(GespeicherteBlz(), Ja ? QStringLiteral("99999999") : QStringLiteral("10010010"));
        EXPECT_EQ(Banken(), Ja ? Vorher + QStringList{"Neue Bankverbindung"} : Vorher);
    }
}

// A bank chosen in the forms' list while another bank's row is being typed
// into: the row stayed in edit under the edits while the list named the
// other bank, so the typing ended up on the wrong bank or went unseen.
TEST_F(ParameterDialogTest, ChoosingABankWhileAnotherIsTypedIntoAsksAboutTheTyping)
{
    {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        for (const auto& [Name, Blz] : {std::pair{"Erste Bank", "10010010"}, std::pair{"Zweite Bank", "20020020"}}) {
            Bank.Append();
            Bank.FieldByName(QStringLiteral("Bank")).SetAsString(QLatin1String(Name));
            Bank.FieldByName(QStringLiteral("BLZ")).SetAsString(QLatin1String(Blz));
            Bank.Post();
        }
    }
    const auto GespeicherteBlz = [](const char* Name) {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        return Bank.Locate(QStringLiteral("Bank"), QLatin1String(Name), 0) ? Bank.FieldByName(QStringLiteral("BLZ")).AsString()
                                                                         : QStringLiteral("(fehlt)");
    };
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBanken);
        D.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        // A failed ASSERT inside the lambda leaves only the lambda, not the test; GoogleTest
        // allows it here because the lambda returns nothing.
        const auto Waehlen = [&D](const char* Ziel) {
            const int Index = D.cbBank->findText(QLatin1String(Ziel));
            ASSERT_GE(Index, 0);
            D.cbBank->setFocus();
            while (D.cbBank->currentIndex() != Index)
                QTest::keyClick(D.cbBank, D.cbBank->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
        };
        Waehlen("Erste Bank");
        ASSERT_EQ(D.edBankName->text(), QStringLiteral("Erste Bank"));
        D.edBLZ->setFocus();
        D.edBLZ->selectAll();
        QTest::keyClicks(D.edBLZ, QStringLiteral("99999999"));
        // Queued before the list moves, since the question comes up with the first step away from
        // the bank being typed into.
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        Waehlen("Zweite Bank");
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(D.edBankName->text(), QStringLiteral("Zweite Bank")) << "the edits show the bank chosen";
        EXPECT_EQ(D.edBLZ->text(), QStringLiteral("20020020"));
        const bool Ja = QLatin1String(Antwort) == QLatin1String("Yes");
        // Read while the dialog is still open, so it shows what this question did. What the final
        // "No" makes of a "Yes" given here is the subject of
        // ABankStoredOnChoosingAnotherFollowsTheDialogsAnswer.
        EXPECT_EQ(GespeicherteBlz("Erste Bank"), Ja ? QStringLiteral("99999999") : QStringLiteral("10010010"));
        // The second bank must keep its own code, or the typing would have gone to the wrong row.
        EXPECT_EQ(GespeicherteBlz("Zweite Bank"), QStringLiteral("20020020"));
        TestResponder().Reset();
        ExpectQuestion(QStringLiteral("No"), Verwerfen);   // the form's bank was chosen anew
        D.btnAbbrechen->click();
        TestResponder().Reset();
    }
}

TEST_F(ParameterDialogTest, DeletingABankAsksAndOnlyYesDeletes)
{
    TfrmParameter& D = Oeffnen();
    // Makes a bank that may be deleted. Posting it and cancelling the parameter edit that came
    // with it leave nothing pending, so the only question in this test is the one about deleting.
    D.btnBankNeuClick();
    D.tblBank.Post();
    H->tblParam.Cancel();
    const QStringList Vorher = Banken();
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        // Places the table on the bank just made, the last row; that is why "Yes" is expected to
        // shorten the list at its end.
        D.tblBank.Last();
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Bankverbindung"));
        D.btnBankLoeschen->click();
        EXPECT_EQ(MsgTexts(), QStringList{"Soll diese Bankverbindung wirklich gelöscht werden"});
        EXPECT_EQ(Banken(), QString::fromUtf8(Antwort) == "Yes" ? Vorher.mid(0, Vorher.size() - 1) : Vorher);
        TestResponder().Reset();
    }
}

// Walks through both service actions with each answer. An action that goes through saves the
// dialog, raises its flag for the program's end and closes with result 5; one that is refused
// leaves settings, flags and dialog as they were.
TEST_F(ParameterDialogTest, TheServiceActionsBeepAskAndEndWithFiveAfterSaving)
{
    const QString Reparatur = QStringLiteral("Achtung, Sie haben die Dateireparatur angewählt!") + CR
                              + QStringLiteral("Alle nicht gespeicherten Daten gehen verloren!") + CR + CR
                              + QStringLiteral("Das Programm wird nach der Reparatur beendet!");
    const QString Werk =
        QStringLiteral("ACHTUNG! Sie haben \"Werksvorgaben wiederherstellen\" angewählt!") + CR + CR
        + QStringLiteral("Alle Jumbo-Stammdaten werden wiederhergestellt und Änderungen an den Jumbos gehen verloren!")
        + CR + QStringLiteral("Änderungen an Leistungen, Material, gespeicherte Planungen und die Parameter bleiben "
                              "erhalten.")
        + CR + CR + QStringLiteral("Das Programm wird nach dem Vorgang beendet! Werksvorgaben wirklich wiederherstellen?");
    const QString Richtig = QString::number(SupportPasswordForDate(Date()));
    // A number that differs from the right one on every date: 12345 gives 12346, and 99999 wraps
    // round to 1.
    const QString Falsch = QString::number(SupportPasswordForDate(Date()) % 99999 + 1);
    const struct {
        const char* Name;
        bool Werksvorgaben;
        const char* Antwort;
        QString Passwort;   // empty: not asked
        bool Beendet;
    } Faelle[] = {
        {"repair, Yes", false, "Yes", {}, true},
        {"repair, No", false, "No", {}, false},
        {"factory, Yes, right password", true, "Yes", Richtig, true},
        {"factory, Yes, wrong password", true, "Yes", Falsch, false},
        {"factory, No", true, "No", {}, false},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Both requests live in the session and the host, so the case before would otherwise show
        // through. The Gate below is new for each case for the same reason.
        Session->TabellenreparaturAngefordert = false;
        H->FactoryRestoreRequested = false;
        TSupportPasswordGate Gate;
        TfrmParameter& D = Oeffnen();
        bool Gefragt = false;
        // Stands in for showing the password window. It fills the real dialog and presses its save
        // button without a modal loop, so the real check decides, and Gefragt notes that it was
        // asked at all.
        D.SupportPasswortBestaetigt = [&] {
            Gefragt = true;
            TdlgSupportPW P;
            P.Gate = &Gate;
            P.edtPassword->setText(F.Passwort);
            P.btnSaveClick();
            return P.ModalResult() == mrOk;
        };
        // A changed path serves as the mark of a save: it reaches the settings only if the save
        // steps ran.
        D.edVideoPfad->setText(QStringLiteral("/srv/dienst"));
        D.edVideoPfadExit();
        ExpectQuestion(QLatin1String(F.Antwort), F.Werksvorgaben ? QStringLiteral("Werksvorgaben")
                                                                 : QStringLiteral("Dateireparatur"));
        (F.Werksvorgaben ? D.btnWerksvorgaben : D.btnTabellenreparatur)->click();
        ASSERT_FALSE(MsgLog().isEmpty());
        // The warning tone has to be the first entry in the log, before the question.
        EXPECT_EQ(MsgLog()[0].Kind, MsgRequest::TKind::Beep);
        EXPECT_EQ(MsgLog()[0].Beep, TBeepKind::Warning);
        EXPECT_EQ(MsgTexts().value(0), F.Werksvorgaben ? Werk : Reparatur);
        // The password is asked only after "Yes" to the factory settings, not for the repair and
        // not after "No".
        EXPECT_EQ(Gefragt, !F.Passwort.isEmpty());
        EXPECT_EQ(D.isVisible(), !F.Beendet);
        EXPECT_EQ(D.ModalResult(), F.Beendet ? 5 : 0);
        // Both actions ask for the table repair; the factory settings raise the second flag in
        // addition.
        EXPECT_EQ(Session->TabellenreparaturAngefordert, F.Beendet);
        EXPECT_EQ(H->FactoryRestoreRequested, F.Beendet && F.Werksvorgaben);
        EXPECT_EQ(Settings.VideoPfad == "/srv/dienst", F.Beendet);   // the save steps ran
        // Cleared so that a stored path from this case cannot pass for a save in the next.
        Settings.VideoPfad.clear();
        Dlg.reset();
        TestResponder().Reset();
    }
    EXPECT_EQ(Oeffnen().btnTabellenreparatur->toolTip(),
              "Startet den Dialog zum Reparieren und Prüfen der Tabellen bzw. Indizes");
    EXPECT_EQ(Dlg->btnWerksvorgaben->toolTip(), "Jumbo-Stammdaten in Auslieferzustand versetzen");
}

TEST_F(ParameterDialogTest, JointPracticeAndMultiLaboratoryModeShowTheirControls)
{
    for (const bool Mehrlabor : {false, true}) {
        SCOPED_TRACE(Mehrlabor);
        // Set before the dialog is opened, as the button's visibility is checked on a dialog that
        // already started in this mode.
        Settings.MehrLaborModus = Mehrlabor;
        SetParam(H->tblParam2, "Gemeinschaftspraxis", false);
        TfrmParameter& D = Oeffnen();
        EXPECT_EQ(D.btnWerksvorgaben->isVisible(), Mehrlabor);
        // The record starts with the switch off, so beginning with true makes both rounds a real
        // change. The practice's own number and the dentists' button take turns: one shows while
        // the other is hidden.
        for (const bool Gemeinschaft : {true, false}) {
            SCOPED_TRACE(Gemeinschaft);
            D.chkGemeinschaftspraxis->SetChecked(Gemeinschaft);
            EXPECT_EQ(D.btnBehandler->isVisible(), Gemeinschaft);
            EXPECT_EQ(D.edAbrechNr->isVisible(), !Gemeinschaft);
            EXPECT_EQ(D.lblAbrechNr->isVisible(), !Gemeinschaft);
        }
        // The box wrote into the shared record, which would otherwise stay in edit for the next
        // round.
        H->tblParam2.Cancel();
        Dlg.reset();
    }
}

TEST_F(ParameterDialogTest, OnlyOnePageCanBeShown)
{
    TfrmParameter& D = Oeffnen();
    D.NurSeiteZeigen(D.tshEMail);
    EXPECT_EQ(D.pgcParameter->currentWidget(), D.tshEMail);
    // The other tabs are hidden, not removed, so the count and the indexes stay the same.
    for (int i = 0; i < D.pgcParameter->count(); ++i)
        EXPECT_EQ(D.pgcParameter->isTabVisible(i), D.pgcParameter->widget(i) == D.tshEMail) << i;
    // The help follows the page shown: 92 here, against 41 on the page the dialog opens on.
    EXPECT_EQ(int(D.HelpContext), 92);
}

TEST_F(ParameterDialogTest, TheInsurerGridsNewRowIsAnInsurer)
{
    TfrmParameter& D = Oeffnen();
    // The grid works on the session's own table, so a row appended there is the same as one the
    // user starts in the grid.
    ASSERT_EQ(D.grdKassen->DataSource(), &Session->dsKassen);
    const QStringList Titel = {"Nr.", "Kassen-Nr.", "Name", "Punktwert", "Privat"};
    for (int i = 0; i < Titel.size(); ++i)
        EXPECT_EQ(D.grdKassen->model()->headerData(i, Qt::Horizontal).toString(), Titel[i]);
    Session->tblKassen.Append();
    // The type and the laboratory flag are filled in as soon as the row is begun, without a post.
    // The row is then cancelled, so the shared table keeps no trace of it.
    EXPECT_EQ(Session->tblKassen.FieldByName(QStringLiteral("Typ")).AsInteger(), 6);
    EXPECT_FALSE(Session->tblKassen.FieldByName(QStringLiteral("Praxislabor")).AsBoolean());
    Session->tblKassen.Cancel();
}

// Pictures for a person to look at; nothing is compared.
TEST_F(ParameterDialogTest, SavesAPictureOfEachOfItsPages)
{
    TfrmParameter& D = Oeffnen();
    const QString Folder = QCoreApplication::applicationDirPath() + QStringLiteral("/core_screens");
    ASSERT_TRUE(QDir().mkpath(Folder));
    const std::pair<QWidget*, const char*> Seiten[] = {{D.tshStammdaten, "stammdaten"},
                                                        {D.tshParameter, "parameter"},
                                                        {D.tshTexte, "texte"},
                                                        {D.tshBanken, "banken"}};
    for (const auto& [Seite, Name] : Seiten) {
        D.pgcParameter->setCurrentWidget(Seite);
        // Renders the dialog into a picture without taking it from the screen. Only the writing of
        // the file is checked.
        EXPECT_TRUE(D.grab().save(Folder + QStringLiteral("/parameter_") + QLatin1String(Name)
                                  + QStringLiteral(".png")));
    }
    std::cout << "Bilder in " << Folder.toStdString() << "\n";
}

TEST_F(ParameterDialogTest, TheTabKeyWalksEachPageTopToBottom)
{
    TfrmParameter& D = Oeffnen();
    // The named controls of a page in the order the focus chain reaches them.
    auto Kette = [&D](QWidget* Seite) {
        QStringList Namen;
        QWidget* W = Seite;
        do {
            W = W->nextInFocusChain();
            if (Seite->isAncestorOf(W) && (W->focusPolicy() & Qt::TabFocus) && !W->objectName().isEmpty()
                && !Namen.contains(W->objectName()))
                Namen << W->objectName();
        } while (W != Seite);
        return Namen;
    };
    const std::pair<QWidget*, QStringList> Seiten[] = {
        {D.tshStammdaten,
         {"edAnschriftText", "edLabor1", "edLabor5", "edAbsenderZeile", "edDatenPfad", "edVideoPfad", "cbCDLaufwerk",
          "cbStartseite", "edDsWinPfad", "edAbrechNr", "cbKartenleser", "chkTwain16Bit", "chkGemeinschaftspraxis",
          "chkPatEinblenden", "chkPatEinlesen", "btnBehandler", "btnTabellenreparatur", "btnWerksvorgaben"}},
        {D.tshParameter,
         {"edWaehrung", "edMwstName", "edMwstSatz", "edEuroSymbol", "edEuroFaktor", "cbKoTrLabor", "cbKoTrPraxis",
          "cbKassePreis", "cbPrivatPreis", "cbPunktwert", "cbPunktwertPrivat", "cbPraxisPunktwert", "grdPunktwerte",
          "grdKassenanteile", "cbKassenanteil", "cbLaufzeit", "btnKredit", "cbPlanFunAest", "chkPlanFun",
          "chkPlanPraxis", "cbVorgabePlanungNr", "chkTypArbartSchrittweise", "chkGleicheZeilenSort",
          "chkSendKostenanfrage", "chkSendAAEE"}},
        {D.tshBanken, {"cbBank", "edBankName", "edBLZ", "edKonto", "btnBankNeu", "btnBankLoeschen"}},
    };
    for (const auto& [Seite, Erwartet] : Seiten) {
        SCOPED_TRACE(Seite->objectName().toStdString());
        QStringList Gefunden;
        for (const QString& Name : Kette(Seite))
            if (Erwartet.contains(Name))
                Gefunden << Name;
        EXPECT_EQ(Gefunden, Erwartet);
    }
}

TEST_F(ParameterDialogTest, TheDentistsAndFinancingButtonsOpenTheirDialogsByClassName)
{
    int Gezeigt = 0;
    // Replaces the real windows by scripted ones that count their showing and end at once with
    // mrOk, so the test checks which name is called and not what the window does.
    for (const char* Klasse : {"TdlgBehandler", "TdlgKredit"})
        Session->Dialoge.Registrieren(QLatin1String(Klasse),
                                      [&Gezeigt] { return std::make_unique<TSkriptDialog>(mrOk, [&Gezeigt] { ++Gezeigt; }); });
    Session->Dialoge.Aufrufe.clear();
    TfrmParameter& D = Oeffnen();
    // Shows the dentists' button, which is hidden without a joint practice.
    D.chkGemeinschaftspraxis->SetChecked(true);
    D.btnBehandler->click();
    D.btnKredit->click();
    EXPECT_EQ(Session->Dialoge.Aufrufe, QStringList({"TdlgBehandler", "TdlgKredit"}));
    EXPECT_EQ(Gezeigt, 2);
    EXPECT_TRUE(D.isVisible());
    H->tblParam2.Cancel();
}

// The editor of the patient-information texts is opened from the page
// "Texte", by the maker the plan screen registers, on the practice's texts.
TEST_F(ParameterDialogTest, ThePatientTextsButtonOnTheTextsPageOpensTheTextsEditor)
{
    // Registers the real makers, here without a parent window, so the actual editor opens.
    ParameterDialogeRegistrieren(Session->Dialoge, nullptr);
    Session->Dialoge.Aufrufe.clear();
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshTexte);
    ASSERT_TRUE(D.btnPatinfoTexte->isVisible());
    QString Titel;
    bool TexteOffen = false;
    // The click below does not return while the editor is open. The timer fires inside the
    // editor's own event loop, looks for the window every 10 ms, reads it and closes it, which
    // lets the click go on.
    QTimer Schliessen;
    QObject::connect(&Schliessen, &QTimer::timeout, [&] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Editor = dynamic_cast<TdlgPatinfoTexte*>(W); Editor && Editor->isVisible()) {
                Titel = Editor->windowTitle();
                // Table names are compared without regard to case.
                TexteOffen = Editor->tblTexte.Active() && Editor->tblTexte.TableName().compare(QStringLiteral("GZSTexte.db"), Qt::CaseInsensitive) == 0;
                Editor->reject();
            }
    });
    Schliessen.start(10);
    QTest::mouseClick(D.btnPatinfoTexte, Qt::LeftButton);
    Schliessen.stop();
    EXPECT_EQ(Titel, QStringLiteral("Patienten-Info-Texte bearbeiten")) << MsgTexts().join(u'/').toStdString();
    EXPECT_TRUE(TexteOffen);
    EXPECT_EQ(Session->Dialoge.Aufrufe, QStringList{QStringLiteral("TdlgPatinfoTexte")});
    EXPECT_TRUE(D.isVisible());
}

// The demonstration data (like a new folder) hold 0 as start page, which the
// plan screen opens as "Planung"; the list showed nothing for it.
TEST_F(ParameterDialogTest, TheStartPageShowsWhatThePlanScreenOpens)
{
    TTable& P = H->tblParam;
    TField& Start = P.FieldByName(QStringLiteral("GZSStartseite"));
    EXPECT_EQ(Start.AsInteger(), 0) << "the demonstration data's start page";
    const struct {
        const char* Row;
        // An invalid QVariant stands for an empty field and is written with Clear, which is
        // different from a stored 0. Both must be shown as "Planung".
        QVariant Stored;
        const char* Shown;
    } Rows[] = {{"demonstration data", 0, "Planung"},
                {"empty field", QVariant(), "Planung"},
                {"Zahnkreuz (Befund)", 3, "Zahnkreuz (Befund)"}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        P.Edit();
        if (Row.Stored.isValid())
            Start.SetAsInteger(Row.Stored.toInt());
        else
            Start.Clear();
        P.Post();
        TfrmParameter& D = Oeffnen();
        EXPECT_EQ(D.cbStartseite->currentText(), QString::fromUtf8(Row.Shown));
        Dlg.reset();
    }
    TfrmParameter& D = Oeffnen();
    // Goes through the opened list like a user: End marks the last entry and Return takes it.
    D.cbStartseite->showPopup();
    QTest::keyClick(D.cbStartseite->view(), Qt::Key_End);
    QTest::keyClick(D.cbStartseite->view(), Qt::Key_Return);
    EXPECT_EQ(D.cbStartseite->currentText(), QStringLiteral("Bilder"));
    D.btnSpeichern->click();
    // Reads the record anew, so the comparison is with the stored value.
    P.Refresh();
    EXPECT_EQ(Start.AsInteger(), 4);
}

// "Behandler bearbeiten" opened from the settings dialog that the plan
// screen shows: the settings dialog, modal itself, dropped behind the plan
// screen. The dentists' window now belongs to the settings dialog.
TEST_F(ParameterDialogTest, TheDentistsWindowStaysAboveTheSettingsDialog)
{
    QWidget PlanScreen;
    PlanScreen.show();
    // The plan screen is handed over as the general parent, so a dentists' window that still took
    // it would be told apart from one that belongs to the settings dialog.
    ParameterDialogeRegistrieren(Session->Dialoge, &PlanScreen);
    TfrmParameter& D = Oeffnen();
    D.chkGemeinschaftspraxis->SetChecked(true);
    QWidget* Parent = nullptr;
    QWindow* Transient = nullptr;
    bool Seen = false;
    // Runs inside the modal loop that the click below starts. What is seen is copied out, because
    // the window is closed here and gone when the checks run.
    QTimer::singleShot(0, [&] {
        QWidget* Dentists = QApplication::activeModalWidget();
        Seen = Dentists && Dentists->objectName() == QStringLiteral("dlgBehandler");
        if (!Seen)
            return;
        Parent = Dentists->parentWidget();
        // The window system stacks windows by this link and not by the widget's parent, so both
        // are checked.
        Transient = Dentists->windowHandle() ? Dentists->windowHandle()->transientParent() : nullptr;
        Dentists->close();
    });
    QTest::mouseClick(D.btnBehandler, Qt::LeftButton);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Parent, &D);
    EXPECT_EQ(Transient, D.windowHandle());
    H->tblParam2.Cancel();
}

// A settings file that cannot be written must not close the dialog as if
// everything had been stored.
TEST_F(ParameterDialogTest, ASaveThatFailsIsToldAndKeepsTheDialogOpen)
{
    TfrmParameter& D = Oeffnen();
    // A folder in the place of the file makes writing fail whatever rights the test runs with.
    ASSERT_TRUE(QFile::remove(SiteIni()));
    ASSERT_TRUE(QDir().mkpath(SiteIni()));   // a folder where the file should be
    D.btnSpeichern->click();
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(D.ModalResult(), mrNone);
    ASSERT_EQ(MsgTexts().size(), 1);
    // With the obstacle gone, the same dialog must be able to save, so the failed attempt may not
    // have used up its changes or its state.
    ASSERT_TRUE(QDir(SiteIni()).removeRecursively());
    D.btnSpeichern->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(D.ModalResult(), mrOk);
}

TEST(ParameterPaths, AChosenFilesFolderLosesItsTrailingSeparatorButARootKeepsIt)
{
    // For a file directly under a root the separator belongs to the folder: without it "/" would
    // become empty, and "C:" would no longer name the root of the drive. A bare file name has no
    // folder and gives an empty text.
    const std::pair<const char*, const char*> Faelle[] = {
        {"C:\\Daten\\gzsSymbole.db", "C:\\Daten"},
        {"/srv/daten/gzsSymbole.db", "/srv/daten"},
        {"/gzsSymbole.db", "/"},
        {"C:\\gzsSymbole.db", "C:\\"},
        {"gzsSymbole.db", ""},
    };
    for (const auto& [Datei, Ordner] : Faelle) {
        SCOPED_TRACE(Datei);
        EXPECT_EQ(OrdnerDerDatei(QString::fromUtf8(Datei)), QString::fromUtf8(Ordner));
    }
}

// The plan screen's settings tab creates this dialog, and the dialog's folder
// buttons use the plan screen's open dialog.
class PlanScreenSettingsTest : public PlanSessionTest {
protected:
    // The plan screen of the test. The global frmGzs points to the same object without owning it,
    // so the two have to be set and cleared together.
    std::unique_ptr<TfrmGzs> Form;
    void TearDown() override
    {
        // First the answer that may refer to locals of the test, then the form, then the global
        // pointer to it, and last the tables the form worked on.
        TOpenDialog::TestAnswer = nullptr;
        Form.reset();
        frmGzs = nullptr;
        PlanSessionTest::TearDown();
    }
};

TEST_F(PlanScreenSettingsTest, TheSettingsTabMakesThisDialogWhoseFolderButtonsUseThePlanScreensOpenDialog)
{
    OpenPlanHost();
    Form = std::make_unique<TfrmGzs>();
    frmGzs = Form.get();
    // Made by its class name from the session's registry, which hands back a general plan dialog;
    // DialogFenster takes the settings dialog out of it, or null if it is of another class.
    std::unique_ptr<TPlanDialog> Fenster = Form->Sitzung->Dialoge.Erzeugen(QStringLiteral("TfrmParameter"));
    auto* D = DialogFenster<TfrmParameter>(*Fenster);
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->parent(), nullptr);   // owned by the application, not the plan screen
    // Keeps the address and not a copy, because the point is that the folder button uses the plan
    // screen's very own open dialog.
    const TOpenDialog* Benutzt = nullptr;
    TOpenDialog::TestAnswer = [&](const TOpenDialog& od) {
        Benutzt = &od;
        // An empty name is the answer of a user who cancelled the open dialog.
        return QString();
    };
    D->btnVideoPfad->click();
    EXPECT_EQ(Benutzt, Form->od);
    EXPECT_EQ(Form->od->Title, "Videos");
    EXPECT_EQ(Form->od->Filter, "Video Dateien (*.mpg)|*.mpg");
    EXPECT_EQ(Form->od->FileName, "Video1.mpg");
    EXPECT_EQ(Form->od->DefaultExt, "mpg");
    EXPECT_EQ(D->VideoPfad, Settings.VideoPfad);   // nothing chosen, nothing changed
    ExpectNothingAsked();
}

// What the user changes in the dialog and then cancels is gone from the
// running program too: the records the controls wrote into are as before,
// and the plan screen shows what they held (the dentist row follows the
// joint practice switch).
TEST_F(PlanScreenSettingsTest, CancelTakesBackWhatTheControlsWroteIntoTheParameterRecords)
{
    RecordingHost& Host = OpenPlanHost();
    SetParam(Host.tblParam2, "Gemeinschaftspraxis", false);
    Form = std::make_unique<TfrmGzs>();
    frmGzs = Form.get();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Remembered before the first case and compared after each one, so a change left over by any
    // case is noticed, whichever control made it.
    const QString Anschrift = Host.tblParam.FieldByName(QStringLiteral("Labor_1")).AsString();
    const double Anteil = Host.tblParam.FieldByName(QStringLiteral("PatientenAnteil")).AsFloat();
    struct Fall {
        const char* Name;
        std::function<void(TfrmParameter&)> Tun;
    };
    // One case for each kind of control: a box in the second parameter record, a list and a typed
    // text in the first.
    const Fall Faelle[] = {
        {"Praxisgemeinschaft angekreuzt",
         [](TfrmParameter& D) {
             QTest::mouseClick(D.chkGemeinschaftspraxis, Qt::LeftButton, Qt::NoModifier,
                               D.chkGemeinschaftspraxis->rect().center());
             EXPECT_TRUE(D.chkGemeinschaftspraxis->GetChecked());
             EXPECT_TRUE(D.btnBehandler->isVisible());
         }},
        {"Kassenanteil gewählt",
         [](TfrmParameter& D) {
             D.pgcParameter->setCurrentWidget(D.tshParameter);
             D.cbKassenanteil->setFocus();
             // End goes to the last entry, so the choice surely differs from a stored value that
             // is not 100.
             QTest::keyClick(D.cbKassenanteil, Qt::Key_End);
             EXPECT_EQ(D.cbKassenanteil->currentText(), QStringLiteral("Härtefall"));
         }},
        {"Anschrift getippt",
         [](TfrmParameter& D) {
             D.edLabor[0]->setFocus();
             QTest::keyClick(D.edLabor[0], Qt::Key_End);
             QTest::keyClicks(D.edLabor[0], QStringLiteral(" GmbH"));
         }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        bool Gezeigt = false;
        // Queued before the tab is clicked, since that click shows the settings dialog modally and
        // comes back only when it is closed. The form is the timer's context, so the call is
        // dropped if the form is gone.
        QTimer::singleShot(0, Form.get(), [&] {
            auto* D = dynamic_cast<TfrmParameter*>(QApplication::activeModalWidget());
            if (!D)
                return;
            Gezeigt = true;
            QApplication::setActiveWindow(D);
            EXPECT_TRUE(QTest::qWaitForWindowActive(D));
            F.Tun(*D);
            // Queued inside the callback, right before the click that raises the question.
            ExpectQuestion(QStringLiteral("No"), Verwerfen);
            QTest::mouseClick(D->btnAbbrechen, Qt::LeftButton);
        });
        QTabBar* Leiste = Form->PageControl1->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier,
                          Leiste->tabRect(int(TPlanSeite::tshParameter)).center());
        ASSERT_TRUE(Gezeigt) << "the settings dialog did not open";
        for (TTable* T : {&Host.tblParam, &Host.tblParam2})
            EXPECT_EQ(T->State(), dsBrowse) << T->TableName().toStdString();
        EXPECT_FALSE(Host.tblParam2.FieldByName(QStringLiteral("Gemeinschaftspraxis")).AsBoolean());
        EXPECT_EQ(Host.tblParam.FieldByName(QStringLiteral("Labor_1")).AsString(), Anschrift);
        EXPECT_EQ(Host.tblParam.FieldByName(QStringLiteral("PatientenAnteil")).AsFloat(), Anteil);
        // The dentist row on the plan screen depends on the joint practice switch, so it would
        // show if the screen had kept the cancelled value.
        EXPECT_FALSE(Form->luBehandler->isVisible());
    }
    // Each cancel asked before the change went, and nothing else was asked.
    EXPECT_EQ(MsgTexts().filter(Verwerfen).size(), qsizetype(std::size(Faelle)));
    EXPECT_EQ(MsgTexts().size(), qsizetype(std::size(Faelle)));
}

namespace {
// The host with the start's own voucher and booking.
class StartHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    // Goes past the version of RecordingHost straight to that of TfrmMain, so the voucher and
    // booking are made as in a real start.
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
};
}  // namespace

// Right after the start, the settings opened and cancelled, or saved without
// a change the plan takes, leave nothing to save: "&Ende" then asks nothing.
// New price groups that the voucher takes are a change of the plan.
TEST_F(PlanScreenSettingsTest, SettingsAfterTheStartLeaveSomethingToSaveOnlyWhenTheVoucherTookNewPriceGroups)
{
    // Builds the host by hand instead of through OpenPlanHost, because it has to be a StartHost.
    // The raw pointer is taken before the ownership moves to the fixture, and frmMain is set
    // before the tables are opened.
    CopyDemoFolder();
    auto Eigener = std::make_unique<StartHost>(QStringList());
    StartHost* H = Eigener.get();
    Host = std::move(Eigener);
    frmMain = H;
    QString Failed;
    H->OpenTables(Failed);
    ASSERT_TRUE(Failed.isEmpty()) << Failed.toStdString();
    GzsDB = new TGzsDB();
    Settings.DatenPfad = DataDir();
    Settings.MehrLaborModus = false;
    struct Fall {
        const char* Name;
        std::function<void(TfrmParameter&)> Tun;
        // Whether the plan counts as unsaved after the case. The one case with a change comes
        // last, since what it leaves behind would spoil the check of the others.
        bool Geaendert;
    };
    const Fall Faelle[] = {
        {"Abbrechen", [](TfrmParameter& D) { QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton); }, false},
        {"Speichern ohne Änderung", [](TfrmParameter& D) { QTest::mouseClick(D.btnSpeichern, Qt::LeftButton); },
         false},
        {"neue Preisgruppe übernommen",
         [](TfrmParameter& D) {
             D.pgcParameter->setCurrentWidget(D.tshParameter);
             D.cbKassePreis->setFocus();
             QTest::keyClick(D.cbKassePreis, Qt::Key_Down);
             ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll die Planung auf die neuen Preisgruppen umgestellt werden?"));
             QTest::mouseClick(D.btnSpeichern, Qt::LeftButton);
         },
         true},
    };
    // Called by the host while ZeigeGZS has the plan screen up, so frmGzs exists only from here
    // on. A failing ASSERT ends this function and not the test.
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        F.show();
        QApplication::setActiveWindow(&F);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
        F.Aktivieren();
        // The start itself must leave nothing unsaved, or the cases below would say nothing about
        // the settings dialog.
        EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Name);
            bool Gezeigt = false;
            QTimer::singleShot(0, &F, [&] {
                if (auto* D = dynamic_cast<TfrmParameter*>(QApplication::activeModalWidget())) {
                    Gezeigt = true;
                    QApplication::setActiveWindow(D);
                    EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                    C.Tun(*D);
                }
            });
            QTabBar* Leiste = F.PageControl1->tabBar();
            QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier,
                              Leiste->tabRect(int(TPlanSeite::tshParameter)).center());
            EXPECT_TRUE(Gezeigt);
            EXPECT_EQ(F.Sitzung->PlanUngespeichert(), C.Geaendert);
            if (!C.Geaendert)
                ExpectNothingAsked();
        }
        // The accepted price group has left the plan changed, so closing asks once more; "No" lets
        // the screen go with mrCancel.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
    // The price-group question and the one at the end, nothing more.
    EXPECT_EQ(MsgTexts().size(), 2) << MsgTexts().join(QStringLiteral(" / ")).toStdString();
}

// A bank typed into, another chosen from the list and "Ja": the typing is
// stored so that the edits can follow the chosen bank, and the dialog then
// left with "Nein" takes it back as it takes back a bank "&Neu" made; only
// the dialog's "Ja" keeps it. Before, "Nein" kept the typing stored.
TEST_F(ParameterDialogTest, ABankStoredOnChoosingAnotherFollowsTheDialogsAnswer)
{
    {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        for (const auto& [Name, Blz] : {std::pair{"Erste Bank", "10010010"}, std::pair{"Zweite Bank", "20020020"}}) {
            Bank.Append();
            Bank.FieldByName(QStringLiteral("Bank")).SetAsString(QLatin1String(Name));
            Bank.FieldByName(QStringLiteral("BLZ")).SetAsString(QLatin1String(Blz));
            Bank.Post();
        }
    }
    // Gives the stored rows as "name|code", so one comparison covers both the names and the codes.
    // It reads through its own cursors, not through the dialog's table.
    const auto Blz = [this] {
        TTable Bank;
        Bank.SetDatabaseName(QStringLiteral("Daruze"));
        Bank.SetTableName(QStringLiteral("Bank.db"));
        Bank.Open();
        QStringList Zeilen;
        for (const QString& Name : Banken())
            if (Bank.Locate(QStringLiteral("Bank"), Name, 0))
                Zeilen << Name + QLatin1Char('|') + Bank.FieldByName(QStringLiteral("BLZ")).AsString();
        return Zeilen;
    };
    const QStringList Vorher = Blz();
    const struct {
        const char* Fall;
        bool Neu;              // the bank typed into is one "&Neu" made
        const char* Schluss;   // the dialog's question at "Abbrechen"
    } Faelle[] = {{"stored bank, Nein", false, "No"},
                  {"stored bank, Ja", false, "Yes"},
                  {"new bank, Nein", true, "No"}};
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Fall);
        TestResponder().Reset();
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBanken);
        D.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        const auto Waehlen = [&D](const QString& Ziel) {
            const int Index = D.cbBank->findText(Ziel);
            ASSERT_GE(Index, 0) << Ziel.toStdString();
            D.cbBank->setFocus();
            while (D.cbBank->currentIndex() != Index)
                QTest::keyClick(D.cbBank, D.cbBank->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
        };
        if (Fall.Neu)
            QTest::mouseClick(D.btnBankNeu, Qt::LeftButton);
        else
            Waehlen(QStringLiteral("Erste Bank"));
        D.edBLZ->setFocus();
        D.edBLZ->selectAll();
        QTest::keyClicks(D.edBLZ, QStringLiteral("99999999"));
        // This first question is about the row being typed into and is answered with "Yes" in
        // every case; the second one, at the end, is about the whole dialog.
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        Waehlen(QStringLiteral("Zweite Bank"));
        ASSERT_EQ(D.edBankName->text(), QStringLiteral("Zweite Bank"));
        // Makes sure the typing really was stored in between. Otherwise a "No" at the end would
        // have nothing to take back and the case would pass without a reason.
        ASSERT_TRUE(Blz().contains(Fall.Neu ? QStringLiteral("Neue Bankverbindung|99999999")
                                            : QStringLiteral("Erste Bank|99999999")));
        ExpectQuestion(QLatin1String(Fall.Schluss), Verwerfen);
        D.btnAbbrechen->click();
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(MsgTexts().size(), 2);
        // Only the case ending in "Yes" differs from the start, in one row: "Erste Bank|10010010"
        // becomes "Erste Bank|99999999". In the case with the new bank, the row must be gone
        // although its typing had been confirmed.
        QStringList Erwartet = Vorher;
        if (QLatin1String(Fall.Schluss) == QLatin1String("Yes"))
            Erwartet.replaceInStrings(QStringLiteral("Erste Bank|10010010"), QStringLiteral("Erste Bank|99999999"));
        EXPECT_EQ(Blz(), Erwartet);
        // The dialog with its own bank table goes first, before the row is set back through
        // another cursor.
        Dlg.reset();
        // What the dialog kept is the next case's start.
        if (QLatin1String(Fall.Schluss) == QLatin1String("Yes")) {
            TTable Bank;
            Bank.SetDatabaseName(QStringLiteral("Daruze"));
            Bank.SetTableName(QStringLiteral("Bank.db"));
            Bank.Open();
            ASSERT_TRUE(Bank.Locate(QStringLiteral("Bank"), QStringLiteral("Erste Bank"), 0));
            Bank.Edit();
            Bank.FieldByName(QStringLiteral("BLZ")).SetAsString(QStringLiteral("10010010"));
            Bank.Post();
        }
    }
}
