// The rules of the patient record sheet on a data folder: a new patient and
// its recall row, the copy into the recall row, deleting, the number
// look-up, the next recall date, tooth shades, the status label and the
// picture import.
#include "patients/PatientDatei.h"

#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/DataSetStateNames.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDataSource.h"
#include "platform/imaging/Graphic.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// Another station writing PATIENT.DB: holds a write transaction on it until
// the parent closes its input.
QUORBEL_CHILD_ENTRY(PatientWriteHolder)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    // The parent passes its data folder as the first argument, so both processes work on the same
    // PATIENT.DB.
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable Patient(&Session);
    Patient.SetDatabaseName(QStringLiteral("Daruze"));
    Patient.SetTableName(QStringLiteral("PATIENT.DB"));
    Patient.Open();
    Db.StartTransaction();
    Patient.Append();
    Patient.FieldByName(QStringLiteral("PatNummer")).SetAsString(QStringLiteral("X"));
    Patient.Post();
    // The word goes out after Post, so a parent that has read it knows that the write is being
    // held. ChildHear then blocks until the parent closes the input.
    ChildSay(QStringLiteral("holding"));
    ChildHear();
    // The rollback takes row X away again, so the parent's counts after the child's exit see
    // nothing of it.
    Db.Rollback();
    return 0;
}

namespace {

// Ties a recall table to the patients through Rules and gives the defaults known sources:
// DPARAM.DB supplies interval 6 and Laufzeit 24, Herkunft supplies L7 and AOK1 with their types.
// The tests change one of the two tables and then look at what the rules did to the other.
class PatientRecallTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateTable(QStringLiteral("RECALL.DB"));
        CreateTable(QStringLiteral("DPARAM.DB"));
        TTable Param(&Session);
        OpenTable(Param, QStringLiteral("DPARAM.DB"));
        Param.Append();
        Param.FieldByName("PatRecallIntervall").SetAsInteger(6);
        Param.FieldByName("PatRecallLaufzeit").SetAsInteger(24);
        Param.Post();
        // Patient 100 is stored before Rules.Attach and so has no recall row, which other tests
        // count on. Added after the attach it would get one, as patient 401 does in the delete
        // test.
        AddPatient(QStringLiteral("100"), QStringLiteral("Albers"), QStringLiteral("Anna"));
        dsPatient.SetDataSet(&Patienten);
        Recall.SetDatabaseName(QStringLiteral("Daruze"));
        Recall.SetTableName(QStringLiteral("RECALL.DB"));
        Recall.SetIndexFieldNames(QStringLiteral("PatNummer"));
        Recall.Open();
        Rules.Herkunft = [] { return TRecallHerkunft{QStringLiteral("L7"), 19, QStringLiteral("AOK1"), 6}; };
        Rules.Attach();
    }
    void TearDown() override
    {
        Recall.Close();
        Suchen.Close();
        PatientFixture::TearDown();
    }

    // A fresh patient, as the sheet starts with one.
    void InsertPatient(const QString& Nummer, const QString& Name, const QString& Vorname)
    {
        Patienten.Append();
        Patienten.FieldByName("PatNummer").SetAsString(Nummer);
        Patienten.FieldByName("Name").SetAsString(Name);
        Patienten.FieldByName("Vorname").SetAsString(Vorname);
    }

    int RecallRows(const QString& Nummer) { return CountRows(QStringLiteral("RECALL.DB"), "PatNummer", Nummer); }

    TDataSource dsPatient;
    TTable Recall{&Session};
    TTable Suchen{&Session};
    // Rules works on Patienten and Recall, so it is declared after Recall: members are built in
    // the order of their declaration and destroyed in reverse.
    TPatientRecall Rules{Patienten, Recall};

    // Only prepares the look-up table and leaves it closed. PatientNummerSuchen gets it in that
    // state, and the Yes test expects it closed again afterwards.
    void OpenSuchen()
    {
        Suchen.SetDatabaseName(QStringLiteral("Daruze"));
        Suchen.SetTableName(QStringLiteral("PATIENT.DB"));
        Suchen.ReadOnly = true;
    }
};

