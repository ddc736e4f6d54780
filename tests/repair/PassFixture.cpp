/*
 * Builds tables in an older layout, fills them, runs the schema upgrade over them and compares the
 * rows that come out. Check drives this case by case: the optional preparation, MakeOld, the
 * upgrade, then the failure flag, the label and the field values. MakeOld derives the old layout
 * and hands the rows to Fill. The statistics month lives in the global Settings, so SetUp keeps it
 * and TearDown puts it back.
 */
#include "tests/repair/PassFixture.h"

#include "core/TSettings.h"
#include "platform/engine/TField.h"

#include <gtest/gtest.h>

#include <exception>

void PassTest::SetUp()
{
    UpgradeTest::SetUp();
    SavedYear = Settings.StatistikJahr;
    SavedMonth = Settings.StatistikMonat;
    Up->MainDataPath = Tree.DataDir();
}

void PassTest::TearDown()
{
    Settings.StatistikJahr = SavedYear;
    Settings.StatistikMonat = SavedMonth;
    UpgradeTest::TearDown();
}

void PassTest::StatisticsMonth(int Year, int Month)
{
    Settings.StatistikJahr = Year;
    Settings.StatistikMonat = Month;
}

void PassTest::MakeOld(const QString& Table, const QStringList& Without, const std::vector<QVariantMap>& Rows,
                       const TFieldDefs* Layout)
{
    TFieldDefs Target;
    TIndexDefs TargetIndexes;
    Schema(Table, Target, TargetIndexes);
    TFieldDefs Old;
    // A given Layout replaces the schema's field list, but the indexes still come from the schema.
    // Names in Without match in any case.
    for (const TFieldDef& F : Layout ? *Layout : Target)
        if (!Without.contains(F.Name, Qt::CaseInsensitive))
            Old.Add(F.Name, F.DataType, F.Size, F.Required, F.Precision);
    TIndexDefs OldIndexes;
    // An index stays only if the old table has every one of its fields; one over A and B goes as
    // soon as B is missing.
    for (const TIndexDef& I : TargetIndexes) {
        bool Kept = true;
        for (const QString& F : I.FieldList())
            Kept = Kept && Old.IndexOf(F) >= 0;
        if (Kept)
            OldIndexes.Add(I.Name, I.Fields, I.Options);
    }
    if (Db.TableExists(Table))
        Db.DeleteTable(Table);
    Db.CreateTable(Table, Old, OldIndexes);
    Fill(Table, Rows);
}

void PassTest::Fill(const QString& Table, const std::vector<QVariantMap>& Rows)
{
    Db.EmptyTable(Table);
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(Table);
    T.Open();
    for (const QVariantMap& Row : Rows) {
        T.Append();
        for (auto It = Row.begin(); It != Row.end(); ++It) {
            TField& F = T.FieldByName(It.key());
            F.SetReadOnly(false);  // a counter of an old row has its value already
            F.SetValue(It.value());
        }
        T.Post();
    }
}

QList<int> PassTest::BlobSizes(const QString& Table, const QString& Field)
{
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(Table);
    T.Open();
    QList<int> Sizes;
    for (T.First(); !T.Eof(); T.Next())
        Sizes << static_cast<int>(T.FieldByName(Field).Value().toByteArray().size());
    return Sizes;
}

void PassTest::Check(const std::vector<Case>& Cases)
{
    for (const Case& C : Cases) {
        const QString Table = QString::fromUtf8(C.Table);
        const std::string Name = (Table + QStringLiteral(" without ") + C.Without.join(QLatin1Char(','))).toStdString();
        if (C.Before)
            C.Before();
        MakeOld(Table, C.Without, C.Rows);
        // Labels of the case before must not satisfy this one's check.
        Labels.clear();
        try {
            UpgradeToSchema(Table);
        } catch (const std::exception& Error) {
            ADD_FAILURE() << Name << ": " << Error.what();
            // After a throw the table may be half upgraded, so its values are not compared and the
            // next case runs.
            continue;
        }
        EXPECT_FALSE(Up->Failed) << Name;
        // The row count is part of the text: a stem "X: " with three rows looks for "X: 3
        // Datensätzen".
        if (C.Label) {
            EXPECT_TRUE(Labels.contains(QString::fromUtf8(C.Label) + QString::number(C.Rows.size()) +
                                        QStringLiteral(" Datensätzen")))
                << Name << ": " << Labels.join(QLatin1Char('/')).toStdString();
        }
        EXPECT_EQ(Values(Table, C.Fields), C.After) << Name << ": " << Values(Table, C.Fields).join(QLatin1Char('/')).toStdString();
    }
}
