/*
 * Runs the assistant that exports or imports a data maintenance package (.dpj), and the picker
 * that finds such a package among received mails. Next checks the current page and calls SetPage;
 * PageChanged then prepares the new page or, if it does not fit the chosen direction, presses Next
 * or Back again. An import package is read when its source page is left, while the actual export
 * or import starts only from the last page and under exclusive access. The constructor fills the
 * replaceable functions for questions, mail, access and date that these steps use. Modal results
 * 1, 3 and 5 close the form without a question.
 */
#include "catalogue/TdlgGzsDatenAssi1.h"

#include "core/PrGlobal.h"
#include "core/StartupChecks.h"
#include "core/TExclusiveAccess.h"
#include "core/TSettings.h"
#include "core/TdlgSuchen.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/jximports/system/MsgResponder.h"
#include "patients/LaborAdressen.h"
#include "platform/engine/TTable.h"
#include "platform/os/Format.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Replaces both file dialogs for the whole process while it is set; when empty, the real dialogs
// are shown.
TPflegeDateiDialog DateiDialog;

std::optional<QString> RunDateiDialog(const TPflegeDateiAnfrage& Anfrage)
{
    if (DateiDialog)
        return DateiDialog(Anfrage);
    if (!Anfrage.Speichern) {
        TOpenFileRequest Request;
        Request.FileName = QFileInfo(Anfrage.Pfad).fileName();
        Request.InitialDir = QFileInfo(Anfrage.Pfad).absolutePath();
        Request.NameFilters = NameFiltersOf(QStringLiteral("Datenpflege-Datei|*.dpj"));
        Request.DefaultExt = QStringLiteral("dpj");
        Request.Title = Anfrage.Titel;
        return RunOpenFileDialog(Request);
    }
    QString Chosen = QFileDialog::getSaveFileName(nullptr, Anfrage.Titel, Anfrage.Pfad,
                                                  NameFiltersOf(QStringLiteral("Datenpflege-Datei|*.dpj")).join(
                                                      QStringLiteral(";;")));
    // A cancelled save dialog returns an empty string, which becomes an empty optional so that
    // callers keep their old path.
    if (Chosen.isEmpty())
        return std::nullopt;
    // Only a name without any suffix is completed: "Pflege" becomes "Pflege.dpj", "Pflege.alt"
    // stays as typed.
    if (QFileInfo(Chosen).suffix().isEmpty())
        Chosen += QStringLiteral(".dpj");
    return Chosen;
}

QString Folder(const QString& Path)
{
    // "/a/b.dpj" gives "/a/". For a file directly in the root the path is already "/", hence the
    // test against a second slash.
    QString Dir = QFileInfo(Path).path();
    return Dir.endsWith(QLatin1Char('/')) ? Dir : Dir + QLatin1Char('/');
}

const QString Warnung = QStringLiteral("\r\rFalls es sich um einen wechselbares Medium (z.B.\rUSB-Stick) handelt, "
                                       "stecken sie ihn bitte ein.");

QLabel* Text(const QString& T)
{
    // Created without a parent; the layout of the page takes the label over when it is added.
    auto* L = new QLabel(T);
    L->setWordWrap(true);
    return L;
}

QString ArticleListName(int i)
{
    return Settings.ListenNamen[static_cast<size_t>(i)];
}

}  // namespace

void SetPflegeDateiDialog(TPflegeDateiDialog Dialog)
{
    DateiDialog = std::move(Dialog);
}

QString FirstRemovableMedium()
{
    // Without a user name the mount folders cannot be formed, and the caller falls back to a
    // folder beside the program.
    QString User = qEnvironmentVariable("USER");
    if (User.isEmpty())
        return QString();
    // Desktop Linux systems mount removable media below one of these two folders. The first root
    // with a subfolder wins, and in it the first by name: with A and B mounted the result ends in
    // "/A/".
    for (const QString& Root : {QStringLiteral("/media/") + User, QStringLiteral("/run/media/") + User}) {
        QDir Dir(Root);
        const QStringList Media = Dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!Media.isEmpty())
            return Dir.filePath(Media.first()) + QLatin1Char('/');
    }
    return QString();
}

