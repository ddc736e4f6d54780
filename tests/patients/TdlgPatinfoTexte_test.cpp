// The patient-information text editor: picture import through the chooser,
// "Bild löschen" with its question, "OK" posting, the keys.
#include "patients/TdlgPatinfoTexte.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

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

TEST_F(PatinfoTexteTest, EscClosesWithoutSaving)
{
    TdlgPatinfoTexte Dlg;
    Dlg.show();
    Dlg.tblTexte.Edit();
    Dlg.tblTexte.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Geändert"));
    QTest::keyClick(Dlg.btnOK, Qt::Key_Escape);
    EXPECT_EQ(Dlg.result(), TdlgPatinfoTexte::mrCancel);
    Dlg.tblTexte.Cancel();
    EXPECT_EQ(CountRows(QStringLiteral("GZSTEXTE.DB"), "Bezeichnung", QStringLiteral("Krone")), 1);
    // A picture for a person to look at; nothing is compared.
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Dlg.grab().save(Folder + QStringLiteral("/patinfo_texte.png")));
}

}  // namespace
