// The treating dentists' list: rows without a number are never stored, a
// number twice is turned away with its message, "Abbruch" asks about a pending
// row, and F4 and Esc stand for "OK" and "Abbruch".
#include "patients/TdlgBehandler.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

class BehandlerTest : public PatientFixture {
public:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateTable(QStringLiteral("BEHANDLER.DB"));
        CreateTable(QStringLiteral("ANREDEN.DB"));
        TTable Anreden(&Session);
        OpenTable(Anreden, QStringLiteral("ANREDEN.DB"));
        for (const char* A : {"Herr Dr.", "Frau Dr."}) {
            Anreden.Append();
            Anreden.FieldByName("Anrede").SetAsString(QString::fromUtf8(A));
            Anreden.Post();
        }
        TTable Behandler(&Session);
        OpenTable(Behandler, QStringLiteral("BEHANDLER.DB"));
        Behandler.Append();
        Behandler.FieldByName("NummerBehandler").SetAsString(QStringLiteral("1"));
        Behandler.FieldByName("Name").SetAsString(QStringLiteral("Alt"));
        Behandler.Post();
        Dlg = std::make_unique<TdlgBehandler>();
    }
    void TearDown() override
    {
        Dlg.reset();
        PatientFixture::TearDown();
    }
    void Zeigen()
    {
        Dlg->show();
        QApplication::setActiveWindow(Dlg.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dlg.get()));
        Dlg->grdBehandler->setFocus();
    }
    static void Tippen(const QString& Text)
    {
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
    static void Taste(Qt::Key Key) { QTest::keyClick(QApplication::focusWidget(), Key); }
    void Zelle(int Zeile, int Spalte)
    {
        Dlg->grdBehandler->setCurrentIndex(Dlg->grdBehandler->model()->index(Zeile, Spalte));
    }
    // Types a value into a cell of the current row and leaves the cell.
    void Eintragen(int Spalte, const QString& Text)
    {
        Zelle(Dlg->grdBehandler->currentIndex().row(), Spalte);
        Tippen(Text);
        Taste(Qt::Key_Return);
    }
    // A new row as the user starts it: Down on the last row, or typing into
    // the empty grid; it stays pending.
    void NeueZeile(const QString& Nummer, const QString& Name)
    {
        if (!Dlg->isVisible())
            Zeigen();
        const int Zeilen = Dlg->grdBehandler->model()->rowCount();
        if (Zeilen > 0) {
            Zelle(Zeilen - 1, 0);
            Taste(Qt::Key_Down);
        }
        if (!Nummer.isEmpty())
            Eintragen(0, Nummer);
        Eintragen(2, Name);
    }
    int Zeilen(const QString& Nummer) { return CountRows(QStringLiteral("BEHANDLER.DB"), "NummerBehandler", Nummer); }
    QString NameVon(const QString& Nummer)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("BEHANDLER.DB"));
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName("NummerBehandler").AsString() == Nummer)
                return T.FieldByName("Name").AsString();
        return {};
    }
    std::unique_ptr<TdlgBehandler> Dlg;
};

TEST_F(BehandlerTest, OpensWithTheDentistsAndOffersTheSalutations)
{
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Behandler bearbeiten"));
    EXPECT_EQ(Dlg->tblBehandler.RecordCount(), 1);
    EXPECT_EQ(Dlg->Anreden(), (QStringList{QStringLiteral("Frau Dr."), QStringLiteral("Herr Dr.")}));
    EXPECT_EQ(Dlg->btnOK->toolTip(), QStringLiteral("Daten speichern und beenden"));
    EXPECT_EQ(Dlg->btnAbbruch->toolTip(), QStringLiteral("Bearbeitung ohne Änderung abbrechen"));
}

