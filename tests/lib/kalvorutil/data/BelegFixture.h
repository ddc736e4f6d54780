#pragma once
// The voucher table BELEG.DB and its search mirror BELEG2.DB in "Daruze" on a
// fresh data folder, cut down to the fields that show how the mirror is kept:
// the key, text, date, number, logical and memo fields, and fields only the
// voucher has.
#include "lib/kalvorutil/data/BelegTable.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QStringList>

#include <memory>

namespace BelegTest {

inline const QString Daruze = QStringLiteral("Daruze");

inline TFieldDefs MirrorFields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Referenz"), ftInteger);
    F.Add(QStringLiteral("BelegSplit"), ftSmallint);
    F.Add(QStringLiteral("Kunde"), ftString, 10);
    F.Add(QStringLiteral("BelegDatum"), ftDate);
    F.Add(QStringLiteral("Storno"), ftBoolean);
    F.Add(QStringLiteral("Name"), ftString, 60);
    F.Add(QStringLiteral("Patient"), ftString, 40);
    F.Add(QStringLiteral("Brutto"), ftFloat);
    F.Add(QStringLiteral("Notizen"), ftMemo, 1);
    return F;
}

// The voucher has every mirror field, in another order, and more.
inline TFieldDefs VoucherFields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Kunde"), ftString, 10);
    F.Add(QStringLiteral("Referenz"), ftInteger);
    F.Add(QStringLiteral("BelegSplit"), ftSmallint);
    F.Add(QStringLiteral("Name"), ftString, 60);
    F.Add(QStringLiteral("Patient"), ftString, 40);
    F.Add(QStringLiteral("MwSt"), ftFloat);
    F.Add(QStringLiteral("Brutto"), ftFloat);
    F.Add(QStringLiteral("BelegDatum"), ftDate);
    F.Add(QStringLiteral("Storno"), ftBoolean);
    F.Add(QStringLiteral("Notizen"), ftMemo, 1);
    F.Add(QStringLiteral("ZS_Referenz"), ftInteger);
    return F;
}

inline TIndexDefs KeyIndexes()
{
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Referenz;BelegSplit"), ixPrimary | ixUnique);
    I.Add(QStringLiteral("SuGAB_Beleg-Datum"), QStringLiteral("BelegDatum;Kunde"), ixDescending);
    return I;
}

inline void CreateTables(TDatabase& Db, const TFieldDefs& Mirror = MirrorFields())
{
    Db.CreateTable(QStringLiteral("BELEG.DB"), VoucherFields(), KeyIndexes());
    Db.CreateTable(QStringLiteral("BELEG2.DB"), Mirror, KeyIndexes());
}

template <class T>
std::unique_ptr<T> OpenOn(TSession& Session, const QString& Table, bool Open = true)
{
    auto Result = std::make_unique<T>(&Session);
    Result->SetDatabaseName(Daruze);
    Result->SetTableName(Table);
    Result->SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    if (Open)
        Result->Open();
    return Result;
}

// Every row of a table file in key order, every field as text with nulls
// marked, read through a cursor of its own.
inline QStringList Rows(TSession& Session, const QString& Table)
{
    auto T = OpenOn<TTable>(Session, Table);
    QStringList Result;
    for (T->First(); !T->Eof(); T->Next()) {
        QStringList Row;
        for (int i = 0; i < T->FieldCount(); ++i)
            Row << (T->Fields(i).IsNull() ? QStringLiteral("<null>") : T->Fields(i).AsString());
        Result << Row.join(QLatin1Char('|'));
    }
    return Result;
}

// The voucher rows in key order cut down to the mirror's fields: what
// BELEG2.DB must hold row for row.
inline QStringList VouchersAsMirror(TSession& Session, const QString& Table)
{
    auto T = OpenOn<TTable>(Session, Table);
    const TFieldDefs Mirror = MirrorFields();
    QStringList Result;
    for (T->First(); !T->Eof(); T->Next()) {
        QStringList Row;
        for (const TFieldDef& F : Mirror) {
            const TField& Source = T->FieldByName(F.Name);
            Row << (Source.IsNull() ? QStringLiteral("<null>") : Source.AsString());
        }
        Result << Row.join(QLatin1Char('|'));
    }
    return Result;
}

inline void FillVoucher(TDataSet& Beleg, int Referenz, int Split, const QString& Name)
{
    Beleg.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
    Beleg.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(Split);
    Beleg.FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("K%1").arg(Referenz));
    Beleg.FieldByName(QStringLiteral("Name")).SetAsString(Name);
    Beleg.FieldByName(QStringLiteral("Brutto")).SetAsFloat(Referenz * 10.5);
    Beleg.FieldByName(QStringLiteral("MwSt")).SetAsFloat(19);
}

class Fixture : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        QDir().mkpath(Tree.DataDir());
        Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(Daruze);
        Db->SetDirectory(Tree.DataDir());
        Db->Open();
    }
    void TearDown() override { Db.reset(); }

    TSession Session;
    std::unique_ptr<TDatabase> Db;
};

}  // namespace BelegTest
