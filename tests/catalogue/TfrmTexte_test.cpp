/*
 * Drives the catalogue editor's text, group, findings and material pages through their widgets and
 * handlers and checks the result on screen and in the tables. The tests share a fixture: rows and
 * files are prepared first, Editor() then builds the form, and Seiten() gives access to its pages.
 * Answers are laid down before the action that needs them, file paths in the Antworten queue and
 * message answers through ExpectQuestion, so nothing waits for a person. Table states carry much
 * of the proof: dsEdit and dsInsert mean a pending change, dsBrowse that it was posted or dropped.
 * Stored values are often read back through a separate table object.
 */
#include "catalogue/KatalogRahmen.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TfrmSymbole.h"
#include "catalogue/TfrmTexte.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/imaging/Graphic.h"
#include "tests/catalogue/KatalogFixture.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/RenderCheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Key column by which the tests find their rows again in the text, group and material tables.
const QString Counter = QStringLiteral("Counter");

// Width and height of a picture file, as PIL reads it.
QString PilGroesse(const QString& Datei)
{
    // The script prints format, width and height on one line, so a 40 by 30 bitmap gives "BMP 40
    // 30"; trimming removes the newline that print adds. Reading the file with PIL checks it
    // independently of the program's own picture code.
    return QString::fromUtf8(RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                                                      "im = Image.open(sys.argv[1])\nprint(im.format, im.size[0], im.size[1])"),
                                       {Datei}))
        .trimmed();
}

// Writes a picture of one colour. The format is passed separately, so the content does not depend
// on the file's extension. The numbers travel as command line strings and are turned back into
// integers in the script.
void PilBild(const QString& Datei, const QString& Format, int Breite, int Hoehe)
{
    RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                             "Image.new('RGB', (int(sys.argv[3]), int(sys.argv[4])), (200, 30, 30)).save(sys.argv[1], sys.argv[2])"),
              {Datei, Format, QString::number(Breite), QString::number(Hoehe)});
}

// Lists the bitmaps in the temporary folder whose names end in "Temp.bmp". Tests compare the
// result with an empty list, so a file of that pattern left there by something else fails them
// too.
QStringList TempBilder()
{
    return QDir(GetTempDirectory()).entryList({QStringLiteral("*Temp.bmp")}, QDir::Files);
}

}  // namespace

// The editor's text, group and material pages on a copy of the demonstration folder.
class TexteSeitenTest : public PlanSessionTest {
protected:
    // The picture folder lies inside the test tree, so it is made after the base class has done
    // its part. If the folder cannot be made, the fatal assertion keeps the test body from
    // running.
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Bilder = Tree.Path(QStringLiteral("bilder"));
        ASSERT_TRUE(QDir().mkpath(Bilder));
    }
    // The form goes first, before the base class clears up what the form was built on. The
    // language settings outlive the form, so they are put back to "none chosen": no list, index
    // -1, empty prefix. Otherwise the next test would start in this test's language.
    void TearDown() override
    {
        Form.reset();
        Settings.PatientLanguages.reset();
        Settings.PatientLanguage = -1;
        Settings.PatientLanguagePrefix.clear();
        PlanSessionTest::TearDown();
    }
    // Builds a new form and replaces its file dialog with a callback that logs the request in
    // Anfragen and hands out the next path from Antworten. A reference from an earlier call is
    // invalid afterwards, because the assignment destroys the previous form.
    TfrmSymbole& Editor()
    {
        Form = std::make_unique<TfrmSymbole>(nullptr, std::make_unique<TestSitzung>(*GzsDB));
        Form->Texte->DateiWaehlen = [this](const TOpenFileRequest& R) -> std::optional<QString> {
            Anfragen << R;
            // With no path queued the callback reports that no file was chosen, instead of taking
            // from an empty list.
            if (Antworten.isEmpty())
                return std::nullopt;
            return Antworten.takeFirst();
        };
        return *Form;
    }
    // Valid only between Editor() and the reset of Form, since it dereferences both the form and
    // its page object.
    TTexteSeiten& Seiten() { return *Form->Texte; }
    // Appends a text row with GruppenText 0, which the tests then find in tblTexte, the table of
    // the detail texts. They call this before Editor(), so the form opens its table with the row
    // already in it.
    static void DetailText(int Nummer)
    {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSTexte.db"),
                  {{Counter, Nummer}, {QStringLiteral("Bezeichnung"), QStringLiteral("Probe")},
                   {QStringLiteral("GruppenText"), 0}});
    }

    std::unique_ptr<TfrmSymbole> Form;
    QString Bilder;
    // File requests in the order they were made; a test reads title and name filters from here
    // after the action.
    QList<TOpenFileRequest> Anfragen;
    // Paths to hand out, taken from the front; one must be queued for each file choice that is to
    // succeed.
    QStringList Antworten;
};

// One picture control serves both directions: a plain click loads a file into the row, a click
// with Ctrl saves the row's picture to a file.
TEST_F(TexteSeitenTest, TheGroupPictureIsLoadedAndSavedWithASmallCopy)
{
    const QString Quelle = Bilder + QStringLiteral("/quelle.bmp");
    PilBild(Quelle, QStringLiteral("BMP"), 40, 30);
    TfrmSymbole& E = Editor();
    TTable& G = E.S->tblGruppe;
    ASSERT_FALSE(G.IsEmpty());
    Antworten << Quelle;
    Seiten().DBImage2MouseUp(Qt::NoModifier);
    // Loading puts the row into edit and leaves it there; the picture reaches the table with the
    // Post below.
    ASSERT_EQ(G.State(), dsEdit);
    EXPECT_EQ(Anfragen.last().Title, QStringLiteral("Symbol"));
    G.Post();
    // The engine's plain graphic: the file image itself.
    EXPECT_EQ(G.FieldByName("Bild").Value().toByteArray().left(2), QByteArray("BM"));

    const QString Ziel = Bilder + QStringLiteral("/Krone.bmp");
    Antworten << Ziel;
    Seiten().DBImage2MouseUp(Qt::ControlModifier);
    EXPECT_EQ(Anfragen.last().Title, QStringLiteral("Grafik speichern"));
    // The request just logged carried the saving title, but the page itself must hold the loading
    // values after the save: title "Symbol" and a file that has to exist. Otherwise the next load
    // would open with the dialog set up for saving.
    EXPECT_EQ(Seiten().BildDialogTitel, QStringLiteral("Symbol"));
    EXPECT_TRUE(Seiten().DateiMussExistieren);
    // Saving as "Krone.bmp" writes two files in the same folder: the picture at its own 40 by 30,
    // and "KleinKrone.bmp" at 21 by 21. The small copy is square although the source is not.
    EXPECT_EQ(PilGroesse(Ziel), QStringLiteral("BMP 40 30"));
    EXPECT_EQ(PilGroesse(Bilder + QStringLiteral("/KleinKrone.bmp")), QStringLiteral("BMP 21 21"));
}

