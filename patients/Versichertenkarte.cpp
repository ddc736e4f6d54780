/*
 * Takes a health-insurance card from the terminal to the database in two separate steps.
 * ReadInsuranceCard drives the terminal through a fixed series of commands and has
 * KartenDatenLesen split the response into one string per tag. KarteUebernehmen then finds the
 * insurer and the patient, asks the user what to do, converts the dates and writes both rows in
 * one transaction. TKartenDaten is the only thing passed between the steps. Guard objects undo the
 * cursor, the open terminal and the table state on every exit, so their order of declaration
 * matters.
 */
#include "patients/Versichertenkarte.h"

#include "core/PrGlobal.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/ctapi/TCtApiLibrary.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "platform/os/TIniFile.h"

#include <QApplication>

#include <algorithm>
#include <optional>

namespace {

// Following this order lets the scan run forward through the response without going back. 0x8E is
// not in the list, so its string stays empty.
constexpr std::uint8_t TagFolge[] = {0x80, 0x81, 0x8F, 0x82, 0x83, 0x90, 0x84, 0x85,
                                     0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D};

// The card writes German letters in the 7-bit variant of ISO 646 (DIN 66003).
QChar Din66003(std::uint8_t Byte)
{
    // These seven codes stand for Ä, Ö, Ü, ä, ö, ü and ß; every other byte is read as
    // Windows-1252.
    switch (Byte) {
    case '[': return QChar(0x00C4);
    case '\\': return QChar(0x00D6);
    case ']': return QChar(0x00DC);
    case '{': return QChar(0x00E4);
    case '|': return QChar(0x00F6);
    case '}': return QChar(0x00FC);
    case '~': return QChar(0x00DF);
    default: return Cp1252ToUnicode(QByteArray(1, static_cast<char>(Byte))).at(0);
    }
}

}  // namespace

// Tag must lie between 0x80 and 0x90; at() throws std::out_of_range for anything else, including a
// smaller tag, whose negative index becomes a huge unsigned one.
QString KartenTag(const TKartenDaten& Daten, int Tag)
{
    return Daten.at(static_cast<size_t>(Tag - 0x80));
}

// ---- Parsing

void ReadCardTag(const std::uint8_t* Antwort, int N, int& P, std::uint8_t Tag, TKartenDaten& Daten)
{
    // A negative start would read before the buffer.
    P = std::max(P, 0);
    while (P < N && Antwort[P] != Tag)
        ++P;
    if (P >= N) {
        P = 0;
        return;
    }
    // A damaged card may name a length beyond its data: the value ends with
    // the data, and the scan goes on after it.
    const int Laenge = P + 1 < N ? Antwort[P + 1] : 0;
    // The bytes 82 03 31 32 33 with P at 0 give a length of 3, an end of 5 and the value "123",
    // and P moves to 5. If N were 4, the end would be 4 and the value "12".
    const int Ende = std::min(P + 2 + Laenge, N);
    QString& Wert = Daten.at(static_cast<size_t>(Tag - 0x80));
    for (int i = P + 2; i < Ende; ++i)
        Wert += Din66003(Antwort[i]);
    // P moves on by at least one byte even when the tag is the last byte and has neither length
    // nor value.
    P = std::max(Ende, P + 1);
}

TKartenDaten KartenDatenLesen(const QByteArray& Antwort, int N)
{
    TKartenDaten Daten;
    // The driver's length is not taken on its own word: 400 for a buffer of 301 bytes becomes 301,
    // and a negative one becomes 0, which leaves every string empty.
    const int Laenge = std::clamp(N, 0, static_cast<int>(Antwort.size()));
    const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Antwort.constData());
    int P = 0;
    for (std::uint8_t Tag : TagFolge)
        ReadCardTag(Bytes, Laenge, P, Tag, Daten);
    return Daten;
}

// ---- Driver

QString KartenleserTreiber(int Kartenleser)
{
    TIniFile Ini(IniFileName(0));
    return Kartenleser == 1 ? Ini.ReadString(QStringLiteral("Karte"), QStringLiteral("Treiber1"), QStringLiteral("CT32.so"))
                            : Ini.ReadString(QStringLiteral("Karte"), QStringLiteral("Treiber0"),
                                             QStringLiteral("CTPCSC24kv.so"));
}

