// The laboratory window on a data folder: how it opens in both modes, the
// keys, the refusals when deleting, the close question, the picture edit with
// an editor stand-in, and "&DATENPFLEGE".
#include "patients/TLaborFrm.h"

#include "core/StartupChecks.h"
#include "core/TSettings.h"
#include "core/TdlgSuchen.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/LaborAdressen.h"
#include "patients/PatientControls.h"
#include "platform/help/HelpService.h"
#include "platform/os/Process.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/HeldRow.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RealBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The picture program: saves a new picture over the copy it was handed.
class EditorStub : public TShellOpener {
public:
    EditorStub() { SetShellOpenerForTests(this); }
    ~EditorStub() override { SetShellOpenerForTests(nullptr); }
    TProcessResult Open(const QString& Target) override
    {
        Geoeffnet = Target;
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
    QString Geoeffnet;
};

class LaborFrmTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        ResetSettings();
        Settings.DatenPfad = Tree.DataDir();
        for (const char* T : {"ADRESSEN.DB", "ANREDEN.DB", "LAENDER.DB"})
            CreateTable(QString::fromLatin1(T));
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        for (const auto& [Nummer, Name] : {std::pair{"", "Stammlabor"}, std::pair{"3", "Labor Drei"}, std::pair{"5", "Labor Fünf"}}) {
            Adressen.Append();
            Adressen.FieldByName("Typ").SetAsInteger(LaborAdressTyp);
            Adressen.FieldByName("Nummer").SetAsString(QString::fromLatin1(Nummer));
            Adressen.FieldByName("Name").SetAsString(QString::fromUtf8(Name));
            Adressen.FieldByName("Mail").SetAsString(QStringLiteral("l%1@x.de").arg(QString::fromLatin1(Nummer)));
            Adressen.Post();
        }
    }
    void TearDown() override
    {
        Frm.reset();
        PatientFixture::TearDown();
    }
    void Oeffnen(const QString& Aktiv = QStringLiteral("3"))
    {
        Frm = std::make_unique<TLaborFrm>();
        Frm->AktivesLabor = [Aktiv] { return Aktiv; };
        Frm->Anfrage = &Anfrage;
        // The creation ran with the plan screen's laboratory (none here): go to the test's.
        Frm->tblAdressen.FindKey({LaborAdressTyp, Aktiv});
    }
    QString Nummer() { return Frm->tblAdressen.FieldByName("Nummer").AsString(); }
    TMaintenanceRequest Anfrage;
    std::unique_ptr<TLaborFrm> Frm;
};

TEST_F(LaborFrmTest, OpensOnTheLaboratoriesWithTheirStatusLabel)
{
    Oeffnen();
    EXPECT_EQ(Frm->windowTitle(), QStringLiteral("Laboradressen bearbeiten"));
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 3);
    EXPECT_EQ(Nummer(), QStringLiteral("3"));
    EXPECT_EQ(Frm->lblStatus->text(), QStringLiteral("[2:3] Blättern"));
    // The hint's short part is the tooltip, its long part the status tip.
    EXPECT_EQ(Frm->lblStatus->toolTip(), QStringLiteral("Datei-Status"));
    EXPECT_EQ(Frm->lblStatus->statusTip(), QStringLiteral("[Datensatz-Nr. : von Gesamt] Status"));
    EXPECT_TRUE(Frm->edNummer->isEnabled());
}

// Before, the window closed without a word whenever the number was empty,
// which the home laboratory's always is: an address typed and a logo
// imported for it were gone. Now it asks as for any other laboratory.
TEST_F(LaborFrmTest, WithTheModeOffTheHomeLaboratorysTypedAddressAndPictureAreAskedAbout)
{
    Settings.MehrLaborModus = false;
    const QString Datei = Tree.Root() + "/logo.bmp";
    QFile Logo(Datei);
    ASSERT_TRUE(Logo.open(QIODevice::WriteOnly));
    Logo.write("BM logo");
    Logo.close();
    for (const char* Antwort : {"Abort", "Yes"}) {
        SCOPED_TRACE(Antwort);
        if (QByteArray(Antwort) == "Abort") {
            Frm = std::make_unique<TLaborFrm>();
            Frm->BildDateiWaehlen = [&](const QString&, const QString&, const QString&) { return Datei; };
            EXPECT_FALSE(Frm->edNummer->isEnabled());
            EXPECT_EQ(Nummer(), QString());
            Frm->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
            QApplication::setActiveWindow(Frm.get());
            Frm->edOrt->setFocus();
            QTest::keyClicks(Frm->edOrt, QStringLiteral("Hamburg"));
            QTest::mouseClick(Frm->btnLogoImportieren, Qt::LeftButton);
        }
        ExpectQuestion(QString::fromLatin1(Antwort),
                       QStringLiteral("Bearbeitung der Laboradressen-Datei abbrechen.\rSollen die Daten noch gespeichert werden ?"));
        QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton);
    }
    EXPECT_FALSE(Frm->isVisible());
    TTable Adressen(&Session);
    OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    ASSERT_TRUE(Adressen.FindKey({LaborAdressTyp, QString()}));
    EXPECT_EQ(Adressen.FieldByName("Ort").AsString(), QStringLiteral("Hamburg"));
    EXPECT_EQ(Adressen.FieldByName("Logo").Value().toByteArray(), QByteArray("BM logo"));
}

