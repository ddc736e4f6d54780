#pragma once
// "Positions-Jumbo-Liste": prints every jumbo line that uses one article
// under one cost bearer within a range of groups, on the laboratory's or the
// practice's side of the catalogue.
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TTable.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDialogFabrik;

// The choices of the last run; they outlive the dialog.
struct TPosListeZustand {
    int ListenIndex = 0;
    int GruppeVon = 0, GruppeBis = 0;
    QString ReportDatei;
    QString Auswahl;
};
TPosListeZustand& PosListeZustand();

class TdlgPosListe : public TForm {
public:
    // Dialoge: where the article search is made; without one the dialog makes its own.
    explicit TdlgPosListe(QWidget* Owner = nullptr, TDialogFabrik* Dialoge = nullptr);
    ~TdlgPosListe() override;

    void cbPraxisChange();
    void cbArtikelTypChange();
    void cbListeChange();
    void btnNummerClick();
    // Leaving "Artikel-Nummer": false (and the message shown) when the list lacks it.
    bool edNummerExit();
    void GruppeGewaehlt();
    void KostentraegerGewaehlt();
    void btnOKClick();

    QComboBox* cbPraxis;
    QComboBox* cbVonGruppe;
    QComboBox* cbBisGruppe;
    QComboBox* cbArtikelTyp;
    QComboBox* cbListe;
    QLineEdit* edNummer;
    QPushButton* btnNummer;
    QComboBox* edKoTr;
    QCheckBox* chbVorschau;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHilfe;

    TTable tblGruppe;
    TTable tblArtikel;
    TTable tblKoTr;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    bool Praxis() const;
    void KostentraegerFuellen();
    void Drucken();
    std::unique_ptr<TDialogFabrik> EigeneFabrik;
    TDialogFabrik* Fabrik;
};
