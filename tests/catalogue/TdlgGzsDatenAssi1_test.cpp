// The data-maintenance assistant driven through its buttons.
#include "catalogue/TdlgGzsDatenAssi1.h"
#include "core/PrGlobal.h"
#include "core/StartupChecks.h"
#include "core/TSettings.h"
#include "core/TdlgSuchen.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/PflegeFixture.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

// Drives a paged wizard that exports or imports maintenance packages, calling its button handlers
// and then reading the page index, the modal result and the message texts. SetUp points the
// program folder into the test's own tree, Open builds and shows one window with its hooks filled,
// and TearDown destroys that window before the base fixture winds down. A question box runs inside
// the click that raises it, so its answer is scripted before that click. Results seen here are 1
// for a finished run, 2 for a confirmed cancel, 3 for a failure and 5 for an installed table
// package.
class DatenAssiTest : public PflegeTest {
protected:
    // The base SetUp has to run first, because the lines after it ask Tree for the program folder.
    void SetUp() override
    {
        PflegeTest::SetUp();
        // The environment belongs to the whole process, so the old value is kept for TearDown;
        // otherwise later tests would run under this user name.
        SavedUser = qgetenv("USER");
        qputenv("USER", "pflege-test-ohne-medium");
        Settings.ProgramPath = Tree.ProgramDir();
        // Page 3 refuses to go on when the proposed export folder is missing, so the folder has to
        // exist for the export runs that write to disk.
        QDir().mkpath(Tree.ProgramDir() + QStringLiteral("/Export"));
        QDir().mkpath(Tree.ProgramDir() + QStringLiteral("/Import"));
    }
    void TearDown() override
    {
        // The window goes first, while the environment and the base fixture it was built on are
        // still in place.
        Dlg.reset();
        qputenv("USER", SavedUser);
        PflegeTest::TearDown();
    }

    TdlgGzsDatenAssi1& Open(const QString& PackageFile = QString(), const QString& LaborMail = QString())
    {
        // The new window is constructed before the assignment deletes the old one. Tests that need
        // the old window gone first, for example to let it leave its folders behind, call
        // Dlg.reset() themselves. A reference returned earlier is dead after either.
        Dlg = std::make_unique<TdlgGzsDatenAssi1>();
        // These values are set before show(), so the welcome page already appears with them. A
        // given package file is what turns the run into an import; an empty name leaves the choice
        // to the page.
        Dlg->ImportWithoutAsking = !PackageFile.isEmpty();
        Dlg->LaborMail = LaborMail;
        Dlg->PackageFile = PackageFile;
        // Exclusive access is granted by default. A test that wants a refusal overwrites the hook
        // after Open, which is early enough because the hook is first asked on the last page.
        Dlg->ExklusivPruefen = [] { return true; };
        Dlg->Heute = [] { return Tag(); };
        Dlg->show();
        return *Dlg;
    }
    // Counts by walking the window's own recipient table, so the cursor of tAD1 stands at the end
    // afterwards.
    int RecipientRows()
    {
        int Rows = 0;
        for (Dlg->tAD1.First(); !Dlg->tAD1.Eof(); Dlg->tAD1.Next())
            ++Rows;
        return Rows;
    }

    std::unique_ptr<TdlgGzsDatenAssi1> Dlg;
    QByteArray SavedUser;
};

