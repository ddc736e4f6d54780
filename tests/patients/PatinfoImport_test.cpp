// The patient-information import: support texts added without touching
// local ones, symbol references taken over, language copies by the counter
// map, silent runs for the update assistant, and missing support data.
#include "patients/PatinfoImport.h"

#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The import works between three databases: the local texts in Daruze, the symbols in VozevaRaved
// and the support data in a folder below the data folder. The rows are chosen so that each table
// has an entry on both sides and an entry only in the support data, and the symbols also one that
// is only local.
class PatinfoImportTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        ResetSettings();
        Settings.DatenPfad = Tree.DataDir();
        // This name points to the same folder as Daruze, so the symbol table created through Db
        // below can be opened under VozevaRaved as well.
        Katalog.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Katalog.SetDirectory(Tree.DataDir());
        Katalog.Open();
        CreateTable(QStringLiteral("GZSTEXTE.DB"));
        CreateTable(QStringLiteral("GZSJUMSYM.DB"));
        // Lower case on purpose: the folder is found whatever its case.
        ASSERT_TRUE(QDir().mkpath(Tree.DataDir() + "/neuegzsdb"));
        Support.SetDatabaseName(QStringLiteral("SupportTest"));
        Support.SetDirectory(Tree.DataDir() + "/neuegzsdb");
        Support.Open();
        for (const char* T : {"GZSTEXTE.DB", "GZSJUMSYM.DB"})
            Anlegen(Support, QString::fromLatin1(T), QString::fromLatin1(T));
        for (const auto& [Counter, Titel] : {std::pair{1, "Krone neu"}, std::pair{2, "Brücke"}, std::pair{3, "Inlay"}})
            Text(QStringLiteral("SupportTest"), Counter, QString::fromUtf8(Titel));
        Text(QStringLiteral("Daruze"), 1, QStringLiteral("Krone vom Benutzer"));
        // Symbol 10 exists on both sides and has no group text in the support data, 11 exists only
        // there, and 12 only in the catalogue. The symbol test checks what becomes of each.
        Symbol(QStringLiteral("SupportTest"), 10, 2, QVariant());
        Symbol(QStringLiteral("SupportTest"), 11, 3, 1);
        Symbol(QStringLiteral("VozevaRaved"), 10, 1, 1);
        Symbol(QStringLiteral("VozevaRaved"), 12, 1, 1);
    }
    void TearDown() override
    {
        // Some tests set languages, which would make a later import look for language tables that
        // are not there.
        Settings.PatientLanguages.reset();
        Support.Close();
        Katalog.Close();
        PatientFixture::TearDown();
    }
    // Name and definition are separate so that a language table such as L1gzsTexte.db can be built
    // with the structure of GZSTEXTE.DB.
    void Anlegen(TDatabase& In, const QString& Name, const QString& Definition)
    {
        QString DatabaseName;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        ASSERT_TRUE(FillTableStructure(Definition, DatabaseName, Fields, Indexes));
        In.CreateTable(Name, Fields, Indexes);
    }
    void Text(const QString& Db, int Counter, const QString& Titel, const QString& Tabelle = "GZSTEXTE.DB")
    {
        TTable T(&Session);
        T.SetDatabaseName(Db);
        T.SetTableName(Tabelle);
        T.Open();
        T.Append();
        T.FieldByName("Counter").SetAsInteger(Counter);
        T.FieldByName("Bezeichnung").SetAsString(Titel);
        // The body is derived from the title, so a test can tell that both were copied and belong
        // to the same row.
        T.FieldByName("Text").SetAsString(Titel + " lang");
        T.Post();
    }
    void Symbol(const QString& Db, int Counter, const QVariant& Verweis, const QVariant& GruVerweis)
    {
        TTable T(&Session);
        T.SetDatabaseName(Db);
        T.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
        T.Open();
        T.Append();
        T.FieldByName("Counter").SetAsInteger(Counter);
        // An invalid QVariant leaves the field empty, which is not the same as a reference to 0.
        if (Verweis.isValid())
            T.FieldByName("TextVerweis").SetValue(Verweis);
        if (GruVerweis.isValid())
            T.FieldByName("GruTextVerweis").SetValue(GruVerweis);
        T.Post();
    }
    // Counter and title of every row, in counter order.
    QStringList Zeilen(const QString& Db, const QString& Tabelle, const QString& Feld = "Bezeichnung")
    {
        TTable T(&Session);
        T.SetDatabaseName(Db);
        T.SetTableName(Tabelle);
        // The index makes the result independent of the order in which rows were added. An empty
        // field gives an entry such as "10=".
        T.SetIndexFieldNames(QStringLiteral("Counter"));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName("Counter").AsString() + "=" + T.FieldByName(Feld).AsString();
        return L;
    }
    TDatabase Katalog{&Session}, Support{&Session};
};

