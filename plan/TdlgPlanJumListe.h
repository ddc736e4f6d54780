#pragma once
// "Planungsjumbo-Liste": prints the jumbos of a range of groups, or of a
// range of symbols within one group, with their lines, for one side of the
// catalogue, optionally only the statutory or the additional-cost lines, and
// only the line categories ticked.
#include "lib/jximports/controls/TForm.h"
#include "plan/KatalogListen.h"
#include "platform/engine/TTable.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The choices of the last run; they outlive the dialog.
struct TPlanJumListeZustand {
    int ListeNr = 0;
    int GruppeVon = 0, GruppeBis = 0;
    int SymbolVon = 0, SymbolBis = 0;
    QString ReportDatei;
    QString Auswahl;
};
TPlanJumListeZustand& PlanJumListeZustand();

class TdlgPlanJumListe : public TForm {
public:
    explicit TdlgPlanJumListe(QWidget* Owner = nullptr);
    ~TdlgPlanJumListe() override;

    // List 0 shows the dialog modally and gives its result; any other list
    // says it does not exist and gives 1.
    int Execute(int Liste);
    void cbPraxisChange();
    // Closing up a group or symbol combo.
    void GruppeGewaehlt();
    void SymbolGewaehlt();
    void OKBtnClick();

    QComboBox* cbPraxis;
    QComboBox* cbVonGruppe;
    QComboBox* cbBisGruppe;
    QLabel* lblVonJumbo;
    QLabel* lblBisJumbo;
    QComboBox* cbVonJumbo;
    QComboBox* cbBisJumbo;
    QCheckBox* chbObligat;
    QCheckBox* chbAest;
    QCheckBox* chbFun;
    QCheckBox* chbWahl;
    QCheckBox* chbAusblend;
    QCheckBox* chbKA;
    QCheckBox* chbNichtAbd;
    QCheckBox* chbPatBeleg;
    QCheckBox* chbNurAbd;
    QCheckBox* chbNurAbdGru;
    QCheckBox* chbNichtAbdGru;
    QCheckBox* chbNurAbdGes;
    QCheckBox* chbNichtAbdGes;
    QCheckBox* chbSeitenweise;
    QCheckBox* chbVorschau;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    TTable tblGruppe;
    TTable tblSymbol;

protected:
    void FormShow() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    QList<TKategorieBox> Boxen() const;
    void GruppenFuellen();
    void SymboleFuellen();
    void Drucken();
    std::vector<std::pair<QCheckBox*, int>> Kategorien;
};
