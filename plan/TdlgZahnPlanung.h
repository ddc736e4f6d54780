#pragma once
// "Planung": the plan records of the plan screen's booking and level that the
// caller's filter shows, with the service lines of the record under the
// cursor for the laboratory and the practice. The user ticks optional lines
// (choice, function, aesthetics) on or off, one, all or none at a time and,
// for choice lines, for every tooth; switches a record's function and
// aesthetics flags; and deletes records (Ctrl+Del). A details panel explains
// the counting rules of the current line.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TDBGridModel.h"
#include "plan/PlanSitzung.h"
#include "plan/PlanVerknuepft.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QList>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TDBGrid;

class TdlgZahnPlanung : public TForm {
public:
    explicit TdlgZahnPlanung(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgZahnPlanung() override;

    // Shows the dialog modally; true when a plan record was deleted meanwhile.
    bool Execute();
    bool Geaendert = false;

    // A line list of the current record holds a line of a kind asked for.
    bool AuswahlVorhanden(const TZusatzArten& Arten);
    // Re-filters the line lists for the current record (and its flags).
    void dsPlanungDataChange(const TField* Field);
    void wwDBGrid1FieldChanged(TField* Field);
    // Ctrl+Del in the plan grid: after the grid's question the record goes,
    // with its chosen optional lines, as every deletion of a plan record.
    void PlanungLoeschen();
    // A mouse release on an optional list: ticks or unticks its current line.
    void grdWahlMouseUp(TMouseButton Button);
    void grdFunMouseUp(TMouseButton Button);
    void grdAestMouseUp(TMouseButton Button);
    void grdZaWahlMouseUp(TMouseButton Button);
    void grdZaFunMouseUp(TMouseButton Button);
    void btnWahlPosClick();
    void btnFunktionClick();
    void btnAestClick();
    void btnZaWahlPosClick();
    void btnZaFunktionClick();
    void btnKeineWahlClick();
    void btnKeineFunktionClick();
    void btnKeineAestClick();
    void btnZaKeineWahlClick();
    void btnZaKeinFunktionClick();
    void SpeedButton1Click();
    void btnBelegClick();
    // The details memo for the current line of a list (0 obligatory, 1
    // aesthetics, 2 function, 3 choice; Praxis: of the practice lists).
    void DetailsZeigen(TTable& Zeilen, int Art);

    TTable tblPlanung, tblJumZeil, tblWahl, tblFun, tblAest, tblTmpJumZeil, tblZaJumZeil, tblZaWahl, tblZaFun,
        tblTmpZaJumZeil, tblPlanWahl, tblZaPlanWahl, tblJumSym, tblJumbo, tblAbrInfo, tblSuchGruppe;
    TDataSource dsPlanung, dsJumZeil, dsWahl, dsFun, dsAest, dsTmpJumZeil, dsZaJumZeil, dsZaWahl, dsZaFun,
        dsTmpZaJumZeil, dsJumSym;

    TDBGrid *wwDBGrid1 = nullptr, *wwDBGrid2 = nullptr, *grdWahl = nullptr, *grdFun = nullptr, *grdAest = nullptr,
            *wwDBGrid3 = nullptr, *grdZaWahl = nullptr, *grdZaFun = nullptr;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QPushButton *btnWahlPos, *btnKeineWahl, *btnFunktion, *btnKeineFunktion, *btnAest, *btnKeineAest, *btnZaWahlPos,
        *btnZaKeineWahl, *btnZaFunktion, *btnZaKeinFunktion;
    QCheckBox* chbWahlpos = nullptr;
    QPushButton *btnBeleg, *SpeedButton1, *btnHilfe;
    QWidget* Panel1 = nullptr;
    QCheckBox* JumboZahn[32] = {};
    QCheckBox* LeistungZahn[32] = {};
    QLabel* SymPlan = nullptr;
    QLabel* Bezeichnung = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // Help context by the caption; height, details panel and take-over button.
    void FormShow() override;
    void FormActivate() override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TabellenAnlegen();
    void GitterAnlegen();
    void Anordnen();
    void Umfiltern();
    void LinieAnklicken(TTable& Zeilen, TTable& Wahl, bool Wahlliste, TMouseButton Button);
    void AlleSetzen(TTable& Zeilen, TTable& Wahl, bool Wahlliste, bool An);
    // The chosen row of the current record and line on a tooth: written when
    // An and missing, deleted when not An and present; true when it changed.
    bool WahlSetzen(TTable& Wahl, const TTable& Zeilen, int Zahn, bool An);
    void ArtEntfernen(int Art);
    // The kinds of options (1 aesthetic, 2 functional) unticked in the record
    // being edited: their chosen rows go when the record is posted, and stay
    // when its edit is dropped ("Nein", Esc, the close box).
    QList<int> ArtenAbgewaehlt;
    bool Verborgen(const TDataSet& Zeile, bool Praxis) const;
    void ZeilenCalcFields(TDataSet& DataSet, bool Praxis, bool Wahl, TTable* Gewaehlt);
    void PlanungCalcFields(TDataSet& DataSet);
    bool PlanFlag(const char* Feld) const;
    void AnzeigeLeistungZaehne();

    TPlanSitzung& Sitzung;
};

// The dialog as the plan session's factory hands it out: the caller's
// preparation, the question of the optional positions, and the modal run,
// whose result is mrOk when a plan record was deleted.
class TZahnPlanungFenster : public TZahnPlanungDialog, public TZusatzAuswahl {
public:
    explicit TZahnPlanungFenster(std::unique_ptr<TdlgZahnPlanung> Form) : Dialog(std::move(Form)) {}
    void Vorbereiten(const TZahnPlanungVorgaben& Vorgaben) override;
    void FilterAus() override;
    int LetztesErgebnis() const override;
    bool AuswahlVorhanden(const TZusatzArten& Arten) override { return Dialog->AuswahlVorhanden(Arten); }
    int ShowModal() override;
    QWidget* Widget() override;
    std::unique_ptr<TdlgZahnPlanung> Dialog;
};

// Registers "TdlgZahnPlanung" with the session's dialog factory.
void ZahnPlanungRegistrieren(TPlanSitzung& Sitzung, QWidget* Owner);
