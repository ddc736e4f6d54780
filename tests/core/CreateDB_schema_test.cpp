// Every table definition against the listing of the table layouts
// (tests/data/schema/tabellen.txt): field by field with name, type, size and
// place, the primary key and each secondary index with its fields and
// options. The counts of the other definition tests stay equal when a size
// changes, two fields of one type change places or an index takes its fields
// in another order; this comparison does not.
//
// Listing lines: "T name" opens a table; "F name<tab>type<tab>size" is its
// next field (A text, S short, I long, + autoincrement, N number, $ money,
// L logical, D date, T time, DT timestamp, M memo, B binary, G graphic,
// O OLE; the size counts for text and memo); "P fields" its primary key;
// "X name<tab>fields<tab>ci|desc|cs" a secondary index, case-insensitive,
// descending or case-sensitive.
#include "core/CreateDB.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct TListedTable {
    QStringList Fields;   // "name type size", as the definition would read
    QStringList Indexes;  // "name fields options"
};

QString TypeCode(TFieldType Type)
{
    switch (Type) {
    case ftString: return QStringLiteral("A");
    case ftSmallint: return QStringLiteral("S");
    case ftInteger: return QStringLiteral("I");
    case ftAutoInc: return QStringLiteral("+");
    case ftFloat: return QStringLiteral("N");
    case ftCurrency: return QStringLiteral("$");
    case ftBoolean: return QStringLiteral("L");
    case ftDate: return QStringLiteral("D");
    case ftTime: return QStringLiteral("T");
    case ftDateTime: return QStringLiteral("DT");
    case ftMemo: return QStringLiteral("M");
    case ftBlob: return QStringLiteral("B");
    case ftGraphic: return QStringLiteral("G");
    case ftParadoxOle: return QStringLiteral("O");
    default: return QStringLiteral("?%1").arg(int(Type));
    }
}

QString OptionCode(TIndexOptions Options)
{
    if (Options == TIndexOptions(ixPrimary | ixUnique))
        return QStringLiteral("primary");
    if (Options == TIndexOptions(ixCaseInsensitive))
        return QStringLiteral("ci");
    if (Options == TIndexOptions(ixDescending | ixCaseInsensitive))
        return QStringLiteral("desc");
    if (Options == TIndexOptions(0))
        return QStringLiteral("cs");
    return QStringLiteral("?%1").arg(int(Options));
}

std::map<QString, TListedTable> ReadListing()
{
    std::map<QString, TListedTable> Tables;
    QFile File(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/data/schema/tabellen.txt"));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Tables;
    QTextStream In(&File);
    In.setEncoding(QStringConverter::Utf8);
    TListedTable* Current = nullptr;
    while (!In.atEnd()) {
        const QString Line = In.readLine();
        if (Line.size() < 3)
            continue;
        const QString Rest = Line.mid(2);
        const QStringList Parts = Rest.split(QLatin1Char('\t'));
        switch (Line.at(0).toLatin1()) {
        case 'T': Current = &Tables[Rest]; break;
        case 'F': {
            const bool Sized = Parts.value(1) == QLatin1String("A") || Parts.value(1) == QLatin1String("M");
            Current->Fields << Parts.value(0) + QLatin1Char(' ') + Parts.value(1) + QLatin1Char(' ') +
                                   (Sized ? Parts.value(2) : QStringLiteral("0"));
            break;
        }
        case 'P': Current->Indexes << QStringLiteral(" ") + Rest + QStringLiteral(" primary"); break;
        case 'X': Current->Indexes << Parts.join(QLatin1Char(' ')); break;
        default: break;
        }
    }
    return Tables;
}

TEST(CreateDBSchema, EveryTableMatchesItsListingFieldByFieldAndIndexByIndex)
{
    const std::map<QString, TListedTable> Listing = ReadListing();
    ASSERT_EQ(Listing.size(), 197u) << "tests/data/schema/tabellen.txt not read";
    int Compared = 0;
    for (const TableDefinition& Table : TableDefinitions()) {
        const QString Name = QString::fromLatin1(Table.Name);
        SCOPED_TRACE(Name.toStdString());
        const auto Found = Listing.find(Name);
        if (Found == Listing.end()) {
            ADD_FAILURE() << "a table the listing does not hold";
            continue;
        }
        ++Compared;
        QStringList Fields;
        for (const FieldDefinition& F : Table.Fields)
            Fields << QString::fromUtf8(F.Name) + QLatin1Char(' ') + TypeCode(F.DataType) + QLatin1Char(' ') +
                          QString::number(F.DataType == ftString || F.DataType == ftMemo ? F.Size : 0);
        QStringList Indexes;
        for (const IndexDefinition& I : Table.Indexes)
            Indexes << QString::fromUtf8(I.Name) + QLatin1Char(' ') + QString::fromUtf8(I.Fields) + QLatin1Char(' ') +
                           OptionCode(I.Options);
        // Compared line by line, so that a failure names the field or index.
        const TListedTable& Soll = Found->second;
        EXPECT_EQ(Fields.size(), Soll.Fields.size());
        for (qsizetype i = 0; i < std::min(Fields.size(), Soll.Fields.size()); ++i)
            EXPECT_EQ(Fields[i].toStdString(), Soll.Fields[i].toStdString()) << "field " << i + 1;
        EXPECT_EQ(Indexes.join(QLatin1Char('|')).toStdString(), Soll.Indexes.join(QLatin1Char('|')).toStdString());
    }
    EXPECT_EQ(Compared, 197);
}

}  // namespace
