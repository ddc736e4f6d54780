// The VDDS screen: importing into the working folder, which invoices can take
// a voucher, attaching a container's pages and taking them off again, saving
// and starting the sending program, and the choice among received voucher
// mails. Files are written and checked by the Python reader, dialogs answered
// through the file-chooser seam and the scripted responder.
#include "patients/TfrmVddsImport.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/Austausch.h"
#include "patients/TfrmVddsMail.h"
#include "plan/TOpenDialog.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/Cp1252.h"
#include "platform/os/TIniFile.h"
#include "tests/patients/PatientFixture.h"
#include "tests/patients/RzFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The window is made by Erzeugen and not in SetUp, so a test can first put files into the working
// folder or change a setting and then see what the window makes of them.
class VddsScreenTest : public PatientFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base makes the surroundings, the reset clears what an earlier
        // test set, and only then are the two paths written, which a later reset would take away
        // again.
        PatientFixture::SetUp();
        ResetSettings();
        Settings.ProgramPath = Tree.ProgramDir();
        Settings.PostEinPfad = Tree.Path(QStringLiteral("post"));
        Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
        Temp.SetDirectory(GetTempDirectory());
        Temp.Open();
        CreateTable(QStringLiteral("EMAIL.DB"));
        ASSERT_TRUE(QDir().mkpath(Praxis));
        // Datei lies in Praxis and so outside Arbeit(). Importing it is therefore the import from
        // elsewhere, as opposed to a file already lying in the working folder.
        Datei = Praxis + QStringLiteral("/RZ123456.001");
        WriteRzFixture(StandardRzSpec(), Datei);
        // Each open dialog leaves one line, title, filter and start folder joined by bars. The
        // filter has bars of its own, so only the first and the last section can be cut out
        // reliably. When no answer is queued the empty string is returned, which is how Cancel is
        // played.
        TOpenDialog::TestAnswer = [this](const TOpenDialog& D) {
            Dialoge << D.Title + QLatin1Char('|') + D.Filter + QLatin1Char('|') + D.InitialDir;
            return Antworten.isEmpty() ? QString() : Antworten.takeFirst();
        };
    }
    void TearDown() override
    {
        // The window goes first, while the database and the folders it works on still exist. The
        // two answer functions are static and hold pointers into this fixture or the test, so they
        // must not stay set for the next test.
        Frm.reset();
        TOpenDialog::TestAnswer = nullptr;
        TfrmVddsMail::TestAnswer = nullptr;
        PatientFixture::TearDown();
        ResetSettings();
    }

    // The constructor of the window creates this folder. A test that needs files in it before
    // Erzeugen has to make it itself.
    QString Arbeit() const { return Tree.ProgramDir() + QStringLiteral("/Vdds"); }

    // Builds the window without showing it, and a file waiting in the working folder is imported
    // only at the first show. The new window is built before the old one is released, so a test
    // that needs the old one gone first calls Frm.reset() before this.
    void Erzeugen() { Frm = std::make_unique<TfrmVddsImport>(); }

    // Queues the answer before the handler runs, as the dialog is answered inside the call. If the
    // handler stops before its dialog, the path stays queued and the next dialog would get it.
    void Importieren(const QString& Pfad)
    {
        Antworten << Pfad;
        Frm->btnImportClick();
    }

    // A voucher container with Seiten JPEG pages made by Pillow.
    QString Container(const QString& Name, int Seiten)
    {
        // A folder for each name, so that a second container in the same test does not overwrite
        // the Beleg.ini and page images of the first. The name also ends up in the file name,
        // Rechnung_7.SVQ for "7".
        const QString Ordner = Tree.Path(QStringLiteral("labor/") + Name);
        // EXPECT and not ASSERT throughout, as ASSERT returns without a value and this function
        // returns a QString.
        EXPECT_TRUE(QDir().mkpath(Ordner));
        const QString Ini = Ordner + QStringLiteral("/Beleg.ini");
        QString Text = VoucherIni({});
        // The file is opened without the text flag, so the line ends are written just as they
        // stand here and have to be made CR LF by hand.
        Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QFile F(Ini);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(UnicodeToCp1252(Text));
        // Closed before packing, so that the text has left the buffer when PackContainer reads the
        // file.
        F.close();
        QStringList Bilder;
        for (int I = 1; I <= Seiten; ++I)
            Bilder << Ordner + QStringLiteral("/Seite%1.jpg").arg(I);
        // With Seiten 0 Python is not started and the container holds the ini alone. The pages
        // differ in their green value, 0 for the first and 40 for the second; the seventh gets
        // 240, and beyond that the value would leave the range of a byte.
        if (!Bilder.isEmpty())
            RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                                     "for i, p in enumerate(sys.argv[1:]):\n"
                                     "    Image.new('RGB', (64, 48), (200, 40 * i, 40)).save(p, 'JPEG')\n"),
                      Bilder);
        const QString Svq = Ordner + QStringLiteral("/Rechnung_") + Name + QStringLiteral(".SVQ");
        EXPECT_TRUE(PackContainer(Ini, Bilder, Svq));
        return Svq;
    }

    // Nr counts from 1: Zeile(3) goes to the first row and then two further. The buttons follow
    // the table's current row, so this is also how a test selects. AddLabVoucher moves on by
    // itself, so call this again before reading the row just filled.
    void Zeile(int Nr)
    {
        Frm->tblImp.First();
        for (int I = 1; I < Nr; ++I)
            Frm->tblImp.Next();
    }
    // Reads the stored value of the current row. Where the formatted text is wanted, the tests ask
    // the field for DisplayText instead.
    QString Feld(const char* Name) { return Frm->tblImp.FieldByName(QString::fromLatin1(Name)).AsString(); }
    bool Flag(const char* Name) { return Frm->tblImp.FieldByName(QString::fromLatin1(Name)).AsBoolean(); }

    // Adds only the table row; a test that opens the attachment puts the file into the folder
    // itself. The defaults describe a received mail: neither sent nor in the stack.
    void Mail(const QString& Station, int Sitzung, int Nr, const QString& Betreff, const QString& Anhaenge,
              bool Versand = false, bool Stapel = false)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("EMAIL.DB"));
        T.Append();
        T.FieldByName("Benutzer").SetAsString(Station);
        T.FieldByName("SitzungNr").SetAsInteger(Sitzung);
        T.FieldByName("MailNr").SetAsInteger(Nr);
        // The session number is also the day in November, so session 2 is dated 02.11.2026. It has
        // to stay between 1 and 30, and a higher session is a later mail.
        T.FieldByName("Datum").SetAsDateTime(EncodeDate(2026, 11, Sitzung));
        T.FieldByName("Von").SetAsString(QStringLiteral("labor@example.org"));
        T.FieldByName("Betreff").SetAsString(Betreff);
        T.FieldByName("Attachements").SetAsString(Anhaenge);
        // Session 3, mail 1 gives M3_1, the folder below Settings.PostEinPfad where the attachment
        // is looked for.
        T.FieldByName("Pfad").SetAsString(QStringLiteral("M%1_%2").arg(Sitzung).arg(Nr));
        T.FieldByName("Versand").SetAsBoolean(Versand);
        T.FieldByName("Stapel").SetAsBoolean(Stapel);
        T.Post();
    }

    // Declared before Frm, so that even without TearDown the window would be destroyed before this
    // database.
    TDatabase Temp{&Session};
    std::unique_ptr<TfrmVddsImport> Frm;
    // Set while the fixture is constructed, before SetUp runs; this works because Tree belongs to
    // the base class and is constructed earlier.
    QString Praxis = Tree.Path(QStringLiteral("Praxis"));
    QString Datei;
    // Paths for the coming open dialogs, taken from the front, one for each dialog.
    QStringList Antworten;
    // One entry for each open dialog shown. Tests clear it after the import when they want to
    // count only the dialogs that follow.
    QStringList Dialoge;
};

