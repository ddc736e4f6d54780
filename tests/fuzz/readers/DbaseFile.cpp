// dBase files from outside: the practice system's service files and the
// article interchange files. Read whole forwards and backwards, every field
// in every form, under a filter; then a record is appended, which must be
// there when the file is opened again.
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TField.h"
#include "platform/os/TDateTime.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDate>
#include <QFile>

namespace {

const char* const Name = "dbase_file";

// Makes one file per code page. The umlauts in the texts differ in bytes between the two (ü is FC
// in 1252 and 81 in 850), so both encodings are among the seeds.
std::vector<QByteArray> Seeds()
{
    std::vector<QByteArray> Out;
    for (int CodePage : {1252, 850}) {
        TDBF Dbf;
        Dbf.SetTableName(Fuzz::WriteInput(QStringLiteral("SEED.DBF"), QByteArray()));
        Dbf.CodePage = CodePage;
        Dbf.FieldDefs.Add(QStringLiteral("NUMMER"), ftString, 8);
        Dbf.FieldDefs.Add(QStringLiteral("BEZ"), ftString, 40);
        Dbf.FieldDefs.Add(QStringLiteral("PREIS"), ftFloat, 8, false, 2);
        Dbf.FieldDefs.Add(QStringLiteral("MENGE"), ftInteger);
        Dbf.FieldDefs.Add(QStringLiteral("AKTIV"), ftBoolean);
        Dbf.FieldDefs.Add(QStringLiteral("DATUM"), ftDate);
        // Longer than 255, the most that the single length byte of a dBase field descriptor can
        // hold.
        Dbf.FieldDefs.Add(QStringLiteral("TEXT"), ftString, 300);
        // CreateTable asks before it replaces a file; the seed's is empty.
        QFile::remove(Dbf.TableName());
        Dbf.CreateTable();
        Dbf.Open();
        const char* Texts[] = {"Krone vollverblendet", "Brücke, 3-gliedrig", "Modell \"Säge\""};
        for (int i = 0; i < 3; ++i) {
            // Values follow the order of the field definitions. MENGE runs -3, 4, 11, so a
            // negative number is included; TEXT is 100, 105 and 110 characters long.
            Dbf.AppendRecord({QStringLiteral("%1").arg(1000 + i), QString::fromUtf8(Texts[i]), 12.5 * (i + 1), i * 7 - 3,
                              i % 2 == 0, QVariant(QDate(2026, 1 + i, 15)), QStringLiteral("Lang ").repeated(20 + i)});
        }
        Dbf.Close();
        Out.push_back(Fuzz::ReadBytes(Dbf.TableName()));
    }
    return Out;
}

// The values are thrown away: the reading itself is the test. Forwards it takes each field in
// three forms, backwards just the first field, enough to move through the records in reverse.
void ReadAll(TDBF& Dbf)
{
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
        for (int f = 0; f < Dbf.FieldCount(); ++f) {
            const TField& F = Dbf.Fields(f);
            F.AsString();
            F.Value();
            F.IsNull();
        }
    for (Dbf.Last(); !Dbf.Bof(); Dbf.Prior())
        Dbf.Fields(0).AsString();
}

void Run(const QByteArray& Input)
{
    const QString File = Fuzz::WriteInput(QStringLiteral("FUZZ.DBF"), Input);
    int Count = 0;
    {
        TDBF Dbf;
        Dbf.SetTableName(File);
        Dbf.ReadOnly = true;
        Dbf.Open();
        // Counted before the filter is set, as the base for the check at the end.
        Count = Dbf.RecordCount();
        ReadAll(Dbf);
        if (Dbf.FieldCount() > 0) {
            Dbf.Close();
            // The field name comes from the input, so a damaged name also reaches the filter's
            // parser, and the field may be of a type other than text.
            Dbf.SetFilter(Dbf.FieldDefs[0].Name + QStringLiteral(" >= 'K'"));
            Dbf.SetFiltered(true);
            Dbf.Open();
            ReadAll(Dbf);
        }
        Dbf.Close();
    }
    {
        // A new object without ReadOnly, opened after the first one is closed and gone. A table
        // without fields ends the run, having nothing to append to.
        TDBF Dbf;
        Dbf.SetTableName(File);
        Dbf.Open();
        if (Dbf.FieldCount() == 0)
            return;
        Dbf.Append();
        Dbf.Post();
        Dbf.Close();
    }
    TDBF Dbf;
    Dbf.SetTableName(File);
    Dbf.ReadOnly = true;
    Dbf.Open();
    // Opened a third time, so the count comes from the file and not from the object that appended.
    // A seed with three records must now show 4.
    if (Dbf.RecordCount() != Count + 1)
        Fuzz::Fail(Name, QStringLiteral("an appended record is missing: %1 records, %2 before").arg(Dbf.RecordCount()).arg(Count));
    ReadAll(Dbf);
}

}  // namespace

QUORBEL_FUZZ_TARGET(dbase_file, Seeds, Run)
