// The patient-information text editor: picture import through the chooser,
// "Bild löschen" with its question, "OK" posting, the keys.
#include "patients/TdlgPatinfoTexte.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PatinfoTexteTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateTable(QStringLiteral("GZSTEXTE.DB"));
        TTable T(&Session);
        OpenTable(T, QStringLiteral("GZSTEXTE.DB"));
        T.Append();
        T.FieldByName("Counter").SetAsInteger(1);
        T.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Krone"));
        T.FieldByName("Beispiel").SetValue(QByteArray("alt"));
        T.Post();
    }
    QByteArray Beispiel()
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("GZSTEXTE.DB"));
        return T.FieldByName("Beispiel").Value().toByteArray();
    }
};

TEST_F(PatinfoTexteTest, APictureChosenByDoubleClickIsStoredByOk)
{
    const QString Datei = Tree.Root() + "/bild.bmp";
    QFile F(Datei);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("BM neu");
    F.close();
    TdlgPatinfoTexte Dlg;
    EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Patienten-Info-Texte bearbeiten"));
    QString Titel, Filter;
    Dlg.BildDateiWaehlen = [&](const QString& T, const QString& Fi) {
        Titel = T;
        Filter = Fi;
        return Datei;
    };
    Dlg.imgBeispielDblClick();
    EXPECT_EQ(Titel, QStringLiteral("Symbole"));
    EXPECT_EQ(Filter, QStringLiteral("Bilder (*.bmp)|*.bmp"));
    EXPECT_EQ(Beispiel(), QByteArray("alt"));
    Dlg.show();
    QTest::keyClick(Dlg.btnOK, Qt::Key_F4);
    EXPECT_EQ(Dlg.result(), TdlgPatinfoTexte::mrOk);
    EXPECT_EQ(Beispiel(), QByteArray("BM neu"));
}

TEST_F(PatinfoTexteTest, BildLoeschenAsksAndOnlyYesClearsThePicture)
{
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        TdlgPatinfoTexte Dlg;
        ExpectQuestion(QString::fromLatin1(Antwort), QStringLiteral("Möchten Sie wirklich das Beispielbild löschen ?"));
        Dlg.btnBildLoeschen->click();
        Dlg.btnOK->click();
        EXPECT_EQ(Beispiel().isEmpty(), QByteArray(Antwort) == "Yes");
    }
    ExpectBeep(TBeepKind::Warning);
}

// The two texts carry hints in the form "short|long": the pointer on a text
// shows the short part, never the bar and the long part behind it.
TEST_F(PatinfoTexteTest, TheTextsShowTheShortPartOfTheirHintsAsTooltip)
{
    TdlgPatinfoTexte Dlg;
    const std::pair<QWidget*, const char*> Faelle[] = {
        {Dlg.mmText, "Ausdruck auf Patienteninfo (außer mit 4 Bildern)"},
        {Dlg.mmTextKurz, "Ausdruck auf Patienteninfo mit 4 Bildern"},
    };
    for (const auto& [Feld, Kurz] : Faelle) {
        SCOPED_TRACE(Kurz);
        EXPECT_EQ(Feld->toolTip(), QString::fromUtf8(Kurz));
        EXPECT_TRUE(Feld->statusTip().endsWith(QStringLiteral("(Querdruck) wird dieser Text gedruckt")));
        EXPECT_FALSE(Feld->statusTip().contains(QLatin1Char('|')));
    }
}

