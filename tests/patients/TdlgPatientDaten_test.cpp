// The patient record sheet on a data folder: how it starts, its value lists,
// the documents list and its "Bearbeiten", the picture import and the keys;
// and pictures of the search dialog and the five pages for review.
#include "patients/TdlgPatientDaten.h"

#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/PatientControls.h"
#include "patients/TdlgPatientSuchen.h"
#include "platform/imaging/Graphic.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/EditRoutes.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RealBoxes.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PatientSheetTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateSheetTables();
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        for (const auto& [Typ, Nummer, Name] : {std::tuple{6, "101", "AOK Nord"}, std::tuple{6, "102", "TK"},
                                                 std::tuple{1, "900", "Kunde"}}) {
            Adressen.Append();
            Adressen.FieldByName("Typ").SetAsInteger(Typ);
            Adressen.FieldByName("Nummer").SetAsString(QString::fromLatin1(Nummer));
            Adressen.FieldByName("Name").SetAsString(QString::fromLatin1(Name));
            Adressen.Post();
        }
        AddPatient(QStringLiteral("P1"), QStringLiteral("Albers"), QStringLiteral("Anna"));
        TTable Buchung(&Session);
        OpenTable(Buchung, QStringLiteral("BUCHUNG.DB"));
        Buchung.AppendRecord({1, QVariant(), QStringLiteral("P1"), QVariant(), QStringLiteral("ohne Beleg")});
        Buchung.AppendRecord({2, QVariant(), QStringLiteral("P1")});
        Buchung.Last();
        Buchung.Edit();
        Buchung.FieldByName("BelegReferenz").SetAsInteger(42);
        Buchung.Post();
        TTable Beleg(&Session);
        OpenTable(Beleg, QStringLiteral("BELEG.DB"));
        Beleg.Append();
        Beleg.FieldByName("Referenz").SetAsInteger(42);
        Beleg.FieldByName("BelegSplit").SetAsInteger(0);
        Beleg.FieldByName("Arbeitsart").SetAsString(QStringLiteral("Totalprothese OK"));
        Beleg.FieldByName("AufNummer").SetAsString(QStringLiteral("202600000042"));
        Beleg.FieldByName("BelegDatum").SetAsDateTime(EncodeDate(2026, 3, 5));
        Beleg.Post();
        Sheet = std::make_unique<TdlgPatientDaten>();
    }
    void TearDown() override
    {
        Sheet.reset();
        PatientFixture::TearDown();
    }

    void GoToPatient(const QString& Nummer)
    {
        Sheet->edNummer->setText(Nummer);
        Sheet->edNummerExit();
        ASSERT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), Nummer);
    }

    QString GridText(int Row, int Column)
    {
        return Sheet->grdDokus->model()->index(Row, Column).data().toString();
    }

    std::unique_ptr<TdlgPatientDaten> Sheet;
};

TEST_F(PatientSheetTest, StartsOnANewPatientOnTheFirstPageWithoutCardReader)
{
    EXPECT_EQ(Sheet->windowTitle(), "Patienten Datenblatt");
    const QStringList Pages{"Allgemeine &Daten", "&Anamnese", "Befund &1", "Befund &2", "&Therapie"};
    ASSERT_EQ(Sheet->PageControl1->count(), Pages.size());
    for (int i = 0; i < Pages.size(); ++i)
        EXPECT_EQ(Sheet->PageControl1->tabText(i), Pages[i]);
    EXPECT_EQ(Sheet->PageControl1->currentIndex(), 0);
    EXPECT_EQ(Sheet->tblPatient.State(), dsInsert);
    EXPECT_EQ(Sheet->tblPatient.FieldByName("KasseTyp").AsInteger(), 6);
    EXPECT_EQ(Sheet->lblStatus->text(), "Erfassen");
    EXPECT_FALSE(Sheet->btnDrucken->isEnabled());
    EXPECT_TRUE(Sheet->btnVKarte->isHidden());
    EXPECT_FALSE(Sheet->CtApiLib);
    EXPECT_EQ(Sheet->DokuReferenz, -1);
    EXPECT_EQ(Sheet->BitBtn3->text(), "OK");
    EXPECT_EQ(Sheet->DBNavigator1->Jump, 10);
    EXPECT_EQ(Sheet->luKasse->count(), 2);   // insurers only
    EXPECT_EQ(Sheet->edIntervall->toolTip(), "Recall-Intervall in Monaten");
    EXPECT_EQ(Sheet->luZfarben->toolTip(), "Zahnfarbe eintragen oder mit Alt+PfeilUnten aus Liste wählen");
    ExpectNothingAsked();
}

