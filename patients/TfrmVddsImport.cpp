/*
 * Takes a billing file, lists its invoices in a temporary table, lets the user attach laboratory
 * vouchers to single rows and writes the completed file for sending. Importieren fills the table
 * through Rz; AddLabVoucher and btnLabDelClick then change the current row together with its page
 * images in the working folder, and btnSaveClick reads the rows back through Rechnungen and hands
 * them to Rz.SaveRzFile. NeuImp marks a row whose voucher was added but not saved yet, while
 * Changed makes import and close ask before discarding. N numbers the page images and is taken
 * from the folder after each import, so new pages do not overwrite existing ones.
 */
#include "patients/TfrmVddsImport.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/Austausch.h"
#include "patients/AustauschBilder.h"
#include "patients/TfrmVddsMail.h"
#include "plan/TOpenDialog.h"
#include "platform/help/HelpService.h"
#include "platform/engine/TSession.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// A plus or a minus sign in the button text's colour.
QIcon ZeichenGlyphe(bool Plus)
{
    QPixmap Bild(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the painter draws on it.
    Bild.fill(Qt::transparent);
    QPainter Maler(&Bild);
    Maler.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 2));
    Maler.drawLine(3, 8, 13, 8);
    // The horizontal stroke runs from x 3 to 13 at y 8, the vertical one from y 3 to 13 at x 8, so
    // a plus crosses at (8, 8).
    if (Plus)
        Maler.drawLine(8, 3, 8, 13);
    return QIcon(Bild);
}

const QString DuzozeZevu = QStringLiteral("DuzozeZevu");

// Takes a plain literal so that loops over a list of const char* can name fields as well as single
// calls do.
QString F(const char* Name)
{
    return QString::fromLatin1(Name);
}

// Qt keeps override cursors on a stack, so each set needs its own restore; the destructor does it
// on an early return and on an exception too.
struct TSanduhr {
    TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QApplication::restoreOverrideCursor(); }
};

// The start folder of the open dialogs: the user's documents, or the home
// folder where the desktop keeps no documents folder.
QString Dokumente()
{
    // Where the system knows no such location the path is empty, isDir() is false and the home
    // folder is taken.
    const QString Ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(Ordner).isDir() ? Ordner : QDir::homePath();
}

// Display texts for the numbers in AbrArt. The list has gaps, and a number not in it is shown as
// digits.
const std::pair<int, const char*> Abrechnungsarten[] = {
    {1, "Storno Abr."}, {2, "HuK-Plan"},     {3, "Privat Abr."}, {4, "Eigen Ant."},
    {11, "Storno KFO"}, {13, "Privat KFO"},  {14, "Eigen KFO"},  {15, "Direkt KFO"},
    {50, "Eigenlabor"}, {51, "Fremdlabor"},  {52, "Materialbel."}, {53, "Textanlage"},
};

// Gives the whole absolute path with "." and ".." resolved, not just the last part. Importieren
// uses it to compare two folders that may be spelled differently.
QString NurName(const QString& Pfad)
{
    return QDir::cleanPath(QFileInfo(Pfad).absoluteFilePath());
}

}  // namespace

