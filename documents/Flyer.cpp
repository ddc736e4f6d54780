/*
 * Runs the flyer window with its three pages: documents in folders, a new flyer made from the
 * current plan, and the flyers kept earlier. On the first page the chosen folder leads to a file
 * list, the chosen file goes into Datei, and DokumentZeigen picks the view; printing, editing and
 * deleting then work on Datei. The second page previews a report and, once the user agrees,
 * exports it into FlyerOrdner, from which the third page lists, prints, renames and deletes.
 * Settings.DocumentFolder, Ordnername, Datei and Ansicht must change together, so go through the
 * list methods.
 */
#include "documents/Flyer.h"

#include "platform/os/FileReplace.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/FlyerDruck.h"
#include "documents/FlyerLogik.h"
#include "documents/FlyerPdf.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "platform/help/HelpService.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"
#include "platform/os/TIniFile.h"
#include "platform/scanner/Scanner.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSchema.h"
#include "plan/PlanSitzung.h"
#include "plan/TOpenDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>


// When set, it answers in place of the file dialog of btnNeuClick and receives the filter in its
// "Text|pattern" form.
std::function<QStringList(const QString& Filter)> TfrmFlyer::DateienTestAntwort;
// When set, pictures are not printed; the hook gets the page size, the target rectangle and the
// copies instead.
std::function<void(const QSize& Seite, const QRect& Ziel, int Kopien)> TfrmFlyer::BilddruckTest;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A document command on an empty folder, or before any file is chosen, says
// why nothing happens instead of doing nothing.
bool FlyerGewaehlt(const QString& Datei)
{
    if (!Datei.isEmpty())
        return true;
    MessageDlg(S("Bitte wählen Sie zuerst einen Flyer aus der Liste \"vorhandene Flyer\" aus."), mtInformation,
               mbOK);
    return false;
}

const QString CR = QStringLiteral("\r");

const char* const HinzufuegenFilter =
    "Alle Bild-Dateien|*.bmp;*.cmp;*.wmf;*.emf;*.gif;*.tif;*.jpg;*.pcx;*.dcx;*.eps|Bitmaps (*.bmp)|*.bmp|"
    "Lead-Dateien (*.cmp)|*.cmp|Meta-Dateien (*.wmf;*.emf)|*.wmf;*.emf|JFIF-Dateien (*.gif;*.tif;*.jpg)|"
    "*.gif;*.tif;*.jpg|PCX-Dateien (*.pcx;*.dcx)|*.pcx;*.dcx|Word-Dokumente|*.doc|Excel-Tabellen|*.xls|"
    "HTML-Dokumente|*.htm;*.html|Bericht(*.rpt)|*.rpt";

