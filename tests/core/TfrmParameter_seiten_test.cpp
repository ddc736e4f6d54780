// The settings dialog's pages "Drucker", "E-Mail" and "Benutzer" on a copy
// of the demonstration data folder with the host window and a plan session:
// print settings by class, the logo and footer graphic, the e-mail control
// rules, address check and save, and the users with their close check.
#include "tests/programsupport/PlanFixture.h"

#include "core/ParameterSeitenRegeln.h"
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"
#include "core/TBenutzerPflege.h"
#include "core/TUserRights.h"
#include "core/TfrmMain.h"
#include "core/TfrmParameter.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/MailboxDialoge.h"
#include "patients/TfrmVerbindung.h"
#include "plan/PlanDialoge.h"
#include "plan/TOpenDialog.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <array>
#include <iostream>

#include <QFileDialog>
#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Message texts separate their lines with this character, code 13, and the tests compare whole
// texts. An expected text joined with a line feed instead would fail the comparison even though it
// reads the same.
const QChar CR(13);
const QString RechteMeldung = QStringLiteral("Sie besitzen nicht die nötigen Rechte,\rum diesen Programmteil anzuwählen!");

// The picture program: notes what it was asked to open and, when told,
// changes the file as a user would before answering the question.
class GrafikProgramm : public TShellOpener {
public:
    // Open appends to this list and nothing here empties it, so a test that edits two graphics
    // clears it in between. Otherwise the comparison for the second graphic would still find the
    // first path.
    QStringList Geoeffnet;
    QByteArray Vorgefunden;   // what the file held when the program opened it
    // Empty means the program leaves the file as it found it. Once set, the bytes apply to later
    // Open calls too, until a test changes them.
    QByteArray Geaendert;
    QString Fehler;   // set: no program could be started
    // Notes the target, then what the file holds, then either reports the failure in Fehler or
    // writes Geaendert and reports a started program. Reading before writing matters: Vorgefunden
    // has to show what the dialog put into the file, not what this class writes into it.
    TProcessResult Open(const QString& Target) override
    {
        Geoeffnet << Target;
        {
            // The inner block makes the QFile destructor close the file here, before the same path
            // is opened again for writing further down.
            QFile F(Target);
            Vorgefunden = F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
        }
        if (!Fehler.isEmpty()) {
            // This returns before the write, so a failed start leaves the file unchanged even when
            // Geaendert is still set from an earlier step. Status keeps its default value, and the
            // reason travels in ErrorText.
            TProcessResult R;
            R.ErrorText = Fehler;
            return R;
        }
        if (!Geaendert.isEmpty()) {
            // WriteOnly truncates, so the file ends up with exactly these bytes: "alt" becomes "BM
            // neu gemalt" with nothing of the old content left. The file is closed at the end of
            // this block, so the bytes are written out before the dialog gets its result and reads
            // the file back.
            QFile F(Target);
            if (F.open(QIODevice::WriteOnly))
                F.write(Geaendert);
        }
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
};

// A file that cannot be opened gives the same empty array as a file of length zero.
QByteArray Lesen(const QString& Pfad)
{
    QFile F(Pfad);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Creates the missing folders first, since QFile makes the file but not its directory. It returns
// void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and the calling
// test carries on.
void Schreiben(const QString& Pfad, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Pfad).absolutePath());
    QFile F(Pfad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// Fixture shared by the tests below. SetUp opens the host window and a session with nobody logged
// in, Oeffnen creates the dialog on top of them, and TearDown takes things down in the reverse
// order. The helpers for users and blobs work on the host's own tables, which the dialog's pages
// are bound to as well.
class SeitenTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    // The fixture owns the dialog, and one is held at a time. Calling Oeffnen again destroys the
    // previous one, so a reference from an earlier call must not be used after that.
    std::unique_ptr<TfrmParameter> Dlg;
    // Registered by address in SetUp, so it has to outlive that registration. TearDown withdraws
    // it before the fixture's members are destroyed.
    GrafikProgramm Programm;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        // Both prices below are read from the current record of tblParam, so the cursor has to be
        // placed on the first record beforehand.
        H->tblParam.First();
        KassePreis = H->tblParam.FieldByName(QStringLiteral("KassePreis")).AsInteger();
        PrivatPreis = H->tblParam.FieldByName(QStringLiteral("PrivatPreis")).AsInteger();
        if (!H->tblUser.Active())
            H->tblUser.Open();
        // The logged-in user is global state. Tests that need one set it before they call Oeffnen;
        // the others rely on it being empty.
        CurrentUser.clear();
        SetShellOpenerForTests(&Programm);
    }
    void TearDown() override
    {
        // The dialog goes first because its edits are bound to data sources of the host, which the
        // base class takes down last.
        Dlg.reset();
        // The answers set by tests capture local variables of the test body by reference. Those
        // are gone by now, so the function must not stay behind for a later file dialog.
        TOpenDialog::TestAnswer = nullptr;
        SetShellOpenerForTests(nullptr);
        CurrentUser.clear();
        PlanSessionTest::TearDown();
    }

    // The dialog, created; Vorher runs before it is shown (and loads).
    TfrmParameter& Oeffnen(const std::function<void(TfrmParameter&)>& Vorher = {})
    {
        // The new dialog is constructed before the assignment destroys the old one, so on a
        // repeated call two of them exist for a moment.
        Dlg = std::make_unique<TfrmParameter>();
        // Showing the dialog loads its pages. Replacements such as DfuVerbindungen therefore have
        // to be in place before that, or the connection list would be filled without "Büro".
        if (Vorher)
            Vorher(*Dlg);
        Dlg->show();
        return *Dlg;
    }
    // Stores a user through the host's own cursor, which is left on the new record. Rechte holds
    // field names of the table, not the captions on the page, and a right that is not listed stays
    // as Append left it.
    void BenutzerAnlegen(const QString& Name, const QStringList& Rechte)
    {
        TTable& U = H->tblUser;
        U.Append();
        U.FieldByName(QStringLiteral("Benutzer")).SetAsString(Name);
        U.FieldByName(QStringLiteral("Passwort")).SetAsString(QStringLiteral("geheim"));
        for (const QString& R : Rechte)
            U.FieldByName(R).SetAsBoolean(true);
        U.Post();
    }
    // Reads the names through a separate table object, so the host's cursor does not move and a
    // record still being typed does not show up. That lets the tests tell stored users from users
    // merely on the page.
    QStringList BenutzerNamen()
    {
        QStringList Namen;
        TTable U(&TSession::Default());
        U.SetDatabaseName(QStringLiteral("Daruze"));
        U.SetTableName(QStringLiteral("DUsr.DB"));
        U.Open();
        for (U.First(); !U.Eof(); U.Next())
            Namen << U.FieldByName(QStringLiteral("Benutzer")).AsString();
        return Namen;
    }
    TBlobField& Blob(const char* Feld)
    {
        // A cast to a reference throws std::bad_cast when the field is of another type, so a wrong
        // field name ends the test instead of yielding a null pointer.
        return dynamic_cast<TBlobField&>(H->tblParam.FieldByName(QLatin1String(Feld)));
    }
};
}  // namespace

// ---- "Drucker"

