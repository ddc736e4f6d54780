#pragma once
// A table "BILDER.DB" with a graphic field "Symbol" and one record in edit
// state, for the routines that put pictures into blob fields.
#include "platform/engine/TField.h"
#include "tests/platform/engine/EngineFixture.h"

class BlobFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftAutoInc);
        F.Add(QStringLiteral("Symbol"), ftGraphic);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("BILDER.DB"), F, I);
        Table = OpenTable(QStringLiteral("BILDER.DB"));
        Table->Append();
    }
    void TearDown() override
    {
        Table.reset();
        EngineFixture::TearDown();
    }
    TBlobField& Symbol() { return static_cast<TBlobField&>(Table->FieldByName(QStringLiteral("Symbol"))); }
    // Posts and reads the stored bytes back from the table.
    QByteArray Stored()
    {
        Table->Post();
        Table->First();
        return Symbol().Bytes();
    }
    std::unique_ptr<TTable> Table;
};
