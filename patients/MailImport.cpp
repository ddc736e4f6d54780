/*
 * Takes mails out of the local mail program through TJXMailApi: LokaleMailsLesen collects them as
 * TLokaleMail records, and LokaleMailsImportieren files a list of such records in the mail box.
 * Each of the two sets the logon itself first and logs off at the end unless LocalLogonStay is
 * set, so neither depends on a session left by the other. The name helpers settle what an
 * attachment is called in its folder.
 */
#include "patients/MailImport.h"

#include "core/TSettings.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "patients/Mailbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The extension starts at the last dot and includes it: "a.tar.gz" gives "a.tar" and ".gz". A dot
// in first place starts no extension.
QString Stamm(const QString& Name, QString& Endung)
{
    const qsizetype Punkt = Name.lastIndexOf(QLatin1Char('.'));
    Endung = Punkt > 0 ? Name.mid(Punkt) : QString();
    return Punkt > 0 ? Name.left(Punkt) : Name;
}

// A pattern has to fit the whole trimmed text, so a day without a time is taken by the third and
// means midnight. Text that fits none gets the present moment.
TDateTime DatumAusText(const QString& Text)
{
    for (const char* Form : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy/MM/dd HH:mm"}) {
        const QDateTime D = QDateTime::fromString(Text.trimmed(), QString::fromLatin1(Form));
        if (D.isValid())
            return FromQDateTime(D);
    }
    return Now();
}

}  // namespace

QString BereinigterName(const QString& Name)
{
    if (Name.isEmpty())
        return Name;
    QString Endung;
    QString S = Stamm(Name, Endung);
    if (S.endsWith(QLatin1Char(')'))) {
        const qsizetype Blank = S.lastIndexOf(QLatin1Char(' '));
        if (Blank >= 0)
            S.truncate(Blank);
    }
    return S + Endung;
}

QString AnhangZielName(const QString& Ordner, const QString& Name)
{
    const QDir D(Ordner);
    const QString Bereinigt = BereinigterName(Name);
    if (!QFileInfo::exists(D.filePath(Bereinigt)))
        return Bereinigt;
    if (!QFileInfo::exists(D.filePath(Name)))
        return Name;
    QString Endung;
    const QString S = Stamm(Name, Endung);
    QString Frei = Name;
    // The number goes behind the full stem, not the cleaned one: with "Brief.pdf" and "Brief
    // (2).pdf" both taken, another "Brief (2).pdf" becomes "Brief (2) (2).pdf".
    for (int n = 2; QFileInfo::exists(D.filePath(Frei)); ++n)
        Frei = QStringLiteral("%1 (%2)%3").arg(S).arg(n).arg(Endung);
    return Frei;
}

void LokaleAnmeldungSetzen(TJXMailApi& Api)
{
    Api.LogonName = Settings.LocalKontoName;
    Api.LogonPass = Settings.LocalKontoPW;
    TJXMALogonTypes Art = 0;
    if (Settings.LocalLogon) {
        if (Settings.LocalLogonSmtp)
            Art |= ltLogSmtp;
        if (Settings.LocalLogonPop3)
            Art |= ltLogPop3;
        // Set with every logon asked for, whatever LocalLogonStay says; ending the session is left
        // to the Logoff calls of the two functions below.
        Art |= ltLogStay;
    }
    Api.SetLogonType(Art);
}

QList<TLokaleMail> LokaleMailsLesen(TJXMailApi& Api, const std::function<void()>& Schritt)
{
    LokaleAnmeldungSetzen(Api);
    QList<TLokaleMail> Mails;
    for (bool Da = Api.ReadMail(); Da; Da = Api.ReadNext()) {
        Mails << TLokaleMail{DatumAusText(Api.HeadDate), Api.HeadFrom, Api.MailSubject, Api.MailMessage,
                             Api.MailAttachs, Api.MessageId()};
        if (Schritt)
            Schritt();
    }
    if (!Settings.LocalLogonStay)
        Api.Logoff();
    return Mails;
}

int LokaleMailsImportieren(const QList<TLokaleMail>& Mails, TMailbox& Box, TJXMailApi& Api,
                           const std::function<void()>& Schritt, QStringList* NichtKopiert)
{
    LokaleAnmeldungSetzen(Api);
    Box.SitzungAuffrischen();
    // Raised once per run, after the refresh; the mails of one run differ by MailNr.
    ++Box.SitzungNr;
    int MailNr = 1;
    for (const TLokaleMail& M : Mails) {
        QString Pfad;
        QStringList Namen;
        bool Vollstaendig = true;
        if (!M.Anhaenge.isEmpty()) {
            // A mail imported twice gets a folder of its own each time: with
            // a shared one, deleting either copy took the other's files.
            Pfad = Box.FreierAnhangOrdner(M.Datum, MailNr);
            const QString Ordner = QDir(Box.PostEinPfad).filePath(Pfad);
            QDir().mkpath(Ordner);
            for (const QString& Quelle : M.Anhaenge) {
                // Chosen anew for each file, so a second attachment of the same name sees the
                // first one on disk. QFile::copy does not overwrite and would fail on a taken
                // name.
                const QString Ziel = AnhangZielName(Ordner, QFileInfo(Quelle).fileName());
                if (QFile::copy(Quelle, QDir(Ordner).filePath(Ziel))) {
                    Namen << Ziel;
                } else {
                    Vollstaendig = false;
                    if (NichtKopiert)
                        *NichtKopiert << M.Betreff + QStringLiteral(": ") + QFileInfo(Quelle).fileName();
                }
            }
        }
        // Filed even when an attachment failed; Namen then lists just the files that arrived.
        Box.MailAnfuegen(MailNr, M.Datum, M.Von, M.Betreff, M.Nachricht, Namen, Pfad);
        ++MailNr;
        // The mail program keeps what the mail box could not take over.
        if (Settings.LocalDelete && Vollstaendig)
            Api.DeleteMail(M.Referenz);
        if (Schritt)
            Schritt();
    }
    if (!Settings.LocalLogonStay)
        Api.Logoff();
    return MailNr - 1;
}

QString NichtKopiertMeldung(const QStringList& NichtKopiert)
{
    QString Text = QStringLiteral("Folgende Anhänge konnten nicht übernommen werden:\r") +
                   NichtKopiert.join(QLatin1Char('\r'));
    if (Settings.LocalDelete)
        Text += QStringLiteral("\r\rDiese E-Mails bleiben im E-Mail-Programm erhalten.");
    return Text;
}