TEST_F(SeitenTest, ThePrinterRowsListTheDefaultPrinterFirstAndStoreTheChoiceByName)
{
    // A fixed list makes the positions independent of the machine's printers. The combo box puts
    // the default printer at 0, so the named ones start at 1: a stored 2 selects "Tinte" and a
    // stored 1 selects "Laser".
    SetPrinterListProvider([] { return QStringList{"Laser", "Tinte", "Etiketten"}; });
    Settings.Drucker[0] = 2;
    Settings.Drucker[4] = 1;
    // With three printers the last valid position is 3. The 7 lies beyond it, and the row is
    // expected to fall back to 0, the default printer.
    Settings.Drucker[5] = 7;   // a printer removed meanwhile
    Settings.DruckAnzahl[4] = 3;
    Settings.ObererRand[5] = 25;
    Settings.KoFu[0] = true;
    TfrmParameter& D = Oeffnen();
    const TfrmParameter::TDruckerZeile* Z = D.DruckerZeilen;
    // Rows and print classes are numbered differently: rows 0, 1 and 2 stand for classes 0, 4 and
    // 5. The settings are indexed by class, so what is entered in Z[1] is checked below at index
    // 4.
    EXPECT_EQ(Z[0].Klasse, 0);
    EXPECT_EQ(Z[1].Klasse, 4);
    EXPECT_EQ(Z[2].Klasse, 5);
    QStringList Eintraege;
    for (int i = 0; i < Z[0].cbDrucker->count(); ++i)
        Eintraege << Z[0].cbDrucker->itemText(i);
    EXPECT_EQ(Eintraege, (QStringList{"Standard-Drucker", "Laser", "Tinte", "Etiketten"}));
    EXPECT_EQ(Z[0].cbDrucker->currentIndex(), 2);
    EXPECT_EQ(Z[1].cbDrucker->currentIndex(), 1);
    EXPECT_EQ(Z[2].cbDrucker->currentIndex(), 0);
    EXPECT_EQ(Z[1].seAnzahl->value(), 3);
    EXPECT_EQ(Z[2].seOben->value(), 25);
    EXPECT_TRUE(Z[0].chkKoFu->isChecked());
    EXPECT_EQ(Z[2].chkKoFu->text(), "Logo / Fußgrafik für Laboraufträge");
    // Only row 0 is measured. The object name is added to each check because the loop would
    // otherwise not tell which box failed.
    const std::tuple<QSpinBox*, int, int> Bereiche[] = {
        {Z[0].seAnzahl, 1, 10}, {Z[0].seOben, 0, 300}, {Z[0].seUnten, 0, 300}, {Z[0].seLinks, 0, 50}};
    for (const auto& [Feld, Von, Bis] : Bereiche) {
        EXPECT_EQ(Feld->minimum(), Von) << Feld->objectName().toStdString();
        EXPECT_EQ(Feld->maximum(), Bis) << Feld->objectName().toStdString();
    }

    Z[0].cbDrucker->setCurrentIndex(0);   // "Standard-Drucker"
    // Position 3 is "Etiketten". The number is expected in Settings.Drucker[4] and the name in the
    // ini file, and the name is what counts after the restart further down.
    Z[1].cbDrucker->setCurrentIndex(3);
    Z[1].chkVorschau->setChecked(true);
    Z[1].chkQuerdruck->setChecked(true);
    Z[1].seLinks->setValue(12);
    Z[2].seAnzahl->setValue(2);
    // Top and bottom margins and the logo box, typed and clicked as a user does.
    for (QSpinBox* Feld : {Z[0].seOben, Z[1].seUnten}) {
        // Selecting the old value first makes the keys replace it. Without this, "40" would be
        // inserted next to the digits already in the box.
        Feld->selectAll();
        QTest::keyClicks(Feld, Feld == Z[0].seOben ? QStringLiteral("40") : QStringLiteral("33"));
    }
    // The click lands 5 pixels from the left edge at half height, on the box itself, since a point
    // far to the right of a short caption would miss a check box. The first click clears the box
    // that was loaded ticked, the second ticks the one of class 5.
    QTest::mouseClick(Z[0].chkKoFu, Qt::LeftButton, {}, QPoint(5, Z[0].chkKoFu->height() / 2));
    QTest::mouseClick(Z[2].chkKoFu, Qt::LeftButton, {}, QPoint(5, Z[2].chkKoFu->height() / 2));
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible());
    EXPECT_EQ(Settings.ObererRand[0], 40);
    EXPECT_EQ(Settings.UntererRand[4], 33);
    // Nobody touched this box, so the save has to write back the 25 that was loaded.
    EXPECT_EQ(Settings.ObererRand[5], 25);
    EXPECT_FALSE(Settings.KoFu[0]);
    EXPECT_TRUE(Settings.KoFu[5]);
    EXPECT_EQ(Settings.Drucker[0], 0);
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_TRUE(Settings.Vorschau[4]);
    EXPECT_TRUE(Settings.Querdruck[4]);
    EXPECT_EQ(Settings.LinkerRand[4], 12);
    EXPECT_EQ(Settings.DruckAnzahl[5], 2);
    // The default printer is stored as an empty name, which keeps it apart from a printer that
    // happens to come first in the list.
    EXPECT_EQ(IniValue(UserIni(), QStringLiteral("Vorgaben"), QStringLiteral("DruckerName0")), "");
    EXPECT_EQ(IniValue(UserIni(), QStringLiteral("Vorgaben"), QStringLiteral("DruckerName4")), "Etiketten");

    // Position 0 stays the default printer for the print job (no name,
    // position 0); a named printer follows its name to its new place.
    SetPrinterListProvider([] { return QStringList{"Etiketten", "Laser"}; });
    // The start reads the settings again against the new list. "Etiketten" was position 3 and is
    // now the first named printer, position 1. The old number would point past the end of a list
    // that has only two entries.
    Restart();
    EXPECT_EQ(Settings.Drucker[0], 0);
    EXPECT_EQ(PrinterAt(PrinterNames(), Settings.Drucker[0]), "");
    EXPECT_EQ(Settings.Drucker[4], 1);
    EXPECT_EQ(PrinterAt(PrinterNames(), Settings.Drucker[4]), "Etiketten");
}

TEST_F(SeitenTest, ThePrintTextsAreTheParameterRecordsFields)
{
    TfrmParameter& D = Oeffnen();
    const std::pair<T_DBEdit*, const char*> Felder[] = {{D.edLaborBelegName, "LaborBelegName"},
                                                         {D.edPatAntText, "PatAntText"},
                                                         {D.edFussPatinfo, "FussPatinfo"},
                                                         {D.edFussRechnung, "FussRechnung"},
                                                         {D.edFussPraxisKalk, "FussPraxisKalk"}};
    for (const auto& [Edit, Feld] : Felder) {
        EXPECT_EQ(Edit->DataField(), QLatin1String(Feld));
        // The footer of the practice calculation is the exception: it is bound to the second
        // parameter record, the other four texts to the first.
        EXPECT_EQ(Edit->DataSource(), Edit == D.edFussPraxisKalk ? &H->dsParam2 : &H->dsParam);
    }
    const QStringList Nach = {"nichts drucken oder senden", "Laborkalkulation erstellen",
                              "Praxiskalkulation erstellen", "Labor- und Praxiskalkulation erstellen"};
    for (int i = 0; i < Nach.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(D.cbLaborBelegDrucken->itemText(i), Nach[i]);
        // Choose picks the entry and UpdateRecord passes it to the field at once, without the
        // focus having to leave the box. The loop ends on entry 3, which is the value expected
        // after the save.
        D.cbLaborBelegDrucken->Choose(i);
        D.cbLaborBelegDrucken->UpdateRecord();
        EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("LaborBelegDrucken")).AsInteger(), i);
    }
    // A known start value makes the result of Toggle certain: 0 turns into 1.
    SetParam(H->tblParam2, "HKPFormular", 0);
    D.chkHKPFormular->Toggle();
    D.btnSpeichern->click();
    // Browse state on both tables shows that the save posted both records and left no edit open.
    EXPECT_EQ(H->tblParam.State(), dsBrowse);
    EXPECT_EQ(H->tblParam2.State(), dsBrowse);
    EXPECT_EQ(H->tblParam.FieldByName(QStringLiteral("LaborBelegDrucken")).AsInteger(), 3);
    EXPECT_EQ(H->tblParam2.FieldByName(QStringLiteral("HKPFormular")).AsInteger(), 1);
}

TEST_F(SeitenTest, ImportingPutsThePictureFilesBytesIntoTheBlobAndDeletingAsksFirst)
{
    const struct {
        const char* Name;
        // Chooses between the logo's buttons and the footer's, so both graphics go through the
        // same steps.
        bool Logo;
        const char* Feld;
        const char* Titel;
        const char* Frage;
    } Faelle[] = {
        {"logo", true, "Kopf", "Logo", "Das Logo wirklich löschen?"},
        {"footer", false, "FussER", "Fussgrafik", "Die Fussgrafik wirklich löschen?"},
    };
    const QString Bild = Tree.Path(QStringLiteral("bilder/praxis.jpg"));
    QByteArray Bytes("\xFF\xD8\xFF\xE0 kein echtes Bild, aber Byte fuer Byte", 40);
    // A zero byte in the middle and bytes above 127 show up any step that treats the picture as
    // text or stops at a terminator. The blob must come out with the same length and content.
    Bytes.append('\0').append("\x80\x81 Ende");
    Schreiben(Bild, Bytes);
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TfrmParameter& D = Oeffnen();
        TOpenDialog Gesehen;
        // Answers in place of the file dialog and keeps a copy of the request, so that its title,
        // folder, filter and default extension can be checked after the click.
        TOpenDialog::TestAnswer = [&](const TOpenDialog& od) {
            Gesehen = od;
            return Bild;
        };
        (F.Logo ? D.btnLogoImportieren : D.btnFussImportieren)->click();
        EXPECT_EQ(Gesehen.Title, QLatin1String(F.Titel));
        EXPECT_EQ(Gesehen.InitialDir, JoinPath(Settings.DatenPfad, QStringLiteral("KoFuText")));
        EXPECT_EQ(Gesehen.Filter, "Bilder (*.bmp,*.jpg)|*.bmp;*.jpg");
        EXPECT_EQ(Gesehen.FileName, "");
        EXPECT_EQ(Gesehen.DefaultExt, "bmp");
        // Importing only fills the record that is being edited. Nothing is stored until the save,
        // which the second comparison checks.
        EXPECT_EQ(H->tblParam.State(), dsEdit);
        EXPECT_EQ(Blob(F.Feld).Bytes(), Bytes);
        D.btnSpeichern->click();
        H->tblParam.First();
        EXPECT_EQ(Blob(F.Feld).Bytes(), Bytes);   // posted by the save steps

        // "No" has to come first, because "Yes" empties the blob and would leave nothing to keep.
        // After "No" the size is still that of the imported bytes, after "Yes" it is 0.
        for (const char* Antwort : {"No", "Yes"}) {
            TfrmParameter& E = Oeffnen();
            ExpectQuestion(QLatin1String(Antwort), QString::fromUtf8(F.Frage));
            (F.Logo ? E.btnLogoLoeschen : E.btnFussLoeschen)->click();
            EXPECT_EQ(MsgTexts().value(0), QString::fromUtf8(F.Frage));
            EXPECT_EQ(Blob(F.Feld).BlobSize(), QLatin1String(Antwort) == "Yes" ? 0 : Bytes.size()) << Antwort;
            // Clears the messages, so that entry 0 in the next round is that round's own question.
            TestResponder().Reset();
            E.btnSpeichern->click();
        }
    }
}

