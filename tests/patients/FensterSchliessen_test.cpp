// The patients' editing windows closed with typed work in them, by the close
// box and by Esc as a user does: each asks its own question once, "Nein"
// leaves the stored row as it was and "Ja" stores what was typed.
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/LaborAdressen.h"
#include "patients/TLaborFrm.h"
#include "patients/TdlgBehandler.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatinfoTexte.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Must differ from the Vorher value of each window, otherwise a stored and a discarded edit would
// look the same.
const QString Getippt = QStringLiteral("Getippt");

// Keeps one row in each table under test. Gespeichert and Zuruecksetzen take the first row without
// searching, so a second row would break them.
class WindowCloseTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        // Has to come before DatenPfad is set, since a reset afterwards would undo it.
        ResetSettings();
        Settings.DatenPfad = Tree.DataDir();
        CreateSheetTables();
        for (const char* T : {"GZSTEXTE.DB", "ANREDEN.DB", "LAENDER.DB", "BEHANDLER.DB"})
            CreateTable(QString::fromLatin1(T));
        AddPatient(QStringLiteral("P1"), QStringLiteral("Albers"), QStringLiteral("Anna"));
        Speichern(QStringLiteral("GZSTEXTE.DB"), [](TTable& T) {
            T.FieldByName("Counter").SetAsInteger(1);
            T.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Krone"));
            T.FieldByName("Text").SetAsString(QStringLiteral("Alt"));
        });
        // Number 3 is the laboratory that the window under test is positioned on further down.
        Speichern(QStringLiteral("ADRESSEN.DB"), [](TTable& T) {
            T.FieldByName("Typ").SetAsInteger(LaborAdressTyp);
            T.FieldByName("Nummer").SetAsString(QStringLiteral("3"));
            T.FieldByName("Name").SetAsString(QStringLiteral("Alt"));
        });
        Speichern(QStringLiteral("BEHANDLER.DB"), [](TTable& T) {
            T.FieldByName("NummerBehandler").SetAsString(QStringLiteral("1"));
            T.FieldByName("Name").SetAsString(QStringLiteral("Alt"));
        });
    }
    // Appends one row: Felder sets the values between Append and Post. The table object is local,
    // so no open edit remains when a window opens the same table.
    void Speichern(const QString& Tabelle, const std::function<void(TTable&)>& Felder)
    {
        TTable T(&Session);
        OpenTable(T, Tabelle);
        T.Append();
        Felder(T);
        T.Post();
    }

public:
    // The value of Feld in the one stored row of Tabelle, as a second reader sees it.
    QString Gespeichert(const char* Tabelle, const char* Feld)
    {
        // A table object of its own, so the value comes from what was posted and not from the edit
        // buffer of the window.
        TTable T(&Session);
        OpenTable(T, QString::fromLatin1(Tabelle));
        // EXPECT rather than ASSERT, because googletest's fatal checks return without a value and
        // this method returns a string.
        EXPECT_EQ(T.RecordCount(), 1) << Tabelle;
        T.First();
        return T.FieldByName(QString::fromLatin1(Feld)).AsString();
    }
    // Puts the old value back between runs, since a run answered with Yes leaves the typed text in
    // the row.
    void Zuruecksetzen(const char* Tabelle, const char* Feld, const QString& Wert)
    {
        TTable T(&Session);
        OpenTable(T, QString::fromLatin1(Tabelle));
        T.First();
        T.Edit();
        T.FieldByName(QString::fromLatin1(Feld)).SetAsString(Wert);
        T.Post();
    }
    static void Tippen(const QString& Text)
    {
        // The focus widget is looked up for each character. In a grid the first one opens the cell
        // editor, which takes the focus, and the rest must go there.
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
    // Selects the old content first so that typing replaces it; otherwise Alt and Getippt would
    // end up joined in one value.
    static void InsFeld(QWidget* Feld)
    {
        Feld->setFocus();
        if (auto* Zeile = qobject_cast<QLineEdit*>(Feld))
            Zeile->selectAll();
        else if (auto* Text = qobject_cast<QPlainTextEdit*>(Feld))
            Text->selectAll();
        Tippen(Getippt);
    }
};

// One window: how it opens, where the user types, the row it stores and the
// window's own question.
struct TFenster {
    const char* Name;
    const char* Tabelle;
    const char* Feld;
    QString Vorher;
    QString Frage;
    // False where Esc has another meaning while the user is typing; the loop then leaves out that
    // way of closing.
    bool MitEsc;
    // Returns a new window that is not shown yet. Anything it needs before showing, such as the
    // current row, is set up here.
    std::function<std::unique_ptr<QDialog>()> Oeffnen;
    // Runs once the window is active, since typing goes to the focus widget.
    std::function<void(QDialog&)> Tippen;
};

struct TWeg {
    const char* Name;
    std::function<void(QDialog&)> Verlassen;
};

