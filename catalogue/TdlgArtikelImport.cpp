/*
 * Moves catalogue articles between the program's tables and a dBASE interchange file through a
 * modal dialog. A shared base builds the controls and runs the work; the laboratory and practice
 * dialogs add their lists, paths and closing step. Opening comes first and readies the table, the
 * number range and, on import, a working copy of the file; the transfer then gathers the choices
 * into one order and hands it to the import or export routine. A finished laboratory export can be
 * edited in a second copy, which replaces the exported file on saving. Offen, Abbruch and
 * BearbeitungsKopie carry the state between these steps.
 */
#include "catalogue/TdlgArtikelImport.h"

#include "catalogue/ArtikelPreise.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TOpenDialog.h"
#include "platform/engine/TField.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileReplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

// Null except while ArtikelImportZeigen has its dialog up; it then points to a local object there
// and must not be kept.
TdlgArtikelImport* dlgArtikelImport = nullptr;

namespace {

const QString Oeffnen = QString::fromUtf8("Datei öffnen");
const QString Schliessen = QString::fromUtf8("Datei schließen");
const QString Erfolg = QStringLiteral("Der Datentransfer wurde erfolgreich abgeschlossen.");
const QString Abgebrochen = QStringLiteral("Abgebrochen");
const QString ImportAbgebrochen =
    QStringLiteral("Der Datentransfer wurde abgebrochen.\rDie bis dahin gelesenen Zeilen wurden übernommen, die übrigen nicht.");

// Hourglass for the length of a scope.
struct TSanduhr {
    // Qt stacks override cursors, so each one set needs its own restore. Tying the pair to a scope
    // keeps them balanced when the work inside throws.
    TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QApplication::restoreOverrideCursor(); }
};

QCheckBox* Option(const QString& Text, bool An, QWidget* Owner)
{
    auto* C = new QCheckBox(Text, Owner);
    C->setChecked(An);
    return C;
}

// Builds an editable number field. Typed letters become upper case at once, "a12" turning into
// "A12". The correction cannot call itself again, because Qt sends textEdited for the user's
// typing and not for text set by the program.
QComboBox* NummernFeld(QWidget* Owner)
{
    auto* C = new QComboBox(Owner);
    C->setEditable(true);
    // The chosen entry shows number and name; the field keeps the number.
    QObject::connect(C, &QComboBox::activated, C, [C](int i) { C->setEditText(C->itemData(i).toString()); });
    QObject::connect(C->lineEdit(), &QLineEdit::textEdited, C, [C](const QString& T) {
        if (T != T.toUpper())
            C->setEditText(T.toUpper());
    });
    return C;
}

void NummerEintragen(QComboBox* C, const QString& Nummer, const QString& Name)
{
    // The list shows "1001  Krone" while the item data holds "1001"; NummernFeld puts that data
    // into the edit line when the entry is chosen.
    C->addItem(Nummer + QStringLiteral("  ") + Name, Nummer);
}

}  // namespace

// Art picks the database and table once for the dialog's life. The index must begin with Liste,
// since cbListeChange sets its range on that first field to walk a single list.
TArtikelAustauschDialog::TArtikelAustauschDialog(TKatalogArt Art, QWidget* Owner) : TForm(Owner), Art(Art)
{
    Aufbauen();
    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(Art == TKatalogArt::Labor ? QStringLiteral("VozevaRaved") : QStringLiteral("Daruze"));
    tblArtikel.SetTableName(Art == TKatalogArt::Labor ? QStringLiteral("ARTIKEL.DB") : QStringLiteral("ZAARTIKEL.DB"));
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    SetKeyPreview(true);
}

// The grid and the data source let go before the members are destroyed, so neither is left
// pointing to a data set that is gone.
TArtikelAustauschDialog::~TArtikelAustauschDialog()
{
    grdDatei->SetDataSource(nullptr);
    dsDatei.SetDataSet(nullptr);
    // A copy no way out took back (the dialog destroyed while shown).
    if (!BearbeitungsKopie.isEmpty()) {
        Datei.reset();
        QFile::remove(BearbeitungsKopie);
    }
}