TEST_F(SeitenTest, EditingAnEmptyLogoOpensABlankBitmapAndYesLoadsTheChangedFileBack)
{
    // An empty logo and a missing folder are the hardest start: the dialog has to create the
    // folder and a blank bitmap before it can hand the program a file.
    SetParam(H->tblParam, "Kopf", QVariant());
    const QString Ordner = JoinPath(Settings.DatenPfad, QStringLiteral("KoFuText"));
    QDir(Ordner).removeRecursively();
    TfrmParameter& D = Oeffnen();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Grafik"));
    D.btnLogoBearbeiten->click();
    const QString Datei = JoinPath(Ordner, QStringLiteral("KOPFPI.BMP"));
    ASSERT_EQ(Programm.Geoeffnet, QStringList{Datei});
    // The entries at 0 are read next, so the size is asserted first. Two are needed, the beep and
    // the question after it.
    ASSERT_GE(MsgLog().size(), 2);
    EXPECT_EQ(MsgLog()[0].Kind, MsgRequest::TKind::Beep);
    EXPECT_EQ(MsgLog()[0].Beep, TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{"Grafik übernehmen ?"});
    // The blank file exists on disk by now, but "No" must keep it out of the record.
    EXPECT_EQ(Blob("Kopf").BlobSize(), 0);
    // The Python imaging library reads the file independently of Qt. It prints three words such as
    // "P 911 323": the colour mode, the width and the height. "P" is a palette image and "L" a
    // greyscale one, and either is accepted.
    const QByteArray Gelesen = RunPython(QStringLiteral(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.mode, im.size[0], im.size[1])
)"),
                                         {Datei});
    const QStringList Teile = QString::fromUtf8(Gelesen).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(Teile.size(), 3) << Gelesen.toStdString();
    EXPECT_TRUE(Teile[0] == "P" || Teile[0] == "L") << Teile[0].toStdString();
    EXPECT_EQ(Teile[1], "911");
    EXPECT_EQ(Teile[2], "323");
    TestResponder().Reset();

    // The footer graphic's file is edited and taken back; the program
    // opens the stored graphic, not a blank one.
    SetParam(H->tblParam, "FussER", QByteArray("alt"));
    // The list still holds the logo's path from the step above, and the next comparison expects
    // the footer's path alone.
    Programm.Geoeffnet.clear();
    Programm.Geaendert = QByteArray("BM neu gemalt");
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Grafik"));
    D.btnFussBearbeiten->click();
    EXPECT_EQ(Programm.Geoeffnet, QStringList{JoinPath(Ordner, QStringLiteral("FUSSER.BMP"))});
    EXPECT_EQ(Programm.Vorgefunden, QByteArray("alt"));
    EXPECT_EQ(H->tblParam.State(), dsEdit);
    EXPECT_EQ(Blob("FussER").Bytes(), QByteArray("BM neu gemalt"));
    TestResponder().Reset();

    // Without a picture program nothing is asked: the graphic was not edited.
    Programm.Fehler = QStringLiteral("Für diese Datei ist kein Programm eingerichtet.");
    // Geaendert is still set from the step before, but the program fails before it writes. The
    // error is the only text shown, the question about taking the graphic over does not come, and
    // the logo stays empty.
    D.btnLogoBearbeiten->click();
    EXPECT_EQ(MsgTexts(), QStringList{Programm.Fehler});
    EXPECT_EQ(Blob("Kopf").BlobSize(), 0);
}

// ---- "E-Mail"

TEST_F(SeitenTest, EachControlRuleOfTheMailPageShowsOrEnablesItsControls)
{
    // The name that ticking the profile logon is expected to put into the empty account field.
    H->EMailApi()->LogonName = QStringLiteral("Profil der Praxis");
    Settings.DFUE = 0;
    // Replaces the machine's own dial-up connections. Entry 0 is the fixed "Keine", so the first
    // connection has index 1.
    TfrmParameter& D = Oeffnen([](TfrmParameter& F) { F.DfuVerbindungen = [] { return QStringList{"Büro"}; }; });
    EXPECT_EQ(D.cbDFUE->itemText(0), "Keine (z.B. bei lokalem Netz)");
    EXPECT_EQ(D.cbDFUE->itemText(1), "Büro");
    using Zustand = std::tuple<QWidget*, bool, bool>;   // control, shown, enabled
    // The cases run in order on one dialog, and each starts from what the one before it left. The
    // POP3 login case, for instance, needs the SMTP account that the authentication case has just
    // shown, so reordering or removing a case changes the others.
    const struct {
        const char* Name;
        std::function<void()> Tun;
        std::vector<Zustand> Erwartet;
        // Optional further check. An empty std::function throws when called, so the loop tests it
        // first.
        std::function<void()> Auch;
    } Faelle[] = {
        {"a dial-up connection ticks and enables the disconnect box", [&] { D.cbDFUE->setCurrentIndex(1); },
         {{D.chkVerbTrennen, true, true}}, [&] { EXPECT_TRUE(D.chkVerbTrennen->isChecked()); }},
        {"none unticks and disables it", [&] { D.cbDFUE->setCurrentIndex(0); }, {{D.chkVerbTrennen, true, false}},
         [&] { EXPECT_FALSE(D.chkVerbTrennen->isChecked()); }},
        {"authentication shows the POP3 login box and the SMTP account",
         [&] { D.chkAuthentifizierung->setChecked(true); },
         {{D.chkSMTPFromPOP3, true, true},
          {D.lblSMTPKontoName, true, true},
          {D.edSMTPKontoName, true, true},
          {D.lblSMTPUserPW, true, true},
          {D.edSMTPUserPW, true, true}},
         {}},
        {"the POP3 login disables the SMTP account", [&] { D.chkSMTPFromPOP3->setChecked(true); },
         {{D.lblSMTPKontoName, true, false},
          {D.edSMTPKontoName, true, false},
          {D.lblSMTPUserPW, true, false},
          {D.edSMTPUserPW, true, false}},
         {}},
        {"no POP3 login enables it again", [&] { D.chkSMTPFromPOP3->setChecked(false); },
         {{D.edSMTPKontoName, true, true}, {D.edSMTPUserPW, true, true}}, {}},
        {"no authentication hides them", [&] { D.chkAuthentifizierung->setChecked(false); },
         {{D.chkSMTPFromPOP3, false, true}, {D.edSMTPKontoName, false, true}, {D.lblSMTPUserPW, false, true}}, {}},
        {"the automatic check shows the interval", [&] { D.chkAutoMail->setChecked(true); },
         {{D.lblZeitintervall, true, true}, {D.seZeitintervall, true, true}}, {}},
        {"no automatic check hides it", [&] { D.chkAutoMail->setChecked(false); },
         {{D.lblZeitintervall, false, true}, {D.seZeitintervall, false, true}}, {}},
        {"the profile logon enables its controls and names the profile",
         [&] {
             // The profile name is filled in when the field is empty, so it is emptied before the
             // box is ticked. The next case then checks that unticking leaves the name there.
             D.edLocalKontoName->clear();
             D.chkLocalLogon->setChecked(true);
         },
         {{D.lblLocalKontoName, true, true},
          {D.edLocalKontoName, true, true},
          {D.edLocalKontoPW, true, true},
          {D.chkLocalLogonSmtp, true, true},
          {D.chkLocalLogonPop3, true, true},
          {D.chkLocalLogonStay, true, true}},
         [&] { EXPECT_EQ(D.edLocalKontoName->text(), "Profil der Praxis"); }},
        {"no profile logon disables them", [&] { D.chkLocalLogon->setChecked(false); },
         {{D.lblLocalKontoPW, true, false}, {D.edLocalKontoName, true, false}, {D.chkLocalLogonStay, true, false}},
         [&] { EXPECT_EQ(D.edLocalKontoName->text(), "Profil der Praxis"); }},
        {"the mail program's method shows its page with the address shown before",
         [&] {
             // Typed on the page of the direct method before switching, so the other page can show
             // that it took over these texts.
             D.edEMailAdresse->setText(QStringLiteral("labor@beispiel.de"));
             D.edAbsender->setText(QStringLiteral("Dentallabor"));
             D.cbMethode->setCurrentIndex(1);
         },
         {}, [&] {
             EXPECT_EQ(D.nbMail->currentWidget(), D.MailApi);
             EXPECT_EQ(D.edApiEMailAdresse->text(), "labor@beispiel.de");
             EXPECT_EQ(D.edApiAbsender->text(), "Dentallabor");
         }},
        {"the direct method shows its page", [&] { D.cbMethode->setCurrentIndex(0); }, {},
         [&] { EXPECT_EQ(D.nbMail->currentWidget(), D.MailStd); }},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        F.Tun();
        for (const auto& [W, Gezeigt, Aktiv] : F.Erwartet) {
            // isHidden tells whether this control itself was hidden. isVisible would not do here,
            // as it is also false for controls on a tab or page that is not in front, whatever the
            // rule did.
            EXPECT_EQ(!W->isHidden(), Gezeigt) << W->objectName().toStdString();
            EXPECT_EQ(W->isEnabled(), Aktiv) << W->objectName().toStdString();
        }
        if (F.Auch)
            F.Auch();
    }
    EXPECT_TRUE(D.chkAutoLoeschen->isHidden());
    for (QLineEdit* P : {D.edUserPW, D.edSMTPUserPW, D.edLocalKontoPW})
        EXPECT_EQ(P->echoMode(), QLineEdit::Password) << P->objectName().toStdString();
    EXPECT_EQ(D.chkKlartextAnmeldung->text(), "Anmeldung ohne Verschlüsselung erlauben");
}