TEST_F(LaborFrmTest, F4DuringAnInsertDropsTheNewRowAndStartsAnother)
{
    Oeffnen();
    Frm->show();
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Typ").AsInteger(), 19);
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
    Frm->tblAdressen.Cancel();
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 3);
    Frm->hide();
}

// A new laboratory as most users fill it: F4, Tab past the empty number,
// the name first. Before, the empty number gave the new row up, the window
// fell back to "Labor Drei" and the name typed next renamed it; the next F4
// cancelled whatever was typed into a new row. The row now stays new, F4
// and the navigator name the missing number and keep it, a stored
// laboratory's number typed over it asks first, and the number typed then
// stores the laboratory as typed.
TEST_F(LaborFrmTest, ANewLaboratoryStaysNewUntilItGetsItsNumber)
{
    const QString OhneNummer = QStringLiteral("Das neue Labor hat noch keine Nummer.");
    Oeffnen();
    Frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
    QApplication::setActiveWindow(Frm.get());
    Frm->edName->setFocus();
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    ASSERT_EQ(Frm->tblAdressen.State(), dsInsert);
    ASSERT_EQ(QApplication::focusWidget(), Frm->edNummer);
    QTest::keyClick(Frm->edNummer, Qt::Key_Tab);
    Frm->edName->setFocus();
    QTest::keyClicks(Frm->edName, QStringLiteral("Labor Neu"));
    QTest::keyClick(Frm->edName, Qt::Key_Tab);
    const auto ErwarteNeueZeile = [&] {
        EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
        EXPECT_EQ(Frm->edName->text(), QStringLiteral("Labor Neu"));
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Labor Drei")), 1);
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Labor Neu")), 0);
    };
    ErwarteNeueZeile();

    const struct {
        const char* Weg;
        const char* Antwort;   // the close question's, where one comes
        std::function<void()> Tun;
    } Wege[] = {
        {"F4", nullptr, [&] { QTest::keyClick(Frm->edStrasse, Qt::Key_F4); }},
        {"next", nullptr, [&] { QTest::mouseClick(Frm->DBNavigator2->Buttons(nbNext), Qt::LeftButton); }},
        {"post", nullptr, [&] { QTest::mouseClick(Frm->DBNavigator2->Buttons(nbPost), Qt::LeftButton); }},
        {"Abbrechen, Ja", "Yes", [&] { QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton); }},
        {"Abbrechen, Abbrechen", "Abort", [&] { QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton); }},
    };
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Weg);
        TestResponder().Reset();
        Frm->edStrasse->setFocus();
        if (W.Antwort)
            ExpectQuestion(QString::fromLatin1(W.Antwort), QStringLiteral("Sollen die Daten noch gespeichert werden ?"));
        W.Tun();
        EXPECT_TRUE(Frm->isVisible());
        EXPECT_EQ(MsgTexts().filter(OhneNummer).size(), QByteArray(W.Weg) == "Abbrechen, Abbrechen" ? 0 : 1);
        ErwarteNeueZeile();
    }
    for (const char* Antwort : {"Abort", "Yes"}) {
        SCOPED_TRACE(Antwort);
        TestResponder().Reset();
        Frm->edNummer->setFocus();
        QTest::keyClicks(Frm->edNummer, QStringLiteral("3"));
        ExpectQuestion(QString::fromLatin1(Antwort), QStringLiteral("Sollen die Daten noch gespeichert werden ?"));
        QTest::keyClick(Frm->edNummer, Qt::Key_Tab);
        ErwarteNeueZeile();
        EXPECT_EQ(QApplication::focusWidget(), Frm->edNummer);
        Frm->edNummer->clear();
    }

    TestResponder().Reset();
    QTest::keyClicks(Frm->edNummer, QStringLiteral("7"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"));
    QTest::keyClick(Frm->edNummer, Qt::Key_Tab);
    TTable Adressen(&Session);
    OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    ASSERT_TRUE(Adressen.FindKey({LaborAdressTyp, QStringLiteral("7")}));
    EXPECT_EQ(Adressen.FieldByName("Name").AsString(), QStringLiteral("Labor Neu"));
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Labor Drei")), 1);
    Frm->tblAdressen.Cancel();
    Frm->hide();
}

// The search (F3) chose a laboratory over a new one being typed and dropped
// what was typed without a word. It now asks first: "Abbrechen" stays on
// the new row, "Nein" drops it for the chosen laboratory.
TEST_F(LaborFrmTest, ChoosingALaboratoryInTheSearchOverATypedNewOneAsksFirst)
{
    Oeffnen();
    Frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
    QApplication::setActiveWindow(Frm.get());
    Frm->edName->setFocus();
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    Frm->edName->setFocus();
    QTest::keyClicks(Frm->edName, QStringLiteral("Labor Neu"));
    QTest::keyClick(Frm->edName, Qt::Key_Tab);
    for (const char* Antwort : {"Abort", "No"}) {
        SCOPED_TRACE(Antwort);
        QTimer::singleShot(0, Frm.get(), [] {
            if (auto* Suche = dynamic_cast<TdlgSuchen*>(QApplication::activeModalWidget()))
                QTest::keyClick(Suche->SearchED, Qt::Key_Return);
        });
        ExpectQuestion(QString::fromLatin1(Antwort), QStringLiteral("Sollen die Daten noch gespeichert werden ?"));
        QTest::keyClick(Frm->edStrasse, Qt::Key_F3);
        if (QByteArray(Antwort) == "Abort") {
            EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
            EXPECT_EQ(Frm->edName->text(), QStringLiteral("Labor Neu"));
        }
    }
    EXPECT_EQ(MsgTexts().size(), 2);
    EXPECT_EQ(Frm->tblAdressen.State(), dsBrowse);
    EXPECT_EQ(Nummer(), QStringLiteral("3"));
    EXPECT_EQ(Frm->edName->text(), QStringLiteral("Labor Drei"));
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Labor Neu")), 0);
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 3);
    Frm->hide();
}