TEST_F(PatientSheetTest, ValueListsStoreTheirCodes)
{
    struct Case { TDBWertCombo* Combo; const char* Field; int Index; QVariant Stored; const char* Text; };
    const Case Cases[] = {
        {Sheet->edGeschlecht, "Geschlecht", 1, 1, "männlich"},
        {Sheet->cbVersTyp, "VersTyp", 1, 1, "Privat"},
        {Sheet->cbBildTyp, "BildTyp", 3, 3, "Situ-Modelle alter Prothesen"},
        {Sheet->cbStatus, "VersStatus", 1, 3, "Familienangehöriger"},
        {Sheet->cbStatusErg, "VersStatusErg", 6, QStringLiteral("M"), "Diabetes mell. Typ 2 West"},
        {Sheet->cbStatusErg, "VersStatusErg", 13, QStringLiteral("N"), "Diabetes mell. Typ 1 Ost"},
        {Sheet->cbHauttyp, "HautTyp", 1, 1, "dunkel"},
        {Sheet->cbOkklusion, "Okklusion", 1, QStringLiteral("Eckzahn-Prämolaren-Führung"), "Eckzahn-Prämolaren-Führung"},
        {Sheet->luKasse, "Kasse", 1, QStringLiteral("102"), "102  TK"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        C.Combo->Choose(C.Index);
        EXPECT_EQ(Sheet->tblPatient.FieldByName(C.Field).AsString(), C.Stored.toString());
        EXPECT_EQ(C.Combo->itemText(C.Index), QString::fromUtf8(C.Text));
    }
    EXPECT_EQ(Sheet->cbStatusErg->count(), 14);
    EXPECT_EQ(Sheet->cbZahnform->count(), 4);
}

TEST_F(PatientSheetTest, TheDocumentsShowTheVoucherAndBearbeitenClosesWithItsReference)
{
    Sheet->show();
    GoToPatient(QStringLiteral("P1"));
    ASSERT_EQ(Sheet->grdDokus->model()->rowCount(), 2);
    EXPECT_EQ(GridText(1, 0), "Totalprothese OK");
    EXPECT_EQ(GridText(1, 1), "2026-00000042");
    EXPECT_EQ(GridText(1, 2), "05.03.2026");
    EXPECT_EQ(GridText(0, 0), "");

    Sheet->tblBuchungX.First();   // the booking without voucher
    EXPECT_FALSE(Sheet->btnDokusBearb->isEnabled());
    Sheet->grdDokus->OnDblClick(Sheet->grdDokus);
    EXPECT_EQ(Sheet->DokuReferenz, -1);
    EXPECT_EQ(Sheet->result(), 0);

    Sheet->tblBuchungX.Last();
    EXPECT_TRUE(Sheet->btnDokusBearb->isEnabled());
    QTest::mouseClick(Sheet->btnDokusBearb, Qt::LeftButton);
    EXPECT_EQ(Sheet->DokuReferenz, 42);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrOk);
}

TEST_F(PatientSheetTest, AKnownPatientShowsItsPositionAndAllowsPrinting)
{
    GoToPatient(QStringLiteral("P1"));
    EXPECT_EQ(Sheet->lblStatus->text(), "[1:1] Blättern");
    EXPECT_TRUE(Sheet->btnDrucken->isEnabled());
    EXPECT_EQ(Sheet->lblName->text(), "Albers, Anna");
}

const char* const MakeJpegScript = R"(
import sys
from PIL import Image
im = Image.new('RGB', (53, 29))
im.putdata([(x * 4, 200 - y * 5, 60) for y in range(29) for x in range(53)])
im.save(sys.argv[1], 'JPEG', quality=90)
)";

TEST_F(PatientSheetTest, AnImportedJpegEndsInTheBildFieldAtItsSize)
{
    const QString Jpeg = Tree.Path(QStringLiteral("foto.jpg"));
    RunPython(QString::fromLatin1(MakeJpegScript), {Jpeg});
    QString AskedTitle, AskedFilter;
    Sheet->BildDateiWaehlen = [&](const QString& Title, const QString& Filter) {
        AskedTitle = Title;
        AskedFilter = Filter;
        return Jpeg;
    };
    Sheet->edBildDblClick();
    EXPECT_EQ(AskedTitle, "Bild importieren");
    EXPECT_EQ(AskedFilter, "Bilder(*.bmp;*.jpg)|*.bmp;*.jpg");
    const TBitmap Bild = DecodeBlobPicture(Sheet->tblPatient.FieldByName("Bild").Value().toByteArray(), "Bild");
    EXPECT_EQ(Bild.Width(), 53);
    EXPECT_EQ(Bild.Height(), 29);
    ASSERT_NE(Sheet->edBild->pixmap().width(), 0);
    EXPECT_EQ(Sheet->edBild->pixmap().size(), QSize(53, 29));   // unscaled
}

TEST_F(PatientSheetTest, AJpgThatIsNoJpegWarnsAndKeepsThePicture)
{
    const QString Fake = Tree.Path(QStringLiteral("falsch.jpg"));
    WriteFileBytes(Fake, "kein Bild");
    Sheet->tblPatient.FieldByName("Bild").SetValue(QByteArray("vorher"));
    Sheet->BildDateiWaehlen = [&](const QString&, const QString&) { return Fake; };
    Sheet->edBildDblClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{"Die JPG-Datei konnte nicht importiert werden !"});
    EXPECT_EQ(Sheet->tblPatient.FieldByName("Bild").Value().toByteArray(), "vorher");
}

TEST_F(PatientSheetTest, F4StartsANewPatientAndCtrlF4DeletesAfterTheNavigatorsQuestion)
{
    GoToPatient(QStringLiteral("P1"));
    Sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
    QTest::keyClick(Sheet->edName, Qt::Key_F4);
    EXPECT_EQ(Sheet->tblPatient.State(), dsInsert);
    Sheet->tblPatient.Cancel();
    ASSERT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), "P1");
    ExpectQuestion(QStringLiteral("No"));
    QTest::keyClick(Sheet->edName, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(PatientRows(QStringLiteral("P1")), 1);
    ExpectQuestion(QStringLiteral("Yes"));
    QTest::keyClick(Sheet->edName, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(PatientRows(QStringLiteral("P1")), 0);
    QTest::keyClick(Sheet->edName, Qt::Key_Escape);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrCancel);
}