std::unique_ptr<TCtApi> KartenleserLaden(int Kartenleser)
{
    auto Lib = std::make_unique<TCtApiLibrary>(KartenleserTreiber(Kartenleser));
    if (!Lib->Loaded())
        return nullptr;
    return Lib;
}

// ---- Reading

namespace {

const QString KeinKartenleser = QStringLiteral(
    "Es konnte kein Kartenlesegerät gefunden werden!\r\r"
    "Falls Sie bereits einen Kartenleser besitzen, stellen Sie sicher,\r"
    "dass er richtig eingesteckt ist, die Treiber ordnungsgemäß installiert\r"
    "sind und in den Stammdaten der richtige Kartenleser ausgewählt ist.\r\r"
    "Ansonsten setzen Sie sich bitte mit KALVOR in Verbindung,\r"
    "um ein entsprechendes Gerät kostengünstig zu erwerben.");

// The hourglass while the terminal works; normal again once, however the
// reading ends.
class TSanduhr {
public:
    TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { Aus(); }
    void Aus()
    {
        // Override cursors form a stack in Qt, so a second restore would take away one that
        // somebody else had set. The flag lets Aus be called before a message and again by the
        // destructor.
        if (An)
            QApplication::restoreOverrideCursor();
        An = false;
    }

private:
    bool An = true;
};

// A terminal number or port as the interface takes it (16 bits); anything
// else in the ini gives the default.
std::uint16_t IniWort(TIniFile& Ini, const QString& Key)
{
    const int Wert = Ini.ReadInteger(QStringLiteral("Karte"), Key, 1);
    // Both 70000 and -1 give 1; without the range check the cast would silently wrap 70000 to
    // 4464.
    return Wert >= 0 && Wert <= 0xFFFF ? static_cast<std::uint16_t>(Wert) : 1;
}

struct TKommando {
    std::int8_t Ergebnis = CtOk;
    QByteArray Antwort;   // KartenPufferGroesse bytes
    int Laenge = 0;       // as the driver reported it
};

// The buffer is filled with zeros and always has its full size, so the caller can look at its
// first byte even if the driver wrote nothing. LenR goes in as the buffer size and comes back as
// the length of the response.
TKommando Senden(TCtApi& Api, std::uint16_t Ctn, std::uint8_t Ziel, QByteArray Kommando)
{
    TKommando K;
    K.Antwort = QByteArray(KartenPufferGroesse, '\0');
    std::uint8_t Dad = Ziel, Sad = CtHost;
    std::uint16_t LenR = KartenPufferGroesse;
    K.Ergebnis = Api.CT_data(Ctn, Dad, Sad, static_cast<std::uint16_t>(Kommando.size()),
                             reinterpret_cast<const std::uint8_t*>(Kommando.constData()), LenR,
                             reinterpret_cast<std::uint8_t*>(K.Antwort.data()));
    K.Laenge = LenR;
    return K;
}

// Takes int values because a constant such as 0xB0 in a braced list of signed char would be a
// narrowing error.
QByteArray Bytes(std::initializer_list<int> Werte)
{
    QByteArray B;
    for (int W : Werte)
        B.append(static_cast<char>(W));
    return B;
}

// The result code is appended to Text, which therefore ends with its label. The hourglass goes
// first so that it does not cover the message.
void Fehler(TSanduhr& Sanduhr, const QString& Text, std::int8_t Ergebnis)
{
    Sanduhr.Aus();
    MessageBeep(TBeepKind::Error);
    MessageDlg(Text + QString::number(Ergebnis), mtError, mbOK);
}

}  // namespace

