/*
 * Moves articles between a catalogue table and dBase exchange files, and reads and writes the
 * ".inh" text file that lies beside such a file. An import first copies the whole file into
 * TAustauschZeile rows, then edits or inserts the rows within the ordered number range and article
 * type inside one transaction. An export walks the same kind of range in the catalogue, fills a
 * temporary file and renames it onto the target as its last step. Both directions match columns by
 * name, honour the same options, and look at the abort flag before each row.
 */
#include "catalogue/ArtikelAustausch.h"

#include "catalogue/ArtikelPreise.h"
#include "core/PrGlobal.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

// The column number counts from 1, so code holding an index from 0 adds one: index 19 is column
// P20.
QString P(int Spalte)
{
    return QStringLiteral("P%1").arg(Spalte);
}

// Price groups count from 0 while the file's columns count from 1, so Preis0 pairs with P1 and
// Preis9 with P10.
QString Preisfeld(int Gruppe)
{
    return QStringLiteral("Preis%1").arg(Gruppe);
}

void Melden(const TAustauschMelder& M, const QString& Text)
{
    if (M.Status)
        M.Status(Text);
}

// The flag is read afresh through the pointer on each call, so a change made during a walk takes
// effect before the next row. Without a flag the walk cannot be aborted.
bool Abgebrochen(const TAustauschMelder& M)
{
    return M.Abbruch && *M.Abbruch;
}

// Meter, progress event and messages after one walked row.
void ZeileGegangen(const TAustauschMelder& M, int Gegangen, int Gesamt)
{
    // Whole percent, rounded down: 3 of 8 rows give 37. A total of 0 is kept away from the
    // division.
    if (Gesamt >= 1 && M.Meter)
        M.Meter(Gegangen * 100 / Gesamt);
    if (M.Fortschritt)
        M.Fortschritt(Gegangen, false);
    if (M.Nachrichten)
        M.Nachrichten();
}

// Compares as text, not by numeric value, with both ends included: "10" sorts before "9", so a
// range from "1" to "5" takes "10" as well. An empty lower end lets all numbers through from
// below, while an empty upper end admits only an empty number.
bool ImBereich(const QString& Nummer, const TAustauschAuftrag& A)
{
    return QString::compare(Nummer, A.VonNummer) >= 0 && QString::compare(Nummer, A.BisNummer) <= 0;
}

// Reads an unsigned number stored lowest byte first, as dBase headers hold them. The caller
// guarantees that Stelle + Laenge lies within Kopf, and at most 4 bytes fit the result.
quint32 Zahl(const QByteArray& Kopf, int Stelle, int Laenge)
{
    quint32 Wert = 0;
    // Starts at the highest byte: for the bytes 2C 01 the value goes from 1 to 1 * 256 + 44 = 300.
    // The cast to unsigned char keeps a byte above 7F from being sign-extended over the bytes
    // already gathered.
    for (int i = Laenge - 1; i >= 0; --i)
        Wert = (Wert << 8) | static_cast<unsigned char>(Kopf[Stelle + i]);
    return Wert;
}

