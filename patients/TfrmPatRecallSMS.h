#pragma once
// "Recall-SMS-Server": the SMS of one recall run, queued by AddSms, grouped by
// service centre (the first four digits of the recipient number select the
// centre in the site ini's [Provider] and [Protokoll]), and sent with
// "Senden" over the ISDN component, one connection a centre. The dialogue
// itself runs in TSmsVersand; this window wires it to the component, keeps
// the queue and the centre list and reports every message to its owner.
// A message that failed stays queued and counted; "Senden" tries it again.
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/SmsVersand.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TSession.h"

#include "lib/jximports/controls/TForm.h"
#include <QTimer>

#include <functional>
#include <memory>

class IsdnTB;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TIniFile;

class TfrmPatRecallSMS : public TForm {
public:
    explicit TfrmPatRecallSMS(QWidget* Owner = nullptr);
    ~TfrmPatRecallSMS() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Queues a message when a centre is configured for the number's prefix.
    bool AddSms(QString Number, const QString& Text, int Id, QString Callback);
    bool HasSms();
    static void OnlyDigits(QString& S);

    // Called after every message with the caller's identifier of it.
    std::function<void(QObject* Sender, int Id, bool Ok)> SmsSent;

    TTempTable tSMS, tCNT;
    TDataSource dsCNT;
    TDBGrid* grdCNT;
    QCheckBox* chkNebenstelle;
    QLineEdit* edtAmt;
    QLineEdit* edtMeldungen;
    QPushButton* btnSenden;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;
    IsdnTB* IsdnTB1;
    // The dialogue with the centres; its tick comes from Takt once a second.
    TSmsVersand Versand;
    QTimer Takt;

    void FormShow() override;
    void btnSendenClick();
    void btnAbbrechenClick();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);
    // Test seam: whether a run is under way.
    bool Sending() const { return Sendet; }
    int ProviderCount() const { return AnzahlProvider; }
    int MessageCount() const { return AnzahlNachrichten; }

protected:
    void showEvent(QShowEvent* Event) override;
    // The run must end through "Abbrechen", which still logs off and hangs up.
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void TabellenAnlegen();
    void IsdnEinrichten();
    void VersandVerbinden();
    void DatenEmpfangen();
    std::vector<TSmsZentrale> Zentralen();
    bool ZentraleSuchen(const QString& Provider);
    void Versendet(const TSmsZentrale& Z, const TSmsNachricht& N, bool Ok);
    void ZentraleFertig(const TSmsZentrale& Z);
    void Fertig();
    TWahlAntwort FrageWiederholen(const QString& CallNr);
    void FussZeilen();
    void Sanduhr(bool An);

    std::unique_ptr<TIniFile> ProviderIni;
    QString Msn;
    bool Sendet = false;
    bool SanduhrAn = false;
    int AnzahlProvider = 0;
    int AnzahlNachrichten = 0;
};

// The window while it exists.
extern TfrmPatRecallSMS* frmPatRecallSMS;