TEST_F(PatinfoImportTest, AddsMissingTextsKeepsLocalOnesAndAddsNothingTheSecondTime)
{
    // The second pass uses a new import object on the tables the first one filled, and must find
    // nothing left to add.
    for (int Lauf = 1; Lauf <= 2; ++Lauf) {
        SCOPED_TRACE(Lauf);
        TPatinfoImport Import;
        QStringList Status;
        Import.OnStatus = [&](const QString& T) { Status << T; };
        Import.TexteUebernehmen();
        EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB"),
                  (QStringList{"1=Krone vom Benutzer", "2=Brücke", "3=Inlay"}));
        EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB", "Text").value(1), QStringLiteral("2=Brücke lang"));
        // Text 1 keeps its local title, yet the first status names the support title: the status
        // follows the support rows, including those that are not taken over.
        EXPECT_EQ(Status.value(0), QStringLiteral("Krone neu"));
        EXPECT_EQ(Status.value(Status.size() - 1), QStringLiteral("Fertig ! Die neuen Texte wurden übernommen !"));
    }
    ExpectNothingAsked();
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(PatinfoImportTest, SymbolsTakeTheSupportReferencesAndLoseAGroupTextTheSupportLacks)
{
    TPatinfoImport Import;
    Import.TexteUebernehmen();
    // Symbol 10 changes its reference from 1 to 2, symbol 12 keeps its own, and symbol 11 is not
    // added to the catalogue.
    EXPECT_EQ(Zeilen("VozevaRaved", "GZSJUMSYM.DB", "TextVerweis"), (QStringList{"10=2", "12=1"}));
    // Symbol 10 had group text 1 here; the empty support field clears it instead of being passed
    // over.
    EXPECT_EQ(Zeilen("VozevaRaved", "GZSJUMSYM.DB", "GruTextVerweis"), (QStringList{"10=", "12=1"}));
}

TEST_F(PatinfoImportTest, ASilentRunShowsNothingAndReportsMaximumAndPositions)
{
    TPatinfoImport Import;
    Import.Silent = true;
    QStringList Berichte;
    Import.OnProgress = [&](QObject*, int Zahl, bool IstMaximum) {
        Berichte << (IstMaximum ? "max " : "pos ") + QString::number(Zahl);
    };
    Import.TexteUebernehmen();
    // Three support texts, then two support symbols, each block led by its maximum. Rows that
    // change nothing, such as text 1 and symbol 11, still move the position.
    EXPECT_EQ(Berichte, (QStringList{"max 3", "pos 1", "pos 2", "pos 3", "max 2", "pos 1", "pos 2"}));
    EXPECT_TRUE(MsgLog().isEmpty());
}

TEST_F(PatinfoImportTest, MissingSupportDataIsReportedAndTheNextStepsStillRun)
{
    // Closed first, so the database no longer uses the folder when it is deleted.
    Support.Close();
    ASSERT_TRUE(QDir(Tree.DataDir() + "/neuegzsdb").removeRecursively());
    Settings.PatientLanguages = QStringList{"Deutsch=0", "Englisch=1"};
    Anlegen(Db, QStringLiteral("L1gzsTexte.db"), QStringLiteral("GZSTEXTE.DB"));
    Text(QStringLiteral("Daruze"), 1, QStringLiteral("Crown"), QStringLiteral("L1gzsTexte.db"));
    TPatinfoImport Import;
    Import.TexteUebernehmen();
    EXPECT_EQ(MsgTexts(), (QStringList{"Fehler beim öffnen der Support-Texte !", "Fehler beim öffnen der Support-Jumbos !"}));
    // Only the language step can add 58 as a copy of 1, so this row proves that the run went on
    // after both errors.
    EXPECT_EQ(Zeilen("Daruze", "L1gzsTexte.db"), (QStringList{"1=Crown", "58=Crown"}));
}

