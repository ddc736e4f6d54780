// The flyer window offscreen on a copy of the demonstration data: the
// standard page on a documents tree of the test, the folder and document
// buttons, scanning with the scanner double, printing a picture, and the
// own flyer from preview over the kept report with data to its print from
// the saved data alone. Pictures of the three pages are kept for review.
#include "tests/programsupport/PlanScreenFixture.h"
#include "plan/TfrmGzs.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "documents/Flyer.h"
#include "documents/FlyerLogik.h"
#include "documents/FlyerPdf.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "platform/help/HelpService.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/os/Process.h"
#include "platform/os/TIniFile.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/reports/TCrpe.h"
#include "platform/scanner/Scanner.h"
#include "plan/TOpenDialog.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/documents/LaborLogo.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/ToolRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

QString Ablage()
{
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    return Ordner;
}

QString PdfText(const QString& Pdf)
{
    QString T = RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    return T.replace(QRegularExpression(S("\\s+")), S(" "));
}

struct Auftrag {
    QString Bericht, Selektion, Export, Ausgabe;
    std::map<int, QString> Formeln;
    int Kopien = 0;
};

// The program's report engine, whose preview is written to a PDF of the
// test instead of a window; every job is recorded.
class VorschauAlsPdf : public TQVReportEngine {
public:
    VorschauAlsPdf(std::vector<Auftrag>& A, std::function<QString()> Ziel)
        : Echt(CreateReportEngine()), Auftraege(A), PdfZiel(std::move(Ziel))
    {
    }
    void Clear() override { Echt->Clear(); }
    void SetPrinter(const QString& Name, bool Landscape) override { Echt->SetPrinter(Name, Landscape); }
    void SetReportName(const QString& Name) override
    {
        A.Bericht = Name;
        Echt->SetReportName(Name);
    }
    void SetDataFilesLocation(const QString& Folder) override { Echt->SetDataFilesLocation(Folder); }
    QStringList RetrieveDataFiles() override { return Echt->RetrieveDataFiles(); }
    void SetDataFile(int Index, const QString& Path) override { Echt->SetDataFile(Index, Path); }
    void SetSectionFont(int Line, const QString& Text) override { Echt->SetSectionFont(Line, Text); }
    void DiscardSavedData() override { Echt->DiscardSavedData(); }
    void ReplaceSelectionFormula(const QString& Text) override
    {
        A.Selektion = Text;
        Echt->ReplaceSelectionFormula(Text);
    }
    void SetFormula(int Number, const QString& Text) override
    {
        A.Formeln[Number] = Text;
        Echt->SetFormula(Number, Text);
    }
    void ShowProgress() override {}
    void SetMargins(int Top, int Bottom, int Left, int Right) override { Echt->SetMargins(Top, Bottom, Left, Right); }
    void SetPrintDate(int Y, int M, int D) override { Echt->SetPrintDate(Y, M, D); }
    void SetExport(const QString& FileName, int Code) override
    {
        A.Export = FileName;
        Echt->SetExport(FileName, Code);
    }
    void SetCopies(int Copies) override
    {
        A.Kopien = Copies;
        Echt->SetCopies(Copies);
    }
    bool Execute(TQVDestination D) override
    {
        A.Ausgabe = D == TQVDestination::File ? S("file") : S("printer");
        Auftraege.push_back(A);
        if (D == TQVDestination::File && ExportScheitert)
            return false;
        return D == TQVDestination::File ? Echt->Execute(D) : true;
    }
    // An export that fails as a full disk makes it fail.
    static inline bool ExportScheitert = false;
    bool RunPreview(bool) override
    {
        A.Ausgabe = S("preview");
        Auftraege.push_back(A);
        Echt->SetExport(PdfZiel(), PDF);
        return Echt->Execute(TQVDestination::File);
    }

private:
    std::unique_ptr<TQVReportEngine> Echt;
    std::vector<Auftrag>& Auftraege;
    std::function<QString()> PdfZiel;
    Auftrag A;
};

class AufzeichnenderOeffner : public TShellOpener {
public:
    QStringList Geoeffnet;
    TProcessResult Open(const QString& Target) override
    {
        Geoeffnet << Target;
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
};

class FlyerTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    int Buchung = 0;
    QString Basis;
    std::vector<Auftrag> Auftraege;
    int Vorschauen = 0;
    TScannerDouble* Scan = nullptr;
    AufzeichnenderOeffner Oeffner;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16"), 0, 2);

        Basis = Tree.Path(S("Dokumente/"));
        for (const char* Ordner : {"FLYER", "Bild", "Prospekte"})
            QDir().mkpath(Basis + S(Ordner));
        WriteFileBytes(Basis + S("Bild/Logo.HTML"), "<html><body><h1>Unser Labor</h1></body></html>");
        QImage Hoch(60, 200, QImage::Format_RGB888);
        Hoch.fill(QColor(20, 120, 200));
        WriteFileBytes(Basis + S("Bild/Hoch.bmp"), EncodeBmp(Hoch, 24));
        WriteFileBytes(Basis + S("Prospekte/Brief.doc"), "Brief");
        Settings.DokumentePfad = Basis;
        Settings.DocumentFolder = Basis;

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        QFile::remove(Tree.ProgramDir() + S("/Flyer.rpt"));
        ASSERT_TRUE(QFile::copy(S(QUORBEL_SOURCE_DIR "/data/reports/Flyer.rpt"), Tree.ProgramDir() + S("/Flyer.rpt")));
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        PrintServer->CreateEngine = [this] {
            return std::make_unique<VorschauAlsPdf>(
                Auftraege, [this] { return Tree.Path(S("vorschau") + QString::number(++Vorschauen) + S(".pdf")); });
        };
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Drucker[4] = 2;
        SendeModus = false;