// "Text|*.a;*.b|..." as the Qt file dialog writes filters: "Text (*.a *.b);;...".
QString QtFilter(const QString& Filter)
{
    const QStringList Teile = Filter.split(QLatin1Char('|'));
    QStringList Ergebnis;
    // Takes the parts in pairs, so a last part without a partner is dropped. "PCX-Dateien
    // (*.pcx;*.dcx)|*.pcx;*.dcx" becomes "PCX-Dateien (*.pcx;*.dcx) (*.pcx *.dcx)".
    for (int I = 0; I + 1 < Teile.size(); I += 2)
        Ergebnis << Teile[I] + S(" (") + QString(Teile[I + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + S(")");
    return Ergebnis.join(S(";;"));
}

bool HatBild(const TField* F)
{
    // The cast also yields null for a null pointer, so callers can pass the result of FindField
    // unchecked.
    const auto* Blob = dynamic_cast<const TBlobField*>(F);
    return Blob && !Blob->IsNull() && Blob->BlobSize() > 0;
}

// The memo's text with its lines ended by CR LF, as the text preparation expects.
QString MemoText(const QPlainTextEdit* Memo)
{
    // toPlainText separates lines by a bare LF, so the replacement cannot double a CR.
    return Memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The first pages of a PDF document one below the other.
QImage PdfBild(const QString& Datei)
{
    const QList<QImage> Seiten = PdfSeitenBilder(Datei, 72, 10);
    int Breite = 0, Hoehe = 0;
    for (const QImage& Seite : Seiten) {
        Breite = std::max(Breite, Seite.width());
        Hoehe += Seite.height() + 8;
    }
    // Without pages the height below would be -8. The null image also tells DokumentZeigen to show
    // the notice instead.
    if (Seiten.isEmpty())
        return QImage();
    // Each page added 8 pixels of gap, and the last one needs none: three pages of 100 give 324 -
    // 8 = 316, with tops at 0, 108 and 216.
    QImage Bild(Breite, Hoehe - 8, QImage::Format_RGB32);
    Bild.fill(Qt::gray);
    QPainter P(&Bild);
    int Oben = 0;
    for (const QImage& Seite : Seiten) {
        P.drawImage(0, Oben, Seite);
        Oben += Seite.height() + 8;
    }
    return Bild;
}

// Shows the wait cursor for the length of a scope, early returns included. Qt stacks override
// cursors, so the nested use in cmbTypChange and DokumentZeigen unwinds correctly.
struct TSanduhr {
    TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QApplication::restoreOverrideCursor(); }
};

QString Ueberschrift(const QString& Name)
{
    return S("Es existiert bereits ein Prospekt mit dem Namen \"") + Name + S("\"") + CR +
           S("Soll dieses Projekt überschrieben werden?");
}

}  // namespace

TfrmFlyer::TfrmFlyer(TPlanSitzung& Z, QWidget* Owner) : TForm(Owner), Sitzung(Z)
{
    setObjectName(S("frmFlyer"));
    setWindowTitle(S("Flyer bearbeiten"));
    HelpContext = 96;
    // Lets the form see keys before the focused control does; FormKeyDown depends on it for Enter
    // and F4.
    SetKeyPreview(true);
    resize(820, 600);
    auto Knopf = [this](const char* Name, const char* Text, QWidget* Eltern) {
        auto* B = new QPushButton(S(Text), Eltern);
        B->setObjectName(S(Name));
        return B;
    };

    pgcFlyer = new QTabWidget(this);
    pgcFlyer->setObjectName(S("pgcFlyer"));
    tshStandard = new QWidget;
    tshStandard->setObjectName(S("tshStandard"));
    tshErzeugen = new QWidget;
    tshErzeugen->setObjectName(S("tshErzeugen"));
    tshDrucken = new QWidget;
    tshDrucken->setObjectName(S("tshDrucken"));
    pgcFlyer->addTab(tshStandard, S("Standard Flyer bearbeiten"));
    pgcFlyer->addTab(tshErzeugen, S("Eigene Flyer erzeugen"));
    pgcFlyer->addTab(tshDrucken, S("Eigene Flyer drucken"));

    // Standard flyers: folder and file lists on the left, the view on the right.
    cmbTyp = new QComboBox(tshStandard);
    cmbTyp->setObjectName(S("cmbTyp"));
    // Placeholders until the real folders are read.
    cmbTyp->addItems({S("Arbeitsschein"), S("Bild"), S("Diverses"), S("Lieferschein"), S("Notiz"),
                      S("Schriftverkehr")});
    ListBox1 = new QListWidget(tshStandard);
    ListBox1->setObjectName(S("ListBox1"));
    btnNeu = Knopf("btnNeu", "Flyer &hinzufügen", tshStandard);
    btnScan = Knopf("btnScan", "Flyer &scannen", tshStandard);
    btnFlyerDelete = Knopf("btnFlyerDelete", "Flyer &löschen", tshStandard);
    btnFlyerPrint = Knopf("btnFlyerPrint", "Flyer &drucken", tshStandard);
    btnEdit = Knopf("btnEdit", "Flyer &bearbeiten", tshStandard);
    btnNeuerOrdner = Knopf("btnNeuerOrdner", "Neuer Ordner", tshStandard);
    btnDeleteOrdner = Knopf("btnDeleteOrdner", "Ordner löschen", tshStandard);
    MsgScrollBox1 = new QScrollArea(tshStandard);
    MsgScrollBox1->setObjectName(S("MsgScrollBox1"));
    // Picture, browser and notice share this one surface in the scroll area. AnsichtenVerbergen
    // hides all three before DokumentZeigen shows at most one.
    auto* Flaeche = new QWidget;
    auto* FlaechenLayout = new QVBoxLayout(Flaeche);
    imgFlyer = new QLabel(Flaeche);
    imgFlyer->setObjectName(S("imgFlyer"));
    imgFlyer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WebBrowser1 = new QTextBrowser(Flaeche);
    WebBrowser1->setObjectName(S("WebBrowser1"));
    // Local content only: links are not followed, nothing is fetched.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    lblKeineVorschau = new QLabel(Flaeche);
    lblKeineVorschau->setObjectName(S("lblKeineVorschau"));
    lblKeineVorschau->setWordWrap(true);
    lblKeineVorschau->setAlignment(Qt::AlignCenter);
    lblKeineVorschau->setFrameShape(QFrame::Box);
    FlaechenLayout->addWidget(imgFlyer);
    FlaechenLayout->addWidget(WebBrowser1, 1);
    FlaechenLayout->addWidget(lblKeineVorschau);
    FlaechenLayout->addStretch(0);
    MsgScrollBox1->setWidget(Flaeche);
    MsgScrollBox1->setWidgetResizable(true);

    auto* Links = new QVBoxLayout;
    Links->addWidget(new QLabel(S("Ordner :"), tshStandard));
    Links->addWidget(cmbTyp);
    Links->addWidget(new QLabel(S("vorhandene Flyer :"), tshStandard));
    Links->addWidget(ListBox1, 1);
    for (QPushButton* B : {btnNeu, btnScan, btnFlyerDelete, btnFlyerPrint, btnEdit, btnNeuerOrdner, btnDeleteOrdner})
        Links->addWidget(B);
    auto* Standard = new QHBoxLayout(tshStandard);
    Standard->addLayout(Links);
    Standard->addWidget(MsgScrollBox1, 1);

    // Own flyer.
    edtUeberschrift = new QLineEdit(tshErzeugen);
    edtUeberschrift->setObjectName(S("edtUeberschrift"));
    memWerbetext = new QPlainTextEdit(tshErzeugen);
    memWerbetext->setObjectName(S("memWerbetext"));
    chbLaborLogo = new QCheckBox(S("&Labor-Logo statt Adresse drucken"), tshErzeugen);
    chbLaborLogo->setObjectName(S("chbLaborLogo"));
    chbEigenLogo = new QCheckBox(S("&Eigen-Logo statt Adresse drucken"), tshErzeugen);
    chbEigenLogo->setObjectName(S("chbEigenLogo"));
    chbLangform = new QCheckBox(S("&Behandlungsablauf drucken"), tshErzeugen);
    chbLangform->setObjectName(S("chbLangform"));
    edtFile = new QLineEdit(tshErzeugen);
    edtFile->setObjectName(S("edtFile"));
    auto* Erzeugen = new QFormLayout(tshErzeugen);
    auto Beschriftet = [this](const char* Text, QWidget* Feld) {
        auto* L = new QLabel(S(Text), tshErzeugen);
        L->setBuddy(Feld);
        return L;
    };
    Erzeugen->addRow(Beschriftet("&Überschrift", edtUeberschrift), edtUeberschrift);
    Erzeugen->addRow(Beschriftet("&Werbetext", memWerbetext), memWerbetext);
    Erzeugen->addRow(QString(), chbLaborLogo);
    Erzeugen->addRow(QString(), chbEigenLogo);
    Erzeugen->addRow(QString(), chbLangform);
    Erzeugen->addRow(Beschriftet("&Flyername", edtFile), edtFile);

    // Kept flyers.
    lbxFiles = new QListWidget(tshDrucken);
    lbxFiles->setObjectName(S("lbxFiles"));
    btnRename = Knopf("btnRename", "Flyer &umbenennen", tshDrucken);
    btnDelete = Knopf("btnDelete", "Flyer &löschen", tshDrucken);
    auto* Drucken = new QVBoxLayout(tshDrucken);
    Drucken->addWidget(new QLabel(S("gespeicherte Flyer :"), tshDrucken));
    Drucken->addWidget(lbxFiles, 1);
    auto* DruckenKnoepfe = new QHBoxLayout;
    DruckenKnoepfe->addWidget(btnRename);
    DruckenKnoepfe->addWidget(btnDelete);
    DruckenKnoepfe->addStretch(1);
    Drucken->addLayout(DruckenKnoepfe);

    btnSave = Knopf("btnSave", "&Drucken", this);
    btnClose = Knopf("btnClose", "&Zurück", this);
    btnHelp = Knopf("btnHelp", "&Hilfe", this);
    auto* Unten = new QHBoxLayout;
    Unten->addStretch(1);
    Unten->addWidget(btnSave);
    Unten->addWidget(btnClose);
    Unten->addWidget(btnHelp);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(pgcFlyer, 1);
    Layout->addLayout(Unten);

    auto Verbinden = [this](QPushButton* B, void (TfrmFlyer::*Handler)()) {
        connect(B, &QPushButton::clicked, this, [this, Handler] { AtControlEdge([this, Handler] { (this->*Handler)(); }); });
    };
    Verbinden(btnNeu, &TfrmFlyer::btnNeuClick);
    Verbinden(btnScan, &TfrmFlyer::btnScanClick);
    Verbinden(btnFlyerDelete, &TfrmFlyer::btnFlyerDeleteClick);
    Verbinden(btnFlyerPrint, &TfrmFlyer::btnFlyerPrintClick);
    Verbinden(btnEdit, &TfrmFlyer::btnEditClick);
    Verbinden(btnNeuerOrdner, &TfrmFlyer::btnNeuerOrdnerClick);
    Verbinden(btnDeleteOrdner, &TfrmFlyer::btnDeleteOrdnerClick);
    Verbinden(btnClose, &TfrmFlyer::btnCloseClick);
    Verbinden(btnSave, &TfrmFlyer::btnSaveClick);
    Verbinden(btnRename, &TfrmFlyer::btnRenameClick);
    Verbinden(btnDelete, &TfrmFlyer::btnDeleteClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });
    // Wechselt mutes the signal while FormCreate sets the first page itself.
    connect(pgcFlyer, &QTabWidget::currentChanged, this, [this] {
        if (!Wechselt)
            AtControlEdge([this] { pgcFlyerChange(); });
    });
    // The activated signal comes from the user's choice only, so refilling the box in
    // OrdnerListeFuellen does not run cmbTypChange in between.
    connect(cmbTyp, QOverload<int>::of(&QComboBox::activated), this,
            [this] { AtControlEdge([this] { cmbTypChange(); }); });
    // Selecting a row by code does not raise this signal, which is why DateiListeFuellen sets
    // Datei and calls DokumentZeigen itself.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { AtControlEdge([this] { ListBox1Click(); }); });
    connect(edtFile, &QLineEdit::textChanged, this, [this] { KnoepfeSetzen(); });
    connect(lbxFiles, &QListWidget::currentRowChanged, this, [this] { KnoepfeSetzen(); });

    // Comes last because it fills controls and sets button states, for which all widgets must
    // exist.
    FormCreate();
}