// Creates the controls and joins them to their handlers. File-dependent parts start hidden or
// disabled: the parameters, the page "Datei bearbeiten" and the start button wait for
// OpenInterchangeFile.
void TArtikelAustauschDialog::Aufbauen()
{
    auto* Haupt = new QVBoxLayout(this);
    auto* Kopf = new QGridLayout;
    cbAuswahl = new QComboBox(this);
    cbAuswahl->addItems({QStringLiteral("Daten importieren"), QStringLiteral("Daten exportieren")});
    lblPfad = new QLabel(QStringLiteral("Von welchem Verzeichnis"), this);
    edPfad = new QLineEdit(this);
    // A longer path may need a wider window. Before the dialog is shown its widths mean nothing
    // yet, so the first fitting is left to FormShow.
    connect(edPfad, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            BreiteAnpassen();
    });
    btnPfad = new QPushButton(QStringLiteral("..."), this);
    btnImport = new QPushButton(QStringLiteral("Import Verzeichnis"), this);
    btnOpen = new QPushButton(Oeffnen, this);
    Kopf->addWidget(cbAuswahl, 0, 0);
    Kopf->addWidget(btnImport, 0, 1);
    Kopf->addWidget(btnOpen, 0, 2);
    Kopf->addWidget(lblPfad, 1, 0);
    Kopf->addWidget(edPfad, 1, 1);
    Kopf->addWidget(btnPfad, 1, 2);
    Haupt->addLayout(Kopf);

    PageControl1 = new QTabWidget(this);
    tshAuswahl = new QWidget;
    tshBearbeiten = new QWidget;
    PageControl1->addTab(tshAuswahl, QStringLiteral("Auswahl"));
    PageControl1->addTab(tshBearbeiten, QStringLiteral("Datei bearbeiten"));
    Haupt->addWidget(PageControl1, 1);

    gbParameter = new QWidget(tshAuswahl);
    auto* Seite = new QVBoxLayout(tshAuswahl);
    Seite->addWidget(gbParameter);
    auto* P = new QGridLayout(gbParameter);
    cbListe = new QComboBox(gbParameter);
    cbPreisVon = new QComboBox(gbParameter);
    cbPreisAuf = new QComboBox(gbParameter);
    cbPreisVon->addItems(PreisgruppenNamen());
    cbPreisAuf->addItems(PreisgruppenNamen());
    cbNummerVon = NummernFeld(gbParameter);
    cbNummerBis = NummernFeld(gbParameter);
    cbArtikelTyp = new QComboBox(gbParameter);
    cbArtikelTyp->addItems(AustauschTypNamen());
    lblArtikelTyp = new QLabel(QString::fromUtf8("Änderung für Artikeltyp"), gbParameter);
    int Zeile = 0;
    // Adds a label and its control as one grid row and moves Zeile on, so the order of the calls
    // is the order on screen.
    auto Paar = [&](const QString& Text, QWidget* W) {
        P->addWidget(new QLabel(Text, gbParameter), Zeile, 0);
        P->addWidget(W, Zeile++, 1);
    };
    Paar(QStringLiteral("Liste"), cbListe);
    Paar(QStringLiteral("Ausgangs-Preisgruppe"), cbPreisVon);
    Paar(QStringLiteral("Ziel-Preisgruppe"), cbPreisAuf);
    Paar(QStringLiteral("von Nummer"), cbNummerVon);
    Paar(QStringLiteral("bis Nummer"), cbNummerBis);
    P->addWidget(lblArtikelTyp, Zeile, 0);
    P->addWidget(cbArtikelTyp, Zeile++, 1);
    chbNeuanlage = Option(QStringLiteral("nicht vorhandene Artikel neu anlegen"), true, gbParameter);
    chbPreis = Option(QStringLiteral("Preise"), true, gbParameter);
    chbBezeichnung = Option(QStringLiteral("Bezeichnung"), true, gbParameter);
    chbLangtext = Option(QStringLiteral("Langtexte"), true, gbParameter);
    chbABteilung = Option(QStringLiteral("Abteilung"), false, gbParameter);
    chbZeitwert = Option(QStringLiteral("Zeitwerte"), false, gbParameter);
    chbErloeskonto = Option(QString::fromUtf8("Erlöskonto"), false, gbParameter);
    chbMaxMenge = Option(QStringLiteral("Maximal Menge"), false, gbParameter);
    chbVerweise = Option(QStringLiteral("BEB-Verweise"), false, gbParameter);
    chbEinproben = Option(QStringLiteral("Einproben-Zuordnung"), false, gbParameter);
    int i = 0;
    // Fills two columns row by row below the six rows above. With Zeile at 6, the sixth box,
    // chbZeitwert, has i = 5 and lands in row 6 + 5 / 2 = 8, column 5 % 2 = 1.
    for (QCheckBox* C : {chbNeuanlage, chbPreis, chbBezeichnung, chbLangtext, chbABteilung, chbZeitwert, chbErloeskonto,
                         chbMaxMenge, chbVerweise, chbEinproben})
        P->addWidget(C, Zeile + i / 2, i % 2), ++i;
    gbParameter->hide();

    auto* Bearbeiten = new QVBoxLayout(tshBearbeiten);
    grdDatei = new TDBGrid(tshBearbeiten);
    grdDatei->SetDataSource(&dsDatei);
    BitBtn2 = new QPushButton(QStringLiteral("Speichern"), tshBearbeiten);
    BitBtn3 = new QPushButton(QStringLiteral("Abbruch"), tshBearbeiten);
    Bearbeiten->addWidget(grdDatei, 1);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch();
    Knoepfe->addWidget(BitBtn2);
    Knoepfe->addWidget(BitBtn3);
    Bearbeiten->addLayout(Knoepfe);
    BitBtn2->hide();
    BitBtn3->hide();
    PageControl1->setTabVisible(1, false);

    lblStatus = new QLabel(this);
    Meter = new QProgressBar(this);
    Meter->setRange(0, 100);
    btnOK = new QPushButton(QStringLiteral("Starten (F4)"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbruch"), this);
    btnOK->setEnabled(false);
    auto* Fuss = new QHBoxLayout;
    Fuss->addWidget(lblStatus, 1);
    Fuss->addWidget(Meter);
    Fuss->addWidget(btnOK);
    Fuss->addWidget(btnCancel);
    Haupt->addLayout(Fuss);

    // Joined last, so that filling the combos above runs no handler on a half-built dialog. The
    // derived constructors fill cbListe later and do reach cbListeChange, which returns while the
    // article table is closed.
    connect(cbAuswahl, &QComboBox::currentIndexChanged, this, &TArtikelAustauschDialog::cbAuswahlChange);
    connect(btnPfad, &QPushButton::clicked, this, &TArtikelAustauschDialog::edPfadButtonClick);
    connect(btnImport, &QPushButton::clicked, this, &TArtikelAustauschDialog::btnImportClick);
    connect(btnOpen, &QPushButton::clicked, this, &TArtikelAustauschDialog::OpenInterchangeFile);
    connect(btnOK, &QPushButton::clicked, this, &TArtikelAustauschDialog::TransferArticles);
    connect(btnCancel, &QPushButton::clicked, this, &TArtikelAustauschDialog::btnCancelClick);
    connect(cbListe, &QComboBox::currentIndexChanged, this, &TArtikelAustauschDialog::cbListeChange);
    connect(cbArtikelTyp, &QComboBox::currentIndexChanged, this, &TArtikelAustauschDialog::cbListeChange);
    connect(cbPreisVon, &QComboBox::currentIndexChanged, this, &TArtikelAustauschDialog::cbPreisVonChange);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TArtikelAustauschDialog::PageControl1Change);
    connect(BitBtn2, &QPushButton::clicked, this, &TArtikelAustauschDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TArtikelAustauschDialog::BitBtn3Click);
}