TEST_F(PatientSheetTest, CtrlPageKeysMoveBetweenPatients)
{
    AddPatient(QStringLiteral("P2"), QStringLiteral("Berg"));
    GoToPatient(QStringLiteral("P1"));
    Sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
    QTest::keyClick(Sheet->edName, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), "P2");
    EXPECT_EQ(Sheet->lblName->text(), "Berg");
    QTest::keyClick(Sheet->edName, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), "P1");
    Sheet->hide();
}

// Pictures for a person to look at; nothing is compared.
TEST_F(PatientSheetTest, SavesPicturesOfTheSearchDialogAndTheFivePages)
{
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    GoToPatient(QStringLiteral("P1"));
    Sheet->resize(1000, 680);
    for (int i = 0; i < Sheet->PageControl1->count(); ++i) {
        Sheet->PageControl1->setCurrentIndex(i);
        EXPECT_TRUE(Sheet->grab().save(QStringLiteral("%1/patientendaten_%2.png").arg(Folder).arg(i + 1)));
    }
    TdlgPatientSuchen Suche;
    Suche.Prepare(Patienten, QString());
    EXPECT_TRUE(Suche.grab().save(Folder + QStringLiteral("/patientsuche.png")));
    Suche.tblSuchen->Close();
    std::cout << "Bilder in " << Folder.toStdString() << "\n";
}

}  // namespace

namespace {

TEST_F(PatientSheetTest, ChangingTheLastRecallDateSetsTheNextOneThirtyDaysAMonthLater)
{
    Sheet->edNummer->setText(QStringLiteral("N1"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("anlegen?"));
    Sheet->edNummerExit();
    ASSERT_EQ(Sheet->tblRecall.RecordCount(), 1);
    Sheet->tblRecall.Edit();
    Sheet->tblRecall.FieldByName("LastRecall").SetAsDateTime(EncodeDate(2026, 1, 1));
    Sheet->edtLastChange();
    EXPECT_EQ(Sheet->tblRecall.FieldByName("NextRecall").AsDateTime(), EncodeDate(2026, 6, 30));   // 6 months from DPARAM
    Sheet->tblRecall.FieldByName("LastRecall").Clear();
    Sheet->edtLastChange();   // an empty date is ignored
    EXPECT_EQ(Sheet->tblRecall.FieldByName("NextRecall").AsDateTime(), EncodeDate(2026, 6, 30));
}

// Before, the first recall typed for a known patient was dropped: its new row
// left the patient in browse mode, so "OK" posted nothing. And before the
// recall list was first opened, the parameter row held no interval, so the
// next recall fell on the last one.
TEST_F(PatientSheetTest, TheFirstRecallOfAKnownPatientIsStoredByOKWithTheUsualInterval)
{
    {
        TTable Param(&Session);
        OpenTable(Param, QStringLiteral("DPARAM.DB"));
        Param.First();
        Param.Edit();
        Param.FieldByName("PatRecallIntervall").Clear();
        Param.FieldByName("PatRecallLaufzeit").Clear();
        Param.Post();
    }
    GoToPatient(QStringLiteral("P1"));
    ASSERT_EQ(Sheet->tblRecall.RecordCount(), 0);
    Sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
    QApplication::setActiveWindow(Sheet.get());
    Sheet->edLastRecall->setFocus();
    QTest::keyClicks(Sheet->edLastRecall, QStringLiteral("01.01.2026"));
    QTest::keyClick(Sheet->edLastRecall, Qt::Key_Tab);
    EXPECT_EQ(Sheet->edIntervall->text(), QStringLiteral("6"));
    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrOk);

    TTable Recall(&Session);
    OpenTable(Recall, QStringLiteral("Recall"));
    ASSERT_TRUE(Recall.Locate(QStringLiteral("PatNummer"), QStringLiteral("P1"), 0));
    EXPECT_EQ(Recall.FieldByName("Patient").AsString(), QStringLiteral("Albers, Anna"));
    EXPECT_EQ(Recall.FieldByName("LastRecall").AsDateTime(), EncodeDate(2026, 1, 1));
    EXPECT_EQ(Recall.FieldByName("Intervall").AsInteger(), 6);
    EXPECT_EQ(Recall.FieldByName("Laufzeit").AsInteger(), 48);
    EXPECT_EQ(Recall.FieldByName("NextRecall").AsDateTime(), EncodeDate(2026, 6, 30));
    EXPECT_EQ(Recall.RecordCount(), 1);
}

// Before, "99.99.9999" in "Letzter Termin" ended the program on Tab, and the
// sheet's input went with it; "abc12.x3" could be pasted into "Intervall".
TEST_F(PatientSheetTest, AnImpossibleRecallDateIsNamedAndKeptOnTabAClickAndOK)
{
    Sheet->edNummer->setText(QStringLiteral("N1"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("anlegen?"));
    Sheet->edNummerExit();
    Sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
    QApplication::setActiveWindow(Sheet.get());
    Sheet->edLastRecall->setFocus();
    QTest::keyClicks(Sheet->edLastRecall, QStringLiteral("99.99.9999"));

    const QString Named = QStringLiteral(
        "Ungültiger Wert für das Feld \"Letzter Termin\":\r'99.99.9999' ist kein gültiger Datumswert.");
    const std::pair<const char*, std::function<void()>> Leaves[] = {
        {"Tab", [&] { QTest::keyClick(Sheet->edLastRecall, Qt::Key_Tab); }},
        {"a click on another field", [&] { QTest::mouseClick(Sheet->edKontaktMail, Qt::LeftButton); }},
        {"OK", [&] { QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton); }},
    };
    for (const auto& [Row, Leave] : Leaves) {
        SCOPED_TRACE(Row);
        TestResponder().Reset();
        Leave();
        ASSERT_FALSE(MsgTexts().isEmpty());
        for (const QString& Text : MsgTexts())
            EXPECT_EQ(Text, Named);
        EXPECT_EQ(QApplication::focusWidget(), Sheet->edLastRecall);
        EXPECT_EQ(Sheet->edLastRecall->text(), QStringLiteral("99.99.9999"));
        EXPECT_TRUE(Sheet->isVisible());
    }

    Sheet->edLastRecall->selectAll();
    QTest::keyClicks(Sheet->edLastRecall, QStringLiteral("01.01.2026"));
    QTest::keyClick(Sheet->edLastRecall, Qt::Key_Tab);
    EXPECT_EQ(Sheet->tblRecall.FieldByName("NextRecall").AsDateTime(), EncodeDate(2026, 6, 30));
    Sheet->edIntervall->setFocus();
    Sheet->edIntervall->setCursorPosition(int(Sheet->edIntervall->text().size()));
    EditRoutes::PasteWithKeys(*Sheet->edIntervall, QStringLiteral("abc12.x3"));
    EXPECT_EQ(Sheet->edIntervall->text(), QStringLiteral("6"));
    ExpectBeep(TBeepKind::Plain);

    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrOk);
    TTable Recall(&Session);
    OpenTable(Recall, QStringLiteral("Recall"));
    ASSERT_TRUE(Recall.Locate(QStringLiteral("PatNummer"), QStringLiteral("N1"), 0));
    EXPECT_EQ(Recall.FieldByName("LastRecall").AsDateTime(), EncodeDate(2026, 1, 1));
    EXPECT_EQ(Recall.FieldByName("Intervall").AsInteger(), 6);
    QApplication::clipboard()->clear();
}

