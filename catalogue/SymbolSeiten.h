#pragma once
// The pages "Symbole" and "Defekt-Symbole" of the catalogue editor: the
// top-view pictures of the current planning symbol tooth by tooth (or its jaw
// picture), its side and front pictures with the view, its two graphic
// references, and the defect groups with their pictures. Each page is a
// widget laid over its notebook page and goes with it.
#include "catalogue/SymbolBilder.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "patients/PatientControls.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QWidget>

#include <map>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class TDBGrid;
class TGZSAnsicht;
class TJXImage;
class TKatalogCheck;
class TSpeedButton;
class T_DBEdit;
class TfrmSymbole;

// The values of cbDrawAs in its list order.
const std::vector<std::pair<QString, int>>& DrawAsListe();

// A lookup over the symbols whose list opening and closing are events; the
// list may be narrowed while it is open. The close-up comes once the choice
// is written.
class TVerweisCombo : public TDBWertCombo {
public:
    explicit TVerweisCombo(QWidget* Parent = nullptr) : TDBWertCombo(Parent) { CloseUpNachWahl = true; }
    TMouseEvent OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* E) override;
};

class TSymbolSeite : public QWidget {
public:
    TSymbolSeite(TfrmSymbole& Form, QWidget* Blatt);
    ~TSymbolSeite() override;

    // ---- Controls.
    std::map<int, TJXImage*> imgZahn;  // imgZahn11 .. imgZahn48
    TJXImage *imgKiefer = nullptr, *imgSeite = nullptr;
    TGZSAnsicht* GZSAnsicht1 = nullptr;
    TSpeedButton *sbAnsichtLinks = nullptr, *sbFrontansicht = nullptr, *sbAnsichtRechts = nullptr;
    QLabel* stAktZahn = nullptr;
    T_DBEdit *edPlanung = nullptr, *edBeschreibung = nullptr, *edPrio = nullptr;
    TVerweisCombo *luDraufsicht = nullptr, *luLinkSymbol = nullptr;
    TDBWertCombo *cbDrawAs = nullptr, *luDefGru = nullptr;
    TKatalogCheck *chbLegende = nullptr, *chbPrimaerteil = nullptr;
    QMenu *puDraufsicht = nullptr, *puLinkSymbol = nullptr;
    QAction *miDraufsichtZurueck = nullptr, *miLinkSymbolZurueck = nullptr;
    TBildDialog od;
    // The side-view pictures, opened on first use.
    TTable tblSeiSym;

    // ---- Operations.
    // Algorithm of the reload: the top-view pictures of the current symbol.
    void DraufsichtLaden();
    void ZeigeSeitensymbol();
    void ZeigeAnsicht();
    // The frame's creation: the lookups filled; the pictures and the view
    // follow when the page is shown.
    void Erstellt();
    // Top view, side picture and view: what the frame runs on a symbol or page change.
    void Aktualisieren();

    // ---- Handlers (the image control is the sender).
    void imgZahn11Click(TJXImage* Sender);
    void imgZahn11DblClick(TJXImage* Sender);
    void imgZahn11MouseUp(TJXImage* Sender, TMouseButton Button, TShiftState Shift);
    void imgKieferDblClick();
    void imgSeiteDblClick();
    void sbAnsichtLinksClick();
    void sbFrontansichtClick();
    void sbAnsichtRechtsClick();
    void luDraufsichtDropDown();
    void luDraufsichtCloseUp();
    void luLinkSymbolDropDown();
    void luLinkSymbolCloseUp();
    void puDraufsichtPopup();
    void puLinkSymbolPopup();
    void miDraufsichtZurueckClick();
    void miLinkSymbolZurueckClick();
    void luDraufsichtMouseUp(TMouseButton Button, TShiftState Shift);
    void cbDrawAsChange();

    // Opens the chart graphics editor (Shift + Ctrl + left click on a tooth).
    // Tests run their steps in place of the modal loop.
    std::function<int(QWidget& Editor)> EditorSkript;

private:
    struct Verweis;
    void Bauen(QWidget* Blatt);
    void Verbinden();
    TTable& JumSym() const;
    int Feld(const QString& Name) const;
    int AktZahn() const;
    void SetzeAktZahn(int Zahn);
    QString AnsichtBuchstabe() const;
    void SymbolBearbeiten();
    void VerweisDropDown(Verweis& V);
    void VerweisCloseUp(Verweis& V);
    void VerweisZurueck(const QString& FeldName, const QString& AndererName);
    void GrafikEditorOeffnen();
    void VerweisListeFuellen(TVerweisCombo* Combo, const QString& FeldName, bool NurSelbst);
    // Activates the view once, at its first showing.
    void AnsichtAktivieren();
    void DraufsichtLesen(int Link, int Zahn, TBitmap& Bild);
    // The symbol whose top-view pictures the page shows.
    std::optional<int> GezeigteDraufsicht;

    TfrmSymbole& Form;
    bool AnsichtVersucht = false;
    TTable tblLinkSym;
    std::unique_ptr<Verweis> VDraufsicht, VLinkSymbol;
    std::unique_ptr<TDataLink> SymbolLink;
};

// New defect groups get the highest number plus one, with or without the
// page "Defekt-Symbole" built.
void DefektGruppenNummern(TfrmSymbole& Form);

// The note when a defect picture is taken while no defect group is stored.
extern const QString OhneDefektGruppe;

class TDefektSeite : public QWidget {
public:
    TDefektSeite(TfrmSymbole& Form, QWidget* Blatt);
    ~TDefektSeite() override;

    TDBGrid* wwDBGrid10 = nullptr;
    std::map<int, TJXImage*> imgDef;  // imgDef11 .. imgDef48
    TJXImage* imgDefSeite = nullptr;
    QLabel* stDefAktZahn = nullptr;
    TSpeedButton *sbDefLeft = nullptr, *sbDefFront = nullptr, *sbDefRight = nullptr;
    TBildDialog od;
    TDataSource dsDefGru;

    void ZeigeDefektSymbole();
    void ZeigeDefektSeitensymbol();

    void imgDef18Click(TJXImage* Sender);
    void imgDef18DblClick(TJXImage* Sender);
    void imgDef18MouseUp(TJXImage* Sender, TMouseButton Button, TShiftState Shift);
    void imgDefSeiteDblClick();

    // Tests run their steps in place of the defect editor's modal loop.
    std::function<int(QWidget& Editor)> EditorSkript;

private:
    int Gruppe() const;
    std::optional<int> GruppeFuerBilder();
    TfrmSymbole& Form;
};
