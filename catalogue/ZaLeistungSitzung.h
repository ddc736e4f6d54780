#pragma once
// The practice service file editor without a window: the practice services
// of ZAARTIKEL.DB list by list, and the references from statutory fee
// positions (list 1) to private ones (list 0) in GZSBEMAREF.DB. Number
// entry, list change and closing follow the laboratory service editor.
#include "catalogue/LeistungSitzung.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QStringList>

#include <functional>

// The private fee numbers of DS-WIN's ALTERNATIV text: split at commas,
// each part without surrounding blanks and in upper case, empty parts left out.
QStringList GozAlternativen(const QString& Alternativ);
// The path of DS-WIN's BUGO04.DBF below its folder ("DATEN" and the file
// name each found without regard to case).
QString BugoDatei(const QString& DsWinPfad);

class TZaLeistungSitzung {
public:
    TZaLeistungSitzung();
    ~TZaLeistungSitzung();
    TZaLeistungSitzung(const TZaLeistungSitzung&) = delete;
    TZaLeistungSitzung& operator=(const TZaLeistungSitzung&) = delete;

    // Opens the tables on the list preset and inserts an empty service.
    void Oeffnen();
    void Schliessen();

    TTable tblArtikel, tblSuchen, tblBEMAREF;
    TDataSource dsArtikel, dsBEMAREF;
    const QString Titel = QStringLiteral("Praxis-Leistungs-Datei");
    // The current practice list.
    int Liste = 0;

    // The service search: 1 when a row was chosen (the table then stands on it).
    TArtikelSuche ArtikelSuche;

    using TFokus = TArtikelFokus;
    void NummerBetreten();
    TFokus NummerVerlassen(const QString& Text);
    bool Suchen(const TArtikelSuche& Suche) { return ArtikelSuchen(Kern(), Suche); }
    // Before the search moves the table: a service being edited is saved or
    // dropped as the user answers; false when the user aborted.
    bool VorSuche() { return ArtikelVorSuche(Kern()); }
    bool ListeWechseln(int Liste);
    void Speichern();
    void Loeschen();
    bool SchliessenAbfragen();
    // Before a move to another service or a new one: see ArtikelZeileAbgeben.
    bool ZeileAbgeben();
    // F4: the service saved (or dropped when nobody typed into the new one),
    // then a new service; false when a typed new service has no number yet.
    bool NeueLeistung();
    QString NaviText() const;
    bool Bearbeitet() const;

    // The reference grid is shown on list 1 only.
    bool ReferenzenSichtbar() const { return Liste == 1; }
    // "GOZ aus DSWIN holen": on list 1, with DS-WIN present, while no
    // reference exists at all.
    bool GozSichtbar();
    // Reads DS-WIN's BUGO04.DBF and appends a reference for every private fee
    // number of a statutory position the practice file holds, all in one
    // write transaction. False: the file is missing or the engine failed (the
    // message was shown, nothing was written).
    bool GozAusDsWinHolen();

private:
    TNeueZeile NeuVorgabe;
    TArtikelEditorKern Kern();
    void BereichSetzen();
    void tblArtikelAfterInsert(TDataSet& D);
    void ReferenzenBinden(bool An);
};