// Without the multi-laboratory mode the window edits the laboratories there
// are. Before, F4 inserted a row whose number field stayed disabled, and
// what was typed into it went at the close without a word.
TEST_F(LaborFrmTest, WithTheModeOffF4StoresTheChangeAndStartsNoRowWithoutNumber)
{
    Settings.MehrLaborModus = false;
    Frm = std::make_unique<TLaborFrm>();
    Frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
    QApplication::setActiveWindow(Frm.get());
    Frm->edOrt->setFocus();
    QTest::keyClicks(Frm->edOrt, QStringLiteral("Hamburg"));
    QTest::keyClick(Frm->edOrt, Qt::Key_Tab);
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    EXPECT_EQ(Frm->tblAdressen.State(), dsBrowse);
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 3);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Ort", QStringLiteral("Hamburg")), 1);
    QTest::keyClick(Frm->edName, Qt::Key_Escape);
    EXPECT_FALSE(Frm->isVisible());
    ExpectNothingAsked();
}

TEST_F(LaborFrmTest, CtrlF4RefusesTheHomeAndTheActiveLaboratoryWithTheirTexts)
{
    Oeffnen(QStringLiteral("3"));
    Frm->show();
    Frm->tblAdressen.First();
    QTest::keyClick(Frm->edName, Qt::Key_F4, Qt::ControlModifier);
    Frm->tblAdressen.FindKey({LaborAdressTyp, QStringLiteral("3")});
    QTest::keyClick(Frm->edName, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(MsgTexts(), (QStringList{"Das Stammlabor kann nicht gelöscht werden !",
                                       "Das aktive Labor kann nicht gelöscht werden !\rBitte ändern Sie das aktive Labor."}));
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 3);
    Frm->hide();
}

