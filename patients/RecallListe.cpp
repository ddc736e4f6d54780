/*
 * Holds the rules of the recall list apart from any window: calculated columns, defaults, the due
 * range, sort orders, changes to marked rows, column layouts and the print job. The calculated
 * columns are filled through a handler that looks up customer and insurer in the address table and
 * so moves that table's cursor. Marked rows arrive as bookmarks, and the functions that change
 * them move the recall table's cursor. Months count as 30 days throughout.
 */
#include "patients/RecallListe.h"

#include "platform/engine/TField.h"
#include "platform/reports/Formula.h"

#include <algorithm>

namespace {

TField& F(TDataSet& D, const char* Name)
{
    return D.FieldByName(QString::fromLatin1(Name));
}

// The address of a kind and number, or false; the cursor of Adressen moves.
bool AdresseFinden(TTable& Adressen, int Typ, const QString& Nummer)
{
    // A closed address table counts as no match, which leaves the calculated texts empty. The
    // table's index has to start with kind and number for this key.
    return Adressen.Active() && Adressen.FindKey({Typ, Nummer});
}

// A value of 0 counts as unset in the parameter row.
void NullErsetzen(TTable& Param, const char* Name, int Vorgabe)
{
    if (F(Param, Name).AsInteger() != 0)
        return;
    // Edit is called only from the browse state, so a second value joins the edit the first one
    // began, and a row without zeros is never put into edit.
    if (Param.State() == dsBrowse)
        Param.Edit();
    F(Param, Name).SetAsInteger(Vorgabe);
}

void Berechnen(TDataSet& R, TTable& Adressen)
{
    F(R, "KundeText").SetAsString(RecallKundeText(Adressen, F(R, "KundeTyp").AsInteger(), F(R, "Kunde").AsString()));
    F(R, "KasseText").SetAsString(RecallKasseText(Adressen, F(R, "KasseTyp").AsInteger(), F(R, "Kasse").AsString()));
    F(R, "LastOne").SetAsBoolean(RecallLetztesMal(Date(), F(R, "Intervall").AsInteger(), F(R, "RG_Datum").AsDateTime(),
                                                  F(R, "Laufzeit").AsInteger()));
}

// Entries "field\twidth\ttitle" in the grids' designed order.
struct TSpalte {
    const char* Feld;
    int Breite;
    const char* Titel;
};
// The order is fixed by use: RecallSpaltenTeilnehmer and RecallSpaltenKuerzen address these
// entries by their position, so inserting or moving one means adapting the numbers there.
constexpr TSpalte SpaltenFaellig[] = {
    {"NextRecall", 15, "Termin"},     {"Patient", 20, "Patient"},         {"KontaktMail", 20, "eMail"},
    {"KontaktSMS", 15, "SMS"},        {"KontaktInfo", 20, "Info"},        {"Kunde", 10, "Kd.-Nr."},
    {"KundeText", 20, "Kunde"},       {"Privat", 10, "Privat"},           {"KasseText", 20, "Kasse"},
    {"Arbeitsart", 20, "Arbeitsart"}, {"Zahnfarbe", 20, "Zahnfarbe"},     {"RG_Nummer", 15, "Rech.-Nummer"},
    {"RG_Datum", 15, "Rech.-Datum"},  {"LastRecall", 15, "Letzter Termin"}, {"Intervall", 10, "Intervall"},
    {"Laufzeit", 10, "Laufzeit"},     {"PatDatum", 15, "Teilnehmer seit"}, {"LastOne", 10, "Letztes mal"},
};

QString Eintrag(const TSpalte& S)
{
    return QString::fromLatin1(S.Feld) + QLatin1Char('\t') + QString::number(S.Breite) + QLatin1Char('\t') +
           QString::fromUtf8(S.Titel);
}

}  // namespace