// Before, the message about the refused date came twice: "Intervall", where
// Tab was heading, counted as left although it never got the focus, and its
// recomputing of the next recall met the refused date once more. A click on
// "OK" went on to the button after the refusal, and its save met the date
// again. Real boxes here, since only they take the activation and give it back.
TEST_F(PatientSheetTest, AnImpossibleRecallDateBringsOneRealMessagePerLeaving)
{
    Sheet->edNummer->setText(QStringLiteral("N1"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("anlegen?"));
    Sheet->edNummerExit();
    Sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
    Sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Sheet.get()));
    Sheet->edLastRecall->setFocus();
    QTest::keyClicks(Sheet->edLastRecall, QStringLiteral("99.99.9999"));
    const std::pair<const char*, std::function<void()>> Leaves[] = {
        {"Tab", [&] { QTest::keyClick(Sheet->edLastRecall, Qt::Key_Tab); }},
        {"a click on another field", [&] { QTest::mouseClick(Sheet->edKontaktMail, Qt::LeftButton); }},
        {"OK", [&] { QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton); }},
    };
    for (const auto& [Row, Leave] : Leaves) {
        SCOPED_TRACE(Row);
        RealBoxes Boxes;
        Leave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Sheet.get(); }));
        EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral(
                                     "Ungültiger Wert für das Feld \"Letzter Termin\":\n'99.99.9999' ist kein gültiger Datumswert.")});
        EXPECT_EQ(QApplication::focusWidget(), Sheet->edLastRecall);
        EXPECT_EQ(Sheet->edLastRecall->text(), QStringLiteral("99.99.9999"));
        EXPECT_TRUE(Sheet->isVisible());
        EXPECT_NE(Sheet->result(), TdlgPatientDaten::mrOk);
    }
    Sheet->tblRecall.Cancel();
    TTable Recall(&Session);
    OpenTable(Recall, QStringLiteral("Recall"));
    ASSERT_TRUE(Recall.Locate(QStringLiteral("PatNummer"), QStringLiteral("N1"), 0));
    EXPECT_TRUE(Recall.FieldByName("LastRecall").IsNull());
}

TEST_F(PatientSheetTest, LeavingTheShadeAppendsANewOneOnlyWithTheHostsSwitch)
{
    TTable Zfarben(&Session);
    OpenTable(Zfarben, QStringLiteral("ZFARBEN.DB"), QStringLiteral("Farbe"));
    bool Auto = false;
    Sheet->Zfarben = &Zfarben;
    Sheet->ArbFarbeAuto = [&] { return Auto; };
    Sheet->luZfarben->setEditText(QStringLiteral("A3"));
    Sheet->luZfarbenExit();
    EXPECT_EQ(CountRows(QStringLiteral("ZFARBEN.DB"), "Farbe", QStringLiteral("A3")), 0);
    Auto = true;
    Sheet->luZfarbenExit();
    Sheet->luZfarbenExit();
    EXPECT_EQ(CountRows(QStringLiteral("ZFARBEN.DB"), "Farbe", QStringLiteral("A3")), 1);
}

// ---- Typed changes are never dropped unasked

