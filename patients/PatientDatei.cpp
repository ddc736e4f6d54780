#include "patients/PatientDatei.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/AustauschBilder.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/Exception.h"
#include "platform/reports/Formula.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

constexpr int Klasse = 4;   // the document class of the patient sheet

void SetInt(TDataSet& D, const char* Field, int Value)
{
    D.FieldByName(QString::fromLatin1(Field)).SetAsInteger(Value);
}

TField& F(const TDataSet& D, const char* Field)
{
    return D.FieldByName(QString::fromLatin1(Field));
}

}  // namespace

// The plan screen exists while its session does; the laboratory fields are
// looked up by name, so a booking table without them leaves the recall row's
// laboratory empty.
bool PlanBuchungLabor(QString& LaborNr, int& LaborTyp)
{
    if (!PlanSitzung || !PlanSitzung->tblBuchung.Active() || PlanSitzung->tblBuchung.IsEmpty())
        return false;
    TField* Nr = PlanSitzung->tblBuchung.FindField(QStringLiteral("LaborNr"));
    TField* Typ = PlanSitzung->tblBuchung.FindField(QStringLiteral("LaborTyp"));
    if (!Nr || !Typ)
        return false;
    LaborNr = Nr->AsString();
    LaborTyp = Typ->AsInteger();
    return true;
}

TRecallHerkunft RecallHerkunftDesHosts()
{
    TRecallHerkunft H;
    PlanBuchungLabor(H.Kunde, H.KundeTyp);
    if (frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()) {
        if (TField* Kasse = frmMain->tblBelege.FindField(QStringLiteral("Kasse")))
            H.Kasse = Kasse->AsString();
        if (TField* KasseTyp = frmMain->tblBelege.FindField(QStringLiteral("KasseTyp")))
            H.KasseTyp = KasseTyp->AsInteger();
    }
    return H;
}

TDateTime NaechsterTermin(TDateTime LetzterTermin, int IntervallMonate)
{
    if (LetzterTermin == 0)
        return 0;
    return LetzterTermin + 30.0 * IntervallMonate;
}

QString RecallPatientName(const QString& Name, const QString& Vorname)
{
    return Vorname.isEmpty() ? Name : Name + QStringLiteral(", ") + Vorname;
}

void NeuerPatientVorgaben(TDataSet& Patient)
{
    for (const char* Field :
         {"BildTyp", "VersTyp", "ZEJahre", "Allergiker", "HautTyp", "BissLage", "Inzisiven", "Nasenbasis", "FZstellung",
          "ModSitu", "ModSituVorProt", "ModFunkt", "Zentrik", "Protrusion", "Laterotrusion", "FzsGekippt", "FzsGedreht",
          "FzsOkVerschachtelt", "FzsVerlaengert", "FzsSteilstand", "FzsVerkuerzt", "FzsLueckig", "FzsVorgestellt",
          "FzsZurueckgestellt", "FzsUkVerschachtelt", "FzsAlteProthesen"})
        SetInt(Patient, Field, 0);
    F(Patient, "Gesichtsbogen").SetAsFloat(0.0);
    F(Patient, "AesthSchablone").SetAsFloat(0.0);
    SetInt(Patient, "KasseTyp", 6);
}

// ---- TPatientRecall

TPatientRecall::TPatientRecall(TTable& P, TTable& R) : Patient(P), Recall(R) {}

TPatientRecall::~TPatientRecall() = default;