        auto Doppel = std::make_unique<TScannerDouble>();
        Scan = Doppel.get();
        SetScanner(std::move(Doppel));
        SetShellOpenerForTests(&Oeffner);
    }

    void TearDown() override
    {
        TfrmFlyer::DateienTestAntwort = nullptr;
        TfrmFlyer::BilddruckTest = nullptr;
        TOpenDialog::TestAnswer = nullptr;
        DruckerDialogAusfuehren = nullptr;
        SetShellOpenerForTests(nullptr);
        SetScanner(nullptr);
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    static QStringList Eintraege(const QComboBox* C)
    {
        QStringList L;
        for (int I = 0; I < C->count(); ++I)
            L << C->itemText(I);
        return L;
    }
    static QStringList Eintraege(const QListWidget* W)
    {
        QStringList L;
        for (int I = 0; I < W->count(); ++I)
            L << W->item(I)->text();
        return L;
    }
    static void Waehlen(TfrmFlyer& F, const QString& Datei)
    {
        const auto Treffer = F.ListBox1->findItems(Datei, Qt::MatchExactly);
        ASSERT_FALSE(Treffer.isEmpty()) << Datei.toStdString();
        F.ListBox1->setCurrentItem(Treffer.first());
        F.ListBox1Click();
    }
    static void Ordner(TfrmFlyer& F, const QString& Name)
    {
        F.cmbTyp->setCurrentIndex(F.cmbTyp->findText(Name));
        F.cmbTypChange();
    }
};

// Searching the scanners can take seconds (backends look on the network), and
// the window stayed blank that long before it showed: a user clicked the tab
// again. Opening asks only whether a driver is there; the search waits for
// "Flyer scannen".
TEST_F(FlyerTest, OpeningSearchesNoScannerAndTheButtonFollowsTheDriver)
{
    for (const bool Treiber : {true, false}) {
        SCOPED_TRACE(Treiber ? "driver" : "no driver");
        Scan->Treiber = Treiber;
        Scan->Suchen = 0;
        TfrmFlyer F(*Session);
        F.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
        EXPECT_EQ(Scan->Suchen, 0);
        EXPECT_EQ(F.btnScan->isVisible(), Treiber);
        if (Treiber) {
            // No device behind the driver: the click says so.
            ExpectQuestion(S("OK"), S("Kein Twain-Treiber vorhanden !"));
            QTest::mouseClick(F.btnScan, Qt::LeftButton);
            ExpectBeep(TBeepKind::Warning);
            EXPECT_EQ(Scan->Suchen, 1);
        }
    }
}

// The lists of the tree, the kinds, and a file "Logo.HTML" shown in the
// browser whose print and edit do nothing.
TEST_F(FlyerTest, TheStandardPageListsTheTreeAndShowsTheFirstDocument)
{
    TfrmFlyer F(*Session);
    EXPECT_EQ(F.windowTitle(), S("Flyer bearbeiten"));
    F.FormShow();
    EXPECT_EQ(Eintraege(F.cmbTyp), (QStringList{S("Bild"), S("Prospekte")}));
    EXPECT_EQ(Settings.DocumentFolder, Basis + S("Bild/"));
    EXPECT_EQ(Eintraege(F.ListBox1), (QStringList{S("Logo.HTML")}));
    EXPECT_EQ(F.AktuelleDatei(), Basis + S("Bild/Logo.HTML"));
    EXPECT_EQ(F.AktuelleArt(), int(faKeine));
    EXPECT_EQ(F.AktiveAnsicht(), S("Browser"));
    EXPECT_TRUE(F.WebBrowser1->toPlainText().contains(S("Unser Labor")));
    // Kind 0: the opener is not asked; the page shown prints (the printer
    // choice cancelled here).
    bool DialogGezeigt = false;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        DialogGezeigt = true;
        return false;
    };
    F.btnFlyerPrintClick();
    F.btnEditClick();
    EXPECT_TRUE(DialogGezeigt);
    DialogGezeigt = false;
    EXPECT_TRUE(Oeffner.Geoeffnet.isEmpty());
    // Buttons of the standard page.
    EXPECT_FALSE(F.btnSave->isVisibleTo(&F));
    EXPECT_FALSE(F.btnScan->isVisibleTo(&F));

    // A word-processor document: a notice, and "bearbeiten" opens it in its program.
    Ordner(F, S("Prospekte"));
    EXPECT_EQ(F.AktiveAnsicht(), S("Hinweis"));
    EXPECT_EQ(F.AktuelleArt(), int(faText));
    EXPECT_TRUE(F.btnEdit->isVisibleTo(&F));
    F.btnEditClick();
    EXPECT_EQ(Oeffner.Geoeffnet, QStringList{Basis + S("Prospekte/Brief.doc")});

    // A PDF document: its pages drawn into the picture view.
    {
        QPdfWriter Pdf(Basis + S("Prospekte/Info.pdf"));
        Pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter P(&Pdf);
        P.drawText(QPointF(200, 400), S("Informationen"));
    }
    Ordner(F, S("Prospekte"));
    Waehlen(F, S("Info.pdf"));
    EXPECT_EQ(F.AktuelleArt(), int(faPdf));
    EXPECT_EQ(F.AktiveAnsicht(), S("Bild"));
    EXPECT_NEAR(F.AngezeigtesBild().width(), 595, 2);
    EXPECT_NEAR(F.AngezeigtesBild().height(), 842, 2);
    EXPECT_TRUE(F.btnEdit->isVisibleTo(&F));
    ExpectNothingAsked();

    // The next window starts in the folder chosen last.
    {
        TfrmFlyer Wieder(*Session);
        Wieder.FormShow();
        EXPECT_EQ(Wieder.cmbTyp->currentText(), S("Prospekte"));
    }

    // A documents folder without subfolders: no folder, no document.
    Settings.DokumentePfad = Tree.Path(S("leer/"));
    QDir().mkpath(Settings.DokumentePfad);
    TfrmFlyer Leer(*Session);
    Leer.FormShow();
    EXPECT_EQ(Leer.cmbTyp->count(), 0);
    EXPECT_EQ(Leer.ListBox1->count(), 0);
    EXPECT_TRUE(Leer.AktuelleDatei().isEmpty());
    // With no flyer chosen the three document buttons say so; they did nothing.
    const QString Hinweis = S("Bitte wählen Sie zuerst einen Flyer aus der Liste \"vorhandene Flyer\" aus.");
    for (QAbstractButton* Knopf : {static_cast<QAbstractButton*>(Leer.btnFlyerPrint),
                                   static_cast<QAbstractButton*>(Leer.btnFlyerDelete),
                                   static_cast<QAbstractButton*>(Leer.btnEdit)}) {
        SCOPED_TRACE(Knopf->text().toStdString());
        TestResponder().Reset();
        Knopf->click();
        EXPECT_EQ(MsgTexts(), QStringList{Hinweis});
    }
    EXPECT_FALSE(DialogGezeigt);
    EXPECT_EQ(Oeffner.Geoeffnet, QStringList{Basis + S("Prospekte/Brief.doc")});
}