// Walks the export side in both directions. For STANDARD the pages are 0, 1, 3, 8; only PREIS puts
// page 2 between 1 and 3.
TEST_F(DatenAssiTest, ExportPagesForwardAndBack)
{
    TdlgGzsDatenAssi1& D = Open(QString(), QStringLiteral("lab@x.de"));
    EXPECT_EQ(D.PageIndex(), 0);
    EXPECT_TRUE(D.rbExport->isChecked());
    EXPECT_FALSE(D.btnZurueck->isEnabled());
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 1);
    D.btnWeiterClick();  // STANDARD passes over the price page
    EXPECT_EQ(D.PageIndex(), 3);
    // Mail is open here because of the chosen kind. The address given to Open is not what enables
    // it, since a run without one can also click this button.
    EXPECT_TRUE(D.rbEMail->isEnabled());
    // Several passes of page 3, by disk and by mail, leave one recipient row.
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 8);
    EXPECT_EQ(D.btnWeiter->text(), QStringLiteral("&Fertigstellen"));
    EXPECT_EQ(D.memVorgang->toPlainText(),
              QStringLiteral("Exportiere Standard-Pflege\nmit allen Artikeln und Preisen\nauf angegebenen Datenträger."));
    // Three passes follow: by disk above, then by mail, then by disk again. If page 8 added a
    // recipient each time it was entered, the table would hold more than the one row expected
    // below.
    D.btnZurueckClick();
    EXPECT_EQ(D.PageIndex(), 3);
    D.rbEMail->click();
    D.btnWeiterClick();
    D.btnZurueckClick();
    D.rbDatentraeger->click();
    D.btnWeiterClick();
    EXPECT_EQ(RecipientRows(), 1);
    // Back to the kinds: BASIS cannot be mailed.
    D.btnZurueckClick();
    // Page 2 is passed over backwards as well: 8 to 3, then 3 to 1.
    D.btnZurueckClick();
    EXPECT_EQ(D.PageIndex(), 1);
    D.rbBasis->click();
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 3);
    EXPECT_FALSE(D.rbEMail->isEnabled());
    // Disk was the last choice made on this page, so this shows that blocking mail leaves that
    // choice standing.
    EXPECT_TRUE(D.rbDatentraeger->isChecked());
    // PREIS shows the price page with its lists enabled and no check box.
    D.btnZurueckClick();
    D.rbPreis->click();
    EXPECT_FALSE(D.cbPraxis->isEnabled());
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 2);
    EXPECT_FALSE(D.cbOhnePreise->isChecked());
    EXPECT_TRUE(D.lbArt->isEnabled());
    // Cancelling asks first.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll der Assistent wirklich abgebrochen werden?"));
    D.btnAbbrechenClick();
    EXPECT_TRUE(D.isVisible());
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich abgebrochen"));
    D.btnAbbrechenClick();
    EXPECT_EQ(D.ModalResult(), 2);
    EXPECT_FALSE(D.isVisible());
}

// A complete export to the proposed folder, checked by its message, by the file name and by the
// content of the package.
TEST_F(DatenAssiTest, ExportToDiskEndsWithResultOne)
{
    FillCatalogue();
    TdlgGzsDatenAssi1& D = Open();
    // Three clicks lead from page 0 over 1 and 3 to page 8; the fourth click, below, does the
    // export.
    for (int i = 0; i < 3; ++i)
        D.btnWeiterClick();
    ASSERT_EQ(D.PageIndex(), 8);
    D.btnWeiterClick();
    EXPECT_EQ(D.ModalResult(), 1);
    EXPECT_EQ(MsgTexts().last(),
              QStringLiteral("Die Datenpflege wurde erfolgreich abgeschlossen\rund der Assistent wird nun beendet."));
    QString Package = Tree.ProgramDir() + QStringLiteral("/Export/") + DefaultMaintenanceFileName(Now());
    ASSERT_TRUE(QFile::exists(Package)) << Package.toStdString();
    // Only the second member is compared. With fewer members value(1) gives an empty default, so
    // the check fails without reading past the end.
    EXPECT_EQ(Members(Package).value(1), QStringLiteral("GZSAUSBLEND.DB"));
}

TEST_F(DatenAssiTest, MissingDiskAndMissingMailStayOnThePage)
{
    TdlgGzsDatenAssi1& D = Open();
    D.btnWeiterClick();
    D.btnWeiterClick();
    ASSERT_EQ(D.PageIndex(), 3);
    // The folder is removed only once page 3 is open, because the check happens on leaving that
    // page. The window stays there and can be used for the mail case next.
    QDir(Tree.ProgramDir() + QStringLiteral("/Export")).removeRecursively();
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 3);
    EXPECT_TRUE(MsgTexts().last().startsWith(QStringLiteral("Der angegebene Datenträger wurde nicht gefunden.")));
    D.rbEMail->click();
    // No address was passed to Open, so choosing mail raises a question. "No" keeps the page,
    // while "Yes" ends the run with result 3.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("keine E-Mail-Adresse"));
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 3);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("keine E-Mail-Adresse"));
    D.btnWeiterClick();
    EXPECT_EQ(D.ModalResult(), 3);
}