TEST_F(SeitenTest, TheLoadedPageFollowsTheStoredDialUpAndSwitches)
{
    // Aktiv and Haken are what the disconnect box should show. In the first case a stored tick is
    // not shown, because without a connection there is nothing to disconnect. The last two have a
    // connection, and there the stored value decides.
    const struct {
        const char* Name;
        int DFUE;
        bool VerbTrennen;
        bool Aktiv, Haken;
    } Faelle[] = {
        {"none, disconnect stored", 0, true, false, false},
        {"connection, disconnect stored", 1, true, true, true},
        {"connection, no disconnect", 1, false, true, false},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Settings.DFUE = F.DFUE;
        Settings.VerbTrennen = F.VerbTrennen;
        // The other switches follow DFUE in each case, so the first case checks them off and the
        // other two check them on.
        Settings.AutoMail = F.DFUE > 0;
        // The setting is a number and the box has two states. Here 2 must show as ticked, not just
        // 1.
        Settings.Authentifizierung = F.DFUE > 0 ? 2 : 0;
        Settings.LocalClient = F.DFUE > 0;
        TfrmParameter& D =
            Oeffnen([](TfrmParameter& P) { P.DfuVerbindungen = [] { return QStringList{"Büro"}; }; });
        EXPECT_EQ(D.cbDFUE->currentIndex(), F.DFUE);
        EXPECT_EQ(D.chkVerbTrennen->isEnabled(), F.Aktiv);
        EXPECT_EQ(D.chkVerbTrennen->isChecked(), F.Haken);
        EXPECT_EQ(D.seZeitintervall->isHidden(), F.DFUE == 0);
        EXPECT_EQ(D.chkAuthentifizierung->isChecked(), F.DFUE > 0);
        EXPECT_EQ(D.edSMTPKontoName->isHidden(), F.DFUE == 0);
        EXPECT_EQ(D.cbMethode->currentIndex(), F.DFUE > 0 ? 1 : 0);
        EXPECT_EQ(D.nbMail->currentWidget(), F.DFUE > 0 ? D.MailApi : D.MailStd);
    }
}

TEST_F(SeitenTest, AnAddressWithoutAtOrDotIsRefusedAndKeepsTheDialogOpen)
{
    const QString Fehler = QStringLiteral("Keine gülige E-Mail-Adresse!") + CR
                           + QStringLiteral("(Zum Beispiel: \"praxis@beispiel.de\")");
    // "a@b" lacks the dot and "praxis.de" the at sign; either alone is refused. Empty text is
    // accepted, since an address is not required.
    const struct {
        const char* Text;
        bool Abgelehnt;
    } Faelle[] = {{"a@b", true}, {"praxis.de", true}, {"", false}, {"a@b.de", false}};
    TfrmParameter& D = Oeffnen();
    for (const auto& F : Faelle) {
        for (QLineEdit* E : {D.edEMailAdresse, D.edApiEMailAdresse}) {
            SCOPED_TRACE(std::string(F.Text) + " in " + E->objectName().toStdString());
            // Starting from another page makes the effect visible: a refusal has to bring the
            // e-mail page forward, an accepted address must leave the current page alone.
            D.pgcParameter->setCurrentWidget(D.tshStammdaten);
            E->setText(QLatin1String(F.Text));
            // Emitting the signal stands for leaving the field, without depending on the keyboard
            // focus.
            Q_EMIT E->editingFinished();
            EXPECT_EQ(MsgTexts(), F.Abgelehnt ? QStringList{Fehler} : QStringList{});
            EXPECT_EQ(D.pgcParameter->currentWidget(), F.Abgelehnt ? D.tshEMail : D.tshStammdaten);
            E->clear();   // a refused edit keeps the focus until it is right
            TestResponder().Reset();
        }
    }
    EXPECT_TRUE(EMailAdresseZulaessig(QString()));
    D.edEMailAdresse->setText(QStringLiteral("a@b"));
    // The save runs the same check even though the field was not left. It stops before the
    // settings are written, so the refused address does not reach them.
    D.btnSpeichern->click();
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(MsgTexts(), QStringList{Fehler});
    EXPECT_NE(Settings.EMailAdresse, "a@b");
}

TEST_F(SeitenTest, SavingWritesEveryMailKeyAndConfiguresTheHostsMailClient)
{
    QTcpServer Frei;   // a port where nobody answers, so the first check fails at once
    ASSERT_TRUE(Frei.listen(QHostAddress::LocalHost));
    // The port must be read while the server is listening, because serverPort returns 0 after
    // close.
    H->EMail->POPPort = Frei.serverPort();
    Frei.close();
    // The dialog starts with a connection and the disconnect switch on, so that choosing "Keine"
    // below has something to turn off.
    Settings.DFUE = 1;
    Settings.VerbTrennen = true;
    TfrmParameter& D = Oeffnen([](TfrmParameter& F) { F.DfuVerbindungen = [] { return QStringList{"Büro"}; }; });
    D.edEMailAdresse->setText(QStringLiteral("praxis@beispiel.de"));
    D.edAbsender->setText(QStringLiteral("Zahnarztpraxis Müller"));
    D.edSMTP->setText(QStringLiteral("smtp.beispiel.de"));
    D.edPOP3->setText(QStringLiteral("127.0.0.1"));
    D.edKontoName->setText(QStringLiteral("praxis"));
    D.edUserPW->setText(QStringLiteral("Pop§Wort"));
    D.cbDFUE->setCurrentIndex(0);   // "Keine": the disconnect switch goes off whatever it was
    D.chkAutoMail->setChecked(true);
    D.seZeitintervall->setValue(7);
    D.chkAuthentifizierung->setChecked(true);
    D.edSMTPKontoName->setText(QStringLiteral("smtpkonto"));
    D.edSMTPUserPW->setText(QStringLiteral("Smtp€Wort"));
    D.chkKlartextAnmeldung->setChecked(true);
    D.chkLocalLogon->setChecked(true);
    D.edLocalKontoName->setText(QStringLiteral("Outlook"));
    D.edLocalKontoPW->setText(QStringLiteral("ProfilWort"));
    D.cbBelegVersandArt->setCurrentIndex(1);
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible());
    EXPECT_FALSE(Settings.VerbTrennen);
    EXPECT_EQ(Settings.DFUE, 0);

    // The ini file is read by a second program, so the check does not rest on the code that wrote
    // it. The options matter: optionxform keeps the keys' capitals, which configparser would
    // lower, interpolation is off so that a percent sign in a value stays plain, and cp1252
    // decodes the umlauts.
    const QByteArray Json = RunPython(QStringLiteral(R"(
import sys, json, configparser
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
ini.read(sys.argv[1], encoding='cp1252')
sys.stdout.write(json.dumps(dict(ini['EMail'])))
)"),
                                      {UserIni()});
    const QJsonObject Ini = QJsonDocument::fromJson(Json).object();
    // A nullptr asks only that the key exists. It is used for the scrambled passwords, whose
    // values are checked separately below, and for switches this test does not set.
    const std::pair<const char*, const char*> Schluessel[] = {
        {"EMail", "praxis@beispiel.de"}, {"Absender", "Zahnarztpraxis Müller"}, {"SMTP", "smtp.beispiel.de"},
        {"POP3", "127.0.0.1"}, {"KontoName", "praxis"}, {"UserPW", nullptr}, {"DFUE", "0"},
        {"VerbTrennen", "0"}, {"AutoMail", "1"}, {"Zeitintervall", "7"}, {"AutoLoeschen", nullptr},
        {"SMTPFromPOP3", "0"}, {"SMTPKontoName", "smtpkonto"}, {"SMTPUserPW", nullptr},
        {"Authentifizierung", "1"}, {"KlartextAnmeldung", "1"}, {"LocalClient", "0"},
        {"LocalKontoName", "Outlook"}, {"LocalKontoPW", nullptr}, {"LocalLogon", "1"},
        {"LocalLogonSmtp", nullptr}, {"LocalLogonPop3", nullptr}, {"LocalLogonStay", nullptr},
        {"LocalDelete", nullptr}, {"LocalDialog", nullptr}, {"BelegVersandArt", "1"},
    };
    for (const auto& [Name, Wert] : Schluessel) {
        SCOPED_TRACE(Name);
        ASSERT_TRUE(Ini.contains(QLatin1String(Name)));
        if (Wert) {
            EXPECT_EQ(Ini.value(QLatin1String(Name)).toString(), QString::fromUtf8(Wert));
        }
    }
    // The passwords are stored in their scrambled form, never in clear.
    const std::pair<const char*, const char*> Passwoerter[] = {
        {"UserPW", "Pop§Wort"}, {"SMTPUserPW", "Smtp€Wort"}, {"LocalKontoPW", "ProfilWort"}};
    for (const auto& [Name, Klar] : Passwoerter) {
        SCOPED_TRACE(Name);
        const QString Gespeichert = Ini.value(QLatin1String(Name)).toString();
        EXPECT_NE(Gespeichert, QString::fromUtf8(Klar));
        // With true as its second argument ScrambleText gives the clear text back. The euro sign
        // in one of the passwords tests the encoding as well, since cp1252 has it and Latin-1 does
        // not.
        EXPECT_EQ(ScrambleText(Gespeichert, true), QString::fromUtf8(Klar));
    }
    // Searches the raw bytes of the whole file, so a clear copy under another key or in another
    // section would be found too. The word is plain ASCII and reads the same in either encoding.
    EXPECT_FALSE(Lesen(UserIni()).contains("ProfilWort"));

    const TKalvorMail& M = *H->EMail;
    // Saving has to reach the running mail client as well as the file. It holds the passwords in
    // clear, ready for the login, while the file holds them scrambled.
    EXPECT_EQ(M.POPServer, "127.0.0.1");
    EXPECT_EQ(M.POPUser, "praxis");
    EXPECT_EQ(M.POPPass, "Pop§Wort");
    EXPECT_EQ(M.Interval, 7);
    EXPECT_TRUE(M.AutoMail());   // the setter started the automatic check
    EXPECT_EQ(M.AbsenderName, "Zahnarztpraxis Müller");
    EXPECT_EQ(M.SMTPAuthentifizierung, TAuthentTypes::Login);
    EXPECT_EQ(M.SMTPUser, "smtpkonto");
    EXPECT_EQ(M.SMTPPass, "Smtp€Wort");
    EXPECT_TRUE(M.AllowPlainAuth);
    // The save has started the automatic check, so it is switched off again before the fixture
    // takes the host down.
    H->EMail->SetAutoMail(false);
}