TfrmFlyer::~TfrmFlyer() = default;

int TfrmFlyer::AktuelleArt() const
{
    return Datei.isEmpty() ? faKeine : FlyerDokumentArt(Datei);
}

// Tells which view is open: "Bild", "Hinweis", "Browser", or empty for none. DokumentZeigen sets
// it, and btnFlyerPrintClick decides by it whether a page can be printed from the browser.
QString TfrmFlyer::AktiveAnsicht() const
{
    return Ansicht;
}

// Moves the advertising text and the treatment option between the controls and the ini, in the
// direction Schreiben gives. Headline and logo choices are not kept; FormCreate derives them anew.
// Without an entry the text is empty and the treatment option is on.
void TfrmFlyer::Einstellungen(bool Schreiben)
{
    TIniFile Ini(IniFileName(2));
    if (Schreiben) {
        Ini.WriteString(S("Flyer"), S("Text"), WerbetextAufbereiten(MemoText(memWerbetext)));
        Ini.WriteBool(S("Flyer"), S("Lang"), chbLangform->isChecked());
        return;
    }
    memWerbetext->setPlainText(Ini.ReadString(S("Flyer"), S("Text"), QString()));
    chbLangform->setChecked(Ini.ReadBool(S("Flyer"), S("Lang"), true));
}

// Sets the starting state from the plan session and the settings. It needs no active booking:
// headline and laboratory logo then stay empty and off.
void TfrmFlyer::FormCreate()
{
    TPlanSitzung& Z = Sitzung;
    Wechselt = true;
    pgcFlyer->setCurrentWidget(tshStandard);
    Wechselt = false;
    FlyerOrdner = EigeneFlyerOrdner(Settings.DatenPfad);
    // The folder must exist before the list is read and before an export creates its working
    // folder in it.
    QDir().mkpath(FlyerOrdner);
    EigeneListeFuellen();
    const bool Buchung = Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty();
    edtUeberschrift->setText(Buchung ? Z.tblBuchung.FieldByName(S("Arbeitsart")).AsString() : QString());

    bool LaborLogo = false;
    if (Buchung) {
        TTable Adressen;
        Adressen.SetDatabaseName(S("Daruze"));
        Adressen.SetTableName(S("ADRESSEN.DB"));
        Adressen.SetIndexFieldNames(S("Typ;Nummer"));
        Adressen.Open();
        // The row has to be found first; otherwise the Logo field would belong to whatever address
        // the cursor stands on. A found address without a picture counts as no logo.
        LaborLogo = Adressen.FindKey({19, Z.tblBuchungLaborNr().AsString()}) && HatBild(Adressen.FindField(S("Logo")));
    }
    chbLaborLogo->setEnabled(LaborLogo);
    chbLaborLogo->setChecked(LaborLogo);
    const bool Kopf = frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty() &&
                      HatBild(frmMain->tblParam.FindField(S("Kopf")));
    chbEigenLogo->setEnabled(Kopf);
    chbEigenLogo->setChecked(Settings.KoFu[4]);
    Einstellungen(false);
    KnoepfeSetzen();
}