bool ReadInsuranceCard(TCtApi& Api, TIniFile& SiteIni, TKartenDaten& Daten)
{
    TSanduhr Sanduhr;
    const std::uint16_t Ctn = IniWort(SiteIni, QStringLiteral("CardTerminalNumber"));
    const std::uint16_t Pn = IniWort(SiteIni, QStringLiteral("PortNumber"));
    {
        // The values written back are the checked ones, so an entry out of range is replaced by 1
        // in the ini as well.
        TIniBatch Batch(SiteIni);
        SiteIni.WriteInteger(QStringLiteral("Karte"), QStringLiteral("CardTerminalNumber"), Ctn);
        SiteIni.WriteInteger(QStringLiteral("Karte"), QStringLiteral("PortNumber"), Pn);
        Batch.Commit();
    }
    if (Api.CT_init(Ctn, Pn) != CtOk) {
        Sanduhr.Aus();
        MessageBeep(TBeepKind::Warning);
        MessageDlg(KeinKartenleser, mtWarning, mbOK);
        return false;
    }
    // Set up only after CT_init succeeded, so a terminal that was never opened is not closed.
    // Being declared after Sanduhr, it is destroyed first: the terminal closes before the cursor
    // is restored.
    struct TSchliessen {
        TCtApi& Api;
        std::uint16_t Ctn;
        ~TSchliessen() { Api.CT_close(Ctn); }
    } Schliessen{Api, Ctn};

    TKommando K = Senden(Api, Ctn, CtTerminal, Bytes({0x20, 0x11, 0x00, 0x00, 0x00}));
    if (K.Ergebnis != CtOk) {
        Fehler(Sanduhr, QStringLiteral("Reset des Kartenlesers fehlgeschlagen!\rFehler: "), K.Ergebnis);
        return false;
    }
    // Repeats until the response starts with 0x90. A driver error or the user's abort ends the
    // reading with false, and Daten is still untouched then.
    for (;;) {
        K = Senden(Api, Ctn, CtTerminal, Bytes({0x20, 0x12, 0x01, 0x00, 0x00}));
        if (K.Ergebnis != CtOk) {
            Fehler(Sanduhr, QStringLiteral("Anfrage an den Kartenleser fehlgeschlagen!\rFehler: "), K.Ergebnis);
            return false;
        }
        if (static_cast<std::uint8_t>(K.Antwort.at(0)) == 0x90)
            break;
        MessageBeep(TBeepKind::Information);
        if (MessageDlg(QStringLiteral("Bitte Versichertenkarte einlegen!"), mtInformation, mbOK | mbAbort) != mrOk)
            return false;
    }
    K = Senden(Api, Ctn, CtCard, Bytes({0x00, 0xB0, 0x00, 0x00, 0x00}));
    if (K.Ergebnis != CtOk) {
        Fehler(Sanduhr, QStringLiteral("Lesen der Kartendaten fehlgeschlagen!\rFehler: "), K.Ergebnis);
        return false;
    }
    Daten = KartenDatenLesen(K.Antwort, K.Laenge);
    // The result is ignored on purpose of the flow: Daten is already filled, so a failure here
    // does not turn the reading into a failed one.
    Senden(Api, Ctn, CtTerminal, Bytes({0x20, 0x14, 0x01, 0x00, 0x00}));
    Sanduhr.Aus();
    MessageBeep(TBeepKind::Information);
    MessageDlg(QStringLiteral("Die Versicherten-Karte wurde eingelesen!"), mtInformation, mbOK);
    return true;
}

// ---- Dates and status