// Five boxes of one kind side by side: each must reach its own setting.
TEST_F(SeitenTest, EachBoxOfTheMailProgramPageSavesIntoItsOwnSetting)
{
    // Pairs the box's object name with the setting it must reach, as a pointer to member, so one
    // loop can read five different fields.
    struct TKasten {
        const char* Name;
        bool TSettings::*Wert;
    };
    const TKasten Kaesten[] = {{"chkLocalLogonSmtp", &TSettings::LocalLogonSmtp},
                               {"chkLocalLogonPop3", &TSettings::LocalLogonPop3},
                               {"chkLocalLogonStay", &TSettings::LocalLogonStay},
                               {"chkLocalDialog", &TSettings::LocalDialog},
                               {"chkLocalDelete", &TSettings::LocalDelete}};
    // One round for each box: that box alone is ticked and all five settings are compared, 25
    // comparisons in all. Two boxes with swapped settings would fail in both of their rounds.
    for (const TKasten& Gewaehlt : Kaesten) {
        SCOPED_TRACE(Gewaehlt.Name);
        TfrmParameter& D = Oeffnen();
        D.cbMethode->setCurrentIndex(1);
        // The profile logon is ticked first because the boxes belonging to it are disabled without
        // it.
        D.chkLocalLogon->setChecked(true);
        for (const TKasten& K : Kaesten) {
            auto* Box = D.findChild<QCheckBox*>(QLatin1String(K.Name));
            ASSERT_NE(Box, nullptr);
            // Compares addresses, which works because both loops take references into the same
            // array. The other boxes are unticked explicitly, so nothing saved in the previous
            // round carries over.
            Box->setChecked(&K == &Gewaehlt);
        }
        D.btnSpeichern->click();
        ASSERT_FALSE(D.isVisible()) << MsgTexts().join(QLatin1Char('|')).toStdString();
        for (const TKasten& K : Kaesten)
            EXPECT_EQ(Settings.*K.Wert, &K == &Gewaehlt) << K.Name;
    }
}

// Switching "Bevorzugte Methode" put the stored address and sender into the
// page shown, over what the user had typed on the other page. Both pages
// edit the same two settings: the page shown takes what was typed.
TEST_F(SeitenTest, SwitchingTheMethodKeepsATypedAddressAndSender)
{
    Settings.EMailAdresse = QStringLiteral("alt@beispiel.de");
    Settings.Absender = QStringLiteral("Altes Labor");
    Settings.LocalClient = false;
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshEMail);
    D.activateWindow();
    // The typing below relies on keyboard focus, and a widget only gets it in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    // Replaces a field's text with real key presses, so the dialog sees typed input and not a
    // setText call.
    const auto Tippen = [](QLineEdit* Edit, const QString& Text) {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    };
    // Walks to the entry with the arrow keys, one step per press, as a user would. Index has to be
    // an existing entry: the loop ends only when it is reached.
    const auto Methode = [&D](int Index) {
        D.cbMethode->setFocus();
        while (D.cbMethode->currentIndex() != Index)
            QTest::keyClick(D.cbMethode, D.cbMethode->currentIndex() < Index ? Qt::Key_Down : Qt::Key_Up);
    };
    Tippen(D.edEMailAdresse, QStringLiteral("neu@beispiel.de"));
    Tippen(D.edAbsender, QStringLiteral("Neues Labor"));
    Methode(1);
    ASSERT_EQ(D.nbMail->currentWidget(), D.MailApi);
    EXPECT_EQ(D.edApiEMailAdresse->text(), QStringLiteral("neu@beispiel.de"));
    EXPECT_EQ(D.edApiAbsender->text(), QStringLiteral("Neues Labor"));
    // Only the sender is changed on this page. Going back must therefore bring the new sender
    // along and still keep the address typed on the first page.
    Tippen(D.edApiAbsender, QStringLiteral("Labor im Mailprogramm"));
    Methode(0);
    EXPECT_EQ(D.edEMailAdresse->text(), QStringLiteral("neu@beispiel.de"));
    EXPECT_EQ(D.edAbsender->text(), QStringLiteral("Labor im Mailprogramm"));
    ExpectNothingAsked();
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible()) << MsgTexts().join(QLatin1Char('|')).toStdString();
    // Neither stored start value survives. The address comes from the first page and the sender
    // from the second, though the first page is the one shown at the save.
    EXPECT_EQ(Settings.EMailAdresse, QStringLiteral("neu@beispiel.de"));
    EXPECT_EQ(Settings.Absender, QStringLiteral("Labor im Mailprogramm"));
}

TEST_F(SeitenTest, WithTheMailProgramChosenItsPagesAddressWins)
{
    Settings.EMailAdresse = QStringLiteral("alt@beispiel.de");
    // The box can only say on or off, so a save that turned the tick into 1 would lose this value.
    // Ticking it must keep the 3.
    Settings.Authentifizierung = 3;   // POP before SMTP, set in the ini by the site
    TfrmParameter& D = Oeffnen();
    D.edEMailAdresse->setText(QStringLiteral("direkt@beispiel.de"));
    D.cbMethode->setCurrentIndex(1);
    D.edApiEMailAdresse->setText(QStringLiteral("outlook@beispiel.de"));
    D.edApiAbsender->setText(QStringLiteral("Praxis im Outlook"));
    D.chkAuthentifizierung->setChecked(true);
    D.btnSpeichern->click();
    ASSERT_FALSE(D.isVisible());
    EXPECT_TRUE(Settings.LocalClient);
    EXPECT_EQ(Settings.EMailAdresse, "outlook@beispiel.de");
    EXPECT_EQ(Settings.Absender, "Praxis im Outlook");
    EXPECT_EQ(Settings.Authentifizierung, 3);
    EXPECT_EQ(IniValue(UserIni(), QStringLiteral("EMail"), QStringLiteral("EMail")), "outlook@beispiel.de");
}

TEST_F(SeitenTest, TheMailFolderButtonsTakeTheChosenFilesFolder)
{
    const QString Aus = Tree.Path(QStringLiteral("post/aus"));
    QList<TOpenDialog> Gesehen;
    // Answers the outgoing folder's dialog with a path and the other one with an empty string,
    // which stands for cancelling. The path ends in the placeholder "(ohne)", and the field must
    // receive only the folder in front of it.
    TOpenDialog::TestAnswer = [&](const TOpenDialog& od) {
        Gesehen << od;
        return od.Title == "Postausgang" ? Aus + QStringLiteral("/(ohne)") : QString();
    };
    TfrmParameter& D = Oeffnen();
    const QString EinVorher = D.edPostEinPfad->text();
    D.btnPostAusPfad->click();
    D.btnPostEinPfad->click();
    // Both entries are read by index below, so the count is asserted first. Entry 0 belongs to the
    // button clicked first, "Postausgang".
    ASSERT_EQ(Gesehen.size(), 2);
    for (const TOpenDialog& od : Gesehen) {
        EXPECT_EQ(od.Filter, "Alle Dateien (*.*)|*.*");
        EXPECT_EQ(od.FileName, "(ohne)");
        EXPECT_EQ(od.DefaultExt, "");
    }
    EXPECT_EQ(Gesehen[0].Title, "Postausgang");
    EXPECT_EQ(Gesehen[1].Title, "Posteingang");
    EXPECT_EQ(Gesehen[1].InitialDir, EinVorher);
    EXPECT_EQ(D.edPostAusPfad->text(), Aus);
    EXPECT_EQ(D.edPostEinPfad->text(), EinVorher);   // cancelled
    // Typed with a closing separator: leaving the field turns "post/ein/" into "post/ein", and
    // that form is what the save stores.
    D.edPostEinPfad->setText(Tree.Path(QStringLiteral("post/ein/")));
    Q_EMIT D.edPostEinPfad->editingFinished();
    EXPECT_EQ(D.edPostEinPfad->text(), Tree.Path(QStringLiteral("post/ein")));
    D.btnSpeichern->click();
    EXPECT_EQ(Settings.PostAusPfad, Aus);
    EXPECT_EQ(Settings.PostEinPfad, Tree.Path(QStringLiteral("post/ein")));
}

// A mail folder typed and stored with F4 without leaving its field keeps the
// folder typed, without its closing separator, as leaving the field gives it.
TEST_F(SeitenTest, AMailFolderTypedAndStoredWithF4WithoutLeavingItsFieldIsStored)
{
    // Pointers to members, because each round has a new dialog. A plain pointer to the edit would
    // be left dangling once Oeffnen replaces the dialog.
    struct Fall {
        const char* Name;
        QLineEdit* TfrmParameter::*Feld;
        QString TSettings::*Wert;
    };
    const Fall Faelle[] = {{"Postausgang", &TfrmParameter::edPostAusPfad, &TSettings::PostAusPfad},
                           {"Posteingang", &TfrmParameter::edPostEinPfad, &TSettings::PostEinPfad}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        const QString Ordner = Tree.Path(QStringLiteral("post/") + QLatin1String(F.Name));
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshEMail);
        QLineEdit* Feld = D.*(F.Feld);
        QTest::keyClick(Feld, Qt::Key_A, Qt::ControlModifier);
        // The separator at the end has to be removed by the save itself here, since F4 is pressed
        // with the text still in the field.
        QTest::keyClicks(Feld, Ordner + QLatin1Char('/'));
        QTest::keyClick(Feld, Qt::Key_F4);
        ASSERT_FALSE(D.isVisible());
        EXPECT_EQ(Settings.*(F.Wert), Ordner);
    }
}

