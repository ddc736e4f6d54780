#pragma once
// The mail box's tables on a temporary data folder, the station "PLATZ1",
// its received attachments under the tree's "Posteingang", and helpers that
// write rows the way the composer's log writes them.
#include "patients/Mailbox.h"
#include "tests/patients/PatientFixture.h"

#include <QVariant>

#include <ostream>

class MailboxTest : public PatientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Eingang() const { return Tree.Path(QStringLiteral("Posteingang")); }

    struct Zeile {
        int SitzungNr = 1;
        int MailNr = 1;
        QVariant Konto{};   // null: not filed yet
        bool Versand = false;
        bool Stapel = false;
        QString Pfad{};
        QString Von = QStringLiteral("Praxis (praxis@example.com)");
        QString An = QStringLiteral("labor@example.org");
        QString Betreff = QStringLiteral("Betreff");
        QString Benutzer = QStringLiteral("PLATZ1");
        QString Anhaenge{};   // one file a line
    };
    void Anfuegen(const Zeile& Z);
    // Column values of the station's rows in key order, "SitzungNr/MailNr:value".
    QStringList Werte(const QString& Feld, const QString& Benutzer = QStringLiteral("PLATZ1"));
};

// Readable failures for the texts compared here.
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}