TdlgGzsDatenAssi1::TdlgGzsDatenAssi1(QWidget* Owner) : TForm(Owner)
{
    setWindowTitle(QStringLiteral("Datenpflege-Assistent"));
    Notebook = new QStackedWidget(this);
    // Adds a page at the end of the stack, so the order of the calls fixes the page index. The pg
    // constants are used as these indexes; a page inserted or moved here has to be matched there.
    auto Page = [&](const QString& Name) {
        auto* W = new QWidget;
        W->setObjectName(Name);
        W->setLayout(new QVBoxLayout);
        Notebook->addWidget(W);
        return static_cast<QVBoxLayout*>(W->layout());
    };
    // 0 Willkommen
    auto* P = Page(QStringLiteral("Willkommen"));
    P->addWidget(lblWillkommen1 = Text(QStringLiteral(
                     "Herzlich Willkommen zum Kalvor Datenpflege-Assistenten, der Sie bei dem Austausch aktueller Daten "
                     "für das photorealistische Zahnschema unterstützen wird.")));
    P->addWidget(lblWillkommen2 = Text(QStringLiteral(
                     "Wir empfehlen Ihnen, eine Datenpflege nur dann zu importieren, wenn Sie zuvor eine DATENSICHERUNG "
                     "angefertigt haben!")));
    P->addWidget(lblWillkommen3 = Text(QStringLiteral("Bitte wählen Sie aus, was Sie tun möchten:")));
    P->addWidget(rbExport = new QRadioButton(QStringLiteral("Ich möchte Daten exportieren")));
    P->addWidget(rbImport = new QRadioButton(QStringLiteral("Ich möchte Daten importieren")));
    rbExport->setChecked(true);
    // 1 ExportWas
    P = Page(QStringLiteral("ExportWas"));
    P->addWidget(rbBasis = new QRadioButton(QStringLiteral("Ich wünsche eine BASIS-Pflege")));
    P->addWidget(Text(QStringLiteral("Alle Labor-Daten und Grafiken (z.B. Neuinstallation).")));
    P->addWidget(rbStandard = new QRadioButton(QStringLiteral("Ich wünsche eine STANDARD-Pflege")));
    P->addWidget(Text(QStringLiteral("Alle relevanten Labor-Daten (Jumbo's, Artikel, etc).")));
    P->addWidget(rbPreis = new QRadioButton(QStringLiteral("Ich wünsche eine PREIS-Pflege")));
    P->addWidget(Text(QStringLiteral("Eine aktuelle Preisliste ohne jegliche Labor-Daten.")));
    P->addWidget(cbVezIrudu = new QCheckBox(QStringLiteral("Ich wünsche eine Pflege inklusive VezIrudu-Daten.")));
    P->addWidget(cbPraxis = new QCheckBox(QStringLiteral("Ich wünsche eine Pflege inklusive Praxis-Daten.")));
    P->addWidget(Text(QStringLiteral("Bitte beachten Sie, dass die Basis-Pflege aufgrund ihres Umfangs später nicht "
                                     "per E-Mail versendet werden kann.")));
    rbStandard->setChecked(true);
    // clicked fires only for the user, not for setChecked, so the preselection above does not run
    // ArtGeklickt.
    for (QRadioButton* R : {rbBasis, rbStandard, rbPreis})
        connect(R, &QRadioButton::clicked, this, [this] { ArtGeklickt(); });
    // 2 ExportEur
    P = Page(QStringLiteral("ExportEur"));
    P->addWidget(lbArt = new QListWidget);
    lbArt->addItems(PflegeArtikelArten());
    P->addWidget(lbListe = new QListWidget);
    P->addWidget(lbPreis = new QListWidget);
    P->addWidget(cbOhnePreise = new QCheckBox(QStringLiteral("Fortsetzen, ohne Preise zu exportieren")));
    connect(cbOhnePreise, &QCheckBox::clicked, this, [this] { cbOhnePreiseClick(); });
    // 3 ExportWie
    P = Page(QStringLiteral("ExportWie"));
    P->addWidget(rbDatentraeger = new QRadioButton(QStringLiteral("Die Daten auf folgenden Datenträger speichern")));
    auto* Zeile = new QHBoxLayout;
    Zeile->addWidget(edExportPfad = new QLineEdit);
    Zeile->addWidget(btnExportSuchen = new QPushButton(QStringLiteral("Suchen")));
    P->addLayout(Zeile);
    P->addWidget(rbEMail = new QRadioButton(QStringLiteral("Die Daten direkt per E-Mail versenden")));
    P->addWidget(lblKeineBasis = new QLabel(QStringLiteral("(Diese Funktion ist für die Basis-Pflege nicht möglich)")));
    edExportPfad->setReadOnly(true);
    rbDatentraeger->setChecked(true);
    connect(btnExportSuchen, &QPushButton::clicked, this, [this] { btnExportSuchenClick(); });
    for (QRadioButton* R : {rbDatentraeger, rbEMail})
        connect(R, &QRadioButton::clicked, this, [this] {
            edExportPfad->setEnabled(rbDatentraeger->isChecked());
            btnExportSuchen->setEnabled(rbDatentraeger->isChecked());
        });
    // 4 ExportWen
    Page(QStringLiteral("ExportWen"));
    // 5 ImportWie
    P = Page(QStringLiteral("ImportWie"));
    P->addWidget(rbDatei = new QRadioButton(QStringLiteral("Die Daten aus folgender Datei lesen")));
    Zeile = new QHBoxLayout;
    Zeile->addWidget(edImportPfad = new QLineEdit);
    Zeile->addWidget(btnImportSuchen = new QPushButton(QStringLiteral("Suchen")));
    P->addLayout(Zeile);
    P->addWidget(rbMailLesen = new QRadioButton(QStringLiteral("Die Daten direkt aus einer E-Mail lesen")));
    edImportPfad->setReadOnly(true);
    rbDatei->setChecked(true);
    connect(btnImportSuchen, &QPushButton::clicked, this, [this] { btnImportSuchenClick(); });
    for (QRadioButton* R : {rbDatei, rbMailLesen})
        connect(R, &QRadioButton::clicked, this, [this] {
            edImportPfad->setEnabled(rbDatei->isChecked());
            btnImportSuchen->setEnabled(rbDatei->isChecked());
        });
    // 6 ImportWas
    P = Page(QStringLiteral("ImportWas"));
    P->addWidget(new QLabel(QStringLiteral("Inhalt")));
    P->addWidget(edInhalt = new QLineEdit);
    P->addWidget(new QLabel(QStringLiteral("Betreff")));
    P->addWidget(edBetreff = new QLineEdit);
    P->addWidget(new QLabel(QStringLiteral("Sender")));
    P->addWidget(memSender = new QPlainTextEdit);
    edInhalt->setReadOnly(true);
    edBetreff->setReadOnly(true);
    memSender->setReadOnly(true);
    // 7 ImportEur
    P = Page(QStringLiteral("ImportEur"));
    P->addWidget(lbZielListe = new QListWidget);
    P->addWidget(lbZielPreis = new QListWidget);
    P->addWidget(Text(QStringLiteral("Für alle Artikel, bei denen kein aktueller Preis importiert wird, bleibt der "
                                     "bisher gespeicherte Preis erhalten.")));
    // 8 Fertigstellen
    P = Page(QStringLiteral("Fertigstellen"));
    P->addWidget(Text(QStringLiteral("Alle benötigten Angaben für den Kalvor Datenpflege-Assistenten wurden nun "
                                     "getroffen und über \"Fertigstellen\" kann der Vorgang jetzt ausgeführt werden.")));
    P->addWidget(Text(QStringLiteral("Folgender Vorgang wird durchgeführt:")));
    P->addWidget(memVorgang = new QPlainTextEdit);
    memVorgang->setReadOnly(true);

    lblFortschritt = new QLabel(QStringLiteral("Fortschritt"));
    pbFortschritt = new QProgressBar;
    pbFortschritt->setRange(0, 100);
    lblFortschritt->hide();
    pbFortschritt->hide();
    btnZurueck = new QPushButton(QStringLiteral("< &Zurück"));
    btnWeiter = new QPushButton(QStringLiteral("&Weiter >"));
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"));
    connect(btnZurueck, &QPushButton::clicked, this, [this] { btnZurueckClick(); });
    connect(btnWeiter, &QPushButton::clicked, this, [this] { btnWeiterClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    auto* Main = new QVBoxLayout(this);
    Main->addWidget(Notebook);
    Main->addWidget(lblFortschritt);
    Main->addWidget(pbFortschritt);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnZurueck);
    Buttons->addWidget(btnWeiter);
    Buttons->addWidget(btnAbbrechen);
    Main->addLayout(Buttons);
    resize(width(), 360);

    // The row is the number handed on later: RunExport and RunImport read currentRow, so "1.
    // Preis" stands for price 0 and the last entry for 9.
    for (int i = 0; i < 10; ++i) {
        lbListe->addItem(ArticleListName(i));
        lbZielListe->addItem(ArticleListName(i));
        lbPreis->addItem(QStringLiteral("%1. Preis").arg(i + 1));
        lbZielPreis->addItem(QStringLiteral("%1. Preis").arg(i + 1));
    }
    // Selects a row everywhere at once, so currentRow is not -1 even if the user never sees the
    // page with that list.
    for (QListWidget* L : {lbArt, lbListe, lbPreis, lbZielListe, lbZielPreis})
        L->setCurrentRow(0);

    // The recipient table.
    tAD1.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tAD1.SetTableName(QStringLiteral("tAD1.DB"));
    tAD1.AddDataField(QStringLiteral("Name"), ftString, 80);
    tAD1.AddDataField(QStringLiteral("Mail"), ftString, 50);
    tAD1.AddDataField(QStringLiteral("Nummer"), ftString, 10);
    tAD1.Open();

    // The qualified names reach the callbacks of TDatenpflege; unqualified, they would mean this
    // form's own methods of the same name.
    TDatenpflege::ProgressStart = [this](const QString& T, int Max) { ProgressStart(T, Max); };
    TDatenpflege::ProgressStep = [this](int Position) { ProgressStep(Position); };
    // From here on the steps that need the user, the mail connection or the clock are stored as
    // functions, so they can be exchanged without touching the flow of the pages.
    FrageJaNein = [](const QString& T) { return MessageDlg(T, mtConfirmation, mbYes | mbNo) == mrYes; };
    LaborSuchen = [this](QString& Nummer, QString& Mail) { return LaborAuswaehlen(Nummer, Mail); };
    MailServer = Settings.SMTP;
    MailVerbinden = [] { return frmMain && frmMain->OpenMailConnection(); };
    MailSenden = [](const QString& Subject, const QStringList& Body, const QStringList& Files, const QStringList& To) {
        // Without a main window there is no mail connection to send through. The exception ends
        // the export with a message instead of reporting success for a mail never sent.
        if (!frmMain)
            throw Exception(QStringLiteral("Verbindung zu \"%1\" fehlgeschlagen").arg(Settings.SMTP));
        frmMain->SendMailNow(Subject, Body, Files, To);
    };
    MailAuswahl = [this]() -> std::optional<QString> {
        TdlgGzsDatenAssi2 Picker(this);
        // Only result 1 means that a mail was taken. Otherwise the empty optional makes
        // btnWeiterClick clear MailPfad and stay on the page.
        if (Picker.ShowModal() != 1)
            return std::nullopt;
        return Picker.Pfad;
    };
    ExklusivPruefen = [this] {
        if (!frmMain)
            return false;
        // The access is kept in the member Guard because it must outlast this function;
        // btnWeiterClick releases it when the last page is done.
        Guard = AcquireExclusiveAccess(frmMain->tblZugriff, true);
        return static_cast<bool>(Guard);
    };
    Heute = [] { return Now(); };

    // Proposed folders: the station's last ones, else a removable medium,
    // else beside the program.
    TIniFile Ini(IniFileName(2));
    ImportVorschlag = Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("PflegeImport"), QString());
    ExportVorschlag = Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("PflegeExport"), QString());
    QString Medium = FirstRemovableMedium();
    if (ImportVorschlag.isEmpty())
        ImportVorschlag = !Medium.isEmpty() ? Medium : QDir(Settings.ProgramPath).filePath(QStringLiteral("Import")) + '/';
    if (ExportVorschlag.isEmpty())
        ExportVorschlag = !Medium.isEmpty() ? Medium : QDir(Settings.ProgramPath).filePath(QStringLiteral("Export")) + '/';
    // The file name is simply appended below, so a stored folder without its final slash would
    // otherwise run together with it.
    if (!ImportVorschlag.endsWith(QLatin1Char('/')))
        ImportVorschlag += QLatin1Char('/');
    if (!ExportVorschlag.endsWith(QLatin1Char('/')))
        ExportVorschlag += QLatin1Char('/');
    // Up to here the proposals are folders; now they become complete file paths for the current
    // day. FormClose cuts the name off again before storing them.
    ImportVorschlag += DefaultMaintenanceFileName(Heute());
    ExportVorschlag += DefaultMaintenanceFileName(Heute());
    Notebook->setCurrentIndex(pgWillkommen);
}