TEST_F(FlyerTest, AddingScanningPrintingAndDeletingDocuments)
{
    TfrmFlyer F(*Session);
    F.FormShow();
    const QString Ordner = Basis + S("Bild/");

    // Adding a file of the folder itself is refused.
    TfrmFlyer::DateienTestAntwort = [&](const QString& Filter) {
        EXPECT_TRUE(Filter.startsWith(S("Alle Bild-Dateien|*.bmp;*.cmp;")));
        return QStringList{Ordner + S("Hoch.bmp")};
    };
    ExpectQuestion(S("OK"), S("Datei bereits vorhanden!"));
    F.btnNeuClick();
    EXPECT_FALSE(QFile::exists(Ordner + S("Hoch.JPG")));
    // From elsewhere a bitmap becomes a JPEG picture.
    QDir().mkpath(Tree.Path(S("quelle")));
    ASSERT_TRUE(QFile::copy(Ordner + S("Hoch.bmp"), Tree.Path(S("quelle/Hoch.bmp"))));
    TfrmFlyer::DateienTestAntwort = [&](const QString&) { return QStringList{Tree.Path(S("quelle/Hoch.bmp"))}; };
    F.btnNeuClick();
    EXPECT_EQ(Eintraege(F.ListBox1), (QStringList{S("Hoch.JPG"), S("Logo.HTML")}));
    EXPECT_EQ(F.AktiveAnsicht(), S("Bild"));
    EXPECT_EQ(F.AngezeigtesBild().size(), QSize(60, 200));

    // A portrait picture taller than the page prints at page height, centred.
    std::optional<std::tuple<QSize, QRect, int>> Gedruckt;
    TfrmFlyer::BilddruckTest = [&](const QSize& Seite, const QRect& Ziel, int Kopien) {
        Gedruckt = std::tuple{Seite, Ziel, Kopien};
    };
    DruckerDialogAusfuehren = [](TQVPrinterDialog& D) {
        EXPECT_EQ(D.Copies(), 1);
        D.SetCopies(2);
        return true;
    };
    F.btnFlyerPrintClick();
    ASSERT_TRUE(Gedruckt.has_value());
    const auto& [Seite, Ziel, Kopien] = *Gedruckt;
    EXPECT_EQ(Kopien, 2);
    EXPECT_EQ(Ziel.height(), Seite.height());
    EXPECT_EQ(Ziel.left(), (Seite.width() - Ziel.width()) / 2);
    EXPECT_NEAR(Ziel.width(), Seite.height() * 60.0 / 200.0, 1.0);

    // Scanning: without a device the message; with one the picture is kept as JPEG.
    ExpectQuestion(S("OK"), S("Kein Twain-Treiber vorhanden !"));
    F.btnScanClick();
    ExpectBeep(TBeepKind::Warning);
    Scan->Geraete = {{S("test:0"), S("Kalvor"), S("Flachbett"), S("flatbed scanner")}};
    Scan->Bild = QImage(50, 40, QImage::Format_RGB888);
    Scan->Bild.fill(Qt::darkGreen);
    Scan->Treiber = true;
    F.FormShow();
    EXPECT_TRUE(F.btnScan->isVisibleTo(&F));
    TOpenDialog::TestAnswer = [&](const TOpenDialog& D) {
        EXPECT_EQ(D.InitialDir, Ordner);
        return Ordner + S("Scan");
    };
    ExpectQuestion(S("Yes"), S("Bild übernehmen und speichern ?"));
    F.btnScanClick();
    EXPECT_EQ(Scan->Sechzehn, Settings.Twain16Bit);
    ASSERT_TRUE(QFile::exists(Ordner + S("Scan.JPG")));
    EXPECT_EQ(RunPython(S("import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).format)"),
                        {Ordner + S("Scan.JPG")})
                  .trimmed(),
              QByteArray("JPEG"));
    // The same name again: "Überschreiben ?" No keeps the file.
    const QByteArray Erster = ReadFileBytes(Ordner + S("Scan.JPG"));
    Scan->Bild.fill(Qt::red);
    TOpenDialog::TestAnswer = [&](const TOpenDialog&) { return Ordner + S("Scan.JPG"); };
    ExpectQuestion(S("Yes"), S("Bild übernehmen"));
    ExpectQuestion(S("No"), S("Datei bereits vorhanden!\rÜberschreiben ?"));
    F.btnScanClick();
    EXPECT_EQ(ReadFileBytes(Ordner + S("Scan.JPG")), Erster);

    // Deleting the current document asks first.
    Waehlen(F, S("Scan.JPG"));
    ExpectQuestion(S("No"), S("<") + Ordner + S("Scan.JPG> wirklich löschen?"));
    F.btnFlyerDeleteClick();
    EXPECT_TRUE(QFile::exists(Ordner + S("Scan.JPG")));
    ExpectQuestion(S("Yes"), S("wirklich löschen?"));
    F.btnFlyerDeleteClick();
    EXPECT_FALSE(QFile::exists(Ordner + S("Scan.JPG")));
    // A file gone meanwhile: the message.
    Waehlen(F, S("Hoch.JPG"));
    QFile::remove(Ordner + S("Hoch.JPG"));
    ExpectQuestion(S("OK"), S("Hoch.JPG> ist nicht vorhanden !"));
    F.btnFlyerDeleteClick();
}