TEST_F(PatientRecallTest, YesToTheNewRecordQuestionStoresThePatientWithItsRecallDefaults)
{
    OpenSuchen();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in der Patientendatei anlegen?"));
    EXPECT_EQ(PatientNummerSuchen(Patienten, Suchen, QStringLiteral("4711")), TNummerErgebnis::Angelegt);
    ExpectBeep(TBeepKind::Question);
    EXPECT_EQ(Patienten.State(), dsEdit);
    EXPECT_FALSE(Suchen.Active());
    EXPECT_EQ(PatientRows("4711"), 1);
    EXPECT_EQ(Patienten.FieldByName("KasseTyp").AsInteger(), 6);
    // An empty field could read as 0 as well, so the IsNull check is needed to show that a real 0
    // was written.
    for (const char* Field : {"BildTyp", "VersTyp", "BissLage", "FzsAlteProthesen", "Laterotrusion"}) {
        SCOPED_TRACE(Field);
        EXPECT_FALSE(Patienten.FieldByName(Field).IsNull());
        EXPECT_EQ(Patienten.FieldByName(Field).AsInteger(), 0);
    }
    ASSERT_EQ(RecallRows("4711"), 1);
    Recall.First();
    EXPECT_EQ(Recall.FieldByName("Intervall").AsInteger(), 6);
    EXPECT_EQ(Recall.FieldByName("Laufzeit").AsInteger(), 24);
    EXPECT_EQ(Recall.FieldByName("Kunde").AsString(), "L7");
    EXPECT_EQ(Recall.FieldByName("KundeTyp").AsInteger(), 19);
    EXPECT_EQ(Recall.FieldByName("Kasse").AsString(), "AOK1");
    EXPECT_EQ(Recall.FieldByName("KasseTyp").AsInteger(), 6);
    EXPECT_FALSE(Recall.FieldByName("Privat").AsBoolean());
}

TEST_F(PatientRecallTest, NoToTheQuestionLeavesTheTableWhereItWas)
{
    OpenSuchen();
    Patienten.First();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("anlegen?"));
    EXPECT_EQ(PatientNummerSuchen(Patienten, Suchen, QStringLiteral("999")), TNummerErgebnis::Abgelehnt);
    EXPECT_EQ(Patienten.State(), dsBrowse);
    EXPECT_EQ(Patienten.FieldByName("PatNummer").AsString(), "100");
    EXPECT_EQ(PatientRows("999"), 0);
    // Counts recall rows with an empty number, which could be left behind if the recall row were
    // made before the question was answered.
    EXPECT_EQ(CountRows(QStringLiteral("RECALL.DB"), "PatNummer", QString()), 0);
}

// An empty number leaves a new row new (before, it gave way to the first
// patient, which the next keystroke then changed); a known number moves to it.
TEST_F(PatientRecallTest, AnEmptyNumberKeepsTheNewRowAndAKnownNumberMovesToIt)
{
    OpenSuchen();
    AddPatient(QStringLiteral("200"), QStringLiteral("Berg"));
    // Taken ahead of Append, this is 2, for patients 100 and 200. The same count at the end shows
    // that moving to 100 dropped the untouched new row instead of storing it.
    const int Before = Patienten.RecordCount();
    Patienten.Append();
    EXPECT_EQ(PatientNummerSuchen(Patienten, Suchen, QString()), TNummerErgebnis::Leer);
    EXPECT_EQ(Patienten.State(), dsInsert);
    EXPECT_FALSE(Patienten.Modified());
    EXPECT_EQ(Patienten.FieldByName("Name").AsString(), QString());

    EXPECT_EQ(PatientNummerSuchen(Patienten, Suchen, QStringLiteral("100")), TNummerErgebnis::Gefunden);
    EXPECT_EQ(Patienten.FieldByName("Name").AsString(), "Albers");
    EXPECT_EQ(Patienten.RecordCount(), Before);
    ExpectNothingAsked();
}

