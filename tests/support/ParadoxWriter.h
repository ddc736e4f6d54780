#pragma once
// Writes small Paradox tables with pxlib's own writer, as an old installation
// left them, for the tests of their takeover. Nothing binary is kept in the
// repository: every table is written at test time.
#include <QString>
#include <QVariant>

#include <vector>

struct TParadoxFixtureField {
    enum Kind { Alpha, Date, Short, Long, Currency, Number, Logical, Memo, Blob, Graphic, Time, Timestamp, AutoInc };
    QString Name;
    Kind Type = Alpha;
    int Length = 0;  // Alpha: characters; Memo, Blob, Graphic: size in the record (leader + 10)
};

struct TParadoxFixture {
    std::vector<TParadoxFixtureField> Fields;
    // Values per row: QString (text, memo), QDate, QTime, QDateTime, qint64 or
    // int, double, bool, QByteArray (blobs); an invalid QVariant is null.
    std::vector<std::vector<QVariant>> Rows;
    int Level = 7;       // 4, 5 or 7: what the header states
    int PrimaryKeys = 0; // leading fields that form the primary key
    int CodePage = 1252; // 0: the header names none
    QString Password;    // a table protected by a password is enciphered
    int AutoIncCounter = -1;  // the header's counter (last value handed out); -1: as pxlib writes it
};

// Writes FileName (and its ".MB" beside it when a field is a blob); raises
// std::runtime_error when pxlib refuses.
void WriteParadoxTable(const QString& FileName, const TParadoxFixture& Table);
