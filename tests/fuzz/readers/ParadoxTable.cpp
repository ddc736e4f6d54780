// Paradox tables of an old installation, read as the take-over reads them:
// the layout and every row. Each row must carry one value per field.
#include "platform/engine/paradox/ParadoxImport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/ParadoxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

const char* const Name = "paradox_table";

std::vector<QByteArray> Seeds()
{
    using F = TParadoxFixtureField;
    std::vector<QByteArray> Out;
    TParadoxFixture Table;
    // The order of these ten fields fixes the order of the values in every row below; a field
    // added here needs a value in each of them.
    Table.Fields = {{QStringLiteral("Nummer"), F::AutoInc},  {QStringLiteral("Name"), F::Alpha, 20},
                    {QStringLiteral("Tag"), F::Date},        {QStringLiteral("Menge"), F::Short},
                    {QStringLiteral("Stueck"), F::Long},     {QStringLiteral("Preis"), F::Currency},
                    {QStringLiteral("Faktor"), F::Number},   {QStringLiteral("Aktiv"), F::Logical},
                    {QStringLiteral("Zeit"), F::Time},       {QStringLiteral("Stempel"), F::Timestamp}};
    Table.PrimaryKeys = 1;
    // The values cover signs, fractions and both truth values. Row i = 1 holds 2, "Müller 1",
    // 2001-03-15, -1, 100000, 12.5, 0.333..., false, 08:07 and 2002-05-06 12:01.
    for (int i = 0; i < 4; ++i)
        Table.Rows.push_back({i + 1, QStringLiteral("Müller %1").arg(i), QDate(2001, 2, 3).addDays(i * 40), i * 3 - 4,
                              qint64(i) * 100000, 12.5 * i, i / 3.0, i % 2 == 0, QTime(8, i * 7),
                              QDateTime(QDate(2002, 5, 6), QTime(12, i)) });
    Table.Rows.push_back(std::vector<QVariant>(Table.Fields.size()));  // every field empty
    const QString File = Fuzz::WriteInput(QStringLiteral("SEED.DB"), QByteArray());
    // Both levels are written to the same path, so the bytes must be fetched before the next round
    // replaces them. The older table further down reuses the file too.
    for (int Level : {7, 5}) {
        Table.Level = Level;
        WriteParadoxTable(File, Table);
        Out.push_back(Fuzz::ReadBytes(File));
    }
    // A table of the oldest level, without a code page: only the field types
    // it knew.
    TParadoxFixture Old;
    Old.Level = 4;
    Old.CodePage = 0;
    Old.Fields = {{QStringLiteral("Name"), F::Alpha, 12}, {QStringLiteral("Tag"), F::Date}, {QStringLiteral("Menge"), F::Short},
                  {QStringLiteral("Preis"), F::Currency}, {QStringLiteral("Faktor"), F::Number}};
    // The texts are plain ASCII, as no code page is set to say how other characters are stored.
    // Faktor runs 0, -1/7, -2/7, so negative fractions are covered.
    for (int i = 0; i < 3; ++i)
        Old.Rows.push_back({QStringLiteral("Zahn %1").arg(i), QDate(1998, 1, 1).addDays(i), i, 1.5 * i, -i / 7.0});
    WriteParadoxTable(File, Old);
    Out.push_back(Fuzz::ReadBytes(File));
    return Out;
}

void Run(const QByteArray& Input)
{
    const QString File = Fuzz::WriteInput(QStringLiteral("FUZZ.DB"), Input);
    std::vector<size_t> Widths;
    // The field count is known here only once ReadTable returns the layout, while the rows arrive
    // during the call. The callback therefore just notes each row's width, and the comparison
    // waits until afterwards.
    const TParadoxLayout Layout = Paradox::ReadTable(File, [&](const std::vector<QVariant>& Row) {
        Widths.push_back(Row.size());
    });
    // A table without rows passes, as there is no width to compare. If ReadTable throws, this
    // check is never reached.
    for (size_t W : Widths)
        if (int(W) != Layout.Fields.Count())
            Fuzz::Fail(Name, QStringLiteral("a row of %1 values in a table of %2 fields").arg(W).arg(Layout.Fields.Count()));
}

}  // namespace

QUORBEL_FUZZ_TARGET(paradox_table, Seeds, Run)
