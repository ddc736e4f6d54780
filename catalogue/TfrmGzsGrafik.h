#pragma once
// The chart graphics editors: one tooth's top-view picture beside the
// default chart drawn with it. The picture can be shifted, cropped,
// mirrored, laid over the healthy or missing tooth, combined with another
// symbol's picture and edited in the desktop's picture program; the tooth's
// rectangle of the chart layout can be changed and written. TfrmGzsGrafik
// works on the planning symbols, TfrmGzsGrafikDef on the defect groups.
#include "catalogue/SymbolBilder.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <map>

class QLabel;
class QScrollBar;
class QSpinBox;
class QTimer;
class TDBBild;
class TDBGrid;
class TJXImage;
class TSpeedButton;
class TZahnschemaPhoto;
class TfrmSymbole;

// The layout rectangle as the layout edits show it.
struct TLayoutWerte {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// The label of the layout values: "MG-Rect.:", "Q<digit>-Offsets:" or "Zahn-Rect.:".
QString LayoutText(int DrawAs, int Zahn, const TLayoutWerte& R);
// Whether the chart stands scrolled to its top for this tooth (upper jaw).
bool ChartOben(int Zahn);
// The tooth whose button the editor presses for the current tooth: the
// tooth itself for 11..18, minus 10 for 21..28, none (0) in the lower jaw.
int ZahnKnopf(int Zahn);
// The mirror tooth of the same jaw: 11..18 and 31..38 plus 10, 21..28 and 41..48 minus 10.
int SpiegelNachbar(int Zahn);
// The start tooth of the jaw picture of all teeth: 11 for the upper jaw, 41 for the lower.
int KieferStartZahn(int Zahn);
// Whether two pictures show the same pixels (two empty ones count as equal).
bool GleichesBild(const TBitmap& A, const TBitmap& B);
// Asked before a picture shown but not stored is given up.
extern const QString GrafikNichtGespeichert;
extern const QString LayoutNichtGespeichert;

class TfrmGzsGrafik : public TForm {
public:
    // Opens on the catalogue editor's current symbol and tooth (the defect
    // editor: its current defect group and defect tooth).
    explicit TfrmGzsGrafik(TfrmSymbole& Owner, bool Defekt = false);
    ~TfrmGzsGrafik() override;

    // The opener's steps before the show: plain drawing, active, initialised.
    void Vorbereiten();

    const bool Defekt;

    // ---- Controls.
    TJXImage* imgZahn = nullptr;
    TZahnschemaPhoto* zsp = nullptr;
    QScrollBar *sbh = nullptr, *sbv = nullptr, *sbh1 = nullptr, *sbv1 = nullptr;
    QLabel *lblx = nullptr, *lbly = nullptr, *lblx1 = nullptr, *lbly1 = nullptr;
    QSpinBox *sbWidth = nullptr, *sbHeight = nullptr;
    QLabel *lblBreite = nullptr, *lblHoehe = nullptr;
    QSpinBox *spTop = nullptr, *spLeft = nullptr, *spWidth = nullptr, *spHeight = nullptr;
    QLabel *lblWerte = nullptr, *lblTop = nullptr, *lblLeft = nullptr, *lblWidth = nullptr, *lblHeight = nullptr;
    QLabel *lblDrawAs = nullptr, *lblZsp = nullptr, *lblOK = nullptr, *lblUK = nullptr;
    TSpeedButton *sbSave1 = nullptr, *sbSpiegeln = nullptr, *sbSave = nullptr, *SpeedButton1 = nullptr,
                 *btnBearbeiten = nullptr, *sbFehlend = nullptr, *btnGesund = nullptr, *btnJS = nullptr,
                 *btnJS1 = nullptr, *sbUndo = nullptr, *SpeedButton2 = nullptr;
    std::map<int, TSpeedButton*> ZahnKnoepfe;  // z18..z11, z48..z41
    TDBGrid *wwDBGrid2 = nullptr, *wwDBGrid1 = nullptr;
    TDBBild* DBImage1 = nullptr;
    TTable tblGruppe, tblJumSym;
    TDataSource dsGruppe, dsJumSym;
    TBildDialog od;

    // ---- State.
    TBitmap Quelle, Arbeit, Sicherung;
    bool Sperre = false;
    TLayoutWerte Layout;
    // The layout values the file holds, of each tooth (by DrawAs and tooth)
    // whose values were changed since the file was last written.
    std::map<std::pair<int, int>, TLayoutWerte> LayoutVorher;
    // Where the chart was last scrolled: true to the top.
    bool ChartAmAnfang = true;
    // The current tooth's picture as the catalogue holds it, shown side.
    TBitmap Gesichert;
    // Whether imgZahn shows something else than the catalogue holds.
    bool Ungespeichert() const;

    // ---- Handlers.
    void sbhChange();
    void sbWidthChange();
    void spTopChange();
    void sbSave1Click();
    void sbSpiegelnClick();
    void imgZahnDblClick();
    void sbSaveClick();
    void SpeedButton1Click();
    void btnBearbeitenClick();
    void sbFehlendClick();
    void btnGesundClick();
    void btnJSClick();
    void btnJS1Click();
    void sbv1Change();
    void sbUndoClick();
    void SpeedButton2Click();
    void z18Click(int Zahn);

    // The pause before "Geänderte Grafik übernehmen ?" (tests set 0).
    static int BearbeitenPauseMs;
    // The question is asked when the pause ends; true while it is pending;
    // test seam.
    bool FrageOffen() const;

    int AktZahn() const;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;

private:
    void FormCreate();
    void Bauen();
    void Verbinden();
    TTable& BildTabelle() const;
    int BildSchluessel() const;  // LinkDraufsicht, or the defect group's Counter
    void GespeichertesBild(int Speicher, TBitmap& Bild) const;
    void BildGespeichert(int Speicher);
    int DrawAs() const;
    int SymbolFeld(const QString& Name) const;
    QString Planung() const;
    void ZeigeBild(const TBitmap& Bild);
    void GroesseZeigen();
    void ChartScrollen(bool Oben);
    void SymbolZeichnen();
    TLayoutWerte LayoutLesen() const;
    TLayoutWerte LayoutLesen(int Art, int Zahn) const;
    void LayoutSchreiben(const TLayoutWerte& R);
    void LayoutSetzen(int Art, int Zahn, const TLayoutWerte& W);
    void ZeileFindenOderAnlegen();
    void Unterlegen(int Basis);
    void MitSymbol(bool Ueberlagern);
    bool InDateiSpeichern(QString& Datei);
    void NachBearbeitenFragen();
    // Before the shown picture is given up: Ja stores it, Nein drops it,
    // Abbrechen (false) stays. True without a question when nothing is unstored.
    bool GrafikAbfragen();
    // The same for layout values typed into the layout edits and not yet
    // written to the layout file: Nein gives the chart its stored values back.
    bool LayoutAbfragen();

    TfrmSymbole& Owner;
    QTimer* Pause = nullptr;
    QString BearbeiteteDatei;
};

// The defect groups' editor: the planning editor without tooth buttons,
// grids, overlays, undo, healthy underlay, jaw picture and layout edits.
class TfrmGzsGrafikDef : public TfrmGzsGrafik {
public:
    explicit TfrmGzsGrafikDef(TfrmSymbole& Owner) : TfrmGzsGrafik(Owner, true) {}
};
