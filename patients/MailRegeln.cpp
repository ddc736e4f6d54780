/*
 * Holds the text rules of the mail composer and writes the contact log. The string functions
 * depend on their arguments alone, while TBetreffMerker carries a subject from one call to the
 * next. For the log, KontaktAdressenUnterEmpfaengern turns the recipient text into address
 * numbers, and KontakteProtokollieren takes such a list and writes both contact tables in one
 * transaction.
 */
#include "patients/MailRegeln.h"

#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <algorithm>

namespace {

const QString Typ = QStringLiteral("Typ");
const QString Nummer = QStringLiteral("Nummer");
// The same kind number keys the rows in ADRESSEN, DKOZEIL and DKOZUS.
constexpr int KontaktAdresse = 16;
constexpr int KontaktPerMail = 2;

// Accepts both separators. Without one, lastIndexOf gives -1 and the whole text is the name.
QString DateiTeil(const QString& Pfad)
{
    const int Trenner = std::max(Pfad.lastIndexOf(QLatin1Char('/')), Pfad.lastIndexOf(QLatin1Char('\\')));
    return Pfad.mid(Trenner + 1);
}

// Needs the caller's transaction, as it posts to two tables in turn. An address without a row in
// DKoZus gets its contact line and nothing else.
void KontaktSchreiben(TTable& DKoZeil, TTable& DKoZus, const QString& Nr, const QString& Betreff,
                      const QString& Nachricht, TDateTime Heute)
{
    DKoZeil.Append();
    DKoZeil.FieldByName(Typ).SetAsInteger(KontaktAdresse);
    DKoZeil.FieldByName(Nummer).SetAsString(Nr);
    DKoZeil.FieldByName(QStringLiteral("Datum")).SetAsDateTime(Heute);
    DKoZeil.FieldByName(QStringLiteral("Art")).SetAsInteger(KontaktPerMail);
    DKoZeil.FieldByName(QStringLiteral("Partner")).SetAsString(Betreff);
    DKoZeil.FieldByName(QStringLiteral("Vorlage")).Clear();
    DKoZeil.FieldByName(QStringLiteral("Inhalt")).SetAsString(Nachricht);
    DKoZeil.Post();
    if (DKoZus.FindKey({KontaktAdresse, Nr})) {
        TField& Letzter = DKoZus.FieldByName(QStringLiteral("LetzterKontakt"));
        if (Letzter.AsDateTime() < Heute) {
            DKoZus.Edit();
            Letzter.SetAsDateTime(Heute);
            DKoZus.Post();
        }
    }
}

}  // namespace

bool IstLaborDokument(const QString& MailExportFile)
{
    const QString Name = DateiTeil(MailExportFile);
    return Name == QLatin1String("LaborAuftrag.rpt") || Name == QLatin1String("KostenAnfrage.rpt");
}

bool IstTelemailArt(const QString& ArtText)
{
    return ArtText.toUpper().contains(QLatin1String("TELEMAIL"));
}

bool PatientenNummerGueltig(const QString& Text)
{
    bool Zahl = false;
    const int Wert = Text.trimmed().toInt(&Zahl);
    // Zahl tells a failed conversion from a real value: " 12 " passes, "12a" and "0" do not.
    return Zahl && Wert != 0;
}

QString EmpfaengerAnfuegen(QString An, const QStringList& Adressen)
{
    for (const QString& Adresse : Adressen) {
        if (!An.isEmpty() && !An.endsWith(QLatin1Char(';')))
            An += QLatin1Char(';');
        An += Adresse;
    }
    return An;
}

// The message is taken line by line, each line ending with a line break, so
// the phrase starts a line of its own; a last line break opens no empty line.
QString FloskelAnfuegen(const QString& Nachricht, const QString& Floskel)
{
    if (Nachricht.isEmpty())
        return Floskel;
    return Nachricht.endsWith(QLatin1Char('\n')) ? Nachricht + Floskel : Nachricht + QLatin1Char('\n') + Floskel;
}

// The substring test this replaces logged a contact for "anna@x.de" when the
// mail went to "johanna@x.de" only.
bool EmpfaengerEnthaelt(const QString& An, const QString& Mail)
{
    const QString Gesucht = Mail.trimmed();
    // Without this, an address row with no mail would match the empty piece that a trailing ";"
    // leaves.
    if (Gesucht.isEmpty())
        return false;
    for (const QString& Teil : An.split(QLatin1Char(';')))
        if (Teil.trimmed().compare(Gesucht, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Betreff is changed in place. If nothing was kept, another kind leaves it alone, so a subject
// typed meanwhile stays.
void TBetreffMerker::ArtGewechselt(int Art, QString& Betreff)
{
    if (Art == AnhangNurNachricht) {
        Gemerkt = Betreff;
        Betreff.clear();
    } else if (!Gemerkt.isEmpty()) {
        Betreff = Gemerkt;
    }
}

QStringList KontaktAdressenUnterEmpfaengern(TTable& Adressen, const QString& An)
{
    QStringList Nummern;
    Adressen.SetRange({KontaktAdresse}, {KontaktAdresse});
    for (Adressen.First(); !Adressen.Eof(); Adressen.Next()) {
        const QString Mail = Adressen.FieldByName(QStringLiteral("Mail")).AsString();
        if (EmpfaengerEnthaelt(An, Mail))
            Nummern << Adressen.FieldByName(Nummer).AsString();
    }
    return Nummern;
}

void KontakteProtokollieren(TTable& DKoZeil, TTable& DKoZus, const QStringList& Nummern, const QString& Betreff,
                            const QString& Nachricht, TDateTime Heute)
{
    TTransactionScope Scope(*DKoZeil.DatabaseObject());
    try {
        for (const QString& Nr : Nummern)
            KontaktSchreiben(DKoZeil, DKoZus, Nr, Betreff, Nachricht, Heute);
    } catch (...) {
        // A failure between Append or Edit and Post leaves a table in that state. Its half-filled
        // row is dropped before the exception leaves the scope uncommitted, which undoes the rows
        // already posted.
        for (TTable* T : {&DKoZeil, &DKoZus})
            if (T->State() == dsEdit || T->State() == dsInsert)
                T->Cancel();
        throw;
    }
    Scope.Commit();
}

