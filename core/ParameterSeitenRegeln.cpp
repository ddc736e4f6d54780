/*
 * Moves the values of the settings dialog's printer and e-mail pages to and from TSettings, and
 * prepares what these pages show or need: the printer list, the picture file and the mail client.
 * Printer settings are read and written as one bundle per class index. E-mail values go into
 * TSettings first, and the mail client is then set up from there, so it works with the values just
 * entered. Nothing here writes the settings file.
 */
#include "core/ParameterSeitenRegeln.h"

#include "core/PrGlobal.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/engine/TField.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {
const QChar CR(13);
// The size in pixels of the blank picture made by LeereGrafik.
constexpr int GrafikBreite = 911;
constexpr int GrafikHoehe = 323;
}  // namespace

// ---- "Drucker"

TDruckEinstellung DruckEinstellungLesen(const TSettings& S, int Klasse)
{
    // The index is used unchecked for all eight arrays, so Klasse has to be a valid class from 0
    // up; a negative one would turn into a huge index.
    const auto K = static_cast<size_t>(Klasse);
    TDruckEinstellung E;
    E.Drucker = S.Drucker[K];
    E.Anzahl = S.DruckAnzahl[K];
    E.Vorschau = S.Vorschau[K];
    E.Querdruck = S.Querdruck[K];
    E.Oben = S.ObererRand[K];
    E.Unten = S.UntererRand[K];
    E.Links = S.LinkerRand[K];
    E.KoFu = S.KoFu[K];
    return E;
}

void DruckEinstellungSchreiben(TSettings& S, int Klasse, const TDruckEinstellung& E)
{
    // Has to cover the same fields as DruckEinstellungLesen, or a value would be lost between
    // reading and writing back.
    const auto K = static_cast<size_t>(Klasse);
    S.Drucker[K] = E.Drucker;
    S.DruckAnzahl[K] = E.Anzahl;
    S.Vorschau[K] = E.Vorschau;
    S.Querdruck[K] = E.Querdruck;
    S.ObererRand[K] = E.Oben;
    S.UntererRand[K] = E.Unten;
    S.LinkerRand[K] = E.Links;
    S.KoFu[K] = E.KoFu;
}

QStringList DruckerListe()
{
    // The default printer is entry 0, so the installed printers start at 1.
    return QStringList{QStringLiteral("Standard-Drucker")} + PrinterNames();
}

QString GrafikOrdner(const QString& DatenPfad)
{
    return JoinPath(DatenPfad, QStringLiteral("KoFuText"));
}

QByteArray LeereGrafik()
{
    // The new image's pixels are undefined until the fill below. The colour table maps index i to
    // grey i, so filling with 255 makes it white.
    QImage Bild(GrafikBreite, GrafikHoehe, QImage::Format_Indexed8);
    QList<QRgb> Farben;
    for (int i = 0; i < 256; ++i)
        Farben << qRgb(i, i, i);
    Bild.setColorTable(Farben);
    Bild.fill(255);
    return EncodeBmp(Bild, 8);
}

QString GrafikDateiSchreiben(const TBlobField& Feld, const QString& Ordner, const QString& Datei)
{
    // mkpath also succeeds when the folder is already there, so only a real failure raises.
    if (!QDir().mkpath(Ordner))
        throw EFCreateError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(Ordner));
    QString Pfad = JoinPath(Ordner, Datei);
    QString Vorhanden;
    // A file whose name differs only in case is overwritten under its own spelling: with
    // "KOFU.BMP" present, "kofu.bmp" makes no second file. The caller has to use the returned
    // path.
    if (FindFileNoCase(Pfad, Vorhanden))
        Pfad = Vorhanden;
    // An empty field gives a blank white picture, so there is a valid bitmap to open in any case.
    const QByteArray Inhalt = Feld.BlobSize() > 0 ? Feld.Bytes() : LeereGrafik();
    WriteFileAtomically(Pfad, Inhalt);
    return Pfad;
}

// ---- "E-Mail"

const QString EMailAdresseFehler = QStringLiteral("Keine gülige E-Mail-Adresse!") + CR
                                   + QStringLiteral("(Zum Beispiel: \"praxis@beispiel.de\")");