// The content does not matter to the tests, only that the file is there. The folder must exist
// already. A failing ASSERT ends only this helper, and the calling test goes on with the failure
// recorded.
void Anlegen(const QString& Pfad)
{
    QFile F(Pfad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

}  // namespace

TEST_F(VddsScreenTest, OpeningMakesTheFoldersAndEmptiesTheTemporaryOne)
{
    // A leftover of an earlier run has to be there before the window is built, as it is the
    // constructor that clears the folder.
    ASSERT_TRUE(QDir().mkpath(Arbeit() + QStringLiteral("/Temp")));
    Anlegen(Arbeit() + QStringLiteral("/Temp/rest.ini"));
    Erzeugen();
    EXPECT_EQ(Frm->windowTitle(), QStringLiteral("VDDS-Versand"));
    EXPECT_TRUE(QDir(Arbeit() + QStringLiteral("/Temp")).isEmpty());
    EXPECT_FALSE(Frm->btnSave->isEnabled());
    EXPECT_FALSE(Frm->btnLabAdd->isEnabled());
    // Cancel in the open dialog imports nothing.
    Frm->btnImportClick();
    // The dialog did open, but with nothing queued in Antworten it was answered as cancelled.
    ASSERT_EQ(Dialoge.size(), 1);
    EXPECT_TRUE(Dialoge.first().startsWith(QStringLiteral(
        "Wähen Sie die VDDS-Datei|VDDS-Dateien (RZ*.*)|RZ*.*|Alle Dateien (*.*)|*.*|")));
    EXPECT_EQ(Frm->tblImp.RecordCount(), 0);
}

// Before, both open dialogs started in a "Documents" folder that need not
// exist; without it they start in the home folder.
TEST_F(VddsScreenTest, TheOpenDialogsStartInAFolderThatExists)
{
    Erzeugen();
    // Shown because the button gets a real mouse click here and not a direct call of its handler.
    Frm->show();
    const QString Dokumente = Tree.HomeDir() + QStringLiteral("/Documents");
    // The round without the folder has to come first: once made, the folder stays for the rest of
    // the test.
    for (const bool Da : {false, true}) {
        SCOPED_TRACE(Da ? "with Documents" : "without Documents");
        if (Da) {
            ASSERT_TRUE(QDir().mkpath(Dokumente));
        }
        Dialoge.clear();
        QTest::mouseClick(Frm->btnImport, Qt::LeftButton);
        ASSERT_EQ(Dialoge.size(), 1);
        // The start folder is the last section, after all the bars of the filter.
        const QString Ordner = Dialoge.first().section(QLatin1Char('|'), -1);
        EXPECT_TRUE(QFileInfo(Ordner).isDir()) << Ordner.toStdString();
        // Canonical paths are compared, so that a symbolic link or another spelling of the same
        // folder does not count as a difference.
        EXPECT_EQ(QDir(Ordner).canonicalPath(), QDir(Da ? Dokumente : Tree.HomeDir()).canonicalPath());
    }
}

TEST_F(VddsScreenTest, ImportFromElsewhereEmptiesTheWorkingFolderTheOwnFileKeepsItsPages)
{
    Erzeugen();
    // One file of no known kind and one page image. Both must go, and the 7 in the page's name
    // must not influence the numbering of the new import.
    Anlegen(Arbeit() + QStringLiteral("/alt.txt"));
    Anlegen(Arbeit() + QStringLiteral("/LB000705.emf"));
    Importieren(Datei);
    // Only files are listed, so the Temp subfolder does not count. The empty list also shows that
    // the import does not copy the source file here; that happens with saving.
    EXPECT_EQ(QDir(Arbeit()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Frm->tblImp.RecordCount(), 5);
    EXPECT_EQ(Frm->BelegNummer(), 0);
    EXPECT_EQ(Frm->windowTitle(), QStringLiteral("VDDS-Import [") + Datei + QLatin1Char(']'));
    EXPECT_EQ(Frm->edtKunde->text(), QStringLiteral("87654321"));
    EXPECT_EQ(Frm->edtVersion->text(), QStringLiteral("VDDS-RZ 03 (a01)"));
    EXPECT_EQ(Frm->edtDatum->text(), QStringLiteral("30.11.2026, 09:30"));
    EXPECT_EQ(Frm->edtSystem->text(), QStringLiteral("PXS1 (V2.1.0)"));
    EXPECT_TRUE(Frm->btnSave->isEnabled());
    Zeile(1);
    EXPECT_EQ(Feld("PatNam"), QStringLiteral("Muster, Frau Erika"));
    EXPECT_EQ(Frm->tblImp.FieldByName("AbrArt").DisplayText(), QStringLiteral("Privat Abr."));
    EXPECT_EQ(Frm->tblImp.FieldByName("PatGeb").DisplayText(), QStringLiteral("02.01.1960"));

    // The file left in the working folder is imported when the window first
    // shows, without a dialog; its pages stay and numbering goes on after them.
    Frm.reset();
    WriteRzFixture(StandardRzSpec(), Arbeit() + QStringLiteral("/RZ123456.001"));
    // A page name is LB, four digits for the voucher and two for the page: LB000301 is voucher 3,
    // page 1, and LB000702 is voucher 7, page 2.
    Anlegen(Arbeit() + QStringLiteral("/LB000301.emf"));
    Anlegen(Arbeit() + QStringLiteral("/LB000702.emf"));
    Dialoge.clear();
    Erzeugen();
    Frm->show();
    EXPECT_TRUE(Dialoge.isEmpty());
    EXPECT_EQ(Frm->tblImp.RecordCount(), 5);
    // The highest number found counts, not the number of files: 3 and 7 give 7, the gap between
    // them is not filled, and the next voucher gets 8, hence LB000801 below.
    EXPECT_EQ(Frm->BelegNummer(), 7);
    EXPECT_TRUE(QFileInfo::exists(Arbeit() + QStringLiteral("/LB000301.emf")));
    Zeile(1);
    Frm->AddLabVoucher(Container(QStringLiteral("1"), 1));
    EXPECT_TRUE(QFileInfo::exists(Arbeit() + QStringLiteral("/LB000801.emf")));
    // Showing again (after a dialog of its own) does not import again.
    Frm->hide();
    // The voucher has not been saved yet, so importing the file once more would lose the NeuImp
    // mark checked here.
    Frm->show();
    Zeile(1);
    EXPECT_TRUE(Flag("NeuImp"));
}

TEST_F(VddsScreenTest, OnlyInvoicesOfKindBelowFiftyWithAServicePositionAndNoVoucherTakeOne)
{
    Erzeugen();
    Importieren(Datei);
    // Hinzu tells whether the add button is expected to be enabled on that row.
    struct Fall {
        int Zeile;
        bool Hinzu;
    };
    // R1, R2 can; R3 carries a voucher; R4 has no 0500 record; R5 is kind 52.
    for (const Fall& F : {Fall{1, true}, Fall{2, true}, Fall{3, false}, Fall{4, false}, Fall{5, false}}) {
        Zeile(F.Zeile);
        EXPECT_EQ(Frm->btnLabAdd->isEnabled(), F.Hinzu) << F.Zeile;
        // Row 3 does carry a voucher, but it came with the file. Only one added in this window can
        // be taken off, so the delete button stays disabled there too.
        EXPECT_FALSE(Frm->btnLabDel->isEnabled()) << F.Zeile;
    }
    // A double click on a row that cannot take one asks nothing.
    Frm->grdImp->OnDblClick(Frm->grdImp);
    // The loop ended on row 5, which takes no voucher, so neither the question about the inbox nor
    // any other may have appeared.
    ExpectNothingAsked();
}

TEST_F(VddsScreenTest, AddingTwoPagesNamesThemAfterTheVoucherAndRemovingDeletesThem)
{
    Erzeugen();
    Importieren(Datei);
    Zeile(1);
    // Called directly, which skips the question about the inbox and the file dialog that come
    // before it when the button is pressed.
    Frm->AddLabVoucher(Container(QStringLiteral("2"), 2));
    EXPECT_EQ(Feld("ZaRgNr"), QStringLiteral("R2"));   // moved on to the next row
    const QStringList Seiten{QStringLiteral("LB000101.emf"), QStringLiteral("LB000102.emf")};
    for (const QString& S : Seiten)
        EXPECT_TRUE(QFileInfo::exists(Arbeit() + QLatin1Char('/') + S)) << S.toStdString();
    Zeile(1);
    // LabBel stands for the voucher, LabBil for its pages and NeuImp for having been added here.
    // The row without pages further down shows the first two apart.
    EXPECT_TRUE(Flag("LabBel"));
    EXPECT_TRUE(Flag("LabBil"));
    EXPECT_TRUE(Flag("NeuImp"));
    // The section is written anew with the names in the working folder in place of Seite1.jpg and
    // Seite2.jpg. Count is the number of pages while the entries count from 0, so two pages end
    // with Att1.
    EXPECT_TRUE(Feld("LabSvq").contains(QStringLiteral(
        "[Attachements]\r\nCount=2\r\nAtt0=LB000101.emf\r\nAtt1=LB000102.emf\r\n")))
        << Feld("LabSvq").toStdString();
    // The rest of the voucher's text is carried over; here its amount stands for it.
    EXPECT_TRUE(Feld("LabSvq").contains(QStringLiteral("Brutto=250,00")));
    EXPECT_FALSE(Frm->btnLabAdd->isEnabled());
    EXPECT_TRUE(Frm->btnLabDel->isEnabled());

    // No pages: no picture flag, a count of 0, no number used.
    Zeile(2);
    Frm->AddLabVoucher(Container(QStringLiteral("0"), 0));
    // Needed again, as adding has moved the table to the row after this one.
    Zeile(2);
    EXPECT_TRUE(Flag("LabBel"));
    EXPECT_FALSE(Flag("LabBil"));
    EXPECT_TRUE(Feld("LabSvq").contains(QStringLiteral("[Attachements]\r\nCount=0\r\n")));
    // Still the 1 of the first voucher. Numbers are used up only by vouchers with pages, so the
    // next one with pages would begin at LB000201.
    EXPECT_EQ(Frm->BelegNummer(), 1);

    // Refusing keeps it; Yes deletes the pages and frees the row.
    Zeile(1);
    // The answer has to be registered before the handler is called, as the question is asked and
    // answered within that call.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("wirklich gelöscht"));
    Frm->btnLabDelClick();
    EXPECT_TRUE(Flag("LabBel"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich gelöscht"));
    Frm->btnLabDelClick();
    for (const QString& S : Seiten)
        EXPECT_FALSE(QFileInfo::exists(Arbeit() + QLatin1Char('/') + S)) << S.toStdString();
    // All three marks and the text are taken back, which makes the row eligible again and turns
    // the two buttons round.
    EXPECT_FALSE(Flag("LabBel"));
    EXPECT_FALSE(Flag("LabBil"));
    EXPECT_FALSE(Flag("NeuImp"));
    EXPECT_TRUE(Feld("LabSvq").isEmpty());
    EXPECT_TRUE(Frm->btnLabAdd->isEnabled());
    EXPECT_FALSE(Frm->btnLabDel->isEnabled());
}

TEST_F(VddsScreenTest, TheAddButtonTakesTheVoucherFromTheInboxOrAFileAndImportAsksBeforeDiscarding)
{
    const QString Svq = Container(QStringLiteral("7"), 1);
    Erzeugen();
    Importieren(Datei);
    // Forgets the dialog of the import, so that the count below covers the voucher's dialog alone.
    Dialoge.clear();
    Zeile(1);
    // No to the inbox leads on to the file dialog, which then takes Svq from the queue.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("aus dem Posteingang"));
    Antworten << Svq;
    Frm->grdImp->OnDblClick(Frm->grdImp);   // a double click presses the add button
    ASSERT_EQ(Dialoge.size(), 1);
    EXPECT_TRUE(Dialoge.first().startsWith(
        QStringLiteral("Wähen Sie die SVQ-Datei|Orvanta-Belegmail|*.svq|Alle Dateien (*.*)|*.*|")));
    EXPECT_TRUE(Frm->Geaendert());
    Zeile(1);
    EXPECT_TRUE(Flag("NeuImp"));

    // From the inbox: the mail choice gets the row's patient.
    const QString Post = Settings.PostEinPfad + QStringLiteral("/M3_1");
    // The folder has to match what Mail writes for session 3, mail 1, and the file name has to
    // match the attachment given there; the window puts its path together from both.
    ASSERT_TRUE(QDir().mkpath(Post));
    ASSERT_TRUE(QFile::copy(Svq, Post + QStringLiteral("/Rechnung_7.SVQ")));
    Mail(GetStationId(), 3, 1, QStringLiteral("Beleg Patient: Beispiel, Herr Hans"), QStringLiteral("Rechnung_7.SVQ"));
    Zeile(2);
    QString Vorgabe;
    // Answers in place of the running dialog. It gets the finished window, so the patient handed
    // over can be read, and returns the modal result, where 1 means accepted.
    TfrmVddsMail::TestAnswer = [&](TfrmVddsMail& M) {
        Vorgabe = M.edtPat->text();
        return 1;
    };
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("aus dem Posteingang"));
    Frm->btnLabAddClick();
    EXPECT_EQ(Vorgabe, QStringLiteral("Beispiel, Herr Hans"));
    Zeile(2);
    EXPECT_TRUE(Flag("NeuImp"));
    // The second voucher with a page gets number 2, although the container is the same one as for
    // row 1.
    EXPECT_TRUE(QFileInfo::exists(Arbeit() + QStringLiteral("/LB000201.emf")));

    // Import with added vouchers asks first; No keeps everything.
    Dialoge.clear();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("bereits mit Labor-Belegen ergänzt"));
    Frm->btnImportClick();
    // The question comes before the file dialog, so after No no dialog has opened and nothing was
    // queued for one.
    EXPECT_TRUE(Dialoge.isEmpty());
    Zeile(2);
    EXPECT_TRUE(Flag("NeuImp"));
}

TEST_F(VddsScreenTest, AFileThatIsNoBillingFileShowsTheReason)
{
    QJsonObject Spec = StandardRzSpec();
    // The trailer now claims 3 records while the standard file holds 21, so the check of the count
    // refuses it. The same 3 comes back as 00003 in the message.
    Spec.insert("count", 3);
    // Replaces the valid file that SetUp has written under the same name.
    WriteRzFixture(Spec, Datei);
    Erzeugen();
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("nicht importiert"));
    Importieren(Datei);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral(
                              "Die Datei konnte nicht importiert werden!\rEs handelt sich wahrscheinlich um keine "
                              "gültige VDDS-Datei!\r\rDer Fehler lautet:\rDie Anzahl der Datensätze ist nicht korrekt "
                              "(00003).")});
    EXPECT_EQ(Frm->tblImp.RecordCount(), 0);
    EXPECT_FALSE(Frm->btnSave->isEnabled());
}