class PatientSheetEditTest : public PatientSheetTest {
protected:
    // The sheet shown and active, on P1 by typing its number as a user does.
    void AufP1()
    {
        Sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
        QApplication::setActiveWindow(Sheet.get());
        Sheet->edNummer->setFocus();
        QTest::keyClicks(Sheet->edNummer, QStringLiteral("P1"));
        QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
        ASSERT_EQ(Sheet->edName->text(), QStringLiteral("Albers"));
    }
    void NameTippen(const QString& Name)
    {
        Sheet->edName->setFocus();
        Sheet->edName->selectAll();
        QTest::keyClicks(Sheet->edName, Name);
    }
    QString GespeicherterName()
    {
        TTable P(&Session);
        OpenTable(P, QStringLiteral("PATIENT.DB"), QStringLiteral("PatNummer"));
        return P.FindKey({QStringLiteral("P1")}) ? P.FieldByName("Name").AsString() : QString();
    }
    // P1 as the fixture stores it, for a case after one that saved.
    void NameZuruecksetzen()
    {
        TTable P(&Session);
        OpenTable(P, QStringLiteral("PATIENT.DB"), QStringLiteral("PatNummer"));
        ASSERT_TRUE(P.FindKey({QStringLiteral("P1")}));
        P.Edit();
        P.FieldByName("Name").SetAsString(QStringLiteral("Albers"));
        P.Post();
    }
    const QString Frage = QStringLiteral("Bearbeitung der Patientendatei abbrechen.\rSollen die Daten noch gespeichert werden ?");
};

// Before, passing through "Nummer" on the way back to a field cancelled what
// had been typed into the patient, even with the number left as it was.
TEST_F(PatientSheetEditTest, PassingThroughTheUnchangedNumberKeepsTheTypedChangeForOk)
{
    AufP1();
    NameTippen(QStringLiteral("Albers-Berg"));
    QTest::keyClick(Sheet->edName, Qt::Key_Tab);
    Sheet->edNummer->setFocus();
    QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
    EXPECT_EQ(Sheet->edName->text(), QStringLiteral("Albers-Berg"));
    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrOk);
    EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers-Berg"));
    ExpectNothingAsked();
}

// Another number typed over a changed patient asks first: Abort stays on the
// patient with its change and its own number, Yes stores the change before
// the sheet moves on.
TEST_F(PatientSheetEditTest, AnotherNumberOverAChangedPatientAsksAndAbortKeepsTheChange)
{
    AddPatient(QStringLiteral("P2"), QStringLiteral("Berg"));
    AufP1();
    NameTippen(QStringLiteral("Albers-Berg"));
    QTest::keyClick(Sheet->edName, Qt::Key_Tab);
    for (const char* Antwort : {"Abort", "Yes"}) {
        SCOPED_TRACE(Antwort);
        Sheet->edNummer->setFocus();
        Sheet->edNummer->selectAll();
        QTest::keyClicks(Sheet->edNummer, QStringLiteral("P2"));
        ExpectQuestion(QString::fromLatin1(Antwort), Frage);
        QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
    }
    EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers-Berg"));
    EXPECT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), QStringLiteral("P2"));
    EXPECT_EQ(PatientRows(QStringLiteral("P1")), 1);
    EXPECT_EQ(PatientRows(QStringLiteral("P2")), 1);
}

// Before, "Abbrechen", Esc and the close box threw a changed patient away
// without a word. Now they ask as the other editors do; a sheet nobody typed
// into closes without a question.
TEST_F(PatientSheetEditTest, ClosingAChangedPatientAsksToSaveDropOrStay)
{
    struct Fall {
        const char* Weg;
        const char* Antwort;
        bool Zu;
        const char* Gespeichert;
    };
    const std::function<void(TdlgPatientDaten&)> Wege[] = {
        [](TdlgPatientDaten& S) { QTest::mouseClick(S.btnAbbrechen, Qt::LeftButton); },
        [](TdlgPatientDaten& S) { QTest::keyClick(S.edName, Qt::Key_Escape); },
        [](TdlgPatientDaten& S) { S.close(); },
    };
    const Fall Faelle[] = {
        {"Abbrechen", "Yes", true, "Albers-Berg"}, {"Esc", "No", true, "Albers"},
        {"close box", "Abort", false, "Albers"},  {"Abbrechen", "Abort", false, "Albers"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::string(F.Weg) + " " + F.Antwort);
        NameZuruecksetzen();
        Sheet = std::make_unique<TdlgPatientDaten>();
        AufP1();
        NameTippen(QStringLiteral("Albers-Berg"));
        ExpectQuestion(QString::fromLatin1(F.Antwort), Frage);
        const int Weg = QByteArray(F.Weg) == "Abbrechen" ? 0 : QByteArray(F.Weg) == "Esc" ? 1 : 2;
        Wege[Weg](*Sheet);
        EXPECT_EQ(Sheet->isVisible(), !F.Zu);
        EXPECT_EQ(GespeicherterName(), QString::fromLatin1(F.Gespeichert));
        if (!F.Zu) {
            EXPECT_EQ(Sheet->edName->text(), QStringLiteral("Albers-Berg"));
            EXPECT_EQ(Sheet->tblPatient.State(), dsEdit);
            Sheet->tblPatient.Cancel();
            Sheet->hide();
        }
    }
    for (int Weg = 0; Weg < 3; ++Weg) {
        SCOPED_TRACE(Weg);
        TestResponder().Reset();
        NameZuruecksetzen();
        Sheet = std::make_unique<TdlgPatientDaten>();
        AufP1();
        Wege[Weg](*Sheet);
        EXPECT_FALSE(Sheet->isVisible());
        ExpectNothingAsked();
    }
}