// The grid and the buttons must exist before FormCreate runs, because it binds the grid and sets
// the button states through ZeilenStatus and SpeichernStatus.
TfrmVddsImport::TfrmVddsImport(QWidget* Owner)
    : TForm(Owner),
      tblImp(&TSession::Default()),
      Rz(JoinPath(ProgramDir(), QStringLiteral("Vdds")), GetTempDirectory())
{
    setObjectName(QStringLiteral("frmVddsImport"));
    setWindowTitle(QStringLiteral("VDDS-Versand"));
    auto LeseFeld = [this](const char* Name) {
        auto* E = new QLineEdit(this);
        E->setObjectName(QString::fromLatin1(Name));
        E->setReadOnly(true);
        return E;
    };
    edtKunde = LeseFeld("edtKunde");
    edtVersion = LeseFeld("edtVersion");
    edtDatum = LeseFeld("edtDatum");
    edtSystem = LeseFeld("edtSystem");
    grdImp = new TDBGrid(this);
    grdImp->setObjectName(QStringLiteral("grdImp"));
    auto Knopf = [this](const char* Name, const QString& Text) {
        auto* B = new QPushButton(Text, this);
        B->setObjectName(QString::fromLatin1(Name));
        // In a QDialog push buttons are auto-default, so Enter in one of the fields would press
        // one of them.
        B->setAutoDefault(false);
        return B;
    };
    btnImport = Knopf("btnImport", QStringLiteral("&Importieren"));
    btnLabAdd = Knopf("btnLabAdd", QStringLiteral("&Labor-Beleg"));
    btnLabDel = Knopf("btnLabDel", QStringLiteral("&Labor-Beleg"));
    btnSave = Knopf("btnSave", QStringLiteral("&Speichern"));
    btnCancel = Knopf("btnCancel", QStringLiteral("&Abbrechen"));
    btnHelp = Knopf("btnHelp", QStringLiteral("&Hilfe"));
    btnLabAdd->setToolTip(QStringLiteral("Laborbeleg hinzufügen"));
    btnLabDel->setToolTip(QStringLiteral("Eingelesenen Laborbeleg entfernen"));
    // Both buttons carry the same caption; their glyphs tell adding from
    // removing, as the tool tips do for the mouse.
    btnLabAdd->setIcon(ZeichenGlyphe(true));
    btnLabDel->setIcon(ZeichenGlyphe(false));

    auto* Kopf = new QFormLayout;
    Kopf->addRow(QStringLiteral("Kunden-Nummer"), edtKunde);
    Kopf->addRow(QStringLiteral("Interface-Version"), edtVersion);
    Kopf->addRow(QStringLiteral("Erstellungs-Datum"), edtDatum);
    Kopf->addRow(QStringLiteral("Ersteller-System"), edtSystem);
    auto* Knoepfe = new QHBoxLayout;
    for (QPushButton* B : {btnImport, btnLabAdd, btnLabDel, btnSave})
        Knoepfe->addWidget(B);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHelp);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Kopf);
    Haupt->addWidget(grdImp, 1);
    Haupt->addLayout(Knoepfe);

    connect(btnImport, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnImportClick(); }); });
    connect(btnLabAdd, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnLabAddClick(); }); });
    connect(btnLabDel, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnLabDelClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        // The topic a caller gave the window, else the contents.
        AtControlEdge([this] {
            if (HelpContext != 0)
                ApplicationHelpRequest(HelpContext);
            else
                HelpService().ShowContents();
        });
    });
    // Wide enough for every column of the invoice list.
    resize(880, 460);
    FormCreate();
    // Comes last because findChildren sees just the widgets that exist now; one created later
    // would not get the F4 filter.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

TfrmVddsImport::~TfrmVddsImport()
{
    // The grid is a child widget, deleted by the base class after the members dsImp and tblImp are
    // gone, so it must let go of them first.
    grdImp->SetDataSource(nullptr);
    // An exception leaving a destructor would end the program, so a failing Close is dropped here.
    try {
        tblImp.Close();
    } catch (const std::exception&) {
    }
}