TdlgGzsDatenAssi1::~TdlgGzsDatenAssi1()
{
    // A form destroyed without having been closed still gets the cleanup of FormClose. The flag
    // keeps that from running twice.
    if (!Closed) {
        TCloseAction Action = caFree;
        FormClose(Action);
    }
}

int TdlgGzsDatenAssi1::PageIndex() const
{
    return Notebook->currentIndex();
}

bool TdlgGzsDatenAssi1::Exporting() const
{
    return rbExport->isChecked();
}

bool TdlgGzsDatenAssi1::LaborAuswaehlen(QString& Nummer, QString& Mail)
{
    TTable Adressen;
    Adressen.SetDatabaseName(QStringLiteral("Daruze"));
    Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    Adressen.Open();
    TdlgSuchen Suche(this);
    // The search leaves the chosen address as the current row of Adressen, from which the fields
    // are read. When it is left without a choice, Nummer and Mail keep the caller's values.
    if (Suche.SucheAdresse(Adressen, LaborAdressTyp) != TdlgSuchen::mrOk)
        return false;
    Nummer = Adressen.FieldByName(QStringLiteral("Nummer")).AsString();
    Mail = Adressen.FieldByName(QStringLiteral("Mail")).AsString();
    return true;
}

void TdlgGzsDatenAssi1::FormShow()
{
    MessageBeep(TBeepKind::Warning);
    AsksForLaboratory = ImportWithoutAsking;
    // The caller's values are taken over here, so Labor, LaborMail and PackageFile have to be set
    // before the form is shown.
    LaborNummer = Labor;
    TDatenpflege::LaborMail = LaborMail;
    // A package given by the caller takes the place of the proposed import file.
    ImportPfad = PackageFile.isEmpty() ? ImportVorschlag : PackageFile;
    ExportPfad = ExportVorschlag;
    // Upper case is for display only. ImportPfad and ExportPfad keep their spelling, which a
    // case-sensitive file system needs.
    edImportPfad->setText(ImportPfad.toUpper());
    edExportPfad->setText(ExportPfad.toUpper());
    SetPage(pgWillkommen);
}

