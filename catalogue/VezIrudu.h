#pragma once
// The data side of the catalogue editor's pages "VezIrudu" and
// "Regelversorgung": the groups, choices and jumbo assignments of the plan
// screen's VezIrudu mode, and the statutory fixed-allowance findings. Works
// on the cursors of a catalogue session and sets their fields, links and
// events up; create it before the session opens.
#include "catalogue/KatalogSitzung.h"

#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TTransactionScope;

// The hide-list codes of VezIrudu groups and choices.
constexpr int DateiOCGruppe = 10, DateiOCAuswahl = 11;

// The value lists of an assignment, in list order (text, stored value).
using TWertePaare = std::vector<std::pair<QString, int>>;
const TWertePaare& AllowedOnWerte();   // "Für Befund"
const TWertePaare& ValidForWerte();    // "Gültig für:"
const TWertePaare& ValidPlanWerte();   // "Für Plan:"
// The text of a stored value; the value itself when the list lacks it.
QString WertText(const TWertePaare& Liste, int Wert);

// The proposed file of a fixed-allowance picture: the number without its
// first ".", then 'b' (finding), 'r' (standard care) or 'm' (additional
// cost), and ".bmp".
QString RvBildVorschlag(const QString& Nummer, QChar Art);
// The blob field of a picture kind ('b', 'r', 'm').
QString RvBildFeld(QChar Art);
// The message of a taken number.
QString NummerVorhanden(const QString& Nummer);

// The per-tooth code fields of a finding: "11b".."28b" and "11r".."28r".
QStringList RvZahnFelder(QChar Art);

class TVezIrudu {
public:
    explicit TVezIrudu(TKatalogSitzung& Sitzung);
    ~TVezIrudu();
    TVezIrudu(const TVezIrudu&) = delete;
    TVezIrudu& operator=(const TVezIrudu&) = delete;

    TKatalogSitzung& S;
    TDataSource dsOCG, dsOCJ, dsOCZ, dsRV;

    // ---- Groups, choices, assignments.
    void tblOCGNewRecord(TDataSet& DataSet);
    void tblOCJNewRecord(TDataSet& DataSet);
    void tblOCZNewRecord(TDataSet& DataSet);
    // The cascade: a group's choices, a choice's assignments. A group's
    // deletion with everything under it is one transaction.
    void tblOCGBeforeDelete(TDataSet& DataSet);
    void tblOCJBeforeDelete(TDataSet& DataSet);
    // Edits of the page put the current symbol into edit state, so that the
    // frame's save and cancel cover them.
    void tblOCGAfterEdit(TDataSet& DataSet);
    void grdOCJEnter();
    void grdOCZEnter();
    void grdOCJExit();
    void grdOCGExit();
    void luOczJumboDropDown();
    // The chosen jumbo (its Counter) closes the list; nullopt: none chosen.
    void luOczJumboCloseUp(std::optional<int> Jumbo);
    void tblOCZCalcFields(TDataSet& DataSet);
    void tblOCGCalcFields(TDataSet& DataSet);
    void tblOCJCalcFields(TDataSet& DataSet);
    // A hide column of the group or choice grid was clicked ("Ausblenden" or "AlleAusblenden").
    void grdOCGFieldChanged(const QString& Feld);
    void grdOCJFieldChanged(const QString& Feld);
    // The group picture from a file, 44 by 44, stored when the group is posted.
    void imgOCGLaden(const QString& Datei);

    // ---- Fixed-allowance findings.
    void tblRVAfterEdit(TDataSet& DataSet);
    void tblRVPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    // The picture of kind Art ('b', 'r', 'm') from a file, scaled to a third.
    void DBImageLaden(QChar Art, const QString& Datei);

private:
    void FelderAnlegen();
    void EreignisseSetzen();
    void Ausblenden(TTable& T, int Datei, const QString& Feld);
    void Ausblendrechnung(TDataSet& D, int Datei);
    void SymbolBearbeiten();
    void Loeschen(std::unique_ptr<TTransactionScope>& Scope, TTable& Kinder, TTable& Owner);
    void Zuruecknehmen(std::unique_ptr<TTransactionScope>& Scope);
    // A group, choice or assignment the page must store before the symbol's
    // save (a choice needs its group stored, an assignment its choice) is
    // stored at once and noted, so that dropping the symbol takes it back.
    void VorlaeufigPosten(TTable& T);
    // Every post of a row of the page is noted the same way, whichever way
    // it came: these two run around it.
    void VorDemPosten(TTable& T);
    void NachDemPosten(TTable& T);
    void VorlaeufigeZuruecknehmen();
    struct TVorlaeufig {
        TTable* Tabelle;
        int Nummer;
        std::optional<QVariantMap> Vorher;  // none: the row was new
    };
    std::vector<TVorlaeufig> Vorlaeufige;
    struct TPostVorher {
        bool Neu = false;
        std::optional<QVariantMap> Gespeichert;
    };
    std::map<const TTable*, TPostVorher> PostVorher;
    size_t NachPostPlatz = 0, AbbruchPlatz = 0;
    bool OCRechnet = false;
    std::unique_ptr<TTransactionScope> GruppeScope, AuswahlScope;
};