// With a given file: no choice on the welcome page, the file fixed, and a
// price package's list and price chosen on page 7 on the way forward.
TEST_F(DatenAssiTest, GivenPricePackageAsksForTargetListOnTheWayForward)
{
    Artikel(QStringLiteral("Daruze"), 0, QStringLiteral("0010"), 0, 0, 12.5, QStringLiteral("Krone"));
    QString Package = Export(paPreis, false, false, Tree.Path(QStringLiteral("preis.dpj")));
    // The article now exists only in the package, so whatever is found at the end was put there by
    // the import.
    Dbs->Daruze.EmptyTable(QStringLiteral("ARTIKEL.DB"));
    TdlgGzsDatenAssi1& D = Open(Package);
    EXPECT_TRUE(D.rbImport->isChecked());
    // isHidden() tells that the button itself was hidden. isVisible() would also be false merely
    // because some parent is not shown.
    EXPECT_TRUE(D.rbExport->isHidden());
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 5);
    EXPECT_FALSE(D.rbMailLesen->isEnabled());
    EXPECT_FALSE(D.btnImportSuchen->isEnabled());
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 6);
    EXPECT_EQ(D.edInhalt->text(), QStringLiteral("Preis-Pflege"));
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 7);
    // Row 4 comes back as Liste 4 and row 6 as the field Preis6 in the check at the end, which
    // ties both choices to where the price of 12.5 lands.
    D.lbZielListe->setCurrentRow(4);
    D.lbZielPreis->setCurrentRow(6);
    D.btnWeiterClick();
    EXPECT_EQ(D.PageIndex(), 8);
    // Going back from the last page has to restore the button's caption too, and the rows chosen
    // on page 7 must survive the detour.
    D.btnZurueckClick();
    EXPECT_EQ(D.PageIndex(), 7);
    EXPECT_EQ(D.btnWeiter->text(), QStringLiteral("&Weiter >"));
    // The first click returns to page 8, the second one installs.
    D.btnWeiterClick();
    D.btnWeiterClick();
    EXPECT_EQ(D.ModalResult(), 1);
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("ARTIKEL.DB"));
    // FindKey below passes its values in the order of this index: list first, then number.
    T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    T.Open();
    ASSERT_TRUE(T.FindKey({4, QStringLiteral("0010")}));
    EXPECT_DOUBLE_EQ(T.FieldByName(QStringLiteral("Preis6")).AsFloat(), 12.5);
}

TEST_F(DatenAssiTest, TablePackageEndsWithResultFiveAndFailuresWithThree)
{
    FillCatalogue();
    // The last argument is the sender's address. It is written in lower case here and in upper
    // case in the address table, so the match must ignore case.
    QString Package = Export(paStandard, false, false, Tree.Path(QStringLiteral("std.dpj")), QStringLiteral("x@y.de"));
    // The own laboratory's address matches the sender.
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 19}, {QStringLiteral("Mail"), QStringLiteral("X@Y.DE")}});
    {
        TdlgGzsDatenAssi1& D = Open(Package);
        D.btnWeiterClick();
        // The question comes on leaving page 5. "No" means no particular laboratory, and the
        // sender is then compared with the own one.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("bestimmtes Labor"));
        D.btnWeiterClick();
        ASSERT_EQ(D.PageIndex(), 6);
        D.btnWeiterClick();  // no price choice for a table package
        EXPECT_EQ(D.PageIndex(), 8);
        // Back is not the mirror of forward here: the way on went from 6 straight to 8, yet one
        // step back lands on 7, and the next click leads to 8 again.
        D.btnZurueckClick();
        EXPECT_EQ(D.PageIndex(), 7);
        D.btnWeiterClick();
        ASSERT_EQ(D.PageIndex(), 8);
        D.btnWeiterClick();
        // A table package ends with 5 where a price package ends with 1, and the message announces
        // the database check that follows.
        EXPECT_EQ(D.ModalResult(), 5);
        EXPECT_EQ(MsgTexts().last(),
                  QStringLiteral("Die Datenpflege wurde erfolgreich abgeschlossen\rDie Datenbanken werden nun überprüft."));
        Dlg.reset();
    }
    // Without an own laboratory every sender fails the check.
    Dbs->Daruze.EmptyTable(QStringLiteral("ADRESSEN.DB"));
    TdlgGzsDatenAssi1& E = Open(Package);
    E.btnWeiterClick();
    // The first click reaches page 5 and this one fails on leaving it. No question is scripted,
    // because the run ends before the laboratory is asked about.
    E.btnWeiterClick();
    EXPECT_EQ(E.ModalResult(), 3);
    EXPECT_TRUE(MsgTexts().last().startsWith(QStringLiteral("Bei der Datenprüfung trat folgender Fehler auf:\r"
                                                            "Die E-Mail-Adresse des Absenders")));
    EXPECT_TRUE(MsgTexts().last().endsWith(QStringLiteral("\r\rDer Assistent wird jetzt abgebrochen!")));
}