void TdlgGzsDatenAssi1::SetPage(int Page)
{
    // The index has to change before PageChanged runs: a skipped page calls btnWeiterClick or
    // btnZurueckClick, and both start from PageIndex.
    Notebook->setCurrentIndex(Page);
    PageChanged(Page);
}

bool TdlgGzsDatenAssi1::SkipPage(bool Condition)
{
    if (!Condition)
        return false;
    // Leaves an unsuitable page in the direction of travel, nested until a suitable one is
    // reached. An import going forward from page 0 passes 1, 2, 3 and 4 this way and stops on 5;
    // going back from 5 it returns to 0.
    if (MovingForward)
        btnWeiterClick();
    else
        btnZurueckClick();
    return true;
}

void TdlgGzsDatenAssi1::PageChanged(int Page)
{
    btnZurueck->setEnabled(Page != pgWillkommen);
    btnWeiter->setEnabled(true);
    const bool Preis = rbPreis->isChecked();
    bool Skipped = false;
    switch (Page) {
    case pgWillkommen: {
        // With a package from the caller the direction is settled: import is ticked, the choice is
        // hidden and only Next is left to press.
        bool Given = !PackageFile.isEmpty();
        (Given ? rbImport : rbExport)->setChecked(true);
        lblWillkommen3->setVisible(!Given);
        rbExport->setVisible(!Given);
        rbImport->setVisible(!Given);
        if (Given)
            btnWeiter->setFocus();
        break;
    }
    case pgExportWas:
        Skipped = SkipPage(!Exporting());
        break;
    case pgExportEur:
        // Set before the page may be skipped, because RunExport reads this box even if the page
        // was never seen: ticked for basis and standard, clear for a price package.
        cbOhnePreise->setChecked(!Preis);
        Skipped = SkipPage(!Exporting() || !Preis);
        if (!Skipped) {
            cbOhnePreise->setVisible(!Preis);
            // setChecked does not emit clicked, so the lists are enabled by hand to match the box.
            cbOhnePreiseClick();
        }
        break;
    case pgExportWie:
        Skipped = SkipPage(!Exporting());
        if (!Skipped) {
            bool Basis = rbBasis->isChecked();
            // A basis package cannot go by mail. An earlier choice of mail is switched back before
            // the option is disabled, and the path controls below follow by hand because no click
            // takes place.
            if (Basis)
                rbDatentraeger->setChecked(true);
            rbEMail->setEnabled(!Basis);
            lblKeineBasis->setEnabled(!Basis);
            edExportPfad->setEnabled(rbDatentraeger->isChecked());
            btnExportSuchen->setEnabled(rbDatentraeger->isChecked());
        }
        break;
    case pgExportWen:
        // This page has no content and is passed in both directions; it still holds its place, so
        // the indexes after it stay valid.
        Skipped = SkipPage(true);
        break;
    case pgImportWie:
        Skipped = SkipPage(Exporting());
        if (!Skipped) {
            // The path of a package from the caller is fixed, so neither another file nor a mail
            // can be chosen.
            bool Given = !PackageFile.isEmpty();
            if (Given)
                rbDatei->setChecked(true);
            edImportPfad->setEnabled(!Given && rbDatei->isChecked());
            btnImportSuchen->setEnabled(!Given && rbDatei->isChecked());
            rbMailLesen->setEnabled(!Given);
        }
        break;
    case pgImportWas:
        Skipped = SkipPage(Exporting());
        break;
    case pgImportEur:
        // Back from the last page always comes through here, also when an export then skips this
        // page. The caption has to be reset before that, or "Fertigstellen" would remain on an
        // earlier page.
        if (MovingBack)
            btnWeiter->setText(QStringLiteral("&Weiter >"));
        Skipped = SkipPage(Exporting());
        if (!Skipped) {
            btnWeiter->setText(QStringLiteral("&Weiter >"));
            lbZielListe->setFocus();
        }
        break;
    case pgFertigstellen:
        // Built anew on each arrival, so changes made after going back show up in the text.
        memVorgang->setPlainText(ShowSummary());
        btnWeiter->setText(QStringLiteral("&Fertigstellen"));
        break;
    default:
        break;
    }
    // The direction must survive a chain of skipped pages, since SkipPage reads it each time. Only
    // the page that finally stays clears both flags.
    if (!Skipped) {
        MovingBack = false;
        MovingForward = false;
    }
}