void TPatientRecall::Attach()
{
    Patient.AfterScroll = [this](TDataSet&) { FollowPatient(); };
    // The defaults are no change of the user's: a new patient nobody typed
    // into is not stored when the sheet moves on or closes.
    Patient.OnNewRecord = [this](TDataSet&) { NeuerPatientVorgaben(Patient); };
    Patient.AfterInsert = [this](TDataSet&) { PatientAfterInsert(); };
    Patient.BeforePost = [this](TDataSet&) { PatientBeforePost(); };
    Patient.AfterPost = [this](TDataSet&) { PatientAfterPost(); };
    Patient.OnPostError = [this](TDataSet&, EDatabaseError&, TDataAction&) { RollBack(); };
    Patient.AfterCancel = [this](TDataSet&) { PatientAfterCancel(); };
    Patient.BeforeDelete = [this](TDataSet&) { PatientBeforeDelete(); };
    Patient.AfterDelete = [this](TDataSet&) { PatientAfterDelete(); };
    Patient.OnDeleteError = [this](TDataSet&, EDatabaseError&, TDataAction&) { RollBack(); };
    Recall.OnNewRecord = [this](TDataSet&) { RecallNewRecord(); };
    Recall.AfterEdit = [this](TDataSet&) { RecallAfterEdit(); };
    // Typing the first recall of a patient appends its row: the patient has
    // to be edited then too, or its post would not take the row along.
    Recall.AfterInsert = [this](TDataSet&) { RecallAfterEdit(); };
    Recall.BeforePost = [this](TDataSet&) { RecallBeforePost(); };
}

void TPatientRecall::PatientAfterInsert()
{
    Recall.Append();
}

// A patient row given up takes its unposted recall row with it.
void TPatientRecall::PatientAfterCancel()
{
    if (Recall.State() == dsEdit || Recall.State() == dsInsert)
        Recall.Cancel();
    FollowPatient();
}

// The recall rows follow the patient by a range rather than a master link: a
// link would post a new patient's pending recall row, outside the patient's
// transaction, as soon as the patient's number is typed.
void TPatientRecall::FollowPatient()
{
    if (!Recall.Active() || Recall.State() == dsEdit || Recall.State() == dsInsert)
        return;
    const QString Nummer = Patient.Active() ? F(Patient, "PatNummer").AsString() : QString();
    Recall.SetRange({Nummer}, {Nummer});
}

void TPatientRecall::RecallNewRecord()
{
    const TRecallHerkunft H = Herkunft ? Herkunft() : TRecallHerkunft();
    F(Recall, "RG_Nummer").SetAsString(QString());
    F(Recall, "Arbeitsart").SetAsString(QString());
    F(Recall, "Kunde").SetAsString(H.Kunde);
    SetInt(Recall, "KundeTyp", H.KundeTyp);
    F(Recall, "Kasse").SetAsString(H.Kasse);
    SetInt(Recall, "KasseTyp", H.KasseTyp);
    TTable Param(Recall.DatabaseObject() ? &Recall.DatabaseObject()->Session() : nullptr);
    Param.SetDatabaseName(Recall.DatabaseName());
    Param.SetTableName(QStringLiteral("DPARAM.DB"));
    Param.ReadOnly = true;
    Param.Open();
    // The recall list stores these defaults on its first opening; until then
    // the row must not get an interval of 0, its next recall would be its last.
    const int Intervall = F(Param, "PatRecallIntervall").AsInteger();
    const int Laufzeit = F(Param, "PatRecallLaufzeit").AsInteger();
    SetInt(Recall, "Intervall", Intervall > 0 ? Intervall : 6);
    SetInt(Recall, "Laufzeit", Laufzeit > 0 ? Laufzeit : 48);
    F(Recall, "Privat").SetAsBoolean(false);
}

void TPatientRecall::RecallAfterEdit()
{
    if (Patient.State() == dsBrowse)
        Patient.Edit();
}

void TPatientRecall::RecallBeforePost()
{
    F(Recall, "Privat").SetAsBoolean(F(Patient, "VersTyp").AsInteger() == 1);
}