// A second picture of a stored name ("IMG_0001.jpg" from another camera
// card) replaced the stored flyer picture without a word, and a scan saved
// as "Hoch" was checked for before ".JPG" was appended, so "Hoch.JPG" was
// replaced unasked. Both now leave the stored picture unless the user agrees.
TEST_F(FlyerTest, APictureUnderAStoredNameNeverReplacesTheStoredOneUnasked)
{
    TfrmFlyer F(*Session);
    F.FormShow();
    const QString Ordner = Basis + S("Bild/");
    QDir().mkpath(Tree.Path(S("karte1")));
    QDir().mkpath(Tree.Path(S("karte2")));
    ASSERT_TRUE(QFile::copy(Ordner + S("Hoch.bmp"), Tree.Path(S("karte1/Hoch.bmp"))));
    QImage Anderes(30, 30, QImage::Format_RGB888);
    Anderes.fill(Qt::blue);
    WriteFileBytes(Tree.Path(S("karte2/Hoch.bmp")), EncodeBmp(Anderes, 24));
    TfrmFlyer::DateienTestAntwort = [&](const QString&) { return QStringList{Tree.Path(S("karte1/Hoch.bmp"))}; };
    F.btnNeuClick();
    ASSERT_TRUE(QFile::exists(Ordner + S("Hoch.JPG")));
    const QByteArray Gespeichert = ReadFileBytes(Ordner + S("Hoch.JPG"));

    TfrmFlyer::DateienTestAntwort = [&](const QString&) { return QStringList{Tree.Path(S("karte2/Hoch.bmp"))}; };
    ExpectQuestion(S("OK"), S("Datei bereits vorhanden!\rHoch.JPG"));
    F.btnNeuClick();
    EXPECT_EQ(ReadFileBytes(Ordner + S("Hoch.JPG")), Gespeichert);

    Scan->Geraete = {{S("test:0"), S("Kalvor"), S("Flachbett"), S("flatbed scanner")}};
    Scan->Bild = QImage(50, 40, QImage::Format_RGB888);
    Scan->Bild.fill(Qt::red);
    Scan->Treiber = true;
    F.FormShow();
    for (const char* Eingabe : {"Hoch", "hoch.jpg"}) {
        SCOPED_TRACE(Eingabe);
        TOpenDialog::TestAnswer = [&](const TOpenDialog&) { return Ordner + QString::fromLatin1(Eingabe); };
        ExpectQuestion(S("Yes"), S("Bild übernehmen"));
        ExpectQuestion(S("No"), S("Datei bereits vorhanden!\rÜberschreiben ?"));
        F.btnScanClick();
        EXPECT_EQ(ReadFileBytes(Ordner + S("Hoch.JPG")), Gespeichert);
        EXPECT_FALSE(QFile::exists(Ordner + S("hoch.jpg")));
    }
    // Yes replaces the stored picture, under its own name.
    TOpenDialog::TestAnswer = [&](const TOpenDialog&) { return Ordner + S("Hoch"); };
    ExpectQuestion(S("Yes"), S("Bild übernehmen"));
    ExpectQuestion(S("Yes"), S("Überschreiben ?"));
    F.btnScanClick();
    EXPECT_NE(ReadFileBytes(Ordner + S("Hoch.JPG")), Gespeichert);
    EXPECT_EQ(QDir(Ordner).entryList({S("*.jpg")}, QDir::Files).size(), 1);
}

// New and deleted folders, and the names that would leave the documents folder.
TEST_F(FlyerTest, FoldersAreMadeAndDeletedInsideTheDocumentsFolderOnly)
{
    TfrmFlyer F(*Session);
    F.FormShow();
    ExpectQuestion(S("=Implantate"), S("Bitte geben Sie den Namen\rfür den neuen Ordner ein :"));
    F.btnNeuerOrdnerClick();
    EXPECT_TRUE(QFileInfo(Basis + S("Implantate")).isDir());
    EXPECT_EQ(F.cmbTyp->currentText(), S("Implantate"));
    EXPECT_EQ(Settings.DocumentFolder, Basis + S("Implantate/"));
    ExpectQuestion(S("=Implantate"), S("für den neuen Ordner"));
    ExpectQuestion(S("OK"), S("Ordner ist bereits vorhanden !"));
    F.btnNeuerOrdnerClick();
    ExpectQuestion(S("=../x"), S("für den neuen Ordner"));
    ExpectQuestion(S("OK"), S("nicht zulässig"));
    F.btnNeuerOrdnerClick();
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(S("x"))));

    ExpectQuestion(S("No"), S("Wirklich den Ordner <Implantate> mit Inhalt löschen ?"));
    F.btnDeleteOrdnerClick();
    EXPECT_TRUE(QFileInfo(Basis + S("Implantate")).isDir());
    ExpectQuestion(S("Yes"), S("Wirklich den Ordner <Implantate>"));
    F.btnDeleteOrdnerClick();
    EXPECT_FALSE(QFileInfo::exists(Basis + S("Implantate")));
    EXPECT_EQ(Eintraege(F.cmbTyp), (QStringList{S("Bild"), S("Prospekte")}));

    // A documents folder setting that is empty: nothing is made beside the tree.
    Settings.DokumentePfad.clear();
    ExpectQuestion(S("=neu"), S("für den neuen Ordner"));
    ExpectQuestion(S("OK"), S("nicht vorhanden"));
    F.btnNeuerOrdnerClick();
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(S("neu"))));
}

