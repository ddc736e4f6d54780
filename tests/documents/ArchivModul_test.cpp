// The archive module on a plan session over the demonstration data: the
// button without a module, the argument arrays of the three procedures, the
// master data, the tooth cross taken over as the plan (and what happens to
// the plan when the module's table is unusable), the pictures per slot and
// the bounded wait for an answer.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/ArchivModulFixture.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/ArchivModul.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/TIniFile.h"
#include "tests/support/ArchivModulFake.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Fixture with one voucher and one booking for the same patient, and a double for the module that
// a test connects when it needs it. The adapter under test gets callbacks that record what would
// be set in the tooth cross, so the tests can check the hand-over without the form.
class ArchivModulTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    // Number of the booking the tests work on. Plan records, photo rows and photo file names are
    // tied to it.
    int Buchung = 0;
    // Empty until ModulAnschliessen is called, so a test that leaves this out runs without a
    // module.
    std::unique_ptr<ArchivModulFake> Modul;
    std::vector<std::pair<int, QString>> Gesetzt;  // tooth and the symbol list's code at the time
    // Counts the calls of edZK111Change.
    int Eingeschraenkt = 0;

    // The host has to exist before the session is created on it. The voucher and the booking then
    // get the same patient, and the number P-100 is the value that tests expect to find again when
    // an answer must not be taken over.
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Kunde")).SetAsString(S("10001"));
        H->tblBelege.FieldByName(S("Patient")).SetAsString(S("Maier, Petra"));
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Buchungsfeld("Patienten-Nr", S("P-100"));
        // Photo files are looked for below this path, so it has to point into the test's own data.
        Settings.DatenPfad = DataDir();
    }

    // Releases in the reverse order: first the object the main form holds for the module, then the
    // double, and the session's data last. The main form may not exist, hence the check.
    void TearDown() override
    {
        if (frmMain)
            frmMain->LabCommObject.reset();
        Modul.reset();
        PlanSessionTest::TearDown();
    }

    // The module installed: its program in its folder, the machine ini
    // pointing there, the automation double answering.
    ArchivModulFake& ModulAnschliessen()
    {
        // The folder and the ini entry come first, because the program looks there to find out
        // whether the module is installed.
        ArchivModulProgrammAnlegen(Tree.Path(S("tessaly")));
        Modul = std::make_unique<ArchivModulFake>();
        return *Modul;
    }

    // Builds a new adapter on the current session. Its callbacks hold the fixture's address, so
    // the adapter must not outlive the test.
    TArchivModul Adapter()
    {
        TArchivModul A(*Session);
        A.ZKPlanungSetzen = [this](int Zahn) {
            // The code is read at the moment of the call. The cursor on the symbol list moves on
            // with the next tooth, so reading it later would give another code.
            Gesetzt.emplace_back(Zahn, Session->tblJumSymZK.FieldByName(S("Planung")).AsString());
        };
        A.edZK111Change = [this] { ++Eingeschraenkt; };
        return A;
    }

    // Writes one field of the booking that is current in the session. Edit is called only if the
    // record is not being edited already, and Post ends the edit, so each call leaves a stored
    // record behind.
    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        if (!InBearbeitung(Session->tblBuchung))
            Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Session->tblBuchung.Post();
    }

    // Refreshes first, so that the value comes from the stored record. It reads the booking that
    // is current; a test that moved to another one has to go back with FindKey before it asks.
    QString Buchungswert(const char* Feld) const
    {
        Session->tblBuchung.Refresh();
        return Session->tblBuchung.FieldByName(QLatin1String(Feld)).AsString();
    }

    // Counts the plan records of the test's booking through a table of its own, so neither a
    // filter nor the position of the session's cursors can change the result. The comparison adds
    // 1 for a match and 0 otherwise.
    int PlanSaetze()
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.Open();
        int n = 0;
        for (T.First(); !T.Eof(); T.Next())
            n += T.FieldByName(S("Buchung")).AsInteger() == Buchung;
        return n;
    }

    // A planning code of the demonstration catalogue.
    static QString BekanntePlanung()
    {
        // Takes the first code that is not blank and has at most 4 characters. If there is none
        // the result is an empty string, which is why callers assert on it before they go on.
        TTable T;
        T.SetDatabaseName(S("VozevaRaved"));
        T.SetTableName(S("GZSJumSym.DB"));
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            const QString Code = T.FieldByName(S("Planung")).AsString().trimmed();
            if (!Code.isEmpty() && Code.size() <= 4)
                return Code;
        }
        return QString();
    }

    // The module's tooth-cross table with one record of the cells given;
    // Felder empty: the full hand-over layout.
    QString ZahnkreuzTabelle(const Felder& Zellen, const QStringList& NurFelder = {})
    {
        // Returns the path of the table, which the tests put into element 1 of the PatKreuz
        // answer.
        return ZahnkreuzVLTabelle(Tree.Path(S("tessaly/senden")), Zellen, NurFelder);
    }

    // Three records for teeth 14, 21 and 36. Tests read a count of 3 afterwards as "nothing
    // deleted" and 0 as "the whole plan cleared".
    void VorherigePlanung()
    {
        PlanSaetzeEinfuegen(Buchung, {{1, 14, 1, 1, 1}, {2, 21, 1, 1, 1}, {3, 36, 1, 1, 1}});
        ASSERT_EQ(PlanSaetze(), 3);
    }

    // Reads a cell of the session's tooth cross after a refresh, so it shows what is stored and
    // not what was loaded earlier.
    QString Zelle(const char* Name)
    {
        TTable& K = Session->tblZahnkreuz;
        K.Refresh();
        return K.FieldByName(QLatin1String(Name)).AsString();
    }
};

