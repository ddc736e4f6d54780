/*
 * Reads a VDDS billing file of fixed-length records, splits it into invoices and writes it back
 * with laboratory vouchers added. LoadRzFile checks the file against its last record, the trailer,
 * and ImportRzFile then hands each invoice to a callback and keeps the trailer.
 * KannLaborbelegAufnehmen tells whether an invoice can take a voucher. SaveRzFile has RzRecords
 * build the output, which calls BelegAnfuegen for each invoice with a voucher and corrects count
 * and sum in the kept trailer, so an import must come before a save. Amounts are handled as whole
 * cents throughout, and a number too long for its column raises an error.
 */
#include "patients/TRzDatei.h"

#include "platform/os/FileReplace.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileWrite.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Length of a record in characters without its line end. It is checked on the trailer when reading
// and kept by Auffuellen when writing.
constexpr int SatzLaenge = 254;
// Far beyond any real file; a larger one is refused before it is read.
constexpr qint64 GroessteDatei = qint64(1) << 30;

// Serves both as the text searched for in an invoice's positions and as the text of a newly added
// one, so a position added here is recognised later and replaced instead of doubled.
const QString Fremdlabor = QStringLiteral("Fremdlabor");

// Columns count from 1 and both ends belong to the result, as in a record description: 27 to 30
// becomes mid(26, 4). A record that is too short gives a shorter or empty text and no error.
QString Spalten(const QString& Satz, int Von, int Bis)
{
    return Satz.mid(Von - 1, Bis - Von + 1);
}

// Puts Text at column Von, filling a short record with blanks up to it.
void Setzen(QString& Satz, int Von, const QString& Text)
{
    // Text at column 61 with 8 characters needs a length of 60 + 8 = 68; a shorter record is
    // padded to that first.
    if (Satz.size() < Von - 1 + Text.size())
        Satz = Satz.leftJustified(Von - 1 + Text.size(), QLatin1Char(' '));
    // Replaces exactly as many characters as it writes, so the columns behind keep their places.
    Satz.replace(Von - 1, Text.size(), Text);
}

// Pads to the record length and, by the last argument, also cuts what is longer.
QString Auffuellen(const QString& Satz)
{
    return Satz.leftJustified(SatzLaenge, QLatin1Char(' '), true);
}

// Amount for messages, in German notation: 123456789 cents become "1.234.567,89". The sign is
// split off first, so that -5 cents give "-0,05" and keep their minus although the euro part is
// zero.
QString BetragText(qint64 Cent)
{
    const qint64 Betrag = Cent < 0 ? -Cent : Cent;
    QString Euro = QString::number(Betrag / 100);
    // Works from the right. With "1234567" the points go in at 4 and then at 1; an insertion does
    // not shift the positions still to come, which lie to its left.
    for (int I = Euro.size() - 3; I > 0; I -= 3)
        Euro.insert(I, QLatin1Char('.'));
    return QStringLiteral("%1%2,%3").arg(Cent < 0 ? QStringLiteral("-") : QString(), Euro)
        .arg(Betrag % 100, 2, 10, QLatin1Char('0'));
}

// Digits of |Wert| zero-filled to N; a value with more digits is refused, never cut.
QString Ziffern(qint64 Wert, int N, const QString& Anzeige, const QString& Feld)
{
    // The sign is dropped here. A caller whose field has a place for it writes it separately.
    const QString Text = QString::number(Wert < 0 ? -Wert : Wert);
    if (Text.size() > N) {
        if (Feld.isEmpty())
            throw ERzError(QStringLiteral("Der Wert %1 passt nicht in ein Feld mit %2 Stellen.").arg(Anzeige).arg(N));
        throw ERzError(QStringLiteral("Der Wert %1 passt nicht in das Feld \"%2\" (%3 Stellen).")
                           .arg(Anzeige, Feld).arg(N));
    }
    return Text.rightJustified(N, QLatin1Char('0'));
}

// Fixed-width amount in cents without a separator: 12345 cents in 7 columns give "0012345". The
// formatted amount is passed along so that an error shows the user a readable value.
QString BetragFeld(qint64 Cent, int N, const QString& Feld)
{
    return Ziffern(Cent, N, BetragText(Cent), Feld);
}