TEST_F(PatientRecallTest, PostingCopiesThePatientIntoItsRecallRow)
{
    // The two cases differ in the first name and in VersTyp: a VersTyp of 1 makes the recall row
    // private, 0 does not.
    const struct { const char* Name; const char* Vorname; int VersTyp; const char* Patient; bool Privat; } Cases[] = {
        {"Carstens", "Clara", 1, "Carstens, Clara", true},
        {"Dorn", "", 0, "Dorn", false},   // no comma without a first name
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Nummer = QString::fromLatin1(C.Name).left(3);
        InsertPatient(Nummer, QString::fromLatin1(C.Name), QString::fromLatin1(C.Vorname));
        Patienten.FieldByName("VersTyp").SetAsInteger(C.VersTyp);
        Patienten.FieldByName("Zahnfarbe").SetAsString(QStringLiteral("A3,5"));
        Patienten.FieldByName("Mail").SetAsString(QStringLiteral("c@example.org"));
        Patienten.FieldByName("Mobil").SetAsString(QStringLiteral("0170 1234"));
        Patienten.Post();
        ASSERT_EQ(RecallRows(Nummer), 1);
        // First() reaches the row of the current patient though the table may hold others: "Car"
        // sorts before "Dor", yet the second pass reads Dorn's row. Recall therefore shows just
        // the rows of the patient that Patienten stands on.
        Recall.First();
        EXPECT_EQ(Recall.FieldByName("Patient").AsString(), QString::fromLatin1(C.Patient));
        EXPECT_EQ(Recall.FieldByName("Zahnfarbe").AsString(), "A3,5");
        EXPECT_EQ(Recall.FieldByName("KontaktMail").AsString(), "c@example.org");
        EXPECT_EQ(Recall.FieldByName("KontaktSMS").AsString(), "0170 1234");
        EXPECT_EQ(Recall.FieldByName("KontaktInfo").AsString(), "");
        EXPECT_EQ(Recall.FieldByName("Privat").AsBoolean(), C.Privat);
    }
}

TEST_F(PatientRecallTest, EditingTheRecallRowPutsThePatientIntoEditAndPostUpdatesTheSameRow)
{
    InsertPatient(QStringLiteral("300"), QStringLiteral("Ernst"), QStringLiteral("Emil"));
    Patienten.Post();
    Recall.First();
    Recall.Edit();
    EXPECT_EQ(Patienten.State(), dsEdit);
    Recall.FieldByName("Intervall").SetAsInteger(3);
    Patienten.FieldByName("Vorname").SetAsString(QStringLiteral("Erik"));
    // The test never posts Recall itself. The patient's Post has to store the pending interval of
    // 3 together with the new first name.
    Patienten.Post();
    ASSERT_EQ(RecallRows("300"), 1);
    Recall.First();
    // The default interval is for a new recall row; an existing one keeps its 3 and does not go
    // back to 6.
    EXPECT_EQ(Recall.FieldByName("Intervall").AsInteger(), 3);
    EXPECT_EQ(Recall.FieldByName("Patient").AsString(), "Ernst, Erik");
}

TEST_F(PatientRecallTest, PostingAPatientWithoutRecallRowGivesItOne)
{
    ASSERT_TRUE(Patienten.FindKey({QStringLiteral("100")}));
    ASSERT_EQ(RecallRows("100"), 0);
    // The post has two jobs here: to create the missing row with the default interval of 6, and to
    // copy name and mail into it.
    Patienten.Edit();
    Patienten.FieldByName("Mail").SetAsString(QStringLiteral("anna@example.org"));
    Patienten.Post();
    ASSERT_EQ(RecallRows("100"), 1);
    Recall.First();
    EXPECT_EQ(Recall.FieldByName("Patient").AsString(), "Albers, Anna");
    EXPECT_EQ(Recall.FieldByName("Intervall").AsInteger(), 6);
    EXPECT_EQ(Recall.FieldByName("KontaktMail").AsString(), "anna@example.org");
}