// Prepares the document page each time the window is shown. If a standard exception occurs on the
// way, the window goes on with the own flyers alone instead of failing to open.
void TfrmFlyer::FormShow()
{
    try {
        btnScan->setVisible(Scanner().HasDriver());
        AnsichtenVerbergen();
        // The remembered folder is created again only if its path begins with the base path and
        // has no "..". The base path is tested for content first, because any text starts with an
        // empty one.
        const QString Ordner = Settings.DocumentFolder;
        if (!Settings.DokumentePfad.trimmed().isEmpty() && !Ordner.isEmpty() &&
            Ordner.startsWith(Settings.DokumentePfad) && !Ordner.contains(S("..")))
            QDir().mkpath(Ordner);
        // The folder chosen when the window was last open.
        if (Ordnername.isEmpty() && Ordner.startsWith(Settings.DokumentePfad) && Ordner != Settings.DokumentePfad)
            Ordnername = QDir(Ordner).dirName();
        // A remembered folder that is no longer listed gives way to the first one in the list.
        OrdnerListeFuellen(Ordnername);
        pgcFlyerChange();
    } catch (const std::exception&) {
        AufEigeneFlyerWechseln();
    }
}

// Takes the document page away and leaves the two pages for own flyers in a smaller window. The
// focus goes to the flyer name, since the print button on that page stays disabled without it.
void TfrmFlyer::AufEigeneFlyerWechseln()
{
    AnsichtenVerbergen();
    resize(500, 320);
    pgcFlyer->setTabVisible(pgcFlyer->indexOf(tshStandard), false);
    pgcFlyer->setCurrentWidget(tshErzeugen);
    edtFile->setFocus();
    raise();
}

void TfrmFlyer::FormClose(TCloseAction&)
{
    // Nothing is edited in place here, so there is no changed document to save.
    Einstellungen(true);
}

void TfrmFlyer::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    // Enter moves to the next control, except in the advertising text, where it has to start a new
    // line. Setting Key to 0 marks the key as handled.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (focusWidget() != memWerbetext) {
            focusNextChild();
            Key = 0;
        }
    } else if (Key == Qt::Key_F4) {
        // On the document page the button is hidden, so F4 prints nothing there, yet the key is
        // still used up.
        if (btnSave->isEnabled() && btnSave->isVisibleTo(this))
            btnSaveClick();
        Key = 0;
    }
}

// Brings the buttons in line with the page and its input. It is called on page changes, on typing
// in the flyer name and on row changes, so it must stay free of side effects on the lists.
void TfrmFlyer::KnoepfeSetzen()
{
    QWidget* Seite = pgcFlyer->currentWidget();
    const bool Standard = Seite == tshStandard;
    btnSave->setVisible(!Standard);
    btnClose->setVisible(!Standard);
    btnHelp->setVisible(!Standard);
    if (Seite == tshErzeugen) {
        // A name made of blanks does not count; btnSaveClick trims it the same way.
        btnSave->setEnabled(!edtFile->text().trimmed().isEmpty());
    } else if (Seite == tshDrucken) {
        const bool Gewaehlt = lbxFiles->currentRow() >= 0;
        btnSave->setEnabled(Gewaehlt);
        btnRename->setEnabled(Gewaehlt);
        btnDelete->setEnabled(Gewaehlt);
    }
}

void TfrmFlyer::pgcFlyerChange()
{
    EigeneListeFuellen();
    KnoepfeSetzen();
}

void TfrmFlyer::EigeneListeFuellen()
{
    // The selection is kept by text, not by row, since rows shift when a flyer is added or
    // removed. After a rename or a deletion the old text finds no match and is not selected again.
    const QString Vorher = lbxFiles->currentItem() ? lbxFiles->currentItem()->text() : QString();
    lbxFiles->clear();
    lbxFiles->addItems(EigeneFlyerListe(FlyerOrdner));
    const auto Treffer = lbxFiles->findItems(Vorher, Qt::MatchExactly);
    if (!Treffer.isEmpty())
        lbxFiles->setCurrentItem(Treffer.first());
    KnoepfeSetzen();
}

// Reloads the folder box and selects Wahl, or else the first folder, then carries the choice
// through to Ordnername, Settings.DocumentFolder and the file list.
void TfrmFlyer::OrdnerListeFuellen(const QString& Wahl)
{
    cmbTyp->clear();
    cmbTyp->addItems(FlyerOrdnerListe(Settings.DokumentePfad));
    const int Index = cmbTyp->findText(Wahl);
    cmbTyp->setCurrentIndex(Index >= 0 ? Index : (cmbTyp->count() > 0 ? 0 : -1));
    if (cmbTyp->count() > 0) {
        Ordnername = cmbTyp->currentText();
        Settings.DocumentFolder = FlyerOrdnerPfad(Settings.DokumentePfad, Ordnername);
        DateiListeFuellen();
    } else {
        // Without a single folder the base path becomes the document folder, and the empty Datei
        // makes the document commands answer with the hint from FlyerGewaehlt.
        Ordnername.clear();
        Settings.DocumentFolder = Settings.DokumentePfad;
        ListBox1->clear();
        Datei.clear();
    }
}

// Reads the files of the current folder and shows the first one at once. Datei is cleared before
// anything else, so an empty folder cannot leave the previous folder's file as the target of a
// delete or print.
void TfrmFlyer::DateiListeFuellen()
{
    ListBox1->clear();
    Datei.clear();
    if (Ordnername.isEmpty())
        return;
    ListBox1->addItems(FlyerDateiListe(Settings.DocumentFolder));
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        Datei = JoinPath(Settings.DocumentFolder, ListBox1->item(0)->text());
    }
    DokumentZeigen();
}

void TfrmFlyer::cmbTypChange()
{
    AnsichtenVerbergen();
    TSanduhr Sanduhr;
    if (cmbTyp->currentIndex() < 0)
        return;
    Ordnername = cmbTyp->currentText();
    Settings.DocumentFolder = FlyerOrdnerPfad(Settings.DokumentePfad, Ordnername);
    DateiListeFuellen();
}