// Columns that hold a number of cents; blanks around it are allowed.
qint64 CentSpalten(const QString& Text)
{
    // At most 15 digits, which fit a 64-bit number with room for the additions that follow. A
    // blank field or one with a sign does not match and is refused.
    static const QRegularExpression Nur(QStringLiteral("^\\s*(\\d{1,15})\\s*$"));
    const auto M = Nur.match(Text);
    if (!M.hasMatch())
        throw EConvertError(QStringLiteral("\"%1\" ist kein gültiger Betrag.").arg(Text.trimmed()));
    return M.captured(1).toLongLong();
}

// A field without a valid number counts as 0, so numbering that builds on it starts at 1.
int SatzNummer(const QString& Satz)
{
    return Spalten(Satz, 27, 30).trimmed().toInt();
}

QString Satzart(const QString& Satz)
{
    return Spalten(Satz, 23, 26);
}

// Reads eight digits as year, month and day. Anything that is not a calendar date, such as eight
// zeros, gives 0, which stands for no date.
TDateTime SatzDatum(const QString& Text)
{
    TDateTime Ergebnis = 0;
    bool J = false, M = false, T = false;
    const int Jahr = Text.mid(0, 4).toInt(&J);
    const int Monat = Text.mid(4, 2).toInt(&M);
    const int Tag = Text.mid(6, 2).toInt(&T);
    if (!J || !M || !T || !TryEncodeDate(Jahr, Monat, Tag, Ergebnis))
        return 0;
    return Ergebnis;
}

// Anz × Eur in cents: Anz in hundredths, rounded half away from zero.
qint64 Produkt(qint64 AnzHundertstel, qint64 EurCent)
{
    // Two 64-bit factors can exceed 64 bits, so the product is formed in 128. Example: 1,50 times
    // 3,33 is 150 x 333 = 49950; plus 50 and divided by 100 gives 500 cents. Rounding on the
    // absolute value treats negative amounts alike.
    const __int128 P = __int128(AnzHundertstel) * EurCent;
    const __int128 Betrag = P < 0 ? -P : P;
    __int128 Cent = (Betrag + 50) / 100;
    // Tested while still in 128 bits, as the conversion below would otherwise cut the value.
    if (Cent > (__int128(1) << 62))
        throw EConvertError(QStringLiteral("Der Betrag einer Belegzeile ist zu groß."));
    return qint64(P < 0 ? -Cent : Cent);
}

}  // namespace

// Text column of exactly N characters, filled with blanks on the right and cut if longer. With an
// empty text it serves as a blank filler in the record lines below.
QString RzTextField(const QString& Text, int N)
{
    return Text.leftJustified(N, QLatin1Char(' '), true);
}

// Whole-number column. Decimals after a comma are cut off, so "2,50" in two columns gives "02". An
// empty text, zero or something unreadable gives zeros, which BelegAnfuegen uses to fill unused
// numeric columns.
QString RzIntField(const QString& Text, int N, const QString& Feld)
{
    bool Ok = false;
    const qint64 Wert = Text.section(QLatin1Char(','), 0, 0).trimmed().toLongLong(&Ok);
    if (!Ok || Wert == 0)
        return QString(N, QLatin1Char('0'));
    // The minus takes one of the N places, leaving N - 1 for digits.
    if (Wert < 0)
        return QLatin1Char('-') + Ziffern(Wert, N - 1, QString::number(Wert), Feld);
    return Ziffern(Wert, N, QString::number(Wert), Feld);
}