TEST_F(PatientRecallTest, DeletingAPatientDeletesEveryRecallRowOfItsNumber)
{
    InsertPatient(QStringLiteral("400"), QStringLiteral("Fuchs"), QString());
    Patienten.Post();
    TTable Extra(&Session);
    OpenTable(Extra, QStringLiteral("RECALL.DB"));
    Extra.AppendRecord({QVariant(), QStringLiteral("RG2"), QVariant(), QVariant(), QVariant(), QVariant(), false,
                        QStringLiteral("Fuchs")});
    // AppendRecord filled the columns by position, and the number follows by name in a second
    // step. Last() has to stand on the row just appended, otherwise another row would get the
    // number 400.
    Extra.Last();
    Extra.Edit();
    Extra.FieldByName("PatNummer").SetAsString(QStringLiteral("400"));
    Extra.Post();
    Extra.Close();
    ASSERT_EQ(RecallRows("400"), 2);
    ASSERT_EQ(RecallRows("100"), 0);
    // The same name under another number: a delete that went by name would take this patient's
    // recall row as well.
    AddPatient(QStringLiteral("401"), QStringLiteral("Fuchs"));   // its own recall row stays
    ASSERT_TRUE(Patienten.FindKey({QStringLiteral("400")}));
    Patienten.Delete();
    EXPECT_EQ(PatientRows("400"), 0);
    EXPECT_EQ(RecallRows("400"), 0);
    EXPECT_EQ(RecallRows("401"), 1);
}

TEST_F(PatientRecallTest, AFailedPatientDeleteLeavesThePatientAndBothRecallRows)
{
    InsertPatient(QStringLiteral("500"), QStringLiteral("Graf"), QString());
    Patienten.Post();
    AddPatient(QStringLiteral("500"), QStringLiteral("Graf"), QStringLiteral("Zweit"));   // second row, same number
    ASSERT_EQ(RecallRows("500"), 2);
    // Another station is writing the patient file, so the patient's delete
    // fails after the recall rows went inside the transaction.
    ASSERT_TRUE(Patienten.FindKey({QStringLiteral("500")}));
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("PatientWriteHolder"), {Tree.DataDir()}));
    // The delete must not start before the child holds its transaction, or it would simply
    // succeed. A wrong or missing line ends the test here.
    ASSERT_EQ(Child.ReadLine(10000), "holding");
    EXPECT_THROW(Patienten.Delete(), EDatabaseError);
    // Closing the input lets the child roll back and exit. The rows are counted after that, so the
    // counts show the lasting state and not one in the middle of the other station's transaction.
    Child.CloseInput();
    ASSERT_TRUE(Child.WaitForExit(10000));
    EXPECT_EQ(PatientRows("500"), 2);
    EXPECT_EQ(RecallRows("500"), 2);
}

TEST_F(PatientRecallTest, AFailedPatientPostLeavesNoRecallRow)
{
    // Another station is writing the patient file: the patient's post fails
    // after its recall row was posted.
    InsertPatient(QStringLiteral("600"), QStringLiteral("Haas"), QString());
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("PatientWriteHolder"), {Tree.DataDir()}));
    ASSERT_EQ(Child.ReadLine(10000), "holding");
    EXPECT_THROW(Patienten.Post(), EDatabaseError);
    Child.CloseInput();
    ASSERT_TRUE(Child.WaitForExit(10000));
    EXPECT_EQ(PatientRows("600"), 0);
    EXPECT_EQ(RecallRows("600"), 0);
    // The failed Post leaves the new row pending in Patienten, so it is discarded here. The count
    // that follows goes by name, because a leftover recall row might lack the number 600.
    Patienten.Cancel();
    EXPECT_EQ(CountRows(QStringLiteral("RECALL.DB"), "Patient", QStringLiteral("Haas")), 0);
}