// The real file dialog wanted an existing file named "(ohne)", so a new,
// empty mail folder could not be chosen at all.
TEST_F(SeitenTest, AMailFolderButtonTakesAFolderThatHoldsNoFile)
{
    const QString Leer = Tree.Path(QStringLiteral("post/leer"));
    ASSERT_TRUE(QDir().mkpath(Leer));
    TfrmParameter& D = Oeffnen();
    // The dialog opens in the folder the field names, so accepting it unchanged has to return this
    // same empty folder.
    D.edPostAusPfad->setText(Leer);
    Q_EMIT D.edPostAusPfad->editingFinished();
    bool Angenommen = false, Verweigert = false;
    QTimer Blick;
    // The click further down does not return until the file dialog closes, so the timer does the
    // user's part from inside the dialog's event loop. No TestAnswer is set here, which is why the
    // real dialog appears.
    QObject::connect(&Blick, &QTimer::timeout, [&] {
        QWidget* Oben = QApplication::activeModalWidget();
        auto* Dialog = qobject_cast<QFileDialog*>(Oben);
        if (Oben && !Dialog) {   // the dialog's "file not found" box
            Verweigert = true;
            Oben->close();
        } else if (Dialog && !Angenommen) {
            EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Postausgang"));
            // Set before accept, because accept may open a message box with its own event loop, in
            // which the timer fires again. That call must already know that the dialog has been
            // accepted once.
            Angenommen = true;
            static_cast<QDialog*>(Dialog)->accept();   // QFileDialog hides accept()
        } else if (Dialog) {
            // The dialog is still open after it was accepted, so it did not take the folder.
            // Rejecting it keeps the click below from waiting forever.
            Verweigert = true;
            Dialog->reject();
        }
    });
    Blick.start(5);
    D.btnPostAusPfad->click();
    // The timer's function refers to local variables, and the checks that follow need it quiet.
    Blick.stop();
    EXPECT_TRUE(Angenommen);
    EXPECT_FALSE(Verweigert);
    EXPECT_EQ(D.edPostAusPfad->text(), Leer);
}

// ---- "Benutzer"

TEST_F(SeitenTest, OnlyAUserWhoMayMaintainUsersSeesTheUsersPage)
{
    // Both users may open the settings, but only ANNA has the right to maintain users. That one
    // right is the difference being tested.
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"Parameter"});
    for (const char* Wer : {"BERT", "ANNA"}) {
        SCOPED_TRACE(Wer);
        CurrentUser = QLatin1String(Wer);
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBenutzer);
        const bool Darf = CurrentUser == "ANNA";
        // For BERT the change of page is undone: the dialog goes back to "Stammdaten", tells him
        // why and keeps the users' panel hidden.
        EXPECT_EQ(D.pgcParameter->currentWidget(), Darf ? D.tshBenutzer : D.tshStammdaten);
        EXPECT_EQ(D.pnlBenutzer->isVisible(), Darf);
        EXPECT_EQ(MsgTexts(), Darf ? QStringList{} : QStringList{RechteMeldung});
        if (Darf) {
            // The panel has to disappear when the page is left, for a user with the right as well.
            D.pgcParameter->setCurrentWidget(D.tshDrucker);
            EXPECT_TRUE(D.pnlBenutzer->isHidden());
        }
        TestResponder().Reset();
        D.btnAbbrechen->click();
        EXPECT_FALSE(D.isVisible());
    }
}

TEST_F(SeitenTest, TheControlsFollowEachActionOnTheUsers)
{
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);   // no user yet: anybody may
    ASSERT_TRUE(D.pnlBenutzer->isVisible());
    // list, insert, edit, delete, save, discard enabled; name, rights box "Benutzer bearbeiten" editable
    using Stand = std::array<bool, 8>;
    // Takes eight states in a fixed order, so one comparison covers the whole page. The last two
    // are negated ReadOnly values, so true means the same throughout: usable.
    auto Zustand = [&D] {
        return Stand{D.grdBenutzer->isEnabled(),         D.btnBenutzerEinfuegen->isEnabled(),
                     D.btnBenutzerBearbeiten->isEnabled(), D.btnBenutzerLoeschen->isEnabled(),
                     D.btnBenutzerSpeichern->isEnabled(),  D.btnBenutzerVerwerfen->isEnabled(),
                     !D.edBenutzer->ReadOnly(),            !D.chkBenutzerBearbeiten->ReadOnly()};
    };
    // With no users stored, only the list and the insert button can be used, as there is nothing
    // to edit or delete.
    EXPECT_EQ(Zustand(), (Stand{true, true, false, false, false, false, false, false}));

    D.btnBenutzerEinfuegen->Click();
    EXPECT_EQ(H->tblUser.State(), dsInsert);
    // The first user keeps the right to maintain users.
    EXPECT_EQ(Zustand(), (Stand{false, false, false, false, true, true, true, false}));
    // All five rights are ticked in advance for the first user. Only the box for maintaining users
    // is locked, so the others can still be taken away.
    for (TJXDBCheckBox* C : {D.chkZLJumbos, D.chkKunden, D.chkParameterRecht, D.chkELab, D.chkBenutzerBearbeiten})
        EXPECT_TRUE(C->GetChecked()) << C->objectName().toStdString();
    EXPECT_FALSE(D.chkKunden->ReadOnly());
    QTest::keyClicks(D.edBenutzer, QStringLiteral("anna"));
    D.btnBenutzerSpeichern->Click();
    EXPECT_EQ(H->tblUser.State(), dsBrowse);
    EXPECT_EQ(Zustand(), (Stand{true, true, true, true, false, false, false, false}));
    EXPECT_EQ(BenutzerNamen(), QStringList{"ANNA"});

    D.btnBenutzerEinfuegen->Click();
    EXPECT_EQ(Zustand(), (Stand{false, false, false, false, true, true, true, true}));   // not the first
    // Discarding returns the buttons to the browse state, and the name list below shows that the
    // empty record was not stored.
    D.btnBenutzerVerwerfen->Click();
    EXPECT_EQ(Zustand(), (Stand{true, true, true, true, false, false, false, false}));
    D.btnBenutzerBearbeiten->Click();
    EXPECT_EQ(H->tblUser.State(), dsEdit);
    EXPECT_EQ(Zustand(), (Stand{false, false, false, false, true, true, true, true}));
    D.btnBenutzerVerwerfen->Click();
    EXPECT_EQ(BenutzerNamen(), QStringList{"ANNA"});
    EXPECT_EQ(D.edPasswort->echoMode(), QLineEdit::Password);
    ExpectNothingAsked();
}

// Each box, found by the caption the user reads, clears its own right of
// the user and no other.
TEST_F(SeitenTest, EachRightsBoxSavesItsOwnRight)
{
    const struct {
        const char* Caption;
        const char* Field;
    } Rows[] = {{"Jumbo's bearbeiten", "ZLJumbos"},     {"Labordaten bearbeiten", "Kunden"},
                {"Parameter bearbeiten", "Parameter"}, {"Mailadressen ändern", "ELab"},
                {"Benutzer bearbeiten", "BenutzerBearbeiten"}};
    // Both users start with all five rights, so a cleared one can only come from the click in this
    // test. BERT is edited while ANNA is logged in, which leaves her own right to maintain users
    // untouched.
    const QStringList Rechte{"ZLJumbos", "Kunden", "Parameter", "ELab", "BenutzerBearbeiten"};
    BenutzerAnlegen(QStringLiteral("ANNA"), Rechte);
    BenutzerAnlegen(QStringLiteral("BERT"), Rechte);
    CurrentUser = QStringLiteral("ANNA");
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Caption);
        ASSERT_TRUE(H->tblUser.Locate(QStringLiteral("Benutzer"), QStringLiteral("BERT"), 0));
        D.btnBenutzerBearbeiten->Click();
        QList<TJXDBCheckBox*> Boxes;
        // Finds the box by its caption and requires exactly one match. A caption used twice, or
        // one that was changed, fails here instead of testing the wrong box.
        for (TJXDBCheckBox* Box : D.pnlBenutzer->findChildren<TJXDBCheckBox*>())
            if (Box->Caption() == QString::fromUtf8(Row.Caption))
                Boxes << Box;
        ASSERT_EQ(Boxes.size(), 1);
        // BERT still lacks the right cleared in the round before. Ticking whatever is off restores
        // all five, and the click after this loop clears only the current one.
        for (TJXDBCheckBox* Box : D.pnlBenutzer->findChildren<TJXDBCheckBox*>())
            if (!Box->GetChecked())
                QTest::mouseClick(Box, Qt::LeftButton);  // the previous row's box back on
        QTest::mouseClick(Boxes[0], Qt::LeftButton);
        D.btnBenutzerSpeichern->Click();
        // A separate table object reads what was stored, not what the page's cursor holds. In each
        // round the one right belonging to the row must be off and the other four on.
        TTable U(&TSession::Default());
        U.SetDatabaseName(QStringLiteral("Daruze"));
        U.SetTableName(QStringLiteral("DUsr.DB"));
        U.Open();
        ASSERT_TRUE(U.Locate(QStringLiteral("Benutzer"), QStringLiteral("BERT"), 0));
        for (const QString& Recht : Rechte)
            EXPECT_EQ(U.FieldByName(Recht).AsBoolean(), Recht != QLatin1String(Row.Field)) << Recht.toStdString();
    }
    ExpectNothingAsked();
}

