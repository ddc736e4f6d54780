#pragma once
// Tables of an older layout made by the engine in the repair tests' data
// folder, and the upgrade of one table with everything it shows recorded.
#include "repair/DataUpgrade.h"
#include "tests/repair/RepairFixture.h"

#include <QVariantList>

#include <initializer_list>
#include <memory>
#include <vector>

class UpgradeTest : public RepairTest {
public:
    static TFieldDefs Fields(std::initializer_list<TFieldDef> List);

protected:
    void SetUp() override;

    // The schema's definition of a table.
    static void Schema(const QString& TableName, TFieldDefs& Fields, TIndexDefs& Indexes);
    // Replaces the table with one of this layout holding these rows (values
    // in field order; an invalid QVariant is null).
    void Make(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes,
              const std::vector<QVariantList>& Rows);
    // The values of the named fields of every row, in the primary order,
    // each row joined by "|" (null as "~").
    QStringList Values(const QString& TableName, const QStringList& FieldNames);
    // Upgrades the table to its schema definition.
    void UpgradeToSchema(const QString& TableName);

    std::unique_ptr<TDataUpgrade> Up;
    QStringList Statuses;
    QStringList Labels;
};