namespace {

// Stricter than toInt, which would also accept a sign or surrounding spaces. An empty text is
// refused too.
bool NurZiffern(const QString& Text)
{
    return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// Day, month and year as text, joined with the date separator the way the
// conversion sees them; a two-digit year falls in the fifty years around
// today, as the class library's date conversion placed it.
TDateTime KartenDatum(const QString& Tag, const QString& Monat, const QString& Jahr)
{
    const QString Text = Tag + QLatin1Char('.') + Monat + QLatin1Char('.') + Jahr;
    const auto Ungueltig = [&] { return EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(Text)); };
    // Three-digit years are refused because they fit neither the two-digit window nor a full year.
    if (!NurZiffern(Tag) || !NurZiffern(Monat) || !NurZiffern(Jahr) || Tag.size() > 2 || Monat.size() > 2 ||
        Jahr.size() > 4 || Jahr.size() == 3)
        throw Ungueltig();
    int J = Jahr.toInt();
    if (Jahr.size() <= 2) {
        int Heute = 0, M = 0, T = 0;
        DecodeDate(Date(), Heute, M, T);
        // If the current year is 2024, the pivot is 1974 and the century 1900. The year 80 becomes
        // 1980, while 30 gives 1930, lies before the pivot and becomes 2030.
        const int Pivot = Heute - 50;
        J += Pivot / 100 * 100;
        if (J < Pivot)
            J += 100;
    }
    TDateTime Ergebnis = 0;
    // Catches what the digit check lets through, such as month 13 or 31 April.
    if (!TryEncodeDate(J, Monat.toInt(), Tag.toInt(), Ergebnis))
        throw Ungueltig();
    return Ergebnis;
}

}  // namespace

// "01021960" is split into 01, 02 and 1960. A text that is too short leaves an empty or shortened
// part, and KartenDatum decides whether that still makes a date.
TDateTime KartenGeburtsdatum(const QString& TTMMJJJJ)
{
    return KartenDatum(TTMMJJJJ.mid(0, 2), TTMMJJJJ.mid(2, 2), TTMMJJJJ.mid(4, 4));
}

// The card gives only month and year, so the last day of the month is added: "0228" becomes
// 29.02.28, "0225" becomes 28.02.25 and "0425" becomes 30.04.25. A month that is no number gets
// day 31 here and is then refused by KartenDatum.
TDateTime KartenGueltigBis(const QString& MMJJ)
{
    const QString Monat = MMJJ.mid(0, 2);
    const QString Jahr = MMJJ.mid(2, 2);
    QString Tag = QStringLiteral("31");
    if (Monat == QLatin1String("02"))
        Tag = Jahr.toInt() % 4 == 0 ? QStringLiteral("29") : QStringLiteral("28");
    else if (Monat.toInt() == 4 || Monat.toInt() == 6 || Monat.toInt() == 9 || Monat.toInt() == 11)
        Tag = QStringLiteral("30");
    return KartenDatum(Tag, Monat, Jahr);
}

// "3" stays 3 and "5000" becomes 5, while "2" becomes 0 through the integer division. Text that is
// no number counts as 1.
int KartenVersStatus(const QString& Text)
{
    bool Zahl = false;
    int Status = Text.trimmed().toInt(&Zahl);
    if (!Zahl)
        Status = 1;
    if (Status == 1 || Status == 3 || Status == 4 || Status == 5)
        return Status;
    return Status / 1000;
}

// ---- Insurer and patient