// A recall row posted before its patient must not outlive a patient post
// that fails (a held record, a full disk): both go in one transaction, which
// the patient's after-post commits and its post error rolls back.
void TPatientRecall::PatientBeforePost()
{
    // The number is the patient's key: whichever way a post comes (a
    // navigator button included), a patient without one is never stored.
    if (F(Patient, "PatNummer").AsString().trimmed().isEmpty()) {
        if (OhneNummer)
            OhneNummer();
        else
            PatientNummerFehltMelden();
        throw EAbort();
    }
    Pending.reset();
    Pending = std::make_unique<TTransactionScope>(*Patient.DatabaseObject());
    try {
        CopyPatientIntoRecall();
    } catch (...) {
        RollBack();
        throw;
    }
}

void TPatientRecall::CopyPatientIntoRecall()
{
    if (Recall.State() != dsEdit && Recall.State() != dsInsert)
        Recall.Edit();
    F(Recall, "PatNummer").SetAsString(F(Patient, "PatNummer").AsString());
    F(Recall, "Patient").SetAsString(RecallPatientName(F(Patient, "Name").AsString(), F(Patient, "Vorname").AsString()));
    F(Recall, "Zahnfarbe").SetAsString(F(Patient, "Zahnfarbe").AsString());
    F(Recall, "KontaktMail").SetAsString(F(Patient, "Mail").AsString());
    F(Recall, "KontaktSMS").SetAsString(F(Patient, "Mobil").AsString());
    F(Recall, "KontaktInfo").SetAsString(QString());
    Recall.Post();
}

void TPatientRecall::PatientAfterPost()
{
    if (Pending)
        Pending->Commit();
    Pending.reset();
    FollowPatient();
}

// Every recall row of the patient goes with it; a recall row left behind
// would keep reminding a person the practice no longer keeps.
void TPatientRecall::PatientBeforeDelete()
{
    Pending.reset();
    Pending = std::make_unique<TTransactionScope>(*Patient.DatabaseObject());
    try {
        if (Recall.State() == dsEdit || Recall.State() == dsInsert)
            Recall.Cancel();
        const QString Nummer = F(Patient, "PatNummer").AsString();
        if (Nummer.isEmpty())
            return;
        TTable Rows(Recall.DatabaseObject() ? &Recall.DatabaseObject()->Session() : nullptr);
        Rows.SetDatabaseName(Recall.DatabaseName());
        Rows.SetTableName(Recall.TableName());
        Rows.SetIndexFieldNames(QStringLiteral("PatNummer"));
        Rows.Open();
        Rows.SetRange({Nummer}, {Nummer});
        while (!Rows.IsEmpty()) {
            Rows.First();
            Rows.Delete();
        }
    } catch (...) {
        RollBack();
        throw;
    }
}

void TPatientRecall::PatientAfterDelete()
{
    if (Pending)
        Pending->Commit();
    Pending.reset();
    FollowPatient();
}

void TPatientRecall::RollBack()
{
    Pending.reset();
    if (Recall.Active() && Recall.State() == dsBrowse)
        Recall.Refresh();
    FollowPatient();
}

// ---- Number look-up

bool PatientBearbeitet(const TTable& Patient, const TTable& Recall)
{
    const auto Geaendert = [](const TTable& T) {
        return T.Active() && (T.State() == dsEdit || T.State() == dsInsert) && T.Modified();
    };
    return Geaendert(Patient) || Geaendert(Recall);
}

bool NeuerPatientOhneNummer(const TTable& Patient, const TTable& Recall)
{
    return Patient.Active() && Patient.State() == dsInsert && PatientBearbeitet(Patient, Recall) &&
           F(Patient, "PatNummer").AsString().trimmed().isEmpty();
}

void PatientNummerFehltMelden()
{
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Der neue Patient hat noch keine Patienten-Nummer.\rBitte tragen Sie die Nummer ein, "
                               "damit er gespeichert werden kann."));
}