// Must run before the dialog is shown. The button for the standard folder appears just when the
// standard file already lies in the Import folder, looked up without regard to case.
void TArtikelAustauschDialog::Vorbereiten(const QString& StandardDatei, const QString& Pfad)
{
    btnOK->setEnabled(false);
    btnImport->setVisible(FileExistsNoCase(JoinPath(Settings.ProgramPath, QStringLiteral("Import"), StandardDatei)));
    edPfad->setText(Pfad);
}

bool TArtikelAustauschDialog::ExportModus() const
{
    return cbAuswahl->currentIndex() == 1;
}

// Takes a snapshot of the choices, so the run does not depend on the controls. Numbers are trimmed
// and raised to upper case, " a10 " giving "A10". A list index of -1 becomes 0, and an article
// type of -1, as the practice dialog passes it, means no choice by type.
TAustauschAuftrag TArtikelAustauschDialog::Auftrag() const
{
    TAustauschAuftrag A;
    A.Art = Art;
    A.Liste = std::max(0, cbListe->currentIndex());
    A.VonNummer = cbNummerVon->currentText().trimmed().toUpper();
    A.BisNummer = cbNummerBis->currentText().trimmed().toUpper();
    A.ArtikelTyp = Art == TKatalogArt::Labor ? cbArtikelTyp->currentIndex() : -1;
    A.PreisVon = cbPreisVon->currentIndex();
    A.PreisAuf = cbPreisAuf->currentIndex();
    TAustauschOptionen& O = A.Optionen;
    O.Neuanlage = chbNeuanlage->isChecked();
    O.Preis = chbPreis->isChecked();
    O.Bezeichnung = chbBezeichnung->isChecked();
    O.Langtext = chbLangtext->isChecked();
    O.Abteilung = chbABteilung->isChecked();
    O.Zeitwert = chbZeitwert->isChecked();
    O.Erloeskonto = chbErloeskonto->isChecked();
    O.MaxMenge = chbMaxMenge->isChecked();
    O.Verweise = chbVerweise->isChecked();
    O.Einproben = chbEinproben->isChecked();
    return A;
}

void TArtikelAustauschDialog::Status(const QString& Text)
{
    lblStatus->setText(Text);
}

// Bundles the callbacks through which a run reports to this dialog. Nachrichten handles waiting
// events, which is how a click on "Abbruch" arrives while the run holds the thread; Abbruch is
// passed as a pointer so that the run sees the flag change. The callbacks hold this and must not
// outlive the dialog.
TAustauschMelder TArtikelAustauschDialog::Melder()
{
    TAustauschMelder M;
    M.Status = [this](const QString& T) { Status(T); };
    M.Meter = [this](int P) { Meter->setValue(P); };
    M.Nachrichten = [] { QCoreApplication::processEvents(); };
    M.Abbruch = &Abbruch;
    return M;
}

