/*
 * Creates the KONTEN table, keyed on Nr, fills it and hands it to Source, so a derived test can
 * bind its controls to Source and start on the first row. A derived SetUp or TearDown has to call
 * this one too.
 */
#pragma once
// A table of 30 accounts on a data source, for the data-aware controls.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/TDataSource.h"

class DataControlsFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 20);
        F.Add(QStringLiteral("Gruppe"), ftInteger);
        F.Add(QStringLiteral("Betrag"), ftFloat);
        F.Add(QStringLiteral("Aktiv"), ftBoolean);
        F.Add(QStringLiteral("Notiz"), ftMemo, 10);
        F.Add(QStringLiteral("Datum"), ftDate);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("KONTEN.DB"), F, I);
        Table = OpenTable(QStringLiteral("KONTEN"));
        // Row 3, for example, holds "Konto 3", 4.5 and false; Gruppe, Notiz and Datum stay null in
        // every row.
        for (int N = 1; N <= 30; ++N)
            Table->AppendRecord({N, QStringLiteral("Konto %1").arg(N), QVariant(), N * 1.5, N % 2 == 0, QVariant(),
                                 QVariant()});
        Table->First();
        Source.SetDataSet(Table.get());
    }
    void TearDown() override
    {
        // Source lets go of the table before it is destroyed.
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }

    TField& FieldOf(const char* Name) { return Table->FieldByName(QString::fromLatin1(Name)); }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
};
