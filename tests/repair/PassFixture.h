#pragma once
// Tables of an older layout, made by the engine from the schema's definition
// without the fields a later version brought, upgraded to the schema through
// the data upgrade, so the passes run as they do at an installation: only
// when one of their fields is new.
#include "tests/repair/UpgradeFixture.h"

#include <QVariantMap>

#include <functional>
#include <vector>

class PassTest : public UpgradeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One rule of a pass: rows of the old layout before, the named fields of
    // every row after (joined by "|", null as "~", in the primary order).
    struct Case {
        const char* Table;
        QStringList Without;             // the fields the old layout lacks
        std::vector<QVariantMap> Rows;   // by field name
        QStringList Fields;
        QStringList After;
        const char* Label = nullptr;     // the pass's label stem, checked with the row count
        std::function<void()> Before{};  // fills auxiliary tables
    };
    void Check(const std::vector<Case>& Cases);

    // The schema's layout of a table without the named fields; indexes over
    // them are left out.
    void MakeOld(const QString& Table, const QStringList& Without, const std::vector<QVariantMap>& Rows,
                 const TFieldDefs* Layout = nullptr);
    // Empties a table of the folder and appends the rows.
    void Fill(const QString& Table, const std::vector<QVariantMap>& Rows);
    // The byte length of a blob field per row, in the primary order.
    QList<int> BlobSizes(const QString& Table, const QString& Field);
    // Sets the statistics month read by the passes.
    void StatisticsMonth(int Year, int Month);

private:
    int SavedYear = 0;
    int SavedMonth = 0;
};