// A new row with a name but no number went with the dialog on every way out
// without a word, and a number that existed already cancelled the whole typed
// row and closed the dialog. Now the user is told, the dialog stays and the
// row keeps what was typed; given a free number it is stored.
TEST_F(BehandlerTest, ARowThatCannotBeStoredIsKeptForCorrectionOnEveryWayOut)
{
    const QString Frage = QStringLiteral("Behandler-Datei abbrechen");
    const struct {
        const char* Name;
        const char* Antwort;   // the save question's answer; none for "OK" and F4
        bool ZelleOffen;       // the name is still in the cell editor
        std::function<void(BehandlerTest&)> Weg;
    } Wege[] = {
        {"OK", nullptr, true, [](BehandlerTest& F) { QTest::mouseClick(F.Dlg->btnOK, Qt::LeftButton); }},
        {"F4", nullptr, false, [](BehandlerTest& F) { QTest::keyClick(F.Dlg->grdBehandler, Qt::Key_F4); }},
        {"Abbruch", "Yes", false, [](BehandlerTest& F) { QTest::mouseClick(F.Dlg->btnAbbruch, Qt::LeftButton); }},
        {"Esc", "Yes", false, [](BehandlerTest& F) { QTest::keyClick(F.Dlg->grdBehandler, Qt::Key_Escape); }},
        {"close box", "Yes", true, [](BehandlerTest& F) { F.Dlg->close(); }},
    };
    const struct { const char* Name; const char* Nummer; const char* Meldung; } Zeilen[] = {
        {"without number", "", "Bitte tragen Sie eine Behandler Nummer ein !"},
        {"with a number that exists", "1", "Behandler Nummer >1< ist bereits vorhanden !"},
    };
    for (const auto& Z : Zeilen)
        for (const auto& W : Wege) {
            SCOPED_TRACE(std::string(Z.Name) + ", " + W.Name);
            Dlg = std::make_unique<TdlgBehandler>();
            NeueZeile(QString::fromLatin1(Z.Nummer), QStringLiteral("Neu"));
            Zelle(Dlg->grdBehandler->currentIndex().row(), 3);
            Tippen(QStringLiteral("KZV 8"));
            Zelle(Dlg->grdBehandler->currentIndex().row(), 2);
            Tippen(QStringLiteral("Neuer Name"));
            if (!W.ZelleOffen)
                Taste(Qt::Key_Return);
            if (W.Antwort)
                ExpectQuestion(QString::fromLatin1(W.Antwort), Frage);
            W.Weg(*this);
            ExpectBeep(TBeepKind::Warning);
            ASSERT_EQ(MsgTexts().filter(QString::fromLatin1(Z.Meldung)).size(), 1) << MsgTexts().join('|').toStdString();
            EXPECT_TRUE(Dlg->isVisible());
            EXPECT_EQ(Dlg->tblBehandler.State(), dsInsert);
            EXPECT_EQ(Dlg->tblBehandler.FieldByName("Name").AsString(), QStringLiteral("Neuer Name"));
            EXPECT_EQ(Dlg->tblBehandler.FieldByName("KZVNummer").AsString(), QStringLiteral("KZV 8"));
            EXPECT_EQ(Dlg->grdBehandler->currentIndex().column(), 0);
            EXPECT_EQ(NameVon(QStringLiteral("1")), QStringLiteral("Alt"));
            TestResponder().Reset();

            // The correction is typed where the focus stands.
            Tippen(QStringLiteral("8"));
            Taste(Qt::Key_Return);
            QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
            EXPECT_FALSE(Dlg->isVisible());
            EXPECT_EQ(Dlg->result(), TdlgBehandler::mrOk);
            EXPECT_EQ(NameVon(QStringLiteral("8")), QStringLiteral("Neuer Name"));
            ExpectNothingAsked();
            Dlg.reset();
            TTable T(&Session);
            OpenTable(T, QStringLiteral("BEHANDLER.DB"));
            for (T.First(); !T.Eof(); T.Next())
                if (T.FieldByName("NummerBehandler").AsString() == QStringLiteral("8")) {
                    T.Delete();
                    break;
                }
        }
}