// An own flyer: preview, kept as report with data, printed again from the
// saved data alone with a data folder that holds no tables.
TEST_F(FlyerTest, AnOwnFlyerIsKeptWithItsDataAndPrintsFromThem)
{
    TfrmFlyer F(*Session);
    F.FormShow();
    EXPECT_EQ(F.edtUeberschrift->text(), S("Brücke 14-16"));
    EXPECT_TRUE(F.chbLangform->isChecked());
    EXPECT_TRUE(QFileInfo(F.EigenerOrdner()).isDir());
    EXPECT_EQ(F.EigenerOrdner(), DataDir() + S("/Dokumente/Flyer/"));

    F.pgcFlyer->setCurrentWidget(F.tshErzeugen);
    EXPECT_TRUE(F.btnSave->isVisibleTo(&F));
    EXPECT_FALSE(F.btnSave->isEnabled());
    F.edtUeberschrift->setText(S("Ihre neue \"Brücke\""));
    F.memWerbetext->setPlainText(S("Gesunde\nZähne für ein strahlendes Lächeln"));
    F.edtFile->setText(S("Brückenflyer"));
    EXPECT_TRUE(F.btnSave->isEnabled());
    ExpectQuestion(S("Yes"), S("Ist der Ausdruck bzw. die Ansicht so in Ordnung\rund sollen die Daten jetzt exportiert werden?"));
    F.btnSaveClick();
    // The report finds the chart as the screen draws it in the booking.
    ASSERT_TRUE(Session->Schema && Session->Schema->Active());
    Session->tblBuchung.Refresh();
    EXPECT_TRUE(Session->tblBuchung.FieldByName(S("GrafikVorhanden")).AsBoolean());
    EXPECT_FALSE(Session->tblBuchung.FieldByName(S("ZahnschemaPhoto")).IsNull());
    EXPECT_EQ(Session->tblBuchung.FieldByName(S("ZahnschemaPhoto")).Value().toByteArray(),
              Session->SchemaBild());
    ASSERT_EQ(Auftraege.size(), 2u);
    EXPECT_EQ(Auftraege[0].Ausgabe, S("preview"));
    EXPECT_EQ(Auftraege[0].Selektion, S("{buchung.Buchungs-Nr} = ") + QString::number(Buchung));
    EXPECT_EQ(Auftraege[0].Formeln.at(0), S("Arbeitsart=\"Ihre neue \"\"Brücke\"\"\""));
    EXPECT_EQ(Auftraege[0].Formeln.at(1), S("Werbetext=\"Gesunde Zähne für ein strahlendes Lächeln\""));
    EXPECT_EQ(Auftraege[0].Formeln.at(4), S("Langform=True"));
    EXPECT_TRUE(Calls.contains(S("LaborPositionenBerechnen(behalten)"))) << Calls.join(S(", ")).toStdString();
    const QString Gespeichert = F.EigenerOrdner() + S("Brückenflyer.rpt");
    EXPECT_EQ(QFileInfo(Auftraege[1].Export).fileName(), S("Brückenflyer.rpt"));
    ASSERT_TRUE(QFile::exists(Gespeichert));
    EXPECT_TRUE(ReadFileBytes(Gespeichert).contains("<saveddata"));
    const QString Erst = PdfText(Tree.Path(S("vorschau1.pdf")));
    EXPECT_TRUE(Erst.contains(S("Ihre neue \"Brücke\""))) << Erst.toStdString();

    // The same name again: No keeps the kept flyer untouched.
    const QByteArray Vorher = ReadFileBytes(Gespeichert);
    ExpectQuestion(S("No"), S("Es existiert bereits ein Prospekt mit dem Namen \"Brückenflyer\"\rSoll dieses Projekt "
                              "überschrieben werden?"));
    F.btnSaveClick();
    EXPECT_EQ(ReadFileBytes(Gespeichert), Vorher);
    EXPECT_EQ(Auftraege.size(), 2u);
    // Yes, but no export after the preview: the kept flyer is still there.
    ExpectQuestion(S("Yes"), S("Soll dieses Projekt überschrieben werden?"));
    ExpectQuestion(S("No"), S("sollen die Daten jetzt exportiert werden?"));
    F.btnSaveClick();
    EXPECT_EQ(ReadFileBytes(Gespeichert), Vorher);
    EXPECT_EQ(Auftraege.size(), 3u);
    Auftraege.pop_back();
    QFile::remove(Tree.Path(S("vorschau2.pdf")));
    --Vorschauen;

    // Printed from the saved data with a data folder that has no tables.
    Settings.DatenPfad = Tree.Path(S("leer"));
    QDir().mkpath(Settings.DatenPfad);
    F.pgcFlyer->setCurrentWidget(F.tshDrucken);
    EXPECT_EQ(Eintraege(F.lbxFiles), QStringList{S("Brückenflyer.rpt")});
    F.lbxFiles->setCurrentRow(0);
    EXPECT_TRUE(F.btnSave->isEnabled());
    F.btnSaveClick();
    ASSERT_EQ(Auftraege.size(), 3u);
    // The kept file itself, its selection and formulas as saved.
    EXPECT_EQ(Auftraege[2].Bericht, Gespeichert);
    EXPECT_TRUE(Auftraege[2].Selektion.isEmpty());
    EXPECT_TRUE(Auftraege[2].Formeln.empty());
    const QString Zweit = PdfText(Tree.Path(S("vorschau2.pdf")));
    EXPECT_TRUE(Zweit.contains(S("Ihre neue \"Brücke\""))) << Zweit.toStdString();
    EXPECT_TRUE(Zweit.contains(S("Gesunde Zähne für ein strahlendes Lächeln"))) << Zweit.toStdString();
    RunTool(S("pdftoppm"), {S("-r"), S("50"), S("-png"), S("-f"), S("1"), S("-singlefile"),
                            Tree.Path(S("vorschau2.pdf")), Ablage() + S("/Flyer")});
}

