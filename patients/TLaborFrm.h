#pragma once
// The laboratory addresses (kind 19 of ADRESSEN.DB): address, mail and the
// three pictures of each laboratory; in the multi-laboratory mode also the
// creation and deletion of laboratories with their own catalogue folder.
#include "lib/jximports/controls/ControlEdge.h"
#include "patients/LaborAdressen.h"
#include "patients/LaborBild.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "lib/jximports/controls/TForm.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class T_DBEdit;
class T_DBEditButton;
class T_DBNavigator;
class TJXImage;
class TDBWertCombo;
struct TMaintenanceRequest;

class TLaborFrm : public TForm {
public:
    explicit TLaborFrm(QWidget* Owner = nullptr);
    ~TLaborFrm() override;

    static constexpr int mrCancel = 2;

    TTable tblAdressen, tblSuchen, tblAnreden, tblLand;
    TDataSource dsAdressen;

    QTabWidget* PageControl1;
    T_DBNavigator *DBNavigator1, *DBNavigator2;
    QLabel* lblStatus;
    QLabel* lblName;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;
    T_DBEditButton* edNummer;
    TDBWertCombo *cbAnrede1, *cbLand;
    T_DBEdit *edName, *edAnsprechpartner, *edStrasse, *edPLZ, *edOrt, *edTelFirma, *edFaxFirma, *edModem,
        *edMatchcode, *edMail;
    QPushButton* btnPreisImport;
    QPushButton *btnLogoImportieren, *btnLogo, *btnLogoLoeschen, *btnKopfImportieren, *btnKopf, *btnKopfLoeschen,
        *btnFussImportieren, *btnFuss, *btnFussLoeschen;
    // One stretched view per picture field, showing the current laboratory's picture.
    TJXImage *imgLogo, *imgKopf, *imgFuss;
    // The small note while a picture is out for editing: asks at once.
    QPushButton* btnUebernehmen;

    // The laboratory of the current booking; the plan screen's unless a test sets it.
    std::function<QString()> AktivesLabor;
    // Asks for a picture file (title, initial folder, filter); empty: cancelled.
    std::function<QString(const QString&, const QString&, const QString&)> BildDateiWaehlen;
    // The host's data-maintenance request; the host window's unless a test sets it.
    TMaintenanceRequest* Anfrage = nullptr;
    // The running take-over watch of the picture being edited.
    std::unique_ptr<TGrafikUebernahme> Uebernahme;

    void FormCreate();
    void edNummerEnter();
    void edNummerExit();
    void Suchen();
    void tblAdressenBeforeDelete();
    bool NeueZeileGetippt() const;
    void dsAdressenDataChange();
    // Asks before a changed laboratory goes; false: the window stays.
    bool AenderungenAbfragen();
    void BildImportieren(TLaborBild Bild);
    void BildBearbeiten(TLaborBild Bild);
    // Shows the pictures of the current row; one that cannot be read stays empty.
    void BilderZeigen();
    void BildLoeschen(TLaborBild Bild);
    void btnPreisImportClick();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* SeiteAdresse();
    // The number field's step on leaving it, for a command too (VorBefehl).
    TLaborNummerErgebnis NummerVerlassen(bool VorBefehl);
    void NummerAbgeben();
    TControlEntry NummerEintritt;
    QWidget* SeiteGrafiken();
    void Bearbeiten();
    bool Schliessen = false;
    // The laboratory whose row is being deleted; its folder goes once the row has.
    QString ZuLoeschen;
};
