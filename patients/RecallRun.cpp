/*
 * Carries a recall run from the chosen source rows to the moved dates. PrepareRecall copies the
 * rows into tPR, RecallStarten asks, connects the mail and walks tPR, and AdvanceRecall writes the
 * result of a reached row back to RECALL.DB and removes it from tPR. A mail's outcome is known at
 * once, an SMS's only when the SMS window calls SmsSent, so a row with an SMS still to send is
 * finished there and not in the walk. Oeffnen has to come before PrepareRecall, which appends to
 * an open tPR. Abbruch, MailVerbunden, the Sms pointer and the current row of tPR are the state
 * the methods share.
 */
#include "patients/RecallRun.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMailVersenden.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "patients/RecallListe.h"
#include "patients/TfrmPatRecallSMS.h"
#include "platform/engine/TField.h"
#include "platform/os/Format.h"
#include "platform/os/TIniFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>

#include <memory>

namespace {

const QString CR = QStringLiteral("\r");

TField& F(TDataSet& D, const char* Name)
{
    return D.FieldByName(QString::fromLatin1(Name));
}

void Meldung(const QString& Text)
{
    MessageBeep(TBeepKind::Warning);
    MessageDlg(Text, mtInformation, mbOK);
}

int Frage(const QString& Text, TMsgDlgButtons Buttons)
{
    MessageBeep(TBeepKind::Warning);
    return MessageDlg(Text, mtConfirmation, Buttons);
}

// Lets waiting window events run, so that a click can set Abbruch during a loop. Callers test
// Abbruch straight afterwards, before they touch the next row.
void Pumpen()
{
    QCoreApplication::processEvents();
}

// Bound to a scope so that the wait cursor is taken back on every way out, an exception included.
// Qt stacks override cursors, so each set needs exactly one restore.
class TSanduhr {
public:
    TSanduhr()
    {
        // Under a plain QCoreApplication, or with no application object, there is no cursor to
        // set; Gesetzt then keeps the destructor from restoring one that was never pushed.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            Gesetzt = false;
    }
    ~TSanduhr()
    {
        if (Gesetzt)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool Gesetzt = true;
};

// The fields tPR copies from the recall row, with their types and sizes.
struct TKopierFeld {
    const char* Name;
    TFieldType Typ;
    // Only the string fields carry a length; the other types are entered with 0.
    int Groesse;
};
// The one list behind both the columns of tPR and the copying in ZeileKopieren. A field added here
// must exist under the same name in the source data set too.
constexpr TKopierFeld KopierFelder[] = {
    {"RG_Nummer", ftString, 12},   {"Kunde", ftString, 10},      {"KundeTyp", ftSmallint, 0},
    {"Kasse", ftString, 10},       {"KasseTyp", ftSmallint, 0},  {"Privat", ftBoolean, 0},
    {"Patient", ftString, 40},     {"Arbeitsart", ftString, 80}, {"Zahnfarbe", ftString, 40},
    {"KontaktMail", ftString, 80}, {"KontaktSMS", ftString, 40}, {"KontaktInfo", ftString, 80},
    {"Intervall", ftInteger, 0},   {"Laufzeit", ftInteger, 0},   {"RG_Datum", ftDate, 0},
    {"PatDatum", ftDate, 0},       {"LastRecall", ftDate, 0},    {"NextRecall", ftDate, 0},
};

// "Surname, first name" reads "first name surname" in a letter.
QString Anredename(const QString& Patient)
{
    // The first comma splits: "Meier, Anna" becomes "Anna Meier". A name without a comma is
    // returned as it is.
    const int Komma = Patient.indexOf(QLatin1Char(','));
    if (Komma < 0)
        return Patient;
    return Patient.mid(Komma + 1).trimmed() + QLatin1Char(' ') + Patient.left(Komma).trimmed();
}

QStringList Zeilen(const QString& Text)
{
    // "\r\n" has to stand first among the alternatives; otherwise such a line end would match
    // twice and leave an empty line between two lines.
    return Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

}  // namespace

TRecallMailWege RecallMailWegeDesHosts()
{
    TRecallMailWege W;
    // Without a host window the functions stay empty; MailVerbinden takes an empty
    // OpenMailConnection for a failed connection and aborts the run.
    if (!frmMain)
        return W;
    // The functions are called later than they are made, so each tests frmMain again. MailApi, in
    // contrast, is fetched once, here.
    W.OpenMailConnection = [] { return frmMain && frmMain->OpenMailConnection(); };
    W.ConfigureMailClient = [](TKalvorMail& Client) {
        if (frmMain)
            frmMain->ConfigureMailClient(Client);
    };
    W.CloseDialUp = [] { return frmMain && frmMain->CloseDialUp(); };
    W.MailApi = frmMain->EMailApi();
    return W;
}

QString RecallRueckrufNummer()
{
    QString Vorgabe;
    // The parameter table is read only while it is open and has a row. Otherwise the default stays
    // empty and the ini entry alone decides.
    if (frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty())
        if (const TField* L = frmMain->tblParam.FindField(QStringLiteral("Labor_5")))
            Vorgabe = L->AsString();
    return TIniFile(IniFileName(2)).ReadString(QStringLiteral("SMS"), QStringLiteral("RueckrufNr"), Vorgabe);
}

QString RecallDatum(TDateTime Wert)
{
    // The date value 0 stands for "no date" and would otherwise be printed as a day in 1899.
    return Wert == 0 ? QString() : FormatDateTime(QStringLiteral("dd. mmm. yyyy"), Wert);
}

// ---- TRecallRun

TRecallRun::TRecallRun(TSession& Session) : tPR(&Session), tblRecall(&Session), tblAdressen(&Session)
{
    tblRecall.SetDatabaseName(QStringLiteral("Daruze"));
    tblRecall.SetTableName(QStringLiteral("RECALL.DB"));
    // AdvanceRecall passes its three key values in exactly this order, so the index and that
    // FindKey must change together.
    tblRecall.SetIndexFieldNames(QStringLiteral("Counter;RG_Nummer;Kunde"));
    tblAdressen.SetDatabaseName(QStringLiteral("Daruze"));
    tblAdressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    // Both the lookup in Kunde and the calculated texts search by type first and number second.
    tblAdressen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    tblAdressen.ReadOnly = true;
    TabelleAnlegen();
}

TRecallRun::~TRecallRun()
{
    Schliessen();
}

void TRecallRun::TabelleAnlegen()
{
    tPR.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tPR.SetTableName(QStringLiteral("tPR.DB"));
    tPR.Exclusive = true;
    // This number identifies a working row during a run: the walk collects it, and the SMS window
    // hands it back to SmsSent.
    tPR.AddDataField(QStringLiteral("Counter"), ftAutoInc);
    // Holds the Counter of the source row, the way back from the copy to its row in RECALL.DB.
    tPR.AddDataField(QStringLiteral("Master"), ftInteger);
    for (const TKopierFeld& K : KopierFelder)
        tPR.AddDataField(QString::fromLatin1(K.Name), K.Typ, K.Groesse);
    tPR.AddDataField(QStringLiteral("MailOK"), ftBoolean);
    tPR.AddDataField(QStringLiteral("SMSOK"), ftBoolean);
    tPR.AddDataField(QStringLiteral("Error"), ftString, 60);
    tPR.AddCalcField(QStringLiteral("KundeText"), ftString, 80);
    tPR.AddCalcField(QStringLiteral("KasseText"), ftString, 80);
    tPR.AddCalcField(QStringLiteral("LastOne"), ftBoolean);
    tPR.PrimaryIndexFieldNames = QStringLiteral("Counter");
    tPR.SetIndexFieldNames(QStringLiteral("Counter"));
    tPR.OnCalcFields = [this](TDataSet& R) {
        // A Tag other than 0 switches the calculation off, which saves two address texts per row.
        // Oeffnen and Schliessen set it to 1, and RechnenEin sets it back to 0.
        if (tPR.Tag != 0)
            return;
        F(R, "KundeText").SetAsString(
            RecallKundeText(tblAdressen, F(R, "KundeTyp").AsInteger(), F(R, "Kunde").AsString()));
        F(R, "KasseText").SetAsString(
            RecallKasseText(tblAdressen, F(R, "KasseTyp").AsInteger(), F(R, "Kasse").AsString()));
        F(R, "LastOne").SetAsBoolean(RecallLetztesMal(Date(), F(R, "Intervall").AsInteger(),
                                                      F(R, "RG_Datum").AsDateTime(), F(R, "Laufzeit").AsInteger()));
    };
}

void TRecallRun::Oeffnen()
{
    // The calculation goes off before tPR opens, and the addresses open before tPR because the
    // calculated texts read them. Tables that are already open are left alone, so a repeated call
    // only switches the calculation off.
    tPR.Tag = 1;
    if (!tblAdressen.Active())
        tblAdressen.Open();
    if (!tPR.Active())
        tPR.Open();
}

void TRecallRun::Schliessen()
{
    tPR.Tag = 1;
    if (tPR.Active()) {
        // A row still being edited or appended is given up first, so that the table is emptied
        // from the browse state.
        if (tPR.State() != dsBrowse)
            tPR.Cancel();
        // The working rows do not outlive the run: participants not reached are dropped here with
        // their reasons. A second call, as from the destructor, finds tPR closed and skips this
        // block.
        tPR.EmptyTable();
        tPR.Close();
    }
    tblRecall.Close();
    tblAdressen.Close();
}

void TRecallRun::Freigeben(bool An)
{
    if (AbbrechenFreigeben)
        AbbrechenFreigeben(An);
}

void TRecallRun::AnzeigeVon(TDataSet& D)
{
    if (!Anzeige)
        return;
    // D is the source data set during the preparation and tPR during the walk. KundeText is looked
    // up with FindField so that a source without this field still shows the rest.
    const QString KundeText = D.FindField(QStringLiteral("KundeText")) ? F(D, "KundeText").AsString() : QString();
    Anzeige(F(D, "Kunde").AsString() + QStringLiteral(" - ") + KundeText,
            F(D, "RG_Nummer").DisplayText() + QStringLiteral(" vom ") + F(D, "RG_Datum").DisplayText(),
            F(D, "Patient").AsString());
}

// ---- Preparation

bool TRecallRun::PrepareRecall()
{
    Freigeben(true);
    Abbruch = false;
    TSanduhr Sanduhr;
    // The bookmarks are collected before any row is copied, which gives the progress its maximum
    // and makes both modes share one loop.
    std::vector<TBookmark> Zeilen;
    // Any Modus other than ModusMarkiert takes the whole of Quelle in its current order. Without a
    // Quelle the list stays empty and the preparation counts as successful.
    if (Modus == ModusMarkiert) {
        Zeilen = Markiert;
    } else if (Quelle) {
        for (Quelle->First(); !Quelle->Eof(); Quelle->Next())
            Zeilen.push_back(Quelle->GetBookmark());
    }
    const int Maximum = static_cast<int>(Zeilen.size());
    int Position = 0;
    for (const TBookmark& B : Zeilen) {
        // A marked row may have vanished since it was marked. It is passed over without advancing
        // Position, so the progress can end below Maximum.
        if (!Quelle->BookmarkValid(B))
            continue;
        Quelle->GotoBookmark(B);
        AnzeigeVon(*Quelle);
        if (Fortschritt)
            Fortschritt(++Position, Maximum);
        Pumpen();
        // The test comes before the copy, so the row on display at the abort is not taken over.
        // Rows copied earlier stay in tPR.
        if (Abbruch)
            break;
        ZeileKopieren(*Quelle);
    }
    if (Abbruch)
        Meldung(QStringLiteral("Die Vorbereitung wurde abgebrochen!"));
    Freigeben(false);
    return !Abbruch;
}

void TRecallRun::ZeileKopieren(TDataSet& Q)
{
    tPR.Append();
    // tPR numbers its own rows, so the source's Counter goes to Master and not to the field of the
    // same name.
    F(tPR, "Master").SetAsInteger(F(Q, "Counter").AsInteger());
    for (const TKopierFeld& K : KopierFelder) {
        const QString Name = QString::fromLatin1(K.Name);
        tPR.FieldByName(Name).SetValue(Q.FieldByName(Name).Value());
    }
    // Both flags start as false so that the first run tries every contact given; a repeated run
    // skips whatever has become true since.
    F(tPR, "MailOK").SetAsBoolean(false);
    F(tPR, "SMSOK").SetAsBoolean(false);
    F(tPR, "Error").SetAsString(QString());
    tPR.Post();
}

// ---- The run

TRecallRun::TLauf TRecallRun::RecallStarten(bool Automatisch)
{
    // A "no" after the preparation is confirmed with a message and gets its own result; a "no" to
    // a repetition ends silently with Nichts.
    if (Automatisch) {
        if (Frage(QStringLiteral("Die Vorbereitung ist abgeschlossen.") + CR + CR +
                      QStringLiteral("Recall jetzt durchführen?"),
                  mbYes | mbNo) != mrYes) {
            Meldung(QStringLiteral("Recall wurde nicht durchgeführt!"));
            return TLauf::NichtDurchgefuehrt;
        }
    } else if (Frage(QStringLiteral("Recall jetzt wiederholen?"), mbYes | mbNo) != mrYes) {
        return TLauf::Nichts;
    }
    // An earlier preparation or run may have left these set, and RecallStarten returns Abgebrochen
    // for any Abbruch still true at its end.
    Abbruch = false;
    MailVerbunden = false;
    cmpMail.AbsenderName = Settings.Absender;
    if (MailVerbinden()) {
        // The window lives only in this block, while Sms is a plain pointer to it. Sms is
        // therefore cleared on both ways out, or QueueRecallSms could reach a destroyed window.
        TfrmPatRecallSMS Fenster(SmsOwner);
        Fenster.SmsSent = [this](QObject* Sender, int Id, bool Ok) { SmsSent(Sender, Id, Ok); };
        Sms = &Fenster;
        try {
            RunRecall();
        } catch (...) {
            Sms = nullptr;
            // The connection is closed before the exception travels on, because the regular
            // MailTrennen below is then not reached.
            MailTrennen();
            throw;
        }
        Sms = nullptr;
        if (Anzeige)
            Anzeige({}, {}, {});
        if (Fortschritt)
            Fortschritt(0, 0);
        tPR.First();
    }
    MailTrennen();
    if (Abbruch)
        return TLauf::Abgebrochen;
    // Reached rows have been deleted from tPR, so an empty table means success. An SMS that was
    // queued but not sent from the window leaves its row here and counts as not reached.
    if (tPR.IsEmpty()) {
        Meldung(QStringLiteral("Recall wurde erfolgreich durchgeführt."));
        return TLauf::Erfolgreich;
    }
    Meldung(QStringLiteral("Recall wurde durchgeführt.") + CR + CR +
            QStringLiteral("Einige Teilnehmer wurden nicht erreicht!"));
    return TLauf::NichtErreicht;
}

// False when the run is aborted; MailVerbunden tells whether mail can go.
bool TRecallRun::MailVerbinden()
{
    // Only a "yes" to the SMTP question goes round again, and then from OpenMailConnection on. A
    // result of true with MailVerbunden still false means that the run goes on without mail.
    for (;;) {
        if (!Mail.OpenMailConnection || !Mail.OpenMailConnection()) {
            Meldung(QStringLiteral("DFÜ-Verbindungsaufbau gescheitert!") + CR + QStringLiteral("Recall wurde abgebrochen!"));
            Abbruch = true;
            return false;
        }
        if (Mail.ConfigureMailClient)
            Mail.ConfigureMailClient(cmpMail);
        if (Settings.LocalClient) {
            TJXMailApi* Api = Mail.MailApi;
            if (Api) {
                Api->LogonName = Settings.LocalKontoName;
                Api->LogonPass = Settings.LocalKontoPW;
                // Type 0 is the starting point and is replaced only when LocalLogon is set. With
                // the SMTP option alone, for example, the type becomes ltLogSmtp combined with
                // ltLogStay.
                Api->SetLogonType(0);
                if (Settings.LocalLogon)
                    Api->SetLogonType((Settings.LocalLogonSmtp ? ltLogSmtp : 0u) |
                                      (Settings.LocalLogonPop3 ? ltLogPop3 : 0u) | ltLogStay);
                Api->DialogShown = false;
            }
            if (Api && Api->Logon()) {
                MailVerbunden = true;
                return true;
            }
            const QString Fehler = Api ? Api->ErrorText() : QString();
            if (Frage(QStringLiteral("Die Verbindung zum E-Mail-Client ist fehlgeschlagen") + CR +
                          QStringLiteral("Der Fehler lautet: ") + Fehler + CR + CR +
                          QStringLiteral("Soll das Recall ohne E-Mails fortgesetzt werden?"),
                      mbYes | mbNo) == mrYes)
                return true;
            Abbruch = true;
            return false;
        }
        if (cmpMail.connectSMTP(Settings.Absender, Settings.SMTP)) {
            MailVerbunden = true;
            return true;
        }
        const int Antwort = Frage(QStringLiteral("Die Verbindung zu ") + QLatin1Char('"') + Settings.SMTP +
                                      QLatin1Char('"') + QStringLiteral(" ist fehlgeschlagen!") + CR + CR +
                                      QStringLiteral("Soll der Verbindungsaufbau wiederholt werden?"),
                                  mbYesNoCancel);
        if (Antwort == mrYes)
            continue;
        if (Antwort == mrNo) {
            Meldung(QStringLiteral("Es werden keine E-Mails versendet!"));
            return true;
        }
        // Reached by "cancel" and by any answer other than yes or no.
        Meldung(QStringLiteral("Recall wurde abgebrochen!"));
        Abbruch = true;
        return false;
    }
}

void TRecallRun::MailTrennen()
{
    // Only a connection that was really made is logged off, and clearing the flag makes a second
    // call harmless.
    if (MailVerbunden) {
        if (Settings.LocalClient) {
            if (Mail.MailApi)
                Mail.MailApi->Logoff();
        } else {
            cmpMail.disconnect();
        }
        MailVerbunden = false;
    }
    delete frmMailVersenden;
    // Does not depend on MailVerbunden, so a dial-up line is also closed when the mail logon after
    // it failed.
    if (Settings.DFUE > 0 && Settings.VerbTrennen && Mail.CloseDialUp)
        Mail.CloseDialUp();
}

void TRecallRun::RunRecall()
{
    // Durchlaufen takes this release back at its regular end, the handler below when an exception
    // ends the walk.
    Freigeben(true);
    Abbruch = false;
    try {
        Durchlaufen();
    } catch (...) {
        // The row being worked on stays as it was stored; the second view
        // is opened afresh by the next run.
        for (TTable* T : {static_cast<TTable*>(&tPR), &tblRecall})
            if (T->Active() && (T->State() == dsEdit || T->State() == dsInsert))
                T->Cancel();
        tblRecall.Close();
        Freigeben(false);
        throw;
    }
}

void TRecallRun::Durchlaufen()
{
    tblRecall.Open();
    if (!tblAdressen.Active())
        tblAdressen.Open();
    // The ids first: a reached row leaves tPR during the walk.
    std::vector<int> Ids;
    for (tPR.First(); !tPR.Eof(); tPR.Next())
        Ids.push_back(F(tPR, "Counter").AsInteger());
    const int Maximum = static_cast<int>(Ids.size());
    int Position = 0;
    for (int Id : Ids) {
        // Events run between the rows, so an id collected above is looked up afresh and skipped
        // when its row is gone.
        if (!tPR.FindKey({Id}))
            continue;
        AnzeigeVon(tPR);
        if (Fortschritt)
            Fortschritt(++Position, Maximum);
        Pumpen();
        if (Abbruch)
            break;
        tPR.Edit();
        // Clears the reason of the previous attempt, so that Error describes this one only.
        F(tPR, "Error").SetAsString(QString());
        // Stays true when every contact given is already done, so a repeated run that finds
        // nothing left to send also moves the row on.
        bool Erreicht = true;
        const bool HatMail = !F(tPR, "KontaktMail").AsString().trimmed().isEmpty();
        const bool HatSms = !F(tPR, "KontaktSMS").AsString().trimmed().isEmpty();
        if (!HatMail && !HatSms) {
            F(tPR, "Error").SetAsString(QStringLiteral("Keine Kontaktdaten"));
            Erreicht = false;
        } else {
            // With mail and SMS both given, a successful mail sets MailOK, the queued SMS sets
            // Erreicht to false and the row stays. SmsSent then sees MailOK and finishes it.
            if (HatMail && !F(tPR, "MailOK").AsBoolean()) {
                if (SendRecallMail()) {
                    F(tPR, "MailOK").SetAsBoolean(true);
                } else {
                    F(tPR, "Error").SetAsString(QStringLiteral("Mail-Annahme verweigert"));
                    Erreicht = false;
                }
            }
            if (HatSms && !F(tPR, "SMSOK").AsBoolean()) {
                // The SMS window reports the outcome through SmsSent.
                Erreicht = false;
                if (!QueueRecallSms())
                    FehlerAnfuegen(QStringLiteral("Kein SMS-Provider"));
            }
        }
        // The row is stored before AdvanceRecall deletes it, and before the SMS window opens,
        // whose reports look it up by key and edit it again.
        tPR.Post();
        if (Erreicht)
            AdvanceRecall();
    }
    // Also runs after an abort, for the SMS queued up to then. SmsSent is called from here, which
    // is why tblRecall is closed only afterwards.
    if (Sms && Sms->HasSms()) {
        if (SmsZeigen)
            SmsZeigen(*Sms);
        else
            Sms->exec();
    }
    tblRecall.Close();
    if (Abbruch)
        Meldung(QStringLiteral("Der Recall wurde abgebrochen!"));
    Freigeben(false);
}

void TRecallRun::FehlerAnfuegen(const QString& Text)
{
    // The caller must have tPR in edit state. A refused mail and a refused SMS give "Mail-Annahme
    // verweigert / SMS-Annahme verweigert", 48 characters in a field of 60.
    TField& Error = F(tPR, "Error");
    Error.SetAsString(Error.AsString().isEmpty() ? Text : Error.AsString() + QStringLiteral(" / ") + Text);
}

// ---- Texts

void TRecallRun::ReplaceVariable(const QString& Platzhalter, const QString& Wert, QString& Text)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (Platzhalter.isEmpty())
        return;
    const QString Eingesetzt = Wert.trimmed();
    qsizetype Pos = Text.indexOf(Platzhalter);
    while (Pos >= 0) {
        Text.replace(Pos, Platzhalter.size(), Eingesetzt);
        Pos = Text.indexOf(Platzhalter, Pos + Eingesetzt.size());
    }
}

bool TRecallRun::Kunde(QString& Name, QString& Strasse, QString& Ort, QString& Tel)
{
    // Reads the customer of the current tPR row. On false the four texts are left untouched, and
    // FillRecallText and QueueRecallSms both rely on the result.
    if (!tblAdressen.Active())
        tblAdressen.Open();
    if (!tblAdressen.FindKey({F(tPR, "KundeTyp").AsInteger(), F(tPR, "Kunde").AsString()}))
        return false;
    Name = F(tblAdressen, "Vorname").AsString() + QLatin1Char(' ') + F(tblAdressen, "Name").AsString();
    Strasse = F(tblAdressen, "Strasse").AsString();
    Ort = F(tblAdressen, "PLZ").AsString() + QLatin1Char(' ') + F(tblAdressen, "Ort").AsString();
    Tel = F(tblAdressen, "TelFirma").AsString();
    return true;
}

void TRecallRun::FillRecallText(QString& Text)
{
    const TDateTime RgDatum = F(tPR, "RG_Datum").AsDateTime();
    // A term of 48 gives 48 * 30 = 1440 days after the invoice date. Without an invoice date the
    // end stays 0 and is inserted as an empty text.
    const TDateTime Ende = RgDatum == 0 ? 0 : RgDatum + F(tPR, "Laufzeit").AsInteger() * 30.0;
    // The calls work one after the other on the same text, so a later placeholder contained in an
    // earlier value, such as "$PATIENT$" in KontaktInfo, is filled as well.
    ReplaceVariable(QStringLiteral("$INFO$"), F(tPR, "KontaktInfo").AsString(), Text);
    ReplaceVariable(QStringLiteral("$PATIENT$"), Anredename(F(tPR, "Patient").AsString()), Text);
    ReplaceVariable(QStringLiteral("$RG_DATUM$"), RecallDatum(RgDatum), Text);
    ReplaceVariable(QStringLiteral("$INTERVALL$"), QString::number(F(tPR, "Intervall").AsInteger()), Text);
    ReplaceVariable(QStringLiteral("$ENDEDATUM$"), RecallDatum(Ende), Text);
    ReplaceVariable(QStringLiteral("$ARBEITSART$"), F(tPR, "Arbeitsart").AsString(), Text);
    QString Name, Strasse, Ort, Tel;
    // When the address is not found, the four customer placeholders remain in the text as they
    // are.
    if (Kunde(Name, Strasse, Ort, Tel)) {
        ReplaceVariable(QStringLiteral("$KUNDENAME$"), Name, Text);
        ReplaceVariable(QStringLiteral("$KUNDEADR$"), Strasse, Text);
        ReplaceVariable(QStringLiteral("$KUNDEORT$"), Ort, Text);
        ReplaceVariable(QStringLiteral("$KUNDETEL$"), Tel, Text);
    }
    ReplaceVariable(QStringLiteral("$ABSENDER$"), Settings.Absender, Text);
}

// ---- Sending

bool TRecallRun::SendRecallMail()
{
    // Without a connection the mail counts as refused, so the row stays in tPR and a repeated run
    // can still send it.
    if (!MailVerbunden)
        return false;
    // Subject and text are filled in copies; the templates must keep their placeholders for the
    // next participant.
    QString Betreff = MailHead;
    QString Text = MailText;
    FillRecallText(Betreff);
    FillRecallText(Text);
    const QStringList Nachricht = Zeilen(Text);
    const QString An = F(tPR, "KontaktMail").AsString().trimmed();
    if (Settings.LocalClient) {
        TJXMailApi* Api = Mail.MailApi;
        if (!Api)
            return false;
        Api->HeadFrom = Settings.EMailAdresse;
        Api->HeadMail = An;
        // One Api object serves all mails of the run, so copies and attachments are emptied before
        // each one.
        Api->HeadToCC.clear();
        Api->HeadToBC.clear();
        Api->MailAttachs.clear();
        Api->MailMessage = Nachricht;
        Api->MailSubject = Betreff;
        return Api->SendMail();
    }
    const QStringList Keine;
    return cmpMail.SendMail(Settings.EMailAdresse, An, Betreff, &Nachricht, &Keine);
}

bool TRecallRun::QueueRecallSms()
{
    if (!Sms)
        return false;
    QString Text = SmsText;
    FillRecallText(Text);
    QString Name, Strasse, Ort, Rueckruf;
    // The customer's own company number is the callback; RueckrufNr steps in when the address is
    // missing or its number is blank.
    if (!Kunde(Name, Strasse, Ort, Rueckruf) || Rueckruf.trimmed().isEmpty())
        Rueckruf = RueckrufNr;
    return Sms->AddSms(F(tPR, "KontaktSMS").AsString(), Text, F(tPR, "Counter").AsInteger(), Rueckruf);
}

void TRecallRun::SmsSent(QObject*, int Id, bool Ok)
{
    // A report for a row that has already left tPR, or one arriving after the table was closed, is
    // ignored.
    if (!tPR.Active() || !tPR.FindKey({Id}))
        return;
    tPR.Edit();
    // Without a mail address only the SMS counts. If the mail was refused but the SMS went out,
    // SMSOK is kept, the row stays and a repeated run sends just the mail.
    bool Erreicht = F(tPR, "KontaktMail").AsString().trimmed().isEmpty() ? true : F(tPR, "MailOK").AsBoolean();
    if (Ok) {
        F(tPR, "SMSOK").SetAsBoolean(true);
    } else {
        FehlerAnfuegen(QStringLiteral("SMS-Annahme verweigert"));
        Erreicht = false;
    }
    tPR.Post();
    if (Erreicht)
        AdvanceRecall();
}

void TRecallRun::AdvanceRecall()
{
    if (!tblRecall.Active())
        tblRecall.Open();
    // tPR must stand on the reached row, already posted. If its row in RECALL.DB no longer exists,
    // only the working row is removed.
    if (tblRecall.FindKey({F(tPR, "Master").AsInteger(), F(tPR, "RG_Nummer").AsString(), F(tPR, "Kunde").AsString()})) {
        const TDateTime Heute = Date();
        const TDateTime Naechster = Heute + F(tblRecall, "Intervall").AsInteger() * 30.0;
        // Without an invoice date the term has no end: the row used to be
        // deleted at its first reminder, counted from 30.12.1899.
        const TDateTime RgDatum = F(tblRecall, "RG_Datum").AsDateTime();
        const TDateTime Ende = RgDatum + F(tblRecall, "Laufzeit").AsInteger() * 30.0;
        // With an interval of 6 (180 days) and a term of 48 (1440 days), a reminder on day 1200
        // gives 1380 and the row goes on; on day 1260 it gives exactly 1440, and the participation
        // ends.
        if (RgDatum != 0 && Naechster >= Ende) {
            tblRecall.Delete();
        } else {
            tblRecall.Edit();
            F(tblRecall, "LastRecall").SetAsDateTime(Heute);
            F(tblRecall, "NextRecall").SetAsDateTime(Naechster);
            tblRecall.Post();
        }
    }
    tPR.Delete();
}