TEST(PatientRules, NextRecallIsTheLastOnePlusThirtyDaysAMonth)
{
    // 6 * 30 = 180 days after 1 January 2026 is 30 June, and 12 * 30 = 360 days after 1 January
    // 2024 is 26 December, so the lengths of calendar months play no part. An empty date is 0 and
    // must not turn into day 180.
    const struct { const char* Name; TDateTime Last; int Months; TDateTime Next; } Cases[] = {
        {"Six months from 1 January", EncodeDate(2026, 1, 1), 6, EncodeDate(2026, 6, 30)},
        {"Twelve months across a leap day", EncodeDate(2024, 1, 1), 12, EncodeDate(2024, 12, 26)},
        {"No interval", EncodeDate(2026, 3, 5), 0, EncodeDate(2026, 3, 5)},
        {"An empty date stays empty", 0, 6, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(NaechsterTermin(C.Last, C.Months), C.Next);
    }
}

TEST_F(PatientRecallTest, AShadeIsAppendedOnlyWithTheSwitchOnAndOnlyOnce)
{
    CreateTable(QStringLiteral("ZFARBEN.DB"));
    TTable Zfarben(&Session);
    OpenTable(Zfarben, QStringLiteral("ZFARBEN.DB"), QStringLiteral("Farbe"));
    // The steps build on each other, and Rows is the total after each one. "a2" after "A2" adds
    // nothing, so case is ignored, and an empty shade is not stored even with the switch on.
    const struct { const char* Farbe; bool Auto; bool Appended; int Rows; } Steps[] = {
        {"A2", false, false, 0}, {"A2", true, true, 1}, {"a2", true, false, 1},
        {"", true, false, 1},    {"B1", true, true, 2},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Farbe);
        EXPECT_EQ(NeueZahnfarbe(Zfarben, QString::fromLatin1(S.Farbe), S.Auto), S.Appended);
        TTable All(&Session);
        OpenTable(All, QStringLiteral("ZFARBEN.DB"));
        EXPECT_EQ(All.RecordCount(), S.Rows);
    }
    // The look-up must not leave the caller's table on another index.
    EXPECT_EQ(Zfarben.IndexFieldNames(), "Farbe");
}

TEST_F(PatientRecallTest, TheStatusLabelShowsPositionAndStateAndOnlyThenAllowsPrinting)
{
    EXPECT_EQ(DataSetStateNames().size(), 9);
    AddPatient(QStringLiteral("700"), QStringLiteral("Igel"));
    Patienten.First();
    TStatusLabel L = DataSetStatusLabel(Patienten);
    EXPECT_EQ(L.Text, "[1:2] Blättern");
    EXPECT_TRUE(L.HasRecord);
    Patienten.Next();
    Patienten.Edit();
    EXPECT_EQ(DataSetStatusLabel(Patienten).Text, "[2:2] Ändern");
    Patienten.Cancel();
    Patienten.Append();
    L = DataSetStatusLabel(Patienten);
    // A row that is not stored yet has no position, so the bracketed numbers are missing and
    // HasRecord is false.
    EXPECT_EQ(L.Text, "Erfassen");
    EXPECT_FALSE(L.HasRecord);
    Patienten.Cancel();
    Patienten.Close();
    EXPECT_EQ(DataSetStatusLabel(Patienten).Text, "Inaktiv");
}

// ---- Picture import

const char* const MakeJpegScript = R"(
import sys
from PIL import Image
im = Image.new('RGB', (37, 21))
im.putdata([(x * 6, y * 11, 90) for y in range(21) for x in range(37)])
im.save(sys.argv[1], 'JPEG', quality=90)
)";

struct FileState {
    QString Name;
    qint64 Size;
    QDateTime Modified;
    bool operator==(const FileState&) const = default;
};