// Before, Esc and "Abbruch" threw a changed text away without a word. Now
// they ask as the other editors do: Abort keeps the window with the change,
// No drops it, Yes stores it; nothing changed closes without a question.
TEST_F(PatinfoTexteTest, EscAndAbbruchAskBeforeAChangedTextGoes)
{
    struct Fall { const char* Antwort; bool Esc; bool Zu; const char* Gespeichert; };
    for (const Fall& F : {Fall{"Abort", true, false, "Krone"}, Fall{"No", true, true, "Krone"},
                          Fall{"Yes", false, true, "Krone neu"}}) {
        SCOPED_TRACE(F.Antwort);
        TdlgPatinfoTexte Dlg;
        Dlg.show();
        QApplication::setActiveWindow(&Dlg);
        Dlg.mmText->setFocus();
        QTest::keyClicks(Dlg.mmText, QStringLiteral("Eine Krone"));
        Dlg.tblTexte.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Krone neu"));
        ExpectQuestion(QString::fromLatin1(F.Antwort),
                       QStringLiteral("Bearbeitung der Patienten-Info-Texte abbrechen.\rSollen die Daten noch gespeichert werden ?"));
        if (F.Esc)
            QTest::keyClick(Dlg.mmText, Qt::Key_Escape);
        else
            QTest::mouseClick(Dlg.btnAbbruch, Qt::LeftButton);
        EXPECT_EQ(Dlg.isVisible(), !F.Zu);
        EXPECT_EQ(CountRows(QStringLiteral("GZSTEXTE.DB"), "Bezeichnung", QString::fromUtf8(F.Gespeichert)), 1);
        if (!F.Zu) {
            EXPECT_EQ(Dlg.mmText->toPlainText(), QStringLiteral("Eine Krone"));
            Dlg.tblTexte.Cancel();
            Dlg.hide();
        }
    }
    TdlgPatinfoTexte Dlg;
    Dlg.show();
    TestResponder().Reset();
    QTest::keyClick(Dlg.btnOK, Qt::Key_Escape);
    EXPECT_EQ(Dlg.result(), TdlgPatinfoTexte::mrCancel);
    ExpectNothingAsked();
    // A picture for a person to look at; nothing is compared.
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Dlg.grab().save(Folder + QStringLiteral("/patinfo_texte.png")));
}

// F4 stores what is typed where the user stands, the title in the grid's
// open cell and the long text, and closes as "OK".
TEST_F(PatinfoTexteTest, F4StoresTheTitleTypedInTheGridAndTheTextAndClosesAsOk)
{
    TdlgPatinfoTexte Dlg;
    Dlg.show();
    QApplication::setActiveWindow(&Dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    Dlg.mmText->setFocus();
    QTest::keyClicks(Dlg.mmText, QStringLiteral("Eine Krone"));
    TDBGrid* G = Dlg.grdTexte;
    const QModelIndex Zelle = G->model()->index(0, 0);
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    for (const QChar C : QStringLiteral("Brücke"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_EQ(Dlg.result(), TdlgPatinfoTexte::mrOk);
    TTable T(&Session);
    OpenTable(T, QStringLiteral("GZSTEXTE.DB"));
    EXPECT_EQ(T.FieldByName("Text").AsString(), QStringLiteral("Eine Krone"));
    EXPECT_TRUE(T.FieldByName("Bezeichnung").AsString().endsWith(QStringLiteral("Brücke")))
        << T.FieldByName("Bezeichnung").AsString().toStdString();
    ExpectNothingAsked();
}

// Down on the last title adds a text: it gets the next number, which the
// plan's symbols use to point at it. Before, it was stored without one.
TEST_F(PatinfoTexteTest, ATextAddedWithDownOnTheLastTitleGetsTheNextNumber)
{
    TdlgPatinfoTexte Dlg;
    Dlg.show();
    QApplication::setActiveWindow(&Dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    TDBGrid* G = Dlg.grdTexte;
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(G->model()->index(0, 0)).center());
    QTest::keyClick(G, Qt::Key_Down);
    ASSERT_EQ(Dlg.tblTexte.State(), dsInsert);
    for (const QChar C : QStringLiteral("Inlay"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(Dlg.result(), TdlgPatinfoTexte::mrOk);
    TTable T(&Session);
    OpenTable(T, QStringLiteral("GZSTEXTE.DB"));
    QStringList Zeilen;
    for (T.First(); !T.Eof(); T.Next())
        Zeilen << T.FieldByName("Counter").AsString() + QLatin1Char(':') + T.FieldByName("Bezeichnung").AsString();
    Zeilen.sort();
    EXPECT_EQ(Zeilen, (QStringList{QStringLiteral("1:Krone"), QStringLiteral("2:Inlay")}));
}

}  // namespace
