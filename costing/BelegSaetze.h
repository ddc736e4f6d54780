#pragma once
// The fixed-size records stored back to back in the blobs of a voucher line:
// the technician splits of an article line (TeSplit, 80 bytes each) and the
// sub-positions of a title line (Titel, 168 bytes each). The byte layout is
// the stored one other programs read: little-endian integers, IEEE doubles,
// texts as a length byte plus code-page-1252 characters padded with zeros,
// alignment and reserved bytes zero, dates as TDateTime (0 when empty).
//
// Readers take whole records only: a blob whose length is no multiple of the
// record size loses its incomplete last record.
#include "platform/os/TDateTime.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct TTechnikerSplitSatz {
    static constexpr int Groesse = 80;
    QString LNummer;       // 5 characters
    QString Bezeichnung;   // 30 characters
    double SplitSatz = 0;
    int Abteilung = 0;
    QString Techniker;     // 10 characters
    int LListe = 0;

    QByteArray Kodieren() const;
    static TTechnikerSplitSatz Dekodieren(const QByteArray& Daten, int Offset = 0);
};

struct TTitelPositionSatz {
    static constexpr int Groesse = 168;
    int FunAest = 0;
    int Liste = 0;
    QString Nummer;        // 5 characters
    QString Bezeichnung;   // 40 characters
    double Preis = 0;
    double Zeitwert = 0;
    double Menge = 0;
    int Abteilung = 0;
    QString Techniker;     // 10 characters
    // The price counted in the title's price sum when the line fill made the record.
    bool PreisGezaehlt = false;
    int Typ = 0;
    int ErloesKonto = 0;
    int TechnikerTyp = 0;  // 16 bits
    QString AFNummer;      // 10 characters
    TDateTime AFRelease = 0;
    QString PANummer;      // 10 characters
    TDateTime PARelease = 0;
    QString Charge;        // 15 characters
    bool FixMenge = false;

    QByteArray Kodieren() const;
    static TTitelPositionSatz Dekodieren(const QByteArray& Daten, int Offset = 0);
};

// The whole records of a blob, in order. The split records are read only by
// tests, which check what the writer stored (test seam).
std::vector<TTechnikerSplitSatz> SplitSaetzeLesen(const QByteArray& Blob);
std::vector<TTitelPositionSatz> TitelSaetzeLesen(const QByteArray& Blob);
// True when the blob holds whole records only.
bool GanzeSaetze(const QByteArray& Blob, int Groesse);

template <class Satz>
QByteArray SaetzeSchreiben(const std::vector<Satz>& Saetze)
{
    QByteArray Blob;
    Blob.reserve(int(Saetze.size()) * Satz::Groesse);
    for (const Satz& S : Saetze)
        Blob += S.Kodieren();
    return Blob;
}