void TfrmFlyer::ListBox1Click()
{
    AnsichtenVerbergen();
    const QListWidgetItem* Eintrag = ListBox1->currentItem();
    Datei = Eintrag ? JoinPath(Settings.DocumentFolder, Eintrag->text()) : QString();
    DokumentZeigen();
}

// Returns the surface to the state without a document: widgets hidden and emptied, the picture
// released, Ansicht cleared. Clearing Ansicht matters for printing, which would otherwise take the
// browser for open.
void TfrmFlyer::AnsichtenVerbergen()
{
    imgFlyer->setVisible(false);
    imgFlyer->clear();
    Bild = QImage();
    WebBrowser1->setVisible(false);
    WebBrowser1->clear();
    lblKeineVorschau->setVisible(false);
    lblKeineVorschau->resize(0, 0);
    Ansicht.clear();
}

// Chooses the view by the file's extension. A PDF has two ways: drawn as pictures when PdfBild
// returns pages, otherwise the notice used for office documents. A missing or unlisted file leaves
// the surface empty.
void TfrmFlyer::DokumentZeigen()
{
    AnsichtenVerbergen();
    if (Datei.isEmpty() || !QFileInfo(Datei).isFile() || !FlyerDokumentGelistet(Datei))
        return;
    TSanduhr Sanduhr;
    btnEdit->setVisible(false);
    const QString E = FlyerEndung(Datei);
    if (E == QLatin1String("JPG")) {
        // Pictures get no edit button: it was hidden above, and this branch does not bring it
        // back.
        Bild = LoadGraphicFile(Datei).Image();
        imgFlyer->setPixmap(QPixmap::fromImage(Bild));
        imgFlyer->resize(Bild.size());
        imgFlyer->setVisible(true);
        Ansicht = S("Bild");
    } else if (E == QLatin1String("PDF") && !(Bild = PdfBild(Datei)).isNull()) {
        // Bild was filled within the condition above, so the document is drawn once only.
        imgFlyer->setPixmap(QPixmap::fromImage(Bild));
        imgFlyer->resize(Bild.size());
        imgFlyer->setVisible(true);
        btnEdit->setVisible(true);
        Ansicht = S("Bild");
    } else if (E == QLatin1String("DOC") || E == QLatin1String("XLS") || E == QLatin1String("PDF")) {
        lblKeineVorschau->setText(S("Für \"") + QFileInfo(Datei).fileName() +
                                  S("\" gibt es hier keine Vorschau.\nMit \"Flyer bearbeiten\" öffnen Sie das "
                                    "Dokument in seinem Programm."));
        lblKeineVorschau->setVisible(true);
        // Must follow setVisible, as the resize does nothing while the label is hidden.
        MsgScrollBox1Resize();
        btnEdit->setVisible(true);
        Ansicht = S("Hinweis");
    } else if (E == QLatin1String("HTM") || E == QLatin1String("HTML")) {
        // Lets relative picture names in the page resolve beside the document.
        WebBrowser1->setSearchPaths({QFileInfo(Datei).absolutePath()});
        WebBrowser1->setSource(QUrl::fromLocalFile(Datei));
        WebBrowser1->setVisible(true);
        btnEdit->setVisible(true);
        Ansicht = S("Browser");
    }
}

void TfrmFlyer::MsgScrollBox1Resize()
{
    if (!lblKeineVorschau->isVisibleTo(this))
        return;
    int Breite = MsgScrollBox1->viewport()->width();
    if (MsgScrollBox1->verticalScrollBar()->isVisible())
        Breite -= 20;
    // Upright 3 to 4 format in whole numbers, dividing first: a width of 500 gives 166 * 4 = 664.
    lblKeineVorschau->setFixedSize(Breite, Breite / 3 * 4);
}

void TfrmFlyer::btnNeuClick()
{
    QStringList Dateien;
    if (DateienTestAntwort)
        Dateien = DateienTestAntwort(S(HinzufuegenFilter));
    else
        Dateien = QFileDialog::getOpenFileNames(this, QString(), QString(), QtFilter(S(HinzufuegenFilter)));
    if (Dateien.isEmpty())
        return;
    const QFileInfo Erste(Dateien.first());
    // Compares resolved paths, so a link to the document folder is recognised too. The first file
    // stands for the whole selection.
    if (QFileInfo(Settings.DocumentFolder).canonicalFilePath() == Erste.absoluteDir().canonicalPath()) {
        MessageDlg(S("Datei bereits vorhanden!"), mtWarning, mbOK);
        return;
    }
    QStringList Vorhanden;
    {
        // The inner block ends the wait cursor before a message can appear.
        TSanduhr Sanduhr;
        FlyerDateienHinzufuegen(Dateien, Settings.DocumentFolder, &Vorhanden);
    }
    DateiListeFuellen();
    if (!Vorhanden.isEmpty())
        MessageDlg(S("Datei bereits vorhanden!") + CR + Vorhanden.join(CR), mtWarning, mbOK);
}