TEST_F(PatinfoImportTest, LanguageCopiesFollowTheCounterMapAndSkipCountersThatExist)
{
    // The table number follows the place in the list, counted from 0: Polnisch is entry 2 and
    // belongs to L2, whatever number stands after its equals sign.
    Settings.PatientLanguages = QStringList{"Deutsch=0", "Englisch=1", "Polnisch=238"};
    // A value that occurs nowhere in the list, so a charset changed during the import and not put
    // back would be noticed at the end.
    Settings.PatientLanguageCharset = 7;
    for (const char* Name : {"L1gzsTexte.db", "L2gzsTexte.db"})
        Anlegen(Db, QString::fromLatin1(Name), QStringLiteral("GZSTEXTE.DB"));
    Text("Daruze", 12, "Zwölf", "L1gzsTexte.db");
    Text("Daruze", 2, "Zwei", "L1gzsTexte.db");
    Text("Daruze", 12, "Zwölf", "L2gzsTexte.db");
    Text("Daruze", 47, "Eigene", "L2gzsTexte.db");
    TPatinfoImport Import;
    Import.Silent = true;
    Import.TexteUebernehmen();
    // Counter 12 is copied to 47 and 48, while 2 has no copies. In L2 the counter 47 is already
    // taken, so its own text stays and only 48 is added.
    EXPECT_EQ(Zeilen("Daruze", "L1gzsTexte.db"), (QStringList{"2=Zwei", "12=Zwölf", "47=Zwölf", "48=Zwölf"}));
    EXPECT_EQ(Zeilen("Daruze", "L2gzsTexte.db"), (QStringList{"12=Zwölf", "47=Eigene", "48=Zwölf"}));
    EXPECT_EQ(Zeilen("Daruze", "L1gzsTexte.db", "Text").value(3), QStringLiteral("48=Zwölf lang"));
    EXPECT_EQ(Settings.PatientLanguageCharset, 7);
}

}  // namespace

#include "patients/TdlgPatinfoImport.h"

#include <QPlainTextEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

TEST_F(PatinfoImportTest, StartenAsksFirstAndNoImportsNothing)
{
    TdlgPatinfoImport Dlg;
    EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Patienteninfo-Texte importieren"));
    EXPECT_EQ(Dlg.ProgressBar1->maximum(), 100);
    // The answer has to be prepared before the click, because the question comes up and is
    // answered while the click is still being handled.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Patienteninfo-Texte wirklich übernommen werden ?"));
    Dlg.btnStarten->click();
    EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB").size(), 1);
    Dlg.show();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich übernommen"));
    // The key goes to the cancel button on purpose: F4 must start the import whichever control has
    // the focus. The one local text and the two missing ones then make three.
    QTest::keyClick(Dlg.btnAbbruch, Qt::Key_F4);
    EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB").size(), 3);
    EXPECT_EQ(Dlg.lblStatus->text(), QStringLiteral("Fertig ! Die neuen Texte wurden übernommen !"));
    EXPECT_EQ(Dlg.ProgressBar1->value(), Dlg.ProgressBar1->maximum());
    QTest::keyClick(Dlg.btnAbbruch, Qt::Key_Escape);
    EXPECT_FALSE(Dlg.isVisible());
}