// Turns a typed amount into cents by text alone, without floating point. "12,5" gives 1250 and
// "12,345" gives 1200 + 34 + 1 = 1235. BelegAnfuegen also uses it for quantities, which then come
// out in hundredths.
qint64 RzCents(const QString& Text)
{
    static const QRegularExpression Betrag(QStringLiteral("^\\s*([+-]?)(\\d{0,15})(?:,(\\d*))?\\s*$"));
    const auto M = Betrag.match(Text);
    const QString Euro = M.captured(2);
    const QString Nachkomma = M.captured(3);
    // The pattern lets both parts be missing, so an empty text or a lone sign would match; it is
    // refused here rather than read as zero.
    if (!M.hasMatch() || (Euro.isEmpty() && Nachkomma.isEmpty()))
        throw EConvertError(QStringLiteral("\"%1\" ist kein gültiger Betrag.").arg(Text.trimmed()));
    // A single decimal is filled on the right, so the 5 in "12,5" counts as 50 and not as 5.
    qint64 Cent = Euro.toLongLong() * 100 + Nachkomma.left(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    // The third decimal alone decides the rounding. The sign is applied afterwards, so "-12,345"
    // becomes -1235, away from zero.
    if (Nachkomma.size() > 2 && Nachkomma.at(2) >= QLatin1Char('5'))
        ++Cent;
    return M.captured(1) == QLatin1String("-") ? -Cent : Cent;
}

QString RzAmountField(const QString& Text, int N, const QString& Feld)
{
    return BetragFeld(RzCents(Text), N, Feld);
}

QString RzDateField(TDateTime Date, int N)
{
    // Zero and one stand for no date and are written as zeros, which SatzDatum reads back as 0.
    if (Date <= 1)
        return QString(N, QLatin1Char('0'));
    int J = 0, M = 0, T = 0;
    DecodeDate(Date, J, M, T);
    return RzTextField(QStringLiteral("%1%2%3")
                           .arg(J, 4, 10, QLatin1Char('0'))
                           .arg(M, 2, 10, QLatin1Char('0'))
                           .arg(T, 2, 10, QLatin1Char('0')),
                       N);
}

// The name area is split into 40, 40 and 20 characters. The result has the form surname, comma,
// salutation, first name and third part, with empty parts left out and no comma when nothing
// follows. Without a surname the result is empty, even if a first name is present.
QString FormatPatientName(const QString& NameArea, const QString& Sex)
{
    const QString Name = NameArea.mid(0, 40).trimmed();
    const QString Vorname = NameArea.mid(40, 40).trimmed();
    const QString Dritter = NameArea.mid(80, 20).trimmed();
    if (Name.isEmpty())
        return QString();
    QString Anrede = Sex == QLatin1String("1") ? QStringLiteral("Herr")
                     : Sex == QLatin1String("2") ? QStringLiteral("Frau")
                                                 : QString();
    for (const QString& Teil : {Vorname, Dritter}) {
        if (Teil.isEmpty())
            continue;
        Anrede = Anrede.isEmpty() ? Teil : Anrede + QLatin1Char(' ') + Teil;
    }
    return Anrede.isEmpty() ? Name : Name + QStringLiteral(", ") + Anrede;
}

TRzDatei::TRzDatei(const QString& Arbeitsordner, const QString& TempOrdner)
    : Arbeitsordner(Arbeitsordner), TempOrdner(TempOrdner)
{
}

// Reads the file and proves it complete by its trailer: length, own file name and record count.
// Lines is filled before these checks, so it must not be used after an exception; Kopf changes
// just when all of them have passed. Of the records, the trailer is the one whose length is
// tested.
void TRzDatei::LoadRzFile(QStringList& Lines, const QString& FileName)
{
    QFile Datei(FileName);
    if (!QFileInfo(FileName).isFile() || Datei.size() > GroessteDatei || !Datei.open(QIODevice::ReadOnly))
        throw ERzError(QStringLiteral("Die Datei kann nicht geöffnet werden. Sie ist beschädigt oder zu groß."));
    const QByteArray Bytes = Datei.readAll();
    // A failed read can return part of the file, so the error state is asked for as well.
    if (Datei.error() != QFileDevice::NoError)
        throw ERzError(QStringLiteral("Die Datei kann nicht geöffnet werden. Sie ist beschädigt oder zu groß."));
    QString Text = Cp1252ToUnicode(Bytes);
    // The pair has to be replaced first; otherwise its CR would become a line break of its own and
    // each record would be followed by an empty one.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = Text.split(QLatin1Char('\n'));
    // The line end of the last record leaves an empty piece after the split. It has to go, or it
    // would be taken for the trailer.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();

    const QString Letzte = Lines.isEmpty() ? QString() : Lines.last();
    if (Letzte.size() != SatzLaenge)
        throw ERzError(QStringLiteral("Die Länge der Datensätze ist nicht korrekt (254 Zeichen)."));
    // The trailer names its file in columns 55 to 66. Upper and lower case do not matter, but a
    // file renamed on disk is refused here.
    if (Spalten(Letzte, 55, 66).trimmed().toUpper() != QFileInfo(FileName).fileName().toUpper())
        throw ERzError(QStringLiteral("Das Format der Datensätze ist nicht korrekt (Dateiname)."));
    const QString Anzahl = Spalten(Letzte, 46, 50).trimmed();
    bool Ok = false;
    int Gelesen = Anzahl.toInt(&Ok);
    if (!Ok)
        Gelesen = 0;
    // The count leaves out the trailer itself: eleven lines must state 10. An unreadable count is
    // treated as 0 and so fits just a file that consists of the trailer alone.
    if (Gelesen != Lines.size() - 1)
        throw ERzError(QStringLiteral("Die Anzahl der Datensätze ist nicht korrekt (") + Anzahl + QStringLiteral(")."));

    Kopf.KundenNummer = Spalten(Letzte, 1, 8).trimmed();
    Kopf.InterfaceVersion =
        QStringLiteral("VDDS-RZ ") + Spalten(Letzte, 9, 10) + QStringLiteral(" (") + Spalten(Letzte, 87, 89) + QLatin1Char(')');
    // Columns 67 to 78 hold year, month, day, hour and minute without separators and are
    // rearranged as day.month.year, hour:minute.
    Kopf.ErstellungsDatum = Spalten(Letzte, 73, 74) + QLatin1Char('.') + Spalten(Letzte, 71, 72) + QLatin1Char('.') +
                            Spalten(Letzte, 67, 70) + QStringLiteral(", ") + Spalten(Letzte, 75, 76) + QLatin1Char(':') +
                            Spalten(Letzte, 77, 78);
    Kopf.ErstellerSystem = Spalten(Letzte, 79, 82) + QStringLiteral(" (") + Spalten(Letzte, 101, 106) + QLatin1Char(')');
}

bool TRzDatei::IstEinfacherDateiname(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar C : Name) {
        // Refuses both kinds of path separator and the control characters below 0x20 and from 0x7f
        // to 0x9f. The name is appended to a folder path by ImportRzFile and must not lead out of
        // it.
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C.unicode() < 0x20 || C.unicode() == 0x7f ||
            (C.unicode() >= 0x80 && C.unicode() < 0xa0))
            return false;
    }
    return true;
}