// Opened for the booking's patient the sheet kept "OK" enabled and turned it
// into "Abbrechen" without a word, so the user believed the booking had a
// new patient. "OK" is disabled there; a correction typed on the sheet is
// asked about when it closes, as on every other way out.
TEST_F(PatientSheetEditTest, ForTheBookingsPatientOkIsDisabledAndACorrectionIsAskedAboutAtTheClose)
{
    Sheet->NurPatientDerBuchung();
    AufP1();
    EXPECT_FALSE(Sheet->BitBtn3->isEnabled());
    NameTippen(QStringLiteral("Albers-Berg"));
    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_TRUE(Sheet->isVisible());
    ExpectNothingAsked();
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    QTest::mouseClick(Sheet->btnAbbrechen, Qt::LeftButton);
    EXPECT_FALSE(Sheet->isVisible());
    EXPECT_NE(Sheet->result(), TdlgPatientDaten::mrOk);
    EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers-Berg"));
}

// Before, a recall value typed on a stored patient went without a word when
// the sheet moved on by Ctrl+PgUp/PgDn or a navigator button: the table's
// move stores a patient only when one of its own fields changed, and gave up
// the patient with the recall row typed into. Now the move stores both.
TEST_F(PatientSheetEditTest, ARecallValueTypedIsStoredWhenTheSheetMovesOn)
{
    AddPatient(QStringLiteral("P2"), QStringLiteral("Berg"));
    {
        TTable Recall(&Session);
        OpenTable(Recall, QStringLiteral("Recall"));
        Recall.Append();
        Recall.FieldByName("PatNummer").SetAsString(QStringLiteral("P1"));
        Recall.FieldByName("Intervall").SetAsInteger(6);
        Recall.FieldByName("Laufzeit").SetAsInteger(48);
        Recall.Post();
    }
    const auto Knopf = [](T_DBNavigator* TdlgPatientDaten::*Leiste, TNavigateBtn B) {
        return [Leiste, B](TdlgPatientDaten& S) { QTest::mouseClick((S.*Leiste)->Buttons(B), Qt::LeftButton); };
    };
    const std::pair<const char*, std::function<void(TdlgPatientDaten&)>> Wege[] = {
        {"Ctrl+PgDn", [](TdlgPatientDaten& S) { QTest::keyClick(S.edLaufzeit, Qt::Key_PageDown, Qt::ControlModifier); }},
        {"Ctrl+PgUp", [](TdlgPatientDaten& S) { QTest::keyClick(S.edLaufzeit, Qt::Key_PageUp, Qt::ControlModifier); }},
        {"erster", Knopf(&TdlgPatientDaten::DBNavigator1, nbFirst)},
        {"nächster", Knopf(&TdlgPatientDaten::DBNavigator2, nbNext)},
        {"letzter", Knopf(&TdlgPatientDaten::DBNavigator2, nbLast)},
        {"einfügen", Knopf(&TdlgPatientDaten::DBNavigator2, nbInsert)},
    };
    int Laufzeit = 30;
    for (const auto& [Name, Weg] : Wege) {
        SCOPED_TRACE(Name);
        TestResponder().Reset();
        Sheet = std::make_unique<TdlgPatientDaten>();
        AufP1();
        ++Laufzeit;
        Sheet->edLaufzeit->setFocus();
        QTest::keyClick(Sheet->edLaufzeit, Qt::Key_End);
        QTest::keyClick(Sheet->edLaufzeit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(Sheet->edLaufzeit, QString::number(Laufzeit));
        Weg(*Sheet);
        ExpectNothingAsked();
        TTable Recall(&Session);
        OpenTable(Recall, QStringLiteral("Recall"));
        QList<int> Gespeichert;
        for (Recall.First(); !Recall.Eof(); Recall.Next())
            if (Recall.FieldByName("PatNummer").AsString() == QStringLiteral("P1"))
                Gespeichert << Recall.FieldByName("Laufzeit").AsInteger();
        EXPECT_EQ(Gespeichert, QList<int>{Laufzeit});
        Sheet->hide();
    }
}

// Before, an e-mail address or mobile number typed into the recall box was
// replaced unseen by the patient's own when the patient was stored. The
// recall box shows them read-only; typed into the patient's address they
// reach the recall row.
TEST_F(PatientSheetEditTest, TheRecallContactIsThePatientsAndTypedThere)
{
    AddPatient(QStringLiteral("P2"), QStringLiteral("Berg"));
    AufP1();
    for (T_DBEdit* E : {Sheet->edKontaktMail, Sheet->edKontaktSMS}) {
        E->setFocus();
        QTest::keyClicks(E, QStringLiteral("0170"));
        EXPECT_EQ(E->text(), QString());
    }
    Sheet->edMail->setFocus();
    QTest::keyClicks(Sheet->edMail, QStringLiteral("kontakt@x.de"));
    Sheet->edMobil->setFocus();
    QTest::keyClicks(Sheet->edMobil, QStringLiteral("0170 123"));
    QTest::mouseClick(Sheet->DBNavigator2->Buttons(nbLast), Qt::LeftButton);
    ExpectNothingAsked();
    TTable Recall(&Session);
    OpenTable(Recall, QStringLiteral("Recall"));
    ASSERT_TRUE(Recall.Locate(QStringLiteral("PatNummer"), QStringLiteral("P1"), 0));
    EXPECT_EQ(Recall.FieldByName("KontaktMail").AsString(), QStringLiteral("kontakt@x.de"));
    EXPECT_EQ(Recall.FieldByName("KontaktSMS").AsString(), QStringLiteral("0170 123"));
}

}  // namespace

