#pragma once
// Replacing several tables by checked table files at once.
#include <QString>

#include <vector>

class TDatabase;

// A checked table file that is to take the place of a table of a database.
struct TTableReplacement {
    TDatabase* Database = nullptr;
    QString TableName;
    QString FileName;
};

// Puts every file in place of its table, all of them or none, whatever their
// number and even across databases of different folders. Each file is
// checked as by TDatabase::ImportTable first; a damaged or foreign one raises
// and changes nothing. A crash at any moment leaves every table wholly old or
// wholly new: the next open of any of the folders finishes the set or drops
// it. None of the tables may be open.
void ReplaceTables(const std::vector<TTableReplacement>& Set);