// Where no archive module is set up, the message and the button's hint say
// what is missing and where it is set up; a folder without the module's
// program is named. Before, both only said the module could not be loaded.
TEST_F(ArchivModulTest, WithoutTheModuleTheMessageSaysWhatIsMissingAndWhereItIsSetUp)
{
    const QString Nicht = S("Das Modul Dramsel/Tessaly konnte nicht geladen werden: Es ist an diesem Arbeitsplatz nicht "
                            "eingerichtet.\rTragen Sie den Programmordner des Moduls in der Datei Kalvor.ini im Abschnitt "
                            "[TESSALY] unter \"PfadTessaly\" ein.");
    const QString Leer = Tree.Path(S("leer"));
    QDir().mkpath(Leer);
    const QString Fehlt = S("Das Modul Dramsel/Tessaly konnte nicht geladen werden: Im Ordner \"") +
                          QDir::toNativeSeparators(Leer) +
                          S("\" liegt weder Dramsel.exe noch Tessaly.exe.\rPrüfen Sie den Ordner des Moduls in der "
                            "Datei Kalvor.ini im Abschnitt [TESSALY] unter \"PfadTessaly\".");
    // Two ways to be without the module: no folder entered at all, and a folder that exists but
    // holds neither program. Each has its own text.
    for (const auto& [Ordner, Text] : {std::pair{QString(), Nicht}, std::pair{Leer, Fehlt}}) {
        SCOPED_TRACE(Ordner.toStdString());
        TIniFile(KalvorIniFileName()).WriteString(S("TESSALY"), S("PfadTessaly"), Ordner);
        // Drops the messages of the round before, so that the list below holds exactly one text.
        TestResponder().Reset();
        // Switched on by hand, so that the check below proves that this call disabled it.
        Session->Anzeige.btnBrimmet.Enabled = true;
        ExpectQuestion(S("OK"), Text);
        Session->ArchivPatStammHolen();
        EXPECT_EQ(MsgTexts(), QStringList{Text});
        EXPECT_FALSE(Session->Anzeige.btnBrimmet.Enabled);
        // The message separates its lines with a carriage return, the hint with a line feed. Apart
        // from that the two texts are the same.
        EXPECT_EQ(Session->Anzeige.btnBrimmet.Hint, QString(Text).replace(QChar(13), QLatin1Char('\n')));
    }
}