TEST_F(TexteSeitenTest, AJpegExamplePictureIsStoredAsABitmapAndItsTemporaryFileGoes)
{
    DetailText(900);
    // The extension is spelled "Jpg", so the picture is taken for a JPEG only if the comparison
    // ignores case.
    const QString Foto = Bilder + QStringLiteral("/foto.Jpg");
    PilBild(Foto, QStringLiteral("JPEG"), 32, 24);
    TfrmSymbole& E = Editor();
    TTable& T = E.S->tblTexte;
    ASSERT_TRUE(T.Locate(Counter, 900, 0));
    Antworten << Foto;
    Seiten().DBImage3DblClick();
    ASSERT_EQ(Anfragen.size(), 1);
    // The dialog offered both kinds of picture, while the page's own filter names bitmaps alone
    // once the choice is done. Both are checked because the wider filter must not remain after the
    // call.
    EXPECT_EQ(Anfragen.first().NameFilters, NameFiltersOf(QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg")));
    EXPECT_EQ(Seiten().BildFilter, QStringLiteral("Bilder (*.bmp)|*.bmp"));
    ASSERT_EQ(T.State(), dsEdit);
    T.Post();
    const QByteArray Gespeichert = T.FieldByName("Beispiel").Value().toByteArray();
    // A JPEG stored unchanged would not start with "BM". Decoding the field as well shows that the
    // bitmap is complete and has kept the photo's 32 by 24 pixels.
    EXPECT_EQ(Gespeichert.left(2), QByteArray("BM"));
    const TBitmap Bild = DecodeGraphic(Gespeichert, QStringLiteral("Beispiel"));
    EXPECT_EQ(Bild.Width(), 32);
    EXPECT_EQ(Bild.Height(), 24);
    // The conversion's intermediate bitmap must be gone, but the chosen photo belongs to the user
    // and has to stay.
    EXPECT_EQ(TempBilder(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(Foto));
}

// A JPEG that could not be converted used to raise an error without text and
// leave the text in edit state.
TEST_F(TexteSeitenTest, AFailedJpegConversionIsShownAndTheTextKeepsItsPicture)
{
    DetailText(900);
    const QString Alt = Bilder + QStringLiteral("/alt.bmp");
    PilBild(Alt, QStringLiteral("BMP"), 8, 8);
    const QString Kaputt = Bilder + QStringLiteral("/kaputt.jpg");
    // The extension leads into the JPEG conversion and the content makes it fail, since these
    // bytes are plain text.
    WriteFileBytes(Kaputt, QByteArray("kein Bild"));
    TfrmSymbole& E = Editor();
    TTable& T = E.S->tblTexte;
    ASSERT_TRUE(T.Locate(Counter, 900, 0));
    // A good picture is stored first, so that the failed load has something it could destroy.
    Antworten << Alt;
    Seiten().DBImage3DblClick();
    T.Post();
    const QByteArray Vorher = T.FieldByName("Beispiel").Value().toByteArray();
    ASSERT_FALSE(Vorher.isEmpty());

    Antworten << Kaputt;
    Seiten().DBImage3DblClick();
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().first().contains(QStringLiteral("kaputt.jpg"))) << MsgTexts().first().toStdString();
    ExpectBeep(TBeepKind::Warning);
    // Three things have to hold after the failure: the row is out of edit, the old picture is
    // unchanged, and no temporary bitmap remains. The filter check at the end covers the same
    // restoring of the page as after a successful load.
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName("Beispiel").Value().toByteArray(), Vorher);
    EXPECT_EQ(TempBilder(), QStringList());
    EXPECT_EQ(Seiten().BildFilter, QStringLiteral("Bilder (*.bmp)|*.bmp"));
}

TEST_F(TexteSeitenTest, ThePictureDeleteWorksOnDetailTextsOnly)
{
    DetailText(900);
    const QString Alt = Bilder + QStringLiteral("/alt.bmp");
    PilBild(Alt, QStringLiteral("BMP"), 8, 8);
    TfrmSymbole& E = Editor();
    TTable& T = E.S->tblTexte;
    ASSERT_TRUE(T.Locate(Counter, 900, 0));
    // Gives the row a picture, so that the delete further down has something to remove.
    Antworten << Alt;
    Seiten().DBImage3DblClick();
    T.Post();

    // Group texts show no picture, and the delete asks nothing.
    Seiten().btnDetailClick(false);
    // The form is not shown in this test, so isVisible() would be false for all these widgets.
    // isHidden() reports whether the widget itself was hidden, which is what the switch between
    // group and detail texts changes.
    EXPECT_TRUE(Seiten().SpeedButton9->isHidden());
    EXPECT_TRUE(Seiten().DBImage3->isHidden());
    EXPECT_TRUE(Seiten().DBMemo3->isHidden());
    EXPECT_EQ(Seiten().DBMemo1->DataSource(), &Seiten().dsGruTexte);
    // The rule behind the button is called directly, because a user cannot reach the hidden
    // button. It has to refuse by itself and not rely on the button being out of sight.
    Seiten().Regeln.SpeedButton9Click();
    ExpectNothingAsked();

    Seiten().btnDetailClick(true);
    EXPECT_FALSE(Seiten().SpeedButton9->isHidden());
    EXPECT_EQ(Seiten().SpeedButton9->text(), QStringLiteral("Bild &löschen"));
    EXPECT_EQ(Seiten().SpeedButton9->toolTip(), QStringLiteral("löscht das Beispielbild"));
    // The refusal comes first and must leave the picture in place; the same click answered with
    // "Yes" then empties the field. Each answer is laid down before its click, because the
    // question appears while the click is being handled.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie wirklich das Beispielbild löschen ?"));
    Seiten().SpeedButton9->click();
    EXPECT_FALSE(T.FieldByName("Beispiel").IsNull());
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie wirklich das Beispielbild löschen ?"));
    Seiten().SpeedButton9->click();
    EXPECT_TRUE(T.FieldByName("Beispiel").IsNull());
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(TexteSeitenTest, TheLanguageListOfPatLangIniOpensItsTablesAndAMissingOneFallsBack)
{
    TDatabase* Daruze = TSession::Default().FindDatabase(QStringLiteral("Daruze"));
    ASSERT_TRUE(Daruze);
    // Language 1 gets a table and language 2 does not. As the file names 2 as its default, the
    // editor has to start with a language whose table is missing.
    CreateSchemaTable(*Daruze, QStringLiteral("L1gzsTexte.db"));
    WriteIni(Tree.ProgramDir() + QStringLiteral("/PatLang.ini"),
             {QStringLiteral("[Sprachen]"), QStringLiteral("Vorgabe=2"), QStringLiteral("L0=Deutsch"),
              QStringLiteral("L1=Englisch"), QStringLiteral("L2=Türkisch"), QStringLiteral("[Charset]"),
              QStringLiteral("CS2=162")});
    // With -1 no language is chosen yet, so Vorgabe in PatLang.ini decides.
    Settings.PatientLanguage = -1;
    TfrmSymbole& E = Editor();
    EXPECT_FALSE(E.cbPatLang->isHidden());
    EXPECT_EQ(E.cbPatLang->count(), 3);
    // The list keeps showing the language asked for, and the character set 162 of CS2 is taken
    // over, although both text tables have fallen back to the one without a prefix.
    EXPECT_EQ(E.cbPatLang->currentText(), QStringLiteral("Türkisch"));
    EXPECT_EQ(MsgTexts(), QStringList({"Die Patienteninfotext-Datei:\rL2gzsTexte.db\rist nicht vorhanden !"}));
    EXPECT_EQ(E.S->tblTexte.TableName(), QStringLiteral("gzsTexte.db"));
    EXPECT_EQ(E.S->tblGruTexte.TableName(), QStringLiteral("gzsTexte.db"));
    EXPECT_TRUE(E.S->tblGruTexte.Active());
    EXPECT_EQ(Settings.PatientLanguageCharset, 162);

    // The index is set by code and the change handler then called by hand. Language 1 gives the
    // prefix "L1" and so the table "L1gzsTexte.db"; language 0 goes back to plain "gzsTexte.db".
    E.cbPatLang->setCurrentIndex(1);
    Seiten().cbPatLangChange();
    EXPECT_EQ(E.S->tblTexte.TableName(), QStringLiteral("L1gzsTexte.db"));
    EXPECT_EQ(Settings.PatientLanguagePrefix, QStringLiteral("L1"));
    E.cbPatLang->setCurrentIndex(0);
    Seiten().cbPatLangChange();
    EXPECT_EQ(E.S->tblTexte.TableName(), QStringLiteral("gzsTexte.db"));
}

// A text being typed when another language is chosen: "Ja" stores it, "Nein"
// drops it, "Abbrechen" keeps it and the language it belongs to.
TEST_F(TexteSeitenTest, ChoosingAnotherLanguageAsksForTheTextBeingTyped)
{
    TDatabase* Daruze = TSession::Default().FindDatabase(QStringLiteral("Daruze"));
    ASSERT_TRUE(Daruze);
    CreateSchemaTable(*Daruze, QStringLiteral("L1gzsTexte.db"));
    WriteIni(Tree.ProgramDir() + QStringLiteral("/PatLang.ini"),
             {QStringLiteral("[Sprachen]"), QStringLiteral("Vorgabe=0"), QStringLiteral("L0=Deutsch"),
              QStringLiteral("L1=Englisch")});
    DetailText(900);
    // Reads row 900 through a table object of its own, so it returns what has been posted and not
    // what the form still holds in its edit.
    const auto Gespeichert = [] {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("GZSTexte.db"));
        T.Open();
        return T.Lookup(Counter, 900, QStringLiteral("Text")).toString();
    };
    // One answer to the question, with the text then stored, the table then open and the state
    // that table is left in.
    struct Fall {
        const char* Antwort;
        QString Text;
        QString Tabelle;
        TDataSetState Zustand;
    };
    // The order matters because the cases share row 900. "Abort" and "No" expect its stored text
    // to be empty, so "Yes", which writes "Getippt" into it, has to come last.
    for (const Fall& C : {Fall{"Abort", QString(), QStringLiteral("gzsTexte.db"), dsEdit},
                          Fall{"No", QString(), QStringLiteral("L1gzsTexte.db"), dsBrowse},
                          Fall{"Yes", QStringLiteral("Getippt"), QStringLiteral("L1gzsTexte.db"), dsBrowse}}) {
        SCOPED_TRACE(C.Antwort);
        // Each case as after a new start: the language is PatLang.ini's default.
        Settings.PatientLanguage = -1;
        LoadSettings();
        TfrmSymbole& E = Editor();
        E.show();
        // Focus takes effect in the active window, and the moves between memo and language list
        // below depend on it.
        E.activateWindow();
        QApplication::setActiveWindow(&E);
        ASSERT_TRUE(E.SeiteZeigen(ksPatinfoTexte));
        QApplication::processEvents();
        ASSERT_EQ(E.cbPatLang->currentIndex(), 0);
        ASSERT_TRUE(E.S->tblTexte.Locate(Counter, 900, 0));
        T_DBMemo* Memo = Seiten().DBMemo1;
        Memo->setFocus();
        QTest::keyClicks(Memo, QStringLiteral("Getippt"));
        E.cbPatLang->setFocus();
        // The answer must be ready before the key press: moving the list from entry 0 to entry 1
        // raises the question inside that call.
        ExpectQuestion(QLatin1String(C.Antwort), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        QTest::keyClick(E.cbPatLang, Qt::Key_Down);
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(E.S->tblTexte.TableName(), C.Tabelle);
        // After "Abort" the list has to jump back to entry 0, so that it does not show a language
        // other than that of the open table.
        EXPECT_EQ(E.cbPatLang->currentIndex(), C.Tabelle == QLatin1String("gzsTexte.db") ? 0 : 1);
        EXPECT_EQ(E.S->tblTexte.State(), C.Zustand);
        // The typed text must still be in the pending edit. It is cancelled here so that the form
        // is not taken down with an open change.
        if (C.Zustand == dsEdit) {
            EXPECT_EQ(E.S->tblTexte.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("Getippt"));
            E.S->tblTexte.Cancel();
        }
        EXPECT_EQ(Gespeichert(), C.Text);
        E.hide();
        Form.reset();
        // Clears the recorded messages, so that the count of one message holds for the next case
        // as well.
        TestResponder().Reset();
    }
}

// Covers the three values of MengeJe. With 0, per tooth, eight edits are shown for each jaw; with
// 1, per jaw, the first edit of each jaw; with 2, per work, a single edit and no jaw label.
TEST_F(TexteSeitenTest, TheMaterialPageShowsTheQuantityEditsOfTheMode)
{
    const QString V = QStringLiteral("VozevaRaved");
    Anhaengen(V, QStringLiteral("GZSMATGRU.DB"),
              {{Counter, 901}, {QStringLiteral("Bezeichnung"), QStringLiteral("Zähne je Zahn")},
               {QStringLiteral("MatGruppe"), 1}, {QStringLiteral("MengeJe"), 0}, {QStringLiteral("MengeOK1"), 1.5},
               {QStringLiteral("MengeUK8"), 2.25}});
    Anhaengen(V, QStringLiteral("GZSMATGRU.DB"),
              {{Counter, 902}, {QStringLiteral("Bezeichnung"), QStringLiteral("Abform je Kiefer")},
               {QStringLiteral("MatGruppe"), 3}, {QStringLiteral("MengeJe"), 1}, {QStringLiteral("MengeOK1"), 1.0},
               {QStringLiteral("MengeUK1"), 1.0}});
    TfrmSymbole& E = Editor();
    // A fixed size gives the saved pictures the same dimensions on each run.
    E.resize(792, 726);
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksMatVorgaben));
    TTexteSeiten& P = Seiten();
    TTable& M = E.S->tblMatGru;

    ASSERT_TRUE(M.Locate(Counter, 902, 0));
    // Lets the page follow the row just located before its widgets are examined.
    QApplication::processEvents();
    EXPECT_EQ(P.lblPos1->text(), QStringLiteral("Menge"));
    for (size_t i = 0; i < 8; ++i) {
        // The expected visibility is the comparison itself: true for index 0, false for 1 to 7.
        EXPECT_EQ(!P.edOK[i]->isHidden(), i == 0) << i;
        EXPECT_EQ(!P.edUK[i]->isHidden(), i == 0) << i;
    }
    EXPECT_FALSE(P.lblOK->isHidden());
    // The test tree replaces the working folder: the pictures go beside the test program.
    EXPECT_TRUE(QFileInfo::exists(RenderCheck::SaveForReview(E.grab().toImage(), QStringLiteral("mat_vorgaben_je_kiefer"))));

    // Going from the per-jaw row to the per-tooth row shows that edits hidden before come back.
    ASSERT_TRUE(M.Locate(Counter, 901, 0));
    QApplication::processEvents();
    EXPECT_EQ(P.lblPos1->text(), QStringLiteral("1"));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FALSE(P.edOK[i]->isHidden() || P.edUK[i]->isHidden()) << i;
    // MengeUK8 is the eighth field and therefore index 7; its value 2.25 is shown with a decimal
    // comma.
    EXPECT_EQ(P.edUK[7]->text(), QStringLiteral("2,25"));
    EXPECT_TRUE(QFileInfo::exists(RenderCheck::SaveForReview(E.grab().toImage(), QStringLiteral("mat_vorgaben_je_zahn"))));

    // "Mengen je Arbeit :" leaves the one quantity of the work.
    P.cbMengeJe->Choose(2);
    EXPECT_EQ(P.cbMengeJe->currentText(), QStringLiteral("Mengen je Arbeit :"));
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(!P.edOK[i]->isHidden(), i == 0) << i;
        EXPECT_TRUE(P.edUK[i]->isHidden()) << i;
    }
    EXPECT_TRUE(P.lblOK->isHidden());
    // Closing the list is what posts the choice, so the row must be back in dsBrowse without a
    // Post from the test.
    P.cbMengeJeCloseUp();
    EXPECT_EQ(M.State(), dsBrowse);
    E.hide();
}

