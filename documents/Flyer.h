#pragma once
// "Flyer bearbeiten": information leaflets for patients. The first page
// browses ready-made documents in the folders below the documents base
// folder (pictures, office documents, PDF and HTML pages); the second makes
// an own flyer of the current booking from "Flyer.rpt" and keeps it as a
// report with data; the third prints, renames and deletes the kept ones.
// The rules behind the lists, names and folders are in FlyerLogik.h.
#include "lib/jximports/controls/TForm.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextBrowser;
class QWidget;
class TDialogFabrik;
class TPlanSitzung;

class TfrmFlyer : public TForm {
public:
    explicit TfrmFlyer(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TfrmFlyer() override;

    void FormCreate();
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void pgcFlyerChange();
    void cmbTypChange();
    void ListBox1Click();
    void btnNeuClick();
    void btnScanClick();
    void btnFlyerDeleteClick();
    void btnFlyerPrintClick();
    void btnEditClick();
    void btnNeuerOrdnerClick();
    void btnDeleteOrdnerClick();
    void btnCloseClick();
    void btnSaveClick();
    void btnRenameClick();
    void btnDeleteClick();
    void MsgScrollBox1Resize();

    // The current document's full path (empty when none, test seam) and its kind.
    QString AktuelleDatei() const { return Datei; }
    int AktuelleArt() const;
    // The view showing the current document: "Bild", "Browser", "Hinweis" or ""
    // (test seam).
    QString AktiveAnsicht() const;
    // The picture the picture view shows (test seam).
    QImage AngezeigtesBild() const { return Bild; }
    // The own-flyer folder (test seam).
    QString EigenerOrdner() const { return FlyerOrdner; }

    // Tests answer the choice of files to add in place of the window.
    static std::function<QStringList(const QString& Filter)> DateienTestAntwort;
    // Tests receive the page of a printed picture in place of the printer.
    static std::function<void(const QSize& Seite, const QRect& Ziel, int Kopien)> BilddruckTest;

    QTabWidget* pgcFlyer;
    QWidget *tshStandard, *tshErzeugen, *tshDrucken;
    // "Standard Flyer bearbeiten"
    QComboBox* cmbTyp;
    QListWidget* ListBox1;
    QPushButton *btnNeu, *btnScan, *btnFlyerDelete, *btnFlyerPrint, *btnEdit, *btnNeuerOrdner, *btnDeleteOrdner;
    QScrollArea* MsgScrollBox1;
    QLabel* imgFlyer;
    QTextBrowser* WebBrowser1;
    QLabel* lblKeineVorschau;
    // "Eigene Flyer erzeugen"
    QLineEdit *edtUeberschrift, *edtFile;
    QPlainTextEdit* memWerbetext;
    QCheckBox *chbLaborLogo, *chbEigenLogo, *chbLangform;
    // "Eigene Flyer drucken"
    QListWidget* lbxFiles;
    QPushButton *btnRename, *btnDelete;
    // Buttons below the pages.
    QPushButton *btnSave, *btnClose, *btnHelp;

private:
    void OrdnerListeFuellen(const QString& Wahl);
    void DateiListeFuellen();
    void EigeneListeFuellen();
    void AnsichtenVerbergen();
    void DokumentZeigen();
    void AufEigeneFlyerWechseln();
    void Einstellungen(bool Schreiben);
    // Each gives why the document was not printed, empty when it was.
    QString AufDruckerDrucken(int Art, int Kopien, bool Seite);
    QString BildDrucken(int Kopien);
    QString OfficeDrucken(int Kopien);
    void KnoepfeSetzen();
    bool FlyerExportieren(const QString& Bericht, const QString& Selektion, const QStringList& Formeln,
                          const QString& Ziel);

    TPlanSitzung& Sitzung;
    QString Datei;
    QString Ordnername;
    QString FlyerOrdner;
    QString Ansicht;
    QImage Bild;
    bool Wechselt = false;
};

// Registers the flyer window with the plan session's dialog factory.
void FlyerRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner);