void TdlgGzsDatenAssi1::ArtGeklickt()
{
    bool Preis = rbPreis->isChecked();
    if (Preis) {
        // The boxes are cleared as well as disabled, because RunExport reads their ticks whether
        // or not they are enabled.
        cbVezIrudu->setChecked(false);
        cbPraxis->setChecked(false);
    }
    cbVezIrudu->setEnabled(!Preis);
    cbPraxis->setEnabled(!Preis);
}

void TdlgGzsDatenAssi1::cbOhnePreiseClick()
{
    bool On = !cbOhnePreise->isChecked();
    for (QListWidget* L : {lbArt, lbListe, lbPreis})
        L->setEnabled(On);
}

void TdlgGzsDatenAssi1::SetRecipient()
{
    // Removes rows left by an earlier pass over the page. RunExport handles one package per row,
    // so going back and forward again would otherwise deliver it twice.
    while (tAD1.Locate(QStringLiteral("Name"), PflegeEmpfaengerName, 0))
        tAD1.Delete();
    tAD1.Append();
    tAD1.FieldByName(QStringLiteral("Name")).SetAsString(PflegeEmpfaengerName);
    tAD1.FieldByName(QStringLiteral("Mail")).SetAsString(TDatenpflege::LaborMail);
    tAD1.FieldByName(QStringLiteral("Nummer")).SetAsString(LaborNummer);
    tAD1.Post();
}

QString TdlgGzsDatenAssi1::ChosenImportPath() const
{
    // The caller's package comes first, then the chosen file, then the attachment picked from a
    // mail.
    if (!PackageFile.isEmpty())
        return PackageFile;
    return rbDatei->isChecked() ? ImportPfad : MailPfad;
}