const QStringList& RecallDatenfelder()
{
    // Berechnen reads its input from fields of this list, among them the kinds and numbers of
    // customer and insurer, Intervall, Laufzeit and RG_Datum.
    static const QStringList Felder = {
        "Counter",    "RG_Nummer",  "Kunde",       "KundeTyp",    "Kasse",     "KasseTyp",   "Privat",
        "Patient",    "Arbeitsart", "Zahnfarbe",   "KontaktMail", "KontaktSMS", "KontaktInfo", "Intervall",
        "Laufzeit",   "RG_Datum",   "PatDatum",    "LastRecall",  "NextRecall", "PatNummer"};
    return Felder;
}

void RecallFelderAnlegen(TDataSet& Recall, TTable& Adressen, std::function<bool()> Rechnen)
{
    for (const QString& Name : RecallDatenfelder())
        Recall.AddDataField(Name);
    Recall.AddCalcField(QStringLiteral("KundeText"), ftString, 80);
    Recall.AddCalcField(QStringLiteral("KasseText"), ftString, 80);
    Recall.AddCalcField(QStringLiteral("LastOne"), ftBoolean).SetDisplayLabel(QStringLiteral("Letztes mal"));
    // Adressen is held by reference and has to outlive the handler. Without Rechnen every call
    // calculates; with it, a false result skips the calculation for that row.
    Recall.OnCalcFields = [&Adressen, Rechnen = std::move(Rechnen)](TDataSet& R) {
        if (!Rechnen || Rechnen())
            Berechnen(R, Adressen);
    };
}

QString RecallKundeText(TTable& Adressen, int KundeTyp, const QString& Kunde)
{
    if (!AdresseFinden(Adressen, KundeTyp, Kunde))
        return {};
    // Gives "Vorname Name (PLZ Ort)". The separators are fixed, so an empty first name leaves a
    // blank at the start.
    return F(Adressen, "Vorname").AsString() + QLatin1Char(' ') + F(Adressen, "Name").AsString() +
           QStringLiteral(" (") + F(Adressen, "PLZ").AsString() + QLatin1Char(' ') + F(Adressen, "Ort").AsString() +
           QLatin1Char(')');
}

QString RecallKasseText(TTable& Adressen, int KasseTyp, const QString& Kasse)
{
    if (!AdresseFinden(Adressen, KasseTyp, Kasse))
        return {};
    return F(Adressen, "Nummer").AsString() + QStringLiteral(" - ") + F(Adressen, "Name").AsString();
}

bool RecallLetztesMal(TDateTime Heute, int Intervall, TDateTime RgDatum, int Laufzeit)
{
    // Without an invoice date there is no running time to measure, so the row is never flagged.
    if (RgDatum == 0)
        return false;
    // True when the recall after this one would fall beyond the running time. With an interval of
    // 6 and 48 months that is today + 180 > invoice date + 1440, so the flag comes on from day
    // 1261 after the invoice; on day 1260 it is still off.
    return Heute + Intervall * 30.0 > RgDatum + Laufzeit * 30.0;
}

void RecallNeueZeileVorgaben(TDataSet& Recall)
{
    const TDateTime Heute = Date();
    // The two kinds are the first half of the key that the address look-up uses together with the
    // number.
    F(Recall, "KundeTyp").SetAsInteger(1);
    F(Recall, "KasseTyp").SetAsInteger(6);
    F(Recall, "Privat").SetAsBoolean(false);
    F(Recall, "Intervall").SetAsInteger(6);
    F(Recall, "Laufzeit").SetAsInteger(48);
    F(Recall, "PatDatum").SetAsDateTime(Heute);
    F(Recall, "LastRecall").SetAsDateTime(Heute);
    // 180 days are the 6 months set as Intervall above; the two values have to change together.
    F(Recall, "NextRecall").SetAsDateTime(Heute + 180);
}

void RecallParameterVorgaben(TTable& Param)
{
    if (Param.IsEmpty())
        return;
    NullErsetzen(Param, "PatRecallIntervall", 6);
    NullErsetzen(Param, "PatRecallLaufzeit", 48);
    // Posts only when the row is in edit, so nothing is written if both values were already set. A
    // row that was in edit before the call is posted as well.
    if (Param.State() == dsEdit)
        Param.Post();
}