TAenderungenAntwort PatientAenderungenAbfragen(TTable& Patient)
{
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Bearbeitung der Patientendatei abbrechen.\rSollen die Daten noch gespeichert "
                                      "werden ?"),
                       mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        if (Patient.State() == dsInsert && F(Patient, "PatNummer").AsString().trimmed().isEmpty()) {
            PatientNummerFehltMelden();
            return TAenderungenAntwort::Bleiben;
        }
        if (Patient.State() == dsBrowse)
            Patient.Edit();
        Patient.Post();
        return TAenderungenAntwort::Gespeichert;
    case mrNo:
        Patient.Cancel();
        return TAenderungenAntwort::Verworfen;
    default:
        return TAenderungenAntwort::Bleiben;
    }
}

namespace {

void SuchenOeffnen(TTable& Suchen)
{
    if (!Suchen.Active()) {
        Suchen.SetIndexFieldNames(QStringLiteral("PatNummer"));
        Suchen.Open();
    }
}

// The number the patient being edited is stored under.
QString GespeicherteNummer(TTable& Patient, TTable& Suchen)
{
    SuchenOeffnen(Suchen);
    if (!Suchen.Locate(QStringLiteral("Nummer"), F(Patient, "Nummer").Value(), {}))
        return QString();
    return F(Suchen, "PatNummer").AsString();
}

}  // namespace

TNummerErgebnis PatientNummerSuchen(TTable& Patient, TTable& Suchen, const QString& Nummer, bool Bearbeitet)
{
    if (Patient.State() == dsEdit) {
        // Leaving the number as it was keeps what was typed into the sheet.
        const QString Gespeichert = GespeicherteNummer(Patient, Suchen);
        if (Nummer == Gespeichert) {
            Suchen.Close();
            return TNummerErgebnis::Unveraendert;
        }
        if (Bearbeitet) {
            F(Patient, "PatNummer").SetAsString(Gespeichert);
            if (PatientAenderungenAbfragen(Patient) == TAenderungenAntwort::Bleiben) {
                Suchen.Close();
                return TNummerErgebnis::Geblieben;
            }
        }
    }
    // A new patient's sheet stays a new row until the user chooses a stored
    // patient: an empty number, or a new number the user does not want, never
    // gives it up for whichever patient the table would fall back to.
    const bool Neu = Patient.State() == dsInsert;
    // A new row nobody typed into is started afresh, so the number the edit
    // wrote into it counts as no change of the user's.
    const auto NeuerLeererPatient = [&] {
        Patient.Cancel();
        Patient.Append();
    };
    if (Patient.State() == dsEdit)
        Patient.Cancel();
    if (Nummer.isEmpty()) {
        if (Neu && !Bearbeitet)
            NeuerLeererPatient();
        return TNummerErgebnis::Leer;
    }
    SuchenOeffnen(Suchen);
    if (Suchen.FindKey({Nummer})) {
        if (Neu && Bearbeitet) {
            F(Patient, "PatNummer").SetAsString(QString());
            if (PatientAenderungenAbfragen(Patient) == TAenderungenAntwort::Bleiben) {
                Suchen.Close();
                return TNummerErgebnis::Geblieben;
            }
        }
        if (Patient.State() == dsInsert)
            Patient.Cancel();
        Patient.GotoCurrent(Suchen);
        Suchen.Close();
        return TNummerErgebnis::Gefunden;
    }
    if (!Neu)
        Patient.Append();
    F(Patient, "PatNummer").SetAsString(Nummer);
    MessageBeep(TBeepKind::Question);
    if (MessageDlg(QStringLiteral("Neuen Datensatz in der Patientendatei anlegen?"), mtConfirmation, mbYes | mbNo) !=
        mrYes) {
        if (!Neu)
            Patient.Cancel();
        else if (Bearbeitet)
            F(Patient, "PatNummer").SetAsString(QString());
        else
            NeuerLeererPatient();
        Suchen.Close();
        return TNummerErgebnis::Abgelehnt;
    }
    Patient.Post();
    Patient.Edit();
    Suchen.Close();
    return TNummerErgebnis::Angelegt;
}

// ---- Tooth shades