namespace {

TField& Feld(TTable& T, const char* Name)
{
    return T.FieldByName(QString::fromLatin1(Name));
}

void WennLeer(TTable& T, const char* Name, const QString& Wert)
{
    if (Feld(T, Name).AsString().isEmpty())
        Feld(T, Name).SetAsString(Wert);
}

// The insurer the card names, looked up in the order the practice's rows
// were made: by match code, by number, by a name kept in the number, by name.
bool KasseFinden(TTable& Kassen, const QString& Nummer, const QString& Name)
{
    Kassen.SetIndexFieldNames(QStringLiteral("Typ;Matchcode"));
    if (Kassen.FindKey({6, Nummer}))
        return true;
    Kassen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    if (Kassen.FindKey({6, Nummer}) || Kassen.FindKey({6, Name}))
        return true;
    Kassen.SetIndexFieldNames(QStringLiteral("Typ;Name"));
    if (Kassen.FindKey({6, Name}))
        return true;
    Kassen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    return false;
}

// Fills only what the row leaves empty. Numbers with seven zeros belong to
// the practice's own laboratory, which is billed without a point value.
void KasseSchreiben(TTable& Kassen, bool Gefunden, const QString& Nummer, const QString& Name)
{
    if (Gefunden) {
        Kassen.Edit();
    } else {
        Kassen.Append();
        Feld(Kassen, "Typ").SetAsInteger(6);
    }
    WennLeer(Kassen, "Nummer", Nummer);
    WennLeer(Kassen, "Matchcode", Nummer);
    WennLeer(Kassen, "Name", Name);
    // "100000001" contains seven zeros in a row and counts as laboratory; "101000000" has only six
    // and does not.
    const bool Labor = Nummer.contains(QStringLiteral("0000000"));
    // Tests for null and not for zero, so a point value of 0 that was entered stays.
    if (Feld(Kassen, "PunktwertPraxis").IsNull() && !Labor)
        Feld(Kassen, "PunktwertPraxis").SetAsFloat(0.7143);
    if (Feld(Kassen, "Praxislabor").IsNull())
        Feld(Kassen, "Praxislabor").SetAsBoolean(Labor);
    Kassen.Post();
}

// Cancel is called only in an edit or insert state, so this can be used on a table without pending
// changes.
void Verwerfen(TTable& T)
{
    if (T.State() == dsEdit || T.State() == dsInsert)
        T.Cancel();
}

// Insurer and patient go in together or not at all: a patient post that
// fails must not leave a new insurer behind.
template <typename F>
void InEinerTransaktion(TTable& Kassen, TTable& Patienten, F&& Schreiben)
{
    // Declared outside the try block so that the catch branch cancels the pending rows while the
    // transaction is still open; the scope ends without a commit only after that.
    TTransactionScope Scope(*Patienten.DatabaseObject());
    try {
        Schreiben();
        Scope.Commit();
    } catch (...) {
        Verwerfen(Kassen);
        Verwerfen(Patienten);
        throw;
    }
}

struct TKartenPatient {
    TDateTime Geburt = 0;
    TDateTime GueltigBis = 0;
};

// Patienten must already be in edit or insert state and Kassen on the insurer's row just written.
// Except for the patient number, the card's values replace what the row held, even where the
// card's text is empty.
void PatientSchreiben(TTable& Kassen, TTable& Patienten, const TKartenDaten& D, const TKartenPatient& Daten)
{
    const QString VersNummer = KartenTag(D, 0x82);
    // A patient number the practice has already given is kept; only an empty one takes the insured
    // number.
    WennLeer(Patienten, "PatNummer", VersNummer);
    Feld(Patienten, "VersNummer").SetAsString(VersNummer);
    Feld(Patienten, "LeseDatum").SetAsDateTime(Date());
    Feld(Patienten, "VersStatus").SetAsInteger(KartenVersStatus(KartenTag(D, 0x83)));
    Feld(Patienten, "VersStatusErg").SetAsString(KartenTag(D, 0x90));
    Feld(Patienten, "Titel").SetAsString(KartenTag(D, 0x84));
    Feld(Patienten, "Vorname").SetAsString(KartenTag(D, 0x85));
    Feld(Patienten, "NamenZusatz").SetAsString(KartenTag(D, 0x86));
    Feld(Patienten, "Name").SetAsString(KartenTag(D, 0x87));
    Feld(Patienten, "DatumZeit").SetAsDateTime(Daten.Geburt);
    Feld(Patienten, "Strasse").SetAsString(KartenTag(D, 0x89));
    Feld(Patienten, "Land").SetAsString(KartenTag(D, 0x8A));
    Feld(Patienten, "PLZ").SetAsString(KartenTag(D, 0x8B));
    Feld(Patienten, "Ort").SetAsString(KartenTag(D, 0x8C));
    Feld(Patienten, "VKDatum").SetAsDateTime(Daten.GueltigBis);
    Feld(Patienten, "VersTyp").SetAsInteger(Feld(Kassen, "Praxislabor").AsBoolean() ? 1 : 0);
    // Uses the number stored in the insurer's row, which can differ from the card's when the row
    // was found by match code or name.
    Feld(Patienten, "Kasse").SetAsString(Feld(Kassen, "Nummer").AsString());
    Patienten.Post();
}

QString UeberschreibenFrage(const TKartenDaten& D)
{
    return QStringLiteral("Sollen die Daten von \"") + KartenTag(D, 0x85) + QLatin1Char(' ') + KartenTag(D, 0x87) +
           QStringLiteral("\" überschrieben werden?");
}

QString NeuAnlegenFrage(const TKartenDaten& D)
{
    return QStringLiteral("Es konnte kein Patient mit der Versichertennr. ") + KartenTag(D, 0x82) +
           QStringLiteral(" gefunden werden.\rSoll der Patient neu angelegt werden?\r\r"
                          "(Anworten Sie mit \"Nein\", wenn der Patient zu einer anderen Versicherung gewechselt ist.)");
}

}  // namespace

