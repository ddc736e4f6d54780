#pragma once
// The search for a newer program update next to a data path on a network
// share, and the list of catalogue tables the update path needs. Exclusive
// access over the lock table: TExclusiveAccess.h.
#include <QString>
#include <QStringList>

#include <optional>

// "7.0.3.5" gives "07000305": each part as two digits; a longer part stays whole.
QString VersionStampOf(const QString& Version);
QString VersionStamp();  // of the program's version

// False means the program must end: an update program of a newer stamp lies
// next to the data path on a network file system. The user is told and
// nothing is started. A missing or unreadable Daruze.ini means no check.
bool CheckNetworkUpdate();

// The data folder Daruze.ini names, before anything is made in it. A folder
// found missing or without a data stock (a share not mounted, its mount
// point left empty) is named, and the user sets it up as new, names another
// (written into Daruze.ini) or ends the start (false). Nothing configured
// yet (the first start) or a folder holding its tables asks nothing.
bool ConfiguredDataFolderReady();

// True when the folder exists and no file can be created in it (a read-only
// medium or mount, or no write permission). A missing folder is not
// read-only: the start creates it.
bool DataFolderReadOnly(const QString& Folder);

// The tables that live in a laboratory's own folder in multi-laboratory mode;
// absent until BuildCatalogTableList first runs.
extern std::optional<QStringList> CatalogTables;
void BuildCatalogTableList();