// Expects K to be in edit or insert state already and leaves the Post to the caller. A field whose
// option is off is not touched, so an existing article keeps its value there; Kenner and Privat
// are written regardless of the options.
void ZeileUebernehmen(TTable& K, const TAustauschZeile& Z, const TAustauschAuftrag& A)
{
    const TAustauschOptionen& O = A.Optionen;
    const bool Labor = A.Art == TKatalogArt::Labor;
    if (O.Bezeichnung)
        K.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Z.Bezeich);
    if (O.Langtext)
        K.FieldByName(QStringLiteral("Zusatz")).SetAsString(Z.Zusatz);
    if (Labor && O.Abteilung)
        K.FieldByName(QStringLiteral("Abteilung")).SetAsInteger(static_cast<int>(Z.Abteilung));
    K.FieldByName(QStringLiteral("Kenner")).SetAsInteger(static_cast<int>(Z.Kenner));
    if (O.Zeitwert)
        K.FieldByName(QStringLiteral("Zeitwert")).SetAsFloat(RoundMoney(Z.Zeit));
    K.FieldByName(QStringLiteral("Privat")).SetAsInteger(static_cast<int>(Z.Privat));
    if (Labor) {
        // 0 also stands for a column the file lacks, so only a positive value replaces what the
        // catalogue holds. MatNachw below follows the same rule.
        if (Z.Kronen > 0)
            K.FieldByName(QStringLiteral("Kronen")).SetAsInteger(static_cast<int>(Z.Kronen));
        if (O.Erloeskonto) {
            bool Ok = false;
            const int Konto = Z.Konto.trimmed().toInt(&Ok);
            if (Ok)  // an account that is no number leaves the field as it was
                K.FieldByName(QStringLiteral("Erloeskonto")).SetAsInteger(Konto);
        }
        if (O.MaxMenge)
            K.FieldByName(QStringLiteral("MaxMenge")).SetAsFloat(Z.MaxMenge);
        if (Z.MatNachw > 0)
            K.FieldByName(QStringLiteral("MNGruppe")).SetAsInteger(static_cast<int>(Z.MatNachw));
        if (O.Verweise) {
            K.FieldByName(QStringLiteral("VerweisListe")).SetAsInteger(static_cast<int>(Z.BelJum));
            K.FieldByName(QStringLiteral("Verweis")).SetAsString(Z.Verweis);
        }
        // P20 serves as the Einprobe value here, not as a price. HatP20 asks for a filled cell,
        // not just for the column, so a blank cell does not overwrite the catalogue's value with
        // 0.
        if (O.Einproben && Z.HatP20)
            K.FieldByName(QStringLiteral("Einprobe")).SetAsInteger(static_cast<int>(Z.P[19]));
    }
    if (!O.Preis)
        return;
    // Taking all prices pairs by position, P1 to Preis0 up to P10 to Preis9; P11 to P20 are not
    // used. A price column missing from the file leaves its group unchanged instead of setting it
    // to 0.
    if (A.PreisAuf >= AlleZehnPreise) {
        for (int i = 0; i < 10; ++i)
            if (Z.HatP[i])
                K.FieldByName(Preisfeld(i)).SetAsFloat(RoundMoney(Z.P[i]));
    } else if (A.PreisAuf >= 0 && A.PreisVon >= 0 && A.PreisVon < 20 && Z.HatP[A.PreisVon]) {
        // On import PreisVon is an index into the file's columns and PreisAuf a price group. With
        // PreisVon 2 and PreisAuf 0, column P3 goes into Preis0.
        K.FieldByName(Preisfeld(A.PreisAuf)).SetAsFloat(RoundMoney(Z.P[A.PreisVon]));
    }
}

// Opens the new row with its start values and leaves it unposted; ZeileUebernehmen then lays the
// selected fields over it, and the caller posts once for both.
void NeueZeile(TTable& K, const TAustauschZeile& Z, const TAustauschAuftrag& A)
{
    K.Insert();
    K.FieldByName(QStringLiteral("TechSplit")).SetAsBoolean(false);
    K.FieldByName(QStringLiteral("Abteilung")).SetAsInteger(1);
    K.FieldByName(QStringLiteral("Kenner")).SetAsInteger(0);
    K.FieldByName(QStringLiteral("Kronen")).SetAsInteger(0);
    K.FieldByName(QStringLiteral("Privat")).SetAsInteger(0);
    K.FieldByName(QStringLiteral("Versand")).SetAsBoolean(false);
    K.FieldByName(QStringLiteral("MatBuch")).SetAsBoolean(true);
    if (A.Art == TKatalogArt::Labor)
        K.FieldByName(QStringLiteral("Packing")).SetAsBoolean(false);
    // Liste and Nummer form the key ArtikelImportieren searches with, so a later import finds this
    // row and edits it.
    K.FieldByName(QStringLiteral("Liste")).SetAsInteger(A.Liste);
    K.FieldByName(QStringLiteral("Nummer")).SetAsString(Z.Nummer);
    // Texts and Abteilung are set here whatever the options say: ZeileUebernehmen skips deselected
    // ones, and a new article would otherwise start without them.
    K.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Z.Bezeich);
    K.FieldByName(QStringLiteral("Zusatz")).SetAsString(Z.Zusatz);
    K.FieldByName(QStringLiteral("Abteilung")).SetAsInteger(static_cast<int>(Z.Abteilung));
}