// "Nein" still drops a row that cannot be stored, and a new row nobody typed
// into goes without a question.
TEST_F(BehandlerTest, NoDropsAnUnstorableRowAndAnUntouchedNewRowGoesQuietly)
{
    Zeigen();
    NeueZeile(QString(), QStringLiteral("Ohne Nummer"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Behandler-Datei abbrechen"));
    QTest::keyClick(Dlg->grdBehandler, Qt::Key_Escape);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrCancel);
    EXPECT_EQ(CountRows(QStringLiteral("BEHANDLER.DB"), "Name", QStringLiteral("Ohne Nummer")), 0);
    TestResponder().Reset();

    for (const bool Ok : {true, false}) {
        SCOPED_TRACE(Ok ? "OK" : "close box");
        Dlg = std::make_unique<TdlgBehandler>();
        Zeigen();
        Zelle(0, 0);
        Taste(Qt::Key_Down);
        ASSERT_EQ(Dlg->tblBehandler.State(), dsInsert);
        if (Ok)
            QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
        else
            Dlg->close();
        EXPECT_FALSE(Dlg->isVisible());
        EXPECT_EQ(Dlg->tblBehandler.RecordCount(), 1);
        ExpectNothingAsked();
    }
}

TEST_F(BehandlerTest, AbbruchAsksAboutAPendingRowYesPostsNoDropsAbortKeepsEditing)
{
    struct Fall { const char* Antwort; int Ergebnis; int Zeilen; TDataSetState Zustand; };
    for (const Fall& F : {Fall{"Yes", TdlgBehandler::mrCancel, 1, dsBrowse}, Fall{"No", TdlgBehandler::mrCancel, 0, dsBrowse},
                          Fall{"Abort", 0, 0, dsInsert}}) {
        SCOPED_TRACE(F.Antwort);
        Dlg = std::make_unique<TdlgBehandler>();
        NeueZeile(QStringLiteral("7"), QStringLiteral("Sieben"));
        ExpectQuestion(QString::fromLatin1(F.Antwort),
                       QStringLiteral("Bearbeitung der Behandler-Datei abbrechen.\rSollen die Änderungen noch "
                                      "gespeichert werden?"));
        Dlg->btnAbbruchClick();
        EXPECT_EQ(Dlg->result(), F.Ergebnis);
        EXPECT_EQ(Dlg->tblBehandler.State(), F.Zustand);
        EXPECT_EQ(Zeilen(QStringLiteral("7")), F.Zeilen);
        Dlg.reset();
        TTable T(&Session);
        OpenTable(T, QStringLiteral("BEHANDLER.DB"));
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName("NummerBehandler").AsString() == QStringLiteral("7"))
                T.Delete();
    }
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(BehandlerTest, F4RunsOkAndEscRunsAbbruch)
{
    Zeigen();
    NeueZeile(QStringLiteral("2"), QStringLiteral("Zwei"));
    QTest::keyClick(Dlg->grdBehandler, Qt::Key_F4);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrOk);
    EXPECT_EQ(NameVon(QStringLiteral("2")), QStringLiteral("Zwei"));

    Dlg = std::make_unique<TdlgBehandler>();
    Zeigen();
    NeueZeile(QStringLiteral("3"), QStringLiteral("Drei"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Behandler-Datei abbrechen"));
    QTest::keyClick(Dlg->grdBehandler, Qt::Key_Escape);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrCancel);
    EXPECT_EQ(Zeilen(QStringLiteral("3")), 0);
}

// The close box took a pending row away with the dialog without a word; it
// now asks as "Abbruch" does.
TEST_F(BehandlerTest, TheCloseBoxAsksAboutAPendingRowAsAbbruchDoes)
{
    Zeigen();
    NeueZeile(QStringLiteral("7"), QStringLiteral("Sieben"));
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Behandler-Datei abbrechen"));
    Dlg->close();
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->tblBehandler.State(), dsInsert);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Behandler-Datei abbrechen"));
    Dlg->close();
    EXPECT_FALSE(Dlg->isVisible());
    EXPECT_EQ(NameVon(QStringLiteral("7")), QStringLiteral("Sieben"));
}