// Takes apart the text ImportRzFile puts together in OrgDat. The end of the last record leaves an
// empty piece that is dropped, so an empty text gives an empty list, which the callers test for.
QStringList TRzDatei::Saetze(const QString& OrgDat)
{
    QString Text = OrgDat;
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList Liste = Text.split(QLatin1Char('\n'));
    if (!Liste.isEmpty() && Liste.last().isEmpty())
        Liste.removeLast();
    return Liste;
}

// Groups neighbouring records with the same number in columns 11 to 20 into one invoice and
// reports each when the next begins. Records of one number that do not stand together are reported
// as separate invoices. On the way, page images named in the file are copied to the working
// folder.
void TRzDatei::ImportRzFile(const QStringList& Lines, const QString& FileName,
                            const std::function<void(const TRzRechnung&)>& Zeile)
{
    const QString Quelle = QFileInfo(FileName).absolutePath();
    TRzRechnung Rechnung;
    bool Offen = false;
    // Hands out the collected invoice if there is one. It runs at each change of number and once
    // after the loop, as the last invoice has no successor to trigger it.
    auto Abschliessen = [&] {
        if (Offen)
            Zeile(Rechnung);
        Offen = false;
    };
    // Stops before the last line, which is the trailer, and does not run at all for an empty list.
    for (int I = 0; I + 1 < Lines.size(); ++I) {
        const QString& Satz = Lines.at(I);
        const QString Nummer = Spalten(Satz, 11, 20).trimmed();
        // Offen is needed for the first record: with a blank number it would equal the empty
        // number of the fresh structure and no invoice would be started.
        if (!Offen || Nummer != Rechnung.ZaRgNr) {
            Abschliessen();
            Rechnung = TRzRechnung();
            Rechnung.ZaRgNr = Nummer;
            bool Ok = false;
            // The billing kind is taken from the invoice's first record; if it cannot be read as a
            // number, 3 is used.
            Rechnung.AbrArt = Spalten(Satz, 21, 22).trimmed().toInt(&Ok);
            if (!Ok)
                Rechnung.AbrArt = 3;
            Offen = true;
        }
        // The record is kept unchanged, so an invoice that gets no voucher is written out again
        // exactly as it was read.
        Rechnung.OrgDat += Satz + QStringLiteral("\r\n");

        const QString Art = Spalten(Satz, 21, 22);
        // Patient data is taken just from records of the invoice's own kind, for example "03" for
        // 3. The copies that BelegAnfuegen writes under kind 51 are passed over.
        if (Art == QStringLiteral("%1").arg(Rechnung.AbrArt, 2, 10, QLatin1Char('0'))) {
            // Both record types hold the name in the same columns but birth date and sex in
            // different ones. If an invoice has both, the later record wins.
            if (Satzart(Satz) == QLatin1String("0100")) {
                Rechnung.PatNam = FormatPatientName(Spalten(Satz, 31, 150), Spalten(Satz, 247, 247));
                Rechnung.PatGeb = SatzDatum(Spalten(Satz, 239, 246));
            } else if (Satzart(Satz) == QLatin1String("0110")) {
                Rechnung.PatNam = FormatPatientName(Spalten(Satz, 31, 150), Spalten(Satz, 159, 159));
                Rechnung.PatGeb = SatzDatum(Spalten(Satz, 151, 158));
            }
        }
        // Kinds 50 and 51 mark voucher blocks inside the invoice, the practice's own one and the
        // laboratory's. LabBel later keeps a second laboratory voucher from being added.
        if (Art == QLatin1String("50"))
            Rechnung.EigBel = true;
        else if (Art == QLatin1String("51"))
            Rechnung.LabBel = true;

        if (Satzart(Satz) == QLatin1String("0850")) {
            // The name comes from the file: only a plain name beside the file
            // is copied, never a path that reaches elsewhere.
            const QString Name = Spalten(Satz, 36, 47).trimmed();
            if (IstEinfacherDateiname(Name)) {
                const QFileInfo Von(Quelle + QLatin1Char('/') + Name);
                const QFileInfo Nach(Arbeitsordner + QLatin1Char('/') + Name);
                // A file that already lies in the working folder is its own copy.
                if (Von.isFile() && Von.canonicalFilePath() != Nach.canonicalFilePath()) {
                    // The copy is made under a temporary name and then renamed, so an interrupted
                    // copy does not replace an image already in the working folder.
                    const QString Zwischen = Nach.absoluteFilePath() + QStringLiteral(".kopie");
                    // QFile::copy does not overwrite, so a remainder of an earlier attempt would
                    // block the copy.
                    QFile::remove(Zwischen);
                    if (QFile::copy(Von.absoluteFilePath(), Zwischen)) {
                        // A failed copy or rename does not stop the import; the temporary file is
                        // cleared away and the next record follows.
                        if (!ReplaceFileByRename(Zwischen, Nach.absoluteFilePath()))
                            QFile::remove(Zwischen);
                    }
                }
            }
            // The flags tell that the file lists images, whether or not the copy above succeeded.
            if (Art == QLatin1String("50"))
                Rechnung.EigBil = true;
            else if (Art == QLatin1String("51"))
                Rechnung.LabBil = true;
        }
    }
    Abschliessen();
    // Kept for RzRecords, which writes it back with new count and sum.
    Trailer = Lines.isEmpty() ? QString() : Lines.last();
}