// A refused file from elsewhere leaves the working folder with its saved,
// unsent file and pages as they were.
TEST_F(VddsScreenTest, ARefusedFileFromElsewhereKeepsTheSavedFileInTheWorkingFolder)
{
    // Made by hand, as the window that would create the folder is not there yet.
    ASSERT_TRUE(QDir().mkpath(Arbeit()));
    WriteRzFixture(StandardRzSpec(), Arbeit() + QStringLiteral("/RZ123456.001"));
    Anlegen(Arbeit() + QStringLiteral("/LB000101.emf"));
    QJsonObject Spec = StandardRzSpec();
    Spec.insert("count", 3);
    WriteRzFixture(Spec, Datei);
    // The window is not shown in this test, so the file waiting in the working folder is not
    // imported before the click.
    Erzeugen();
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("nicht importiert"));
    Antworten << Datei;
    QTest::mouseClick(Frm->btnImport, Qt::LeftButton);
    EXPECT_EQ(MsgTexts().size(), 1);
    // The list comes sorted by name. Clearing the working folder may therefore happen only after
    // the new file has been accepted.
    EXPECT_EQ(QDir(Arbeit()).entryList(QDir::Files),
              (QStringList{QStringLiteral("LB000101.emf"), QStringLiteral("RZ123456.001")}));
}