// A quantity mode picked from the list with the mouse is stored at once, as
// the list closes: the row leaves its edit and another station reads it.
TEST_F(TexteSeitenTest, AQuantityModePickedFromTheListIsStoredAsTheListCloses)
{
    const QString V = QStringLiteral("VozevaRaved");
    Anhaengen(V, QStringLiteral("GZSMATGRU.DB"),
              {{Counter, 902}, {QStringLiteral("Bezeichnung"), QStringLiteral("Abform je Kiefer")},
               {QStringLiteral("MatGruppe"), 3}, {QStringLiteral("MengeJe"), 1}, {QStringLiteral("MengeOK1"), 1.0}});
    TfrmSymbole& E = Editor();
    E.resize(792, 726);
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksMatVorgaben));
    TTexteSeiten& P = Seiten();
    TTable& M = E.S->tblMatGru;
    ASSERT_TRUE(M.Locate(Counter, 902, 0));
    QApplication::processEvents();

    QComboBox* Combo = P.cbMengeJe;
    // The list has to be open, and its events handled, before visualRect can give the place of
    // entry 2 for the mouse click.
    Combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* Liste = Combo->view();
    QTest::mouseClick(Liste->viewport(), Qt::LeftButton, {}, Liste->visualRect(Liste->model()->index(2, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(Combo->currentText(), QStringLiteral("Mengen je Arbeit :"));
    EXPECT_EQ(M.State(), dsBrowse);
    // A separate table object plays the other station. It can read the 2 only if the row was
    // really posted, as an edit pending in the form's table would not show here.
    TTable Andere;
    Andere.SetDatabaseName(V);
    Andere.SetTableName(QStringLiteral("GZSMATGRU.DB"));
    Andere.Open();
    ASSERT_TRUE(Andere.Locate(Counter, 902, 0));
    EXPECT_EQ(Andere.FieldByName(QStringLiteral("MengeJe")).AsInteger(), 2);
    E.hide();
}

TEST_F(TexteSeitenTest, TheGroupPageSwitchesTheExclusionListWithTheLineModeAndAsksBeforeADelete)
{
    TfrmSymbole& E = Editor();
    TTexteSeiten& P = Seiten();
    EXPECT_EQ(P.btnLaborNot->toolTip(), QStringLiteral("Laborleistungen bearbeiten"));
    EXPECT_EQ(P.btnPraxisNot->toolTip(), QStringLiteral("Praxis-Leistungen bearbeiten"));
    EXPECT_TRUE(P.btnLaborNot->isChecked());
    // The mode is shared by the whole editor. Switching it on this page must also move the button
    // on the main form and exchange the exclusion table: ZAGZSARTNOT.DB for practice lines,
    // GZSARTNOT.DB for laboratory lines.
    P.btnPraxisNotClick();
    EXPECT_TRUE(E.S->PraxisModus);
    EXPECT_TRUE(E.btnPraxis->isChecked());
    EXPECT_TRUE(P.btnPraxisNot->isChecked());
    EXPECT_EQ(E.S->tblArtNot.TableName(), QStringLiteral("ZAGZSARTNOT.DB"));
    P.btnLaborNotClick();
    EXPECT_FALSE(E.S->PraxisModus);
    EXPECT_TRUE(E.btnLabor->isChecked());
    EXPECT_EQ(E.S->tblArtNot.TableName(), QStringLiteral("GZSARTNOT.DB"));

    // Without a laboratory suffix the customer's hide column is not offered.
    QStringList Titel;
    // A column entry is a string split by tabs; its part 2 is the title, while ZelleOeffnen
    // further down uses part 0, the field name.
    for (const QString& Spalte : P.wwDBGrid3->Selected())
        Titel << Spalte.section(QLatin1Char('\t'), 2, 2);
    EXPECT_EQ(Titel, QStringList({"Nr.", "Pos", "Bezeichnung", "Beschreibung", "je Zahn"}));

    TTable& G = E.S->tblGruppe;
    const int Gruppen = G.RecordCount();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie diesen Datensatz wirklich löschen ?"));
    P.GruppeLoeschen();
    EXPECT_EQ(G.RecordCount(), Gruppen);
}

// ---------------------------------------------------------------------------
// Number columns with a search

namespace {

// Opens the editor of the grid's cell in the current row's column of Feld.
QWidget* ZelleOeffnen(TDBGrid& G, const QString& Feld)
{
    // The position in Selected() is used directly as the model's column. It stays at -1 if the
    // grid does not show the field, which the expectation below reports; a fatal assertion is not
    // possible in a function that returns a value.
    int Spalte = -1;
    for (int i = 0; i < G.Selected().size(); ++i)
        if (G.Selected().at(i).section(QLatin1Char('\t'), 0, 0) == Feld)
            Spalte = i;
    EXPECT_GE(Spalte, 0);
    G.setFocus();
    // A negative current row is raised to 0, so the index still points at a row.
    G.setCurrentIndex(G.model()->index(std::max(0, G.Model().CurrentRow()), Spalte));
    QTest::keyClick(&G, Qt::Key_F2);
    // The open editor is found as the widget with the focus, so the form must be shown first. For
    // a composite editor this may be an inner part, such as the line edit of a combo box.
    QWidget* Editor = QApplication::focusWidget();
    EXPECT_NE(Editor, &G);
    return Editor;
}

// Looks a value up through a freshly opened table, so the answer is what was posted and not a
// change still pending in the form.
QVariant Gespeichert(const QString& Db, const QString& Tabelle, const QString& Schluessel, const QVariant& Wert,
                     const QString& Feld)
{
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    T.Open();
    return T.Lookup(Schluessel, Wert, Feld);
}

}  // namespace

// The grid's number cell is the exclusion's number edit: upper case, the
// list of the last search, and the search behind its button (Alt+Down).
TEST_F(TexteSeitenTest, ANumberTypedIntoTheExclusionGridGetsTheListOfTheLastSearchAndUpperCase)
{
    const QString V = QStringLiteral("VozevaRaved");
    // Both articles are in list 2. Their Zusatz and Bezeichnung are what the exclusion later shows
    // joined as "Voll Krone".
    for (const char* Nummer : {"B012", "B013"})
        Anhaengen(V, QStringLiteral("ARTIKEL.DB"),
                  {{QStringLiteral("Liste"), 2}, {QStringLiteral("Nummer"), QLatin1String(Nummer)},
                   {QStringLiteral("Bezeichnung"), QStringLiteral("Krone")}, {QStringLiteral("Zusatz"), QStringLiteral("Voll")}});
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    QApplication::processEvents();
    TTable& A = E.S->tblArtNot;
    TDBGrid& G = *Seiten().wwDBGrid9;
    E.S->LetzteLeistungsListe = 2;  // a search on another page chose list 2

    G.setFocus();
    QTest::keyClick(&G, Qt::Key_Insert);
    ASSERT_EQ(A.State(), dsInsert);
    QWidget* Zelle = ZelleOeffnen(G, QStringLiteral("Nummer"));
    ASSERT_NE(qobject_cast<T_EditButton*>(Zelle), nullptr);
    // Typing "b012" has to give three things on Return: the number "B012", list 2 from the last
    // search, and the article's text.
    QTest::keyClicks(Zelle, QStringLiteral("b012"));
    QTest::keyClick(Zelle, Qt::Key_Return);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("B012"));
    EXPECT_EQ(A.FieldByName(QStringLiteral("Liste")).AsInteger(), 2);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Voll Krone"));
    A.Post();
    EXPECT_EQ(Gespeichert(QStringLiteral("Daruze"), QStringLiteral("GZSARTNOT.DB"), QStringLiteral("Nummer"),
                          QStringLiteral("B012"), QStringLiteral("Liste")),
              QVariant(2));

    int Suchen = 0;
    // Takes the place of the search dialog. It moves the article table to B013 and reports mrOk;
    // the page then reads its values from the row on which the table was left.
    E.S->ArtikelSuche = [&](TTable& Artikel, int) {
        ++Suchen;
            Artikel.Locate(QStringLiteral("Liste;Nummer"), QVariantList{2, QStringLiteral("B013")}, 0);
        return int(mrOk);
    };
    G.setFocus();
    QTest::keyClick(&G, Qt::Key_Insert);
    Zelle = ZelleOeffnen(G, QStringLiteral("Nummer"));
    ASSERT_NE(qobject_cast<T_EditButton*>(Zelle), nullptr);
    // The "x" is typed so that the search result has to replace something already in the cell.
    QTest::keyClicks(Zelle, QStringLiteral("x"));
    QTest::keyClick(Zelle, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    // Exactly one search: leaving the cell with the unfinished "x" must not start a second one.
    EXPECT_EQ(Suchen, 1);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("B013"));
    EXPECT_EQ(A.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Voll Krone"));
    A.Post();
    EXPECT_EQ(MsgTexts(), QStringList());
    // The symbol table may have been left with a pending change while the pages were in use; it is
    // dropped before the form goes.
    if (E.S->tblJumSym.State() != dsBrowse)
        E.S->tblJumSym.Cancel();
}

// A new exclusion left by a click is posted and sorted while the mouse
// press is handled: the grid then stands on the row the clicked exclusion
// moved to, and that cell is the only one highlighted, not also the cell
// under the mouse where the new exclusion now stands.
TEST_F(TexteSeitenTest, ClickingAwayFromANewExclusionHighlightsOnlyTheCurrentCell)
{
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    QApplication::processEvents();
    TTable& A = E.S->tblArtNot;
    TDBGrid& G = *Seiten().wwDBGrid9;
    // Collects the selected cells as pairs of row and column, so that a second highlighted cell
    // shows up as an extra pair.
    const auto Hervorgehoben = [&G] {
        QList<QPair<int, int>> Zellen;
        for (const QModelIndex& I : G.selectionModel()->selectedIndexes())
            Zellen << qMakePair(I.row(), I.column());
        return Zellen;
    };
    // The demonstration group has one exclusion of list 1: a new one of list 2
    // sorts below it, one of list 0 to the top.
    const int Vorher = A.RecordCount();
    ASSERT_GE(Vorher, 1);
    struct Fall {
        const char* Name;
        Qt::Key Taste;  // from the first row: Insert starts a row above it, Down from the last appends one
        int Liste;
        const char* Nummer;
    };
    // The list number decides where the new row sorts: 2 goes below the present exclusion of list
    // 1, 0 above it. In both cases the clicked row changes its place.
    const Fall Faelle[] = {{"inserted above, sorted below", Qt::Key_Insert, 2, "b013"},
                           {"appended below, sorted to the top", Qt::Key_Down, 0, "a001"}};
    int Neu = 0;
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The new exclusion takes its list from here, so this value sets its place in the sort
        // order.
        E.S->LetzteLeistungsListe = F.Liste;
        G.setFocus();
        // Down appends only from the last row, so that case starts there; Insert starts from the
        // first.
        G.setCurrentIndex(G.model()->index(F.Taste == Qt::Key_Down ? G.model()->rowCount() - 1 : 0, 0));
        QTest::keyClick(&G, F.Taste);
        ASSERT_EQ(A.State(), dsInsert);
        QWidget* Zelle = ZelleOeffnen(G, QStringLiteral("Nummer"));
        QTest::keyClicks(Zelle, QLatin1String(F.Nummer));
        // Picks a row that is not the new one: row 0, or row 1 if the new row itself stands at 0.
        const int Andere = G.Model().CurrentRow() == 0 ? 1 : 0;
        QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, G.visualRect(G.model()->index(Andere, 0)).center());
        QApplication::processEvents();
        ASSERT_EQ(A.State(), dsBrowse);
        ++Neu;
        // With one exclusion at the start, the inserted row stands at 0 and row 1 is clicked; the
        // new row sorts down and the clicked one moves to 0. In the second case row 0 is clicked,
        // the new row goes to the top, and the clicked one moves to 1.
        EXPECT_NE(G.currentIndex().row(), Andere) << "the clicked exclusion moved";
        EXPECT_EQ(G.currentIndex().row(), G.Model().CurrentRow());
        EXPECT_EQ(Hervorgehoben(), (QList<QPair<int, int>>{qMakePair(G.currentIndex().row(), 0)}));
    }
    // Each case posts one row, and the first case's row is still there during the second.
    EXPECT_EQ(A.RecordCount(), Vorher + Neu);
    EXPECT_EQ(MsgTexts(), QStringList());
    if (E.S->tblJumSym.State() != dsBrowse)
        E.S->tblJumSym.Cancel();
}