namespace {

// The import's working copy of the chosen file, ProgramPath\Import\Import.dbf,
// made anew; the chosen file itself when the user picked that copy.
QString ImportKopieAnlegen(const QString& Quelle)
{
    const QString Ordner = JoinPath(Settings.ProgramPath, QStringLiteral("Import"));
    QDir().mkpath(Ordner);
    QString Kopie = JoinPath(Ordner, QStringLiteral("Import.dbf"));
    QString Vorhanden;
    if (FindFileNoCase(Kopie, Vorhanden)) {
        // When the user picked the working copy itself, it is used as it is. Without this test the
        // removal below would delete the very file to be imported. Canonical paths also catch the
        // same file reached through a link.
        if (QFileInfo(Vorhanden).canonicalFilePath() == QFileInfo(Quelle).canonicalFilePath())
            return Vorhanden;
        // Keeps the spelling found on disk, say IMPORT.DBF, so no second file differing in case
        // appears beside it. The old copy has to go first, because QFile::copy does not overwrite
        // an existing file.
        Kopie = Vorhanden;
        QFile::remove(Kopie);
    }
    if (!QFile::copy(Quelle, Kopie))
        throw Exception(QStringLiteral("Die Datei \"") + Kopie + QStringLiteral("\" konnte nicht angelegt werden!"));
    // A file from a write-protected medium keeps its mode in the copy.
    QFile::setPermissions(Kopie, QFile::permissions(Kopie) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Kopie;
}

}  // namespace

// One button opens and closes. A refusal by DateiOeffnen and an exception from it end the same
// way: whatever it had opened is closed, the mode can be chosen again and Offen stays false.
void TArtikelAustauschDialog::OpenInterchangeFile()
{
    if (Offen) {
        DateiSchliessen();
        return;
    }
    MessageBeep(TBeepKind::Warning);
    // Linux paths carry no drive letters: the question for another drive's
    // medium never arises on import.
    if (ExportModus() &&
        MessageDlg(QString::fromUtf8("Achtung ! Bestehende Daten im Ziel-Verzeichnis werden überschrieben !") +
                       QLatin1Char('\r') + QStringLiteral("Bitte legen Sie den Datenträger ein !"),
                   mtConfirmation, mbOKCancel) != mrOk)
        return;
    bool Geoeffnet = false;
    try {
        Geoeffnet = DateiOeffnen();
    } catch (const Exception& E) {
        MessageDlg(E.Message(), mtError, mbOK);
    }
    if (!Geoeffnet) {
        Datei.reset();
        tblArtikel.Close();
        cbAuswahl->setEnabled(true);
        return;
    }
    Offen = true;
    ParameterZeigen(true);
    // The number range is offered from the side the articles come from: the catalogue table on
    // export, the opened file on import. Both need DateiOeffnen to have succeeded.
    if (ExportModus())
        cbListeChange();
    else
        NummernAusDatei();
    cbListe->setFocus();
    btnOK->setEnabled(true);
    PageControl1->setTabVisible(1, true);
    btnOpen->setText(Schliessen);
}

// Opens what the run needs and returns false once the user has been told what is missing. Export
// is ready with the article table alone, as its file is written by the run. The mode is locked
// from here on, because the code after opening relies on Datei existing in import mode.
bool TArtikelAustauschDialog::DateiOeffnen()
{
    TSanduhr Sanduhr;
    tblArtikel.Open();
    cbAuswahl->setEnabled(false);
    cbPreisVon->setCurrentIndex(0);
    if (ExportModus())
        return true;
    const QString Pfad = edPfad->text();
    QString Gefunden;
    if (!FindFileNoCase(Pfad, Gefunden)) {
        MessageDlg(QStringLiteral("Die Datei \"") + Pfad + QStringLiteral("\" konnte nicht gefunden werden!"), mtInformation, mbOK);
        return false;
    }
    // The interchange file comes with a contents file that names its price groups. Both are looked
    // for before ImportKopieAnlegen, so a missing one leaves the previous working copy untouched.
    const QString Inhalt = InhaltsDatei(Gefunden);
    if (Inhalt.isEmpty()) {
        MessageDlg(QStringLiteral("Die Inhalts-Datei \"") + InhaltsPfad(Pfad) + QStringLiteral("\" konnte nicht gefunden werden!"),
                   mtInformation, mbOK);
        return false;
    }
    AustauschDateiPruefen(Gefunden);
    const QStringList Gruppen = InhaltLesen(Inhalt);
    // The rows may be edited on "Datei bearbeiten" before the import: the
    // dialog works on its own copy in the program's Import folder, and the
    // chosen file (often on a medium of the publisher) stays as it came.
    const QString Kopie = ImportKopieAnlegen(Gefunden);
    Datei = std::make_unique<TDBF>();
    Datei->Name = QStringLiteral("tblDatei");
    Datei->SetTableName(Kopie);
    Datei->Open();
    dsDatei.SetDataSet(Datei.get());
    grdDatei->SetReadOnly(false);
    // Refilling the combo passes through several current indexes, each of which would rearrange
    // the grid columns. The signals are held back and the handler is called once for the final
    // choice.
    cbPreisVon->blockSignals(true);
    cbPreisVon->clear();
    cbPreisVon->addItems(Gruppen);
    cbPreisVon->setCurrentIndex(Gruppen.isEmpty() ? -1 : 0);
    cbPreisVon->blockSignals(false);
    cbPreisVonChange();
    return true;
}

// Offers the numbers of the opened file for both ends of the range and presets the first and last
// row. These are the ends in file order, not the smallest and largest number. With no rows both
// presets are empty.
void TArtikelAustauschDialog::NummernAusDatei()
{
    cbNummerVon->clear();
    cbNummerBis->clear();
    QString Erste, Letzte;
    for (Datei->First(); !Datei->Eof(); Datei->Next()) {
        const QString Nummer = Datei->FieldByName(QStringLiteral("NUMMER")).AsString();
        // BEZEICH may be absent from the file; the entry then shows the number without a name.
        const TField* Name = Datei->FindField(QStringLiteral("BEZEICH"));
        NummerEintragen(cbNummerVon, Nummer, Name ? Name->AsString() : QString());
        NummerEintragen(cbNummerBis, Nummer, Name ? Name->AsString() : QString());
        if (Erste.isNull())
            Erste = Nummer;
        Letzte = Nummer;
    }
    Datei->First();
    Status(QString::number(Datei->RecordCount()) + QStringLiteral(" Datensätze auf Diskette"));
    cbNummerVon->setEditText(Erste);
    cbNummerBis->setEditText(Letzte);
}

// Returns the dialog to its state before opening. The data source is detached before the data set
// is destroyed, since the grid still reads through it. Saving and discarding edits also end here,
// because the file must be closed before it is renamed or deleted.
void TArtikelAustauschDialog::DateiSchliessen()
{
    dsDatei.SetDataSet(nullptr);
    Datei.reset();
    tblArtikel.Close();
    Offen = false;
    cbAuswahl->setEnabled(true);
    ParameterZeigen(false);
    btnOK->setEnabled(false);
    btnOpen->setText(Oeffnen);
    PageControl1->setTabVisible(1, false);
}

void TArtikelAustauschDialog::ParameterZeigen(bool Zeigen)
{
    gbParameter->setVisible(Zeigen);
}

// Runs one transfer and sorts out its four endings: stopped by EAbort, failed, stopped by the flag
// after rows were read, or done. Starting needs an opened file and no run under way, as event
// handling during a run could otherwise lead back in here.
void TArtikelAustauschDialog::TransferArticles()
{
    if (!Offen || Sperre.Laeuft())
        return;
    const TAustauschAuftrag A = Auftrag();
    const bool Export = ExportModus();
    // The error text is kept and shown after the inner block. By then the hourglass and the lock
    // on the controls are gone, so the message appears over a dialog that can be used again.
    std::optional<QString> Fehler;
    bool LaufAbgebrochen = false;
    {
        // "Abbruch" stays open: the walk looks for it after every row.
        const auto Gehalten = Sperre.Beginnen({cbAuswahl, edPfad, btnPfad, btnImport, btnOpen, PageControl1, btnOK});
        try {
            Uebertragen(A, Export);
        } catch (const EAbort&) {
            LaufAbgebrochen = true;
        } catch (const Exception& E) {
            Fehler = E.Message();
        }
    }
    if (LaufAbgebrochen) {
        // The older export file stays; nothing is reported as done.
        Status(Abgebrochen);
    } else if (Fehler) {
        // Nothing is reported as done: the error is shown, the dialog stays.
        Status(QStringLiteral("Fertig"));
        MessageDlg(*Fehler, mtError, mbOK);
        return;
    } else if (Abbruch) {
        // The rows read before "Abbruch" are in the catalogue; the rest of
        // the file is not.
        Status(Abgebrochen);
        MessageDlg(ImportAbgebrochen, mtWarning, mbOK);
    } else {
        Status(QStringLiteral("Fertig"));
        Abschliessen(Export);
        return;
    }
    // "Abbruch" pressed during the run closes the window now that it is over.
    if (Abbruch)
        SetModalResult(mrCancel);
}

void TArtikelAustauschDialog::Uebertragen(const TAustauschAuftrag& A, bool Export)
{
    TSanduhr Sanduhr;
    // A range left on the article table would hide records from the run, so it is lifted first.
    tblArtikel.CancelRange();
    if (Export) {
        if (Datei)  // the grid lets go of an earlier result
            dsDatei.SetDataSet(nullptr), Datei.reset();
        // The exported contents list takes the price group names in combo order, so a name's
        // position there matches the index held in PreisVon.
        QStringList Inhalt;
        for (int i = 0; i < cbPreisVon->count(); ++i)
            Inhalt << cbPreisVon->itemText(i);
        ArtikelExportieren(tblArtikel, edPfad->text(), Inhalt, A, Melder());
        return;
    }
    // The import reads the file itself: a row edited on "Datei bearbeiten"
    // is stored first, and the dialog lets go of the file meanwhile.
    if (Datei->State() == dsEdit || Datei->State() == dsInsert)
        Datei->Post();
    // The path is read before closing and handed on as text. A filter set on Datei for the grid
    // therefore plays no part in the import; the number limits travel in A.
    const QString Pfad = Datei->TableName();
    Datei->Close();
    // Reopens the file for the grid when the function is left, whether the import ends normally or
    // throws. An exception leaving this destructor would end the program, so a failed reopening is
    // swallowed and Datei stays closed; the handlers that use it test Active first.
    struct Wieder {
        TDBF& D;
        ~Wieder()
        {
            try {
                D.Open();
            } catch (...) {
            }
        }
    } Danach{*Datei};
    ArtikelImportieren(tblArtikel, Pfad, A, Melder());
}

// Opens a written export file for editing. Changes go to a copy beside it, "DENTNORM.DBF" being
// edited as "~DENTNORM.DBF". Lying in the same folder, the copy can take the file's place by a
// rename.
void TArtikelAustauschDialog::BearbeitenZeigen(const QString& Pfad)
{
    const QString Ziel = ResolvePathNoCase(Pfad);
    const QFileInfo I(Ziel);
    const QString Kopie = I.dir().filePath(QStringLiteral("~") + I.fileName());
    // Clears away a copy left from an earlier time, which would make QFile::copy fail.
    QFile::remove(Kopie);
    if (!QFile::copy(Ziel, Kopie))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht bearbeitet werden.").arg(QDir::toNativeSeparators(Ziel)));
    BearbeitungsZiel = Ziel;
    // A filled BearbeitungsKopie is the sign that an edit is under way; leaving the page and the
    // destructor both go by it. It is set before the opening below can throw, so the copy is still
    // removed in that case.
    BearbeitungsKopie = Kopie;
    KopieGeaendert = false;
    Datei = std::make_unique<TDBF>();
    Datei->Name = QStringLiteral("tblDatei");
    Datei->SetTableName(Kopie);
    // Stored and deleted rows set the flag here. A row still being typed does not, which is why
    // BearbeitungVerlassen looks at the data set's state as well.
    Datei->AfterPost = [this](TDataSet&) { KopieGeaendert = true; };
    Datei->AfterDelete = [this](TDataSet&) { KopieGeaendert = true; };
    Datei->Open();
    dsDatei.SetDataSet(Datei.get());
    grdDatei->SetReadOnly(false);
    BitBtn2->show();
    BitBtn3->show();
    // The file is written: another run would write it over the user's edits.
    btnOK->setEnabled(false);
    PageControl1->setTabVisible(1, true);
    // Switching pages runs PageControl1Change, which in the laboratory dialog limits the rows to
    // the chosen number range. Datei must be open by now for that to take effect.
    PageControl1->setCurrentIndex(1);
    PageControl1->setTabVisible(0, false);
}

// Stores an open row, closes the copy and puts it in place of the exported file. If Post throws,
// nothing has been given up yet and editing can go on. If the replacement fails, false is returned
// and the message names the copy, which stays on disk with the edits.
bool TArtikelAustauschDialog::BearbeitungSpeichern()
{
    if (Datei && (Datei->State() == dsEdit || Datei->State() == dsInsert))
        Datei->Post();
    // Emptying the member while taking its value ends the edit: a later close query finds nothing
    // to ask about, and the destructor does not delete a copy that may hold the sole version of
    // the edits.
    const QString Kopie = std::exchange(BearbeitungsKopie, QString());
    DateiSchliessen();
    if (ReplaceFileByRename(Kopie, BearbeitungsZiel))
        return true;
    MessageDlg(QStringLiteral("Die Datei %1 konnte nicht ersetzt werden.\rDie bearbeiteten Daten stehen in %2.")
                   .arg(QDir::toNativeSeparators(BearbeitungsZiel), QDir::toNativeSeparators(Kopie)),
               mtError, mbOK);
    return false;
}

// The counterpart of BearbeitungSpeichern: an open row is cancelled and the copy deleted once it
// is closed. The exported file stays as the run wrote it.
void TArtikelAustauschDialog::BearbeitungVerwerfen()
{
    if (Datei && (Datei->State() == dsEdit || Datei->State() == dsInsert))
        Datei->Cancel();
    const QString Kopie = std::exchange(BearbeitungsKopie, QString());
    DateiSchliessen();
    QFile::remove(Kopie);
}

// An exception, for instance from storing the last row, leaves the page open so that the entry can
// be corrected.
void TArtikelAustauschDialog::BitBtn2Click()
{
    try {
        BearbeitungSpeichern();
    } catch (const Exception& E) {
        MessageDlg(E.Message(), mtError, mbOK);
        return;
    }
    SetModalResult(mrOk);
}

void TArtikelAustauschDialog::BitBtn3Click()
{
    // mrNone means the user chose to go on editing, so the dialog stays.
    const int Ergebnis = BearbeitungVerlassen();
    if (Ergebnis != mrNone)
        SetModalResult(Ergebnis);
}

// "Abbruch" of the page, Esc and the close box: edits of the file are asked
// for, as every way out but "Speichern".
void TArtikelAustauschDialog::FormCloseQuery(bool& CanClose)
{
    // While a run holds the dialog, closing is refused here before any question about edits comes
    // up.
    Sperre.Halten(CanClose);
    if (!CanClose)
        return;
    const int Ergebnis = BearbeitungVerlassen();
    if (Ergebnis == mrNone)
        CanClose = false;
    else if (Ergebnis == mrOk)
        SetModalResult(mrOk);
}

// Settles the edits on the way out and returns the dialog's result: mrOk after saving, mrCancel
// when there was nothing to keep, the edits were dropped or the file could not be replaced, and
// mrNone to stay. Without a working copy it answers mrCancel at once, so it may be called again
// after the edit has ended.
int TArtikelAustauschDialog::BearbeitungVerlassen()
{
    if (BearbeitungsKopie.isEmpty())
        return mrCancel;
    // Text still in the cell editor is not yet part of the row. It is handed over first, or
    // Modified below would miss it and the edit would be dropped without a question.
    grdDatei->CommitEditor();
    const bool Getippt = Datei && (Datei->State() == dsEdit || Datei->State() == dsInsert) && Datei->Modified();
    if (!KopieGeaendert && !Getippt) {
        BearbeitungVerwerfen();
        return mrCancel;
    }
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation,
                       mbYes | mbNo | mbAbort)) {
    case mrYes: return BearbeitungSpeichern() ? mrOk : mrCancel;
    case mrNo: BearbeitungVerwerfen(); return mrCancel;
    default: return mrNone;
    }
}