// Leaving with added vouchers asks as a new import does: No stays on the
// screen with the vouchers, Yes leaves and takes their pages away.
TEST_F(VddsScreenTest, LeavingWithAddedVouchersAsksAndYesTakesTheirPagesAway)
{
    const QString Svq = Container(QStringLiteral("2"), 2);
    const QString Frage = QStringLiteral("Sollen die Änderungen tatsächlich verworfen werden?");
    const QStringList Seiten{QStringLiteral("LB000101.emf"), QStringLiteral("LB000102.emf")};
    for (const char* Weg : {"Esc", "Abbrechen"}) {
        SCOPED_TRACE(Weg);
        Erzeugen();
        // Importing from elsewhere clears the working folder and restarts the numbering, so the
        // second round finds the same page names as the first.
        Importieren(Datei);
        Frm->show();
        Zeile(1);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("aus dem Posteingang"));
        Antworten << Svq;
        QTest::mouseClick(Frm->btnLabAdd, Qt::LeftButton);
        ASSERT_TRUE(Frm->Geaendert());
        // Escape goes to the grid and not to the window, so the key has to find its way from there
        // to the same question as the button.
        const auto Verlassen = [&] {
            if (QByteArray(Weg) == "Esc")
                QTest::keyClick(Frm->grdImp, Qt::Key_Escape);
            else
                QTest::mouseClick(Frm->btnCancel, Qt::LeftButton);
        };
        ExpectQuestion(QStringLiteral("No"), Frage);
        Verlassen();
        EXPECT_TRUE(Frm->isVisible());
        for (const QString& S : Seiten)
            EXPECT_TRUE(QFileInfo::exists(Arbeit() + QLatin1Char('/') + S)) << S.toStdString();
        ExpectQuestion(QStringLiteral("Yes"), Frage);
        Verlassen();
        EXPECT_FALSE(Frm->isVisible());
        for (const QString& S : Seiten)
            EXPECT_FALSE(QFileInfo::exists(Arbeit() + QLatin1Char('/') + S)) << S.toStdString();
        // Once for No and once for Yes. A second question on the same way out, for instance from
        // the closing itself, would make it more.
        EXPECT_EQ(MsgTexts().filter(Frage).size(), 2);
        // Clears the recorded messages, as otherwise the second round would count four.
        TestResponder().Reset();
        Frm.reset();
    }
}