// The reverse of ZeileUebernehmen, with the same options. D must stand on a freshly appended row,
// and the caller posts it; columns whose option is off receive no value.
void ZeileFuellen(TDBF& D, TTable& K, const TAustauschAuftrag& A)
{
    const TAustauschOptionen& O = A.Optionen;
    const bool Labor = A.Art == TKatalogArt::Labor;
    auto Feld = [&K](const QString& Name) -> TField& { return K.FieldByName(Name); };
    auto Setzen = [&D](const QString& Name, const QVariant& Wert) { D.FieldByName(Name).SetValue(Wert); };
    Setzen(QStringLiteral("NUMMER"), Feld(QStringLiteral("Nummer")).AsString());
    if (O.Bezeichnung)
        Setzen(QStringLiteral("BEZEICH"), Feld(QStringLiteral("Bezeichnung")).AsString());
    // Cut to the 254 characters AustauschSpalten gives the ZUSATZ column.
    if (O.Langtext)
        Setzen(QStringLiteral("ZUSATZ"), Feld(QStringLiteral("Zusatz")).AsString().left(254));
    if (Labor && O.Abteilung)
        Setzen(QStringLiteral("ABTEILUNG"), Feld(QStringLiteral("Abteilung")).AsInteger());
    Setzen(QStringLiteral("KENNER"), Feld(QStringLiteral("Kenner")).AsInteger());
    Setzen(QStringLiteral("PRIVAT"), Feld(QStringLiteral("Privat")).AsInteger());
    if (O.Zeitwert)
        Setzen(QStringLiteral("ZEIT"), RoundMoney(Feld(QStringLiteral("Zeitwert")).AsFloat()));
    if (Labor) {
        Setzen(QStringLiteral("KRONEN"), Feld(QStringLiteral("Kronen")).AsInteger());
        if (O.Erloeskonto)
            Setzen(QStringLiteral("KONTO"), QString::number(Feld(QStringLiteral("Erloeskonto")).AsInteger()));
        if (O.MaxMenge)
            Setzen(QStringLiteral("MAXMENGE"), Feld(QStringLiteral("MaxMenge")).AsFloat());
        if (Feld(QStringLiteral("MNGruppe")).AsInteger() > 0)
            Setzen(QStringLiteral("MATNACHW"), Feld(QStringLiteral("MNGruppe")).AsInteger());
        if (O.Verweise) {
            Setzen(QStringLiteral("BELJUM"), Feld(QStringLiteral("VerweisListe")).AsInteger());
            Setzen(QStringLiteral("VERWEIS"), Feld(QStringLiteral("Verweis")).AsString());
        }
        // An empty Einprobe leaves P20 unset, so that an import can tell "no value" from a stored
        // 0 through HatP20.
        if (O.Einproben && !Feld(QStringLiteral("Einprobe")).IsNull())
            Setzen(QStringLiteral("P20"), Feld(QStringLiteral("Einprobe")).AsInteger());
    }
    if (!O.Preis)
        return;
    // The two price settings swap roles against the import: PreisVon now names the catalogue's
    // price group and PreisAuf the file's column. With PreisVon 0 and PreisAuf 1, Preis0 goes into
    // P2.
    if (A.PreisVon >= AlleZehnPreise) {
        for (int i = 0; i < 10; ++i)
            Setzen(P(i + 1), RoundMoney(Feld(Preisfeld(i)).AsFloat()));
    } else if (A.PreisVon >= 0 && A.PreisAuf >= 0 && A.PreisAuf < 20) {
        Setzen(P(A.PreisAuf + 1), RoundMoney(Feld(Preisfeld(A.PreisVon)).AsFloat()));
    }
}

// A name beside the target that no other run uses.
QString ZwischenName(const QString& Ziel)
{
    // The temporary file shares the target's folder so that the final rename stays within one file
    // system. For "Liste.dbf" and process 4711 the name is ".Liste.4711.tmp.dbf".
    const QFileInfo I(Ziel);
    return I.absolutePath() + QStringLiteral("/.") + I.completeBaseName() +
           QStringLiteral(".%1.tmp.dbf").arg(QCoreApplication::applicationPid());
}

