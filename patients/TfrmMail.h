#pragma once
// The mail composer "E-Mail-Versand": recipients, sender, subject, message,
// attachment kind and, for the dentist's software, the patient number. Senden
// and Ablage hand the mail to the caller's send (MailStapeln tells them apart)
// while the form is still open: a mail that did not leave keeps the form with
// everything typed. Once it left, a plain-text mail to contact addresses may
// go into their contact history.
#include "lib/jximports/controls/TForm.h"
#include "patients/MailRegeln.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAdressenFrm;
class TDBGrid;
class TJXMailApi;
class TMailComposer;
class TSpeedButton;

class TfrmMail : public TForm {
public:
    // Owner nullptr: the application owns it.
    explicit TfrmMail(QWidget* Owner = nullptr);
    ~TfrmMail() override;

    TTable tblAdressen, tblFloskel, tblDKoZeil, tblDKoZus, tblEMail;
    TDataSource dsFloskel;

    QPushButton *btnMail, *btnStapel, *btnAbbruch, *btnHilfe, *btnNachricht, *btnAdressen;
    QLineEdit *edAn, *edVon, *edBetreff, *edPatNr;
    TSpeedButton *SpeedButton1, *SpeedButton2;
    QComboBox* rgrAnhangTyp;
    QLabel *Label5, *Label7;
    QPlainTextEdit* memNachricht;
    QPushButton* btnNachLoesch;
    TDBGrid* dbGridFloskeln;
    QPushButton *btnNeu, *btnBearb, *btnLoesch, *btnUebern;

    // The host's component for the workstation's mail program (its address
    // book); without one "Adressen" does nothing.
    TJXMailApi* EMailApi = nullptr;
    // Shows the address window modally and gives its result; tests answer it.
    std::function<int(TAdressenFrm&)> AdressenFensterZeigen;
    // Sends or stacks the mail the controls hold; false when it did not leave
    // (the reason was shown). Without it, OK closes and the caller sends.
    std::function<bool()> Versenden;

    // Puts Sender into edVon, the mail address of the current voucher's
    // customer into edAn, and shows the form; true when it closed with OK.
    bool ZeigeMail(const QString& Sender);

    void FormCreate();
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormDestroy();
    void btnMailClick();
    void btnStapelClick();
    void btnAbbruchClick();
    void btnHilfeClick();
    void btnNachrichtClick();
    void rgrAnhangTypClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void btnAdressenClick();
    void btnNeuClick();
    void btnBearbClick();
    void dbGridFloskelnCellChanged();
    void btnLoeschClick();
    void btnUebernClick();
    void btnNachLoeschClick();

    // The message as one text, its lines joined with line feeds.
    QString Nachricht() const;

private:
    void BuildControls();
    void ConnectHandlers();
    void Einpassen();
    void LaborAdresseUebernehmen();
    void EmpfaengerSperren();
    void FloskelBearbeitung(bool An);
    void KontaktProtokoll();
    void NachrichtErsetzen(const QString& Text);
    bool Absenden();
    // While the mail is being sent the form takes no command and stays open.
    bool Sendet = false;

    // The subject set aside while the kind "Nur Nachricht" is chosen.
    TBetreffMerker Merker;
    // Recipients, subject and message as the form was shown: a change is the
    // user's typing, asked about before it is dropped.
    QString AnBeimZeigen, BetreffBeimZeigen, NachrichtBeimZeigen;
    bool Getippt() const;
};

// The composer of the send step (core/MailComposer.h) as this form: created
// with the application as owner, its controls filled from the send step's
// fields before it shows and read back after.
std::unique_ptr<TMailComposer> NeuerMailKomposer(TJXMailApi* EMailApi);