TEST_F(LaborFrmTest, TheCloseQuestionPostsDropsOrKeepsTheWindowOpenWithTheChange)
{
    struct Fall { const char* Antwort; const char* Name; bool Zu; };
    for (const Fall& F : {Fall{"Abort", "Labor Drei", false}, Fall{"No", "Labor Drei", true}, Fall{"Yes", "Geändert", true}}) {
        SCOPED_TRACE(F.Antwort);
        Oeffnen();
        Frm->show();
        Frm->tblAdressen.Edit();
        Frm->tblAdressen.FieldByName("Name").SetAsString(QStringLiteral("Geändert"));
        ExpectQuestion(QString::fromLatin1(F.Antwort),
                       QStringLiteral("Bearbeitung der Laboradressen-Datei abbrechen.\rSollen die Daten noch gespeichert werden ?"));
        Frm->done(TLaborFrm::mrCancel);
        EXPECT_EQ(Frm->isVisible(), !F.Zu);
        // Staying keeps what was typed; the other answers leave the row stored or as it was.
        EXPECT_EQ(Frm->tblAdressen.State(), F.Zu ? dsBrowse : dsEdit);
        EXPECT_EQ(Frm->tblAdressen.FieldByName("Name").AsString(), F.Zu ? QString::fromUtf8(F.Name) : QStringLiteral("Geändert"));
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QString::fromUtf8(F.Name)), 1);
        Frm.reset();
    }
}