// "&Speichern" left the vouchers marked as added here, so leaving later with
// "Ja" to the discard question deleted the page images the saved file names.
// The saved vouchers now belong to the file; only pages added after the save
// go with a discard.
TEST_F(VddsScreenTest, ADiscardAfterASaveKeepsThePagesOfTheSavedVouchers)
{
    const QString Frage = QStringLiteral("Sollen die Änderungen tatsächlich verworfen werden?");
    Erzeugen();
    Importieren(Datei);
    Frm->show();
    // Sets both the table's row and the grid's current cell, as real clicks and keys work on what
    // the grid has selected. Nr counts from 1 and the model's rows from 0, hence Nr - 1.
    const auto Hinzufuegen = [&](int Nr, const QString& Svq) {
        Zeile(Nr);
        Frm->grdImp->setCurrentIndex(Frm->grdImp->model()->index(Nr - 1, 1));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("aus dem Posteingang"));
        Antworten << Svq;
        QTest::mouseClick(Frm->btnLabAdd, Qt::LeftButton);
    };
    Hinzufuegen(1, Container(QStringLiteral("1"), 2));
    // No here means that the file is saved but the sending program is not started.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("zum Versand gespeichert"));
    QTest::keyClick(Frm->grdImp, Qt::Key_F4);
    ASSERT_FALSE(Frm->Geaendert());
    Zeile(1);
    Frm->grdImp->setCurrentIndex(Frm->grdImp->model()->index(0, 1));
    // The voucher is still in the row, but saving has taken away its mark as added here, which is
    // what the delete button goes by.
    EXPECT_FALSE(Frm->btnLabDel->isEnabled()) << "the saved voucher is part of the file now";

    Hinzufuegen(2, Container(QStringLiteral("2"), 1));
    ASSERT_TRUE(Frm->Geaendert());
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    QTest::keyClick(Frm->grdImp, Qt::Key_Escape);
    EXPECT_FALSE(Frm->isVisible());
    // The first voucher's two pages belong to the saved file and stay. Only LB000201, added after
    // the save, goes with the discard.
    for (const char* Seite : {"LB000101.emf", "LB000102.emf"})
        EXPECT_TRUE(QFileInfo::exists(Arbeit() + QLatin1Char('/') + QLatin1String(Seite))) << Seite;
    EXPECT_FALSE(QFileInfo::exists(Arbeit() + QStringLiteral("/LB000201.emf")));
    const QJsonObject Out = ReadRzFile(Arbeit() + QStringLiteral("/RZ123456.001"));
    EXPECT_TRUE(Out.value("problems").toArray().isEmpty());
}

