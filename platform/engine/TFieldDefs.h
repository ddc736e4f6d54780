#pragma once
// Field and index definitions of a table, as the schema and the table repair
// write them.
#include <QString>
#include <QStringList>
#include <vector>

enum TFieldType {
    ftUnknown,
    ftString,      // A<n>
    ftSmallint,    // S
    ftInteger,     // I
    ftAutoInc,     // +
    ftFloat,       // N
    ftCurrency,    // $
    ftBoolean,     // L
    ftDate,        // D
    ftTime,        // T
    ftDateTime,    // DT
    ftMemo,        // M<n>
    ftBlob,        // B
    ftGraphic,     // G
    ftParadoxOle,  // O
};

// The schema's type code ("A30", "S", "+", "M240", "DT") of a type and size.
QString FieldTypeCode(TFieldType DataType, int Size);
// The type and size of a code; false for a code that is none of the fourteen.
bool ParseFieldTypeCode(const QString& Code, TFieldType& DataType, int& Size);

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    int Precision = 0;  // digits after the point, for number columns of dBase files
};

class TFieldDefs {
public:
    void Add(const QString& Name, TFieldType DataType, int Size = 0, bool Required = false, int Precision = 0);
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
    const TFieldDef& operator[](int Index) const { return Items.at(static_cast<size_t>(Index)); }
    int IndexOf(const QString& Name) const;  // case-insensitive; -1 when missing
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
    bool operator==(const TFieldDefs& Other) const;

private:
    std::vector<TFieldDef> Items;
};

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
};
using TIndexOptions = unsigned;

struct TIndexDef {
    QString Name;
    QString Fields;  // field names joined by ";"
    TIndexOptions Options = 0;
    QStringList FieldList() const { return Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts); }
};

class TIndexDefs {
public:
    void Add(const QString& Name, const QString& Fields, TIndexOptions Options);
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
    const TIndexDef& operator[](int Index) const { return Items.at(static_cast<size_t>(Index)); }
    int IndexOf(const QString& Name) const;  // case-insensitive; -1 when missing
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
    bool operator==(const TIndexDefs& Other) const;

private:
    std::vector<TIndexDef> Items;
};