// Before, the laboratory's catalogue folder was removed before its row was
// deleted: a delete that then failed (the row held at another station) left
// a laboratory without its catalogue. The folder now goes only with the row.
TEST_F(LaborFrmTest, ALaboratoryWhoseRowCannotBeDeletedKeepsItsCatalogueFolder)
{
    const QString Ordner = Tree.DataDir() + "/Labor5";
    ASSERT_TRUE(QDir().mkpath(Ordner));
    QFile Datei(Ordner + "/ARTIKEL.DB");
    ASSERT_TRUE(Datei.open(QIODevice::WriteOnly));
    Datei.close();
    Oeffnen(QStringLiteral("3"));
    Frm->show();
    ASSERT_TRUE(Frm->tblAdressen.FindKey({LaborAdressTyp, QStringLiteral("5")}));
    {
        HeldRow AndereStation;
        ASSERT_TRUE(AndereStation.Hold(HeldRow::FolderOf(QStringLiteral("Daruze")), QStringLiteral("ADRESSEN.DB"),
                                       QStringLiteral("Typ;Nummer"), {LaborAdressTyp, QStringLiteral("5")}, &Session))
            << AndereStation.Error().toStdString();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Alle zu diesem Fremdlabor gehörenden Daten löschen ?"));
        QTest::keyClick(Frm->edName, Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(MsgTexts().last().contains(QStringLiteral("von einem anderen Benutzer bearbeitet")))
            << MsgTexts().last().toStdString();
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Nummer", QStringLiteral("5")), 1);
        EXPECT_TRUE(QFile::exists(Ordner + "/ARTIKEL.DB"));
        AndereStation.Release();
    }
    ASSERT_TRUE(Frm->tblAdressen.FindKey({LaborAdressTyp, QStringLiteral("5")}));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Alle zu diesem Fremdlabor gehörenden Daten löschen ?"));
    QTest::keyClick(Frm->edName, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Nummer", QStringLiteral("5")), 0);
    EXPECT_FALSE(QDir(Ordner).exists());
    Frm->hide();
}

TEST_F(LaborFrmTest, EditingAnEmptyPictureOpensABlankAndJaLoadsWhatTheEditorSaved)
{
    EditorStub Editor;
    Oeffnen();
    Frm->btnKopf->click();
    ASSERT_TRUE(Editor.Geoeffnet.endsWith(QStringLiteral("KoFuText/LABKOPF.BMP")));
    ExpectNothingAsked();
    QFile Kopie(Editor.Geoeffnet);
    ASSERT_TRUE(Kopie.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Kopie.write("BM gemalt");
    Kopie.close();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Grafik übernehmen ?"));
    Frm->btnUebernehmen->click();
    EXPECT_EQ(Frm->tblAdressen.State(), dsEdit);
    EXPECT_EQ(Frm->tblAdressen.FieldByName("KopfGrafik").Value().toByteArray(), QByteArray("BM gemalt"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Die Kopfgrafik wirklich löschen?"));
    Frm->btnKopfLoeschen->click();
    EXPECT_TRUE(Frm->tblAdressen.FieldByName("KopfGrafik").IsNull());
    Frm->tblAdressen.Cancel();
}

TEST_F(LaborFrmTest, ImportStoresThePictureBytesUnconverted)
{
    const QString Datei = Tree.Root() + "/logo.jpg";
    QFile F(Datei);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("\xFF\xD8 jpeg bytes");
    F.close();
    Oeffnen();
    QString Titel, Filter;
    Frm->BildDateiWaehlen = [&](const QString& T, const QString&, const QString& Fi) {
        Titel = T;
        Filter = Fi;
        return Datei;
    };
    Frm->btnLogoImportieren->click();
    EXPECT_EQ(Titel, QStringLiteral("Logo"));
    EXPECT_EQ(Filter, QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg"));
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Logo").Value().toByteArray(), QByteArray("\xFF\xD8 jpeg bytes"));
    Frm->tblAdressen.Cancel();
}

TEST_F(LaborFrmTest, DatenpflegeClosesWithFiveAndFillsTheHostsRequest)
{
    Oeffnen(QStringLiteral("5"));
    Frm->show();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Datenpflege"));
    Frm->btnPreisImport->click();
    EXPECT_EQ(Frm->result(), mrDatenpflege);
    EXPECT_TRUE(Anfrage.MaintenancePending);
    EXPECT_EQ(Anfrage.MaintenanceLab, QStringLiteral("5"));
    EXPECT_EQ(Anfrage.MaintenanceLabMail, QStringLiteral("l5@x.de"));
}

// "Ja" to "&DATENPFLEGE" cancelled a new laboratory's typed name, address and
// e-mail and handed the maintenance the row as stored before, so its files
// were checked against an e-mail address the user had just replaced.
TEST_F(LaborFrmTest, DatenpflegeStoresTheNewLaboratoryAsTypedAndHandsItOver)
{
    Oeffnen(QStringLiteral("5"));
    Frm->show();
    QApplication::setActiveWindow(Frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    Frm->edNummer->setFocus();
    Frm->edNummer->selectAll();
    QTest::keyClicks(Frm->edNummer, QStringLiteral("7"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"));
    QTest::keyClick(Frm->edNummer, Qt::Key_Tab);
    ASSERT_EQ(Nummer(), QStringLiteral("7"));
    const struct { T_DBEdit* Edit; const char* Feld; const char* Text; } Felder[] = {
        {Frm->edName, "Name", "Labor Sieben"},
        {Frm->edStrasse, "Strasse", "Hafenstraße 7"},
        {Frm->edMail, "Mail", "sieben@labor.de"}};
    for (const auto& F : Felder) {
        F.Edit->setFocus();
        F.Edit->selectAll();
        QTest::keyClicks(F.Edit, QString::fromUtf8(F.Text));
    }
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Datenpflege"));
    QTest::mouseClick(Frm->btnPreisImport, Qt::LeftButton);
    EXPECT_EQ(Frm->result(), mrDatenpflege);
    EXPECT_EQ(Anfrage.MaintenanceLab, QStringLiteral("7"));
    EXPECT_EQ(Anfrage.MaintenanceLabMail, QStringLiteral("sieben@labor.de"));
    TTable T(&Session);
    OpenTable(T, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    ASSERT_TRUE(T.FindKey({LaborAdressTyp, QStringLiteral("7")}));
    for (const auto& F : Felder)
        EXPECT_EQ(T.FieldByName(F.Feld).AsString(), QString::fromUtf8(F.Text)) << F.Feld;
}

// Going to the number field stores a change of a laboratory that has a
// number; the home laboratory's change stays pending.
// The home laboratory's change used to stay pending when the number field
// got the focus, its number being empty, and leaving the field cancelled it.
TEST_F(LaborFrmTest, TheNumberFieldStoresAChangedLaboratoryWhenItGetsTheFocus)
{
    for (const auto& [Labor, Gespeichert] : {std::pair{"3", "Labor DreiX"}, std::pair{"", "StammlaborX"}}) {
        SCOPED_TRACE(Gespeichert);
        Oeffnen(QStringLiteral("5"));
        Frm->tblAdressen.FindKey({LaborAdressTyp, QString::fromLatin1(Labor)});
        Frm->show();
        QApplication::setActiveWindow(Frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
        Frm->edName->setFocus();
        Frm->edName->setCursorPosition(int(Frm->edName->text().size()));
        QTest::keyClicks(Frm->edName, QStringLiteral("X"));
        ASSERT_NE(Frm->tblAdressen.State(), dsBrowse);
        QTest::mouseClick(Frm->edNummer, Qt::LeftButton);
        EXPECT_EQ(Frm->tblAdressen.State(), dsBrowse);
        QTest::keyClick(Frm->edNummer, Qt::Key_Tab);
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QString::fromUtf8(Gespeichert)), 1);
        EXPECT_EQ(Frm->edName->text(), QString::fromUtf8(Gespeichert));
        Frm->hide();
        Frm.reset();
    }
}

// Before, the "Grafiken" page had only its buttons: an imported logo changed
// nothing the user could see. Each field has its view, which follows the row.
TEST_F(LaborFrmTest, EachPictureFieldIsShownInItsViewAndFollowsTheRow)
{
    struct Fall { const char* Name; QSize Groesse; QPushButton* TLaborFrm::*Import; TJXImage* TLaborFrm::*Ansicht; };
    const Fall Faelle[] = {{"logo.bmp", {91, 32}, &TLaborFrm::btnLogoImportieren, &TLaborFrm::imgLogo},
                           {"kopf.jpg", {205, 35}, &TLaborFrm::btnKopfImportieren, &TLaborFrm::imgKopf},
                           {"fuss.bmp", {205, 20}, &TLaborFrm::btnFussImportieren, &TLaborFrm::imgFuss}};
    Oeffnen();
    Frm->show();
    Frm->PageControl1->setCurrentIndex(1);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        const QString Datei = Tree.Root() + QLatin1Char('/') + QString::fromLatin1(F.Name);
        QImage Bild(F.Groesse, QImage::Format_RGB32);
        Bild.fill(Qt::darkBlue);
        ASSERT_TRUE(Bild.save(Datei));
        Frm->BildDateiWaehlen = [&](const QString&, const QString&, const QString&) { return Datei; };
        QTest::mouseClick((*Frm).*F.Import, Qt::LeftButton);
        const TPicture& Gezeigt = ((*Frm).*F.Ansicht)->Picture();
        ASSERT_TRUE(Gezeigt.HasGraphic());
        EXPECT_EQ(QSize(Gezeigt.Width(), Gezeigt.Height()), F.Groesse);
        EXPECT_TRUE(((*Frm).*F.Ansicht)->Stretch());
    }
    Frm->tblAdressen.Post();
    // The next laboratory has no pictures; back on this one they are there again.
    QTest::keyClick(Frm->btnLogo, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Nummer(), QStringLiteral("5"));
    for (const Fall& F : Faelle)
        EXPECT_FALSE(((*Frm).*F.Ansicht)->Picture().HasGraphic()) << F.Name;
    QTest::keyClick(Frm->btnLogo, Qt::Key_PageUp, Qt::ControlModifier);
    for (const Fall& F : Faelle)
        EXPECT_TRUE(((*Frm).*F.Ansicht)->Picture().HasGraphic()) << F.Name;
    // Deleting empties the view at once; a field holding bytes that are no
    // picture leaves it empty as well, and the bytes stay in the field.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Das Logo wirklich löschen?"));
    QTest::mouseClick(Frm->btnLogoLoeschen, Qt::LeftButton);
    EXPECT_FALSE(Frm->imgLogo->Picture().HasGraphic());
    Frm->tblAdressen.FieldByName("KopfGrafik").SetValue(QByteArray("kein Bild"));
    EXPECT_FALSE(Frm->imgKopf->Picture().HasGraphic());
    EXPECT_EQ(Frm->tblAdressen.FieldByName("KopfGrafik").Value().toByteArray(), QByteArray("kein Bild"));
    Frm->tblAdressen.Cancel();
    Frm->hide();
}

TEST_F(LaborFrmTest, CaptionsHintsAndHelpAreTheWindowsOwn)
{
    Oeffnen();
    QStringList Texte;
    for (QLabel* L : Frm->PageControl1->widget(1)->findChildren<QLabel*>())
        Texte << L->text();
    for (const char* Titel : {"Logo für die Patienten- Informationen", "Kopfgrafik für die Labor- Kalkulation",
                              "Fußgrafik für die Labor- Kalkulation"})
        EXPECT_TRUE(Texte.contains(QString::fromUtf8(Titel))) << Titel;
    const std::pair<QWidget*, const char*> Hinweise[] = {
        {Frm->imgKopf, "(Kopfgrafik wird gestaucht dargestellt)"},
        {Frm->imgFuss, "(Fußgrafik wird gestaucht dargestellt)"},
        {Frm->edTelFirma, "Telefon Firma, max. 25 Zeichen"},
        {Frm->edFaxFirma, "Telefax Firma, max. 25 Zeichen"},
        {Frm->edModem, "DFÜ, Modem-Anschluß, max. 25 Zeichen"},
        {Frm->edMatchcode, "Matchcode, zusätzliche Suchbegriff, max. 20 Zeichen"},
        {static_cast<QWidget*>(Frm->cbLand), "Landeskennung für diese Adresse"},
        {Frm->btnLogoImportieren, "Logo importieren (mit möglichst 911 x 322 Pixeln)"},
    };
    for (const auto& [Control, Hinweis] : Hinweise)
        EXPECT_EQ(Control->toolTip(), QString::fromUtf8(Hinweis));
    EXPECT_TRUE(Frm->edMail->toolTip().contains(QStringLiteral("max. 50 Zeichen")));
    EXPECT_TRUE(Frm->edMail->toolTip().contains(QLatin1Char('@')));

    THelpServiceDouble Hilfe;
    SetHelpService(&Hilfe);
    QTest::mouseClick(Frm->btnHilfe, Qt::LeftButton);
    SetHelpService(nullptr);
    EXPECT_EQ(Hilfe.Calls, QStringList{QStringLiteral("context: 85")});
}

// Pictures for a person to look at; nothing is compared.
TEST_F(LaborFrmTest, SavesPicturesOfBothTabs)
{
    Oeffnen();
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (int I = 0; I < Frm->PageControl1->count(); ++I) {
        Frm->PageControl1->setCurrentIndex(I);
        EXPECT_TRUE(Frm->grab().save(QStringLiteral("%1/laboradressen_%2.png").arg(Folder).arg(I + 1)));
    }
    std::cout << "Bilder in " << Folder.toStdString() << "\n";
}

}  // namespace

namespace {

// The window shown and active on laboratory Aktiv, with a catalogue whose
// one table a new laboratory's folder gets a copy of.
class LaborNummerTest : public LaborFrmTest {
protected:
    void SetUp() override
    {
        LaborFrmTest::SetUp();
        Katalog = CatalogTables;
        CatalogTables = QStringList{QStringLiteral("ANREDEN")};
    }
    void TearDown() override
    {
        CatalogTables = Katalog;
        LaborFrmTest::TearDown();
    }
    void Aktiv(const QString& Labor = QStringLiteral("3"))
    {
        Oeffnen(Labor);
        Frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
        QApplication::setActiveWindow(Frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    }
    // The laboratory stored under Nummer as "Name|folder with the catalogue copy",
    // "(keins)" without a row.
    QString Gespeichert(const QString& Nummer)
    {
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
        if (!Adressen.FindKey({LaborAdressTyp, Nummer}))
            return QStringLiteral("(keins)");
        return Adressen.FieldByName("Name").AsString() + QLatin1Char('|') +
               (QFile::exists(Tree.DataDir() + "/Labor" + Nummer + "/ANREDEN.DB") ? QStringLiteral("Katalog")
                                                                                   : QStringLiteral("ohne Katalog"));
    }
    std::optional<QStringList> Katalog;
};

const QString Anlegen = QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?");
const QString Kopieren = QStringLiteral("Die Daten aus dem Stammlabor werden\rin das neu angelegte Labor kopiert.");

// A new laboratory's number leaves its field by Tab or is taken in by F4 at
// once: either way the question comes and "Ja" stores the laboratory with
// its own catalogue folder. Before, F4 stored the row without either, and
// choosing the laboratory in a plan failed for want of its catalogue.
TEST_F(LaborNummerTest, ANewLaboratorysNumberAsksAndMakesItsCatalogueByTabAndByF4)
{
    const struct {
        const char* Weg;
        const char* Nummer;
        Qt::Key Taste;
        bool Echt;   // real boxes, which take the activation from the window
    } Wege[] = {{"Tab", "77", Qt::Key_Tab, false},
                {"F4", "78", Qt::Key_F4, false},
                {"F4, real boxes", "79", Qt::Key_F4, true}};
    Aktiv();
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Weg);
        TestResponder().Reset();
        // The copy's progress window had the activation.
        QApplication::setActiveWindow(Frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
        Frm->edName->setFocus();
        QTest::keyClick(Frm->edName, Qt::Key_F4);
        ASSERT_EQ(Frm->tblAdressen.State(), dsInsert);
        ASSERT_EQ(QApplication::focusWidget(), Frm->edNummer);
        QTest::keyClicks(Frm->edNummer, QString::fromLatin1(W.Nummer));
        if (W.Echt) {
            // Their first buttons: "Ja", then "OK".
            RealBoxes Boxen;
            QTest::keyClick(Frm->edNummer, W.Taste);
            EXPECT_EQ(Boxen.Texts(), (QStringList{QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"),
                                                  QStringLiteral("Die Daten aus dem Stammlabor werden\nin das neu "
                                                                 "angelegte Labor kopiert.")}));
        } else {
            ExpectQuestion(QStringLiteral("Yes"), Anlegen);
            QTest::keyClick(Frm->edNummer, W.Taste);
            EXPECT_EQ(MsgTexts(), (QStringList{Anlegen, Kopieren}));
        }
        EXPECT_EQ(Gespeichert(QString::fromLatin1(W.Nummer)), QStringLiteral("|Katalog"));
    }
    // F4 went on to its new row.
    EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
    Frm->tblAdressen.Cancel();
    EXPECT_EQ(Frm->tblAdressen.RecordCount(), 6);
    Frm->hide();
}

// A number typed over a stored laboratory's and taken in by F4 is the
// number field's jump or creation, never a new key for the laboratory shown:
// before, "Labor Drei" became laboratory 88 without a word, its folder and
// the bookings naming 3 left behind. "Ja" creates 88 beside it, "Nein"
// leaves everything as it was with the focus in the number.
TEST_F(LaborNummerTest, ANumberTypedOverAStoredLaboratoryWithF4NeverRenumbersIt)
{
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        const bool Ja = QByteArray(Antwort) == "Yes";
        Aktiv();
        Frm->edNummer->setFocus();
        Frm->edNummer->selectAll();
        QTest::keyClicks(Frm->edNummer, QStringLiteral("88"));
        ExpectQuestion(QString::fromLatin1(Antwort), Anlegen);
        QTest::keyClick(Frm->edNummer, Qt::Key_F4);
        EXPECT_EQ(Gespeichert(QStringLiteral("3")), QStringLiteral("Labor Drei|ohne Katalog"));
        EXPECT_EQ(Gespeichert(QStringLiteral("88")), Ja ? QStringLiteral("|Katalog") : QStringLiteral("(keins)"));
        if (!Ja) {
            EXPECT_EQ(QApplication::focusWidget(), Frm->edNummer);
            EXPECT_EQ(Nummer(), QStringLiteral("3"));
            EXPECT_EQ(MsgTexts(), QStringList{Anlegen});
        }
        WhateverIsAsked([&] { Frm.reset(); });
        TestResponder().Reset();
    }
}

// Passing through the number of the laboratory shown is no jump to it: the
// click into "Name 1" leaves the focus there and the name typed lands in
// "Name 1". Before, the focus went on to "Anrede" and took the name.
TEST_F(LaborNummerTest, ClickingFromTheNumberIntoTheNameKeepsTheFocusInTheName)
{
    Aktiv(QStringLiteral("3"));
    QTest::mouseClick(Frm->edNummer, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), Frm->edNummer);
    QTest::mouseClick(Frm->edName, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Frm->edName);
    Frm->edName->selectAll();
    QTest::keyClicks(Frm->edName, QStringLiteral("Dentallabor Drei"));
    QTest::keyClick(Frm->edName, Qt::Key_F4);
    EXPECT_EQ(Gespeichert(QStringLiteral("3")), QStringLiteral("Dentallabor Drei|ohne Katalog"));
    ExpectNothingAsked();
    Frm->hide();
}

// A new laboratory given a stored laboratory's number and F4: one message
// names the number taken, and the new row stays as typed with the number in
// its field. Before, the close question came first, then the key violation.
TEST_F(LaborNummerTest, AStoredNumberForANewLaboratoryWithF4IsRefusedOnce)
{
    const QString Vergeben =
        QStringLiteral("Die Labornummer >5< ist bereits vergeben.\rBitte geben Sie dem neuen Labor eine andere Nummer.");
    for (const char* Name : {"", "Labor Neu"}) {
        SCOPED_TRACE(Name);
        Aktiv();
        Frm->edName->setFocus();
        QTest::keyClick(Frm->edName, Qt::Key_F4);
        if (*Name) {
            Frm->edName->setFocus();
            QTest::keyClicks(Frm->edName, QString::fromUtf8(Name));
            QTest::mouseClick(Frm->edNummer, Qt::LeftButton);
        }
        ASSERT_EQ(QApplication::focusWidget(), Frm->edNummer);
        QTest::keyClicks(Frm->edNummer, QStringLiteral("5"));
        QTest::keyClick(Frm->edNummer, Qt::Key_F4);
        EXPECT_EQ(MsgTexts(), QStringList{Vergeben});
        EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
        EXPECT_EQ(Frm->edNummer->text(), QStringLiteral("5"));
        EXPECT_EQ(Frm->edName->text(), QString::fromUtf8(Name));
        EXPECT_EQ(QApplication::focusWidget(), Frm->edNummer);
        EXPECT_EQ(Gespeichert(QStringLiteral("5")), QStringLiteral("Labor Fünf|ohne Katalog"));
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Typ", QStringLiteral("19")), 3);
        WhateverIsAsked([&] { Frm.reset(); });
        TestResponder().Reset();
    }
}

}  // namespace