// The demonstration data come with no dentist, and none could be added: the
// grid had no way to start a row.
TEST_F(BehandlerTest, TheFirstDentistsAreTypedIntoTheEmptyGrid)
{
    Dlg.reset();
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("BEHANDLER.DB"));
        T.EmptyTable();
    }
    Dlg = std::make_unique<TdlgBehandler>();
    Zeigen();
    ASSERT_EQ(Dlg->grdBehandler->model()->rowCount(), 0);
    Tippen(QStringLiteral("5"));
    Taste(Qt::Key_Return);
    Eintragen(2, QStringLiteral("Fünf"));
    Eintragen(3, QStringLiteral("KZV 55"));
    Taste(Qt::Key_Down);   // posts the row and starts the next
    NeueZeile(QStringLiteral("6"), QStringLiteral("Sechs"));
    QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrOk);
    EXPECT_EQ(NameVon(QStringLiteral("5")), QStringLiteral("Fünf"));
    EXPECT_EQ(NameVon(QStringLiteral("6")), QStringLiteral("Sechs"));
    EXPECT_EQ(CountRows(QStringLiteral("BEHANDLER.DB"), "KZVNummer", QStringLiteral("KZV 55")), 1);
    ExpectNothingAsked();
}

// Leaving a row stored it without the check "OK" makes, so a second dentist
// with the same number was kept. The refused row stays as typed, for the
// correction.
TEST_F(BehandlerTest, ANumberThatExistsIsRefusedOnARowChangeAsOnOk)
{
    const struct { const char* Name; TDataSetState Zustand; std::function<void(BehandlerTest&)> Zeile; } Faelle[] = {
        {"a new row left with Up", dsInsert, [](BehandlerTest& F) {
             F.NeueZeile(QStringLiteral("1"), QStringLiteral("Doppelt"));
             Taste(Qt::Key_Up);
         }},
        {"an existing row whose number is changed, left by a click", dsEdit, [](BehandlerTest& F) {
             F.NeueZeile(QStringLiteral("2"), QStringLiteral("Zwei"));
             Taste(Qt::Key_Up);   // stored: the number is new
             ASSERT_EQ(F.Zeilen(QStringLiteral("2")), 1);
             F.Zelle(1, 0);
             F.Eintragen(0, QStringLiteral("1"));
             TDBGrid* G = F.Dlg->grdBehandler;
             QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(G->model()->index(0, 2)).center());
         }},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        Dlg = std::make_unique<TdlgBehandler>();
        Zeigen();
        Fall.Zeile(*this);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Behandler Nummer >1< ist bereits vorhanden !")});
        EXPECT_EQ(Zeilen(QStringLiteral("1")), 1);
        EXPECT_EQ(NameVon(QStringLiteral("1")), QStringLiteral("Alt"));
        EXPECT_EQ(Dlg->tblBehandler.State(), Fall.Zustand);
        EXPECT_EQ(Dlg->tblBehandler.FieldByName("NummerBehandler").AsString(), QStringLiteral("1"));
        TestResponder().Reset();
    }
    EXPECT_EQ(Zeilen(QStringLiteral("2")), 1) << "the changed row keeps its stored number";
}