void TdlgGzsDatenAssi1::btnWeiterClick()
{
    // SkipPage also calls this method for pages that are only passed, which is why the checks
    // below ask for the direction as well as the page. A failed check returns without moving on.
    const int Page = PageIndex();
    try {
        if (Page == pgExportWie && Exporting()) {
            if (rbDatentraeger->isChecked()) {
                // The inner call takes the folder of the target file and the outer one tests it.
                // The file itself need not exist yet.
                if (!QFileInfo(QFileInfo(ExportPfad).path()).isDir()) {
                    MessageDlg(QStringLiteral("Der angegebene Datenträger wurde nicht gefunden.") + Warnung, mtWarning,
                               mbOK);
                    return;
                }
            } else if (TDatenpflege::LaborMail.isEmpty()) {
                // Yes ends the assistant with result 3; No stays on the page so that a data medium
                // can be chosen instead.
                if (MessageDlg(QStringLiteral("Die Daten können nicht per E-Mail versendet werden,\rda das aktuelle "
                                              "Labor hat keine E-Mail-Adresse hat!\r\rSoll der Assistenten jetzt "
                                              "beendet werden?"),
                               mtConfirmation, mbYes | mbNo) == mrYes)
                    SetModalResult(3);
                return;
            }
            // Needed for a data medium too: RunExport loops over the recipient rows, and without
            // one no package would be packed.
            SetRecipient();
        }
        if (Page == pgImportWie && !Exporting()) {
            if (PackageFile.isEmpty() && rbMailLesen->isChecked()) {
                // A missing mail function counts like a cancelled choice.
                std::optional<QString> Picked = MailAuswahl ? MailAuswahl() : std::nullopt;
                if (!Picked) {
                    MailPfad.clear();
                    return;
                }
                MailPfad = *Picked;
            } else if (!QFileInfo::exists(ChosenImportPath())) {
                MessageDlg(QStringLiteral("Die angegebene Pflegedatei wurde nicht gefunden.") + Warnung, mtWarning, mbOK);
                return;
            }
            // Read already here, because the next pages show the content and sender, and
            // GelesenArt decides further down whether target list and price are asked for.
            try {
                ReadMaintenanceFile(ChosenImportPath());
                ProgressEnd();
            } catch (const EAbort&) {
                ProgressEnd();
                // Passed on to the outer handler, which swallows it: after an abort the user stays
                // on this page without a message.
                throw;
            } catch (const Exception& E) {
                ProgressEnd();
                MessageDlg(QStringLiteral("Bei der Datenprüfung trat folgender Fehler auf:\r") + E.Message() +
                               QStringLiteral("\r\rDer Assistent wird jetzt abgebrochen!"),
                           mtWarning, mbOK);
                SetModalResult(3);
                return;
            }
            edInhalt->setText(Inhalt);
            edBetreff->setText(Betreff);
            memSender->setPlainText(Sender.join(QLatin1Char('\n')));
        }
        if (Page == pgFertigstellen) {
            // If exclusive access is not granted, nothing has been changed yet and the page stays
            // open for another try.
            if (ExklusivPruefen && !ExklusivPruefen())
                return;
            // The destructor gives the access back on every way out of this block, early returns
            // and exceptions included. The object is declared outside the try, so the access is
            // still held while the messages below are shown.
            struct ReleaseGuard {
                TExclusiveAccess& Held;
                ~ReleaseGuard() { Held.Release(); }
            } Release{Guard};
            try {
                if (Exporting()) {
                    RunExport();
                    // The list is tested further down to recognise an import that has to be
                    // followed by a database check. Cleared here, an export ends with result 1.
                    Attachments.clear();
                } else {
                    RunImport();
                }
            } catch (const EAbort&) {
                ProgressEnd();
                SetModalResult(3);
                return;
            } catch (const Exception& E) {
                ProgressEnd();
                // RunExport and RunImport reset the wait cursor only at their regular end, so it
                // is taken back here before the message appears.
                QApplication::restoreOverrideCursor();
                MessageDlg(QStringLiteral("Bei der Datenpflege trat folgender Fehler auf:\r") + E.Message() +
                               QStringLiteral("\r\rDer Assistent wird jetzt abgebrochen!"),
                           mtWarning, mbOK);
                SetModalResult(3);
                return;
            }
            if (!Attachments.isEmpty()) {
                MessageDlg(QStringLiteral("Die Datenpflege wurde erfolgreich abgeschlossen\rDie Datenbanken werden nun "
                                          "überprüft."),
                           mtInformation, mbOK);
                // Result 5 tells the caller that the databases are to be checked, as the message
                // announces; result 1 is a plain finish.
                SetModalResult(5);
            } else {
                MessageDlg(QStringLiteral("Die Datenpflege wurde erfolgreich abgeschlossen\rund der Assistent wird nun "
                                          "beendet."),
                           mtInformation, mbOK);
                SetModalResult(1);
            }
            return;
        }
        // Set only after the checks have passed and before SetPage, because SkipPage reads it to
        // know which way to go on.
        MovingForward = true;
        int Next = Page + 1;
        // The target list and price of a price package are chosen on page 7;
        // other packages and exports go on to the last page.
        if (Next == pgImportEur && (Exporting() || GelesenArt != paPreis))
            Next = pgFertigstellen;
        SetPage(Next);
    } catch (const EAbort&) {
    } catch (const Exception& E) {
        ProgressEnd();
        MessageDlg(E.Message(), mtError, mbOK);
    }
}

void TdlgGzsDatenAssi1::btnZurueckClick()
{
    MovingBack = true;
    // Cannot fall below 0: Back is disabled on the first page, and that page is never skipped.
    SetPage(PageIndex() - 1);
}

void TdlgGzsDatenAssi1::btnAbbrechenClick()
{
    // Result 2 is not among those FormCloseQuery lets through, so closing asks for confirmation.
    SetModalResult(2);
}

void TdlgGzsDatenAssi1::btnExportSuchenClick()
{
    auto Chosen = RunDateiDialog({true, QStringLiteral("Bitte wählen Sie den Pfad zur Pflegedatei"), ExportPfad});
    if (Chosen) {
        ExportPfad = *Chosen;
        edExportPfad->setText(ExportPfad.toUpper());
    }
}

void TdlgGzsDatenAssi1::btnImportSuchenClick()
{
    auto Chosen = RunDateiDialog({false, QStringLiteral("Bitte wählen Sie die Pflegedatei"), ImportPfad});
    // A name typed for a file that does not exist is ignored and the previous path stays.
    if (Chosen && QFileInfo::exists(*Chosen)) {
        ImportPfad = *Chosen;
        edImportPfad->setText(ImportPfad.toUpper());
    }
}

void TdlgGzsDatenAssi1::ProgressStart(const QString& T, int Maximum)
{
    lblFortschritt->setText(T);
    lblFortschritt->show();
    // At least 1, because Qt draws the range 0 to 0 as a busy indicator without a position.
    pbFortschritt->setRange(0, qMax(1, Maximum));
    pbFortschritt->setValue(0);
    pbFortschritt->show();
    // The run blocks the event loop, so the label and bar are drawn only because events are
    // processed here.
    QApplication::processEvents();
}