TEST_F(ArchivModulTest, WithoutTheModuleTheButtonIsDisabledAndItsClickChangesNothing)
{
    const QString Text = ArchivModulNichtGeladenText();
    Session->ArchivModulKnopfPruefen();
    EXPECT_FALSE(Session->Anzeige.btnBrimmet.Enabled);
    EXPECT_EQ(Session->Anzeige.btnBrimmet.Hint, QString(Text).replace(QChar(13), QLatin1Char('\n')));

    VorherigePlanung();
    // The same button asks for the tooth cross on one page and for the pictures on the other, so
    // both ways have to stop at the missing module.
    for (TPlanSeite Seite : {TPlanSeite::tshZahnkreuz, TPlanSeite::tshBilder}) {
        Session->Anzeige.AktiveSeite = Seite;
        Session->btnBrimmetClick();
    }
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList(2, Text));
    // No question was asked and none of the three records was touched, so the click ended before
    // the plan was reached.
    EXPECT_EQ(PlanSaetze(), 3);
    EXPECT_EQ(Buchungswert("Patienten-Nr"), S("P-100"));
    EXPECT_TRUE(Session->Anzeige.BildschirmAktiv);
}

TEST_F(ArchivModulTest, TheProceduresReceiveTheirArraysElementByElement)
{
    ArchivModulFake& M = ModulAnschliessen();
    Session->ArchivModulKnopfPruefen();
    EXPECT_TRUE(Session->Anzeige.btnBrimmet.Enabled);
    // A module error in element 0: nothing is read, nothing asked.
    for (const char* P : {"PatStamm", "PatKreuz", "PatInfo"})
        M.Antworten[S(P)] = {S("Patient unbekannt"), S("X1"), S("/nirgends"), S("Vorname"), S(""), S("Name")};
    // Slots 1, 2 and 4 are filled and slot 3 stays empty. Only pictures 3 and 8 get a row with a
    // remark, so slot 2 has a number without a remark.
    Buchungsfeld("Photo1", 3);
    Buchungsfeld("Photo2", 4);
    Buchungsfeld("Photo4", 8);
    Anhaengen(S("Daruze"), S("PHOTOS.DB"), {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), 3}, {S("Bemerkung"), S("OK frontal")}});
    Anhaengen(S("Daruze"), S("PHOTOS.DB"), {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), 8}, {S("Bemerkung"), S("UK")}});

    TArchivModul A = Adapter();
    A.PatStammHolen();
    Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    A.btnBrimmetClick();
    Session->Anzeige.AktiveSeite = TPlanSeite::tshBilder;
    A.btnBrimmetClick();

    ASSERT_EQ(M.Aufrufe.size(), 3);
    EXPECT_EQ(M.Aufrufe[0], (QStringList{S("PatStamm"), S("P-100"), S("Maier, Petra"), S("")}));
    EXPECT_EQ(M.Aufrufe[1], (QStringList{S("PatKreuz"), S("P-100"), S("Maier, Petra")}));
    // After number and name come the picture numbers of slots 1 and 2, then their remarks, then
    // "Extended", and after it numbers and remarks of slots 3 and 4 in the same way. The gaps stay
    // in the array as empty texts, so each value keeps its place.
    EXPECT_EQ(M.Aufrufe[2], (QStringList{S("PatInfo"), S("P-100"), S("Maier, Petra"), S("3"), S("4"), S("OK frontal"),
                                         S(""), S("Extended"), S(""), S("8"), S(""), S("UK")}));
    ExpectNothingAsked();
    // The answer held "X1" where the number of slot 1 belongs. Because of the error in element 0
    // it was not taken over.
    EXPECT_EQ(Buchungswert("Photo1"), S("3"));
    EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S("Maier, Petra"));
}

