#pragma once
// Price-group changes of the laboratory and practice service files: one price
// column recomputed from another for a range of numbers of one list, changed
// by a percentage and rounded to a step. The dialogs gather the input; the
// run and its rounding live here, without a window.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDataSet;
class TTable;

// The rounding steps of "Rundungssprung": "0,01", "0,05", "0,10", "0,50", "1,00".
const QStringList& RundungsSchritte();
// The article kinds of "Änderung für Artikeltyp", index 0 to 10.
const QStringList& ArtikelTypNamen();
// Whether a row meets the condition of the article kind.
bool ArtikelTypPasst(int Typ, int Kenner, const QString& Nummer, int Abteilung);

// The new price of a row: the source price rounded as money, changed by the
// percentage (the change rounded as money as well), then rounded to the step
// (index into RundungsSchritte). The step rounding goes half away from zero to
// a whole multiple of the step and does not depend on the Swiss rounding;
// only the step "0,01" rounds the result as money once more, so it lands on
// 0.05 under Schweiz.
double NeuerPreis(double Quelle, double Prozent, int Rundung);

// The percentage of the field: "," or "." as decimal separator; nothing for a
// text that is no number.
std::optional<double> ProzentLesen(const QString& Text);
// The field's text after leaving it: without the regional decimal separator,
// or with fewer than two digits after it, rewritten with two decimals; two
// or more decimals stay as typed. Nothing for a text that is no number.
std::optional<QString> ProzentText(const QString& Text);

struct TPreisAuftrag {
    int Liste = 0;
    QString Von, Bis;   // numbers, both ends included
    int Quelle = 0;     // price groups 0 to 9 (Preis0 .. Preis9)
    int Ziel = 0;
    double Prozent = 0;
    int Rundung = 0;
    // The rows to change; all rows of the range when unset.
    std::function<bool(const TDataSet& Zeile)> Passt;
};

struct TPreisFortschritt {
    std::function<void(const QString& Artikel)> Zeile;  // "[" number "] " text
    std::function<void(int Prozent)> Stand;             // rows processed × 100 / rows in range
};

// Changes the target price of every matching row of the range, in key order,
// inside one write transaction on the table's database: an error rolls every
// row back and is raised to the caller. The table must be open in the order
// "Liste;Nummer"; its range is left on the run's range. Returns the number of
// rows changed.
int PreiseAendern(TTable& Tabelle, const TPreisAuftrag& Auftrag, const TPreisFortschritt& Fortschritt = {});
