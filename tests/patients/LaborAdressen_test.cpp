// The laboratory rules: the number field's jump-or-create, the refusal of
// numbers that could leave the data folder, and the checks before deleting.
#include "patients/LaborAdressen.h"

#include "core/StartupChecks.h"
#include "core/TfrmMain.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Starts with two laboratories: the home laboratory, whose number is empty, and number 3. The
// tests count on exactly these two, and on their order.
class LaborAdressenTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateTable(QStringLiteral("ADRESSEN.DB"));
        // The index on type and number carries the range below and sorts the empty number first.
        // First() is therefore the home laboratory and Last() is laboratory 3.
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
        Adressen.SetRange({LaborAdressTyp}, {LaborAdressTyp});
        // Has to be set before the rows are appended: the loop gives just number and name, so the
        // type that keeps a row inside the range comes from LaborNeueZeile.
        Adressen.OnNewRecord = [](TDataSet& D) { LaborNeueZeile(D); };
        for (const auto& [Nummer, Name] : {std::pair{"", "Stammlabor"}, std::pair{"3", "Labor Drei"}}) {
            Adressen.Append();
            Adressen.FieldByName("Nummer").SetAsString(QString::fromLatin1(Nummer));
            Adressen.FieldByName("Name").SetAsString(QString::fromLatin1(Name));
            Adressen.Post();
        }
        // A second table object on the same file, named here but not opened. A number can be
        // looked up through it without moving the row that Adressen is editing.
        Suchen.SetDatabaseName(QStringLiteral("Daruze"));
        Suchen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    }
    void TearDown() override
    {
        // The table is a member and lives on until the fixture is destroyed, which is after
        // TearDown. It is closed by hand before the base class cleans up.
        Adressen.Close();
        PatientFixture::TearDown();
    }
    int Labore() { return Adressen.RecordCount(); }
    TTable Adressen{&Session}, Suchen{&Session};
};

TEST_F(LaborAdressenTest, AnExistingNumberShowsThatLaboratoryAndDiscardsTheChangeTypedBefore)
{
    Adressen.First();
    Adressen.Edit();
    Adressen.FieldByName("Name").SetAsString(QStringLiteral("Getippt"));
    // No copy function is passed, since an existing number creates nothing that would need a
    // catalogue.
    EXPECT_EQ(LaborNummerVerlassen(Adressen, Suchen, "3", nullptr), TLaborNummerErgebnis::Gefunden);
    EXPECT_EQ(Adressen.FieldByName("Name").AsString(), QStringLiteral("Labor Drei"));
    // Moving to another row normally posts a pending edit, so the count shows that the edit was
    // cancelled first.
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Getippt")), 0);
    ExpectNothingAsked();
}

TEST_F(LaborAdressenTest, AnsweringNoLeavesNoNewRow)
{
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"));
    // The callback stands for copying the catalogue and fails the test if it is called, because a
    // declined laboratory must not get one.
    EXPECT_EQ(LaborNummerVerlassen(Adressen, Suchen, "7", [] { ADD_FAILURE() << "kopiert"; }),
              TLaborNummerErgebnis::Abgelehnt);
    EXPECT_EQ(Labore(), 2);
}

TEST_F(LaborAdressenTest, ANewLaboratoryIsStoredWithItsDefaultsBeforeItsCatalogueIsCopied)
{
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"));
    bool Kopiert = false;
    // The check runs inside the callback, at the moment of copying: the row with number 7 must
    // already be posted then, not just pending in the edit buffer.
    EXPECT_EQ(LaborNummerVerlassen(Adressen, Suchen, "7", [&] {
        Kopiert = true;
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Nummer", QStringLiteral("7")), 1);
    }), TLaborNummerErgebnis::Angelegt);
    EXPECT_TRUE(Kopiert);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Die Daten aus dem Stammlabor werden\rin das neu angelegte Labor kopiert.")));
    // The row is stored but open for editing again, so the user can go on filling in the new
    // laboratory.
    EXPECT_EQ(Adressen.State(), dsEdit);
    // The defaults are written out as numbers and not through LaborAdressTyp, so a changed
    // constant is noticed here too.
    EXPECT_EQ(Adressen.FieldByName("Typ").AsInteger(), 19);
    EXPECT_EQ(Adressen.FieldByName("Land").AsInteger(), 1);
    EXPECT_EQ(Adressen.FieldByName("MwstSatz").AsInteger(), 1);
}

TEST_F(LaborAdressenTest, NumbersThatCouldLeaveTheDataFolderAreRefusedWhenTyped)
{
    // The number becomes part of a folder name below the data folder, as in Labor3, so parent
    // steps and separators of either kind have to be refused.
    for (const char* Nummer : {"..", "a/b", "\\x", "../.."}) {
        SCOPED_TRACE(Nummer);
        EXPECT_EQ(LaborNummerVerlassen(Adressen, Suchen, QString::fromLatin1(Nummer), [] { ADD_FAILURE() << "kopiert"; }),
                  TLaborNummerErgebnis::Ungueltig);
    }
    // One message for each of the four numbers, and no question about a new record in between.
    EXPECT_EQ(MsgTexts().size(), 4);
    EXPECT_TRUE(MsgTexts().value(0).startsWith(QStringLiteral("Die Labornummer >..< ist ungültig.")));
    EXPECT_EQ(Labore(), 2);
}