// The findings grid's "Symbol" cell offers the planning symbols' codes and
// takes a typed code in upper case, as the symbol list below the grid does.
TEST_F(TexteSeitenTest, TheFindingsSymbolCellOffersTheSymbolsAndTakesUpperCase)
{
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksBefund));
    QApplication::processEvents();
    TTexteSeiten& P = Seiten();
    TTable& B = E.S->tblBefund;
    ASSERT_FALSE(B.IsEmpty());
    B.First();
    QWidget* Zelle = ZelleOeffnen(*P.grdBefund, QStringLiteral("Symbol"));
    // The focus may be on the combo box's line edit or on the combo box itself, so the parent is
    // tried first and then the widget.
    auto* Liste = qobject_cast<QComboBox*>(Zelle ? Zelle->parentWidget() : nullptr);
    if (!Liste)
        Liste = qobject_cast<QComboBox*>(Zelle);
    ASSERT_NE(Liste, nullptr);
    // The cell must offer as many entries as the symbol list below the grid.
    EXPECT_EQ(Liste->count(), P.lcbJumbo->count());
    // Selects the code already in the cell, so that the typed one replaces it and is not added to
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kr"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(B.FieldByName(QStringLiteral("Symbol")).AsString(), QStringLiteral("KR"));

    // An entry chosen from the list stores its code, not the shown text.
    Zelle = ZelleOeffnen(*P.grdBefund, QStringLiteral("Symbol"));
    Liste = qobject_cast<QComboBox*>(Zelle ? Zelle->parentWidget() : nullptr);
    if (!Liste)
        Liste = qobject_cast<QComboBox*>(Zelle);
    ASSERT_NE(Liste, nullptr);
    ASSERT_GT(Liste->count(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The code is the entry's data and not its text. It is read before Return, because Return
    // closes the editor to which the list belongs.
    const QString Code = Liste->currentData().toString();
    ASSERT_FALSE(Code.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(B.FieldByName(QStringLiteral("Symbol")).AsString(), Code);
    if (B.State() != dsBrowse)
        B.Cancel();
    if (E.S->tblJumSym.State() != dsBrowse)
        E.S->tblJumSym.Cancel();
}

// The group choice under the findings shows the current finding's group and
// offers a group added on "Gruppen" without reopening the editor.
TEST_F(TexteSeitenTest, TheFindingsGroupChoiceFollowsTheRowAndOffersNewGroups)
{
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksBefund));
    QApplication::processEvents();
    TTexteSeiten& P = Seiten();
    TTable& B = E.S->tblBefund;
    ASSERT_GE(B.RecordCount(), 2);
    // Walks through all findings. For each one the choice has to show the group's name as text and
    // carry the group's number as data.
    for (B.First(); !B.Eof(); B.Next()) {
        SCOPED_TRACE(B.FieldByName(QStringLiteral("Planung")).AsString().toStdString());
        EXPECT_EQ(P.lcbGruppe->currentText(), B.FieldByName(QStringLiteral("GruppeAnzeige")).AsString());
        EXPECT_EQ(P.lcbGruppe->currentData().toInt(), B.FieldByName(QStringLiteral("Gruppe")).AsInteger());
    }

    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    TTable& G = E.S->tblGruppe;
    G.Append();
    G.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Neu"));
    G.FieldByName(QStringLiteral("Beschreibung")).SetAsString(QStringLiteral("Neue Gruppe"));
    G.Post();
    // Read after the Post, when the new group has its number; the finding must later hold exactly
    // this value.
    const int Neu = G.FieldByName(Counter).AsInteger();
    ASSERT_TRUE(E.SeiteZeigen(ksBefund));
    QApplication::processEvents();
    // The entry is found under the group's Beschreibung, "Neue Gruppe", not under its Bezeichnung
    // "Neu".
    const int Eintrag = P.lcbGruppe->findText(QStringLiteral("Neue Gruppe"));
    ASSERT_GE(Eintrag, 0);
    P.lcbGruppe->setFocus();
    B.First();
    // Starts on an entry other than the wanted one, so that at least one key press is needed. The
    // arrow keys then choose the group as a user would, which is what has to write it to the
    // finding.
    P.lcbGruppe->setCurrentIndex(Eintrag == 0 ? 1 : 0);
    while (P.lcbGruppe->currentIndex() != Eintrag)
        QTest::keyClick(P.lcbGruppe, P.lcbGruppe->currentIndex() < Eintrag ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(B.FieldByName(QStringLiteral("Gruppe")).AsInteger(), Neu);
    EXPECT_EQ(B.FieldByName(QStringLiteral("GruppeAnzeige")).AsString(), QStringLiteral("Neue Gruppe"));
    // The finding was changed just to see both fields follow the choice; the change is not kept.
    B.Cancel();
    if (E.S->tblJumSym.State() != dsBrowse)
        E.S->tblJumSym.Cancel();
}

// The demonstration's material groups show their kind by name in the grid,
// and the material search below the grid opens on the articles of that kind:
// two alloys under "Edelmetall", ready-made front and side teeth under
// "Zähne". The kind is not the group's number: groups numbered 1 to 4 with
// their number as kind showed the last as a bare "4", and its search opened
// on every material.
TEST_F(TexteSeitenTest, TheDemonstrationMaterialGroupsShowTheirKindAndSearchItsArticles)
{
    TfrmSymbole& E = Editor();
    E.resize(792, 726);
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksMatVorgaben));
    QApplication::processEvents();
    TTexteSeiten& P = Seiten();
    TTable& M = E.S->tblMatGru;

    const QAbstractItemModel& Modell = P.grdMatGru->Model();
    // The headers are checked first, because the rows below are read by column number alone.
    ASSERT_EQ(Modell.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr"));
    ASSERT_EQ(Modell.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Gruppe"));
    QStringList Gezeigt;
    for (int Zeile = 0; Zeile < Modell.rowCount(); ++Zeile)
        Gezeigt << Modell.index(Zeile, 0).data().toString() + QLatin1Char(' ') + Modell.index(Zeile, 1).data().toString();
    EXPECT_EQ(Gezeigt.join(QStringLiteral(" | ")).toStdString(), "1 Edelmetall | 2 Edelmetall | 3 Zähne | 4 Zähne");

    struct Fall {
        int Nummer;
        const char* Filter;
    };
    const Fall Faelle[] = {{1, "Edelmetall"}, {2, "Edelmetall"}, {3, "Zähne"}, {4, "Zähne"}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Nummer);
        ASSERT_TRUE(M.Locate(Counter, C.Nummer, 0));
        QApplication::processEvents();
        QString Filter;
        // The search dialog runs inside the button's Click(), so the test cannot go on until it
        // closes. The timer fires in the dialog's event loop, notes the filter shown and rejects
        // the dialog.
        QTimer Uhr;
        QObject::connect(&Uhr, &QTimer::timeout, [&] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* D = dynamic_cast<TdlgArtikelSuchen*>(W); D && D->isVisible()) {
                    Filter = D->cbFilter->currentText();
                    D->reject();
                }
        });
        // Must be running before the click. If no dialog appeared, Filter would stay empty and the
        // comparison below would fail.
        Uhr.start(10);
        P.cbMaterial->Button()->Click();
        Uhr.stop();
        EXPECT_EQ(Filter.toStdString(), C.Filter);
        // A rejected search must not leave the row in edit.
        EXPECT_EQ(M.State(), dsBrowse);
    }
}

