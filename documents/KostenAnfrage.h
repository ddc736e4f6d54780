#pragma once
// "Kostenanfrage bearbeiten/ändern": the cost inquiry of the open booking.
// Its edits write straight into the booking, the voucher, the tooth cross and
// the parameter record; "&Drucken" prints it, "&Senden" (send mode only)
// mails it with the order container.
#include "documents/AuftragsDruck.h"
#include "lib/jximports/controls/TForm.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class T_DBEdit;
class T_DBEditButton;
class T_DBMemo;
class TDialogFabrik;
class TPlanSitzung;
class TTable;

class TdlgKostenAnfrage : public TForm {
public:
    explicit TdlgKostenAnfrage(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgKostenAnfrage() override;

    // The ticked boxes of "Anfrage auf".
    TAnfrageWahl Wahl() const;
    QStringList Formeln() const;

    void btnDruckenClick();
    void btnSendenClick();
    void edArbeitsartButtonClick();
    void edPatientButtonClick();
    void luZfarbenExit();
    void luKoTrCloseUp(int Index);
    void luKasseCloseUp(int Index);

    std::array<T_DBEdit*, 5> edAbsender{};
    T_DBEditButton *edArbeitsart = nullptr, *edPatient = nullptr;
    QComboBox *luZfarben = nullptr, *luKoTr = nullptr, *luKasse = nullptr;
    // The tooth-cross edits by field name ("18B", "181", ...).
    std::vector<T_DBEdit*> edZahnkreuz;
    QCheckBox *chbGesMax, *chbGesStd, *chbGesMin;
    QCheckBox *chbMatKe, *chbMatAu, *chbMatKs, *chbMatGa, *chbMatTi, *chbMatAg;
    QCheckBox *chbVerTeil, *chbVerVoll;
    T_DBMemo* memNotizen = nullptr;
    QPushButton *btnSenden, *btnDrucken, *btnAbbrechen, *btnHilfe;

protected:
    void FormClose(TCloseAction& Action) override;

private:
    QWidget* AbsenderBauen();
    QWidget* KopfBauen();
    QWidget* ZahnkreuzBauen(const QString& Titel, const QStringList& Zeilen);
    QWidget* AnfrageBauen();
    void ListenFuellen();

    TPlanSitzung& Sitzung;
    TSchemaBefehleMerker Befehle;
    std::unique_ptr<TTable> tblKoTr;
};

// Registers the cost inquiry and the laboratory order with the dialog factory.
void AuftragsDialogeRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner);