// Defines the fields before Open, connects grid and table, then prepares the working folder. The
// handlers set here keep the buttons in step with the current row.
void TfrmVddsImport::FormCreate()
{
    tblImp.SetDatabaseName(DuzozeZevu);
    tblImp.SetTableName(QStringLiteral("tVDDS1.DB"));
    tblImp.Exclusive = true;
    TField& Art = tblImp.AddDataField(F("AbrArt"), ftInteger);
    // Changes the shown text and not the stored number, so AsInteger still returns the code for
    // saving. A 3 appears as "Privat Abr.", while a 12 finds no entry and stays "12".
    Art.OnGetText = [](TField& Sender, QString& Text, bool) {
        Text = Sender.AsString();
        for (const auto& [Nr, Name] : Abrechnungsarten)
            if (Nr == Sender.AsInteger())
                Text = QString::fromUtf8(Name);
    };
    tblImp.AddDataField(F("ZaRgNr"), ftString, 10);
    tblImp.AddDataField(F("PatNam"), ftString, 40);
    tblImp.AddDataField(F("PatGeb"), ftDate).DisplayFormat = QStringLiteral("DD.MM.YYYY");
    for (const char* Name : {"EigBel", "EigBil", "LabBel", "LabBil"})
        tblImp.AddDataField(F(Name), ftBoolean);
    // LabSvq holds the text of a voucher added here, including the names of its page images.
    // OrgDat carries what the import delivered for the invoice through to the save.
    tblImp.AddDataField(F("LabSvq"), ftMemo, 240);
    tblImp.AddDataField(F("OrgDat"), ftMemo, 240);
    tblImp.AddDataField(F("NeuImp"), ftBoolean);
    dsImp.SetDataSet(&tblImp);
    // Each entry is field name, column width and heading, separated by tabs. LabSvq, OrgDat and
    // NeuImp get no column but are still stored in each row.
    grdImp->SetSelected({QStringLiteral("AbrArt\t12\tAbrech.-Art"), QStringLiteral("ZaRgNr\t10\tRech.-Nr."),
                         QStringLiteral("PatNam\t30\tPatient"), QStringLiteral("PatGeb\t10\tGeb.-Dat."),
                         QStringLiteral("EigBel\t10\tEigenbeleg"), QStringLiteral("EigBil\t10\tmit Anhang"),
                         QStringLiteral("LabBel\t10\tLaborbeleg"), QStringLiteral("LabBil\t10\tmit Anhang")});
    grdImp->SetReadOnly(true);
    grdImp->SetRowSelect(true);
    grdImp->SetDataSource(&dsImp);
    // Tints the invoice columns bluish and the patient and laboratory columns yellowish. A
    // highlighted cell is left alone so the selection stays visible.
    grdImp->OnCalcCellColors = [](QObject*, TField* Field, bool Highlight, TColor&, TColor& ABrush, bool&) {
        if (!Field || Highlight)
            return;
        const QString Name = Field->FieldName();
        if (Name == F("AbrArt") || Name == F("ZaRgNr") || Name == F("EigBel") || Name == F("EigBil"))
            ABrush = RGBColor(0xE0, 0xE0, 0xFF);
        else if (Name == F("PatNam") || Name == F("PatGeb") || Name == F("LabBel") || Name == F("LabBil"))
            ABrush = RGBColor(0xFF, 0xFF, 0xE0);
    };
    // A double click bypasses the button, so its enabled state is checked here; otherwise a row
    // that cannot take a voucher would get one.
    grdImp->OnDblClick = [this](QObject*) {
        if (btnLabAdd->isEnabled())
            AtControlEdge([this] { btnLabAddClick(); });
    };
    tblImp.AfterScroll = [this](TDataSet&) { ZeilenStatus(); };
    tblImp.Open();
    Changed = false;
    N = 0;

    TempFolder = JoinPath(Rz.Arbeitsordner, QStringLiteral("Temp"));
    QDir().mkpath(Rz.Arbeitsordner);
    QDir().mkpath(TempFolder);
    QDir Temp(TempFolder);
    // Removes what earlier unpacking left behind. Temp lies inside the working folder, but the
    // QDir::Files filter lists no folders, so clearing one does not touch the other.
    for (const QString& Name : Temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        Temp.remove(Name);
    ZeilenStatus();
    SpeichernStatus();
}

void TfrmVddsImport::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    // Only the first showing imports on its own: the window shows again after
    // its own dialogs, and the row a voucher is being added to must stay.
    if (Gezeigt)
        return;
    // Set before the import, since Importieren may open a message box and a further show event
    // must not start a second import.
    Gezeigt = true;
    // Sorted by name, so with RZ01 and RZ02 in the folder RZ01 is the one loaded.
    QStringList Dateien = QDir(Rz.Arbeitsordner).entryList({QStringLiteral("RZ*")}, QDir::Files, QDir::Name);
    if (Dateien.isEmpty())
        Dateien = QDir(Rz.Arbeitsordner).entryList({QStringLiteral("[Rr][Zz]*")}, QDir::Files, QDir::Name);
    if (!Dateien.isEmpty())
        AtControlEdge([&] { Importieren(JoinPath(Rz.Arbeitsordner, Dateien.first())); });
}

