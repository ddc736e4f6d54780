#pragma once
// The price-group dialogs: "Preise ändern" over the laboratory's service and
// material file and its practice twin "Punkte ändern". Both pick a list, a
// range of numbers, a source and a target group, a percentage and a rounding
// step; the run itself is PreiseAendern (ArtikelPreise.h).
#include "lib/jximports/controls/LaufSperre.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TTable.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TW95Meter;

class TArtikelPreisDialog : public TForm {
public:
    ~TArtikelPreisDialog() override;

    QComboBox* cbListe = nullptr;
    QComboBox* cbNummerVon = nullptr;
    QComboBox* cbNummerBis = nullptr;
    QComboBox* cbPreisVon = nullptr;
    QComboBox* cbPreisAuf = nullptr;
    QLineEdit* edAenderung = nullptr;
    QComboBox* cbRundung = nullptr;
    QLabel* lblArtikel = nullptr;
    TW95Meter* Meter = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    TTable tblArtikel;

    // The list chosen (the table's Liste value).
    int Liste() const;
    // The chosen list holds at least one article.
    bool ListeHatArtikel();
    // The number range preset: the first and the last number of the list
    // (of the chosen article kind in the laboratory dialog).
    void NummernVorbelegen();
    void cbListeChange();
    // Leaving the percentage field: the text rewritten with two decimals; a
    // text that is no number beeps, says so and keeps the focus. False in that case.
    bool edAenderungExit();
    // "OK" (and F4).
    void btnOKClick();

protected:
    TArtikelPreisDialog(QWidget* Owner, const QString& Caption, const QString& Database, const QString& Table,
                        const QString& Gruppe);
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    // While a run walks the rows the window stays, whichever way it is left.
    void FormCloseQuery(bool& CanClose) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Whether the run changes the row.
    virtual bool ZeilePasst(const TDataSet& Zeile) const = 0;
    // The question before the run; true goes on.
    virtual bool Bestaetigen() = 0;
    // After the run: true closes the dialog.
    virtual bool Abschliessen() = 0;
    // The kind filter while the range is preset and the look-ups are open.
    virtual bool FilterVorbelegen() const { return false; }
    // Whether the look-ups list the numbers of the list.
    virtual bool NummernListen() const { return true; }

    QWidget* Rahmen = nullptr;

private:
    TLaufSperre Sperre;
    void Fortschritt(const QString& Artikel);
};

class TdlgArtikelPreise : public TArtikelPreisDialog {
public:
    explicit TdlgArtikelPreise(QWidget* Owner = nullptr);
    QComboBox* cbArtikelTyp = nullptr;
    void cbArtikelTypChange();

protected:
    bool ZeilePasst(const TDataSet& Zeile) const override;
    bool Bestaetigen() override;
    bool Abschliessen() override;
    bool FilterVorbelegen() const override { return true; }
};

class TdlgZaArtikelPreise : public TArtikelPreisDialog {
public:
    explicit TdlgZaArtikelPreise(QWidget* Owner = nullptr);
    QCheckBox* chbLeistungen = nullptr;
    QCheckBox* chbMaterial = nullptr;

protected:
    bool ZeilePasst(const TDataSet& Zeile) const override;
    bool Bestaetigen() override;
    bool Abschliessen() override;
    bool NummernListen() const override { return false; }
};

extern TdlgArtikelPreise* dlgArtikelPreise;
extern TdlgZaArtikelPreise* dlgZaArtikelPreise;

// The openers: create, help context 7 (laboratory: the laboratory suffix in
// the caption), show modally, release.
void ArtikelPreiseZeigen(QWidget* Owner);
void ZaArtikelPreiseZeigen(QWidget* Owner);