void TdlgGzsDatenAssi1::ProgressStep(int Position)
{
    // A negative position means one step further, held at the maximum: with a maximum of 10, 9
    // becomes 10 and 10 stays 10. Other values are set as given.
    pbFortschritt->setValue(Position < 0 ? qMin(pbFortschritt->maximum(), pbFortschritt->value() + 1) : Position);
    QApplication::processEvents();
}

void TdlgGzsDatenAssi1::ProgressEnd()
{
    lblFortschritt->hide();
    pbFortschritt->hide();
    QApplication::processEvents();
}

QString TdlgGzsDatenAssi1::ShowSummary() const
{
    QStringList Lines;
    // A list without a current row contributes empty text instead of a null access; the other
    // lists below are guarded the same way.
    const QString PreisText = lbPreis->currentItem() ? lbPreis->currentItem()->text() : QString();
    if (Exporting()) {
        if (rbPreis->isChecked()) {
            Lines << QStringLiteral("Exportiere Preis-Pflege")
                  << QStringLiteral("mit ") + PreisText + QStringLiteral(" für ") +
                         (lbArt->currentItem() ? lbArt->currentItem()->text() : QString())
                  << QStringLiteral("aus ") + (lbListe->currentItem() ? lbListe->currentItem()->text() : QString());
        } else {
            Lines << (rbBasis->isChecked() ? QStringLiteral("Exportiere Basis-Pflege")
                                           : QStringLiteral("Exportiere Standard-Pflege"))
                  << QStringLiteral("mit allen Artikeln und Preisen");
        }
        Lines << (rbDatentraeger->isChecked() ? QStringLiteral("auf angegebenen Datenträger.")
                                              : QStringLiteral("per E-Mail an aktuelles Labor."));
    } else {
        Lines << QStringLiteral("Importiere ") + edInhalt->text()
              << QStringLiteral("mit ") + (lbZielPreis->currentItem() ? lbZielPreis->currentItem()->text() : QString()) +
                     QStringLiteral(" in ") +
                     (lbZielListe->currentItem() ? lbZielListe->currentItem()->text() : QString())
              << (PackageFile.isEmpty() && rbMailLesen->isChecked() ? QStringLiteral("aus empfangener E-Mail.")
                                                                    : QStringLiteral("aus angegebener Datei."));
    }
    return Lines.join(QLatin1Char('\n'));
}

void TdlgGzsDatenAssi1::RunExport()
{
    // Progress reports process events during the run, so an active button could start a second run
    // or leave the page. Unlike the disabled state of the lists, this is not undone: the assistant
    // ends after the run.
    for (QPushButton* B : {btnZurueck, btnWeiter, btnAbbrechen})
        B->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Art = rbBasis->isChecked() ? paBasis : rbPreis->isChecked() ? paPreis : paStandard;
    PraxisDaten = cbPraxis->isChecked();
    VezIruduDaten = cbVezIrudu->isChecked();
    OhnePreise = cbOhnePreise->isChecked();
    // Rows count from 0, so "2. Preis" is passed on as 1.
    ArtikelArt = lbArt->currentRow();
    ExportListe = lbListe->currentRow();
    ExportPreis = lbPreis->currentRow();
    PerMail = rbEMail->isChecked();
    // Read once, so the control data and each package carry the same day even if midnight passes
    // during the run.
    const TDateTime Day = Heute();
    // The first recipient is loaded before the control data are written; the loop below then sets
    // Empfaenger again for each row.
    tAD1.First();
    Empfaenger = {tAD1.FieldByName(QStringLiteral("Name")).AsString(),
                  tAD1.FieldByName(QStringLiteral("Mail")).AsString(),
                  tAD1.FieldByName(QStringLiteral("Nummer")).AsString()};
    WriteMaintenanceIni(Day);
    // A price package carries no laboratory tables, so there is nothing to copy for it.
    if (Art != paPreis)
        CopyMaintenanceTables();
    for (tAD1.First(); !tAD1.Eof(); tAD1.Next()) {
        Empfaenger = {tAD1.FieldByName(QStringLiteral("Name")).AsString(),
                      tAD1.FieldByName(QStringLiteral("Mail")).AsString(),
                      tAD1.FieldByName(QStringLiteral("Nummer")).AsString()};
        ProgressStart(QStringLiteral("Daten werden exportiert..."), 10);
        ProgressStep(6);
        PackAndSendMaintenance(Day);
        ProgressEnd();
    }
    // Closed after the last recipient, not inside the loop, so that several mails can share one
    // connection.
    if (PerMail && frmMain)
        frmMain->CloseDialUp();
    QApplication::restoreOverrideCursor();
}

void TdlgGzsDatenAssi1::RunImport()
{
    for (QPushButton* B : {btnZurueck, btnWeiter, btnAbbrechen})
        B->setEnabled(false);
    BuildCatalogTableList();
    // A copy of the list as it stands before the price import. InstallReceivedTables works from
    // it, whatever becomes of CatalogTables in the meantime.
    const QStringList Copy = *CatalogTables;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // If the target page was not shown, these are the rows preselected in the constructor, list 0
    // and price 0.
    ImportListe = lbZielListe->currentRow();
    ImportPreis = lbZielPreis->currentRow();
    ImportPrices();
    InstallReceivedTables(Copy);
    ProgressEnd();
    QApplication::restoreOverrideCursor();
}