// Picks the interchange file, starting in the folder now in the field and proposing the standard
// name. PfadGewaehlt then lets each dialog remember the choice in its own way; a cancelled choice
// changes nothing.
void TArtikelAustauschDialog::edPfadButtonClick()
{
    TOpenDialog Od(this);
    Od.InitialDir = QFileInfo(edPfad->text()).path();
    Od.Filter = QStringLiteral("DBASE Dateien|*.dbf");
    Od.FileName = QFileInfo(StandardPfad()).fileName();
    if (!Od.Execute())
        return;
    // The name in upper case, as the interchange files are named; the folders
    // keep their spelling, since they are found without regard to case anyway.
    const QFileInfo I(Od.FileName);
    const QString Pfad = I.path() + QLatin1Char('/') + I.fileName().toUpper();
    edPfad->setText(Pfad);
    PfadGewaehlt(Pfad);
}

void TArtikelAustauschDialog::FormShow()
{
    BreiteAnpassen();
}

// The caption names the mode and the laboratory, the path field holds a
// folder of the network: both are read whole. The frame's icon and buttons
// beside the caption take about 150 pixels.
void TArtikelAustauschDialog::BreiteAnpassen()
{
    // With no screen known, a width of 1920 serves as the limit.
    const int Grenze = screen() ? screen()->availableGeometry().width() : 1920;
    // Widens the window up to the screen's limit and never narrows it. The layout is activated at
    // once so that the width of edPfad read further down is the new one.
    const auto Breiter = [this, Grenze](int Breite) {
        Breite = std::min(Breite, Grenze);
        if (Breite > width())
            resize(Breite, height());
        if (layout())
            layout()->activate();
    };
    Breiter(fontMetrics().horizontalAdvance(windowTitle()) + 150);
    // The field's frame and text margins take some pixels beside the text.
    const int Feld = edPfad->fontMetrics().horizontalAdvance(edPfad->text()) + 16;
    // The window grows by what the field lacks. A text of 400 pixels needs 416; with the field at
    // 300, the window becomes 116 wider, if the screen allows.
    if (edPfad->width() < Feld)
        Breiter(width() + Feld - edPfad->width());
}