TEST_F(ArchivModulTest, MasterDataNameTheVoucherPatientWithOrWithoutFirstName)
{
    // One answer of the module and what has to be stored from it. An empty number means that the
    // module does not know one.
    struct Fall {
        const char* Nummer;
        const char* Vorname;
        const char* Patient;
        const char* PatNr;
    };
    ArchivModulFake& M = ModulAnschliessen();
    // The round without a number comes first, while the booking still has P-100 and its old name.
    // The second round then changes both.
    for (const Fall& F : {Fall{"", "", "Schulz", "P-100"}, Fall{"P-200", "Anna", "Schulz,Anna", "P-200"}}) {
        SCOPED_TRACE(F.Patient);
        M.Arbeitsschritte = 2;
        // Element 1 is the patient's number, element 3 the first name and element 5 the surname.
        // They are joined as "Schulz,Anna", and without a first name the comma is left out too.
        M.Antworten[S("PatStamm")] = {S(""), S(F.Nummer), S(""), S(F.Vorname), S(""), S("Schulz")};
        Adapter().PatStammHolen();
        // Two working steps mean two polls that find the module busy and a third that finds it
        // done.
        EXPECT_EQ(M.Abfragen, 3);
        EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S(F.Patient));
        EXPECT_EQ(Buchungswert("Patienten-Nr"), S(F.PatNr));
        // Without a number from the module only the voucher gets the new name, and the booking
        // keeps "Maier, Petra". With a number the booking takes over name and number, and the
        // customer from the voucher.
        if (*F.Nummer) {
            EXPECT_EQ(Buchungswert("PatientenName"), S(F.Patient));
            EXPECT_EQ(Buchungswert("Kunden-Nr"), S("10001"));
        } else {
            EXPECT_EQ(Buchungswert("PatientenName"), S("Maier, Petra"));
        }
        // Taking over the name can leave the voucher open for editing. It is stored here so that
        // the next round starts from a finished record.
        if (InBearbeitung(H->tblBelege))
            H->tblBelege.Post();
    }
    ExpectNothingAsked();
}

TEST_F(ArchivModulTest, AToothCrossWithOnePlanCellReplacesTheWholePlan)
{
    const QString Code = BekanntePlanung();
    ASSERT_FALSE(Code.isEmpty());
    VorherigePlanung();
    ArchivModulFake& M = ModulAnschliessen();
    // Element 0 is empty, which means no error, and element 1 is the path of the table. The cell
    // "161" stands for the plan of tooth 16.
    M.Antworten[S("PatKreuz")] = {S(""), ZahnkreuzTabelle({{S("161"), Code}, {S("Arbeitsart"), S("Brücke")}})};
    Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    ExpectQuestion(S("Yes"), S("bestehende Planung gelöscht. Fortfahren?"));
    Adapter().btnBrimmetClick();

    // The three old records are gone, not just the one of a tooth that was delivered. New ones do
    // not appear because the callback here only records the call.
    EXPECT_EQ(PlanSaetze(), 0);
    ASSERT_EQ(Gesetzt.size(), 1u);
    EXPECT_EQ(Gesetzt[0].first, 16);
    EXPECT_EQ(Gesetzt[0].second.trimmed(), Code);
    EXPECT_EQ(Zelle("161"), Code);
    // The recalculation that hangs on the cells runs once for the whole hand-over, not once per
    // cell.
    EXPECT_EQ(Eingeschraenkt, 1);
    EXPECT_TRUE(Session->Anzeige.BildschirmAktiv);
    EXPECT_FALSE(Session->Anzeige.Sanduhr);
    // The symbol list is filtered while the codes are looked up. A filter left behind would hide
    // symbols from the user later.
    EXPECT_FALSE(Session->tblJumSymZK.Filtered());
}

TEST_F(ArchivModulTest, UnknownCodesAreReportedOnceWhenSuppressedAndAllCleared)
{
    // A findings code the translation knows stays in its cell.
    Anhaengen(S("Daruze"), S("GZSTRANSLATE.DB"), {{S("Export"), S("QK")}, {S("AufBefund"), 1}, {S("AufPlanung"), 0}});
    ArchivModulFake& M = ModulAnschliessen();
    // Two unknown planning codes for teeth 11 and 21, an unknown and a known findings code for
    // teeth 16 and 15, and a jaw cell.
    M.Antworten[S("PatKreuz")] = {S(""), ZahnkreuzTabelle({{S("111"), S("XX1")},
                                                           {S("212"), S("XX2")},
                                                           {S("16B"), S("QQ")},
                                                           {S("15B"), S("QK")},
                                                           {S("OK1"), S("ab")}})};
    Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    ExpectQuestion(S("Yes"), S("Fortfahren?"));
    // "No" answers whether such messages should go on being shown, so the unknown code at tooth 21
    // is cleared without another message.
    ExpectQuestion(S("No"), S("Planung nicht gefunden: ") + QChar(13) + S("Zahn: 11     Planung: XX1") + QChar(13) +
                                S("Planung wird gelöscht!") + QChar(13) + QChar(13) +
                                S("Meldung weiterhin anzeigen?"));
    // The finding at tooth 16 is still reported after the "No" above: that answer covers the
    // planning messages, not the findings.
    ExpectQuestion(S("Yes"), S("Befund nicht gefunden: ") + QChar(13) + S("Zahn: 16     Befund: QQ"));
    Adapter().btnBrimmetClick();

    // Three unknown codes, but two messages.
    EXPECT_EQ(MsgTexts().filter(S("nicht gefunden")).size(), 2);
    EXPECT_EQ(Zelle("111"), S(""));
    EXPECT_EQ(Zelle("212"), S(""));
    EXPECT_EQ(Zelle("16B"), S(""));
    EXPECT_EQ(Zelle("15B"), S("QK"));
    EXPECT_EQ(Zelle("OK1"), S("ab"));  // jaw cells are copied as they come
    // A code that was not found must not reach the callback either, or a plan would be made from a
    // cell that was just cleared.
    EXPECT_TRUE(Gesetzt.empty());
}

