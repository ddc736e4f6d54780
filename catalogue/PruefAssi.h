#pragma once
// The jumbo check assistant without its window. It copies the jumbos the
// current booking uses, with their laboratory and practice lines, into work
// tables of the private database; the plan's costing reads those lines
// instead of the catalogue's while the assistant is open, so a changed line
// shows in the recalculated plan before anything is written. Saving puts the
// shown lines of every work jumbo back into the catalogue in one transaction.
#include "catalogue/KatalogSitzung.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/engine/TTable.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TPlanSitzung;

// A work table of the private database: its name and its layout. The fields
// stand in the order of the catalogue table they are copied from, because
// rows are copied by field position.
struct TArbeitsTabelle {
    QString Name;
    TFieldDefs Felder;
    TIndexDefs Indizes;
};
const TArbeitsTabelle& ArbeitsJumbos();
const TArbeitsTabelle& ArbeitsLaborZeilen();
const TArbeitsTabelle& ArbeitsPraxisZeilen();

// The entries of the selection ("Auswahl") list of a mode.
const QStringList& PruefAuswahlTexte(bool Praxis);
// The charging conditions 0 to 12 and the group flags 0 to 7 of a line.
const QStringList& PruefNotFlagTexte();
const QStringList& PruefFlagTexte();

class TPruefAssi {
public:
    explicit TPruefAssi(TPlanSitzung& Sitzung);
    ~TPruefAssi();
    TPruefAssi(const TPruefAssi&) = delete;
    TPruefAssi& operator=(const TPruefAssi&) = delete;

    // Creates the work tables anew, copies the booking's jumbos and lines
    // into them and stands on the first work jumbo in laboratory mode.
    void Oeffnen();
    // Gives back what the assistant changed outside its own tables: the plan
    // session's practice positions and the catalogue module's articles.
    void Schliessen();

    // ---- Cursors: work jumbos, work lines (shown through dsZeilen), the
    // articles of the mode and the condition groups.
    TTable tblJumbo, tblLaborZeilen, tblPraxisZeilen, tblArtikel, tblGruppe;
    TDataSource dsJumbo, dsZeilen, dsArtikel, dsGruppe;
    TTable& Zeilen() { return PraxisModus ? tblPraxisZeilen : tblLaborZeilen; }

    // ---- State.
    bool PraxisModus = false;
    int NaechsteLaborZeile = 1, NaechstePraxisZeile = 1;
    int LetzteListe = 0;

    // The cost bearers of the booking: laboratory and practice.
    int KostentraegerLabor() const;
    int KostentraegerPraxis() const;

    // ---- Mode switch ("&Labor" / "&Praxis").
    void ModusSetzen(bool Praxis);

    // ---- Editing the work lines.
    // The typed number of a line: a new line takes the last chosen list and
    // cost-bearer kind and selection 0.
    void NummerEingegeben(const QString& Text);
    // The number field's button: the article search of the mode on the
    // catalogue module's article table, starting in the line's list.
    // Preset with the catalogue's search dialogs; tests replace them.
    std::function<int(TTable& Artikel, int Liste)> ArtikelSuche, PraxisArtikelSuche;
    void ArtikelSuchen();
    // The tooth buttons of the line editor: all, front teeth, side teeth.
    void ZaehneSetzen(TZahnAuswahl Auswahl);
    // The text of the "Faktor" column for a work line (the current one of
    // the mode without an argument).
    QString FaktorText(const TDataSet& Zeile) const;
    QString FaktorText() const;
    // The navigator label of the work jumbos.
    QString NavigatorText() const;

    // ---- Results.
    // "Neu &berechnen" and every page change: the plan's costing run.
    void Neuberechnen();
    // The sum of the voucher lines' prices times quantities, each product
    // rounded to the cent first.
    double LaborNettosumme() const;
    // The plan's practice positions of the booking's level, in the order the
    // page shows them; sums of their "Kasse", "Privat" and "Abzug" columns.
    void PraxisPositionenZeigen();
    struct TPraxisSummen {
        double Kasse = 0, Privat = 0, Abzug = 0;
        double Betrag() const { return Kasse + Privat + Abzug; }
    };
    TPraxisSummen PraxisSummen() const;

    // ---- Saving.
    // Asks, and on Yes writes the shown lines back; true when the window may
    // close. A failed write is shown and leaves the catalogue as it was.
    bool SaveChanges();
    // The question of "Abbrechen": true when the window closes with 2.
    bool AbbrechenFragen();
    // The write-back without a question: for each work jumbo the catalogue's
    // lines of its cost bearer and telescope value are replaced by the work
    // lines shown for it, laboratory and practice in one transaction.
    void Zurueckschreiben();
    // Called before each appended catalogue line (counted from 1); tests raise here.
    std::function<void(int Nummer)> VorAnhaengen;
    // Runs before the write-back of SaveChanges (the window shows "&Jumbo").
    std::function<void()> JumboSeiteZeigen;

    TPlanSitzung& Sitzung;

private:
    void ArbeitstabellenAnlegen();
    void JumbosKopieren();
    void ZeilenKopieren(const QString& Datenbank, const QString& Tabelle, const QString& Ziel, int Jumbo, int KoTr);
    void ZeilenTabelleEinrichten(TTable& T, const TArbeitsTabelle& Def);
    void ZeilenNeu(TDataSet& D);
    void ZeilenBerechnen(TDataSet& D);
    void KostentraegerSetzen(int KoTr);
    void ArtikelBinden(TTable& T, bool Praxis);
    void ZeilenSchreiben(const QString& Datenbank, const QString& Tabelle, const QString& Arbeit, int KoTr,
                         const QSet<QPair<int, int>>& Geladen, int& Angehaengt);
    // (Jumbo, KoTr) of the catalogue lines that were copied into the work tables.
    QSet<QPair<int, int>> GeladenLabor, GeladenPraxis;
    bool Offen = false;
};