// Accepts kinds 1 to 49, as 50 and 51 are voucher kinds, and refuses a second laboratory voucher.
// It also asks for a 0500 position under the first record's key, the condition without which
// BelegAnfuegen raises an error.
bool TRzDatei::KannLaborbelegAufnehmen(const TRzRechnung& Rechnung)
{
    if (Rechnung.AbrArt < 1 || Rechnung.AbrArt > 49 || Rechnung.LabBel)
        return false;
    const QStringList Records = Saetze(Rechnung.OrgDat);
    if (Records.isEmpty())
        return false;
    const QString Praefix = Records.first().left(22) + QStringLiteral("0500");
    for (const QString& Satz : Records) {
        if (Satz.left(26) == Praefix)
            return true;
    }
    return false;
}

// Adds one voucher, read from the INI file, to one invoice. The gross goes into the invoice as
// external-laboratory position, the totals move by the difference, and the voucher follows as a
// block of kind 51. Records is changed in place, Ausgabe is appended to, and Gesamt collects the
// change for the trailer.
void TRzDatei::BelegAnfuegen(QStringList& Records, const QString& IniFile, bool MitBildern, QStringList& Ausgabe,
                             qint64& Gesamt)
{
    const TIniFile Ini(IniFile);
    const QString P = Records.first().left(22);
    // The amount by which the invoice grows. If a position of 100,00 is replaced by 120,00, D is
    // -10000 + 12000 = 2000 cents; a newly added position counts in full.
    qint64 D = 0;
    // A missing or empty gross makes RzCents throw, before any record has been changed.
    const qint64 G = RzCents(Ini.ReadString(QStringLiteral("BELEG"), QStringLiteral("Brutto"), QString()));
    const QString GFeld = BetragFeld(G, 7, QStringLiteral("Fremdlabor"));
    // The position keeps its amount in columns 61 to 67 without a sign and the sign behind it in
    // column 68.
    const QString GVorzeichen = G >= 0 ? QStringLiteral("+") : QStringLiteral("-");

    // 1. The invoice's external-laboratory position takes the voucher's gross.
    int Letzte0500 = -1;
    int Fremd = -1;
    for (int I = 0; I < Records.size(); ++I) {
        if (Records.at(I).left(26) != P + QLatin1String("0500"))
            continue;
        // Two places are looked for in one pass: the last position, behind which a new one would
        // go, and the first that already names an external laboratory.
        Letzte0500 = I;
        if (Fremd < 0 && Records.at(I).contains(Fremdlabor))
            Fremd = I;
    }
    if (Fremd >= 0) {
        QString& Satz = Records[Fremd];
        qint64 Alt = CentSpalten(Spalten(Satz, 61, 67));
        if (Spalten(Satz, 68, 68) == QLatin1String("-"))
            Alt = -Alt;
        // The old amount leaves the difference before its columns are overwritten.
        D -= Alt;
        Setzen(Satz, 61, GFeld + GVorzeichen);
        D += G;
    } else if (Letzte0500 >= 0) {
        const QString Null7(7, QLatin1Char('0'));
        // The first 30 columns, key and record number, come from the last position. With 29
        // characters of text and the letter D the amount starts at column 61, where the branch
        // above looks for it.
        const QString Neu = Auffuellen(
            Records.at(Letzte0500).left(30) + RzTextField(Fremdlabor, 29) + QLatin1Char('D') + GFeld + GVorzeichen +
            RzTextField({}, 38) + Null7 + RzTextField({}, 39) + Null7 + RzTextField({}, 39) + Null7 +
            RzTextField({}, 15) + QStringLiteral("00      00      00      00"));
        Records.insert(Letzte0500 + 1, Neu);
        D += G;
        // The new record carries a copied number, so it and all records behind it are renumbered
        // without gaps. If the last position was 7, the new one becomes 8 and its successor 9.
        const int Basis = SatzNummer(Records.at(Letzte0500));
        for (int I = Letzte0500 + 1; I < Records.size(); ++I)
            Setzen(Records[I], 27, Ziffern(Basis + (I - Letzte0500), 4, QString::number(Basis + (I - Letzte0500)),
                                           QStringLiteral("Satznummer")));
    } else {
        throw ERzError(QStringLiteral("Die Rechnung %1 enthält keine Leistungsposition; der Laborbeleg kann "
                                      "nicht angefügt werden.")
                           .arg(Spalten(Records.first(), 11, 20).trimmed()));
    }

    // 2. The invoice's totals.
    for (QString& Satz : Records) {
        if (Satz.left(26) != P + QLatin1String("0200"))
            continue;
        // Two totals of the invoice, each ten columns wide, are moved by the same difference. The
        // loop ends with the first 0200 record.
        for (const int Von : {89, 125}) {
            const qint64 Neu = CentSpalten(Spalten(Satz, Von, Von + 9)) + D;
            Setzen(Satz, Von, BetragFeld(Neu, 10, QStringLiteral("Rechnungssumme")));
        }
        break;
    }

    // 3. The invoice, then the voucher block under its own key.
    Ausgabe += Records;
    const QString& Letzter = Records.last();
    // The block shares the first 20 columns with the invoice, and thereby its number, so a later
    // import groups both together. Just the kind changes to 51.
    const QString K = Letzter.left(20) + QStringLiteral("51");
    int R = SatzNummer(Letzter) + 1;
    // Each call uses up one record number, continuing from the invoice's last record, so the order
    // of the calls is the order in the file. The head is 20 + 2 + 4 + 4 = 30 characters long; what
    // is appended starts at column 31.
    auto Satz = [&](const char* Art) {
        const QString Kopf = K + QLatin1String(Art) + Ziffern(R, 4, QString::number(R), QStringLiteral("Satznummer"));
        ++R;
        return Kopf;
    };

    // 4. Patient copies.
    if (Satzart(Records.first()) == QLatin1String("0100"))
        Ausgabe += Auffuellen(Satz("0100") + Records.first().mid(30));
    // The second patient record is optional. From column 31 on it is copied as it is, under the
    // voucher's own head.
    if (Records.size() > 1 && Satzart(Records.at(1)) == QLatin1String("0110"))
        Ausgabe += Auffuellen(Satz("0110") + Records.at(1).mid(30));

    // 5. Sender.
    const QString Sender = QStringLiteral("SENDER");
    // One line holds postal code and town: "12345 Ort" gives 12345 from the first five characters
    // and the town from the seventh, skipping the blank.
    const QString Labor3 = Ini.ReadString(Sender, QStringLiteral("Labor3"), QString());
    Ausgabe += Auffuellen(Satz("0130") + RzTextField(Ini.ReadString(Sender, QStringLiteral("Labor1"), {}), 40) +
                          RzTextField({}, 40) + RzTextField(Ini.ReadString(Sender, QStringLiteral("FactKdNr"), {}), 8) +
                          RzTextField(Ini.ReadString(Sender, QStringLiteral("Labor2"), {}), 40) + RzTextField({}, 3) +
                          RzIntField(Labor3.left(5), 5, QStringLiteral("Postleitzahl")) +
                          RzTextField(Labor3.mid(6), 40) + RzIntField({}, 9));

    // 6. Voucher header.
    const QString Beleg = QStringLiteral("BELEG");
    // The date is stored as a day number; without an entry the current day is used.
    const TDateTime Datum = Ini.ReadInteger(Beleg, QStringLiteral("Datum"), int(Date()));
    const bool Factoring = Ini.ReadInteger(Beleg, QStringLiteral("Factoring"), 0) > 0;
    // The widths put the gross into columns 89 to 98 and the net amount into 125 to 134, the same
    // two places step 2 adjusts in an invoice's 0200 record.
    Ausgabe += Auffuellen(Satz("0200") + RzDateField(Datum, 8) + RzIntField({}, 8) +
                          (Factoring ? QStringLiteral("A") : QStringLiteral(" ")) + RzIntField({}, 41) +
                          BetragFeld(G, 10, QStringLiteral("Brutto")) + RzIntField({}, 22) + QLatin1Char('R') +
                          RzIntField({}, 3) +
                          RzAmountField(Ini.ReadString(Beleg, QStringLiteral("Netto"), {}), 10, QStringLiteral("Netto")) +
                          RzTextField({}, 2) + RzIntField({}, 8));

    // 7. Lines.
    const QString Zeilen = QStringLiteral("ZEILEN");
    // Without a count no line records are written. The entries are numbered from 1, so Anz1
    // belongs to Eur1, Typ1 and so on.
    const int Anzahl = Ini.ReadInteger(Zeilen, QStringLiteral("Count"), 0);
    for (int I = 1; I <= Anzahl; ++I) {
        const QString Nr = QString::number(I);
        const QString Anz = Ini.ReadString(Zeilen, QStringLiteral("Anz") + Nr, {});
        const QString Eur = Ini.ReadString(Zeilen, QStringLiteral("Eur") + Nr, {});
        const int Typ = Ini.ReadInteger(Zeilen, QStringLiteral("Typ") + Nr, 0);
        const int Son = Ini.ReadInteger(Zeilen, QStringLiteral("Son") + Nr, 0);
        // The quantity in hundredths: "2,35" becomes 235, so the line total can be worked out in
        // whole numbers.
        const qint64 AnzH = RzCents(Anz);
        const qint64 EurC = RzCents(Eur);
        // Put in front of the column name in error messages, so that the user learns which voucher
        // line does not fit.
        const QString Zeile = QStringLiteral("Zeile %1: ").arg(I);
        // The two-digit quantity column holds whole units only. For Typ 1 the exact quantity
        // follows in the last six columns, so 2,35 appears as "02" there and as "000235" at the
        // end; for other lines those columns are zeros.
        Ausgabe += Auffuellen(
            Satz("0300") + RzDateField(0, 8) + RzTextField({}, 30) + RzIntField(Anz, 2, Zeile + QStringLiteral("Menge")) +
            RzTextField(Ini.ReadString(Zeilen, QStringLiteral("LNr") + Nr, {}), 8) + RzIntField({}, 6) +
            BetragFeld(EurC, 7, Zeile + QStringLiteral("Einzelpreis")) + QStringLiteral("ET") +
            RzTextField(Ini.ReadString(Zeilen, QStringLiteral("Bez") + Nr, {}), 60) +
            (Typ == 1 ? QLatin1Char('M') : Son < 2 ? QLatin1Char('B') : QLatin1Char('G')) + RzTextField({}, 6) +
            RzIntField({}, 2) + RzTextField({}, 8) +
            BetragFeld(Produkt(AnzH, EurC), 7, Zeile + QStringLiteral("Gesamtpreis")) + RzIntField({}, 32) +
            QStringLiteral(" 0") +
            (Typ == 1 ? BetragFeld(AnzH, 6, Zeile + QStringLiteral("Materialmenge")) : RzIntField({}, 6)));
    }

    // 8. Page images.
    if (MitBildern) {
        // The names are numbered from Att0, the pages from 1. After the five-digit page number the
        // file name lands in columns 36 to 47, where ImportRzFile reads it.
        const QString Anhang = QStringLiteral("Attachements");
        const int Seiten = Ini.ReadInteger(Anhang, QStringLiteral("Count"), 0);
        for (int I = 1; I <= Seiten; ++I)
            Ausgabe += Auffuellen(
                Satz("0850") + Ziffern(I, 5, QString::number(I), QStringLiteral("Seite")) +
                RzTextField(Ini.ReadString(Anhang, QStringLiteral("Att%1").arg(I - 1), {}), 12) +
                RzTextField(QStringLiteral("Laborbeleg Seite %1").arg(I), 22));
    }
    // Added at the very end, so a voucher that raised an error has not changed the sum.
    Gesamt += D;
}