// A table lacking the shared cells, an empty one, or none at all: the
// message comes before anything is deleted, and the screen stays usable.
TEST_F(ArchivModulTest, AnUnusableToothCrossTableDeletesNoPlanRecord)
{
    VorherigePlanung();
    ArchivModulFake& M = ModulAnschliessen();
    // The first table can be opened but has just the fields "Arbeitsart" and "111". The second
    // path does not lead to a file.
    const QList<QString> Pfade = {ZahnkreuzTabelle({{S("Arbeitsart"), S("x")}}, {S("Arbeitsart"), S("111")}),
                                  Tree.Path(S("fehlt/ZKVL.ZKZ"))};
    for (const QString& Pfad : Pfade) {
        SCOPED_TRACE(Pfad.toStdString());
        M.Antworten[S("PatKreuz")] = {S(""), Pfad};
        Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
        ExpectQuestion(S("Yes"), S("Fortfahren?"));
        // Queued after the "Yes", so the user has already agreed to the deletion when the table
        // turns out to be unusable. The records still have to be there.
        ExpectQuestion(S("OK"), S("kann nicht übernommen werden"));
        Adapter().btnBrimmetClick();
        EXPECT_EQ(PlanSaetze(), 3);
        EXPECT_TRUE(Session->Anzeige.BildschirmAktiv);
        EXPECT_FALSE(Session->Anzeige.Sanduhr);
    }
    // No to the question: nothing either.
    M.Antworten[S("PatKreuz")] = {S(""), ZahnkreuzTabelle({{S("161"), S("XX1")}})};
    // The tooth cross page is still active from the loop, so the click leads to the same question.
    ExpectQuestion(S("No"), S("Fortfahren?"));
    Adapter().btnBrimmetClick();
    EXPECT_EQ(PlanSaetze(), 3);
}

TEST_F(ArchivModulTest, AModuleThatNeverFinishesEndsAfterTheTimeOut)
{
    VorherigePlanung();
    ArchivModulFake& M = ModulAnschliessen();
    // The time limit is given in seconds, so the wait should end after about 1000 ms.
    TIniFile(KalvorIniFileName()).WriteString(S("TESSALY"), S("Timeout"), S("1"));
    // With -1 the double keeps reporting that it is working, although an answer is laid out below.
    M.Arbeitsschritte = -1;
    M.Antworten[S("PatKreuz")] = {S(""), ZahnkreuzTabelle({{S("161"), S("XX1")}})};
    Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
    QElapsedTimer Uhr;
    Uhr.start();
    Adapter().btnBrimmetClick();
    EXPECT_GE(Uhr.elapsed(), 1000);
    // A wide upper limit, so that a slow machine does not fail the test, while a wait of the
    // default 120 seconds would.
    EXPECT_LT(Uhr.elapsed(), 10000);
    EXPECT_EQ(MsgTexts(), QStringList{S("Das Modul Dramsel/Tessaly antwortet nicht.")});
    // Several polls show that the wait asks repeatedly and does not sit out the time in one block.
    EXPECT_GT(M.Abfragen, 2);
    EXPECT_EQ(PlanSaetze(), 3);
    EXPECT_EQ(ArchivModulTimeout(), 1);
    TIniFile(KalvorIniFileName()).WriteString(S("TESSALY"), S("Timeout"), S("0"));
    // 0 does not mean "no waiting" or "wait for ever": the default of 120 seconds applies.
    EXPECT_EQ(ArchivModulTimeout(), 120);
}

