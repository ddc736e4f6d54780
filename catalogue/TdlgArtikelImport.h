#pragma once
// "Leistung/Material importieren" for the laboratory catalogue and its twin
// "Leistungen importieren" for the practice catalogue: services and materials
// read from or written to a dBase interchange file (ArtikelAustausch.h).
//
// The dialog is closed (no file; mode choice enabled, parameters hidden,
// "Starten (F4)" disabled) or open (file and catalogue open, mode fixed).
// Without a window a caller sets the controls and clicks btnImport, btnOpen,
// btnOK and btnOpen in that order; the silent flag keeps every box away.
#include "catalogue/ArtikelAustausch.h"
#include "lib/jximports/controls/LaufSperre.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TDBF;
class TDBGrid;

class TArtikelAustauschDialog : public TForm {
public:
    ~TArtikelAustauschDialog() override;

    QComboBox* cbAuswahl = nullptr;
    QLabel* lblPfad = nullptr;
    QLineEdit* edPfad = nullptr;
    QPushButton *btnPfad = nullptr, *btnImport = nullptr, *btnOpen = nullptr;
    QWidget* gbParameter = nullptr;
    QComboBox *cbListe = nullptr, *cbPreisVon = nullptr, *cbPreisAuf = nullptr;
    QComboBox *cbNummerVon = nullptr, *cbNummerBis = nullptr, *cbArtikelTyp = nullptr;
    QLabel* lblArtikelTyp = nullptr;
    QCheckBox *chbNeuanlage = nullptr, *chbPreis = nullptr, *chbBezeichnung = nullptr, *chbLangtext = nullptr,
              *chbABteilung = nullptr, *chbZeitwert = nullptr, *chbErloeskonto = nullptr, *chbMaxMenge = nullptr,
              *chbVerweise = nullptr, *chbEinproben = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *tshAuswahl = nullptr, *tshBearbeiten = nullptr;
    TDBGrid* grdDatei = nullptr;
    QPushButton *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* Meter = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    TTable tblArtikel;
    TDataSource dsDatei;

    // Set by "Abbruch"; cleared only when the dialog is created.
    bool Abbruch = false;
    // The laboratory's name the caller adds to the caption, kept when the
    // caption changes with the mode.
    QString TitelZusatz;

    void OpenInterchangeFile();
    void TransferArticles();
    void edPfadButtonClick();
    void btnImportClick();
    void cbAuswahlChange();
    void cbListeChange();
    void cbPreisVonChange();
    void PageControl1Change();
    void btnCancelClick();
    void BitBtn2Click();
    void BitBtn3Click();

    bool DateiOffen() const { return Offen; }
    bool ExportModus() const;
    // The transfer the controls describe.
    TAustauschAuftrag Auftrag() const;

protected:
    TArtikelAustauschDialog(TKatalogArt Art, QWidget* Owner);
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void Vorbereiten(const QString& StandardDatei, const QString& Pfad);
    virtual void Status(const QString& Text);
    virtual TAustauschMelder Melder();
    // The end of a walk that ran through: message or question, then close.
    virtual void Abschliessen(bool Export) = 0;
    virtual QString StandardPfad() const = 0;
    virtual void PfadGewaehlt(const QString& Pfad) = 0;
    // The page "Datei bearbeiten" over the written file, with its own buttons.
    void BearbeitenZeigen(const QString& Pfad);
    // As wide as the caption and the whole path need, within the screen.
    void BreiteAnpassen();
    void FormShow() override;

    const TKatalogArt Art;

private:
    void Aufbauen();
    bool DateiOeffnen();
    void DateiSchliessen();
    void ParameterZeigen(bool Zeigen);
    void NummernAusDatei();
    void FilterAufBereich(bool An);
    // The walk of "Starten (F4)" over the open file.
    void Uebertragen(const TAustauschAuftrag& A, bool Export);

    std::unique_ptr<TDBF> Datei;
    bool Offen = false;
    TLaufSperre Sperre;
    // "Datei bearbeiten" works on a copy beside the written file, which takes
    // the file's place only on "Speichern".
    QString BearbeitungsZiel, BearbeitungsKopie;
    bool KopieGeaendert = false;
    void FormCloseQuery(bool& CanClose) override;
    // "Abbruch" of the page, Esc and the close box: edits of the file are
    // asked for. mrOk stored, mrCancel dropped, mrNone stays.
    int BearbeitungVerlassen();
    // False: the file stays as it was and the copy is kept for the user.
    bool BearbeitungSpeichern();
    void BearbeitungVerwerfen();
};

class TdlgArtikelImport : public TArtikelAustauschDialog {
public:
    explicit TdlgArtikelImport(QWidget* Owner = nullptr);

    // No closing box, no beep.
    bool Silent = false;
    // Sender, value, and whether the value is the total.
    std::function<void(QObject* Sender, int Wert, bool Gesamt)> OnProgress;

    // Shows the dialog modally; true when it ended with OK.
    bool Execute();

protected:
    TAustauschMelder Melder() override;
    void Abschliessen(bool Export) override;
    QString StandardPfad() const override;
    void PfadGewaehlt(const QString& Pfad) override;
};

class TdlgZaLeiImport : public TArtikelAustauschDialog {
public:
    explicit TdlgZaLeiImport(QWidget* Owner = nullptr);

    void Execute();

protected:
    void FormClose(TCloseAction& Action) override;
    void Abschliessen(bool Export) override;
    QString StandardPfad() const override;
    void PfadGewaehlt(const QString& Pfad) override;

private:
    QString GewaehlterPfad;
};

// The laboratory dialog while it exists.
extern TdlgArtikelImport* dlgArtikelImport;

// What the service editor's "Import/Export..." and the material master call:
// the laboratory dialog shown modally and freed; true when it ended with OK.
bool ArtikelImportZeigen(QWidget* Owner);
// What the practice service editor calls.
void ZaLeiImportZeigen(QWidget* Owner);
