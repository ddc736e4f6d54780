#pragma once
// The station's mail box without its window: the rows of EMail.DB that
// belong to one station, filed into the fixed folders and the station's
// filing folders (EMAILKONTO), the attachment folders under PostEinPfad, and
// the retrieval from the POP3 server.
//
// Every message fetched is remembered by its unique id (EMAILUID.DB, per
// station and server): a message already stored is not stored again when the
// server keeps it, and a deletion on the server names the message by that id,
// since a message number holds for one session only.
#include "platform/engine/TTable.h"
#include "platform/os/TDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TKalvorMail;
class TSession;

// Folder numbers (field Konto): the fixed nodes; filing folders are positive.
inline constexpr int KontoPostfach = -99;
inline constexpr int KontoPosteingang = -80;
inline constexpr int KontoPostausgang = -70;
inline constexpr int KontoPostversand = -60;
inline constexpr int KontoPapierkorb = -50;
inline constexpr int KontoAblagen = -98;

// The folder of a mail not yet filed. One state decides: a mail waiting on
// the stack is in "Postausgang" until it is sent, also when an older log
// marked it sent as well; a sent one is in "Postversand".
inline constexpr int MailOrdner(bool Versand, bool Stapel)
{
    return Stapel ? KontoPostausgang : Versand ? KontoPostversand : KontoPosteingang;
}

// A filing folder in tree order; Level 1 lies directly below "Ablagen".
struct TAblage {
    QString Name;
    int Level = 1;
    int Konto = 0;
    bool operator==(const TAblage&) const = default;
};

// A mail of the station.
struct TMailSchluessel {
    int SitzungNr = 0;
    int MailNr = 0;
    bool operator==(const TMailSchluessel&) const = default;
};

// The attachment folder of a mail: "yyyymmdd_hhnnss" of its date, "_", its number.
QString AnhangOrdnerName(TDateTime Datum, int MailNr);

// The filing folders as a tree shows them: a row deeper than the folder
// before it becomes that folder's child, any other row a sibling at its own
// level; no folder lies deeper than three levels below "Ablagen".
QList<TAblage> AblagenInBaumordnung(const QList<TAblage>& Zeilen);

// What a double click on an attachment line does.
struct TAnhangAktion {
    enum TArt {
        Nichts,        // empty line or a mail without attachment folder
        Austausch,     // an exchange file: the caller closes with result 5
        Oeffnen,       // hand Datei to the desktop's program for its type
        Fehlt,         // Datei does not exist
        Abgelehnt,     // never opened: outside the mail's folder, or a program
    };
    TArt Art = Nichts;
    QString Datei;     // the full path
    QString Meldung;   // the German text for Fehlt and Abgelehnt
};

// A received file opens only from the mail's own folder and only when it is
// no program: a line naming a path or a drive, a file that is executable, a
// script or a desktop entry is refused with a warning naming it. A line with
// a full path (a sent or stacked mail's) opens when the file lies inside one
// of EigeneOrdner, the program's own folders.
TAnhangAktion AnhangAktion(const QString& PostEinPfad, const QString& Pfad, const QString& Zeile,
                           const QStringList& EigeneOrdner = {});

// Opens the file through the desktop; the German error text when that failed.
QString AnhangOeffnen(const TAnhangAktion& Aktion);

class TMailbox {
public:
    TMailbox(TSession* Session, const QString& Station, const QString& PostEinPfad);
    ~TMailbox();
    TMailbox(const TMailbox&) = delete;
    TMailbox& operator=(const TMailbox&) = delete;

    // EMail.DB restricted to the station and the folder shown, in the order
    // of the index Benutzer;Konto;SitzungNr;MailNr.
    TTable tblEMail;

    const QString Station;
    const QString PostEinPfad;
    // The batch of the next retrieval or import: the station's highest + 1.
    int SitzungNr = 1;
    // The number the next new filing folder gets.
    int NaechsteKonto = 1;
    // The folder shown.
    int Konto = KontoPosteingang;

    // Opens the tables, derives the batch number, reads the filing folders
    // (returned in tree order), files the rows without folder and shows the
    // inbox.
    QList<TAblage> Oeffnen();
    void Schliessen();

    // The station's rows without folder: sent ones to "Postversand", stacked
    // ones to "Postausgang", the rest to "Posteingang".
    void UngeordneteAblegen();
    // Restricts the list to the folder; the last row becomes current.
    void ZeigeOrdner(int Ordner);
    // The rows of the folder shown, in list order.
    QList<TMailSchluessel> Zeilen();
    bool Gehe(const TMailSchluessel& Mail);
    TMailSchluessel Aktuell() const;

    // Drops mails on a folder: "Postausgang" stacks them, "Postversand" marks
    // them sent.
    void Verschieben(const QList<TMailSchluessel>& Mails, int Ordner);
    // Into "Papierkorb", keeping their other marks.
    void InPapierkorb(const QList<TMailSchluessel>& Mails);
    // Deletes the rows and their attachment folders.
    void Loeschen(const QList<TMailSchluessel>& Mails);
    // The attachment folder of a new mail: its usual name, or that name with
    // "_2", "_3", ... when a folder of the name exists already.
    QString FreierAnhangOrdner(TDateTime Datum, int MailNr) const;

    // Replaces the station's filing folders by these, in tree order.
    void AblagenSpeichern(const QList<TAblage>& Ablagen);

    // The ids of the messages already stored from this server.
    bool UidBekannt(const QString& Server, const QString& Uid);
    void UidMerken(const QString& Server, const QString& Uid, const TMailSchluessel& Mail);
    // The id the mail was fetched under; empty for a mail not fetched from it.
    QString UidDerMail(const QString& Server, const TMailSchluessel& Mail);
    void UidVergessen(const QString& Server, const QString& Uid);

    // A row logged by the composer since the window opened may hold the batch.
    void SitzungAuffrischen();

    // Appends a received mail to the inbox in the current batch.
    void MailAnfuegen(int MailNr, TDateTime Datum, const QString& Von, const QString& Betreff,
                      const QStringList& Nachricht, const QStringList& Anhaenge, const QString& Pfad);

private:
    int HoechsteSitzung();
    void UidTabelleAnlegen();
    void AblagenLesen(QList<TAblage>& Ablagen);
    void OpenTable(TTable& T, const QString& Name, const QString& Index);
    void RangeStation(TTable& T, const QString& Server);
    void SetzeOrdner(const QList<TMailSchluessel>& Mails, const std::function<void(TTable&)>& Setzen);
    void AnhangOrdnerEntfernen(const QString& Pfad);

    TSession* Session;
    TTable tblEMailKonto;
    TTable tblEMailUid;
};

// The retrieval over POP3 with the host's mail client (steps of "Verbinden").
// Status texts go to Status; errors and questions through the message boxes.
class TMailAbruf {
public:
    TMailAbruf(TMailbox& Box, TKalvorMail& Client);

    std::function<void(const QString& Text)> Status;
    // Asked before each message: true stops the retrieval there, with the
    // messages stored so far kept and the session ended as usual.
    std::function<bool()> Abbrechen;

    // Fetches the new messages into the inbox; the number stored.
    int Abrufen();
    // Deletes the mail on the server after asking; true when it was deleted.
    bool AufServerLoeschen(const TMailSchluessel& Mail);

private:
    void ZeigeStatus(const QString& Text);
    bool Anmelden();
    bool MailHolen(int Nummer, const QString& Uid, int& Gespeichert);
    QStringList AnhaengeAblegen(const QString& Pfad);
    void AufServerEntfernen(int Nummer);
    QString Server() const;

    TMailbox& Box;
    TKalvorMail& Client;
};