TEST_F(SeitenTest, TheNameIsKeptInUpperCaseAndADuplicateNameIsTold)
{
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter"});
    CurrentUser = QStringLiteral("ANNA");
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    D.btnBenutzerEinfuegen->Click();
    // The field turns the letters into capitals while they are typed, so "anna" collides with the
    // stored "ANNA" when it is saved.
    QTest::keyClicks(D.edBenutzer, QStringLiteral("anna"));
    EXPECT_EQ(D.edBenutzer->text(), "ANNA");
    D.btnBenutzerSpeichern->Click();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{"Der Benutzername ist bereits vorhanden !"});
    // The refused record stays open in insert state, so the name can be corrected and saved again
    // without starting over.
    EXPECT_EQ(H->tblUser.State(), dsInsert);
    EXPECT_TRUE(D.btnBenutzerSpeichern->isEnabled());
    TestResponder().Reset();
    D.edBenutzer->selectAll();
    QTest::keyClicks(D.edBenutzer, QStringLiteral("bert"));
    D.btnBenutzerSpeichern->Click();
    EXPECT_EQ(H->tblUser.State(), dsBrowse);
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT"}));
    ExpectNothingAsked();
}

TEST_F(SeitenTest, TheLoggedInUserIsKeptWhileOthersExistAndMayGoWhenAlone)
{
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"BenutzerBearbeiten", "Parameter"});
    CurrentUser = QStringLiteral("ANNA");
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    H->tblUser.Locate(QStringLiteral("Benutzer"), QStringLiteral("ANNA"), 0);
    // The question comes before the check for one's own account, so even a "Yes" is followed by
    // the refusal and both texts are logged.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Benutzer wirklich löschen?"));
    D.btnBenutzerLoeschen->Click();
    EXPECT_EQ(MsgTexts(), (QStringList{"Benutzer wirklich löschen?", "Sie können sich nicht selbst löschen!"}));
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT"}));
    TestResponder().Reset();

    H->tblUser.Locate(QStringLiteral("Benutzer"), QStringLiteral("BERT"), 0);
    // BERT is deleted in two attempts: "No" must leave him stored, and "Yes" on the same record
    // removes him.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("löschen"));
    D.btnBenutzerLoeschen->Click();
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT"}));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("löschen"));
    D.btnBenutzerLoeschen->Click();
    EXPECT_EQ(BenutzerNamen(), QStringList{"ANNA"});
    TestResponder().Reset();

    // Alone, the logged-in user may delete herself; no user, no rights to check.
    H->tblUser.First();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("löschen"));
    D.btnBenutzerLoeschen->Click();
    EXPECT_EQ(BenutzerNamen(), QStringList{});
    // With the last user gone the two buttons have no record to work on.
    EXPECT_FALSE(D.btnBenutzerBearbeiten->isEnabled());
    EXPECT_FALSE(D.btnBenutzerLoeschen->isEnabled());
    // The check for a user with access does not hold up the close when there are no users at all.
    D.btnAbbrechen->click();
    EXPECT_FALSE(D.isVisible());
}

TEST_F(SeitenTest, UsersWhoOnlySplitTheRightsRefuseTheCloseOnEveryButton)
{
    // Each of the two rights needed for access exists, but with different users. Counting the
    // rights separately would let the dialog close; one user has to hold both.
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"Parameter"});
    const QString Text = QStringLiteral("Sie haben keinen Benutzer mit Zugangsrechten zu diesem Programm angelegt !")
                         + CR + QStringLiteral("Bitte entsprechende Rechte zuweisen oder alle Benutzer löschen");
    TfrmParameter& D = Oeffnen();
    // The check at the close has to look through the users. Standing on the last one and
    // remembering the name shows whether it moved the page's cursor.
    H->tblUser.Last();
    const QString Steht = H->tblUser.FieldByName(QStringLiteral("Benutzer")).AsString();
    for (QPushButton* Knopf : {D.btnSpeichern, D.btnAbbrechen}) {
        SCOPED_TRACE(Knopf->objectName().toStdString());
        Knopf->click();
        EXPECT_TRUE(D.isVisible());
        // Entry 0 is read next, so an empty log has to end the test here.
        ASSERT_FALSE(MsgLog().isEmpty());
        EXPECT_EQ(MsgLog()[0].Kind, MsgRequest::TKind::Beep);
        EXPECT_EQ(MsgLog()[0].Beep, TBeepKind::Warning);
        EXPECT_EQ(MsgTexts(), QStringList{Text});
        EXPECT_EQ(H->tblUser.FieldByName(QStringLiteral("Benutzer")).AsString(), Steht);   // the row stays
        TestResponder().Reset();
    }
    // A user still being edited does not count before it is saved, and a
    // refused close leaves the edit as it was.
    H->tblUser.First();
    // ANNA gets the missing right in the open record only. The close asks about this change, and
    // after "Cancel" both the edit state and the new value must still be there.
    H->tblUser.Edit();
    H->tblUser.FieldByName(QStringLiteral("Parameter")).SetAsBoolean(true);
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Änderungen am Benutzer"));
    D.btnAbbrechen->click();
    EXPECT_TRUE(D.isVisible());
    EXPECT_EQ(H->tblUser.State(), dsEdit);
    EXPECT_TRUE(H->tblUser.FieldByName(QStringLiteral("Parameter")).AsBoolean());
    H->tblUser.Cancel();
    TestResponder().Reset();
    // The same change again, this time posted. ANNA now holds both rights, so the save closes the
    // dialog without asking anything.
    H->tblUser.First();
    H->tblUser.Edit();
    H->tblUser.FieldByName(QStringLiteral("Parameter")).SetAsBoolean(true);
    H->tblUser.Post();
    D.btnSpeichern->click();
    EXPECT_FALSE(D.isVisible());
    ExpectNothingAsked();
}

// A user typed on the page used to be dropped by every close: "Speichern"
// and F4 stored the settings but not the user, and "Abbrechen" dropped it
// without a word. Saving the dialog saves the user; any other close asks.
TEST_F(SeitenTest, AUserBeingTypedIsSavedWithTheDialogAndAskedForOnEveryOtherClose)
{
    // The stored users split the two rights: only a saved new user lets the
    // dialog close.
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"Parameter"});
    CurrentUser = QStringLiteral("ANNA");
    const QString Frage = QStringLiteral("Sollen die Änderungen am Benutzer noch gespeichert werden ?");
    // A null Answer means that no question may come. The order of the rows matters: CARL's stored
    // record supplies the user with both rights, and without him FRED's close, which stores
    // nothing, would be refused.
    const struct {
        const char* Name;
        const char* Close;    // "Speichern", "F4" or "Abbrechen"
        const char* Answer;   // to the question, when one comes
        bool Closed, Stored;
    } Rows[] = {
        {"CARL", "Speichern", nullptr, true, true},
        {"DORA", "F4", nullptr, true, true},
        {"EMIL", "Abbrechen", "Yes", true, true},
        {"FRED", "Abbrechen", "No", true, false},
        {"GRIT", "Abbrechen", "Cancel", false, false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TfrmParameter& D = Oeffnen();
        D.pgcParameter->setCurrentWidget(D.tshBenutzer);
        ASSERT_TRUE(D.pnlBenutzer->isVisible());
        TestResponder().Reset();
        D.btnBenutzerEinfuegen->Click();
        // Typed in small letters and looked up in capitals, since the field converts the name.
        QTest::keyClicks(D.edBenutzer, QString::fromLatin1(Row.Name).toLower());
        if (Row.Answer)
            ExpectQuestion(QLatin1String(Row.Answer), Frage);
        if (QLatin1String(Row.Close) == QLatin1String("F4"))
            QTest::keyClick(D.edBenutzer, Qt::Key_F4);
        else if (QLatin1String(Row.Close) == QLatin1String("Speichern"))
            D.btnSpeichern->click();
        else
            D.btnAbbrechen->click();
        EXPECT_EQ(D.isVisible(), !Row.Closed);
        // Read from the stored table, so a name that merely stands on the page does not count.
        EXPECT_EQ(BenutzerNamen().contains(QLatin1String(Row.Name)), Row.Stored);
        if (!Row.Answer)
            ExpectNothingAsked();
        if (!Row.Closed) {
            // The user stays on the page as typed, to be saved or dropped there.
            EXPECT_EQ(H->tblUser.State(), dsInsert);
            EXPECT_EQ(D.edBenutzer->text(), QLatin1String(Row.Name));
            // The open record has to be dropped before the dialog can be cancelled without a
            // question. It also brings the table back to browse state, which the check after this
            // block expects.
            D.btnBenutzerVerwerfen->Click();
            D.btnAbbrechen->click();
            EXPECT_FALSE(D.isVisible());
        }
        EXPECT_EQ(H->tblUser.State(), dsBrowse);
    }
    // FRED and GRIT are missing: one was declined at the question, the other discarded on the
    // page.
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT", "CARL", "DORA", "EMIL"}));
}