void TArtikelAustauschDialog::btnImportClick()
{
    edPfad->setText(StandardPfad());
}

void TArtikelAustauschDialog::cbAuswahlChange()
{
    const bool Export = ExportModus();
    // The whole caption is set anew, so TitelZusatz has to be added again each time the mode
    // changes.
    setWindowTitle((Export ? QStringLiteral("Leistung/Material exportieren") : QStringLiteral("Leistung/Material importieren"))
                   + TitelZusatz);
    lblPfad->setText(Export ? QStringLiteral("In welches Verzeichnis") : QStringLiteral("Von welchem Verzeichnis"));
    btnImport->setText(Export ? QStringLiteral("Export Verzeichnis") : QStringLiteral("Import Verzeichnis"));
    if (isVisible())
        BreiteAnpassen();
}

// Refills the number range on export when the list or article type changes. On import the numbers
// come from the file and must stay, and with the table closed there is nothing to read.
void TArtikelAustauschDialog::cbListeChange()
{
    if (!ExportModus() || !tblArtikel.Active())
        return;
    const int Liste = std::max(0, cbListe->currentIndex());
    const int Typ = Art == TKatalogArt::Labor ? cbArtikelTyp->currentIndex() : -1;
    cbNummerVon->clear();
    cbNummerBis->clear();
    QString Erste, Letzte;
    // Equal limits on the first index field leave exactly one list, in the order of its numbers.
    // The range is lifted after the walk so that it does not narrow later reading.
    tblArtikel.SetRange({Liste}, {Liste});
    for (tblArtikel.First(); !tblArtikel.Eof(); tblArtikel.Next()) {
        const QString Nummer = tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString();
        const QString Name = tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        if (Typ >= 0 && !ArtikelTypPasst(Typ, tblArtikel.FieldByName(QStringLiteral("Kenner")).AsInteger(), Nummer,
                                         tblArtikel.FieldByName(QStringLiteral("Abteilung")).AsInteger()))
            continue;
        NummerEintragen(cbNummerVon, Nummer, Name);
        NummerEintragen(cbNummerBis, Nummer, Name);
        if (Erste.isNull())
            Erste = Nummer;
        Letzte = Nummer;
    }
    tblArtikel.CancelRange();
    // With no matching article the lists remain empty and no limits are preset.
    if (!Erste.isNull()) {
        cbNummerVon->setEditText(Erste);
        cbNummerBis->setEditText(Letzte);
    }
}

