#pragma once
// Catalogue answers a costing run asks for again and again. Every plan record
// walks the lines of its jumbo, and every line or practice position whose
// calculated fields are read computes them afresh: the hide marks of the
// line and the service's description. A plan puts the same jumbos on
// many teeth, so one run asks the same few keys hundreds of times. The
// answers are kept for one run only: a run neither writes the hide tables
// nor the catalogue and lets no messages run while it walks, and the next
// run asks the tables again, so a change made by this or another station is
// seen by the run after it. Only the run's own walk installs it
// (TKatalogMerkerZeit); the calculated fields outside a run ask the tables.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class TKatalogMerker {
public:
    // The hide marks of a line (Ausblenden, AlleAusblenden) for one
    // customer, asked of Lesen the first time.
    std::pair<int, int> Ausblendung(bool Praxis, int Zeile, const QVariant& Kunde,
                                    const std::function<std::pair<int, int>()>& Lesen);
    // The lines of the practice or the laboratory catalogue that any hide
    // mark names, for any customer, asked of Lesen the first time: a line
    // not among them is hidden for no one, without a look at the marks.
    const QSet<int>& AusblendZeilen(bool Praxis, const std::function<QSet<int>()>& Lesen);
    // The description of a practice service, asked of Lesen the first time.
    QVariant Bezeichnung(int Liste, const QString& Nummer, const std::function<QVariant()>& Lesen);
    // The symbols' export codes of a booking's standard care (level 1) by
    // tooth, asked of Lesen the first time. A walk writes no plan record
    // either, so level 1 stays as it was read.
    using TZahnCodes = QHash<int, QSet<QString>>;
    const TZahnCodes& Regelversorgung(int Buchung, const std::function<TZahnCodes()>& Lesen);
    // The groups of a level's records by tooth, asked of Lesen the first
    // time; a tooth whose records have no group has an empty set. The lines'
    // conditions ask whether a group stands on a tooth many times per record.
    using TZahnGruppen = QHash<int, QSet<int>>;
    const TZahnGruppen& PlanGruppen(int Buchung, int Ebene, const std::function<TZahnGruppen()>& Lesen);
    // The groups the catalogue counts as spans, asked of Lesen the first time.
    const QList<int>& Spannengruppen(const std::function<QList<int>()>& Lesen);

private:
    QVariant Kunde;
    bool KundeBekannt = false;
    QHash<qint64, std::pair<int, int>> Ausblendungen;
    std::optional<QSet<int>> AusblendBenannt[2];
    QHash<std::pair<int, QString>, QVariant> Bezeichnungen;
    QHash<int, TZahnCodes> Regelcodes;
    QHash<std::pair<int, int>, TZahnGruppen> Gruppen;
    QList<int> Spannen;
    bool SpannenGelesen = false;
};

class TPlanSitzung;

// The memo of the walk a session is in; none outside one.
TKatalogMerker* KatalogMerkerVon(const TPlanSitzung& Sitzung);

// Gives the session a memo for the time of a walk and takes it away on every
// way out; a memo the session has already stays in charge.
class TKatalogMerkerZeit {
public:
    explicit TKatalogMerkerZeit(TPlanSitzung& Sitzung);
    ~TKatalogMerkerZeit();
    TKatalogMerkerZeit(const TKatalogMerkerZeit&) = delete;
    TKatalogMerkerZeit& operator=(const TKatalogMerkerZeit&) = delete;

private:
    TPlanSitzung& Sitzung;
    bool Eigen;
    TKatalogMerker Merker;
};