void TfrmFlyer::btnScanClick()
{
    TScanner& Quelle = Scanner();
    if (!Quelle.IsAvailable()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Kein Twain-Treiber vorhanden !"), mtWarning, mbOK);
        return;
    }
    // The callback returns the index of the device to use, or -1 for none. With a single device it
    // takes index 0 without asking; with several the user picks by maker and model.
    const int Gewaehlt = Quelle.SelectSource([this](const QList<TScanGeraet>& Geraete) {
        if (Geraete.size() <= 1)
            return Geraete.isEmpty() ? -1 : 0;
        QStringList Namen;
        for (const TScanGeraet& G : Geraete)
            Namen << G.Hersteller + S(" ") + G.Modell;
        bool Ok = false;
        const QString Wahl = QInputDialog::getItem(this, S("Quelle wählen"), S("Quelle :"), Namen, 0, false, &Ok);
        return Ok ? int(Namen.indexOf(Wahl)) : -1;
    });
    // Anything but 1 ends the command without a message, as does a scan without a picture below.
    // Only a scanner error is reported.
    if (Gewaehlt != 1)
        return;
    QImage Aufnahme;
    try {
        if (Quelle.Acquire(Settings.Twain16Bit, Aufnahme) != 1 || Aufnahme.isNull())
            return;
    } catch (const EScanFehler& E) {
        MessageDlg(E.Message(), mtError, mbOK);
        return;
    }
    MessageBeep(TBeepKind::Question);
    // "Nein" drops the scan; the list is then merely read again.
    if (MessageDlg(S("Bild übernehmen und speichern ?"), mtConfirmation, mbYes | mbNo) == mrYes) {
        // The file dialog lets a new name be typed; the question below is ours.
        QString Ziel;
        if (TOpenDialog::TestAnswer) {
            TOpenDialog Dialog(this);
            Dialog.InitialDir = Settings.DocumentFolder;
            Dialog.Filter = S("JFIF-Dateien (*.jpg)|*.jpg");
            if (Dialog.Execute())
                Ziel = Dialog.FileName;
        } else {
            Ziel = QFileDialog::getSaveFileName(this, QString(), Settings.DocumentFolder, S("JFIF-Dateien (*.jpg)"),
                                                nullptr, QFileDialog::DontConfirmOverwrite);
        }
        if (Ziel.isEmpty())
            return;
        // The name the picture is stored under is the one to ask about.
        if (FlyerEndung(Ziel) != QLatin1String("JPG"))
            Ziel += S(".JPG");
        QString Gespeichert;
        // The extension is already added here, so typing "Foto" asks about "Foto.JPG" and also
        // finds "foto.jpg". Taking over the found spelling overwrites that file instead of putting
        // a second one beside it.
        if (FindFileNoCase(Ziel, Gespeichert)) {
            if (MessageDlg(S("Datei bereits vorhanden!") + CR + S("Überschreiben ?"), mtWarning, mbYes | mbNo) != mrYes)
                return;
            Ziel = Gespeichert;
        }
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write keeps the earlier picture.
        QSaveFile F(Ziel);
        if (!F.open(QIODevice::WriteOnly) ||
            F.write(EncodeJpeg(Aufnahme.convertToFormat(QImage::Format_RGB888), JpegQualityOfFactor(63))) < 0 ||
            !F.commit()) {
            MessageDlg(S("Das Bild konnte nicht gespeichert werden: ") + Ziel, mtError, mbOK);
            return;
        }
    }
    DateiListeFuellen();
}