namespace {

// A new patient typed after F4 without a number went without a word on "OK"
// and on the next F4, and a move or "Ja" stored it without a number. Each
// way now names the missing number and waits for it in the number edit; the
// number typed there then makes it a patient.
TEST_F(PatientSheetEditTest, ANewPatientWithoutNumberIsKeptUntilItGetsOne)
{
    const struct {
        const char* Name;
        const char* Antwort;   // the close question's answer, where one comes
        std::function<void(TdlgPatientDaten&)> Weg;
    } Wege[] = {
        {"OK", nullptr, [](TdlgPatientDaten& S) { QTest::mouseClick(S.BitBtn3, Qt::LeftButton); }},
        {"F4", nullptr, [](TdlgPatientDaten& S) { QTest::keyClick(S.edName, Qt::Key_F4); }},
        {"Ctrl+PgDn", nullptr, [](TdlgPatientDaten& S) { QTest::keyClick(S.edName, Qt::Key_PageDown, Qt::ControlModifier); }},
        {"Abbrechen, Ja", "Yes", [](TdlgPatientDaten& S) { QTest::mouseClick(S.btnAbbrechen, Qt::LeftButton); }},
        {"Esc, Ja", "Yes", [](TdlgPatientDaten& S) { QTest::keyClick(S.edName, Qt::Key_Escape); }},
    };
    int Nr = 0;
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Name);
        TestResponder().Reset();
        Sheet = std::make_unique<TdlgPatientDaten>();
        AufP1();
        QTest::keyClick(Sheet->edName, Qt::Key_F4);
        ASSERT_EQ(Sheet->tblPatient.State(), dsInsert);
        NameTippen(QStringLiteral("Neu"));
        if (W.Antwort)
            ExpectQuestion(QString::fromLatin1(W.Antwort), Frage);
        W.Weg(*Sheet);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts().filter(QStringLiteral("Der neue Patient hat noch keine Patienten-Nummer.")).size(), 1);
        EXPECT_TRUE(Sheet->isVisible());
        EXPECT_EQ(Sheet->tblPatient.State(), dsInsert);
        EXPECT_EQ(Sheet->edName->text(), QStringLiteral("Neu"));
        EXPECT_EQ(QApplication::focusWidget(), Sheet->edNummer);
        EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), "Name", QStringLiteral("Neu")), Nr) << "only the earlier cases' patients";
        TestResponder().Reset();

        const QString Nummer = QStringLiteral("N%1").arg(++Nr);
        QTest::keyClicks(Sheet->edNummer, Nummer);
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in der Patientendatei anlegen?"));
        QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
        TTable P(&Session);
        OpenTable(P, QStringLiteral("PATIENT.DB"), QStringLiteral("PatNummer"));
        ASSERT_TRUE(P.FindKey({Nummer}));
        EXPECT_EQ(P.FieldByName("Name").AsString(), QStringLiteral("Neu"));
        P.Close();
        Sheet->tblPatient.Cancel();
        Sheet->hide();
    }
    EXPECT_EQ(PatientRows(QString()), 0);
}

}  // namespace

namespace {

class NewPatientSheetTest : public PatientSheetEditTest {
protected:
    // The sheet as the plan opens it: a new row, the focus in "Nummer".
    void Zeigen()
    {
        Sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Sheet.get()));
        QApplication::setActiveWindow(Sheet.get());
        Sheet->edNummer->setFocus();
        ASSERT_EQ(Sheet->tblPatient.State(), dsInsert);
    }
    // Tab out of the empty number, as most users start a new patient, and
    // type a name.
    void OhneNummerTippen()
    {
        Zeigen();
        QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
        NameTippen(QStringLiteral("Neumann"));
        QTest::keyClick(Sheet->edName, Qt::Key_Tab);
    }
    void ErwarteNeuenPatienten()
    {
        EXPECT_EQ(Sheet->tblPatient.State(), dsInsert);
        EXPECT_EQ(Sheet->edName->text(), QStringLiteral("Neumann"));
        EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers"));
        EXPECT_EQ(PatientRows(QString()), 0);
        EXPECT_EQ(CountRows(QStringLiteral("RECALL.DB"), "PatNummer", QString()), 0);
        EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), "Name", QStringLiteral("Neumann")), 0);
    }
    const QString OhneNummer = QStringLiteral("Der neue Patient hat noch keine Patienten-Nummer.");
};