// The screen stays live while the module works. An answer that comes after
// the user showed another plan, or for the tooth cross another level, is
// refused with a message before anything is asked or written: the plan that
// asked keeps its records, and the plan shown gets nothing. The answer used
// to land in whatever plan was shown when it came.
TEST_F(ArchivModulTest, AnAnswerThatComesAfterItsPlanGaveWayIsRefusedAndChangesNothing)
{
    const QString Code = BekanntePlanung();
    ASSERT_FALSE(Code.isEmpty());
    VorherigePlanung();
    ArchivModulFake& M = ModulAnschliessen();
    M.Antworten[S("PatKreuz")] = {S(""), ZahnkreuzTabelle({{S("161"), Code}})};
    M.Antworten[S("PatStamm")] = {S(""), S("P-200"), S(""), S("Anna"), S(""), S("Schulz")};
    enum TWechsel { AnderePlanung, AndereEbene };
    struct Fall {
        const char* Name;
        bool Stammdaten;
        TWechsel Wechsel;
    };
    const Fall Faelle[] = {
        {"tooth cross, another level shown", false, AndereEbene},
        {"tooth cross, another plan shown", false, AnderePlanung},
        {"master data, another plan shown", true, AnderePlanung},
    };
    // A copy of the double's own function. The one set in the loop passes each call on to it, and
    // it is put back after each round.
    const auto Antwort = M.Automation.Answer;
    // The other booking is appended in the second case and its number kept, so the third case can
    // go to it with FindKey.
    int Andere = 0;
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        TestResponder().Reset();
        // The round before may have ended on the other booking or level, so each case starts again
        // from the asking booking at level 2.
        ASSERT_TRUE(Session->tblBuchung.FindKey({Buchung}));
        EbeneSetzen(2);
        Gesetzt.clear();
        // The user's step while the module still works.
        bool Gewechselt = false;
        // The module has to be busy for at least one poll, because the change of plan happens
        // inside the "Processing" call.
        M.Arbeitsschritte = 2;
        M.Automation.Answer = [&](const QString& Methode, const QVariantList& Argumente) {
            // Changes the plan at the first poll only. The flag also proves afterwards that the
            // change took place during the wait.
            if (Methode == QLatin1String("Processing") && !Gewechselt) {
                Gewechselt = true;
                if (C.Wechsel == AndereEbene)
                    EbeneSetzen(1);
                else if (Andere == 0)
                    Andere = AppendBooking(S("Huber, Hans"), S("Brücke"));
                else
                    EXPECT_TRUE(Session->tblBuchung.FindKey({Andere}));
            }
            return Antwort(Methode, Argumente);
        };
        if (C.Stammdaten) {
            Adapter().PatStammHolen();
        } else {
            Session->Anzeige.AktiveSeite = TPlanSeite::tshZahnkreuz;
            Adapter().btnBrimmetClick();
        }
        // The function set above refers to variables of this round, so it must not stay in place
        // beyond it.
        M.Automation.Answer = Antwort;
        EXPECT_TRUE(Gewechselt);
        // Exactly one text, which also shows that the question about deleting the plan was not
        // asked.
        EXPECT_EQ(MsgTexts(), QStringList{ArchivModulAntwortVerworfenText()});
        // Read while the other plan or level is still shown: nothing of the answer may appear
        // there.
        EXPECT_EQ(Zelle("161"), S(""));
        EXPECT_TRUE(Gesetzt.empty());
        EXPECT_EQ(PlanSaetze(), 3);
        EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S("Maier, Petra"));
        // Back to the booking that asked, because Buchungswert reads the current one. It has to
        // hold its old number and name.
        ASSERT_TRUE(Session->tblBuchung.FindKey({Buchung}));
        EXPECT_EQ(Buchungswert("Patienten-Nr"), S("P-100"));
        EXPECT_EQ(Buchungswert("PatientenName"), S("Maier, Petra"));
        EXPECT_TRUE(Session->Anzeige.BildschirmAktiv);
    }
}

