/*
 * Gives each mail box test fresh settings and its tables in the data folder, then lets it write
 * rows to EMAIL.DB and read one column back as text. Both helpers open their own table on the
 * shared Session, so a row must be posted before Werte can see it.
 */
#include "tests/patients/MailboxFixture.h"

#include "core/TSettings.h"

#include <QDir>

void MailboxTest::SetUp()
{
    PatientFixture::SetUp();
    // Must come before the assignments below, which it would otherwise undo.
    ResetSettings();
    Settings.ComputerName = QStringLiteral("PLATZ1");
    Settings.TerminalServerMode = false;
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.DatenPfad = Tree.DataDir();
    Settings.PostEinPfad = Eingang();
    QDir().mkpath(Eingang());
    for (const char* T : {"EMAIL.DB", "EMAILKONTO.DB", "EMAILUID.DB"})
        CreateTable(QString::fromLatin1(T));
}

void MailboxTest::TearDown()
{
    ResetSettings();
    PatientFixture::TearDown();
}

void MailboxTest::Anfuegen(const Zeile& Z)
{
    TTable T(&Session);
    OpenTable(T, QStringLiteral("EMAIL.DB"));
    T.Append();
    T.FieldByName(QStringLiteral("Benutzer")).SetAsString(Z.Benutzer);
    T.FieldByName(QStringLiteral("SitzungNr")).SetAsInteger(Z.SitzungNr);
    T.FieldByName(QStringLiteral("MailNr")).SetAsInteger(Z.MailNr);
    T.FieldByName(QStringLiteral("Datum")).SetAsDateTime(EncodeDate(2026, 3, 4));
    T.FieldByName(QStringLiteral("Von")).SetAsString(Z.Von);
    T.FieldByName(QStringLiteral("An")).SetAsString(Z.An);
    T.FieldByName(QStringLiteral("Betreff")).SetAsString(Z.Betreff);
    T.FieldByName(QStringLiteral("Nachricht")).SetAsString(QStringLiteral("Text"));
    T.FieldByName(QStringLiteral("Pfad")).SetAsString(Z.Pfad);
    T.FieldByName(QStringLiteral("Attachements")).SetAsString(Z.Anhaenge);
    T.FieldByName(QStringLiteral("Versand")).SetAsBoolean(Z.Versand);
    T.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(Z.Stapel);
    // A null Konto leaves the column unset, whereas 0 would be written as a value.
    if (!Z.Konto.isNull())
        T.FieldByName(QStringLiteral("Konto")).SetAsInteger(Z.Konto.toInt());
    T.Post();
}

QStringList MailboxTest::Werte(const QString& Feld, const QString& Benutzer)
{
    TTable T(&Session);
    OpenTable(T, QStringLiteral("EMAIL.DB"), QStringLiteral("Benutzer;SitzungNr;MailNr"));
    // Benutzer leads the key, so this one value spans all of that user's sessions and mails; no
    // match gives an empty list.
    T.SetRange({Benutzer}, {Benutzer});
    QStringList Liste;
    // The column value is filled in last, so a "%1" inside it stays text: session 1, mail 2, "Gut"
    // gives "1/2:Gut".
    for (T.First(); !T.Eof(); T.Next())
        Liste << QStringLiteral("%1/%2:%3")
                     .arg(T.FieldByName(QStringLiteral("SitzungNr")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("MailNr")).AsInteger())
                     .arg(T.FieldByName(Feld).AsString());
    return Liste;
}