// Coming back to the users page checks the right to maintain users. That
// check searched the logged-in user on the page's own cursor, which stored
// the user being edited there and moved the page to another row; "Nein" at
// the close could then take nothing back.
TEST_F(SeitenTest, ComingBackToTheUsersPageLeavesTheUserBeingEditedAlone)
{
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"Parameter"});
    CurrentUser = QStringLiteral("ANNA");
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    ASSERT_TRUE(D.pnlBenutzer->isVisible());
    ASSERT_TRUE(H->tblUser.Locate(QStringLiteral("Benutzer"), QStringLiteral("BERT"), 0));
    D.btnBenutzerBearbeiten->Click();
    ASSERT_EQ(H->tblUser.State(), dsEdit);
    D.edBenutzer->setFocus();
    D.edBenutzer->selectAll();
    QTest::keyClicks(D.edBenutzer, QStringLiteral("berta"));
    // Leaving the page and coming back runs the check of the right again while BERT's record is
    // open with the changed name "BERTA".
    D.pgcParameter->setCurrentWidget(D.tshDrucker);
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    EXPECT_EQ(D.pgcParameter->currentWidget(), D.tshBenutzer);
    EXPECT_EQ(H->tblUser.State(), dsEdit) << "the user being edited is not stored";
    EXPECT_EQ(D.edBenutzer->text(), QStringLiteral("BERTA")) << "and the page stays on it";
    // A separate cursor still finds the old name, so switching pages has not stored the edit.
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT"}));
    ExpectNothingAsked();
    // "No" can only restore the old name if the record was still open. The list after the close
    // must therefore read "BERT", not "BERTA".
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("gespeichert werden"));
    D.btnAbbrechen->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT"}));
    EXPECT_EQ(H->tblUser.State(), dsBrowse);
}

// Another station works on DUsr.DB: "edit <name>" holds the user's row,
// "write" holds the table in a transaction with a row written, "cancel" and
// "rollback" give them back.
QUORBEL_CHILD_ENTRY(BenutzerStation)
{
    // The station has its own session and its own database object on the folder passed as the
    // first argument, so its locks count as another user's.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("DUsr.DB"));
    // The test waits for this line before it sends its first command.
    ChildSay(QStringLiteral("ready"));
    // Reads one command per line and gives exactly one line back, "ok" or the error's text, so the
    // test can pair answers with commands. An empty line ends the loop.
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        const QStringList Cmd = Line.split(QLatin1Char(' '));
        try {
            // Opened on the first command and inside the try block, so a failure to open is sent
            // back as an answer and does not end the process.
            if (!T.Active())
                T.Open();
            if (Cmd[0] == QLatin1String("edit")) {
                T.Locate(QStringLiteral("Benutzer"), Cmd.value(1), 0);
                // The row stays held from here until "cancel" arrives, which gives the test time
                // to try the same row.
                T.Edit();
            } else if (Cmd[0] == QLatin1String("cancel")) {
                T.Cancel();
            } else if (Cmd[0] == QLatin1String("write")) {
                // The transaction is left open on purpose and holds the table until "rollback",
                // which also takes the written row back.
                Db.StartTransaction();
                T.Append();
                T.FieldByName(QStringLiteral("Benutzer")).SetAsString(QStringLiteral("STATION2"));
                T.Post();
            } else if (Cmd[0] == QLatin1String("rollback")) {
                Db.Rollback();
            }
            ChildSay(QStringLiteral("ok"));
        } catch (const std::exception& E) {
            ChildSay(QString::fromUtf8(E.what()));
        }
    }
    return 0;
}

// Every failure of the save used to be told as a duplicate name; a row or
// table another station holds now shows the engine's own text, and the
// user's input stays in the record.
TEST_F(SeitenTest, AUserRowHeldByAnotherStationShowsTheEnginesTextNotTheDuplicateText)
{
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter"});
    BenutzerAnlegen(QStringLiteral("BERT"), {"Parameter"});
    CurrentUser = QStringLiteral("ANNA");
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("BenutzerStation"), {DataDir()}));
    ASSERT_TRUE(Station.WaitForLine(QStringLiteral("ready"), 20000)) << Station.StandardError().toStdString();
    // Sends one command and waits up to 20 seconds for its single answer. When "ok" comes back,
    // the lock is already in place or released, so no waiting time is needed in between.
    auto Sagen = [&Station](const QString& Befehl) {
        Station.WriteLine(Befehl);
        return Station.ReadLine(20000);
    };
    TfrmParameter& D = Oeffnen();
    D.pgcParameter->setCurrentWidget(D.tshBenutzer);
    TestResponder().Reset();

    ASSERT_EQ(Sagen(QStringLiteral("edit BERT")), "ok");
    H->tblUser.Locate(QStringLiteral("Benutzer"), QStringLiteral("BERT"), 0);
    // The row is held, so the refusal comes at the edit button already. The table stays in browse
    // state and the button stays enabled for another try.
    D.btnBenutzerBearbeiten->Click();
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("von einem anderen Benutzer bearbeitet"))) << MsgTexts()[0].toStdString();
    EXPECT_NE(MsgTexts()[0], BenutzerVorhanden);
    EXPECT_EQ(H->tblUser.State(), dsBrowse);
    EXPECT_TRUE(D.btnBenutzerBearbeiten->isEnabled());
    // Released before the next part, so the failure that follows comes from the table lock alone.
    ASSERT_EQ(Sagen(QStringLiteral("cancel")), "ok");
    TestResponder().Reset();

    ASSERT_EQ(Sagen(QStringLiteral("write")), "ok");
    D.btnBenutzerEinfuegen->Click();
    QTest::keyClicks(D.edBenutzer, QStringLiteral("carl"));
    D.btnBenutzerSpeichern->Click();
    ExpectBeep(TBeepKind::Warning);
    ASSERT_EQ(MsgTexts().size(), 1);
    // The beep is the same as for a duplicate name, so only the text tells the two failures apart.
    // It must differ from the duplicate text and name the table.
    EXPECT_NE(MsgTexts()[0], BenutzerVorhanden);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("DUsr"), Qt::CaseInsensitive)) << MsgTexts()[0].toStdString();
    EXPECT_EQ(H->tblUser.State(), dsInsert);
    // The typed name is still in the open record, so the second save below succeeds without typing
    // it again.
    EXPECT_EQ(H->tblUser.FieldByName(QStringLiteral("Benutzer")).AsString(), "CARL");
    TestResponder().Reset();

    ASSERT_EQ(Sagen(QStringLiteral("rollback")), "ok");
    D.btnBenutzerSpeichern->Click();
    EXPECT_EQ(H->tblUser.State(), dsBrowse);
    // STATION2 is not in the list, because the other station rolled its row back.
    EXPECT_EQ(BenutzerNamen(), (QStringList{"ANNA", "BERT", "CARL"}));
    ExpectNothingAsked();
}

// ---- The mail box opens the e-mail page alone

TEST_F(SeitenTest, TheMailBoxsParameterButtonOpensTheDialogWithOnlyTheMailPage)
{
    TDialogFabrik Dialoge;
    MailDialogeRegistrieren(Dialoge, nullptr);
    std::unique_ptr<TPlanDialog> Fenster = Dialoge.Erzeugen(QStringLiteral("TfrmVerbindung"));
    // V points into the window that Fenster owns, so Fenster has to stay alive for the rest of the
    // test.
    auto* V = DialogFenster<TfrmVerbindung>(*Fenster);
    ASSERT_NE(V, nullptr);
    ASSERT_TRUE(V->ParameterDialog);
    QStringList Reiter;
    QWidget* Aktuell = nullptr;
    // btnParameterClick does not return while the settings dialog is open, so the checks are
    // queued beforehand and run inside its event loop. The global frmParameter points to the
    // dialog only during that time.
    QTimer::singleShot(0, [&] {
        // A failed assertion here leaves only the lambda, not the test. Reiter then stays empty,
        // and the comparison after the click fails too.
        ASSERT_NE(frmParameter, nullptr);
        for (int i = 0; i < frmParameter->pgcParameter->count(); ++i)
            if (frmParameter->pgcParameter->isTabVisible(i))
                Reiter << frmParameter->pgcParameter->tabText(i);
        Aktuell = frmParameter->pgcParameter->currentWidget();
        EXPECT_EQ(Aktuell, frmParameter->tshEMail);
        // Closes the dialog, which is what lets the call below return.
        frmParameter->btnAbbrechen->click();
    });
    V->btnParameterClick();
    EXPECT_EQ(Reiter, QStringList{"E-Mail"});
    EXPECT_NE(Aktuell, nullptr);
    EXPECT_EQ(frmParameter, nullptr);   // released by the mail box
}

// Pictures for a person to look at; nothing is compared.
TEST_F(SeitenTest, SavesAPictureOfEachOfItsPages)
{
    SetPrinterListProvider([] { return QStringList{"Laser", "Tinte"}; });
    Settings.AutoMail = true;
    Settings.Authentifizierung = 1;
    BenutzerAnlegen(QStringLiteral("ANNA"), {"BenutzerBearbeiten", "Parameter", "ZLJumbos"});
    CurrentUser = QStringLiteral("ANNA");
    TfrmParameter& D = Oeffnen();
    // The pictures go beside the test program, not into the copied data folder.
    const QString Folder = QCoreApplication::applicationDirPath() + QStringLiteral("/core_screens");
    ASSERT_TRUE(QDir().mkpath(Folder));
    const std::pair<QWidget*, const char*> Seiten[] = {
        {D.tshDrucker, "drucker"}, {D.tshEMail, "email"}, {D.tshBenutzer, "benutzer"}};
    for (const auto& [Seite, Name] : Seiten) {
        D.pgcParameter->setCurrentWidget(Seite);
        // A refused change of page would leave the old page in front and save its picture under
        // the wrong name.
        EXPECT_EQ(D.pgcParameter->currentWidget(), Seite);
        EXPECT_TRUE(D.grab().save(Folder + QStringLiteral("/parameter_") + QLatin1String(Name)
                                  + QStringLiteral(".png")));
    }
    // The e-mail page has two faces. The loop took the one for the direct method, and this adds
    // the one for the mail program.
    D.cbMethode->setCurrentIndex(1);
    D.pgcParameter->setCurrentWidget(D.tshEMail);
    EXPECT_TRUE(D.grab().save(Folder + QStringLiteral("/parameter_email_client.png")));
    std::cout << "Bilder in " << Folder.toStdString() << "\n";
}