TEST_F(ArchivModulTest, PicturesOfSlotThreeOnlyReplaceThatSlot)
{
    const QString Photos = DataDir() + S("/Photos");
    QDir().mkpath(Photos);
    // Name of a stored picture: booking number, underscore, picture number.
    auto DateiVon = [&](int Nr) { return Photos + QStringLiteral("/Photo%1_%2.cmp").arg(Buchung).arg(Nr); };
    Buchungsfeld("Photo1", 2);
    Buchungsfeld("Photo3", 5);
    Anhaengen(S("Daruze"), S("PHOTOS.DB"), {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), 2}, {S("Bemerkung"), S("eins")}});
    Anhaengen(S("Daruze"), S("PHOTOS.DB"), {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), 5}, {S("Bemerkung"), S("alt")}});
    for (int Nr : {2, 5}) {
        QFile F(DateiVon(Nr));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("alt");
    }
    const QString Neu = Tree.Path(S("tessaly/bild3.png"));
    QDir().mkpath(Tree.Path(S("tessaly")));
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Neu));

    ArchivModulFake& M = ModulAnschliessen();
    // Element 0 is the error text, followed by number, file and remark for each of the four slots:
    // 1 + 4 * 3 = 13. Slot 3 therefore has elements 7 to 9. The others stay empty, and an empty
    // answer leaves its slot as it was.
    QStringList A(13);
    A[7] = S("9");
    A[8] = Neu;
    A[9] = S("Seitenansicht");
    M.Antworten[S("PatInfo")] = A;
    Session->Anzeige.AktiveSeite = TPlanSeite::tshBilder;
    Adapter().btnBrimmetClick();

    EXPECT_EQ(Buchungswert("Photo1"), S("2"));
    // The number changes from 5 to 9, so the old row and the old file have to go and new ones take
    // their place. Slot 1 with picture 2 must stay untouched.
    EXPECT_EQ(Buchungswert("Photo3"), S("9"));
    EXPECT_TRUE(QFile::exists(DateiVon(2)));
    EXPECT_FALSE(QFile::exists(DateiVon(5)));
    EXPECT_TRUE(QFile::exists(DateiVon(9)));
    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("PHOTOS.DB"));
    // The key consists of booking and picture number, in the order in which FindKey gets its
    // values below.
    P.SetIndexFieldNames(S("Buchungs-Nr;Bild-Nr"));
    P.Open();
    EXPECT_TRUE(P.FindKey({Buchung, 2}));
    EXPECT_FALSE(P.FindKey({Buchung, 5}));
    ASSERT_TRUE(P.FindKey({Buchung, 9}));
    EXPECT_EQ(P.FieldByName(S("Bemerkung")).AsString(), S("Seitenansicht"));
    ExpectNothingAsked();
}

