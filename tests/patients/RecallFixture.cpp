/*
 * Prepares a data folder for recall tests and sets the clock to the test day Heute, so dates
 * counted from it give the same result on whatever day the tests run. SetUp adds the recall,
 * parameter and address tables to the patient table and leaves one parameter row, which SetParam
 * later edits. The helpers open a table object of their own for each call and share only the
 * stored rows; the counter that AddRecall returns is what RecallWert uses to find the row again.
 */
#include "tests/patients/RecallFixture.h"

#include "core/TSettings.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TField.h"
#include "platform/os/TIniFile.h"
#include "core/PrGlobal.h"


void RecallFixture::SetUp()
{
    PatientFixture::SetUp();
    ResetSettings();
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.DatenPfad = Tree.DataDir();
    for (const char* T : {"RECALL.DB", "DPARAM.DB", "ADRESSEN.DB"})
        CreateTable(QString::fromLatin1(T));
    TTable Param(&Session);
    OpenTable(Param, QStringLiteral("DPARAM.DB"));
    // The row is left without values, but it must exist: SetParam edits the row it finds and does
    // not add one.
    Param.Append();
    Param.Post();
    Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    Temp.SetDirectory(GetTempDirectory());
    Temp.Open();
    // Half a day puts the clock at noon, away from the change of date on either side.
    SetClockForTests(Heute + 0.5);
}

void RecallFixture::TearDown()
{
    SetClockForTests(0);
    ResetSettings();
    PatientFixture::TearDown();
}

int RecallFixture::AddRecall(const TRecallZeile& Z)
{
    TTable R(&Session);
    OpenTable(R, QStringLiteral("RECALL.DB"));
    R.Append();
    auto S = [&](const char* F, const QString& V) { R.FieldByName(QString::fromLatin1(F)).SetAsString(V); };
    auto D = [&](const char* F, TDateTime V) {
        // Zero stands for no date, so the field stays empty instead of holding day zero.
        if (V != 0)
            R.FieldByName(QString::fromLatin1(F)).SetAsDateTime(V);
    };
    S("Patient", Z.Patient);
    S("KontaktMail", Z.Mail);
    S("KontaktSMS", Z.Sms);
    S("KontaktInfo", Z.Info);
    S("Kunde", Z.Kunde);
    S("RG_Nummer", Z.RgNummer);
    S("Arbeitsart", Z.Arbeitsart);
    S("PatNummer", Z.PatNummer);
    R.FieldByName("KundeTyp").SetAsInteger(1);
    R.FieldByName("KasseTyp").SetAsInteger(6);
    R.FieldByName("Intervall").SetAsInteger(Z.Intervall);
    R.FieldByName("Laufzeit").SetAsInteger(Z.Laufzeit);
    R.FieldByName("Privat").SetAsBoolean(false);
    D("NextRecall", Z.NextRecall);
    D("RG_Datum", Z.RgDatum);
    // The last recall and the patient date do not come from Z: they always lie 180 and 365 days
    // before the test day.
    D("LastRecall", Heute - 180);
    D("PatDatum", Heute - 365);
    R.Post();
    // The counter is not set above, so it can be read only after Post, while the table still
    // stands on the new row.
    return R.FieldByName("Counter").AsInteger();
}

void RecallFixture::AddAdresse(int Typ, const QString& Nummer, const QString& Vorname, const QString& Name,
                               const QString& Strasse, const QString& Plz, const QString& Ort, const QString& Tel)
{
    TTable A(&Session);
    OpenTable(A, QStringLiteral("ADRESSEN.DB"));
    A.Append();
    A.FieldByName("Typ").SetAsInteger(Typ);
    A.FieldByName("Nummer").SetAsString(Nummer);
    A.FieldByName("Vorname").SetAsString(Vorname);
    A.FieldByName("Name").SetAsString(Name);
    A.FieldByName("Strasse").SetAsString(Strasse);
    A.FieldByName("PLZ").SetAsString(Plz);
    A.FieldByName("Ort").SetAsString(Ort);
    A.FieldByName("TelFirma").SetAsString(Tel);
    A.Post();
}

void RecallFixture::SetParam(const char* Field, const QVariant& Value)
{
    TTable P(&Session);
    OpenTable(P, QStringLiteral("DPARAM.DB"));
    P.Edit();
    P.FieldByName(QString::fromLatin1(Field)).SetValue(Value);
    P.Post();
}

QVariant RecallFixture::RecallWert(int Counter, const char* Field)
{
    TTable R(&Session);
    OpenTable(R, QStringLiteral("RECALL.DB"));
    // An unknown counter gives an invalid QVariant, which a test can tell from an empty field's
    // row only by its own set-up.
    if (!R.Locate(QStringLiteral("Counter"), Counter, {}))
        return {};
    TField& F = R.FieldByName(QString::fromLatin1(Field));
    // Date fields come back as TDateTime, so a test can compare them with values such as Heute +
    // 30.
    if (F.DataType() == ftDate)
        return F.AsDateTime();
    return F.Value();
}

void RecallFixture::SmsProvider(const QString& Prefix)
{
    // The prefix is the key in both sections, so provider number and protocol belong together
    // through it.
    TIniFile Site(IniFileName(0));
    Site.WriteString(QStringLiteral("Provider"), Prefix, QStringLiteral("01722278010"));
    Site.WriteString(QStringLiteral("Protokoll"), Prefix, QStringLiteral("UCP"));
}
