#pragma once
// The import of a practice system's hand-over file (by default Planung.imp)
// into the booking the plan screen has open: cost bearers, dentist, card
// data, HKP flags, findings, standard care and the first therapy plan. Every
// code goes through the translation table and becomes a plan record.
//
// The file is outside input. A missing file, or one that holds none of the
// hand-over sections, is refused before anything changes. The import works
// on a private copy of the file: the denture-base codes it adds go into that
// copy, never into the practice system's file, and the ".TXT" copy kept
// beside the file is written from it.
#include "documents/UebergabeTypen.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TIniFile;
class TPlanSitzung;
class QTemporaryFile;

class TPlanungImport {
public:
    explicit TPlanungImport(TPlanSitzung& S);
    ~TPlanungImport();
    TPlanungImport(const TPlanungImport&) = delete;
    TPlanungImport& operator=(const TPlanungImport&) = delete;

    // Reads the file named by the session's UebergabeImportDatei. A failure
    // once the plan levels are being rebuilt raises to the caller after the
    // catalogue cursors are back as they were.
    TImportErgebnis PlanungImportieren();

    // Translates one code of the file for one tooth and places its planning
    // item. Schluessel: the tooth key of the file (two digits for a finding,
    // three for a planning).
    void KuerzelUebersetzen(const QString& Schluessel, const QString& Kuerzel, TKuerzelArt Art);
    // An earlier choice of a translation row for the code in the tooth's jaw;
    // the translation view is then left on that row.
    bool ImportWahlVorhanden(const QString& Kuerzel, int Zahn);

    // Denture bases: a jaw with at most three teeth of row 1 of the standard
    // care that are no "E" is a total prosthesis; its "E" codes become "ET".
    bool TotaleMarkieren(bool Oberkiefer);
    // A metal base is planned in the file already.
    bool MetallbasisVorhanden() const;

    // Writes the ".TXT" copy; tests put a failing writer here.
    std::function<void(const QString& Pfad, const QByteArray& Inhalt)> KopieSchreiben;

private:
    QString Wert(const QString& Abschnitt, const QString& Schluessel, const QString& Vorgabe = {}) const;
    void Schreiben(const QString& Abschnitt, const QString& Schluessel, const QString& Text);
    bool DateiOeffnen(const QString& Pfad);
    void Einlesen();
    void KopfLesen();
    void HkpLesen();
    void BehandlerLesen();
    int PatEinlesen() const;
    void KasseLesen();
    void PatientLesen();
    void KostentraegerUebernehmen();
    void EbeneSetzen(int Ebene);
    bool BefundeLesen();
    void Basen();
    void BasisFuerKiefer(bool Oberkiefer);
    bool PlanungenLesen(const QString& Abschnitt, int Ebene);
    void KlientZahnkreuz();
    void KopieAblegen(const QString& Pfad);
    void BuchungsfeldSetzen(const QString& Feld, const QVariant& Wert);

    TPlanSitzung& Z;
    std::unique_ptr<QTemporaryFile> Kopie;
    std::unique_ptr<TIniFile> Datei;
    // A statutory item of level 1 arrived in this import: private rows no
    // longer switch the booking's cost bearers.
    bool KasseEbene1Importiert = false;
};