// A slot with a stored picture whose answer names a file that is gone or
// cannot be read keeps its number, row and file, and the user learns it; a
// readable answer of the same number replaces file and remark in place.
TEST_F(ArchivModulTest, AnUnreadableAnswerKeepsTheSlotsStoredPicture)
{
    const QString Photos = DataDir() + S("/Photos");
    QDir().mkpath(Photos);
    auto DateiVon = [&](int Nr) { return Photos + QStringLiteral("/Photo%1_%2.cmp").arg(Buchung).arg(Nr); };
    // Gives an empty array if the file cannot be opened, so a missing file does not pass as one
    // with the old content.
    auto Inhalt = [](const QString& Pfad) {
        QFile F(Pfad);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    };
    // Slot and the number of the picture stored in it. Each gets a row and a file, both with
    // "alt", so that any replacement shows.
    const std::pair<int, int> Belegt[] = {{1, 2}, {2, 4}, {3, 5}};
    for (const auto& [Slot, Nr] : Belegt) {
        Buchungsfeld(QStringLiteral("Photo%1").arg(Slot).toUtf8().constData(), Nr);
        Anhaengen(S("Daruze"), S("PHOTOS.DB"),
                  {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), Nr}, {S("Bemerkung"), S("alt")}});
        QFile F(DateiVon(Nr));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("alt");
    }
    QDir().mkpath(Tree.Path(S("tessaly")));
    const QString Kaputt = Tree.Path(S("tessaly/kaputt.png")), Gut = Tree.Path(S("tessaly/gut.png"));
    {
        // The block ends the life of F, which closes the file and writes its content before the
        // module's answer names it.
        QFile F(Kaputt);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("kein Bild");
    }
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Gut));

    ArchivModulFake& M = ModulAnschliessen();
    QStringList A(13);
    // Slot 1 gets a new number with a file that is no picture. Slot 2 keeps number 4 and gets a
    // readable picture. Slot 3 gets a new number with a file that does not exist.
    A[1] = S("7"), A[2] = Kaputt, A[3] = S("neu eins");
    A[4] = S("4"), A[5] = Gut, A[6] = S("neu zwei");
    A[7] = S("9"), A[8] = Tree.Path(S("tessaly/fehlt.png")), A[9] = S("neu drei");
    M.Antworten[S("PatInfo")] = A;
    Session->Anzeige.AktiveSeite = TPlanSeite::tshBilder;
    Adapter().btnBrimmetClick();

    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("PHOTOS.DB"));
    P.SetIndexFieldNames(S("Buchungs-Nr;Bild-Nr"));
    P.Open();
    struct Fall {
        int Slot, Nr;
        const char* Bemerkung;
        bool Alt;
    };
    // Slots 1 and 3 keep number, remark and content. Slot 2 has the same number as before, but the
    // new remark and another content.
    for (const Fall& F : {Fall{1, 2, "alt", true}, Fall{2, 4, "neu zwei", false}, Fall{3, 5, "alt", true}}) {
        SCOPED_TRACE(F.Slot);
        EXPECT_EQ(Buchungswert(QStringLiteral("Photo%1").arg(F.Slot).toUtf8().constData()), QString::number(F.Nr));
        ASSERT_TRUE(P.FindKey({Buchung, F.Nr}));
        EXPECT_EQ(P.FieldByName(S("Bemerkung")).AsString(), S(F.Bemerkung));
        EXPECT_EQ(Inhalt(DateiVon(F.Nr)) == "alt", F.Alt);
    }
    // The refused numbers 7 and 9 must not leave rows behind that no slot refers to.
    EXPECT_FALSE(P.FindKey({Buchung, 7}));
    EXPECT_FALSE(P.FindKey({Buchung, 9}));
    // No file ending in ".neu" may be left in the photo folder, whether its picture was taken over
    // or refused.
    EXPECT_TRUE(QDir(Photos).entryList({S("*.neu")}).isEmpty());
    // Both refused slots are named in one message, so the user answers once.
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().value(0).contains(S("Bild 1: "))) << MsgTexts().value(0).toStdString();
    EXPECT_TRUE(MsgTexts().value(0).contains(S("Bild 3: ")));
}

// The module names a picture file that is gone: the slot still gets its
// number and its row with the remark, only without a picture.
TEST_F(ArchivModulTest, AnAnswerWhosePictureFileIsMissingKeepsItsRow)
{
    const QString Photos = DataDir() + S("/Photos");
    QDir().mkpath(Photos);
    ArchivModulFake& M = ModulAnschliessen();
    QStringList A(13);
    // Slot 3 has no stored picture here, so there is nothing to protect. That is the difference
    // from the case before, where the same kind of answer is refused.
    A[7] = S("9");
    A[8] = Tree.Path(S("tessaly/fehlt.png"));
    A[9] = S("Seitenansicht");
    M.Antworten[S("PatInfo")] = A;
    Session->Anzeige.AktiveSeite = TPlanSeite::tshBilder;
    Adapter().btnBrimmetClick();

    EXPECT_EQ(Buchungswert("Photo3"), S("9"));
    // The number and the row are stored, but no file is made up for them.
    EXPECT_FALSE(QFile::exists(Photos + QStringLiteral("/Photo%1_9.cmp").arg(Buchung)));
    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("PHOTOS.DB"));
    P.SetIndexFieldNames(S("Buchungs-Nr;Bild-Nr"));
    P.Open();
    ASSERT_TRUE(P.FindKey({Buchung, 9}));
    EXPECT_EQ(P.FieldByName(S("Bemerkung")).AsString(), S("Seitenansicht"));
    // The missing picture is accepted silently in this case.
    ExpectNothingAsked();
}

}  // namespace