void RecallFaelligkeit(TTable& Recall)
{
    // The range below applies to the leading index field, so NextRecall has to come first; another
    // sort order is replaced here.
    if (Recall.IndexFieldNames() != RecallSortierung(0))
        Recall.SetIndexFieldNames(RecallSortierung(0));
    // Starts at 1 to leave out rows whose date is empty, that is 0, and ends with today, so a
    // recall due today is included.
    Recall.SetRange({TDateTime(1)}, {Date()});
}

QString RecallSortierung(int Sortierung)
{
    switch (Sortierung) {
    case 1: return QStringLiteral("Patient;NextRecall");
    case 2: return QStringLiteral("Kunde;Patient;NextRecall");
    default: return QStringLiteral("NextRecall;Patient");
    }
}

void RecallNeuvorlage(TTable& Recall, const std::vector<TBookmark>& Markiert, const QString& Antwort)
{
    bool IstZahl = false;
    // The whole answer has to be a number: "4" sets today + 28 days, while an empty answer or "4
    // Wochen" falls back to each row's own interval, 6 giving 180 days. "0" is a number and sets
    // today.
    const int Wochen = Antwort.trimmed().toInt(&IstZahl);
    const TDateTime Heute = Date();
    // The new date may move a row out of the due range; bookmarks still find it.
    for (auto It = Markiert.rbegin(); It != Markiert.rend(); ++It) {
        // A row that no longer exists is skipped, and the remaining ones are still handled.
        if (!Recall.BookmarkValid(*It))
            continue;
        Recall.GotoBookmark(*It);
        const double Tage = IstZahl ? Wochen * 7.0 : F(Recall, "Intervall").AsInteger() * 30.0;
        Recall.Edit();
        F(Recall, "NextRecall").SetAsDateTime(Heute + Tage);
        Recall.Post();
    }
}

void RecallMarkierteLoeschen(TTable& Recall, const std::vector<TBookmark>& Markiert)
{
    // Works from the last marked row back to the first; a bookmark that has become invalid is
    // passed over.
    for (auto It = Markiert.rbegin(); It != Markiert.rend(); ++It) {
        if (!Recall.BookmarkValid(*It))
            continue;
        Recall.GotoBookmark(*It);
        Recall.Delete();
    }
}

QStringList RecallSpaltenFaellig()
{
    QStringList L;
    for (const TSpalte& S : SpaltenFaellig)
        L << Eintrag(S);
    return L;
}

QStringList RecallSpaltenTeilnehmer()
{
    QStringList L = RecallSpaltenFaellig();
    // Exchanges NextRecall at 0 with PatDatum at 16, so the list opens with the start of
    // participation. Neither position is among those RecallSpaltenKuerzen removes.
    L.swapItemsAt(0, 16);
    return L;
}

void RecallSpaltenKuerzen(QStringList& Spalten)
{
    // Removed from the back, so that each removal leaves the smaller positions valid: invoice
    // date, invoice number, Arbeitsart and Kunde go. Running it twice on one list would take out
    // other columns.
    for (int Position : {12, 11, 9, 5})
        if (Position < Spalten.size())
            Spalten.removeAt(Position);
}

TRecallDruck RecallDruckAuftrag(bool NachKunden, bool Faellig)
{
    TRecallDruck D;
    D.Report = NachKunden ? QStringLiteral("PatRecallKunde.rpt") : QStringLiteral("PatRecallTerms.rpt");
    // The same bounds as the due range of the list: rows without a real date are left out and
    // today is included. Without Faellig no selection is set.
    if (Faellig)
        D.Auswahl = QStringLiteral("({Recall.NextRecall} > Date (1950, 1, 1)) and ({Recall.NextRecall} <= CurrentDate)");
    const QString Bereich = Faellig ? QStringLiteral("Aktuelle Fälligkeit") : QStringLiteral("Gesamtübersicht");
    // Name and value follow each other as separate entries. The value is a formula text, so it
    // needs its own quotation marks around the escaped words.
    D.Formeln << QStringLiteral("Bereich") << QLatin1Char('"') + QuoteFormulaString(Bereich) + QLatin1Char('"');
    return D;
}
