/*
 * Counts, sends and clears the mails that a station has waiting on the stack in EMail.DB, one kind
 * (an entry of StapelArten) at a time. Zaehlen fills Anzahl and Gewaehlt, which Summe, Senden and
 * Entfernen rely on, so it has to run first. Senden has ArtSenden open a connection per chosen
 * kind, and ZeileSenden sends one mail and takes it off the stack. tblEMail finds the mails of a
 * kind; tblZeile fetches and changes the single row.
 */
#include "patients/MailStapel.h"

#include "core/TSettings.h"
#include "patients/Mailbox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/os/FileNames.h"

#include <QApplication>

namespace {

QString Quoted(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// Trimming also removes the carriage return of a CR LF break; blank lines are dropped, so no empty
// recipient or file name comes out.
QStringList Zeilen(const QString& Text)
{
    QStringList Liste;
    for (const QString& Z : Text.split(QLatin1Char('\n')))
        if (!Z.trimmed().isEmpty())
            Liste << Z.trimmed();
    return Liste;
}

}  // namespace

bool StapelArtBekannt(const QString& Pfad)
{
    for (const TStapelArt& Art : StapelArten)
        if (Pfad == QLatin1String(Art.Pfad))
            return true;
    return false;
}

TAbsender AbsenderTeile(const QString& Von)
{
    const QString V = Von.trimmed();
    const qsizetype Auf = V.indexOf(QLatin1Char('('));
    if (Auf < 0 || !V.contains(QLatin1Char(')')))
        return {V, V};
    return {V.left(Auf).trimmed(), V.mid(Auf + 1, V.size() - Auf - 2).trimmed()};
}

TMailStapel::TMailStapel(TSession* Session, const QString& Station_)
    : tblEMail(Session), tblZeile(Session), Station(Station_)
{
    for (TTable* T : {&tblEMail, &tblZeile}) {
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(QStringLiteral("EMail.DB"));
    }
    // The field orders are tied to the keys used below: SetRange in Bereich passes stack flag,
    // station and kind, while FindKey on tblZeile passes station, batch and mail number.
    tblEMail.SetIndexFieldNames(QStringLiteral("Stapel;Benutzer;Pfad"));
    tblZeile.SetIndexFieldNames(QStringLiteral("Benutzer;SitzungNr;MailNr"));
    tblEMail.Open();
    tblZeile.Open();
}

TMailStapel::~TMailStapel() = default;

// Art indexes StapelArten and must lie in 0 to StapelArtAnzahl - 1. The equal bounds leave just
// this station's stacked mails of that kind.
void TMailStapel::Bereich(int Art)
{
    const QString Pfad = QString::fromLatin1(StapelArten[size_t(Art)].Pfad);
    tblEMail.SetRange({true, Station, Pfad}, {true, Station, Pfad});
}

void TMailStapel::Zaehlen()
{
    for (int Art = 0; Art < int(StapelArtAnzahl); ++Art) {
        Bereich(Art);
        const size_t A = size_t(Art);
        Anzahl[A] = tblEMail.RecordCount();
        // The first count chooses every kind that has mails. Later counts keep the choice but drop
        // a kind that has run empty; once dropped, it stays unchosen here even when mails arrive
        // again.
        Gewaehlt[A] = Anzahl[A] > 0 && (!FGezaehlt || Gewaehlt[A]);
    }
    FGezaehlt = true;
}

int TMailStapel::Summe() const
{
    int S = 0;
    for (size_t Art = 0; Art < StapelArtAnzahl; ++Art)
        S += Gewaehlt[Art] ? Anzahl[Art] : 0;
    return S;
}

QString TMailStapel::SummenText() const
{
    const int N = Summe();
    return QString::number(N) + (N == 1 ? QStringLiteral(" zu sendende Mail gefunden") : QStringLiteral(" zu sendende Mails gefunden"));
}

void TMailStapel::ZeigeStatus(const QString& Text)
{
    if (Status)
        Status(Text);
}

int TMailStapel::Senden()
{
    // A second run while one is under way would replace the client the first
    // one is still waiting in.
    if (FMail)
        return 0;
    Rot = false;
    Abgebrochen = false;
    const int Gesamt = Summe();
    int Gesendet = 0;
    FMail = std::make_unique<TKalvorMail>();
    // Frees the client even when an exception leaves Senden; a client left in FMail would make
    // each later call return 0 at once.
    struct TFreigabe {
        std::unique_ptr<TKalvorMail>& Mail;
        ~TFreigabe() { Mail.reset(); }
    } Freigabe{FMail};
    // Rot here means that a connection failed, Abgebrochen that Abbrechen asked to stop. Either
    // one skips the remaining kinds, so a failing server is reported once and not per kind.
    for (int Art = 0; Art < int(StapelArtAnzahl) && !Rot && !Abgebrochen; ++Art)
        if (Gewaehlt[size_t(Art)])
            Gesendet += ArtSenden(Art, Gesendet, Gesamt);
    FMail.reset();
    if (Abgebrochen)
        return Gesendet;
    // After a failed connection the status text already tells of the abort and is kept. Otherwise
    // Rot now marks an incomplete run, such as 4 of 5 sent.
    if (!Rot) {
        Rot = Gesendet < Gesamt;
        ZeigeStatus(QStringLiteral("Fertig! %1 von %2 Mails wurden versendet.").arg(Gesendet).arg(Gesamt));
    }
    return Gesendet;
}

// The keys are gathered before any mail is touched: clearing Stapel takes a row out of the range,
// which would upset a walk over tblEMail still under way.
QList<QPair<int, int>> TMailStapel::Schluessel(int Art)
{
    Bereich(Art);
    QList<QPair<int, int>> Liste;
    for (tblEMail.First(); !tblEMail.Eof(); tblEMail.Next())
        Liste << qMakePair(tblEMail.FieldByName(QStringLiteral("SitzungNr")).AsInteger(),
                           tblEMail.FieldByName(QStringLiteral("MailNr")).AsInteger());
    return Liste;
}

int TMailStapel::ArtSenden(int Art, int SchonGesendet, int Gesamt)
{
    const QList<QPair<int, int>> Mails = Schluessel(Art);
    const int N = int(Mails.size());
    if (N == 0)
        return 0;
    const QString Server = Settings.SMTP;
    ZeigeStatus(QStringLiteral("Verbindung zum SMTP-Server ") + Quoted(Server) + QStringLiteral(" wird aufgebaut "));
    if (ConfigureMailClient)
        ConfigureMailClient(*FMail);
    if (!tblZeile.FindKey({Station, Mails.first().first, Mails.first().second}))
        return 0;
    // The connection is opened in the name of the kind's first mail; ZeileSenden sets the sender
    // again for each mail.
    const TAbsender Erster = AbsenderTeile(tblZeile.FieldByName(QStringLiteral("Von")).AsString());
    if (!FMail->connectSMTP(Erster.Adresse, Server)) {
        // The client's own reason (no encryption, a TLS failure, a time-out)
        // tells the user more than a hint at the server's spelling.
        const QString Grund = FMail->RefusalText();
        MessageDlg(QStringLiteral("Die Verbindung zum SMTP-Server ") + Quoted(Server) +
                       QStringLiteral(" ist fehlgeschlagen!\r") +
                       (Grund.isEmpty() ? QString() : QStringLiteral("Grund: ") + Grund + QStringLiteral("\r")) +
                       QStringLiteral("Kontrollieren Sie die Schreibweise des SMTP-Servers und die übrigen "
                                      "Angaben\rin den Parametern auf der Registerkarte \"E-Mail\"!\rDer "
                                      "Sendevorgang wird nun abgebrochen!"),
                   mtError, mbOK);
        if (Meter)
            Meter(100);
        Rot = true;
        ZeigeStatus(QStringLiteral("Sendevorgang abgebrochen!"));
        return 0;
    }
    int Gesendet = 0;
    for (const auto& [SitzungNr, MailNr] : Mails) {
        // Lets pending input through before Abbrechen is asked. It also makes a second call of
        // Senden possible, which the check on FMail there turns away.
        QApplication::processEvents();
        if (Abbrechen && Abbrechen()) {
            Abgebrochen = true;
            break;
        }
        ZeigeStatus(QStringLiteral("%1-Mail %2 von %3 wird gesendet ")
                        .arg(QString::fromLatin1(StapelArten[size_t(Art)].Pfad))
                        .arg(Gesendet + 1)
                        .arg(N));
        // The row is looked up afresh, as it may have gone since the keys were read. A mail that
        // fails is passed over and the run goes on with the next.
        if (tblZeile.FindKey({Station, SitzungNr, MailNr}) && ZeileSenden(Art))
            ++Gesendet;
        // Share of the whole run, not of this kind: 3 sent earlier and 2 here out of 10 give 50.
        if (Meter && Gesamt > 0)
            Meter((SchonGesendet + Gesendet) * 100 / Gesamt);
        QApplication::processEvents();
    }
    FMail->disconnect();
    tblEMail.Refresh();
    return Gesendet;
}

// True when every recipient took the mail and it left the stack.
bool TMailStapel::ZeileSenden(int Art)
{
    TTable& T = tblZeile;
    const TAbsender Absender = AbsenderTeile(T.FieldByName(QStringLiteral("Von")).AsString());
    const QString Betreff = T.FieldByName(QStringLiteral("Betreff")).AsString();
    const QStringList Empfaenger = Zeilen(T.FieldByName(QStringLiteral("An")).AsString());
    QStringList TextZeilen;
    // Unlike Zeilen, this keeps blank lines and indentation, which belong to the message text;
    // only the carriage return goes.
    for (const QString& Z : T.FieldByName(QStringLiteral("Nachricht")).AsString().split(QLatin1Char('\n')))
        TextZeilen << (Z.endsWith(QLatin1Char('\r')) ? Z.chopped(1) : Z);
    QStringList Anhaenge;
    for (const QString& Anhang : Zeilen(T.FieldByName(QStringLiteral("Attachements")).AsString()))
        Anhaenge << NativePath(Anhang);
    // A mail whose file is missing or cannot be read waits on the stack until
    // the file is back; it used to go out without it and leave the stack.
    for (const QString& Anhang : Anhaenge) {
        const QString Grund = TKalvorMail::AttachmentError(Anhang);
        if (Grund.isEmpty())
            continue;
        AnlageFehlt(Art, Betreff, Grund);
        return false;
    }
    FMail->MailFrom = Absender.Adresse;
    FMail->AbsenderName = Absender.Name;
    for (qsizetype i = 0; i < Empfaenger.size(); ++i) {
        if (FMail->SendMail(Absender.Adresse, Empfaenger[i], Betreff, &TextZeilen, &Anhaenge))
            continue;
        if (!FMail->AttachmentFailure.isEmpty()) {
            // The file went away or became unreadable after the look above.
            AnlageFehlt(Art, Betreff, FMail->AttachmentFailure);
        } else {
            MessageDlg(QString::fromLatin1(StapelArten[size_t(Art)].Pfad) + QStringLiteral("-Mail an ") +
                           Quoted(Empfaenger[i]) + QStringLiteral("\rmit Betreff ") + Quoted(Betreff) +
                           QStringLiteral("\rkonnte nicht gesendet werden. Versuchen Sie es zu einem\rspäteren "
                                          "Zeitpunkt erneut. Die Mail bleibt solange auf dem Stapel!"),
                       mtError, mbOK);
        }
        // The recipients before i have the mail already, so only the rest stay in An for the next
        // run: if B fails among A, B and C, then B and C remain. With i = 0 the row needs no
        // change.
        if (i > 0) {
            T.Edit();
            T.FieldByName(QStringLiteral("An")).SetAsString(Empfaenger.mid(i).join(QStringLiteral("\r\n")));
            T.Post();
        }
        return false;
    }
    // Sent is one state: off the stack, marked sent, filed as sent. A mail
    // left in "Postausgang" would look waiting and go again when moved.
    T.Edit();
    T.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(false);
    T.FieldByName(QStringLiteral("Versand")).SetAsBoolean(true);
    T.FieldByName(QStringLiteral("Konto")).SetAsInteger(KontoPostversand);
    T.Post();
    return true;
}

void TMailStapel::AnlageFehlt(int Art, const QString& Betreff, const QString& Grund)
{
    MessageDlg(QString::fromLatin1(StapelArten[size_t(Art)].Pfad) + QStringLiteral("-Mail mit Betreff ") +
                   Quoted(Betreff) + QStringLiteral("\rkann nicht gesendet werden: ") + Grund +
                   QStringLiteral("\rDie Mail bleibt solange auf dem Stapel!"),
               mtError, mbOK);
}

// Nothing is deleted: the mails of the chosen kinds leave the stack for KontoPapierkorb, and
// Versand is left as it was.
int TMailStapel::Entfernen()
{
    int Entfernt = 0;
    for (int Art = 0; Art < int(StapelArtAnzahl); ++Art) {
        if (!Gewaehlt[size_t(Art)])
            continue;
        for (const auto& [SitzungNr, MailNr] : Schluessel(Art)) {
            if (!tblZeile.FindKey({Station, SitzungNr, MailNr}))
                continue;
            // Left in "Postausgang" it would look waiting without being so.
            tblZeile.Edit();
            tblZeile.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(false);
            tblZeile.FieldByName(QStringLiteral("Konto")).SetAsInteger(KontoPapierkorb);
            tblZeile.Post();
        }
        Entfernt += Anzahl[size_t(Art)];
        // Cleared here so that Summe no longer counts this kind, without a new Zaehlen.
        Anzahl[size_t(Art)] = 0;
        Gewaehlt[size_t(Art)] = false;
    }
    tblEMail.Refresh();
    return Entfernt;
}