TEST_F(VddsScreenTest, SavingWritesTheCompletedFileAndStartsTheSendingProgram)
{
    const QString Protokoll = Tree.Path(QStringLiteral("gestartet.txt"));
    const QString Programm = Tree.Path(QStringLiteral("zadial.sh"));
    {
        QFile F(Programm);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // Written under another name and then renamed, so that the loop waiting for the file below
        // cannot find it half written. The count of arguments shows that the program is started
        // without any.
        F.write(QStringLiteral("#!/bin/sh\necho \"start $#\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(Protokoll).toUtf8());
        F.close();
        // Without the execute bit the script could not be started directly.
        F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
    }
    TIniFile(IniFileName(0)).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("VddsVersandProgramm"), Programm);
    Erzeugen();
    Importieren(Datei);
    Zeile(1);
    Frm->AddLabVoucher(Container(QStringLiteral("3"), 2));
    // Yes is the answer that starts the sending program.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Die Daten wurden zum Versand gespeichert in\r  ") + Arbeit());
    QKeyEvent F4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QCoreApplication::sendEvent(Frm->grdImp, &F4);
    EXPECT_FALSE(Frm->Geaendert());

    const QJsonObject Out = ReadRzFile(Arbeit() + QStringLiteral("/RZ123456.001"));
    EXPECT_TRUE(Out.value("problems").toArray().isEmpty());
    // The standard file has 21 records, and the voucher with its two pages adds 8, which makes 29.
    EXPECT_EQ(Out.value("trailer").toObject().value("count").toInt(), 21 + 8);
    // The voucher raises the trailer's total by 15000, from 123456 to 138456.
    EXPECT_EQ(Out.value("trailer").toObject().value("total").toInt(), 123456 + 15000);
    QElapsedTimer Uhr;
    Uhr.start();
    // The started program runs on its own, so the test looks every 20 ms for up to 10 seconds. If
    // it runs out of time, opening the file below fails the test.
    while (!QFileInfo::exists(Protokoll) && Uhr.elapsed() < 10000)
        QThread::msleep(20);
    QFile Gestartet(Protokoll);
    ASSERT_TRUE(Gestartet.open(QIODevice::ReadOnly));
    EXPECT_EQ(Gestartet.readAll(), QByteArray("start 0\n"));

    // A program that cannot be started says so; the saved file stays.
    TIniFile(IniFileName(0)).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("VddsVersandProgramm"),
                                         Tree.Path(QStringLiteral("fehlt/ZaDial.exe")));
    // The entry was changed with the window open, so it has to be read at each save. Two messages
    // follow one another here: saved, then the failed start.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("zum Versand gespeichert"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("konnte nicht gestartet werden"));
    Frm->btnSaveClick();
    EXPECT_TRUE(MsgTexts().last().startsWith(QStringLiteral("Das Versandprogramm \"") +
                                             Tree.Path(QStringLiteral("fehlt/ZaDial.exe")) +
                                             QStringLiteral("\" konnte nicht gestartet werden.")));
    EXPECT_TRUE(QFileInfo::exists(Arbeit() + QStringLiteral("/RZ123456.001")));

    // A value too wide for its field is shown and nothing is written.
    QFile::remove(Arbeit() + QStringLiteral("/RZ123456.001"));
    Zeile(2);
    // Written straight into the row, past AddLabVoucher, so that the amount reaches the saving
    // step, where the width of the field is checked.
    Frm->tblImp.Edit();
    Frm->tblImp.FieldByName("LabBel").SetAsBoolean(true);
    Frm->tblImp.FieldByName("LabSvq").SetAsString(VoucherIni({}, QStringLiteral("123456789,00")));
    Frm->tblImp.Post();
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("passt nicht"));
    Frm->btnSaveClick();
    EXPECT_FALSE(QFileInfo::exists(Arbeit() + QStringLiteral("/RZ123456.001")));
}