TEST_F(FlyerTest, KeptFlyersAreRenamedAndDeleted)
{
    TfrmFlyer F(*Session);
    const QString Ordner = F.EigenerOrdner();
    WriteFileBytes(Ordner + S("Alt.rpt"), "alt");
    WriteFileBytes(Ordner + S("Ziel.rpt"), "ziel");
    F.pgcFlyer->setCurrentWidget(F.tshDrucken);
    EXPECT_EQ(Eintraege(F.lbxFiles), (QStringList{S("Alt.rpt"), S("Ziel.rpt")}));
    F.lbxFiles->setCurrentRow(0);

    // A name that leaves the folder is refused and asked again; No on an
    // existing target asks again; Yes replaces it.
    ExpectQuestion(S("=../Alt"), S("Geben Sie den neuen Namen ein:"));
    ExpectQuestion(S("OK"), S("nicht zulässig"));
    ExpectQuestion(S("=Ziel"), S("Geben Sie den neuen Namen ein:"));
    ExpectQuestion(S("No"), S("Es existiert bereits ein Prospekt mit dem Namen \"Ziel\""));
    ExpectQuestion(S("=Ziel"), S("Geben Sie den neuen Namen ein:"));
    ExpectQuestion(S("Yes"), S("Es existiert bereits ein Prospekt"));
    F.btnRenameClick();
    EXPECT_EQ(Eintraege(F.lbxFiles), QStringList{S("Ziel.rpt")});
    EXPECT_EQ(ReadFileBytes(Ordner + S("Ziel.rpt")), QByteArray("alt"));
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(S("Alt.rpt"))));

    F.lbxFiles->setCurrentRow(0);
    ExpectQuestion(S("No"), S("Prospekt \"Ziel\" tatsächlich löschen?"));
    F.btnDeleteClick();
    EXPECT_TRUE(QFile::exists(Ordner + S("Ziel.rpt")));
    ExpectQuestion(S("Yes"), S("tatsächlich löschen?"));
    F.btnDeleteClick();
    EXPECT_EQ(F.lbxFiles->count(), 0);
}

// A kept flyer goes only when its replacement is in place: a failed export
// keeps it and says so; a rename whose flyer vanished meanwhile keeps the
// target it was to replace.
TEST_F(FlyerTest, AKeptFlyerIsReplacedOnlyByAWholeNewOne)
{
    TfrmFlyer F(*Session);
    F.show();
    const QString Ordner = F.EigenerOrdner();
    WriteFileBytes(Ordner + S("Sommerflyer.rpt"), "bisher");
    F.pgcFlyer->setCurrentWidget(F.tshErzeugen);
    QTest::keyClicks(F.edtFile, S("Sommerflyer"));
    ExpectQuestion(S("Yes"), S("Soll dieses Projekt überschrieben werden?"));
    ExpectQuestion(S("Yes"), S("sollen die Daten jetzt exportiert werden?"));
    VorschauAlsPdf::ExportScheitert = true;
    QTest::mouseClick(F.btnSave, Qt::LeftButton);
    VorschauAlsPdf::ExportScheitert = false;
    EXPECT_EQ(ReadFileBytes(Ordner + S("Sommerflyer.rpt")), QByteArray("bisher"));
    EXPECT_TRUE(MsgTexts().contains(S("Der Flyer \"Sommerflyer\" konnte nicht gespeichert werden.\r"
                                      "Ein bisher gespeicherter Flyer dieses Namens bleibt erhalten.")))
        << MsgTexts().join(S(" | ")).toStdString();
    EXPECT_EQ(QDir(Ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{S("Sommerflyer.rpt")});

    TestResponder().Reset();
    WriteFileBytes(Ordner + S("Alt.rpt"), "alt");
    F.pgcFlyer->setCurrentWidget(F.tshDrucken);
    F.lbxFiles->setCurrentRow(0);
    ASSERT_EQ(F.lbxFiles->currentItem()->text(), S("Alt.rpt"));
    QFile::remove(Ordner + S("Alt.rpt"));  // another station deleted it
    ExpectQuestion(S("=Sommerflyer"), S("Geben Sie den neuen Namen ein:"));
    ExpectQuestion(S("Yes"), S("Es existiert bereits ein Prospekt"));
    QTest::mouseClick(F.btnRename, Qt::LeftButton);
    EXPECT_EQ(ReadFileBytes(Ordner + S("Sommerflyer.rpt")), QByteArray("bisher"));
    EXPECT_TRUE(MsgTexts().contains(S("Der Flyer \"Alt\" konnte nicht umbenannt werden.")))
        << MsgTexts().join(S(" | ")).toStdString();
}

// The flyer window's "Hilfe" asks for the window's own topic, not for none.
TEST_F(FlyerTest, TheHelpButtonAsksTheFlyerWindowsOwnTopic)
{
    TfrmFlyer F(*Session);
    F.show();
    F.pgcFlyer->setCurrentWidget(F.tshDrucken);
    ASSERT_TRUE(F.btnHelp->isVisible());
    THelpServiceDouble Hilfe;
    SetHelpService(&Hilfe);
    QTest::mouseClick(F.btnHelp, Qt::LeftButton);
    SetHelpService(nullptr);
    EXPECT_EQ(Hilfe.Calls, QStringList{S("context: 96")});
}

TEST_F(FlyerTest, TheSettingsAreKeptAndThePagesPictured)
{
    {
        TfrmFlyer F(*Session);
        F.memWerbetext->setPlainText(S("Zähne\nfürs Leben"));
        F.chbLangform->setChecked(false);
        TCloseAction A = caHide;
        F.FormClose(A);
    }
    TIniFile Ini(IniFileName(2));
    EXPECT_EQ(Ini.ReadString(S("Flyer"), S("Text"), QString()), S("Zähne fürs Leben"));
    EXPECT_FALSE(Ini.ReadBool(S("Flyer"), S("Lang"), true));

    TfrmFlyer F(*Session);
    EXPECT_EQ(F.memWerbetext->toPlainText(), S("Zähne fürs Leben"));
    EXPECT_FALSE(F.chbLangform->isChecked());
    F.FormShow();
    F.edtFile->setText(S("Brückenflyer"));
    for (QWidget* Seite : {F.tshStandard, F.tshErzeugen, F.tshDrucken}) {
        F.pgcFlyer->setCurrentWidget(Seite);
        EXPECT_TRUE(F.grab().save(Ablage() + S("/frmFlyer_") + Seite->objectName() + S(".png")));
    }
}

}  // namespace