// Shows the price column of the chosen source group and hides the other ones among P1 to P20.
// Index 2 shows P3; index -1, set when the file names no groups, hides them all. Columns the file
// lacks are passed over.
void TArtikelAustauschDialog::cbPreisVonChange()
{
    if (!Datei || !Datei->Active())
        return;
    const int Gewaehlt = cbPreisVon->currentIndex();
    for (int i = 0; i < 20; ++i)
        if (const TField* F = Datei->FindField(QStringLiteral("P%1").arg(i + 1)))
            grdDatei->setColumnHidden(F->Index(), i != Gewaehlt);
}

// Limits the grid to the number range or lifts the limit. The limits are copied when the filter is
// set, so later typing takes effect at the next page change, which calls this again.
void TArtikelAustauschDialog::FilterAufBereich(bool An)
{
    if (!Datei || !Datei->Active())
        return;
    if (!An) {
        Datei->OnFilterRecord = nullptr;
        Datei->SetFiltered(false);
        return;
    }
    const QString Von = cbNummerVon->currentText().trimmed().toUpper(), Bis = cbNummerBis->currentText().trimmed().toUpper();
    // Compared on the row's value: no filter text is built from the input.
    Datei->OnFilterRecord = [Von, Bis](TDataSet& D, bool& Accept) {
        // Numbers are compared as text, character by character: "10" lies between "1" and "2".
        const QString N = D.FieldByName(QStringLiteral("NUMMER")).AsString();
        Accept = QString::compare(N, Von) >= 0 && QString::compare(N, Bis) <= 0;
    };
    // Switching off and on makes the data set apply the new limits even if a filter was already
    // active.
    Datei->SetFiltered(false);
    Datei->SetFiltered(true);
}

void TArtikelAustauschDialog::PageControl1Change()
{
    FilterAufBereich(Art == TKatalogArt::Labor);
}

// During a run this sets the flag alone, so the walk can stop between rows; TransferArticles
// closes the window afterwards. With no run it closes at once.
void TArtikelAustauschDialog::btnCancelClick()
{
    Abbruch = true;
    // The run sees the flag after its row and closes the window when it ends.
    if (!Sperre.Laeuft())
        SetModalResult(mrCancel);
}

// Sees keys ahead of the focused control through the key preview set in the constructor. Enter
// moves to the next field instead of pressing a button. Keys handled here are set to 0 so that
// nothing else acts on them, Escape during a run included; other keys pass unchanged.
void TArtikelAustauschDialog::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Shift == Qt::NoModifier) {
        focusNextChild();
    } else if (Key == Qt::Key_Down && Shift == Qt::ControlModifier) {
        focusNextChild();
    } else if (Key == Qt::Key_Up && Shift == Qt::ControlModifier) {
        focusPreviousChild();
    } else if (Key == Qt::Key_Escape) {
        if (!Sperre.Laeuft())
            SetModalResult(mrCancel);
    } else if (Key == Qt::Key_F4 && Shift == Qt::NoModifier) {
        // The key bypasses the button, so the button's enabled state is checked here to keep F4
        // from starting before a file is open.
        if (btnOK->isEnabled() && !Sperre.Laeuft())
            TransferArticles();
    } else {
        return;
    }
    Key = 0;
}

// ---- The laboratory dialog