void TfrmVddsImport::btnImportClick()
{
    Importieren(QString());
}

// An empty Vorwahl asks for the file, a given path is loaded directly. When the dialogue is
// cancelled the listed rows and FileName stay as they are.
void TfrmVddsImport::Importieren(const QString& Vorwahl)
{
    if (Changed && MessageDlg(QStringLiteral("Die Datei wurde bereits mit Labor-Belegen ergänzt!\rSollen die "
                                             "Änderungen tatsächlich verworfen werden?"),
                              mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    Changed = false;
    QString Datei = Vorwahl;
    if (Datei.isEmpty()) {
        TOpenDialog od(this);
        od.Title = QStringLiteral("Wähen Sie die VDDS-Datei");
        od.Filter = QStringLiteral("VDDS-Dateien (RZ*.*)|RZ*.*|Alle Dateien (*.*)|*.*");
        od.InitialDir = Dokumente();
        if (od.Execute())
            Datei = od.FileName;
    }
    if (!Datei.isEmpty()) {
        setWindowTitle(QStringLiteral("VDDS-Import"));
        for (QLineEdit* E : {edtKunde, edtVersion, edtDatum, edtSystem})
            E->clear();
        // Header fields and rows are emptied before reading, so a file that LoadRzFile refuses
        // does not appear with the invoices of the previous one.
        tblImp.EmptyTable();
        FileName = Datei;
        try {
            // Lives inside the try block, so the wait cursor is gone before the handler below
            // shows its message.
            TSanduhr Sanduhr;
            QStringList Lines;
            Rz.LoadRzFile(Lines, Datei);
            // A file from elsewhere starts a new working folder; the working
            // folder's own file keeps its page images. Only a file that was
            // read and checked clears it, so a refused one keeps a saved file
            // that was not sent yet.
            if (NurName(QFileInfo(Datei).absolutePath()).toUpper() != NurName(Rz.Arbeitsordner).toUpper()) {
                // The chosen file lies in another folder and its text is already in Lines, so
                // clearing this one does not destroy the input.
                QDir Arbeit(Rz.Arbeitsordner);
                for (const QString& Name : Arbeit.entryList(QDir::Files | QDir::Hidden | QDir::System))
                    Arbeit.remove(Name);
            }
            edtKunde->setText(Rz.Kopf.KundenNummer);
            edtVersion->setText(Rz.Kopf.InterfaceVersion);
            edtDatum->setText(Rz.Kopf.ErstellungsDatum);
            edtSystem->setText(Rz.Kopf.ErstellerSystem);
            setWindowTitle(windowTitle() + QStringLiteral(" [") + Datei + QLatin1Char(']'));
            // Keeps the grid from following each appended row. Both ways out must call
            // EnableControls, or the grid would stay frozen; the inner catch does it and passes
            // the error on to the message below.
            tblImp.DisableControls();
            try {
                // Called by Rz for an invoice of the file; each call appends and posts one row, so
                // the table keeps the order of the calls.
                Rz.ImportRzFile(Lines, Datei, [this](const TRzRechnung& R) {
                    tblImp.Append();
                    tblImp.FieldByName(F("AbrArt")).SetAsInteger(R.AbrArt);
                    tblImp.FieldByName(F("ZaRgNr")).SetAsString(R.ZaRgNr);
                    tblImp.FieldByName(F("PatNam")).SetAsString(R.PatNam);
                    // A value of zero means no birth date; the field is then left empty instead of
                    // showing a made-up day.
                    if (R.PatGeb > 0)
                        tblImp.FieldByName(F("PatGeb")).SetAsDateTime(R.PatGeb);
                    tblImp.FieldByName(F("EigBel")).SetAsBoolean(R.EigBel);
                    tblImp.FieldByName(F("EigBil")).SetAsBoolean(R.EigBil);
                    tblImp.FieldByName(F("LabBel")).SetAsBoolean(R.LabBel);
                    tblImp.FieldByName(F("LabBil")).SetAsBoolean(R.LabBil);
                    tblImp.FieldByName(F("OrgDat")).SetAsString(R.OrgDat);
                    // A voucher that came with the file is not marked as new, so "Labor-Beleg"
                    // cannot remove it.
                    tblImp.FieldByName(F("NeuImp")).SetAsBoolean(false);
                    tblImp.Post();
                });
            } catch (...) {
                tblImp.EnableControls();
                throw;
            }
            tblImp.EnableControls();
            // Finds the highest voucher number in use. From "LB001203.emf" mid(2, 4) takes "0012",
            // which gives 12, and the next voucher with pages becomes 13. Names without digits
            // there count as 0.
            N = 0;
            for (const QString& Name : QDir(Rz.Arbeitsordner).entryList({QStringLiteral("LB*")}, QDir::Files))
                N = std::max(N, Name.mid(2, 4).toInt());
        } catch (const Exception& E) {
            MessageDlg(QStringLiteral("Die Datei konnte nicht importiert werden!\rEs handelt sich wahrscheinlich um "
                                      "keine gültige VDDS-Datei!\r\rDer Fehler lautet:\r") +
                           E.Message(),
                       mtError, mbOK);
        }
        // Appending left the cursor on the last row. This also runs after a failed import, so the
        // buttons follow whatever rows the table then holds.
        tblImp.First();
        ZeilenStatus();
    }
    SpeichernStatus();
}

void TfrmVddsImport::SpeichernStatus()
{
    btnSave->setEnabled(!FileName.isEmpty() && tblImp.Active() && tblImp.RecordCount() > 0);
}

// Decides for the current row whether a voucher can be added or removed. It must run after each
// change of the row's voucher fields, as AfterScroll reports just cursor moves.
void TfrmVddsImport::ZeilenStatus()
{
    bool Hinzu = false;
    if (tblImp.Active() && tblImp.RecordCount() > 0) {
        // Only these three fields are filled, the others keep their defaults. If the rule in
        // KannLaborbelegAufnehmen comes to depend on another field, it must be set here as well.
        TRzRechnung R;
        R.AbrArt = tblImp.FieldByName(F("AbrArt")).AsInteger();
        R.LabBel = tblImp.FieldByName(F("LabBel")).AsBoolean();
        R.OrgDat = tblImp.FieldByName(F("OrgDat")).AsString();
        Hinzu = TRzDatei::KannLaborbelegAufnehmen(R);
    }
    btnLabAdd->setEnabled(Hinzu);
    // Removing needs NeuImp, so saved and imported vouchers are out of reach. At most one of the
    // two buttons is enabled, which also keeps their shared shortcut Alt+L unambiguous.
    btnLabDel->setEnabled(!Hinzu && tblImp.Active() && tblImp.RecordCount() > 0 &&
                          tblImp.FieldByName(F("NeuImp")).AsBoolean());
}

// "Yes" picks a container from the mail list, any other answer opens the file dialogue. Both lead
// to one path, and an empty one means that nothing was chosen.
void TfrmVddsImport::btnLabAddClick()
{
    QString Datei;
    if (MessageDlg(QStringLiteral("Soll der Laborbeleg aus dem Posteingang eingelesen werden?\r(Wählen Sie "
                                  "\"Nein\", um eine externe Quelle zu verwenden.)"),
                   mtConfirmation, mbYes | mbNo) == mrYes) {
        TfrmVddsMail Mail(this);
        // Must be set before ShowModal, because the mail window uses this name to find the nearest
        // entry when it is shown.
        Mail.edtPat->setText(tblImp.FieldByName(F("PatNam")).AsString());
        if (Mail.ShowModal() == 1)
            Datei = Mail.Pfad();
    } else {
        TOpenDialog od(this);
        od.Title = QStringLiteral("Wähen Sie die SVQ-Datei");
        od.Filter = QStringLiteral("Orvanta-Belegmail|*.svq|Alle Dateien (*.*)|*.*");
        od.InitialDir = Dokumente();
        if (od.Execute())
            Datei = od.FileName;
    }
    // The path may come from a stored mail entry, so the file itself is checked before it is
    // unpacked.
    if (!Datei.isEmpty() && QFileInfo(Datei).isFile()) {
        AddLabVoucher(Datei);
        Changed = true;
    }
}

// Unpacks the container, converts its pages to metafiles in the working folder and stores the
// voucher text with the new page names in the current row, which must exist. If unpacking fails
// the row stays unchanged. Afterwards the cursor stands on the next row, so a caller must not
// expect to be on the same invoice.
void TfrmVddsImport::AddLabVoucher(const QString& Path)
{
    TSanduhr Sanduhr;
    QStringList Anhaenge;
    QString IniDatei;
    if (!UnpackContainer(Path, Anhaenge, IniDatei, TempFolder))
        return;
    const int K = int(Anhaenge.size());
    if (K > 0) {
        // A number is used up only by a voucher with pages. With N at 12 the third page becomes
        // "LB001203.emf": four digits for the voucher, two for the page, counted from 1.
        ++N;
        for (int I = 1; I <= K; ++I)
            JpegToMetafile(Anhaenge.at(I - 1),
                           JoinPath(Rz.Arbeitsordner, QStringLiteral("LB%1%2.emf")
                                                          .arg(N, 4, 10, QLatin1Char('0'))
                                                          .arg(I, 2, 10, QLatin1Char('0'))));
    }
    QFile Ini(IniDatei);
    QStringList Zeilen;
    if (Ini.open(QIODevice::ReadOnly)) {
        QString Text = Cp1252ToUnicode(Ini.readAll());
        // Line ends are unified and empty lines at the end dropped, so that the test below sees
        // the last real entry. If the file cannot be opened, Zeilen stays empty and a new section
        // is started.
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Zeilen = Text.split(QLatin1Char('\n'));
        while (!Zeilen.isEmpty() && Zeilen.last().isEmpty())
            Zeilen.removeLast();
    }
    // The trailing "Att" lines name the files inside the container. One line per page is taken
    // off, so for two pages the last two lines go and make room for the new names.
    if (K > 0 && !Zeilen.isEmpty() && Zeilen.last().startsWith(QStringLiteral("Att"))) {
        for (int I = 0; I < K && !Zeilen.isEmpty(); ++I)
            Zeilen.removeLast();
    } else {
        // Without pages too: the count must not land in the voucher's last section.
        Zeilen << QString() << QStringLiteral("[Attachements]");
    }
    Zeilen << QStringLiteral("Count=%1").arg(K);
    // The keys count from 0 but the pages from 1: for N = 12, Att0 is LB001201.emf and Att1 is
    // LB001202.emf. The names must match those written above, since SeitenLoeschen finds the
    // images through them.
    for (int I = 0; I < K; ++I)
        Zeilen << QStringLiteral("Att%1=LB%2%3.emf")
                      .arg(I)
                      .arg(N, 4, 10, QLatin1Char('0'))
                      .arg(I + 1, 2, 10, QLatin1Char('0'));
    tblImp.Edit();
    tblImp.FieldByName(F("LabBel")).SetAsBoolean(true);
    tblImp.FieldByName(F("LabBil")).SetAsBoolean(K > 0);
    tblImp.FieldByName(F("LabSvq")).SetAsString(Zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // From here on the voucher counts as unsaved: it can be removed again, and discarding the
    // changes deletes its pages.
    tblImp.FieldByName(F("NeuImp")).SetAsBoolean(true);
    tblImp.Post();
    // Moves on so that the next invoice can be completed. ZeilenStatus is called directly to be
    // right even when there is no further row.
    tblImp.Next();
    ZeilenStatus();
}

void TfrmVddsImport::btnLabDelClick()
{
    if (MessageDlg(QStringLiteral("Soll der eingelesene Laborbeleg wirklich gelöscht werden?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    // Must come before LabSvq is cleared below, because the page names are read from that text. N
    // is not lowered, so the number is not used again before the next import.
    SeitenLoeschen(tblImp.FieldByName(F("LabSvq")).AsString());
    tblImp.Edit();
    for (const char* Name : {"LabBel", "LabBil", "NeuImp"})
        tblImp.FieldByName(F(Name)).SetAsBoolean(false);
    tblImp.FieldByName(F("LabSvq")).SetAsString(QString());
    tblImp.Post();
    // The table no longer matches what was saved, even when the voucher came
    // after the last save.
    Changed = true;
    ZeilenStatus();
}

// The saved file now holds the added vouchers and names their page images:
// they are vouchers of the file from here on, as if it had been imported so,
// and no later discard may take their pages away.
void TfrmVddsImport::GespeichertMarkieren()
{
    // The loop ends behind the last row; the bookmark brings the user back to the invoice he was
    // on.
    const TBookmark Stelle = tblImp.GetBookmark();
    tblImp.DisableControls();
    for (tblImp.First(); !tblImp.Eof(); tblImp.Next())
        if (tblImp.FieldByName(F("NeuImp")).AsBoolean()) {
            tblImp.Edit();
            tblImp.FieldByName(F("NeuImp")).SetAsBoolean(false);
            tblImp.Post();
        }
    tblImp.GotoBookmark(Stelle);
    tblImp.EnableControls();
    // The current row may just have lost its mark, and its remove button must then be disabled.
    ZeilenStatus();
}

void TfrmVddsImport::SeitenLoeschen(const QString& LabSvq)
{
    QStringList Zeilen = TRzDatei::Saetze(LabSvq);
    const int Abschnitt = int(Zeilen.indexOf(QStringLiteral("[Attachements]")));
    Zeilen = Zeilen.mid(Abschnitt + 1);
    for (const QString& Zeile : Zeilen) {
        // Its value is a number and not a file name, so it must not reach the delete below.
        if (Zeile.startsWith(QStringLiteral("Count="), Qt::CaseInsensitive))
            continue;
        // Takes all behind the first equals sign: "Att0=LB001201.emf" gives "LB001201.emf".
        const QString Name = Zeile.section(QLatin1Char('='), 1).trimmed();
        // Only page images of the working folder itself.
        if (TRzDatei::IstEinfacherDateiname(Name))
            QFile::remove(JoinPath(Rz.Arbeitsordner, Name));
    }
}

// "&Abbrechen", Esc and the window's close leave added vouchers only when the
// user agrees, and then take their page images out of the working folder, as
// removing each voucher would.
void TfrmVddsImport::FormCloseQuery(bool& CanClose)
{
    if (!Changed)
        return;
    if (MessageDlg(QStringLiteral("Die Datei wurde bereits mit Labor-Belegen ergänzt!\rSollen die "
                                  "Änderungen tatsächlich verworfen werden?"),
                   mtConfirmation, mbYes | mbNo) != mrYes) {
        CanClose = false;
        return;
    }
    // Rechnungen returns copies, so the table cursor is already back in place while the files are
    // deleted.
    for (const TRzRechnung& R : Rechnungen())
        if (R.NeuImp)
            SeitenLoeschen(R.LabSvq);
    // The changes are given up now; a further close request must not ask again.
    Changed = false;
}

// Walks the whole table and restores cursor and grid afterwards, so it can be called at any time
// without the user noticing a move.
QList<TRzRechnung> TfrmVddsImport::Rechnungen()
{
    QList<TRzRechnung> Liste;
    const TBookmark Stelle = tblImp.GetBookmark();
    tblImp.DisableControls();
    for (tblImp.First(); !tblImp.Eof(); tblImp.Next()) {
        // A field added to the import must be copied here too, otherwise it is lost on the way to
        // SaveRzFile and to the discard in FormCloseQuery.
        TRzRechnung R;
        R.AbrArt = tblImp.FieldByName(F("AbrArt")).AsInteger();
        R.ZaRgNr = tblImp.FieldByName(F("ZaRgNr")).AsString();
        R.PatNam = tblImp.FieldByName(F("PatNam")).AsString();
        R.PatGeb = tblImp.FieldByName(F("PatGeb")).AsDateTime();
        R.EigBel = tblImp.FieldByName(F("EigBel")).AsBoolean();
        R.EigBil = tblImp.FieldByName(F("EigBil")).AsBoolean();
        R.LabBel = tblImp.FieldByName(F("LabBel")).AsBoolean();
        R.LabBil = tblImp.FieldByName(F("LabBil")).AsBoolean();
        R.LabSvq = tblImp.FieldByName(F("LabSvq")).AsString();
        R.OrgDat = tblImp.FieldByName(F("OrgDat")).AsString();
        R.NeuImp = tblImp.FieldByName(F("NeuImp")).AsBoolean();
        Liste.append(R);
    }
    tblImp.GotoBookmark(Stelle);
    tblImp.EnableControls();
    return Liste;
}

// Saves first and then offers to send. When saving fails it returns before Changed and the NeuImp
// marks are touched, so the vouchers remain removable and closing still asks.
void TfrmVddsImport::btnSaveClick()
{
    try {
        TSanduhr Sanduhr;
        Rz.SaveRzFile(FileName, Rechnungen());
    } catch (const Exception& E) {
        MessageDlg(E.Message(), mtError, mbOK);
        return;
    }
    Changed = false;
    GespeichertMarkieren();
    if (MessageDlg(QStringLiteral("Die Daten wurden zum Versand gespeichert in\r  ") + Rz.Arbeitsordner +
                       QStringLiteral("\r\rSollen sie jetzt online versendet werden?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The program name can be set in the ini; without an entry ZaDial.exe is started.
    const QString Programm = TIniFile(IniFileName(0))
                                 .ReadString(QStringLiteral("Vorgaben"), QStringLiteral("VddsVersandProgramm"),
                                             QStringLiteral("ZaDial.exe"));
    TProcessStart Start;
    Start.Program = Programm;
    const TProcessResult Ergebnis = StartProcess(Start);
    // Only the start is judged here, not how the program ends. The file is already saved, so a
    // failure is just a warning.
    if (Ergebnis.Status != TProcessStatus::Started)
        MessageDlg(QStringLiteral("Das Versandprogramm \"%1\" konnte nicht gestartet werden.").arg(Programm) +
                       (Ergebnis.ErrorText.isEmpty() ? QString() : QStringLiteral("\r") + Ergebnis.ErrorText),
                   mtWarning, mbOK);
}

bool TfrmVddsImport::eventFilter(QObject* Watched, QEvent* Event)
{
    // Accepts F4 without modifiers only, so Alt+F4 still closes the window.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F4 &&
        static_cast<QKeyEvent*>(Event)->modifiers() == Qt::NoModifier) {
        if (btnSave->isEnabled())
            AtControlEdge([this] { btnSaveClick(); });
        else
            MessageBeep(TBeepKind::Plain);
        // Consumes the key even when saving is not possible. Passed on, it could climb to a parent
        // widget with the same filter and be handled twice.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