const QStringList MailMethoden = {
    QStringLiteral("Direkter Versand bzw. direkte Abholung, evtl. mit Einwahl (wie bisher)"),
    QStringLiteral("Microsoft Outlook bzw. Outlook-Express als E-Mail-Client verwenden"),
};
const QStringList BelegVersandArten = {
    QStringLiteral("Nur Nachricht (ohne Anhang)"),
    QStringLiteral("Acrobat-Reader-Format (.PDF)"),
    QStringLiteral("Kalvor-Auftrag-Export-Format (.SVP)"),
};
const QString KeineDfuVerbindung = QStringLiteral("Keine (z.B. bei lokalem Netz)");

bool EMailAdresseZulaessig(const QString& Adresse)
{
    return Adresse.isEmpty() || (Adresse.contains(QLatin1Char('@')) && Adresse.contains(QLatin1Char('.')));
}

void EMailClientEinstellen(const TSettings& S, TKalvorMail& Client,
                           const std::function<void(TKalvorMail&)>& Konfigurieren)
{
    // Server, account and interval have to be in place before SetAutoMail at the end, which may
    // log in straight away.
    Client.POPServer = S.POP3;
    Client.POPUser = S.KontoName;
    Client.POPPass = S.UserPW;
    Client.Interval = S.Zeitintervall;
    Client.AbsenderName = S.Absender;
    // Switching the automatic check on counts the server's mails at once;
    // without the plain-login and certificate settings that login fails,
    // the count stays 0 and the first check reports the old mails as new.
    if (Konfigurieren)
        Konfigurieren(Client);
    Client.SetAutoMail(S.AutoMail);
}

void EMailWerteSpeichern(const TEMailWerte& W, TSettings& S, TKalvorMail* Client,
                         const std::function<void(TKalvorMail&)>& Konfigurieren)
{
    S.EMailAdresse = W.EMailAdresse;
    S.Absender = W.Absender;
    S.SMTP = W.SMTP;
    S.POP3 = W.POP3;
    S.KontoName = W.KontoName;
    S.UserPW = W.UserPW;
    S.DFUE = W.DFUE;
    // Hanging up makes sense only with a dial-up connection; with DFUE at 0 the tick is stored as
    // false.
    S.VerbTrennen = W.VerbTrennen && W.DFUE > 0;
    S.AutoMail = W.AutoMail;
    S.Zeitintervall = W.Zeitintervall;
    S.AutoLoeschen = W.AutoLoeschen;
    S.SMTPFromPOP3 = W.SMTPFromPOP3;
    S.SMTPKontoName = W.SMTPKontoName;
    S.SMTPUserPW = W.SMTPUserPW;
    // A site's own method (2 plain, 3 POP before SMTP) stays while the box is ticked.
    S.Authentifizierung = W.Authentifizierung ? (S.Authentifizierung > 0 ? S.Authentifizierung : 1) : 0;
    S.KlartextAnmeldung = W.KlartextAnmeldung;
    // Runs before the local client's values are taken over below, so the mail client keeps the
    // sender name of the direct method. Without a client only the settings change.
    if (Client)
        EMailClientEinstellen(S, *Client, Konfigurieren);
    S.LocalClient = W.LocalClient;
    // With the local client chosen, its own address and sender replace the two stored at the top;
    // otherwise those stay.
    if (S.LocalClient) {
        S.EMailAdresse = W.ApiEMailAdresse;
        S.Absender = W.ApiAbsender;
    }
    S.LocalKontoName = W.LocalKontoName;
    S.LocalKontoPW = W.LocalKontoPW;
    S.LocalLogon = W.LocalLogon;
    S.LocalLogonSmtp = W.LocalLogonSmtp;
    S.LocalLogonPop3 = W.LocalLogonPop3;
    S.LocalLogonStay = W.LocalLogonStay;
    S.LocalDelete = W.LocalDelete;
    S.LocalDialog = W.LocalDialog;
    S.BelegVersandArt = W.BelegVersandArt;
    S.PostAusPfad = W.PostAusPfad;
    S.PostEinPfad = W.PostEinPfad;
}