// A material number typed into the grid is checked as one typed below it:
// a number missing from the articles is refused with a beep, emptied and
// searched for; an existing one stays.
TEST_F(TexteSeitenTest, AMaterialNumberTypedIntoTheGridIsCheckedAgainstTheArticles)
{
    const QString V = QStringLiteral("VozevaRaved");
    Anhaengen(V, QStringLiteral("ARTIKEL.DB"),
              {{QStringLiteral("Liste"), 3}, {QStringLiteral("Nummer"), QStringLiteral("M01")},
               {QStringLiteral("Bezeichnung"), QStringLiteral("Gold")}, {QStringLiteral("Kenner"), 1}});
    Anhaengen(V, QStringLiteral("GZSMATGRU.DB"),
              {{Counter, 901}, {QStringLiteral("Bezeichnung"), QStringLiteral("Legierung")},
               {QStringLiteral("MatGruppe"), 0}, {QStringLiteral("MengeJe"), 0}});
    struct Fall {
        const char* Name;
        const char* Getippt;
        const char* Gespeichert;
        int Suchen;
    };
    // "X99" is in no article row added here: one search, and an empty number is stored. "M01"
    // exists in list 3: no search, and the number is kept.
    const Fall Faelle[] = {{"missing", "X99", "", 1}, {"existing", "M01", "M01", 0}};
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksMatVorgaben));
    QApplication::processEvents();
    TTable& M = E.S->tblMatGru;
    int Suchen = 0;
    // Stands in for the material search: it counts the call and reports a cancelled dialog, so
    // nothing is chosen.
    Seiten().Material.MaterialSuche = [&](TTable&, int, int) {
        ++Suchen;
        return int(mrCancel);
    };
    // List 3 is the one that holds M01, so the typed number can be found in the last list chosen.
    E.S->LetzteLeistungsListe = 3;
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        Suchen = 0;
        ASSERT_TRUE(M.Locate(Counter, 901, 0));
        QApplication::processEvents();
        QWidget* Zelle = ZelleOeffnen(*Seiten().grdMatGru, QStringLiteral("MatNummer"));
        ASSERT_NE(qobject_cast<T_EditButton*>(Zelle), nullptr);
        QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Zelle, QLatin1String(C.Getippt));
        QTest::keyClick(Zelle, Qt::Key_Return);
        if (C.Suchen)
            ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(Suchen, C.Suchen);
        EXPECT_EQ(M.FieldByName(QStringLiteral("MatNummer")).AsString(), QLatin1String(C.Gespeichert));
        // The refused number has to be stored as empty too, so the row is posted and read back in
        // both cases.
        M.Post();
        EXPECT_EQ(Gespeichert(V, QStringLiteral("GZSMATGRU.DB"), Counter, 901, QStringLiteral("MatNummer")).toString(),
                  QLatin1String(C.Gespeichert));
    }
}