TEST_F(PatinfoImportTest, TheAssistantRunsTheDialogsImportSilentlyWithItsCallback)
{
    TdlgPatinfoImport Dlg;
    Dlg.Silent = true;
    int Maxima = 0;
    Dlg.OnProgress = [&](QObject* Sender, int, bool IstMaximum) {
        // The caller must see the dialog as sender, not the import object that does the work.
        EXPECT_EQ(Sender, &Dlg);
        Maxima += IstMaximum;
    };
    Dlg.TexteUebernehmen();
    // One maximum for the texts and one for the symbols.
    EXPECT_EQ(Maxima, 2);
    EXPECT_TRUE(MsgLog().isEmpty());
    // A picture for a person to look at; nothing is compared.
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Dlg.grab().save(Folder + QStringLiteral("/patinfo_import.png")));
}

// The progress lets the window's events through: "Abbruch", Esc or the close
// box closed the dialog under the running import, and F4 or "Starten (F4)"
// started a second run inside the first. Now the window closes once the run
// is done, and a run starts no other.
TEST_F(PatinfoImportTest, TheWindowClosesOnlyAfterARunningImportAndStartsNoSecondOne)
{
    const struct { const char* Name; std::function<void(TdlgPatinfoImport&)> Weg; } Wege[] = {
        {"Abbruch", [](TdlgPatinfoImport& D) { QTest::mouseClick(D.btnAbbruch, Qt::LeftButton); }},
        {"Esc", [](TdlgPatinfoImport& D) { QTest::keyClick(D.Memo1, Qt::Key_Escape); }},
        {"close box", [](TdlgPatinfoImport& D) { D.close(); }},
    };
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Name);
        // The message log has to start empty for each way of closing, since the questions are
        // counted below. The tables are not reset: the first pass adds the texts, and the later
        // ones find all three present.
        TestResponder().Reset();
        TdlgPatinfoImport Dlg;
        Dlg.show();
        int Maxima = 0;
        bool Gedrueckt = false, OffenImLauf = false;
        Dlg.OnProgress = [&](QObject*, int, bool IstMaximum) {
            // Counted before the early return, so the maxima of a second run would be included.
            Maxima += IstMaximum;
            if (IstMaximum || Gedrueckt)
                return;
            // Set before the clicks, because they can lead back into this callback; otherwise each
            // position would press the buttons again.
            Gedrueckt = true;
            W.Weg(Dlg);
            QTest::keyClick(Dlg.Memo1, Qt::Key_F4);
            QTest::mouseClick(Dlg.btnStarten, Qt::LeftButton);
            // Taken after the attempt to close and still inside the run, so it shows that the
            // window waited.
            OffenImLauf = Dlg.isVisible();
        };
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich übernommen"));
        // The key click returns only when the import has finished, so the checks can follow
        // directly.
        QTest::keyClick(Dlg.Memo1, Qt::Key_F4);
        ASSERT_TRUE(Gedrueckt);
        EXPECT_TRUE(OffenImLauf);
        // A second run would report its own two maxima and bring the count above 2.
        EXPECT_EQ(Maxima, 2) << "one run: texts and references";
        EXPECT_EQ(MsgTexts().filter(QStringLiteral("wirklich übernommen")).size(), 1);
        EXPECT_FALSE(Dlg.isVisible());
        EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB").size(), 3);
        EXPECT_TRUE(Dlg.btnStarten->isEnabled());
    }
}

// Before, a run whose support data could not be opened ended in the status
// that the new texts were taken over.
TEST_F(PatinfoImportTest, ARunWithoutSupportDataDoesNotEndSayingTheTextsWereTakenOver)
{
    Support.Close();
    ASSERT_TRUE(QDir(Tree.DataDir() + "/neuegzsdb").removeRecursively());
    TdlgPatinfoImport Dlg;
    Dlg.show();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich übernommen"));
    QTest::keyClick(Dlg.btnAbbruch, Qt::Key_F4);
    // The first message is the question that started the run, so the comparison begins with the
    // second.
    EXPECT_EQ(MsgTexts().mid(1), (QStringList{"Fehler beim öffnen der Support-Texte !", "Fehler beim öffnen der Support-Jumbos !"}));
    EXPECT_EQ(Dlg.lblStatus->text(), QStringLiteral("Fertig ! Nicht alle Texte konnten übernommen werden !"));
    EXPECT_EQ(Zeilen("Daruze", "GZSTEXTE.DB").size(), 1);
}

}  // namespace