TdlgArtikelImport::TdlgArtikelImport(QWidget* Owner) : TArtikelAustauschDialog(TKatalogArt::Labor, Owner)
{
    setObjectName(QStringLiteral("dlgArtikelImport"));
    setWindowTitle(QStringLiteral("Leistung/Material importieren"));
    // The laboratory has eleven lists, 0 to 10. The remembered list and price group are clamped to
    // that span, so a stored 14 selects entry 10.
    for (int i = 0; i < 11; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    cbListe->setCurrentIndex(std::clamp(TdlgArtikelSuchen::AktuelleListe, 0, 10));
    cbPreisVon->setCurrentIndex(std::clamp(KassePreis, 0, 10));
    cbPreisAuf->setCurrentIndex(std::clamp(KassePreis, 0, 10));
}

bool TdlgArtikelImport::Execute()
{
    Vorbereiten(QStringLiteral("Dentnorm.dbf"), Settings.DentnormPfad);
    return ShowModal() == mrOk;
}

TAustauschMelder TdlgArtikelImport::Melder()
{
    // Adds overall progress to the base callbacks when a listener is set; otherwise Fortschritt
    // stays empty.
    TAustauschMelder M = TArtikelAustauschDialog::Melder();
    if (OnProgress)
        M.Fortschritt = [this](int Wert, bool Gesamt) { OnProgress(this, Wert, Gesamt); };
    return M;
}

// Ends a successful run. Agreeing to edit the export returns without a modal result, which keeps
// the dialog open on the edit page. If that page cannot be opened, the dialog still closes with
// mrOk, because the export itself is complete. With Silent set, no message or question appears.
void TdlgArtikelImport::Abschliessen(bool Export)
{
    if (!Silent) {
        MessageBeep(TBeepKind::Warning);
        if (Export) {
            if (MessageDlg(Erfolg + QLatin1Char('\r') + QString::fromUtf8("Möchten Sie die Daten nachträglich noch bearbeiten?"),
                           mtConfirmation, mbYes | mbNo) == mrYes) {
                try {
                    BearbeitenZeigen(edPfad->text());
                    return;
                } catch (const Exception& E) {
                    MessageDlg(E.Message(), mtError, mbOK);
                }
            }
        } else {
            MessageDlg(Erfolg, mtInformation, mbOK);
        }
    }
    SetModalResult(mrOk);
}

QString TdlgArtikelImport::StandardPfad() const
{
    return JoinPath(Settings.ProgramPath, ExportModus() ? QStringLiteral("Export") : QStringLiteral("Import"),
                    QStringLiteral("Dentnorm.dbf"));
}

void TdlgArtikelImport::PfadGewaehlt(const QString& Pfad)
{
    // Stored at once, even if the dialog is cancelled later; the practice dialog waits until it
    // closes.
    Settings.DentnormPfad = Pfad;
}

// ---- The practice dialog

TdlgZaLeiImport::TdlgZaLeiImport(QWidget* Owner) : TArtikelAustauschDialog(TKatalogArt::Praxis, Owner)
{
    setObjectName(QStringLiteral("dlgZaLeiImport"));
    setWindowTitle(QStringLiteral("Leistungen importieren"));
    for (const QString& Name : Settings.PraxisListenNamen)
        cbListe->addItem(Name);
    cbListe->setCurrentIndex(0);
    TdlgZaArtikelSuchen::AktuelleListe = 0;
    // The practice has ten price groups here, 0 to 9. The clamped value is written back to
    // KassePreis, not merely used for the two combos.
    KassePreis = std::clamp(KassePreis, 0, 9);
    cbPreisVon->setCurrentIndex(KassePreis);
    cbPreisAuf->setCurrentIndex(KassePreis);
    cbArtikelTyp->hide();
    lblArtikelTyp->hide();
    // Auftrag reads hidden boxes too, so each has to be set as well as hidden: these five stay
    // off, while time values further down are always on.
    for (QCheckBox* C : {chbABteilung, chbErloeskonto, chbMaxMenge, chbVerweise, chbEinproben}) {
        C->setChecked(false);
        C->hide();
    }
    chbZeitwert->setChecked(true);
    chbZeitwert->hide();
    // Starts from the stored path, so that FormClose writes back the same value when no file was
    // chosen.
    GewaehlterPfad = Settings.ZaDentnormPfad;
}

void TdlgZaLeiImport::Execute()
{
    Vorbereiten(QStringLiteral("ZaDENTNORM.DBF"), Settings.ZaDentnormPfad);
    ShowModal();
}

void TdlgZaLeiImport::FormClose(TCloseAction&)
{
    // Runs however the dialog ends, so a chosen path is remembered after a cancel too.
    Settings.ZaDentnormPfad = GewaehlterPfad;
}

// Import and export end alike here; the practice dialog offers no editing of the written file.
void TdlgZaLeiImport::Abschliessen(bool)
{
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Datentransfer ist abgeschlossen !"));
    SetModalResult(mrOk);
}

QString TdlgZaLeiImport::StandardPfad() const
{
    return JoinPath(Settings.ProgramPath, QStringLiteral("IMPORT"), QStringLiteral("ZaDENTNORM.DBF"));
}

void TdlgZaLeiImport::PfadGewaehlt(const QString& Pfad)
{
    GewaehlterPfad = Pfad;
}

// ---- Entries

bool ArtikelImportZeigen(QWidget* Owner)
{
    TdlgArtikelImport Dialog(Owner);
    // Set besides the caption itself, because cbAuswahlChange rebuilds the caption and takes the
    // suffix from here.
    Dialog.TitelZusatz = ActiveLabSuffix;
    Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
    Dialog.HelpContext = 6;
    dlgArtikelImport = &Dialog;
    const bool Ok = Dialog.Execute();
    dlgArtikelImport = nullptr;
    return Ok;
}

void ZaLeiImportZeigen(QWidget* Owner)
{
    TdlgZaLeiImport Dialog(Owner);
    Dialog.Execute();
}
