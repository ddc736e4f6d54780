#pragma once
// The rules of the patient record sheet, without a window: the defaults of a
// new patient, its recall row, the number look-up, the next recall date, new
// tooth shades, the picture import and the print job. The sheet wires its
// tables' events to TPatientRecall and calls the rest.
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/TDateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a new recall row takes from the plan screen's booking (its laboratory)
// and from the host window's voucher (its insurer); empty without them.
struct TRecallHerkunft {
    QString Kunde;
    int KundeTyp = 0;
    QString Kasse;
    int KasseTyp = 0;
};
TRecallHerkunft RecallHerkunftDesHosts();

// The laboratory of the plan screen's current booking; false while there is
// no plan screen or no booking.
bool PlanBuchungLabor(QString& LaborNr, int& LaborTyp);

// Last recall date + interval months of 30 days; 0 (empty) when the last
// date is empty.
TDateTime NaechsterTermin(TDateTime LetzterTermin, int IntervallMonate);

// "Name, Vorname", or the name alone without a first name.
QString RecallPatientName(const QString& Name, const QString& Vorname);

// The stored values of a patient the sheet has just inserted.
void NeuerPatientVorgaben(TDataSet& Patient);

// The patient and its recall rows are written together: a patient's post and
// its recall row's post are one transaction, and deleting a patient deletes
// every recall row of its number with it. A failure keeps neither half.
class TPatientRecall {
public:
    TPatientRecall(TTable& Patient, TTable& Recall);
    ~TPatientRecall();
    // Sets the tables' events to the handlers below. Recall is ordered by
    // "PatNummer" and not linked to a master.
    void Attach();

    std::function<TRecallHerkunft()> Herkunft = RecallHerkunftDesHosts;
    // Tells the user that a patient to be stored has no number yet; the post
    // is refused afterwards. Without it the message alone is shown.
    std::function<void()> OhneNummer;

    void PatientAfterInsert();
    void PatientBeforePost();
    void PatientAfterPost();
    void PatientAfterCancel();
    void PatientBeforeDelete();
    void PatientAfterDelete();
    void RecallNewRecord();
    void RecallAfterEdit();
    void RecallBeforePost();
    // Ranges the recall set on the current patient's number.
    void FollowPatient();

private:
    void RollBack();
    void CopyPatientIntoRecall();
    TTable& Patient;
    TTable& Recall;
    std::unique_ptr<TTransactionScope> Pending;
};

// Whether the user changed the patient or its recall row since it was
// stored or started.
bool PatientBearbeitet(const TTable& Patient, const TTable& Recall);

// A new patient the user has typed into but not yet given a number: no
// store, by "OK", F4, a move or "Ja", may take it without one, and no way out
// drops it without a word.
bool NeuerPatientOhneNummer(const TTable& Patient, const TTable& Recall);
// Tells the user that the new patient needs its number (warning beep and
// message).
void PatientNummerFehltMelden();

// The editors' question when a changed patient is to be left: Yes stores it,
// No drops the changes, Abort stays on it with the changes kept. A store
// that fails raises and keeps the changes.
enum class TAenderungenAntwort { Gespeichert, Verworfen, Bleiben };
TAenderungenAntwort PatientAenderungenAbfragen(TTable& Patient);

// The number look-up when the number edit is left. Bearbeitet: the user had
// changed the patient before typing into the number edit; leaving it for
// another number then asks before the changes go.
enum class TNummerErgebnis { Leer, Gefunden, Angelegt, Abgelehnt, Unveraendert, Geblieben };
TNummerErgebnis PatientNummerSuchen(TTable& Patient, TTable& Suchen, const QString& Nummer, bool Bearbeitet = false);

// Appends Farbe to the shade table when ArbFarbeAuto is on and no row holds
// it yet; true when a row was appended.
bool NeueZahnfarbe(TTable& Zfarben, const QString& Farbe, bool ArbFarbeAuto);

// The picture file as the bytes that go into the patient's picture field: a
// ".jpg" file converted to a bitmap, any other file as it is. The conversion
// works in the process's private folder, never beside the picture.
// Raises EInvalidGraphic for a ".jpg" that is no JPEG, EFOpenError for a
// file that cannot be read.
QByteArray BildDateiLesen(const QString& FileName);

// The report's formula list and selection for one patient.
QStringList PatientDruckFormeln(bool KoFuFlag);
QString PatientDruckSelektion(const QString& PatNummer);
// Prints the sheet of this patient through the class-4 printer after the
// printer dialog; false when the dialog was cancelled or the job failed.
// The class-4 printer index is the same afterwards, also after a failure.
bool PatientDatenDrucken(const QString& PatNummer);

// The voucher data of one booking in the documents list: the voucher with
// Referenz = the booking's voucher reference and BelegSplit 0.
struct TDokument {
    bool Gefunden = false;
    QString Arbeitsart;
    QString AufNummer;
    TDateTime BelegDatum = 0;
};
// Belege is ordered by "Referenz;BelegSplit".
TDokument DokumentZurBuchung(TTable& Belege, const QVariant& BelegReferenz);