bool NeueZahnfarbe(TTable& Zfarben, const QString& Farbe, bool ArbFarbeAuto)
{
    if (!ArbFarbeAuto || Farbe.isEmpty())
        return false;
    if (Zfarben.State() == dsEdit || Zfarben.State() == dsInsert)
        Zfarben.Cancel();
    Zfarben.SetIndexFieldNames(QStringLiteral("Farbe"));
    Zfarben.Refresh();
    if (Zfarben.FindKey({Farbe}))
        return false;
    Zfarben.SetIndexFieldNames(QStringLiteral("Nummer;Farbe"));
    Zfarben.Append();
    F(Zfarben, "Farbe").SetAsString(Farbe);
    Zfarben.Post();
    Zfarben.SetIndexFieldNames(QStringLiteral("Farbe"));
    return true;
}

// ---- Picture import

QByteArray BildDateiLesen(const QString& FileName)
{
    if (QFileInfo(FileName).suffix().toUpper() != QStringLiteral("JPG")) {
        QFile File(FileName);
        if (!File.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(FileName));
        return File.readAll();
    }
    // The picture's folder may be read-only, and a file of the old temporary
    // name beside the picture may belong to someone.
    QTemporaryFile Bitmap(QDir(GetTempDirectory()).filePath(QStringLiteral("BildXXXXXX.bmp")));
    if (!Bitmap.open())
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(Bitmap.fileTemplate()));
    Bitmap.close();
    JpegToBitmap(FileName, Bitmap.fileName());
    QFile Result(Bitmap.fileName());
    if (!Result.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(Bitmap.fileName()));
    return Result.readAll();
}

// ---- Print

QStringList PatientDruckFormeln(bool KoFuFlag)
{
    return {QStringLiteral("Bereich"), QStringLiteral("BooleanVar KoFuFlag;\rKoFuFlag:= ") +
                                            (KoFuFlag ? QStringLiteral("True") : QStringLiteral("False")) +
                                            QStringLiteral(";") + QStringLiteral("\r")};
}

// A quote inside the number must not end the formula's string.
QString PatientDruckSelektion(const QString& PatNummer)
{
    return QStringLiteral("{PATIENT.PatNummer}=\"") + QuoteFormulaString(PatNummer) + QStringLiteral("\"");
}

bool PatientDatenDrucken(const QString& PatNummer)
{
    const int Gemerkt = Settings.Drucker[Klasse];
    struct Restore {
        int Value;
        ~Restore() { Settings.Drucker[Klasse] = Value; }
    } Zurueck{Gemerkt};
    PrinterDialog->SetIndex(Gemerkt - 1);
    PrinterDialog->SetCopies(Settings.DruckAnzahl[Klasse]);
    if (!DruckerDialogZeigen(Settings.Querdruck[Klasse]))
        return false;
    Settings.Drucker[Klasse] = PrinterDialog->Index() + 1;
    const QStringList Formeln = PatientDruckFormeln(Settings.KoFu[Klasse]);
    return PrintReport(Settings.Drucker[Klasse], QStringLiteral("PatientenDaten.rpt"), PatientDruckSelektion(PatNummer),
                       Settings.Vorschau[Klasse], &Formeln, PrinterDialog->Copies(), 4, QString(),
                       Settings.Querdruck[Klasse]);
}

// ---- Documents

TDokument DokumentZurBuchung(TTable& Belege, const QVariant& BelegReferenz)
{
    TDokument D;
    if (!Belege.Active() || BelegReferenz.isNull() || !BelegReferenz.isValid())
        return D;
    if (!Belege.FindKey({BelegReferenz, 0}))
        return D;
    D.Gefunden = true;
    D.Arbeitsart = F(Belege, "Arbeitsart").AsString();
    D.AufNummer = F(Belege, "AufNummer").AsString();
    D.BelegDatum = F(Belege, "BelegDatum").AsDateTime();
    return D;
}
