#pragma once
// The rules of the settings dialog's pages "Drucker" and "E-Mail" that need
// no window: the print settings of one document class, the logo and footer
// graphic files handed to the picture program, the address check and the
// e-mail page's save step. TfrmParameter gathers its controls' values and
// calls these.
#include "core/TSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TBlobField;
class TKalvorMail;

// ---- "Drucker"

// One document class's print settings as the page shows them. Drucker is
// the printer list's position: 0 the default printer, n the n-th installed.
struct TDruckEinstellung {
    int Drucker = 0;
    int Anzahl = 1;
    bool Vorschau = false, Querdruck = false;
    int Oben = 0, Unten = 0, Links = 0;
    bool KoFu = false;
    bool operator==(const TDruckEinstellung&) const = default;
};
TDruckEinstellung DruckEinstellungLesen(const TSettings& S, int Klasse);
void DruckEinstellungSchreiben(TSettings& S, int Klasse, const TDruckEinstellung& E);

// "Standard-Drucker", then the installed printers in the printer list's order.
QStringList DruckerListe();

// The folder of the logo and footer graphic files: DatenPfad + "KoFuText".
QString GrafikOrdner(const QString& DatenPfad);
// The blank picture an empty graphic is edited from: an 8-bit BMP of 911 × 323 white pixels.
QByteArray LeereGrafik();
// Writes the graphic to Datei ("KOPFPI.BMP", "FUSSER.BMP") in Ordner, an
// existing file of that name in any case overwritten, the folder created
// when missing; an empty blob gives the blank picture. The file's path;
// raises EFCreateError when it cannot be written.
QString GrafikDateiSchreiben(const TBlobField& Feld, const QString& Ordner, const QString& Datei);

// ---- "E-Mail"

// Empty, or a text holding "@" and ".".
bool EMailAdresseZulaessig(const QString& Adresse);
extern const QString EMailAdresseFehler;

// The "Bevorzugte Methode" entries; 1 is the workstation's mail program.
extern const QStringList MailMethoden;
extern const QStringList BelegVersandArten;
extern const QString KeineDfuVerbindung;

// What the page's controls hold for the [EMail] settings.
struct TEMailWerte {
    // "MailStd".
    QString EMailAdresse, Absender, SMTP, POP3, KontoName, UserPW;
    int DFUE = 0;
    bool VerbTrennen = false, AutoMail = false;
    int Zeitintervall = 1;
    bool AutoLoeschen = true, SMTPFromPOP3 = false;
    QString SMTPKontoName, SMTPUserPW;
    bool Authentifizierung = false, KlartextAnmeldung = false;
    // The method and "MailApi".
    bool LocalClient = false;
    QString ApiEMailAdresse, ApiAbsender;
    QString LocalKontoName, LocalKontoPW;
    bool LocalLogon = false, LocalLogonSmtp = false, LocalLogonPop3 = false, LocalLogonStay = false,
         LocalDelete = false, LocalDialog = false;
    int BelegVersandArt = 0;
    QString PostAusPfad, PostEinPfad;
    bool operator==(const TEMailWerte&) const = default;
};

// The page's save step: the settings in their order, the host's mail client
// (when there is one) with its POP3 account, interval, automatic check and
// sender, then the SMTP settings through Konfigurieren, then the local mail
// program's settings. "Keine" as connection leaves the disconnect switch off.
void EMailWerteSpeichern(const TEMailWerte& W, TSettings& S, TKalvorMail* Client,
                         const std::function<void(TKalvorMail&)>& Konfigurieren);
// The mail client's POP3 account, interval, sender and automatic check from
// the settings; the save step above and the program's start both use it.
void EMailClientEinstellen(const TSettings& S, TKalvorMail& Client,
                           const std::function<void(TKalvorMail&)>& Konfigurieren);
