#pragma once
// The rules of the mail composer that need no window: joining recipients,
// inserting a phrase, the patient number a dentist's software needs, the
// subject kept while a mail goes without attachment, and the contact log of
// plain-text mails to prospects.
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>

class TTable;

// The attachment kinds the composer itself offers.
inline constexpr int AnhangNurNachricht = 0;
inline constexpr int AnhangPdf = 1;

// The report files that go to the booking's laboratory.
bool IstLaborDokument(const QString& MailExportFile);
// A kind for the dentist's software, which wants the patient's number.
bool IstTelemailArt(const QString& ArtText);
// The number must be a whole number other than 0.
bool PatientenNummerGueltig(const QString& Text);

// Appends each address with a single ";" between it and what is there.
QString EmpfaengerAnfuegen(QString An, const QStringList& Adressen);

// The message after appending the phrase: the phrase alone for an empty
// message, else on a new line behind the text.
QString FloskelAnfuegen(const QString& Nachricht, const QString& Floskel);

// Whether Mail is one of the recipients (";"-separated, blanks around each
// ignored, letter case ignored). A part of a longer address is no match:
// "anna@x.de" is not among "johanna@x.de".
bool EmpfaengerEnthaelt(const QString& An, const QString& Mail);

// The subject while the kind "Nur Nachricht" is chosen: it is kept aside and
// comes back with any other kind.
class TBetreffMerker {
public:
    void Leeren() { Gemerkt.clear(); }
    void ArtGewechselt(int Art, QString& Betreff);

private:
    QString Gemerkt;
};

// The contact addresses (ADRESSEN rows of Typ 16) among the recipients, in
// the table's order. Adressen is open on the index "Typ;Nummer"; it is left
// restricted to Typ 16.
QStringList KontaktAdressenUnterEmpfaengern(TTable& Adressen, const QString& An);

// One e-mail contact (Art 2) of today per address in DKOZEIL, and each
// address's last contact in DKOZUS moved up to today when it was earlier;
// all of it or nothing. Both tables are open.
void KontakteProtokollieren(TTable& DKoZeil, TTable& DKoZus, const QStringList& Nummern, const QString& Betreff,
                            const QString& Nachricht, TDateTime Heute);
