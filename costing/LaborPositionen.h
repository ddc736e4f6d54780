#pragma once
// The laboratory positions of a plan level: every plan record of the level is
// expanded through the lines of its jumbo into rows of tPos.DB, one row per
// article and cost-bearer kind, with the quantities collected per tooth,
// quadrant, jaw, work or bridge span. The run also writes the export codes
// and the legend pictures of the level, asks for the plan's material and adds
// the material rows. It works on the plan session's cursors and leaves every
// shared one with the order, range and master link it found.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;
class TPlanSitzung;
class TPositionsZeile;
class TTable;
class TTempTable;

// The catalogue's jumbo check assistant while it is open; its work copy of
// the jumbo lines then replaces the catalogue's.
extern QWidget* dlgPruefAssi;

// Declares the stored fields of tPos.DB in their order, once.
void TPosFelderAnlegen(TTempTable& Tabelle);

// Leaves a temporary table open and empty, as closing and reopening it does
// (the edit dropped, no range, the cursor on the empty table), but an open
// table keeps its file: every reopen costs a new connection, the table's
// statements and its lock file. A table the process holds elsewhere is
// closed and reopened as before.
void TempTabelleLeeren(TTempTable& Tabelle);

// Positions a cost-bearer cursor on a plan record's cost bearer and tells
// whether it is private. A plan's records mostly share one cost bearer, and
// the walk over them reads it once: Gefunden holds the cost bearer the walk
// found last, and while the cursor still stands on it, it is not sent there
// again.
bool LaufKostentraegerPrivat(TTable& KoTr, int Counter, std::optional<int>& Gefunden);

// What the walks read of a plan record's jumbo. A plan puts the same few
// jumbos on many teeth, so each is read once per walk (the walk writes no
// catalogue table and lets no messages run); Abschliessen puts the jumbo
// cursor on the last jumbo found, where reading every record's jumbo leaves
// it.
class TJumboLauf {
public:
    struct Werte {
        int Counter = 0, JumSym = 0, TeleskopFlag = 0;
        bool Zaehne = false, Gold = false, Fertigteile = false;
    };
    explicit TJumboLauf(TTable& Jumbos) : Jumbos(Jumbos) {}
    // None when the catalogue has no such jumbo.
    std::optional<Werte> Suchen(int Jumbo);
    void Abschliessen();

private:
    TTable& Jumbos;
    QHash<int, std::optional<Werte>> Gelesen;
    std::optional<int> LetzterGefunden;
    bool Gemerkt = false;
};

class TLaborPositionen {
public:
    explicit TLaborPositionen(TPlanSitzung& S) : Sitzung(S) {}

    void Berechnen();

    // Relation tests on the plan records of the current level (kinds 0 to 7;
    // a higher kind never holds); a group absent is its negation.
    bool GruppeVorhanden(int Buchung, int Zahn, int Art, int Gruppe);
    // Counts the bridge spans of the tooth's jaw once per run.
    void SpannenZaehlen(int Zahn, int Gruppe);
    // A bridge link on the tooth: group 2 on it, or a span group on it with
    // group 2 on a neighbour.
    bool Gruppe2AmZahn(int Zahn, int Ebene);
    bool Gruppe2AufZahn(int Zahn, int Ebene);
    bool SpanneAufZahn(int Zahn, int Ebene);
    // The current plan record's symbol differs from the standard care on
    // level 1 at its tooth (false on levels 0, 1 and 100).
    bool AndersartigeVersorgung();

    // The line's condition (NotFlag) for the record on tooth Zahn.
    bool BedingungErfuellt(TTable& Zeile, int Zahn, int TeleskopPrivat);
    // The booking and level the condition tests outside a run refer to.
    void StufeSetzen(int B, int E)
    {
        Buchung = B;
        Ebene = E;
    }

private:
    struct Zaehler;
    bool GruppeAufZahn(int Buchung, int Ebene, int Zahn, int Gruppe);
    bool ZahnHatSatz(int Buchung, int Ebene, int Zahn);
    // A walk's groups of a level by tooth; none outside a walk.
    const QHash<int, QSet<int>>* GemerkteGruppen(int Buchung, int Ebene);
    QList<int> Spannengruppen();
    bool IstSpannenGruppe(int Gruppe);
    void Satz(Zaehler& Z);
    bool ZeileZaehlt(TTable& Zeile, int Zahn, int TeleskopPrivat, bool& AbweichungBekannt, bool& Abweichung);
    void ZeileBuchen(Zaehler& Z, TTable& Zeile, int Zahn, double SatzAnzahl, bool Privat);
    void Menge(TPositionsZeile& Pos, TTable& Zeile, int Zahn, double SatzAnzahl, int Gruppe);
    void Maximum(TPositionsZeile& Pos, TTable& Zeile, int Zahn);
    void PositionenSchreiben(const Zaehler& Z);
    void AusgeschlosseneLoeschen();
    void MaterialAbfragen(const Zaehler& Z);
    void MaterialZeilen();
    int Preisgruppe(int KoTr, const QVariant& ZeilenPreis) const;

    TPlanSitzung& Sitzung;
    int Buchung = 0;
    int Ebene = 0;
    int SatzGruppe = 0;
};
