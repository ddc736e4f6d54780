#pragma once
// The rules of the recall list, without a window: the rows' calculated
// texts, the defaults of new rows and of the settings, the due range, the
// new due date of marked rows, their deletion, the grids' designed columns
// and the print job. Months count as 30 days throughout.
#include "platform/engine/TTable.h"
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The stored fields of a recall row, in table order.
const QStringList& RecallDatenfelder();

// Declares the stored fields and the calculated KundeText, KasseText and
// LastOne on a closed data set, and computes them from Adressen (ordered by
// "Typ;Nummer") while Rechnen says so (always when not given).
void RecallFelderAnlegen(TDataSet& Recall, TTable& Adressen, std::function<bool()> Rechnen = {});

// "Vorname Name (PLZ Ort)" of the address, empty when there is none.
QString RecallKundeText(TTable& Adressen, int KundeTyp, const QString& Kunde);
// "Nummer - Name" of the address, empty when there is none.
QString RecallKasseText(TTable& Adressen, int KasseTyp, const QString& Kasse);
// The next reminder would fall after the end of the participation; never
// without an invoice date, from which the term counts.
bool RecallLetztesMal(TDateTime Heute, int Intervall, TDateTime RgDatum, int Laufzeit);

// The values of a row appended through the list's grids.
void RecallNeueZeileVorgaben(TDataSet& Recall);
// Stores an interval of 0 as 6 and a term of 0 as 48 in the parameter row.
void RecallParameterVorgaben(TTable& Param);

// The due entries: NextRecall from the date value 1 to today, by
// "NextRecall;Patient"; an empty NextRecall is never due.
void RecallFaelligkeit(TTable& Recall);
// "Sortiert nach": 0 due date, 1 patient name, 2 customer number.
QString RecallSortierung(int Sortierung);

// Neuvorlage: a number of weeks, or any other text for each row's own
// interval. Moves NextRecall of the marked rows, last marked first.
void RecallNeuvorlage(TTable& Recall, const std::vector<TBookmark>& Markiert, const QString& Antwort);
// Deletes exactly the marked rows, last marked first.
void RecallMarkierteLoeschen(TTable& Recall, const std::vector<TBookmark>& Markiert);

// The designed column lists of the due grid and of the participant grid.
QStringList RecallSpaltenFaellig();
QStringList RecallSpaltenTeilnehmer();
// Removes the entries at 12, 11, 9 and 5 (Rech.-Datum, Rech.-Nummer,
// Arbeitsart, Kd.-Nr.) of a designed list.
void RecallSpaltenKuerzen(QStringList& Spalten);

// One print job of the list.
struct TRecallDruck {
    QString Report;
    QString Auswahl;
    QStringList Formeln;   // name, then its text
};
TRecallDruck RecallDruckAuftrag(bool NachKunden, bool Faellig);