// dBase files end with this byte after the last record; some readers
// expect it.
void EndeMarkeAnhaengen(const QString& Pfad)
{
    QFile F(Pfad);
    // Append mode puts the byte behind the last record, so the table must be closed first.
    // Checking flush() brings a failed write to light here, before the file is renamed onto the
    // target.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Append) || F.write("\x1A", 1) != 1 || !F.flush())
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(Pfad)));
}

// On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
// refuses when the target exists.
void Umbenennen(const QString& Von, const QString& Nach)
{
    if (std::rename(QFile::encodeName(Von).constData(), QFile::encodeName(Nach).constData()) != 0)
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(Nach)));
}

}  // namespace

// Defines the layout of an exported file. ZeileFuellen and AustauschZeilenLesen use these names as
// literals, so a renamed column has to change in all three places; a dBase header holds at most
// ten characters of a name.
void AustauschSpalten(TFieldDefs& Defs)
{
    // The order other installations and the publisher's files use; readers
    // go by the column names, so files in another order are read as well.
    const auto Ganzzahl = [&Defs](const char* Name) { Defs.Add(QLatin1String(Name), ftFloat, 6, false, 0); };
    const auto Preis = [&Defs](int Spalte) { Defs.Add(P(Spalte), ftFloat, 12, false, 2); };
    // Definitions left from an earlier use would otherwise stay in front of these columns.
    Defs.Clear();
    Defs.Add(QStringLiteral("NUMMER"), ftString, 5);
    Defs.Add(QStringLiteral("BEZEICH"), ftString, 40);
    Defs.Add(QStringLiteral("ZUSATZ"), ftString, 254);
    Ganzzahl("ABTEILUNG");
    Ganzzahl("PRIVAT");
    Defs.Add(QStringLiteral("ZEIT"), ftFloat, 10, false, 2);
    // P1 stands apart from P2 to P20, which follow KONTO in the loop below.
    Preis(1);
    Ganzzahl("KENNER");
    Ganzzahl("KRONEN");
    Defs.Add(QStringLiteral("MAXMENGE"), ftFloat, 10, false, 2);
    Defs.Add(QStringLiteral("KONTO"), ftString, 5);
    for (int i = 2; i <= 20; ++i)
        Preis(i);
    Ganzzahl("MATNACHW");
    Ganzzahl("BELJUM");
    Defs.Add(QStringLiteral("VERWEIS"), ftString, 5);
}

QStringList AustauschTypNamen()
{
    return {QStringLiteral("Leistungen allgemein"),  QStringLiteral("Edelmetall"),
            QString::fromUtf8("Zähne"),              QStringLiteral("Sonstiges Material"),
            QStringLiteral("Material allgemein"),    QStringLiteral("Leistungen und Material"),
            QStringLiteral("BEL I - Leistungen"),    QStringLiteral("BEL II - Leistungen"),
            QStringLiteral("BEB - Leistungen"),      QStringLiteral("BEB 97 - Leistungen"),
            QStringLiteral("PLZ 97 - Leistungen")};
}

// The shown number is one above the entry's index: "1. Preis" is entry 0, as Preis0 is the first
// group. The entry for all ten prices comes last, at index 10.
QStringList PreisgruppenNamen()
{
    QStringList L;
    for (int i = 1; i <= 10; ++i)
        L << QStringLiteral("%1. Preis").arg(i);
    L << QStringLiteral("Alle 10 Preise");
    return L;
}

// Only the last extension is replaced: "Preise.2.dbf" leads to "Preise.2.inh" in the same folder.
QString InhaltsPfad(const QString& DbfPfad)
{
    const QFileInfo I(DbfPfad);
    return I.path() + QLatin1Char('/') + I.completeBaseName() + QStringLiteral(".inh");
}

// Returns the path in the spelling found on disk, or an empty string when there is no such file;
// the export relies on the empty result to choose a new name.
QString InhaltsDatei(const QString& DbfPfad)
{
    QString Gefunden;
    return FindFileNoCase(InhaltsPfad(DbfPfad), Gefunden) ? Gefunden : QString();
}

