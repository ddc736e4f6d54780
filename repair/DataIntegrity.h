#pragma once
// Removal of dependent rows whose parent row is gone: voucher lines and
// bookings without their voucher, plan data and photos without their booking,
// catalogue variants without their chart symbol. A row counts as an orphan
// only when no parent of its key exists at all (any split part of a voucher
// keeps its lines). Every removed row is first copied into the side table
// "Geloescht_" + table name of the same folder, and the copy and the deletes
// of one table commit together, so a failure removes nothing.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDatabase;
class TDataSet;

struct TOrphanRule {
    QString Dependent;        // upper case, as the table list writes it
    QString Parent;
    QStringList ParentFields; // looked up in the parent
    QStringList KeyFields;    // the dependent's fields holding the key
    QString KeepIfPositive;   // a row whose field is > 0 stays even without parent
    std::function<QString(const TDataSet&)> Text;  // shown before the row goes
    bool IsPhoto = false;     // the row's picture file goes with it
};

const std::vector<TOrphanRule>& OrphanRules();
const TOrphanRule* OrphanRuleFor(const QString& TableName);

struct TOrphanResult {
    int Examined = 0;
    int Deleted = 0;
    QString Error;     // empty when the table was worked through
    QString Status;    // the closing status line
};

class TDataIntegrity {
public:
    // Database points at the folder in work; DataPath is the data folder
    // whose "Photos" folder holds the picture files.
    TDataIntegrity(TDatabase& Database, QString DataPath);

    std::function<void(const QString&)> ShowPath;           // lblPath
    std::function<void(int Position, int Maximum)> Progress; // pBar1

    static QString SideTableName(const QString& TableName) { return QStringLiteral("Geloescht_") + TableName; }
    static QString PhotoFileName(const QString& DataPath, const QString& BookingNo, const QString& PictureNo);

    // Never raises; a failure leaves the table as it was and is told in Error.
    TOrphanResult CheckDataIntegrity(const QString& TableName);

private:
    TDatabase& Db;
    QString DataPath;
};
