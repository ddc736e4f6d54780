#pragma once
// The recall tables on a temporary data folder: RECALL.DB, ADRESSEN.DB and a
// DPARAM row, the temporary database, a fixed today (15.06.2026) and the
// settings of a station; mails go to the test SMTP sink.
#include "tests/patients/PatientFixture.h"

#include "platform/os/TDateTime.h"
#include "tests/support/SmtpSink.h"

struct TRecallZeile {
    QString Patient = QString();
    TDateTime NextRecall = 0;
    QString Mail = QString(), Sms = QString(), Info = QString();
    int Intervall = 6;
    int Laufzeit = 48;
    TDateTime RgDatum = 0;
    QString Kunde = QStringLiteral("K1");
    QString RgNummer = QStringLiteral("202600000001");
    QString Arbeitsart = QString();
    QString PatNummer = QString();
};

class RecallFixture : public PatientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Returns the row's Counter.
    int AddRecall(const TRecallZeile& Z);
    void AddAdresse(int Typ, const QString& Nummer, const QString& Vorname, const QString& Name,
                    const QString& Strasse = {}, const QString& Plz = {}, const QString& Ort = {},
                    const QString& Tel = {});
    void SetParam(const char* Field, const QVariant& Value);
    // Field values of the recall row with this Counter; empty when it is gone.
    QVariant RecallWert(int Counter, const char* Field);
    bool RecallDa(int Counter) { return RecallWert(Counter, "Counter").isValid(); }
    // A service centre for numbers beginning with Prefix.
    void SmsProvider(const QString& Prefix);

    const TDateTime Heute = EncodeDate(2026, 6, 15);
    TDatabase Temp{&TSession::Default()};
};