QStringList InhaltLesen(const QString& Pfad)
{
    QFile F(Pfad);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(Pfad)));
    // Splitting at the line feed and then dropping a carriage return accepts both kinds of line
    // end.
    QStringList Zeilen = Cp1252ToUnicode(F.readAll()).split(QLatin1Char('\n'));
    for (QString& Z : Zeilen)
        if (Z.endsWith(QLatin1Char('\r')))
            Z.chop(1);
    // A closing line end yields one empty piece after the split: "A\r\nB\r\n" gives A, B and an
    // empty string. Just that one is dropped, so blank lines before it survive, and an empty file
    // gives an empty list.
    if (!Zeilen.isEmpty() && Zeilen.last().isEmpty())
        Zeilen.removeLast();
    return Zeilen;
}

// Ends each line with CR LF, the last one too, which is the form InhaltLesen takes apart again. An
// empty list gives an empty file.
QByteArray InhaltBytes(const QStringList& Zeilen)
{
    QByteArray B;
    for (const QString& Z : Zeilen)
        B += UnicodeToCp1252(Z) + "\r\n";
    return B;
}

// Compares the record count the header promises with the records the file's size has room for, so
// a file cut short in copying is refused before a row of it reaches the catalogue.
void AustauschDateiPruefen(const QString& Pfad)
{
    QFile F(Pfad);
    if (!F.open(QIODevice::ReadOnly))
        throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(QDir::toNativeSeparators(Pfad)));
    const QByteArray Kopf = F.read(32);
    if (Kopf.size() < 32)
        throw EDBFError(QStringLiteral("Die Datei %1 ist keine dBase-Datei: der Dateikopf ist unvollständig.")
                            .arg(QDir::toNativeSeparators(Pfad)));
    // The header holds the record count at byte 4, its own length at byte 8 and the length of a
    // record at byte 10. The 64-bit type holds the full unsigned 32-bit count and lets the
    // subtraction below go negative.
    const qint64 Saetze = Zahl(Kopf, 4, 4), KopfLaenge = Zahl(Kopf, 8, 2), SatzLaenge = Zahl(Kopf, 10, 2);
    // With 1000 bytes, a header of 300 and records of 100, 7 records are present; a header naming
    // 9 is refused. A record length of 0 counts as no records, which also avoids dividing by zero.
    // Surplus bytes, such as the end mark, do no harm.
    const qint64 Vorhanden = SatzLaenge > 0 ? std::max<qint64>(0, F.size() - KopfLaenge) / SatzLaenge : 0;
    if (Vorhanden < Saetze)
        throw EDBFError(QStringLiteral("Die Datei %1 ist unvollständig: sie enthält %2 von %3 Datensätzen.")
                            .arg(QDir::toNativeSeparators(Pfad))
                            .arg(Vorhanden)
                            .arg(Saetze));
}