namespace {

class FlyerFormTest : public PlanScreenTest {};

// The plan screen's factory makes both windows of this folder: the flyer
// tab and the comparison no longer reach a stand-in.
TEST_F(FlyerFormTest, ThePlanScreenRegistersTheFlyerAndTheComparison)
{
    TfrmGzs& G = CreateForm();
    for (const char* Klasse : {"TfrmFlyer", "TfrmPlanVergleich"})
        EXPECT_TRUE(G.Sitzung->Dialoge.Registriert(QString::fromUtf8(Klasse))) << Klasse;
}

}  // namespace

namespace {

// A word-processor document goes to the office program of the site ini,
// started without a shell once per copy; a program that cannot start stops
// the copies and says so.
TEST_F(FlyerTest, AWordDocumentIsPrintedByTheOfficeProgramOncePerCopy)
{
    const QString Protokoll = Tree.Path(S("gedruckt.txt"));
    const QString Programm = Tree.Path(S("mein office/drucken"));
    QDir().mkpath(Tree.Path(S("mein office")));
    WriteFileBytes(Programm, ("#!/bin/sh\necho \"$2\" >> '" + Protokoll + "'\n").toUtf8());
    QFile::setPermissions(Programm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        TIniFile Ini(IniFileName(0));
        Ini.WriteString(S("Vorgaben"), S("OfficeDruck"), S("\"") + Programm + S("\" --leise"));
    }
    TfrmFlyer F(*Session);
    F.FormShow();
    Ordner(F, S("Prospekte"));
    ASSERT_EQ(F.AktuelleArt(), int(faText));
    DruckerDialogAusfuehren = [](TQVPrinterDialog& D) {
        D.SetCopies(2);
        return true;
    };
    F.btnFlyerPrintClick();
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(Protokoll).count('\n') == 2; }));
    EXPECT_EQ(ReadFileBytes(Protokoll), (Basis + S("Prospekte/Brief.doc\n")).repeated(2).toUtf8());

    {
        TIniFile Ini(IniFileName(0));
        Ini.WriteString(S("Vorgaben"), S("OfficeDruck"), Tree.Path(S("fehlt/drucken")));
    }
    ExpectQuestion(S("OK"), S("Das Druckprogramm \"") + Tree.Path(S("fehlt/drucken")) +
                                S("\" lässt sich nicht starten.\r\"Brief.doc\" wurde nicht gedruckt."));
    F.btnFlyerPrintClick();
}

// A document that cannot be shown while the window opens leaves only the
// own-flyer pages.
TEST_F(FlyerTest, AFailingViewFallsBackToTheOwnFlyerPages)
{
    WriteFileBytes(Basis + S("Bild/Aaa.jpg"), "kein Bild");
    TfrmFlyer F(*Session);
    F.FormShow();
    EXPECT_FALSE(F.pgcFlyer->isTabVisible(F.pgcFlyer->indexOf(F.tshStandard)));
    EXPECT_EQ(F.pgcFlyer->currentWidget(), F.tshErzeugen);
    EXPECT_EQ(F.size(), QSize(500, 320));
}

}  // namespace

namespace {

// The logo boxes: the laboratory's logo enables and ticks its box; the own
// logo box needs the practice's header graphic and is ticked by the header
// setting of the patient-information class.
TEST_F(FlyerTest, TheLogoBoxesFollowTheLaboratoryLogoAndThePracticeHeader)
{
    {
        TfrmFlyer F(*Session);
        EXPECT_FALSE(F.chbLaborLogo->isEnabled());
        EXPECT_FALSE(F.chbLaborLogo->isChecked());
        EXPECT_FALSE(F.chbEigenLogo->isEnabled());
    }
    QImage Logo(20, 10, QImage::Format_RGB888);
    Logo.fill(Qt::blue);
    const QString LaborNr = Session->tblBuchungLaborNr().AsString();
    LaborLogoSetzen(LaborNr, Logo);
    H->tblParam.Edit();
    static_cast<TBlobField&>(H->tblParam.FieldByName(S("Kopf"))).SetBytes(EncodeBmp(Logo, 24));
    H->tblParam.Post();
    for (bool KoFu : {false, true}) {
        SCOPED_TRACE(KoFu);
        Settings.KoFu[4] = KoFu;
        TfrmFlyer F(*Session);
        EXPECT_TRUE(F.chbLaborLogo->isEnabled());
        EXPECT_TRUE(F.chbLaborLogo->isChecked());
        EXPECT_TRUE(F.chbEigenLogo->isEnabled());
        EXPECT_EQ(F.chbEigenLogo->isChecked(), KoFu);

        // The flyer prints as the boxes stand when it is made, and finds the
        // booking's chart picture stored.
        F.FormShow();
        F.pgcFlyer->setCurrentWidget(F.tshErzeugen);
        if (KoFu)
            F.chbLaborLogo->click();
        F.edtFile->setText(KoFu ? S("Logos2") : S("Logos1"));
        Auftraege.clear();
        Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(S("GrafikVorhanden")).SetAsBoolean(false);
        Session->tblBuchung.Post();
        ExpectQuestion(S("No"), S("sollen die Daten jetzt exportiert werden?"));
        F.btnSaveClick();
        ASSERT_FALSE(Auftraege.empty());
        EXPECT_EQ(Auftraege[0].Formeln.at(2), KoFu ? S("LbLogo=False") : S("LbLogo=True"));
        EXPECT_EQ(Auftraege[0].Formeln.at(3), KoFu ? S("ZaLogo=True") : S("ZaLogo=False"));
        Session->tblBuchung.Refresh();
        EXPECT_TRUE(Session->tblBuchung.FieldByName(S("GrafikVorhanden")).AsBoolean());
    }
}

}  // namespace

