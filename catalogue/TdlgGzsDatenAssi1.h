#pragma once
// The data-maintenance assistant: exports the catalogue or a price list of the
// current laboratory as a package to a disk or by mail, and imports a
// received package. A notebook wizard of nine pages; the package routines are
// TDatenpflege's.
#include "catalogue/Datenpflege.h"
#include "core/TExclusiveAccess.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TempTbl.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The file dialogs of the assistant (open: the file must exist); tests answer
// them. Nothing means cancelled.
struct TPflegeDateiAnfrage {
    bool Speichern = false;
    QString Titel;
    QString Pfad;
};
using TPflegeDateiDialog = std::function<std::optional<QString>(const TPflegeDateiAnfrage&)>;
// test seam: tests answer the file dialog in place of the user.
void SetPflegeDateiDialog(TPflegeDateiDialog Dialog);

// The mounted removable medium proposed for packages: the first folder under
// /media/<user>/ or /run/media/<user>/; empty when none.
QString FirstRemovableMedium();

class TdlgGzsDatenAssi1 : public TForm, public TDatenpflege {
public:
    explicit TdlgGzsDatenAssi1(QWidget* Owner = nullptr);
    ~TdlgGzsDatenAssi1() override;

    // ---- The request the host copies in before showing. ImportWithoutAsking
    // marks a received package (the run asks for the laboratory).
    bool ImportWithoutAsking = false;
    QString Labor;
    QString LaborMail;
    QString PackageFile;

    // ---- Pages and controls.
    enum { pgWillkommen, pgExportWas, pgExportEur, pgExportWie, pgExportWen, pgImportWie, pgImportWas, pgImportEur,
           pgFertigstellen };
    QStackedWidget* Notebook;
    QLabel *lblWillkommen1, *lblWillkommen2, *lblWillkommen3;
    QRadioButton *rbExport, *rbImport;
    QRadioButton *rbBasis, *rbStandard, *rbPreis;
    QCheckBox *cbVezIrudu, *cbPraxis;
    QListWidget *lbArt, *lbListe, *lbPreis;
    QCheckBox* cbOhnePreise;
    QRadioButton *rbDatentraeger, *rbEMail;
    QLineEdit* edExportPfad;
    QPushButton* btnExportSuchen;
    QLabel* lblKeineBasis;
    QRadioButton *rbDatei, *rbMailLesen;
    QLineEdit* edImportPfad;
    QPushButton* btnImportSuchen;
    QLineEdit *edInhalt, *edBetreff;
    QPlainTextEdit* memSender;
    QListWidget *lbZielListe, *lbZielPreis;
    QPlainTextEdit* memVorgang;
    QLabel* lblFortschritt;
    QProgressBar* pbFortschritt;
    QPushButton *btnZurueck, *btnWeiter, *btnAbbrechen;

    TTempTable tAD1;

    int PageIndex() const;
    void btnWeiterClick();
    void btnZurueckClick();
    void btnAbbrechenClick();
    void btnExportSuchenClick();
    void btnImportSuchenClick();
    void ArtGeklickt();
    void cbOhnePreiseClick();

    void ProgressStart(const QString& Text, int Maximum);
    void ProgressStep(int Position = -1);
    void ProgressEnd();
    // Leaves the page just entered in the direction of travel.
    bool SkipPage(bool Condition);
    QString ShowSummary() const;
    void RunExport();
    void RunImport();

    // The proposed folders (with the default file name appended).
    QString ImportVorschlag, ExportVorschlag;
    // The mail picker; tests replace it. Returns the chosen package's path.
    std::function<std::optional<QString>()> MailAuswahl;
    // The exclusive access of the last page (no retry), held through the run
    // in Guard; tests replace it.
    std::function<bool()> ExklusivPruefen;
    TExclusiveAccess Guard;
    // "now" of the run.
    std::function<TDateTime()> Heute;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;

private:
    void SetPage(int Page);
    void PageChanged(int Page);
    void SetRecipient();
    bool Exporting() const;
    QString ChosenImportPath() const;
    // The address search over the laboratories (address kind 19).
    bool LaborAuswaehlen(QString& Nummer, QString& Mail);

    bool MovingBack = false, MovingForward = false;
    bool Closed = false;
    QString MailPfad;
    QString ImportPfad;  // the file shown (in upper case) on page 5
};

// The mail picker over the station's received mails whose attachment is a
// package.
struct TPflegeMail {
    TDateTime Datum = 0;
    QString Von, Betreff, FileName;
};
// The rows of the picker: the station's mails of the folder "Posteingang"
// with their ".dpj" attachments, in the mail table's order.
std::vector<TPflegeMail> PflegeMails(const QString& StationId);

class TdlgGzsDatenAssi2 : public TForm {
public:
    explicit TdlgGzsDatenAssi2(QWidget* Owner = nullptr);
    std::vector<TPflegeMail> Mails;
    QListWidget* grdMails;
    QPushButton *btnUebernehmen, *btnAbbrechen;
    // The chosen package's full path, set when closed with 1.
    QString Pfad;
    void grdMailsDblClick();
    void btnUebernehmenClick();
};