// While another station works, the last page refuses to install: the
// assistant stays on it and reports no success.
TEST_F(DatenAssiTest, WithoutExclusiveAccessTheLastPageInstallsNothing)
{
    FillCatalogue();
    QString Package = Export(paStandard, false, false, Tree.Path(QStringLiteral("std.dpj")), QStringLiteral("x@y.de"));
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 19}, {QStringLiteral("Mail"), QStringLiteral("X@Y.DE")}});
    TdlgGzsDatenAssi1& D = Open(Package);
    int Gefragt = 0;
    // Counts its calls as well as refusing, so the test can tell when the check is made and not
    // only that it is made.
    D.ExklusivPruefen = [&Gefragt] {
        ++Gefragt;
        return false;
    };
    D.btnWeiterClick();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("bestimmtes Labor"));
    D.btnWeiterClick();
    D.btnWeiterClick();
    ASSERT_EQ(D.PageIndex(), 8);
    // Nothing has been asked on the way to page 8; only the finishing click asks, and it asks
    // once.
    EXPECT_EQ(Gefragt, 0);
    D.btnWeiterClick();
    EXPECT_EQ(Gefragt, 1);
    EXPECT_EQ(D.PageIndex(), 8);
    EXPECT_NE(D.ModalResult(), 5);
    for (const QString& Text : MsgTexts())
        EXPECT_FALSE(Text.contains(QStringLiteral("erfolgreich"))) << Text.toStdString();
}

// With several laboratories, "Ja" to the laboratory question opens the
// address search; the package is then checked against the chosen
// laboratory's mail, and a cancelled search keeps the own laboratory.
TEST_F(DatenAssiTest, YesToTheLaboratoryQuestionOpensTheLaboratorySearch)
{
    FillCatalogue();
    const QString Package =
        Export(paStandard, false, false, Tree.Path(QStringLiteral("std.dpj")), QStringLiteral("zweit@labor.de"));
    // The own laboratory has no number and an address other than the package's sender, so keeping
    // it makes the check fail.
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 19}, {QStringLiteral("Name"), QStringLiteral("Eigenlabor")},
           {QStringLiteral("Mail"), QStringLiteral("eigen@labor.de")}});
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 19}, {QStringLiteral("Nummer"), QStringLiteral("7")},
           {QStringLiteral("Name"), QStringLiteral("Zweitlabor")},
           {QStringLiteral("Mail"), QStringLiteral("ZWEIT@LABOR.DE")}});
    // A customer with the same number 7. The search must leave this row out, and the chosen number
    // must not lead to the customer's address.
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 1}, {QStringLiteral("Nummer"), QStringLiteral("7")},
           {QStringLiteral("Name"), QStringLiteral("Kunde")}, {QStringLiteral("Mail"), QStringLiteral("kunde@x.de")}});
    Settings.MehrLaborModus = true;

    struct Case {
        const char* Name;
        bool Waehlen;
        // Seite is the expected page, with -1 meaning that it is not checked; Ergebnis is the
        // expected modal result, which is 0 while the run is still open.
        int Seite, Ergebnis;
        const char* Nummer;
    };
    const Case Cases[] = {{"laboratory chosen", true, 6, 0, "7"}, {"search cancelled", false, -1, 3, ""}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QStringList Angeboten;
        bool Gesucht = false;
        TdlgGzsDatenAssi1& D = Open(Package);
        D.btnWeiterClick();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("bestimmtes Labor"));
        // Registered before the click, because the search window runs its modal loop inside
        // btnWeiterClick and the test gets no other turn.
        ImModalenFenster<TdlgSuchen>([&](TdlgSuchen& Suche) {
            Gesucht = true;
            TTable& Liste = *Suche.tblSuchen;
            for (Liste.First(); !Liste.Eof(); Liste.Next())
                Angeboten << Liste.FieldByName(QStringLiteral("Name")).AsString();
            // Locate also leaves the cursor on laboratory 7, the row that OK then takes over. If
            // it were not in the list, the search would be cancelled and the case would fail.
            if (C.Waehlen && Liste.Locate(QStringLiteral("Nummer"), QStringLiteral("7"), {}))
                Suche.done(TdlgSuchen::mrOk);
            else
                Suche.done(TdlgSuchen::mrCancel);
        });
        D.btnWeiterClick();
        EXPECT_TRUE(Gesucht);
        // Sorted because only the set of offered laboratories matters, not the order of the list.
        Angeboten.sort();
        EXPECT_EQ(Angeboten, QStringList({QStringLiteral("Eigenlabor"), QStringLiteral("Zweitlabor")}));
        if (C.Seite >= 0) {
            EXPECT_EQ(D.PageIndex(), C.Seite);
        }
        EXPECT_EQ(D.ModalResult(), C.Ergebnis);
        EXPECT_EQ(static_cast<TDatenpflege&>(D).LaborNummer, QString::fromLatin1(C.Nummer));
        Dlg.reset();
    }
}