TEST_F(VddsScreenTest, TheMailChoiceOffersOnlyUnsentUnstackedVoucherMailsOfThisStation)
{
    const QString Ich = GetStationId();
    // The voucher is the second of two attachments; the photo before it must not hide it.
    Mail(Ich, 2, 1, QStringLiteral("Laborbeleg Patient: Muster, Frau Erika"),
         QStringLiteral("Foto.jpg\r\nRechnung_4711.SVQ"));
    // Two blanks before the name and one after it; the list has to show it without them.
    Mail(Ich, 1, 5, QStringLiteral("Beleg Patient:  Beispiel, Herr Hans "), QStringLiteral("Rechnung_12.SVQ"));
    // From here on each mail breaks a rule for the list: sent, in the stack, a file name that
    // differs from the Rechnung_ pattern, another name altogether, and another station.
    Mail(Ich, 3, 1, QStringLiteral("Gesendet Patient: Alt"), QStringLiteral("Rechnung_1.SVQ"), true);
    Mail(Ich, 3, 2, QStringLiteral("Gestapelt Patient: Alt"), QStringLiteral("Rechnung_2.SVQ"), false, true);
    Mail(Ich, 3, 3, QStringLiteral("Klein Patient: Alt"), QStringLiteral("rechnung.svq"));
    Mail(Ich, 3, 4, QStringLiteral("Anders Patient: Alt"), QStringLiteral("Auftrag.SVQ"));
    Mail(QStringLiteral("ANDERE-STATION"), 1, 1, QStringLiteral("Fremd Patient: Alt"), QStringLiteral("Rechnung_3.SVQ"));

    {
    // In a block of its own, so that the window is gone before the mail table is emptied further
    // down.
    TfrmVddsMail M;
    M.edtPat->setText(QStringLiteral("Mus"));
    M.show();
    EXPECT_TRUE(M.btnOk->isEnabled());
    QStringList Patienten;
    // Sorted by patient at first: Beispiel comes before Muster although it was added later.
    for (M.tList1.First(); !M.tList1.Eof(); M.tList1.Next())
        Patienten << M.tList1.FieldByName("Patient").AsString();
    EXPECT_EQ(Patienten, (QStringList{QStringLiteral("Beispiel, Herr Hans"), QStringLiteral("Muster, Frau Erika")}));
    // The loop has left the table at its end. Running this again looks up the patient by the "Mus"
    // in the field, of which only the beginning has to match.
    M.FormShow();   // back to the nearest patient
    EXPECT_EQ(M.tList1.FieldByName("Patient").AsString(), QStringLiteral("Muster, Frau Erika"));
    EXPECT_EQ(M.tList1.FieldByName("Sender").AsString(), QStringLiteral("labor@example.org"));
    EXPECT_EQ(M.tList1.FieldByName("Datum").DisplayText(), QStringLiteral("02.11.2026"));
    // By date, session 1 of 01.11. comes before session 2 of 02.11. One step further is then
    // Muster, the row the double click takes.
    M.rbDatum->setChecked(true);
    M.tList1.First();
    EXPECT_EQ(M.tList1.FieldByName("SitzNr").AsInteger(), 1);
    M.tList1.Next();
    EXPECT_EQ(M.tList1.FieldByName("Patient").AsString(), QStringLiteral("Muster, Frau Erika"));
    M.grdList->OnDblClick(M.grdList);
    EXPECT_EQ(M.result(), 1);
    // Put together from the inbox folder, the mail's own folder and the voucher among the
    // attachments, not Foto.jpg, which comes first.
    EXPECT_EQ(M.Pfad(), Settings.PostEinPfad + QStringLiteral("/M2_1/Rechnung_4711.SVQ"));
    }

    // An empty list: Übernehmen is disabled and the double click cancels.
    TTable Mails(&Session);
    OpenTable(Mails, QStringLiteral("EMAIL.DB"));
    Mails.EmptyTable();
    Mails.Close();
    TfrmVddsMail Ohne;
    Ohne.show();
    EXPECT_FALSE(Ohne.btnOk->isEnabled());
    Ohne.grdList->OnDblClick(Ohne.grdList);
    // 2 is the result of a cancel, so the caller has no path to read.
    EXPECT_EQ(Ohne.result(), 2);
    EXPECT_TRUE(Ohne.Pfad().isEmpty());
}

TEST_F(VddsScreenTest, PicturesOfBothWindowsForReview)
{
    Erzeugen();
    Importieren(Datei);
    Zeile(1);
    Frm->AddLabVoucher(Container(QStringLiteral("4"), 1));
    Frm->resize(900, 460);
    // Below the current folder and not in the test's own tree, so that the pictures are still
    // there afterwards. Only the saving is checked; how they look is for a person to judge.
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Frm->grab().save(Folder + QStringLiteral("/vdds_versand.png")));
    Mail(GetStationId(), 2, 1, QStringLiteral("Laborbeleg Patient: Muster, Frau Erika"),
         QStringLiteral("Rechnung_4711.SVQ"));
    Mail(GetStationId(), 1, 5, QStringLiteral("Beleg Patient: Beispiel, Herr Hans"), QStringLiteral("Rechnung_12.SVQ"));
    TfrmVddsMail M;
    M.edtPat->setText(QStringLiteral("Muster"));
    M.FormShow();
    EXPECT_TRUE(M.grab().save(Folder + QStringLiteral("/vdds_belegmail.png")));
}