std::vector<FileState> FolderState(const QString& Folder)
{
    std::vector<FileState> Files;
    // Sorting by name makes two snapshots comparable whatever order the file system returns.
    // Hidden files are included, so a leftover dot file would show as well; subfolders are not
    // listed.
    for (const QFileInfo& I : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        Files.push_back({I.fileName(), I.size(), I.lastModified()});
    return Files;
}

TEST_F(PatientFixture, AJpegImportBecomesABitmapOfItsSizeAndLeavesThePictureFolderAsItWas)
{
    const QString Folder = Tree.Path(QStringLiteral("bilder"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Jpeg = Folder + QStringLiteral("/a.jpg");
    RunPython(QString::fromLatin1(MakeJpegScript), {Jpeg});
    // A conversion working beside a.jpg might pick a name like this one. The import may neither
    // overwrite nor delete the file.
    WriteFileBytes(Folder + QStringLiteral("/a.bmpTemp"), "someone else's file");
    const auto Before = FolderState(Folder);

    const QByteArray Bild = BildDateiLesen(Jpeg);
    EXPECT_EQ(SniffGraphic(Bild.left(16)), TGraphicFormat::Bmp);
    const TBitmap Bitmap = DecodeGraphic(Bild, QStringLiteral("Bild"));
    EXPECT_EQ(Bitmap.Width(), 37);
    EXPECT_EQ(Bitmap.Height(), 21);
    EXPECT_EQ(FolderState(Folder), Before);
    EXPECT_EQ(ReadFileBytes(Folder + QStringLiteral("/a.bmpTemp")), "someone else's file");
    EXPECT_TRUE(QDir(GetTempDirectory()).entryList(QDir::Files).filter(QStringLiteral(".bmp")).isEmpty());

    // A read-only picture folder (a CD, a share) imports just the same.
    ASSERT_TRUE(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Without write permission on the folder, an import that put a file beside the picture would
    // fail here. The result also has to match the first one byte for byte.
    EXPECT_EQ(BildDateiLesen(Jpeg), Bild);
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(PatientFixture, AJpgFileThatIsNoJpegRaisesAndLeavesNoTemporaryFile)
{
    // The upper-case suffix counts as JPEG too, so the content is decoded, and that is what
    // raises.
    const QString Fake = Tree.Path(QStringLiteral("kaputt.JPG"));
    WriteFileBytes(Fake, "no picture at all");
    EXPECT_THROW(BildDateiLesen(Fake), EInvalidGraphic);
    EXPECT_TRUE(QDir(GetTempDirectory()).entryList(QDir::Files).filter(QStringLiteral(".bmp")).isEmpty());

    const QString Bmp = Tree.Path(QStringLiteral("roh.bmp"));
    // These bytes are no complete bitmap, yet they come back as they are: a .bmp file is not
    // decoded on reading.
    WriteFileBytes(Bmp, "BM as stored");
    EXPECT_EQ(BildDateiLesen(Bmp), "BM as stored");   // any other file goes in unchanged
}

}  // namespace

namespace {

class PlanScreenTest : public PatientFixture {};

// RecallHerkunftDesHosts takes no argument and finds the open booking by itself. With no booking
// open it returns an empty Kunde, which is checked before the table is opened and again after it
// is closed.
TEST_F(PlanScreenTest, ANewRecallRowTakesTheLaboratoryOfThePlanScreensBookingOnlyWhileThereIsOne)
{
    EXPECT_EQ(RecallHerkunftDesHosts().Kunde, "");
    CreateTable(QStringLiteral("BUCHUNG.DB"));
    TPlanSitzung Sitzung;
    OpenTable(Sitzung.tblBuchung, QStringLiteral("BUCHUNG.DB"));
    Sitzung.tblBuchung.Append();
    Sitzung.tblBuchung.FieldByName("Buchungs-Nr").SetAsInteger(7);
    Sitzung.tblBuchung.FieldByName("LaborTyp").SetAsInteger(19);
    Sitzung.tblBuchung.FieldByName("LaborNr").SetAsString(QStringLiteral("L5"));
    Sitzung.tblBuchung.Post();
    const TRecallHerkunft H = RecallHerkunftDesHosts();
    EXPECT_EQ(H.Kunde, "L5");
    EXPECT_EQ(H.KundeTyp, 19);
    EXPECT_EQ(H.Kasse, "");   // no host window, no voucher
    EXPECT_EQ(H.KasseTyp, 0);
    // Closing the booking table is enough to make the laboratory disappear, though Sitzung itself
    // still exists.
    Sitzung.tblBuchung.Close();
    EXPECT_EQ(RecallHerkunftDesHosts().Kunde, "");
}

}  // namespace