// Only NUMMER is required. Another column that is missing reads as empty text or 0 in each row,
// and HatP records for the prices whether their column exists. Fields are looked up once, ahead of
// the loop, not per row.
std::vector<TAustauschZeile> AustauschZeilenLesen(TDBF& Datei)
{
    TField* Nummer = Datei.FindField(QStringLiteral("NUMMER"));
    if (!Nummer)
        throw EDBFError(QStringLiteral("Die Datei %1 ist keine Austauschdatei: die Spalte NUMMER fehlt.")
                            .arg(QDir::toNativeSeparators(Datei.TableName())));
    auto F = [&Datei](const QString& Name) { return Datei.FindField(Name); };
    TField *Bezeich = F(QStringLiteral("BEZEICH")), *Zusatz = F(QStringLiteral("ZUSATZ")), *Konto = F(QStringLiteral("KONTO")),
           *Verweis = F(QStringLiteral("VERWEIS")), *Abteilung = F(QStringLiteral("ABTEILUNG")),
           *Privat = F(QStringLiteral("PRIVAT")), *Zeit = F(QStringLiteral("ZEIT")), *Kenner = F(QStringLiteral("KENNER")),
           *Kronen = F(QStringLiteral("KRONEN")), *MaxMenge = F(QStringLiteral("MAXMENGE")),
           *MatNachw = F(QStringLiteral("MATNACHW")), *BelJum = F(QStringLiteral("BELJUM"));
    TField* Preise[20];
    for (int i = 0; i < 20; ++i)
        Preise[i] = F(P(i + 1));
    auto Text = [](TField* Feld) { return Feld ? Feld->AsString() : QString(); };
    auto Wert = [](TField* Feld) { return Feld ? Feld->AsFloat() : 0.0; };
    std::vector<TAustauschZeile> Zeilen;
    // A negative count would turn into a huge size_t and make reserve throw.
    Zeilen.reserve(static_cast<size_t>(std::max(0, Datei.RecordCount())));
    for (Datei.First(); !Datei.Eof(); Datei.Next()) {
        TAustauschZeile Z;
        Z.Nummer = Nummer->AsString();
        Z.Bezeich = Text(Bezeich);
        Z.Zusatz = Text(Zusatz);
        Z.Konto = Text(Konto);
        Z.Verweis = Text(Verweis);
        Z.Abteilung = Wert(Abteilung);
        Z.Privat = Wert(Privat);
        Z.Zeit = Wert(Zeit);
        Z.Kenner = Wert(Kenner);
        Z.Kronen = Wert(Kronen);
        Z.MaxMenge = Wert(MaxMenge);
        Z.MatNachw = Wert(MatNachw);
        Z.BelJum = Wert(BelJum);
        for (int i = 0; i < 20; ++i) {
            Z.HatP[i] = Preise[i] != nullptr;
            Z.P[i] = Wert(Preise[i]);
        }
        // Stricter than HatP[19], which only says that the column exists: this also needs a value
        // in the row's cell.
        Z.HatP20 = Preise[19] && !Preise[19]->IsNull();
        Zeilen.push_back(std::move(Z));
    }
    return Zeilen;
}

// Returns the number of rows walked within the range, including those the article type filter
// passed over or that were not taken for want of Neuanlage. After an abort it counts only the rows
// finished before it.
int ArtikelImportieren(TTable& Katalog, const QString& DbfPfad, const TAustauschAuftrag& A, const TAustauschMelder& M)
{
    // Lives outside the block below because Bereich keeps pointers into it; it must not grow or
    // shrink once they are taken. The block destroys Datei before the first change to the
    // catalogue.
    std::vector<TAustauschZeile> Zeilen;
    {
        TDBF Datei;
        Datei.ReadOnly = true;
        Datei.SetTableName(DbfPfad);
        Datei.Open();
        AustauschDateiPruefen(Datei.TableName());
        Zeilen = AustauschZeilenLesen(Datei);
    }
    // The range is compared here on each row's number, never built into a
    // filter text: a number may hold any character, an apostrophe too.
    std::vector<const TAustauschZeile*> Bereich;
    for (const TAustauschZeile& Z : Zeilen)
        if (ImBereich(Z.Nummer, A))
            Bereich.push_back(&Z);

    // Counted before the article type filter, and skipped rows advance Gegangen too, so the meter
    // still reaches 100: of 4 rows with 3 filtered out it shows 25, 50, 75, 100.
    const int Gesamt = static_cast<int>(Bereich.size());
    if (M.Fortschritt)
        M.Fortschritt(Gesamt, true);
    // One transaction: an engine error part way leaves the catalogue as it
    // was, never with some rows of the file taken and others not. "Abbruch"
    // ends the walk normally and keeps the rows taken so far.
    TTransactionScope Transaktion(*Katalog.DatabaseObject());
    int Gegangen = 0;
    for (const TAustauschZeile* Z : Bereich) {
        if (Abgebrochen(M))
            break;
        // A negative ArtikelTyp switches the type filter off.
        if (A.ArtikelTyp < 0 || ArtikelTypPasst(A.ArtikelTyp, static_cast<int>(Z->Kenner), Z->Nummer, static_cast<int>(Z->Abteilung))) {
            const QString Name = QLatin1Char('[') + Z->Nummer + QStringLiteral("] ") + Z->Bezeich;
            bool Uebernehmen = true;
            // A hit also places the catalogue on the article, so Edit opens exactly that row.
            if (Katalog.FindKey({A.Liste, Z->Nummer})) {
                Katalog.Edit();
            } else if (A.Optionen.Neuanlage) {
                NeueZeile(Katalog, *Z, A);
            } else {
                Melden(M, Name + QStringLiteral(" nicht übernommen"));
                Uebernehmen = false;
            }
            if (Uebernehmen) {
                Melden(M, Name);
                try {
                    ZeileUebernehmen(Katalog, *Z, A);
                    Katalog.Post();
                } catch (...) {
                    // Discards the row still being edited before the error leaves; the transaction
                    // then ends without its Commit.
                    Katalog.Cancel();
                    throw;
                }
            }
        }
        ZeileGegangen(M, ++Gegangen, Gesamt);
    }
    // Reached after an abort as well, since the break only leaves the loop; that is how the rows
    // taken so far are kept.
    Transaktion.Commit();
    return Gegangen;
}