QStringList TRzDatei::RzRecords(const QList<TRzRechnung>& Rechnungen)
{
    // The trailer comes from ImportRzFile; without a preceding import there is none to bring up to
    // date.
    if (Trailer.size() != SatzLaenge)
        throw ERzError(QStringLiteral("Es wurde keine VDDS-Datei eingelesen."));
    QStringList Ausgabe;
    qint64 Gesamt = 0;
    int N = 0;
    for (const TRzRechnung& Rechnung : Rechnungen) {
        QStringList Records = Saetze(Rechnung.OrgDat);
        // Invoices without a voucher text are passed through unchanged. Those whose voucher was
        // already in the imported file belong here too, as long as LabSvq is empty.
        if (!Rechnung.LabBel || Rechnung.LabSvq.isEmpty() || Records.isEmpty()) {
            Ausgabe += Records;
            continue;
        }
        QString Text = Rechnung.LabSvq;
        // Both steps are needed: replacing a bare LF at once would turn an existing CR LF into CR
        // CR LF.
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // Each voucher of a run gets its own file name; the numbers start at 0 again with the next
        // run, which replaces the earlier files.
        const QString IniFile = TempOrdner + QStringLiteral("/Svq%1.ini").arg(N++);
        WriteFileAtomically(IniFile, UnicodeToCp1252(Text));
        BelegAnfuegen(Records, IniFile, Rechnung.LabBil, Ausgabe, Gesamt);
    }
    QString Schluss = Trailer;
    // Counted before the trailer is appended, because the stated number leaves it out, as
    // LoadRzFile checks.
    Setzen(Schluss, 46, Ziffern(Ausgabe.size(), 5, QString::number(Ausgabe.size()),
                                QStringLiteral("Anzahl der Datensätze")));
    // The invoices themselves are not summed again: the old total in columns 35 to 45 is moved by
    // what the vouchers have changed.
    const qint64 Summe = CentSpalten(Spalten(Schluss, 35, 45)) + Gesamt;
    Setzen(Schluss, 35, BetragFeld(Summe, 11, QStringLiteral("Gesamtsumme")));
    Ausgabe += Schluss;
    return Ausgabe;
}

void TRzDatei::SaveRzFile(const QString& FileName, const QList<TRzRechnung>& Rechnungen)
{
    // All records are built before the target is touched, so an amount that does not fit leaves an
    // existing file as it was.
    const QStringList Ausgabe = RzRecords(Rechnungen);
    QByteArray Bytes;
    // Two bytes more for each record for its CR LF; in the code page a character takes one byte.
    Bytes.reserve(Ausgabe.size() * (SatzLaenge + 2));
    for (const QString& Satz : Ausgabe) {
        Bytes += UnicodeToCp1252(Satz);
        Bytes += "\r\n";
    }
    // Any folder in FileName is dropped and the file goes to the working folder. Its name has to
    // stay the one stated in the trailer, or LoadRzFile will refuse it.
    WriteFileAtomically(QDir(Arbeitsordner).filePath(QFileInfo(FileName).fileName()), Bytes);
}