void TfrmFlyer::btnFlyerDeleteClick()
{
    if (!FlyerGewaehlt(Datei))
        return;
    if (QFileInfo(Datei).isFile()) {
        if (MessageDlg(S("<") + Datei + S("> wirklich löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        // The view is emptied before its file goes; DateiListeFuellen then shows the first
        // remaining one.
        AnsichtenVerbergen();
        QFile::remove(Datei);
        DateiListeFuellen();
        return;
    }
    MessageBeep(TBeepKind::Warning);
    MessageDlg(S("<") + Datei + S("> ist nicht vorhanden !"), mtWarning, mbOK);
}

// Checks file and kind before the printer dialog opens, then sends the document one of three ways:
// office documents to an external program, a picture to the test hook if one is set, the rest to
// the printer. Each way returns an error text, and an empty one means there is nothing to report.
void TfrmFlyer::btnFlyerPrintClick()
{
    if (!FlyerGewaehlt(Datei))
        return;
    if (!QFileInfo(Datei).isFile()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("<") + Datei + S("> ist nicht vorhanden !"), mtWarning, mbOK);
        return;
    }
    // What the window shows it prints: pictures and the drawn pages of a
    // PDF document, HTML pages; office documents go to the office program.
    const int Art = AktuelleArt();
    const bool Seite = Ansicht == S("Browser");
    if (Art != faBild && Art != faText && Art != faTabelle && Art != faPdf && !Seite) {
        MessageDlg(S("Dateien der Art \"") + FlyerEndung(Datei) + S("\" werden hier nicht angezeigt und nicht gedruckt."),
                   mtInformation, mbOK);
        return;
    }
    if (!PrinterDialog)
        return;
    // The dialog object is shared, so printer index and copies are set anew and no values from an
    // earlier print carry over.
    PrinterDialog->SetIndex(-1);
    PrinterDialog->SetCopies(1);
    if (!DruckerDialogZeigen())
        return;
    // Guards against a copy count of 0 or less.
    const int Kopien = std::max(1, PrinterDialog->Copies());
    QString Fehler;
    if (Art == faText || Art == faTabelle)
        Fehler = OfficeDrucken(Kopien);
    else if (Art == faBild && BilddruckTest)
        Fehler = BildDrucken(Kopien);
    else
        Fehler = AufDruckerDrucken(Art, Kopien, Seite);
    if (!Fehler.isEmpty())
        MessageDlg(Fehler + CR + S("\"") + QFileInfo(Datei).fileName() + S("\" wurde nicht gedruckt."), mtError, mbOK);
}

// Sets up the printer and prints a picture, a PDF or the browser's page. A cancelled setup returns
// an empty text like a success does, so the caller shows no message in either case.
QString TfrmFlyer::AufDruckerDrucken(int Art, int Kopien, bool Seite)
{
    QString Name = PrinterDialog->GetPrinterName();
    if (Name.isEmpty())
        Name = InstalledPrinters().DefaultPrinter;
    QPrinter Drucker(QPrinter::HighResolution);
    QString Fehler;
    // Passes a file name with the document's base name: "Foto.jpg" gives "Foto.pdf".
    switch (FlyerDruckerEinrichten(Drucker, Name, QFileInfo(Datei).completeBaseName() + S(".pdf"), Kopien, Fehler)) {
    case TFlyerDruckStart::Abgebrochen:
        return QString();
    case TFlyerDruckStart::Fehler:
        return Fehler;
    case TFlyerDruckStart::Bereit:
        break;
    }
    TSanduhr Sanduhr;
    const QString Genannt = S("\"") + QFileInfo(Datei).fileName() + S("\"");
    if (Art == faBild) {
        const QImage Vorlage = LoadGraphicFile(Datei).Image();
        return FlyerSeitenDrucken(Drucker, 1, [&](int) { return Vorlage; },
                                  S("Das Bild ") + Genannt + S(" lässt sich nicht lesen."));
    }
    if (Art == faPdf) {
        // The pages as the view draws them, at a resolution fit for paper,
        // held one at a time.
        QTemporaryDir Ordner;
        // The folder must outlive the print, because the callback loads each page from it when
        // asked; its destructor then removes the page files. If the folder cannot be created, the
        // page list stays empty.
        const QStringList Seiten = Ordner.isValid() ? PdfSeitenDateien(Datei, 150, 9999, Ordner.path()) : QStringList();
        return FlyerSeitenDrucken(Drucker, int(Seiten.size()), [&](int I) { return QImage(Seiten.value(I)); },
                                  S("Die Seiten des PDF-Dokuments ") + Genannt + S(" lassen sich nicht zeichnen."));
    }
    // Prints the document loaded in the browser, not the file, so the view must not be cleared
    // before this point.
    if (Seite)
        return FlyerDokumentDrucken(Drucker, *WebBrowser1->document());
    return QString();
}

// The picture's page for a test in place of the printer (test seam).
QString TfrmFlyer::BildDrucken(int Kopien)
{
    // BilddruckTest is called without a check, so it must be set; btnFlyerPrintClick sees to that.
    const QImage Vorlage = LoadGraphicFile(Datei).Image();
    if (Vorlage.isNull())
        return S("Das Bild \"") + QFileInfo(Datei).fileName() + S("\" lässt sich nicht lesen.");
    QPrinter Drucker(QPrinter::HighResolution);
    const QRect Blatt = Drucker.pageLayout().paintRectPixels(Drucker.resolution());
    BilddruckTest(Blatt.size(), FlyerBildRechteck(Blatt.size(), Vorlage.size()), Kopien);
    return QString();
}

// Builds the command from the ini's template and starts it once per copy, so three copies mean
// three processes. The first failed start ends the loop with a message. Only the start is checked;
// whether the program then prints is not known here.
QString TfrmFlyer::OfficeDrucken(int Kopien)
{
    TIniFile Ini(IniFileName(0));
    const QStringList Aufruf =
        OfficeDruckAufruf(Ini.ReadString(S("Vorgaben"), S("OfficeDruck"), S(OfficeDruckVorgabe)), Datei);
    for (int I = 0; I < Kopien; ++I) {
        TProcessStart Start;
        Start.Program = Aufruf.first();
        Start.Arguments = Aufruf.mid(1);
        if (StartProcess(Start).Status != TProcessStatus::Started)
            return S("Das Druckprogramm \"") + Aufruf.first() + S("\" lässt sich nicht starten.");
    }
    return QString();
}

void TfrmFlyer::btnEditClick()
{
    if (!FlyerGewaehlt(Datei))
        return;
    const int Art = AktuelleArt();
    // Only text documents, tables and PDF files are opened; other kinds pass without a message.
    if (Art == faText || Art == faTabelle || Art == faPdf)
        ShellOpener().Open(Datei);
}

void TfrmFlyer::btnNeuerOrdnerClick()
{
    const QString Name = AskText(S("Bitte geben Sie den Namen") + CR + S("für den neuen Ordner ein :"), QString(), 64, 0);
    if (Name.isEmpty())
        return;
    const QString Fehler = FlyerOrdnerAnlegen(Settings.DokumentePfad, Name);
    if (!Fehler.isEmpty()) {
        MessageDlg(Fehler, mtWarning, mbOK);
        return;
    }
    // Passing the name makes the new folder the selected one.
    OrdnerListeFuellen(Name);
}

void TfrmFlyer::btnDeleteOrdnerClick()
{
    if (Ordnername.isEmpty())
        return;
    if (MessageDlg(S("Wirklich den Ordner <") + Ordnername + S("> mit Inhalt löschen ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    AnsichtenVerbergen();
    // On an error the lists stay as they are and only the view remains empty; on success the first
    // remaining folder is selected.
    const QString Fehler = FlyerOrdnerLoeschen(Settings.DokumentePfad, Settings.DocumentFolder);
    if (!Fehler.isEmpty()) {
        MessageDlg(Fehler, mtWarning, mbOK);
        return;
    }
    OrdnerListeFuellen(QString());
}

void TfrmFlyer::btnCloseClick()
{
    SetModalResult(mrCancel);
}

// Serves two pages with one button. On the page of kept flyers it prints the selected one; on the
// creation page it runs the numbered steps, which need an active booking. An early return in step
// 1 leaves booking and files untouched.
void TfrmFlyer::btnSaveClick()
{
    TPlanSitzung& Z = Sitzung;
    if (pgcFlyer->currentWidget() == tshDrucken) {
        const QListWidgetItem* Eintrag = lbxFiles->currentItem();
        if (!Eintrag)
            return;
        // A kept flyer carries its data with it, so neither a booking selection nor formulas are
        // passed.
        PrintReport(Settings.Drucker[4], JoinPath(FlyerOrdner, Eintrag->text()), S("SAVEDDATA"), true, nullptr, 1, 35,
                    QString(), false);
        return;
    }
    if (pgcFlyer->currentWidget() != tshErzeugen || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;

    // 1. The file of the flyer's name.
    const QString Name = edtFile->text().trimmed();
    if (const QString Fehler = FlyerNamePruefen(Name); !Fehler.isEmpty()) {
        MessageDlg(Fehler, mtWarning, mbOK);
        return;
    }
    const QString Ziel = EigeneFlyerDatei(FlyerOrdner, Name);
    // A "Ja" deletes nothing yet; the old flyer is replaced in FlyerExportieren at the end.
    if (FileExistsNoCase(Ziel) && MessageDlg(Ueberschrift(Name), mtConfirmation, mbYes | mbNo) != mrYes)
        return;

    // 2. The chart picture and the photos where the report finds them.
    {
        // An edit already open on the booking is continued, and the Post below then stores its
        // other changes as well.
        if (!InBearbeitung(Z.tblBuchung))
            Z.tblBuchung.Edit();
        if (Z.Schema && Z.Schema->Active())
            Z.tblBuchung.FieldByName(S("ZahnschemaPhoto")).SetValue(Z.SchemaBild());
        Z.tblBuchung.FieldByName(S("GrafikVorhanden")).SetAsBoolean(true);
        Z.tblBuchung.Post();
    }
    Z.BilderInDatenbankLaden();

    // 3. The formulas.
    const QStringList Formeln =
        FlyerFormeln(edtUeberschrift->text(), MemoText(memWerbetext), chbLaborLogo->isChecked(),
                     chbEigenLogo->isChecked(), chbLangform->isChecked());
    // 4. The agenda needs the level's laboratory positions and legend.
    if (chbLangform->isChecked()) {
        // The block limits Behalten to this one calculation.
        TFlagSetzen Behalten(Z.PositionenBehalten);
        Z.LaborPositionenBerechnen();
    }
    // 5. Preview, 6. kept as report with data.
    const int Buchung = Z.GezeigteBuchung();
    const QString Bericht = S("Flyer.rpt");
    // Preview and export get the same booking and the same formulas, so what is kept matches what
    // the user has approved.
    PrintReport(Settings.Drucker[4], Bericht, FlyerSelektion(Buchung), true, &Formeln, 1, 35, QString(), false);
    // "Nein" keeps no flyer, but the booking changes posted in step 2 remain.
    if (MessageDlg(S("Ist der Ausdruck bzw. die Ansicht so in Ordnung") + CR +
                       S("und sollen die Daten jetzt exportiert werden?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!FlyerExportieren(Bericht, FlyerSelektion(Buchung), Formeln, Ziel))
        MessageDlg(S("Der Flyer \"") + Name + S("\" konnte nicht gespeichert werden.") + CR +
                       S("Ein bisher gespeicherter Flyer dieses Namens bleibt erhalten."),
                   mtError, mbOK);
    EigeneListeFuellen();
}

// The kept flyer of the same name is replaced only by a whole new one: the
// export goes into a folder beside it and takes its place by one rename.
bool TfrmFlyer::FlyerExportieren(const QString& Bericht, const QString& Selektion, const QStringList& Formeln,
                                 const QString& Ziel)
{
    // Lies inside FlyerOrdner so that the later rename stays on one file system. It is removed
    // with its content on every return, so a failed export leaves no partial file.
    QTemporaryDir Arbeit(JoinPath(FlyerOrdner, S(".neuXXXXXX")));
    if (!Arbeit.isValid())
        return false;
    const QString Neu = JoinPath(Arbeit.path(), QFileInfo(Ziel).fileName());
    // The report must have both returned success and left a file before the old flyer is put at
    // stake.
    if (!PrintReport(Settings.Drucker[4], Bericht, Selektion, false, &Formeln, 1, 35, Neu, false) ||
        !QFileInfo(Neu).isFile())
        return false;
    QString Vorhanden;
    // Has to be looked up before the rename, since afterwards the search could find the new file
    // itself.
    const bool Da = FindFileNoCase(Ziel, Vorhanden);
    if (!ReplaceFileByRename(Neu, Ziel))
        return false;
    // An old flyer whose name differs only in case is not replaced by the rename. It is removed
    // here, after the new one is in place.
    if (Da && Vorhanden != Ziel)
        QFile::remove(Vorhanden);
    return true;
}

// Asks for a new name until one is usable or the user gives up. Name keeps the last input, so a
// rejected name can be corrected instead of typed again.
void TfrmFlyer::btnRenameClick()
{
    const QListWidgetItem* Eintrag = lbxFiles->currentItem();
    if (!Eintrag)
        return;
    const QString Alt = JoinPath(FlyerOrdner, Eintrag->text());
    QString Name = QFileInfo(Eintrag->text()).completeBaseName();
    for (;;) {
        if (!InputQuery(S("Prospekt umbenennen"), S("Geben Sie den neuen Namen ein:"), Name))
            return;
        if (const QString Fehler = FlyerNamePruefen(Name); !Fehler.isEmpty()) {
            MessageDlg(Fehler, mtWarning, mbOK);
            continue;
        }
        const QString Neu = EigeneFlyerDatei(FlyerOrdner, Name);
        // A change in upper and lower case alone counts as no change and ends the command.
        if (Neu.toUpper() == Alt.toUpper())
            return;
        QString Vorhanden;
        if (FindFileNoCase(Neu, Vorhanden)) {
            // "Ja" replaces the flyer of that name, "Nein" asks for another name, cancel leaves
            // everything as it was.
            const int Antwort = MessageDlg(Ueberschrift(Name), mtConfirmation, mbYesNoCancel);
            if (Antwort == mrNo)
                continue;
            if (Antwort != mrYes)
                return;
        }
        // The target goes only with the rename that replaces it.
        if (!ReplaceFileByRename(Alt, Neu)) {
            MessageDlg(S("Der Flyer \"") + QFileInfo(Alt).completeBaseName() +
                           S("\" konnte nicht umbenannt werden."),
                       mtError, mbOK);
            break;
        }
        // As in FlyerExportieren, a replaced flyer spelled differently goes only after the rename
        // has succeeded.
        if (!Vorhanden.isEmpty() && Vorhanden != Neu)
            QFile::remove(Vorhanden);
        break;
    }
    EigeneListeFuellen();
}

void TfrmFlyer::btnDeleteClick()
{
    const QListWidgetItem* Eintrag = lbxFiles->currentItem();
    if (!Eintrag)
        return;
    const QString Name = QFileInfo(Eintrag->text()).completeBaseName();
    if (MessageDlg(S("Prospekt \"") + Name + S("\" tatsächlich löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The question shows the name without extension, but the file is addressed by the full list
    // entry.
    QFile::remove(JoinPath(FlyerOrdner, Eintrag->text()));
    EigeneListeFuellen();
}

// Makes the flyer window available to the session's dialog factory under its class name. A new
// window is built for each request, so its fields start fresh. The session is captured by
// reference and the owner as a pointer; both must live as long as the registration can be used.
void FlyerRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner)
{
    Dialoge.Registrieren(S("TfrmFlyer"), [&Sitzung, Owner] {
        return std::make_unique<TFensterDialog<TfrmFlyer>>(std::make_unique<TfrmFlyer>(Sitzung, Owner),
                                                           [](TfrmFlyer& F) { return F.ShowModal(); });
    });
}
