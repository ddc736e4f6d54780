#pragma once
// "Laborleistungen an DS-WIN-PLUS exportieren" / "... von DS-WIN-PLUS
// importieren": laboratory services between the service file and the
// practice system's fee schedules (DsWinLeistungen.h). The caller fixes the
// direction before showing it.
#include "catalogue/DsWinLeistungen.h"
#include "lib/jximports/controls/LaufSperre.h"
#include "lib/jximports/controls/TForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TdlgDsExport : public TForm {
public:
    // Editor: the open service editor, or nullptr.
    explicit TdlgDsExport(TDsExportEditor* Editor, QWidget* Owner = nullptr);

    // Export (default) or import; set before the dialog is shown.
    bool Import = false;
    // Appended to the caption by the caller.
    QString CaptionZusatz;

    QCheckBox *chbBEL1 = nullptr, *chbBEL2 = nullptr, *chbBEB90 = nullptr, *chbBEB97 = nullptr;
    QCheckBox *cbp11 = nullptr, *cbp12 = nullptr, *cbp13 = nullptr, *cbp14 = nullptr;
    QCheckBox *cbp21 = nullptr, *cbp22 = nullptr, *cbp23 = nullptr, *cbp24 = nullptr;
    QCheckBox *cbp31 = nullptr, *cbp32 = nullptr, *cbp33 = nullptr, *cbp34 = nullptr;
    QCheckBox *cbp41 = nullptr, *cbp42 = nullptr, *cbp43 = nullptr, *cbp44 = nullptr;
    QComboBox* cbListe = nullptr;
    QLabel* lblArtikel = nullptr;
    QProgressBar* pb1 = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // The services handled by the last run.
    int Anzahl = 0;

    // The group and price boxes as they stand.
    TDsAuswahl Auswahl() const;
    void CheckBoxClick();
    void cbListeChange();
    void btnOKClick();
    void Exportieren();
    void Importieren();
    // Sets the caption by direction; called when the dialog is shown.
    void FormShow() override;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    // While a run walks the services the window stays, whichever way it is left.
    void FormCloseQuery(bool& CanClose) override;

private:
    QCheckBox* Gruppe(int Schema) const;
    QCheckBox* Preis(int Schema, int Spalte) const;
    TDsMelder Melder();

    TDsExportEditor* Editor;
    QCheckBox* Preise[DsSchemaAnzahl][4] = {};
    TLaufSperre Sperre;
};

// What the service editor's "DS-WIN->Export..." / "DS-WIN<-Import..." and the
// material master's "DS-WIN->Export..." call: the dialog in the direction,
// shown modally and freed.
// The warning after an import in which rows could not be written: how many,
// and the first of them by number and name.
QString DsImportFehler(const QStringList& Fehler);

void DsExportZeigen(QWidget* Owner, TDsExportEditor* Editor, bool Import, const QString& CaptionZusatz = QString());