TEST_F(LaborAdressenTest, TheHomeAndTheActiveLaboratoryAreNeverDeletedAndNoDeletesNothing)
{
    const QString Daten = Tree.DataDir();
    // Gives laboratory 3 a folder with a file in it, so that a deletion made too early can be
    // seen.
    ASSERT_TRUE(QDir().mkpath(Daten + "/Labor3"));
    QFile Datei(Daten + "/Labor3/ARTIKEL.DB");
    ASSERT_TRUE(Datei.open(QIODevice::WriteOnly));
    Datei.close();
    // Antwort is null where the refusal has to come before any question; in the third case the
    // user declines.
    struct Fall { const char* Nummer; const char* Aktiv; const char* Antwort; const char* Text; };
    // The checks run in this order: the home laboratory, then the active one, then the question.
    // Laboratory 3 is refused while 3 is active, and is asked about once the active number is
    // empty.
    for (const Fall& F : {Fall{"", "3", nullptr, "Das Stammlabor kann nicht gelöscht werden !"},
                          Fall{"3", "3", nullptr, "Das aktive Labor kann nicht gelöscht werden !\rBitte ändern Sie das aktive Labor."},
                          Fall{"3", "", "No", "OK. Ich habe nichts gelöscht !"}}) {
        SCOPED_TRACE(F.Text);
        if (F.Antwort)
            ExpectQuestion(QString::fromLatin1(F.Antwort), QStringLiteral("Alle zu diesem Fremdlabor gehörenden Daten löschen ?"));
        try {
            // Refusal is an exception, for the user's No as well, so that the deletion in progress
            // is broken off. A normal return means the row may go.
            LaborVorDemLoeschen(QString::fromLatin1(F.Nummer), QString::fromLatin1(F.Aktiv));
            ADD_FAILURE() << "nicht abgelehnt";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(QString::fromUtf8(E.what()), QString::fromUtf8(F.Text));
        }
        EXPECT_TRUE(QFile::exists(Daten + "/Labor3/ARTIKEL.DB"));
    }
    ExpectBeep(TBeepKind::Warning);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Fremdlabor"));
    LaborVorDemLoeschen(QStringLiteral("3"), QString());
    // Agreeing removes nothing yet. The folder goes in a second step, LaborNachDemLoeschen, so
    // that a row whose deletion fails still has its data.
    EXPECT_TRUE(QFile::exists(Daten + "/Labor3/ARTIKEL.DB"));
    LaborNachDemLoeschen(Daten, QStringLiteral("3"));
    EXPECT_FALSE(QDir(Daten + "/Labor3").exists());
}

}  // namespace

namespace {

TEST_F(LaborAdressenTest, ACatalogueCopyThatFailsSaysSoOnceAndNoListCopiesNothing)
{
    // The list is global and shared with other tests, so its value is kept and put back at the
    // end.
    const std::optional<QStringList> Vorher = CatalogTables;
    // An empty optional means that no list is known: nothing is copied, and not even the folder is
    // made.
    CatalogTables.reset();
    LaborKatalogAnlegen(Db, QStringLiteral("7"));
    EXPECT_FALSE(QDir(Tree.DataDir() + "/Labor7").exists());
    // A file where the laboratory's folder belongs: the folder cannot be made.
    CatalogTables = QStringList{QStringLiteral("PATIENT")};
    QFile Sperre(Tree.DataDir() + "/Labor7");
    ASSERT_TRUE(Sperre.open(QIODevice::WriteOnly));
    Sperre.close();
    LaborKatalogAnlegen(Db, QStringLiteral("7"));
    // Messages of both calls are collected, so a single text also proves that the first call,
    // without a list, said nothing.
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Es konnten nicht alle Daten kopiert werden !")});
    CatalogTables = Vorher;
}

}  // namespace

namespace {

// Yes used to drop what was typed and hand the maintenance the stored
// e-mail; the typed laboratory is stored and handed over now.
TEST_F(LaborAdressenTest, DatenpflegeStoresTheTypedLaboratoryAndFillsTheHostsRequestWithIt)
{
    // Last() is laboratory 3. An old mail value is posted first, so that the request at the end
    // shows whether it got the stored or the typed one.
    Adressen.Last();
    Adressen.Edit();
    Adressen.FieldByName("Mail").SetAsString(QStringLiteral("alt@labor.de"));
    Adressen.Post();
    // This second edit is left unposted on purpose; it is the typed work that the request has to
    // pick up.
    Adressen.Edit();
    Adressen.FieldByName("Name").SetAsString(QStringLiteral("Getippt"));
    Adressen.FieldByName("Mail").SetAsString(QStringLiteral("drei@labor.de"));
    TMaintenanceRequest Anfrage;
    // A file name left from an earlier request. It must be gone after Yes, or the maintenance
    // would start with the wrong file.
    Anfrage.MaintenanceFile = QStringLiteral("alt.dpz");
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("eine Datenpflege durchführen?"));
    // No leaves the request as it was and must also keep the edit open: nothing is typed again
    // before the second call, which still has to find the new name and mail.
    EXPECT_FALSE(LaborDatenpflegeAnfordern(Adressen, Anfrage));
    EXPECT_FALSE(Anfrage.MaintenancePending);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie die Bearbeitung der Laboradressen jetzt beenden\rund"));
    EXPECT_TRUE(LaborDatenpflegeAnfordern(Adressen, Anfrage));
    EXPECT_TRUE(Anfrage.MaintenancePending);
    EXPECT_FALSE(Anfrage.MaintenanceImport);
    EXPECT_EQ(Anfrage.MaintenanceLab, QStringLiteral("3"));
    EXPECT_EQ(Anfrage.MaintenanceLabMail, QStringLiteral("drei@labor.de"));
    EXPECT_TRUE(Anfrage.MaintenanceFile.isEmpty());
    // The typed row was posted, not just copied into the request; the two counts then confirm this
    // from the table.
    EXPECT_EQ(Adressen.State(), dsBrowse);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Getippt")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Mail", QStringLiteral("drei@labor.de")), 1);
}

}  // namespace
