/*
 * Runs rzfile.py to write billing files for tests and read them back, and builds the JSON
 * descriptions and ini text they start from. A description grows from plain QJsonObject values:
 * records first, then invoices, then the whole spec. WriteRzFixture passes such a spec to the
 * script through a temporary file, and ReadRzFile turns the script's JSON output back into an
 * object. Nothing is kept between calls, so the script is loaded anew for each run.
 */
#include "tests/patients/RzFixture.h"

#include "platform/os/TDateTime.h"
#include "tests/support/Python.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

QString Script()
{
    // The compiled-in source directory makes the path independent of the working directory. A
    // failed open is recorded as a test failure, yet the function still returns, with empty text.
    QFile F(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/patients/rzfile.py"));
    if (!F.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "rzfile.py missing";
    return QString::fromUtf8(F.readAll());
}

QJsonObject Invoice(const QString& Nr, int Art, const QJsonArray& Records)
{
    return QJsonObject{{"nr", Nr}, {"art", Art}, {"records", Records}};
}

QJsonObject WithArt(QJsonObject Record, int Art)
{
    // Record is a copy, so the kind is set on this one record alone: invoice R3 of kind 3 holds
    // records of kind 51 this way.
    Record.insert("art", Art);
    return Record;
}

}  // namespace

void WriteRzFixture(const QJsonObject& Spec, const QString& Path)
{
    QTemporaryFile SpecFile;
    ASSERT_TRUE(SpecFile.open());
    SpecFile.write(QJsonDocument(Spec).toJson());
    // The script opens the file by name, so the bytes must have left Qt's buffer first. SpecFile
    // removes the file when it goes out of scope, after the run.
    SpecFile.flush();
    RunPython(Script(), {QStringLiteral("write"), SpecFile.fileName(), Path});
}

void WriteBigRzFile(int Count, const QString& Name, const QString& Path)
{
    RunPython(Script(), {QStringLiteral("big"), QString::number(Count), Name, Path});
}

QJsonObject ReadRzFile(const QString& Path, bool Brief)
{
    QStringList Args{QStringLiteral("read"), Path};
    if (Brief)
        Args << QStringLiteral("brief");
    const QByteArray Out = RunPython(Script(), Args);
    // Output that is not valid JSON gives an empty object, so a caller meets missing keys rather
    // than an error.
    return QJsonDocument::fromJson(Out).object();
}

QJsonObject RzRecord(const QString& Type, const QJsonObject& Fields)
{
    return QJsonObject{{"type", Type}, {"fields", Fields}};
}

QJsonObject StandardRzSpec()
{
    QJsonArray Invoices;
    // Amounts are zero-padded digits in cents: "0000050000" is 500,00 and "0010000" is 100,00.
    Invoices.append(Invoice(QStringLiteral("R1"), 3,
                            {RzRecord("0100", {{"31", "Muster"}, {"71", "Erika"}, {"239", "19600102"}, {"247", "2"}}),
                             RzRecord("0200", {{"89", "0000050000"}, {"125", "0000050000"}}),
                             RzRecord("0500", {{"31", "Krone"}}),
                             RzRecord("0500", {{"31", "Fremdlabor"}, {"60", "D"}, {"61", "0010000"}, {"68", "+"}}),
                             RzRecord("0600")}));
    Invoices.append(Invoice(
        QStringLiteral("R2"), 3,
        {RzRecord("0100", {{"31", "Beispiel"}, {"71", "Hans"}, {"239", "19551231"}, {"247", "1"}}),
         RzRecord("0110", {{"31", "Beispiel"}, {"71", "Hans"}, {"151", "19551231"}, {"159", "1"}}),
         RzRecord("0200", {{"89", "0000030000"}, {"125", "0000030000"}}),
         RzRecord("0500", {{"31", QString::fromUtf8("Brücke")}}), RzRecord("0500", {{"31", "Verblendung"}}),
         RzRecord("0700")}));
    Invoices.append(Invoice(QStringLiteral("R3"), 3,
                            {RzRecord("0100", {{"31", "Vorhanden"}, {"71", "Vera"}, {"247", "2"}}),
                             RzRecord("0200", {{"89", "0000010000"}, {"125", "0000010000"}}),
                             RzRecord("0500", {{"31", "Fremdlabor"}, {"61", "0005000"}, {"68", "+"}}),
                             WithArt(RzRecord("0130", {{"31", "Labor Alt"}}), 51),
                             WithArt(RzRecord("0200"), 51),
                             WithArt(RzRecord("0850", {{"31", "00001"}, {"36", "BILD1.EMF"}}), 51)}));
    Invoices.append(Invoice(QStringLiteral("R4"), 3,
                            {RzRecord("0100", {{"31", "Zahnlos"}, {"71", "Otto"}, {"247", "1"}}),
                             RzRecord("0200", {{"89", "0000001000"}, {"125", "0000001000"}})}));
    Invoices.append(Invoice(QStringLiteral("R5"), 52,
                            {RzRecord("0100", {{"31", "Material"}, {"71", "Mia"}}), RzRecord("0200")}));
    // The total is set on its own, not added up: the 0200 records come to 500 + 300 + 100 + 10 =
    // 910,00, while 123456 stands for 1.234,56.
    return QJsonObject{{"name", "RZ123456.001"}, {"kunde", "87654321"}, {"version", "03"},
                       {"total", 123456}, {"invoices", Invoices}};
}

int VoucherDay()
{
    return int(EncodeDate(2026, 11, 20));
}

QString VoucherIni(const QStringList& Pages, const QString& Brutto)
{
    // Netto stays 210,08 whatever Brutto is passed.
    QString Text = QStringLiteral(
                       "[SENDER]\nLabor1=Dentallabor Nord\nLabor2=Inh. K. Weber\nLabor3=20095 Hamburg\n"
                       "FactKdNr=4711\n[BELEG]\nDatum=%1\nFactoring=1\nBrutto=%2\nNetto=210,08\n"
                       "[ZEILEN]\nCount=3\n"
                       "Anz1=2\nLNr1=0010\nEur1=12,34\nBez1=Modell\nTyp1=0\nSon1=0\n"
                       "Anz2=1\nLNr2=0120\nEur2=0,53\nBez2=Verblendung\nTyp2=0\nSon2=2\n"
                       "Anz3=1,5\nLNr3=9000\nEur3=12\nBez3=Legierung\nTyp3=1\nSon3=0\n")
                       .arg(VoucherDay())
                       .arg(Brutto);
    Text += QStringLiteral("\n[Attachements]\nCount=%1\n").arg(Pages.size());
    // Pages count from Att0, the voucher lines above from Anz1. The page name is filled in last,
    // so a percent sign in it is not taken for a place marker.
    for (int I = 0; I < Pages.size(); ++I)
        Text += QStringLiteral("Att%1=%2\n").arg(I).arg(Pages.at(I));
    return Text;
}