// Before, a row without a number was stored as soon as the user left its
// last column, which moves to the next row.
TEST_F(BehandlerTest, ARowWithoutNumberStaysUnstoredWhenItsLastColumnIsLeft)
{
    Zeigen();
    NeueZeile(QString(), QStringLiteral("Ohne Nummer"));
    for (const Qt::Key Key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(Key == Qt::Key_Tab ? "Tab" : "Enter");
        Zelle(Dlg->grdBehandler->currentIndex().row(), 3);
        Tippen(QStringLiteral("KZV 9"));
        Taste(Key);
        Taste(Key);
        EXPECT_EQ(Zeilen(QString()), 0);
        EXPECT_EQ(CountRows(QStringLiteral("BEHANDLER.DB"), "Name", QStringLiteral("Ohne Nummer")), 0);
    }
    // Given its number, the row is stored as any other.
    Zelle(Dlg->grdBehandler->currentIndex().row(), 0);
    Eintragen(0, QStringLiteral("9"));
    QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
    EXPECT_EQ(NameVon(QStringLiteral("9")), QStringLiteral("Ohne Nummer"));
    ExpectNothingAsked();
}

// Before, typing into the salutation put the typed text after the old one.
TEST_F(BehandlerTest, TypingIntoTheSalutationReplacesIt)
{
    Zeigen();
    Zelle(0, 1);
    Tippen(QStringLiteral("Prof."));
    Taste(Qt::Key_Return);
    Zelle(0, 1);
    Tippen(QStringLiteral("Dipl."));
    Taste(Qt::Key_Return);
    QTest::mouseClick(Dlg->btnOK, Qt::LeftButton);
    TTable T(&Session);
    OpenTable(T, QStringLiteral("BEHANDLER.DB"));
    ASSERT_TRUE(T.Locate(QStringLiteral("NummerBehandler"), QStringLiteral("1"), 0));
    EXPECT_EQ(T.FieldByName("Anrede").AsString(), QStringLiteral("Dipl."));
}

// A row stored moves to its place in the number order; the highlighted cell
// goes with the current row, never stays on a row the user did not pick.
TEST_F(BehandlerTest, TheHighlightFollowsTheCurrentRowAfterTheRowsAreSortedAnew)
{
    Zeigen();
    TDBGrid* G = Dlg->grdBehandler;
    NeueZeile(QStringLiteral("5"), QStringLiteral("Fünf"));
    Taste(Qt::Key_Up);
    // "5" becomes "0" and is stored by the click on the row above, which then
    // moves below it.
    Zelle(1, 0);
    Eintragen(0, QStringLiteral("0"));
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(G->model()->index(0, 2)).center());
    ASSERT_EQ(G->model()->index(0, 0).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(Dlg->tblBehandler.FieldByName("NummerBehandler").AsString(), QStringLiteral("1"));
    EXPECT_EQ(G->currentIndex(), G->model()->index(1, 2));
    EXPECT_EQ(G->selectionModel()->selectedIndexes(), QModelIndexList{G->model()->index(1, 2)});
}

// A picture for a person to look at; nothing is compared.
TEST_F(BehandlerTest, SavesAPictureOfTheDialog)
{
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Dlg->grab().save(Folder + QStringLiteral("/behandler.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
}

}  // namespace

namespace {

TEST_F(BehandlerTest, TheSalutationColumnOffersTheSalutationsAndTakesFreeText)
{
    Dlg->show();
    const QModelIndex Zelle = Dlg->grdBehandler->model()->index(0, 1);
    QAbstractItemDelegate* Delegat = Dlg->grdBehandler->itemDelegateForColumn(1);
    ASSERT_NE(Delegat, nullptr);
    std::unique_ptr<QWidget> Editor(Delegat->createEditor(Dlg->grdBehandler->viewport(), {}, Zelle));
    auto* Box = qobject_cast<QComboBox*>(Editor.get());
    ASSERT_NE(Box, nullptr);
    EXPECT_TRUE(Box->isEditable());
    EXPECT_EQ(Box->maxVisibleItems(), 12);
    EXPECT_EQ(Box->count(), 2);
    Box->setCurrentText(QStringLiteral("Prof. Dr."));
    Delegat->setModelData(Box, Dlg->grdBehandler->model(), Zelle);
    EXPECT_EQ(Dlg->tblBehandler.FieldByName("Anrede").AsString(), QStringLiteral("Prof. Dr."));
    Dlg->tblBehandler.Cancel();
}

}  // namespace
