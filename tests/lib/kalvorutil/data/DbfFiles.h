#pragma once
// dBase III files built byte by byte, as another program writes them.
#include "tests/support/TempTree.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct DbfColumn {
    QByteArray Name;  // already in the file's code page
    char Letter;
    int Length;
    int Decimals = 0;  // for C: the high byte of the length
};

// Records are given without their deletion flag; a leading "*" in Deleted
// marks the record of the same position.
inline QByteArray DbfBytes(const QList<DbfColumn>& Columns, const QList<QByteArray>& Records,
                           const QByteArray& Deleted = {}, unsigned char Driver = 0x03)
{
    QByteArray Header(32, '\0');
    int RecordLength = 1;
    for (const DbfColumn& C : Columns)
        RecordLength += C.Letter == 'C' ? C.Length + 256 * C.Decimals : C.Length;
    auto Put = [&](int Offset, int Size, int Value) {
        for (int i = 0; i < Size; ++i)
            Header[Offset + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
    };
    Header[0] = 3;
    Put(4, 4, static_cast<int>(Records.size()));
    Put(8, 2, 32 + 32 * static_cast<int>(Columns.size()) + 1);
    Put(10, 2, RecordLength);
    Header[29] = static_cast<char>(Driver);
    QByteArray Out = Header;
    for (const DbfColumn& C : Columns) {
        QByteArray D(32, '\0');
        D.replace(0, C.Name.size(), C.Name);
        D[11] = C.Letter;
        D[16] = static_cast<char>(C.Length);
        D[17] = static_cast<char>(C.Decimals);
        Out += D;
    }
    Out += '\r';
    for (int i = 0; i < Records.size(); ++i)
        Out += (i < Deleted.size() && Deleted[i] == '*' ? QByteArray("*") : QByteArray(" ")) + Records[i];
    return Out;
}