// A material number typed while the last list chosen is another finds its
// material in the laboratory's material list; a number found nowhere opens
// the search, and cancelling it leaves the row with the material it had.
TEST_F(TexteSeitenTest, ATypedMaterialNumberFindsTheMaterialListAndACancelledSearchKeepsTheMaterial)
{
    const QString V = QStringLiteral("VozevaRaved");
    TTable Param;
    Param.SetDatabaseName(QStringLiteral("Daruze"));
    Param.SetTableName(QStringLiteral("DPARAM.DB"));
    Param.Open();
    ASSERT_FALSE(Param.IsEmpty());
    // The laboratory's material list comes from its parameter table, so the test does not depend
    // on a fixed list number.
    const int MaterialListe = Param.FieldByName(QStringLiteral("MaterialListe")).AsInteger();
    // The next list number, with 9 going round to 0. For lists 0 to 9 it therefore differs from
    // the material list.
    const int Andere = (MaterialListe + 1) % 10;
    // The demonstration catalogue's material M002.
    TTable Artikel;
    Artikel.SetDatabaseName(V);
    Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    Artikel.Open();
    const QVariantList Material =
        Artikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{MaterialListe, QStringLiteral("M002")},
                       QStringLiteral("Zusatz;Bezeichnung"))
            .toList();
    // A lookup of two fields gives a list of two values. Any other size means that the
    // demonstration material was not found, and the expected name could not be built.
    ASSERT_EQ(Material.size(), 2);
    Artikel.Close();
    Anhaengen(V, QStringLiteral("GZSMATGRU.DB"),
              {{Counter, 902}, {QStringLiteral("Bezeichnung"), QStringLiteral("Modellierung")},
               {QStringLiteral("MatGruppe"), 2}, {QStringLiteral("MengeJe"), 0}});
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksMatVorgaben));
    QApplication::processEvents();
    TTable& M = E.S->tblMatGru;
    int Suchen = 0;
    Seiten().Material.MaterialSuche = [&](TTable&, int, int) {
        ++Suchen;
        return int(mrCancel);
    };
    // Types a number into the material cell of row 902 as a user would. A fatal assertion in here
    // ends just this helper, not the test that calls it.
    const auto Tippen = [&](const QString& Text) {
        ASSERT_TRUE(M.Locate(Counter, 902, 0));
        QApplication::processEvents();
        QWidget* Zelle = ZelleOeffnen(*Seiten().grdMatGru, QStringLiteral("MatNummer"));
        ASSERT_NE(Zelle, nullptr);
        QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Zelle, Text);
        QTest::keyClick(Zelle, Qt::Key_Return);
    };
    // The last list chosen is the wrong one on purpose, so M002 has to be found by way of the
    // material list.
    E.S->LetzteLeistungsListe = Andere;
    Tippen(QStringLiteral("M002"));
    EXPECT_EQ(Suchen, 0);
    EXPECT_TRUE(MsgTexts().isEmpty());
    EXPECT_EQ(M.FieldByName(QStringLiteral("MatNummer")).AsString(), QStringLiteral("M002"));
    // The row must take the list in which the number was found, not the one chosen last.
    EXPECT_EQ(M.FieldByName(QStringLiteral("MatListe")).AsInteger(), MaterialListe);
    // The name is the article's Zusatz and Bezeichnung joined by a blank, in that order.
    EXPECT_EQ(M.FieldByName(QStringLiteral("MatBezeichnung")).AsString(),
              Material.at(0).toString() + QLatin1Char(' ') + Material.at(1).toString());
    // Stores M002, so that the row has a material to fall back on in the next step.
    M.Post();

    Tippen(QStringLiteral("X99"));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Suchen, 1);
    // The cancelled search brings back number and list together. In the test before this one the
    // row had no material, so there the number ended up empty.
    EXPECT_EQ(M.FieldByName(QStringLiteral("MatNummer")).AsString(), QStringLiteral("M002"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("MatListe")).AsInteger(), MaterialListe);
    if (M.State() != dsBrowse)
        M.Cancel();
    E.hide();
}