void TdlgGzsDatenAssi1::FormCloseQuery(bool& CanClose)
{
    int R = ModalResult();
    // Finished, failed and finished with a following check close at once. Any other result, such
    // as 2 from Cancel, leads to the question below.
    if (R == 1 || R == 3 || R == 5)
        return;
    MessageBeep(TBeepKind::Question);
    CanClose = MessageDlg(QStringLiteral("Soll der Assistent wirklich abgebrochen werden?"), mtConfirmation,
                          mbYes | mbNo) == mrYes;
}

void TdlgGzsDatenAssi1::FormClose(TCloseAction& /*Action*/)
{
    if (Closed)
        return;
    // Set before the work, so the destructor does not repeat it.
    Closed = true;
    if (tAD1.Active())
        tAD1.Close();
    // The folder of a package handed in by the caller must not replace the station's own import
    // folder, since FormShow copied its path into ImportPfad.
    if (PackageFile.isEmpty()) {
        try {
            TIniFile Ini(IniFileName(2));
            Ini.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("PflegeImport"), Folder(ImportPfad));
            Ini.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("PflegeExport"), Folder(ExportPfad));
        } catch (const Exception&) {
            // The proposal of the next run is no reason to keep the assistant open.
        }
    }
}

// ---- The mail picker.

std::vector<TPflegeMail> PflegeMails(const QString& StationId)
{
    std::vector<TPflegeMail> Rows;
    TTable Mail;
    Mail.SetDatabaseName(QStringLiteral("Daruze"));
    Mail.SetTableName(QStringLiteral("EMAIL.DB"));
    Mail.SetIndexName(QStringLiteral(".Anzeige"));
    Mail.Open();
    // Equal lower and upper bounds limit the table to the rows of this station with exactly this
    // second key value.
    Mail.SetRange({StationId, -80}, {StationId, -80});
    for (Mail.First(); !Mail.Eof(); Mail.Next()) {
        // One mail can name several attachments, one per line. Runs of line breaks count as a
        // single separator, so "a.txt", an empty line and "b.dpj" give two names, of which only
        // the second passes the suffix test.
        const QStringList Lines =
            Mail.FieldByName(QStringLiteral("Attachements")).AsString().split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                            Qt::SkipEmptyParts);
        for (const QString& Line : Lines) {
            // Qt splits paths at forward slashes on Linux, so a stored "C:\Post\b.dpj" would
            // otherwise be taken as one file name.
            QString Name = QString(Line).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (QFileInfo(Name).suffix().toUpper() != QLatin1String("DPJ"))
                continue;
            // Only the bare file name of the attachment is used; the folder comes from the mail's
            // own Pfad field.
            Rows.push_back({Mail.FieldByName(QStringLiteral("Datum")).AsDateTime(),
                            Mail.FieldByName(QStringLiteral("Von")).AsString(),
                            Mail.FieldByName(QStringLiteral("Betreff")).AsString(),
                            Mail.FieldByName(QStringLiteral("Pfad")).AsString() + QLatin1Char('/') +
                                QFileInfo(Name).fileName()});
        }
    }
    return Rows;
}

TdlgGzsDatenAssi2::TdlgGzsDatenAssi2(QWidget* Owner) : TForm(Owner)
{
    setWindowTitle(QStringLiteral("Bitte wählen Sie eine Mail für die Datenpflege aus"));
    auto* Main = new QVBoxLayout(this);
    Main->addWidget(grdMails = new QListWidget);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnUebernehmen = new QPushButton(QStringLiteral("&Übernehmen")));
    Buttons->addWidget(btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen")));
    Main->addLayout(Buttons);
    try {
        // If the mails cannot be read, the message is shown and the dialog still opens, with an
        // empty list and the accept button disabled.
        Mails = PflegeMails(GetStationId());
    } catch (const Exception& E) {
        MessageDlg(E.Message(), mtError, mbOK);
    }
    // Entries follow the order of Mails, because btnUebernehmenClick uses the row as index into
    // it. The list must not be sorted on its own.
    for (const TPflegeMail& M : Mails)
        grdMails->addItem(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), M.Datum) + QStringLiteral("  ") + M.Von +
                          QStringLiteral("  ") + M.Betreff);
    grdMails->setCurrentRow(0);
    btnUebernehmen->setEnabled(!Mails.empty());
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] { btnUebernehmenClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(2); });
    connect(grdMails, &QListWidget::itemDoubleClicked, this, [this] { grdMailsDblClick(); });
    // The title is the request to the user; the list alone would make it narrower.
    setMinimumWidth(MsgTitleWidth(windowTitle()));
}

void TdlgGzsDatenAssi2::btnUebernehmenClick()
{
    int Row = grdMails->currentRow();
    // The current row is -1 when the list is empty or nothing is selected.
    if (Row < 0 || Row >= static_cast<int>(Mails.size()))
        return;
    // Stored before the result is set, since the caller reads Pfad once ShowModal returns 1. A
    // relative file name is placed below the inbox folder, while QDir leaves an absolute one
    // unchanged.
    Pfad = QDir(Settings.PostEinPfad).filePath(Mails[static_cast<size_t>(Row)].FileName);
    SetModalResult(1);
}

void TdlgGzsDatenAssi2::grdMailsDblClick()
{
    // Without any mails this ends like Cancel; otherwise a double click equals choosing the row
    // and accepting it.
    if (Mails.empty())
        SetModalResult(2);
    else
        btnUebernehmenClick();
}