TEST_F(DatenAssiTest, ProposedFoldersAndTheirMemory)
{
    {
        TdlgGzsDatenAssi1& D = Open();
        EXPECT_EQ(D.ImportVorschlag, Tree.ProgramDir() + QStringLiteral("/Import/") + DefaultMaintenanceFileName(Now()));
        EXPECT_EQ(D.ExportVorschlag, Tree.ProgramDir() + QStringLiteral("/Export/") + DefaultMaintenanceFileName(Now()));
        EXPECT_EQ(D.edExportPfad->text(), D.ExportVorschlag.toUpper());
        D.btnWeiterClick();
        D.btnWeiterClick();
        // Stands in for the file dialog and also checks what it was asked for: a save, under the
        // expected title.
        SetPflegeDateiDialog([&](const TPflegeDateiAnfrage& A) -> std::optional<QString> {
            EXPECT_TRUE(A.Speichern);
            EXPECT_EQ(A.Titel, QStringLiteral("Bitte wählen Sie den Pfad zur Pflegedatei"));
            return Tree.Path(QStringLiteral("stick/paket.dpj"));
        });
        D.btnExportSuchenClick();
        // The handler refers to this test's objects and is not owned by the window, so it is taken
        // out before anything else can call it.
        SetPflegeDateiDialog(nullptr);
        Dlg.reset();
    }
    TdlgGzsDatenAssi1& D = Open();
    // Only the folder is remembered: from stick/paket.dpj the folder stick/ stays, and the file
    // name is the default one again.
    EXPECT_EQ(D.ExportVorschlag, Tree.Path(QStringLiteral("stick/")) + DefaultMaintenanceFileName(Now()));
}

// A run on a package the host hands over leaves the station's proposed
// folders as they were: the package's folder is no choice of the user.
TEST_F(DatenAssiTest, ARunOnAGivenPackageKeepsTheProposedFolders)
{
    const QString Paket = Tree.Path(QStringLiteral("post/paket.dpj"));
    // Only the folder is created, not the package; opening and closing the window is enough for
    // this case.
    QDir().mkpath(QFileInfo(Paket).path());
    {
        TdlgGzsDatenAssi1& D = Open(Paket);
        EXPECT_TRUE(D.isVisible());
        Dlg.reset();
    }
    TdlgGzsDatenAssi1& D = Open();
    EXPECT_EQ(D.ImportVorschlag, Tree.ProgramDir() + QStringLiteral("/Import/") + DefaultMaintenanceFileName(Now()));
    EXPECT_EQ(D.ExportVorschlag, Tree.ProgramDir() + QStringLiteral("/Export/") + DefaultMaintenanceFileName(Now()));
}

