#pragma once
// One recall run without its window: the chosen due participants are copied
// into the working table tPR, each gets the recall mail and has its SMS
// queued for the SMS window, and whoever was reached has the dates moved on
// (or the participation ended) and leaves tPR. What stays in tPR afterwards
// are the participants not reached, each with its reason in "Error"; a
// repeated run sends them only what is still missing.
//
// Long work stays in the caller's thread: the loops let the event loop run
// and stop when Abbruch is set (the window's "Abbrechen").
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TDateTime.h"

#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;
class TJXMailApi;
class TfrmPatRecallSMS;

// The host's mail pieces the run uses.
struct TRecallMailWege {
    std::function<bool()> OpenMailConnection;
    std::function<void(TKalvorMail&)> ConfigureMailClient;
    std::function<bool()> CloseDialUp;
    TJXMailApi* MailApi = nullptr;   // the local mail client
};
// Those of the host window; empty functions without one.
TRecallMailWege RecallMailWegeDesHosts();
// The user ini's [SMS] RueckrufNr, else the parameter row's Labor_5.
QString RecallRueckrufNummer();

// "dd. mmm. yyyy" with the short month names; an empty date stays empty.
QString RecallDatum(TDateTime Wert);

class TRecallRun {
public:
    explicit TRecallRun(TSession& Session = TSession::Default());
    ~TRecallRun();
    TRecallRun(const TRecallRun&) = delete;
    TRecallRun& operator=(const TRecallRun&) = delete;

    static constexpr int ModusMarkiert = 6;
    static constexpr int ModusAlle = 8;

    // Set by the creator before the run.
    QString MailHead, MailText, SmsText;
    TDataSet* Quelle = nullptr;
    std::vector<TBookmark> Markiert;   // in marking order
    int Modus = ModusAlle;

    TTempTable tPR;
    TTable tblRecall;     // second view, only while sending
    TTable tblAdressen;
    TKalvorMail cmpMail;
    QString RueckrufNr;
    bool Abbruch = false;
    bool MailVerbunden = false;
    TRecallMailWege Mail;
    TfrmPatRecallSMS* Sms = nullptr;   // during one run
    QWidget* SmsOwner = nullptr;

    // What the window shows while working.
    std::function<void(const QString& Kunde, const QString& RgNr, const QString& Patient)> Anzeige;
    std::function<void(int Position, int Maximum)> Fortschritt;
    std::function<void(bool)> AbbrechenFreigeben;
    // Shows the SMS window modally; the user sends there.
    std::function<void(TfrmPatRecallSMS&)> SmsZeigen;

    // ADRESSEN and tPR open, the calculation off.
    void Oeffnen();
    void Schliessen();
    void RechnenEin() { tPR.Tag = 0; }

    // False when the preparation was aborted.
    bool PrepareRecall();

    enum class TLauf { NichtDurchgefuehrt, Nichts, Abgebrochen, Erfolgreich, NichtErreicht };
    // The start with its question (Automatisch: after the preparation), the
    // mail connection, the walk and the closing message.
    TLauf RecallStarten(bool Automatisch);
    void RunRecall();

    void FillRecallText(QString& Text);
    // Every occurrence, from left to right; the value inserted is not searched again.
    static void ReplaceVariable(const QString& Platzhalter, const QString& Wert, QString& Text);
    bool SendRecallMail();
    bool QueueRecallSms();
    void SmsSent(QObject* Sender, int Id, bool Ok);
    void AdvanceRecall();

private:
    // The walk of RunRecall over the working rows.
    void Durchlaufen();
    void TabelleAnlegen();
    void ZeileKopieren(TDataSet& Q);
    void AnzeigeVon(TDataSet& D);
    bool MailVerbinden();
    void MailTrennen();
    bool Kunde(QString& Name, QString& Strasse, QString& Ort, QString& Tel);
    void FehlerAnfuegen(const QString& Text);
    void Freigeben(bool An);
};
