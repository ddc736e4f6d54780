#pragma once
// The practice positions of a plan: every plan record of the current level is
// expanded through the practice lines of its jumbo into rows of tZaPos.db,
// one row per service, cost-bearer kind, agreement and factor. Unlike the
// laboratory positions the table keeps the rows of every level, and rows the
// user entered or changed survive a recomputation. The quantities are kept
// as maxima per jaw, quadrant, work or span and turned into the row's
// quantity, teeth text and value at the end of the run.
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

class TDataSet;
class TKatalogMerker;
class TPositionsZeile;
class TPlanSitzung;
class TTable;
class TTempTable;

// Declares the fields of tZaPos.db in their order (stored and calculated),
// once; the data-entry formats of the amounts are those of every costing
// table.
void TZaPosFelderAnlegen(TTempTable& Tabelle);

class TPraxisPositionen {
public:
    explicit TPraxisPositionen(TPlanSitzung& S);
    ~TPraxisPositionen();
    TPraxisPositionen(const TPraxisPositionen&) = delete;
    TPraxisPositionen& operator=(const TPraxisPositionen&) = delete;

    // Rewrites the expansion's rows of the current level and revalues every
    // row; ends with the standard-care rows of the level.
    void Berechnen();
    // Values the current row of tZaPos.db and leaves it in edit.
    void Bewerten();
    // The current plan record is billed under a deviating agreement on the
    // tooth: a therapy level, agreements allowed, and level 1 plans the tooth
    // otherwise.
    bool AbdingungPruefen(int Zahn);
    // The bridge spans of the current level, in slot order: "16-14,24-26".
    QString BrueckenSpannenText();

    // Handlers of the table.
    static void BeforeOpen(TTempTable& Tabelle);
    static void NewRecord(TDataSet& DataSet);
    // Merker: the run's answers, when a run walks the table.
    static void CalcFields(TDataSet& DataSet, TKatalogMerker* Merker = nullptr);

private:
    struct Lauf;
    struct Sammlung;
    bool NurErzeugteZeilen();
    void ZeilenLeeren();
    void Satz(Lauf& R);
    bool ZeileZaehlt(Lauf& R, TTable& Zeile);
    void ZeileBuchen(Lauf& R, TTable& Zeile);
    void Menge(Lauf& R, TPositionsZeile& Pos, TTable& Zeile);
    void Maximum(Lauf& R, TTable& Zeile);
    void Abschliessen(Sammlung& Gesammelt);
    // Caps, quantity, teeth text and value of one row; whether it stays.
    bool ZeileAbschliessen(TPositionsZeile& Zeile);
    template <class Zeile>
    void Werten(Zeile& T);
    void Ausschliessen();
    void KlammernPruefen();
    bool ListePrivat(int Liste);
    // The catalogue values of a service the run uses; none when the
    // catalogue has no such service.
    struct ArtikelWerte {
        int Kenner = 0;
        bool Versand = false;
        QVariant KennerWert, Preis0, Zusatz, Begruendung;
    };
    std::optional<ArtikelWerte> Artikel(int Liste, const QString& Nummer);
    double Parameter(const char* Tabelle, const char* Feld) const;

    TPlanSitzung& Sitzung;
    int Buchung = 0;
    int Ebene = 0;
    std::unique_ptr<TTable> Katalog;     // ZAARTIKEL.DB by "Liste;Nummer"
    std::unique_ptr<TTable> Preislisten;  // ZAPREISLISTEN.DB by "Counter"
    QMap<int, bool> PrivateListen;
    // The services this run has looked up: many lines of a plan name the
    // same few, and the catalogue does not change under a run (see
    // costing/KatalogMerker.h).
    QHash<std::pair<int, QString>, std::optional<ArtikelWerte>> Artikelwerte;
    bool SpannenTextBekannt = false;
    QString SpannenText;
};
