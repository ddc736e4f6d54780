#pragma once
// "Preisspiegel": a small window over the plan screen that collects one
// row of sums per booking, plan level and laboratory, so the same plan can be
// compared at several laboratories. The plan screen creates it once, adds a
// row at every click of its button and frees it when it closes; closing or
// Escape only hide it. Its bounds (relative to the plan screen's client area)
// and its column list stay in the station's user ini.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"

#include <QPointer>
#include <QRect>
#include <QString>

class QAction;
class QMenu;
class TDBGrid;
class TPlanSitzung;

// One row of the mirror as the plan screen hands it over.
struct TPreisZeile {
    int Buchung = 0;
    int Planung = 0;
    QString LaborNr, LaborName, Arbeitsart, KoTrLabor, KoTrPraxis;
    double Leistung = 0, Material = 0, Labor = 0, Praxis = 0, Kasse = 0, Patient = 0;
};

class TfrmPreisspiegel : public TForm {
public:
    // Owner: the plan screen, which becomes the parent window.
    explicit TfrmPreisspiegel(QWidget* Owner);
    ~TfrmPreisspiegel() override;

    TTempTable tPrSp1;
    TDataSource dsPrSp1;
    TDBGrid* grdSpiegel;
    QMenu* mnuSpiegel;
    QAction* mnuDelOne;
    QAction* mnuDelAll;
    QAction* mnuStdPos;
    // 1: the plan screen closes it for good; 0: a close only hides it.
    int Tag = 0;

    // Lays the window over Control of Host; the stored bounds win when Host
    // is given. Without Host: over the remembered control, whatever the size.
    void PlaceOverGrid(QWidget* Host, QWidget* Control);
    void AddPriceRow(int Buchung, int Planung, const QString& LaborNr, const QString& LaborName,
                     const QString& Arbeitsart, const QString& KoTrLabor, const QString& KoTrPraxis, double Leistung,
                     double Material, double Labor, double Praxis, double Kasse, double Patient);
    void AddPriceRow(const TPreisZeile& Z);

    // Left, Top, Width and Height in the client coordinates of the plan
    // screen; all 0 while the window has no bounds yet.
    QRect Grenzen() const;

    void mnuDelVezIrudu();
    void mnuDelAllClick();
    void mnuStdPosClick();

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;

private:
    void FormCreate();
    void GrenzenSetzen(const QRect& R);
    QWidget* Bezug() const;

    QPointer<QWidget> FHost;
    QPointer<QWidget> FControl;
    bool HatGrenzen = false;
};

// The plan screen's one price mirror; nullptr at start and once it is freed.
extern TfrmPreisspiegel* frmPreisspiegel;

// The row of the shown booking: its number, level and laboratory, the
// header's texts and the plan sums.
TPreisZeile PreisZeileLesen(TPlanSitzung& Sitzung);
// The button "Preisspiegel aufrufen": creates the window once over Gitter of
// the plan screen Plan, then adds or updates the row and shows the window.
void btnPreisspiegelClick(QWidget* Plan, QWidget* Gitter, const TPreisZeile& Zeile);
// The plan's sums were worked out again: the mirror's row of the same
// booking, level and laboratory, where it has one, shows them.
void PreisspiegelNachfuehren(TPlanSitzung& Sitzung);
// The plan screen's close: frees the window for good.
void PreisspiegelFreigeben();