// Before, passing through the empty number gave the new row up: the table
// fell back to the first patient, the name typed next changed that patient
// and "OK" stored it over him. The sheet now stays on the new row, "OK"
// names the missing number, and the number typed then makes it a patient.
TEST_F(NewPatientSheetTest, PassingTheEmptyNumberKeepsTheNewRowUntilItGetsItsNumber)
{
    OhneNummerTippen();
    EXPECT_EQ(Sheet->lblStatus->text(), QStringLiteral("Erfassen"));
    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_TRUE(Sheet->isVisible());
    EXPECT_EQ(MsgTexts().filter(OhneNummer).size(), 1);
    ErwarteNeuenPatienten();
    EXPECT_EQ(QApplication::focusWidget(), Sheet->edNummer);

    QTest::keyClicks(Sheet->edNummer, QStringLiteral("N1"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in der Patientendatei anlegen?"));
    QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
    QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Sheet->result(), TdlgPatientDaten::mrOk);
    EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), "Name", QStringLiteral("Neumann")), 1);
    EXPECT_EQ(PatientRows(QStringLiteral("N1")), 1);
    EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers"));
}

// "Nein" to a new number keeps the new row and what was typed into it; on
// an untouched sheet the row stays new and unchanged, so closing asks nothing.
TEST_F(NewPatientSheetTest, NoToANewNumberKeepsTheNewRow)
{
    OhneNummerTippen();
    Sheet->edNummer->setFocus();
    QTest::keyClicks(Sheet->edNummer, QStringLiteral("N7"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("anlegen?"));
    QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
    ErwarteNeuenPatienten();
    EXPECT_EQ(Sheet->edNummer->text(), QString());
    Sheet->tblPatient.Cancel();
    Sheet->hide();

    TestResponder().Reset();
    Sheet = std::make_unique<TdlgPatientDaten>();
    Zeigen();
    QTest::keyClicks(Sheet->edNummer, QStringLiteral("N7"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("anlegen?"));
    QTest::keyClick(Sheet->edNummer, Qt::Key_Tab);
    EXPECT_EQ(Sheet->tblPatient.State(), dsInsert);
    EXPECT_EQ(Sheet->edName->text(), QString());
    QTest::keyClick(Sheet->edName, Qt::Key_Escape);
    EXPECT_FALSE(Sheet->isVisible());
    EXPECT_EQ(PatientRows(QStringLiteral("N7")), 0);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Neuen Datensatz in der Patientendatei anlegen?")});
}

// Before, the navigators' save, next and last stored a typed new patient
// without a number, and a recall row with an empty number beside it.
TEST_F(NewPatientSheetTest, TheNavigatorsStoreNoPatientWithoutNumber)
{
    for (const TNavigateBtn Knopf : {nbPost, nbNext, nbLast, nbFF}) {
        SCOPED_TRACE(int(Knopf));
        TestResponder().Reset();
        Sheet = std::make_unique<TdlgPatientDaten>();
        OhneNummerTippen();
        QTest::mouseClick(Sheet->DBNavigator2->Buttons(Knopf), Qt::LeftButton);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts().filter(OhneNummer).size(), 1);
        ErwarteNeuenPatienten();
        EXPECT_EQ(QApplication::focusWidget(), Sheet->edNummer);
        Sheet->tblPatient.Cancel();
        Sheet->hide();
    }
}

// Choosing a stored patient, by the search behind the number's button or by
// typing its number, while a new patient is typed: the sheet asks first.
// Before, the search dropped the new patient without a word. "Abbrechen"
// and "Ja" (the new patient has no number to be stored under) keep it,
// "Nein" moves to the chosen patient; untyped, the new row goes unasked.
TEST_F(NewPatientSheetTest, ChoosingAStoredPatientOverATypedNewOneAsksFirst)
{
    const std::function<void(TdlgPatientDaten&)> Wege[] = {
        [](TdlgPatientDaten& S) {
            QTimer::singleShot(0, &S, [] {
                if (dlgPatientSuchen)
                    QTest::keyClick(dlgPatientSuchen->SearchED, Qt::Key_Return);
            });
            QTest::mouseClick(S.edNummer->Button(), Qt::LeftButton);
        },
        [](TdlgPatientDaten& S) {
            S.edNummer->setFocus();
            QTest::keyClicks(S.edNummer, QStringLiteral("P1"));
            QTest::keyClick(S.edNummer, Qt::Key_Tab);
        },
    };
    for (int Weg = 0; Weg < 2; ++Weg) {
        const char* const Antworten[] = {"Abort", "Yes", "No", nullptr};
        for (const char* Antwort : Antworten) {
            SCOPED_TRACE(std::to_string(Weg) + " " + (Antwort ? Antwort : "untyped"));
            TestResponder().Reset();
            Sheet = std::make_unique<TdlgPatientDaten>();
            if (Antwort) {
                OhneNummerTippen();
                ExpectQuestion(QString::fromLatin1(Antwort), Frage);
            } else {
                Zeigen();
            }
            Wege[Weg](*Sheet);
            if (Antwort && QByteArray(Antwort) != "No") {
                ErwarteNeuenPatienten();
                EXPECT_EQ(MsgTexts().filter(OhneNummer).size(), QByteArray(Antwort) == "Yes" ? 1 : 0);
                Sheet->tblPatient.Cancel();
            } else {
                EXPECT_EQ(Sheet->tblPatient.State(), dsBrowse);
                EXPECT_EQ(Sheet->edName->text(), QStringLiteral("Albers"));
                EXPECT_EQ(Sheet->tblPatient.FieldByName("PatNummer").AsString(), QStringLiteral("P1"));
                if (!Antwort)
                    ExpectNothingAsked();
            }
            EXPECT_EQ(GespeicherterName(), QStringLiteral("Albers"));
            Sheet->hide();
        }
    }
}

}  // namespace