// Runs each window with each way of closing and both answers: three windows with two ways and the
// dentists' window with one, times two answers, make 14 runs. Each run starts from the old stored
// value and a new window.
TEST_F(WindowCloseTest, TypedWorkIsAskedAboutOnceAndNeinKeepsTheStoredRowJaStoresIt)
{
    // The second line shared by three of the questions; the dentists' window words its own.
    const QString Speichern = QStringLiteral("Sollen die Daten noch gespeichert werden ?");
    const TFenster Fenster[] = {
        {"patient sheet", "PATIENT.DB", "Name", QStringLiteral("Albers"),
         QStringLiteral("Bearbeitung der Patientendatei abbrechen.\r") + Speichern, true,
         [] { return std::make_unique<TdlgPatientDaten>(); },
         [](QDialog& D) {
             // The sheet opens without a patient. Typing the number and leaving the field with Tab
             // loads P1, and the check on the name makes sure there is a record to change.
             auto& S = static_cast<TdlgPatientDaten&>(D);
             S.edNummer->setFocus();
             QTest::keyClicks(S.edNummer, QStringLiteral("P1"));
             QTest::keyClick(S.edNummer, Qt::Key_Tab);
             ASSERT_EQ(S.edName->text(), QStringLiteral("Albers"));
             InsFeld(S.edName);
         }},
        {"patient-information texts", "GZSTEXTE.DB", "Text", QStringLiteral("Alt"),
         QStringLiteral("Bearbeitung der Patienten-Info-Texte abbrechen.\r") + Speichern, true,
         [] { return std::make_unique<TdlgPatinfoTexte>(); },
         [](QDialog& D) { InsFeld(static_cast<TdlgPatinfoTexte&>(D).mmText); }},
        {"laboratories", "ADRESSEN.DB", "Name", QStringLiteral("Alt"),
         QStringLiteral("Bearbeitung der Laboradressen-Datei abbrechen.\r") + Speichern, true,
         [] {
             auto F = std::make_unique<TLaborFrm>();
             // The window asks this callback for the active laboratory. The row is then found by
             // type and number, so that edName shows laboratory 3 before the typing starts.
             F->AktivesLabor = [] { return QStringLiteral("3"); };
             F->tblAdressen.FindKey({LaborAdressTyp, QStringLiteral("3")});
             return F;
         },
         [](QDialog& D) { InsFeld(static_cast<TLaborFrm&>(D).edName); }},
        // Esc in an open cell ends the cell, not the window.
        {"treating dentists", "BEHANDLER.DB", "Name", QStringLiteral("Alt"),
         QStringLiteral("Bearbeitung der Behandler-Datei abbrechen.\rSollen die Änderungen noch gespeichert werden?"),
         false, [] { return std::make_unique<TdlgBehandler>(); },
         [](QDialog& D) {
             TDBGrid* G = static_cast<TdlgBehandler&>(D).grdBehandler;
             G->setFocus();
             // Row 0 is the one stored dentist, and column 2 is expected to hold the Name field
             // that is compared later.
             G->setCurrentIndex(G->model()->index(0, 2));
             WindowCloseTest::Tippen(Getippt);
             // A cell editor is a child of the grid's viewport. This proves that the text is still
             // in the open editor, so closing has to fetch it from there.
             ASSERT_EQ(QApplication::focusWidget()->parentWidget(), G->viewport()) << "the cell editor is open";
         }},
    };
    const TWeg Wege[] = {
        {"close box", [](QDialog& D) { D.close(); }},
        {"Esc", [](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    for (const TFenster& F : Fenster) {
        for (const TWeg& W : Wege) {
            // Wrapped in QByteArray so that the text is compared and not the pointers.
            if (!F.MitEsc && QByteArray(W.Name) == "Esc")
                continue;
            for (const char* Antwort : {"No", "Yes"}) {
                SCOPED_TRACE(std::string(F.Name) + ", " + W.Name + ", " + Antwort);
                TestResponder().Reset();
                // Must come before the window opens, which would otherwise load the text left by
                // the previous run.
                Zuruecksetzen(F.Tabelle, F.Feld, F.Vorher);
                std::unique_ptr<QDialog> D = F.Oeffnen();
                D->show();
                QApplication::setActiveWindow(D.get());
                // Without an active window there is no focus widget for the key events to go to.
                ASSERT_TRUE(QTest::qWaitForWindowActive(D.get()));
                F.Tippen(*D);
                // The answer has to be ready beforehand, because the question is asked while
                // Verlassen is still running.
                ExpectQuestion(QString::fromLatin1(Antwort), F.Frage);
                W.Verlassen(*D);
                EXPECT_EQ(MsgTexts(), QStringList{F.Frage}) << "one question, the window's own";
                EXPECT_FALSE(D->isVisible());
                const bool Ja = QByteArray(Antwort) == "Yes";
                // The window object still exists at this point, so the row must have been posted
                // by the closing itself and not by the destructor.
                EXPECT_EQ(Gespeichert(F.Tabelle, F.Feld), Ja ? Getippt : F.Vorher);
            }
        }
    }
}

}  // namespace