// The insurer is looked up first but written only inside the transactions below. Patienten is put
// into edit or insert state before the dates are converted, so a failed conversion leaves through
// an exception with a pending row, which Zurueck discards.
void KarteUebernehmen(TTable& Kassen, TTable& Patienten, const TKartenDaten& Daten,
                      const std::function<int(const QString& SuchText)>& Suchen)
{
    const QString KassenNummer = KartenTag(Daten, 0x81);
    const QString KassenName = KartenTag(Daten, 0x80);
    const bool KasseGefunden = KasseFinden(Kassen, KassenNummer, KassenName);
    const auto NurKasse = [&] { KasseSchreiben(Kassen, KasseGefunden, KassenNummer, KassenName); };

    Patienten.DisableControls();
    struct TZurueck {
        TTable& Patienten;
        // The pending row is dropped before the sort order changes. Exceptions are caught because
        // one leaving a destructor ends the program, and the two separate try blocks make sure the
        // controls are enabled in between.
        ~TZurueck()
        {
            try {
                Verwerfen(Patienten);
                Patienten.SetIndexFieldNames(QStringLiteral("PatNummer"));
            } catch (...) {
            }
            Patienten.EnableControls();
            try {
                Patienten.Refresh();
            } catch (...) {
            }
        }
    } Zurueck{Patienten};

    // A card without an insured number names nobody by it: looked up, the
    // empty number would find any patient whose number is empty.
    const bool MitNummer = !KartenTag(Daten, 0x82).trimmed().isEmpty();
    Patienten.SetIndexFieldNames(QStringLiteral("VersNummer"));
    if (MitNummer && Patienten.FindKey({KartenTag(Daten, 0x82)})) {
        Patienten.Edit();
        MessageBeep(TBeepKind::Information);
        // Refusing to overwrite still records that the card was read: the insurer is completed,
        // the reading date set and an empty patient number filled. The card's dates are not needed
        // for this and are not converted.
        if (MessageDlg(UeberschreibenFrage(Daten), mtConfirmation, mbYes | mbNo) != mrYes) {
            InEinerTransaktion(Kassen, Patienten, [&] {
                NurKasse();
                WennLeer(Patienten, "PatNummer", KartenTag(Daten, 0x82));
                Feld(Patienten, "LeseDatum").SetAsDateTime(Date());
                Patienten.Post();
            });
            return;
        }
    } else {
        MessageBeep(TBeepKind::Information);
        if (MessageDlg(NeuAnlegenFrage(Daten), mtConfirmation, mbYes | mbNo) == mrYes) {
            // The new row exists only in the table's insert state until PatientSchreiben posts it.
            Patienten.Append();
        } else if (Suchen && Suchen(KartenTag(Daten, 0x87)) == 1) {
            Patienten.Edit();
        } else {
            // No patient was chosen, so only the insurer is kept.
            InEinerTransaktion(Kassen, Patienten, NurKasse);
            return;
        }
    }
    // The dates are converted before anything is written: a card whose date
    // is no date leaves insurer and patient as they were.
    TKartenPatient Karte;
    Karte.Geburt = KartenGeburtsdatum(KartenTag(Daten, 0x88));
    Karte.GueltigBis = KartenGueltigBis(KartenTag(Daten, 0x8D));
    InEinerTransaktion(Kassen, Patienten, [&] {
        // Has to come first, because PatientSchreiben reads its values from the insurer's row.
        NurKasse();
        PatientSchreiben(Kassen, Patienten, Daten, Karte);
    });
}
