#pragma once
// What a plan holds, row by row, as text: every row the plan owns in the
// booking tables and the fixed-allowance rows of its voucher, and the
// content of its picture files. Taken when the working copy is made (then
// the copy is the stored plan, or a new plan as it starts) and taken again
// when the user may leave the plan: the plan asks to be saved exactly when
// the two differ. The screen's values not yet written into the tables (the
// booking's record buffer, the supplement record of the level shown, the
// practice lines) come in as TPlanPuffer and stand for what a save writes.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

using TStandFelder = QList<std::pair<QString, QVariant>>;

// The booking's fields each level keeps in its supplement record
// (BUCHZUS.DB): the booking shows the values of the level chosen. The
// practice fee comes last.
inline constexpr const char* EbenenFelder[] = {"Arbeitsart", "KoTr",   "KoTrPrivat", "KoTrPraxis", "KoTrPraxisPrivat",
                                               "Photo1",     "Photo2", "Photo3",     "Photo4",     "Funktion",
                                               "Aest",       "Wahlpos", "LaborNr",   "ZaHonorar"};

struct TPlanPuffer {
    int Buchung = 0;
    // The voucher's reference, the key of the fixed-allowance rows.
    int Referenz = 0;
    // The level shown: its supplement record is the booking's own values.
    int Ebene = 0;
    // The level shown holds values of its own: they changed since the level
    // choice showed it (or it was not shown through the choice), so leaving
    // it stores its record though it has none yet.
    bool EbeneEigen = false;
    // The booking row as the screen holds it, edit included.
    TStandFelder Buchungsfelder;
    // The voucher's price groups and insurer's share, stored with the
    // level's supplement record, and its point value.
    QVariant Preis, PreisPrivat, Kassenanteil, Punktwert;
    // The practice lines a save writes; empty when it writes none.
    QList<TStandFelder> Praxiszeilen;
};

class TPlanStand {
public:
    // The plan's rows, sorted, each "TABLE|field=value;…" without the
    // booking-number key and the fields named in PlanStand.cpp.
    static QStringList Lesen(const TPlanPuffer& Puffer);

    void Merken(const TPlanPuffer& Puffer);
    void Vergessen();
    bool Gemerkt() const { return IstGemerkt; }
    // The rows only noted ("-") and only present now ("+"); empty when the
    // plan holds what it held when noted.
    QStringList Unterschiede(const TPlanPuffer& Puffer) const;

private:
    QStringList Zeilen;
    bool IstGemerkt = false;
};
