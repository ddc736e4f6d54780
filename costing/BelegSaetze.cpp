/*
 * Translates voucher records between their structs and a fixed byte layout. Schreiber starts from
 * a zeroed buffer and puts each field at its offset, so gaps come out as zeros; Leser picks the
 * fields up from the same offsets. Each Kodieren and its Dekodieren must therefore agree on every
 * offset and width. Lesen walks a blob in steps of the record size and decodes one record per
 * step.
 */
#include "costing/BelegSaetze.h"

#include "platform/os/Cp1252.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Offsets are taken as given: the caller must keep each offset plus its field length within
// Groesse.
class Schreiber {
public:
    explicit Schreiber(int Groesse) : Daten(Groesse, '\0') {}
    void Int32(int Offset, int Wert) { qToLittleEndian<qint32>(Wert, Ziel(Offset)); }
    // Only the low 16 bits are stored, so the value must lie between -32768 and 32767.
    void Int16(int Offset, int Wert) { qToLittleEndian<qint16>(qint16(Wert), Ziel(Offset)); }
    void Double(int Offset, double Wert)
    {
        quint64 Bits;
        // The bits are copied into an integer so that the byte order can be converted without
        // changing the number.
        std::memcpy(&Bits, &Wert, sizeof Bits);
        qToLittleEndian<quint64>(Bits, Ziel(Offset));
    }
    void Bool(int Offset, bool Wert) { Daten[Offset] = Wert ? '\1' : '\0'; }
    // Length byte, then at most Breite characters; the rest stays zero.
    void Text(int Offset, int Breite, const QString& Wert)
    {
        // Cut after the conversion, so Breite counts stored bytes. With width 5, "1234567" is
        // stored as the length 5 and "12345"; the rest is dropped silently.
        const QByteArray Bytes = UnicodeToCp1252(Wert).left(Breite);
        Daten[Offset] = char(Bytes.size());
        std::memcpy(Ziel(Offset + 1), Bytes.constData(), size_t(Bytes.size()));
    }
    QByteArray Daten;

private:
    uchar* Ziel(int Offset) { return reinterpret_cast<uchar*>(Daten.data()) + Offset; }
};

class Leser {
public:
    // Keeps only a pointer into D, which must stay alive and unchanged while the reader is used,
    // and must hold a full record from O on.
    Leser(const QByteArray& D, int O) : Basis(reinterpret_cast<const uchar*>(D.constData()) + O) {}
    int Int32(int Offset) const { return qFromLittleEndian<qint32>(Basis + Offset); }
    int Int16(int Offset) const { return qFromLittleEndian<qint16>(Basis + Offset); }
    double Double(int Offset) const
    {
        const quint64 Bits = qFromLittleEndian<quint64>(Basis + Offset);
        double Wert;
        std::memcpy(&Wert, &Bits, sizeof Wert);
        return Wert;
    }
    bool Bool(int Offset) const { return Basis[Offset] != 0; }
    // A length byte beyond the width counts as the width.
    QString Text(int Offset, int Breite) const
    {
        // Keeps a damaged length byte from reaching into the next field: 200 at width 10 reads 10
        // characters.
        const int Laenge = std::min<int>(Basis[Offset], Breite);
        return Cp1252ToUnicode(QByteArray(reinterpret_cast<const char*>(Basis + Offset + 1), Laenge));
    }

private:
    const uchar* Basis;
};

template <class Satz>
std::vector<Satz> Lesen(const QByteArray& Blob)
{
    std::vector<Satz> Saetze;
    // Integer division drops the incomplete tail: 200 bytes at 80 per record give 2 records, and
    // the last 40 bytes are ignored.
    const int Anzahl = int(Blob.size()) / Satz::Groesse;
    Saetze.reserve(size_t(Anzahl));
    for (int i = 0; i < Anzahl; ++i)
        Saetze.push_back(Satz::Dekodieren(Blob, i * Satz::Groesse));
    return Saetze;
}

}  // namespace

QByteArray TTechnikerSplitSatz::Kodieren() const
{
    Schreiber S(Groesse);
    S.Text(0, 5, LNummer);
    S.Text(6, 30, Bezeichnung);
    // The text before ends at byte 36, so bytes 37 to 39 are padding.
    S.Double(40, SplitSatz);
    S.Int32(48, Abteilung);
    S.Text(52, 10, Techniker);
    S.Int32(64, LListe);
    return S.Daten;
}

// Bytes 68 to 79 are not read, so a record decoded and encoded again has zeros there.
TTechnikerSplitSatz TTechnikerSplitSatz::Dekodieren(const QByteArray& Daten, int Offset)
{
    const Leser L(Daten, Offset);
    TTechnikerSplitSatz S;
    S.LNummer = L.Text(0, 5);
    S.Bezeichnung = L.Text(6, 30);
    S.SplitSatz = L.Double(40);
    S.Abteilung = L.Int32(48);
    S.Techniker = L.Text(52, 10);
    S.LListe = L.Int32(64);
    return S;
}

QByteArray TTitelPositionSatz::Kodieren() const
{
    Schreiber S(Groesse);
    S.Int32(0, FunAest);
    S.Int32(4, Liste);
    S.Text(8, 5, Nummer);
    S.Text(14, 40, Bezeichnung);
    S.Double(56, Preis);
    S.Double(64, Zeitwert);
    S.Double(72, Menge);
    S.Int32(80, Abteilung);
    S.Text(84, 10, Techniker);
    S.Bool(95, PreisGezaehlt);
    S.Int32(96, Typ);
    S.Int32(100, ErloesKonto);
    S.Int16(104, TechnikerTyp);
    S.Text(106, 10, AFNummer);
    S.Double(120, AFRelease);
    S.Text(128, 10, PANummer);
    // The text before ends at byte 138, and the next multiple of four is 140. Aligning to eight
    // would give 144 and shift the fields after it.
    S.Double(140, PARelease);
    S.Text(148, 15, Charge);
    S.Bool(164, FixMenge);
    return S.Daten;
}

TTitelPositionSatz TTitelPositionSatz::Dekodieren(const QByteArray& Daten, int Offset)
{
    const Leser L(Daten, Offset);
    TTitelPositionSatz S;
    S.FunAest = L.Int32(0);
    S.Liste = L.Int32(4);
    S.Nummer = L.Text(8, 5);
    S.Bezeichnung = L.Text(14, 40);
    S.Preis = L.Double(56);
    S.Zeitwert = L.Double(64);
    S.Menge = L.Double(72);
    S.Abteilung = L.Int32(80);
    S.Techniker = L.Text(84, 10);
    S.PreisGezaehlt = L.Bool(95);
    S.Typ = L.Int32(96);
    S.ErloesKonto = L.Int32(100);
    S.TechnikerTyp = L.Int16(104);
    S.AFNummer = L.Text(106, 10);
    S.AFRelease = L.Double(120);
    S.PANummer = L.Text(128, 10);
    S.PARelease = L.Double(140);
    S.Charge = L.Text(148, 15);
    S.FixMenge = L.Bool(164);
    return S;
}

std::vector<TTechnikerSplitSatz> SplitSaetzeLesen(const QByteArray& Blob)
{
    return Lesen<TTechnikerSplitSatz>(Blob);
}

std::vector<TTitelPositionSatz> TitelSaetzeLesen(const QByteArray& Blob)
{
    return Lesen<TTitelPositionSatz>(Blob);
}

bool GanzeSaetze(const QByteArray& Blob, int Groesse)
{
    // An empty blob counts as whole. Groesse must not be zero.
    return Blob.size() % Groesse == 0;
}
