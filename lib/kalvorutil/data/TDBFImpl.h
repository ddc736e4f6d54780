#pragma once
// What TDBF keeps of its open file; shared by the units of TDBF only.
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/os/TFileLock.h"

#include <QFile>

#include <memory>
#include <vector>

// One field of the record, after the deletion flag.
struct TDBFColumn {
    QString Name;
    char Letter = 'C';
    int Offset = 0;
    int Length = 0;
    int Decimals = 0;
};

// The filter, parsed once per text and field list.
struct TDBFFilter {
    enum TKind { PassAll, FailAll, Compare } Kind = PassAll;
    enum TOp { Less, LessEqual, Greater, GreaterEqual, Equal } Op = Equal;
    QString Source;  // the filter text it was parsed from
    bool Parsed = false;
    int Column = -1;
    QString Text;       // character fields
    double Number = 0;  // numbers and dates
};

struct TDBF::Impl {
    QFile File;
    std::unique_ptr<TFileLock> Lock;
    QByteArray Header;
    std::vector<TDBFColumn> Columns;
    int RecordCount = 0;
    int RecordLength = 0;
    qint64 DataOffset = 0;
    int Index = -1;
    QByteArray Record;
    bool Wrote = false;
    int CodePage = 1252;
    TDBFFilter Filter;
};

// Header fields, little-endian.
quint32 HeaderUInt(const QByteArray& Header, int Offset, int Size);
void SetHeaderUInt(QByteArray& Header, int Offset, int Size, quint32 Value);

// Texts of a code page; 0 names none of the language-driver byte. A character
// the code page lacks is encoded as "?"; Lossless (when given) says whether
// that happened.
int CodePageOfDriver(unsigned char Driver);
unsigned char DriverOfCodePage(int CodePage);
QString DecodeText(const QByteArray& Bytes, int CodePage);
QByteArray EncodeText(const QString& Text, int CodePage, bool* Lossless = nullptr);

// A field's bytes up to the first zero byte, blanks and control characters trimmed.
QString FieldText(const QByteArray& Record, const TDBFColumn& Column, int CodePage);
// "." as the decimal point whatever the locale; false for blank or other text.
bool ParseNumber(const QString& Text, double& Value);
// YYYYMMDD; false for anything else.
bool ParseDate(const QString& Text, double& Value);