// The picker lists the ".dpj" attachments of the station's inbox only.
TEST_F(DatenAssiTest, MailPickerOffersPackagesOfTheInbox)
{
    CreateSchemaTable(Dbs->Daruze, QStringLiteral("EMAIL.DB"));
    struct Mail {
        const char* Benutzer;
        int MailNr, Konto;
        const char* Attachements;
    };
    // The mails below hold bare pointers into this byte array, so it has to outlive them.
    const QByteArray Station = GetStationId().toUtf8();
    // Mail 1 qualifies. Mail 2 fails by its account -81, mail 3 by its user and mail 4 by having
    // no package attached.
    const Mail Mails[] = {
        {Station.constData(), 1, -80, "C:\\Post\\Datenpflege_2025_01_31.DPJ\r\nbrief.txt"},
        {Station.constData(), 2, -81, "gesendet.dpj"},
        {"ANDERER", 3, -80, "fremd.dpj"},
        {Station.constData(), 4, -80, "nur.txt"},
    };
    for (const Mail& M : Mails)
        Zeile(QStringLiteral("Daruze"), QStringLiteral("EMAIL.DB"),
              {{QStringLiteral("Benutzer"), QString::fromUtf8(M.Benutzer)},
               {QStringLiteral("SitzungNr"), 1},
               {QStringLiteral("MailNr"), M.MailNr},
               {QStringLiteral("Konto"), M.Konto},
               {QStringLiteral("Von"), QStringLiteral("lab@x.de")},
               {QStringLiteral("Betreff"), QStringLiteral("Pflege")},
               {QStringLiteral("Attachements"), QString::fromUtf8(M.Attachements)},
               {QStringLiteral("Pfad"), QStringLiteral("M%1").arg(M.MailNr)}});
    const std::vector<TPflegeMail> Rows = PflegeMails(GetStationId());
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].FileName, QStringLiteral("M1/Datenpflege_2025_01_31.DPJ"));
    EXPECT_EQ(Rows[0].Von, QStringLiteral("lab@x.de"));

    // The inbox folder is set before the picker is built, and it is put in front of the relative
    // name M1/... to give the full path.
    Settings.PostEinPfad = Tree.Path(QStringLiteral("post"));
    TdlgGzsDatenAssi2 Picker;
    EXPECT_TRUE(Picker.btnUebernehmen->isEnabled());
    Picker.btnUebernehmenClick();
    EXPECT_EQ(Picker.ModalResult(), 1);
    EXPECT_EQ(Picker.Pfad, Tree.Path(QStringLiteral("post/M1/Datenpflege_2025_01_31.DPJ")));
}

// A mail export whose server cannot be reached ends the run as a failure.
TEST_F(DatenAssiTest, UnreachableMailServerEndsWithResultThree)
{
    TdlgGzsDatenAssi1& D = Open(QString(), QStringLiteral("lab@x.de"));
    D.MailServer = QStringLiteral("127.0.0.1");
    // The connection fails before anything is sent; the flag in MailSenden proves that sending is
    // not even tried.
    D.MailVerbinden = [] { return false; };
    bool Sent = false;
    D.MailSenden = [&](const QString&, const QStringList&, const QStringList&, const QStringList&) { Sent = true; };
    D.btnWeiterClick();
    // With PREIS the way is 0, 1, 2, 3, 8, hence two clicks from here to page 3.
    D.rbPreis->click();
    D.btnWeiterClick();
    D.btnWeiterClick();
    ASSERT_EQ(D.PageIndex(), 3);
    D.rbEMail->click();
    D.btnWeiterClick();
    ASSERT_EQ(D.PageIndex(), 8);
    // Nothing was chosen on page 2, so the summary names what is preselected: the first price, all
    // articles and the first list name of the settings.
    EXPECT_EQ(D.memVorgang->toPlainText(), QStringLiteral("Exportiere Preis-Pflege\nmit 1. Preis für Alle Artikel\naus ") +
                                               Settings.ListenNamen[0] + QStringLiteral("\nper E-Mail an aktuelles Labor."));
    D.btnWeiterClick();
    EXPECT_EQ(D.ModalResult(), 3);
    EXPECT_FALSE(Sent);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Bei der Datenpflege trat folgender Fehler auf:\rVerbindung zu "
                                                "\"127.0.0.1\" fehlgeschlagen\r\rDer Assistent wird jetzt abgebrochen!"));
}
