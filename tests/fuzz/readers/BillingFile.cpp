// Billing-centre files (VDDS-RZ) that a practice system hands over: loaded,
// split into invoices, then written back with a laboratory voucher on every
// invoice that can take one. What the program writes must load again.
#include "patients/TRzDatei.h"
#include "platform/os/Cp1252.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>

namespace {

const char* const Name = "billing_file";
// One name for three uses: the input in "ein", the file name field of the seed's trailer, and the
// file looked up in Arbeitsordner after saving.
const QString FileName = QStringLiteral("RZ123456.001");

// A voucher as the laboratory's voucher ini gives it.
const QString Voucher = QStringLiteral(
    "[SENDER]\nLabor1=Dentallabor Nord\nLabor2=Inh. K. Weber\nLabor3=20095 Hamburg\nFactKdNr=4711\n"
    "[BELEG]\nDatum=46346\nFactoring=1\nBrutto=250,00\nNetto=210,08\n[ZEILEN]\nCount=2\n"
    "Anz1=2\nLNr1=0010\nEur1=12,34\nBez1=Modell\nTyp1=0\nSon1=0\n"
    "Anz2=1,5\nLNr2=9000\nEur2=12\nBez2=Legierung\nTyp2=1\nSon2=0\n"
    "[Attachements]\nCount=1\nAtt0=LB000101.emf\n");

// Builds one record of 254 characters, blank wherever no field is put. The first four fields are
// common to all records; Fields adds the rest as pairs of column and text.
QString Record(const QString& Invoice, int Art, const char* Type, int Nr, const QList<std::pair<int, QString>>& Fields)
{
    QString R(254, QLatin1Char(' '));
    // Columns count from 1, string positions from 0: column 11 starts at position 10. As many
    // characters are replaced as are put in, so the length stays 254 as long as a field ends by
    // column 254; a longer one would stretch the record.
    auto Put = [&R](int Column, const QString& Text) { R.replace(Column - 1, Text.size(), Text); };
    Put(1, QStringLiteral("1234567890"));
    Put(11, RzTextField(Invoice, 10));
    Put(21, RzIntField(QString::number(Art), 2));
    Put(23, QLatin1String(Type));
    Put(27, RzIntField(QString::number(Nr), 4));
    for (const auto& [Column, Text] : Fields)
        Put(Column, Text);
    return R;
}

// Keeps the reader object together with its invoices, because the same object later saves them and
// names the folders.
struct TRead {
    std::unique_ptr<TRzDatei> Rz;
    QList<TRzRechnung> Rechnungen;
};

// Reads in two steps: LoadRzFile fills the lines, then ImportRzFile hands over the invoices one by
// one through the callback, which collects them. Both folders are created before the first step.
// Errors are not caught here, so a refused input ends the run in RunOne.
TRead Load(const QString& File, const QString& Work)
{
    TRead R;
    R.Rz = std::make_unique<TRzDatei>(QDir(Work).filePath(QStringLiteral("arbeit")), QDir(Work).filePath(QStringLiteral("temp")));
    QDir().mkpath(R.Rz->Arbeitsordner);
    QDir().mkpath(R.Rz->TempOrdner);
    QStringList Lines;
    R.Rz->LoadRzFile(Lines, File);
    R.Rz->ImportRzFile(Lines, File, [&R](const TRzRechnung& Rechnung) { R.Rechnungen << Rechnung; });
    return R;
}

// Changes the invoices in place, so a following SaveRzFile gets them with the voucher. Those that
// KannLaborbelegAufnehmen turns down stay as loaded.
void AttachVouchers(QList<TRzRechnung>& Rechnungen)
{
    for (TRzRechnung& Rechnung : Rechnungen)
        if (TRzDatei::KannLaborbelegAufnehmen(Rechnung)) {
            Rechnung.LabBel = true;
            Rechnung.LabBil = true;
            Rechnung.LabSvq = Voucher;
        }
}

// Builds a small file by hand, with invoices R1, R2 and R3 in three, two and one records, and
// sends it through the program's own load and save. The seeds are the saved results, one without
// vouchers and one with them, not the handmade file.
std::vector<QByteArray> Seeds()
{
    const QString Work = Fuzz::WorkFolder();
    QDir().mkpath(Work + QStringLiteral("/ein"));
    const QString File = QDir(Work).filePath(QStringLiteral("ein/") + FileName);
    QStringList Lines;
    const QString Name1 = RzTextField(QStringLiteral("Muster"), 40) + RzTextField(QStringLiteral("Erika"), 40) +
                          RzTextField(QString(), 40);
    Lines << Record(QStringLiteral("R1"), 3, "0100", 1, {{31, Name1}, {239, RzDateField(24000, 8)}, {247, QStringLiteral("2")}})
          << Record(QStringLiteral("R1"), 3, "0200", 2, {{31, QStringLiteral("20261130")}, {89, RzAmountField(QStringLiteral("500,00"), 10)}, {125, RzAmountField(QStringLiteral("500,00"), 10)}})
          << Record(QStringLiteral("R1"), 3, "0500", 3, {{31, RzTextField(QStringLiteral("Fremdlabor"), 29)}, {60, QStringLiteral("1")}, {61, RzAmountField(QStringLiteral("100,00"), 7)}})
          << Record(QStringLiteral("R2"), 3, "0110", 1, {{31, RzTextField(QStringLiteral("Beispiel"), 40) + RzTextField(QStringLiteral("Hans"), 40)}, {151, RzDateField(21000, 8)}, {159, QStringLiteral("1")}})
          << Record(QStringLiteral("R2"), 51, "0850", 2, {{31, RzIntField(QStringLiteral("1"), 5)}, {36, RzTextField(QStringLiteral("BILD1.EMF"), 12)}, {48, RzTextField(QStringLiteral("Seite 1"), 22)}})
          << Record(QStringLiteral("R3"), 52, "0500", 1, {{31, RzTextField(QStringLiteral("Material"), 29)}, {61, RzAmountField(QStringLiteral("34,56"), 7)}});
    QString Trailer(254, QLatin1Char(' '));
    auto Put = [&Trailer](int Column, const QString& Text) { Trailer.replace(Column - 1, Text.size(), Text); };
    Put(1, QStringLiteral("12345678"));
    Put(9, QStringLiteral("03"));
    // The sum of the amounts above: 500,00 and 100,00 from R1 plus 34,56 from R3 gives 634,56.
    Put(35, RzAmountField(QStringLiteral("634,56"), 11));
    // Taken before the trailer joins the list, so it counts the six invoice records only.
    Put(46, RzIntField(QString::number(Lines.size()), 5));
    Put(55, RzTextField(FileName, 12));
    Put(67, QStringLiteral("202611300930PXS1    a01"));
    Put(101, QStringLiteral("V2.1.0"));
    Lines << Trailer;
    {
        // The inner block closes the file, and so flushes it, before Load opens it.
        QFile Out(File);
        if (!Out.open(QIODevice::WriteOnly) || Out.write(UnicodeToCp1252(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0)
            Fuzz::Fail(Name, QStringLiteral("the seed was not written"));
    }
    std::vector<QByteArray> Out;
    for (bool WithVoucher : {false, true}) {
        // Loaded afresh in each pass, so the voucher pass starts from untouched invoices. Both
        // passes share the work folder, so each result is read out before the next pass begins.
        TRead R = Load(File, Work);
        if (WithVoucher)
            AttachVouchers(R.Rechnungen);
        R.Rz->SaveRzFile(File, R.Rechnungen);
        Out.push_back(Fuzz::ReadBytes(QDir(R.Rz->Arbeitsordner).filePath(FileName)));
    }
    return Out;
}

void Run(const QByteArray& Input)
{
    const QString Work = Fuzz::WorkFolder();
    // The work folder comes back empty, and WriteInput does not create subfolders.
    QDir().mkpath(Work + QStringLiteral("/ein"));
    const QString File = Fuzz::WriteInput(QStringLiteral("ein/") + FileName, Input);
    TRead R = Load(File, Work);
    AttachVouchers(R.Rechnungen);
    R.Rz->SaveRzFile(File, R.Rechnungen);
    // What was written must load again.
    const QString Written = QDir(R.Rz->Arbeitsordner).filePath(FileName);
    // A refusal of the original input is allowed and passes up to RunOne. Here the program would
    // be refusing its own output, so ERzError must be caught on the spot and turned into a
    // failure; RunOne would let it pass as an ordinary refusal.
    try {
        QStringList Lines;
        TRzDatei Again(R.Rz->Arbeitsordner, R.Rz->TempOrdner);
        Again.LoadRzFile(Lines, Written);
    } catch (const ERzError& E) {
        Fuzz::Fail(Name, QStringLiteral("the file written back does not load: ") + E.Message());
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(billing_file, Seeds, Run)