// Returns the number of catalogue rows walked, not of records written: rows of another article
// type count too. An abort leaves by an exception, so no count comes back then.
int ArtikelExportieren(TTable& Katalog, const QString& ZielPfad, const QStringList& Inhalt, const TAustauschAuftrag& A,
                       const TAustauschMelder& M)
{
    const QString Ziel = QFileInfo(ResolvePathNoCase(ZielPfad)).absoluteFilePath();
    const QString Zwischen = ZwischenName(Ziel);
    // Clears away a leftover from an earlier attempt under the same process id.
    QFile::remove(Zwischen);
    int Gegangen = 0;
    try {
        TDBF Datei;
        Datei.CodePage = 1252;
        Datei.SetTableName(Zwischen);
        AustauschSpalten(Datei.FieldDefs);
        Datei.CreateTable();
        Datei.Open();

        // Drops a range the caller may have left set. The new one gives Liste and Nummer as its
        // bounds, so the catalogue's active index has to begin with these two fields.
        Katalog.CancelRange();
        Katalog.SetRange({A.Liste, A.VonNummer}, {A.Liste, A.BisNummer});
        // Read after SetRange, so it counts the range and can serve as the total for the meter.
        const int Gesamt = Katalog.RecordCount();
        if (M.Fortschritt)
            M.Fortschritt(Gesamt, true);
        for (Katalog.First(); !Katalog.Eof() && !Abgebrochen(M); Katalog.Next()) {
            Melden(M, QLatin1Char('[') + Katalog.FieldByName(QStringLiteral("Nummer")).AsString() + QStringLiteral("] ") +
                          Katalog.FieldByName(QStringLiteral("Bezeichnung")).AsString());
            if (A.ArtikelTyp < 0 || ArtikelTypPasst(A.ArtikelTyp, Katalog.FieldByName(QStringLiteral("Kenner")).AsInteger(),
                                                    Katalog.FieldByName(QStringLiteral("Nummer")).AsString(),
                                                    Katalog.FieldByName(QStringLiteral("Abteilung")).AsInteger())) {
                Datei.Append();
                ZeileFuellen(Datei, Katalog, A);
                Datei.Post();
            }
            ZeileGegangen(M, ++Gegangen, Gesamt);
        }
        Katalog.CancelRange();
        // The file has to be closed before the end mark is appended and the rename takes place.
        Datei.Close();
        // A half-written file never replaces the older, complete one.
        if (Abgebrochen(M))
            Abort();
        EndeMarkeAnhaengen(Zwischen);
        // A content file already there keeps its spelling (".INH" on the practice side).
        const QString Vorhanden = InhaltsDatei(Ziel);
        // Written ahead of the rename: if this fails, the exchange file already at the target is
        // still untouched.
        WriteFileAtomically(Vorhanden.isEmpty() ? InhaltsPfad(Ziel) : Vorhanden, InhaltBytes(Inhalt));
        Umbenennen(Zwischen, Ziel);
    } catch (const EDBFError& E) {
        // Datei belongs to the try block and is destroyed before a handler runs, so the temporary
        // file is no longer held by it when it is removed.
        QFile::remove(Zwischen);
        // Named by the target: the file beside it is a detail of the writing.
        throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(Ziel), E.Message()));
    } catch (const EFCreateError& E) {
        QFile::remove(Zwischen);
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(Ziel), E.Message()));
    } catch (...) {
        // Other errors, the one raised by Abort among them, pass on unchanged once the temporary
        // file is removed.
        QFile::remove(Zwischen);
        throw;
    }
    return Gegangen;
}
