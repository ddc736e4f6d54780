#pragma once
// Takes over the tables an old installation left in a data folder as Paradox
// files: each becomes an engine table of the same name with its layout, rows
// and old table level, so the table check then upgrades it like any old
// table. The Paradox files move into "ParadoxAlt" of the same folder; a table
// that cannot be read stays where it is and is named in the result.
#include <QString>
#include <QStringList>

#include <functional>

class TDatabase;

struct TParadoxTakeoverResult {
    QStringList TakenOver;  // table names, in name order
    QStringList Failed;     // table names left in place
    QStringList Messages;   // one German text per failed table
};

class TParadoxTakeover {
public:
    explicit TParadoxTakeover(TDatabase& Database);

    std::function<void(const QString&)> ShowStatus;

    static QString KeepFolderName() { return QStringLiteral("ParadoxAlt"); }

    // Every Paradox table of Folder; the database is pointed there for the
    // call (it must be disconnected or already on Folder) and keeps it.
    // Never raises.
    TParadoxTakeoverResult TakeOverFolder(const QString& Folder);

private:
    TDatabase& Db;
};