namespace {

// "Flyer drucken" as the user does it: the button, then "Drucker wählen"
// with the printer and copies chosen and OK.
void DruckenAuf(TfrmFlyer& F, const QString& Drucker, int Kopien = 1)
{
    ImModalenFenster<TfrmDialog>([Drucker, Kopien](TfrmDialog& D) {
        D.cbxName->setCurrentIndex(D.cbxName->findText(Drucker));
        D.edtKopien->setText(QString::number(Kopien));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(F.btnFlyerPrint, Qt::LeftButton);
}

// The pages of a PDF file, drawn small, and whether a page holds a colour.
QList<QImage> Seiten(const QString& Pdf)
{
    return PdfSeitenBilder(Pdf, 20, 99);
}
bool Enthaelt(const QImage& Seite, const QColor& Farbe)
{
    for (int Y = 0; Y < Seite.height(); Y += 2)
        for (int X = 0; X < Seite.width(); X += 2) {
            const QColor C = Seite.pixelColor(X, Y);
            if (std::abs(C.red() - Farbe.red()) < 40 && std::abs(C.green() - Farbe.green()) < 40 &&
                std::abs(C.blue() - Farbe.blue()) < 40)
                return true;
        }
    return false;
}

bool Tinte(const QImage& Seite)
{
    for (int Y = 0; Y < Seite.height(); ++Y)
        for (int X = 0; X < Seite.width(); ++X)
            if (qGray(Seite.pixel(X, Y)) < 160)
                return true;
    return false;
}

}  // namespace

// "Flyer drucken" printed a picture only to a printer Qt knew, a PDF
// document and an HTML page not at all, and gave the PDF-file printer no
// file: nothing was printed, written or said. Every kind the window shows
// now prints, the PDF-file printer asks for its file as the report print
// does, and a print that cannot be made says why. A JPEG added keeps its name.
TEST_F(FlyerTest, EveryShownKindPrintsToThePdfFilePrinterAndAFailedPrintSaysWhy)
{
    SetPrinterListSource([] { return WithPdfFilePrinter(ThreePrinters()); });
    SetPrinterListProvider([] { return WithPdfFilePrinter(ThreePrinters()).Names(); });
    QStringList Gefragt;
    QString Ziel;
    SetPdfFileNameAsker([&](const QString& Vorschlag) {
        Gefragt << Vorschlag;
        return Ziel;
    });
    const QColor Rot(210, 30, 30), Gruen(30, 170, 60), Blau(30, 60, 200);
    QDir().mkpath(Tree.Path(S("quelle")));
    QImage Bild(120, 80, QImage::Format_RGB888);
    Bild.fill(Rot);
    ASSERT_TRUE(Bild.save(Tree.Path(S("quelle/bildflyer.jpg")), "JPEG"));
    {
        QPdfWriter Pdf(Basis + S("Prospekte/Info.pdf"));
        Pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter P(&Pdf);
        P.fillRect(QRect(0, 0, 4000, 4000), Gruen);
        Pdf.newPage();
        P.fillRect(QRect(0, 0, 4000, 4000), Blau);
    }

    TfrmFlyer F(*Session);
    F.show();
    TfrmFlyer::DateienTestAntwort = [&](const QString&) { return QStringList{Tree.Path(S("quelle/bildflyer.jpg"))}; };
    QTest::mouseClick(F.btnNeu, Qt::LeftButton);
    ASSERT_EQ(Eintraege(F.ListBox1), (QStringList{S("bildflyer.jpg"), S("Logo.HTML")}));
    EXPECT_TRUE(QFileInfo(Basis + S("Bild/bildflyer.jpg")).isFile());

    struct Fall {
        const char* Name;
        const char* Ordner;
        const char* Datei;
        int Kopien;
        QList<QColor> Farben;  // one per printed page; none: some ink
        int Seitenzahl;
    } const Faelle[] = {
        {"picture, two copies", "Bild", "bildflyer.jpg", 2, {Rot, Rot}, 2},
        {"PDF document", "Prospekte", "Info.pdf", 1, {Gruen, Blau}, 2},
        {"HTML page", "Bild", "Logo.HTML", 1, {}, 1},
    };
    for (const Fall& Fa : Faelle) {
        SCOPED_TRACE(Fa.Name);
        Ordner(F, S(Fa.Ordner));
        Waehlen(F, S(Fa.Datei));
        Gefragt.clear();
        Ziel = Tree.Path(S("gedruckt/") + S(Fa.Name) + S(".pdf"));
        QDir().mkpath(Tree.Path(S("gedruckt")));
        DruckenAuf(F, PdfFilePrinterName(), Fa.Kopien);
        EXPECT_EQ(Gefragt, QStringList{QFileInfo(S(Fa.Datei)).completeBaseName() + S(".pdf")});
        ExpectNothingAsked();
        const QList<QImage> Gedruckt = Seiten(Ziel);
        ASSERT_EQ(Gedruckt.size(), Fa.Seitenzahl) << Ziel.toStdString();
        for (int I = 0; I < Fa.Farben.size(); ++I)
            EXPECT_TRUE(Enthaelt(Gedruckt[I], Fa.Farben[I])) << "page " << I + 1;
        if (Fa.Farben.isEmpty()) {
            EXPECT_TRUE(Tinte(Gedruckt[0])) << "the page's text";
        }
    }

    // The file question cancelled: nothing written, nothing said.
    Ordner(F, S("Prospekte"));
    Waehlen(F, S("Info.pdf"));
    Ziel.clear();
    DruckenAuf(F, PdfFilePrinterName());
    ExpectNothingAsked();
    // A printer that is not there, a file that cannot be written: said, and why.
    Waehlen(F, S("Info.pdf"));
    ExpectQuestion(S("OK"), S("Der Drucker \"Laser\" ist nicht verfügbar.\r\"Info.pdf\" wurde nicht gedruckt."));
    DruckenAuf(F, S("Laser"));
    Ziel = Tree.Path(S("fehlt/ordner/x.pdf"));
    ExpectQuestion(S("OK"), S("kann nicht geschrieben werden.\r\"Info.pdf\" wurde nicht gedruckt."));
    DruckenAuf(F, PdfFilePrinterName());
    EXPECT_FALSE(QFileInfo::exists(Ziel));
    F.close();
    SetPdfFileNameAsker(nullptr);
}
