#pragma once
// The plain side of the benchmarks that compare the engine with the raw
// SQLite statements it runs: a statement that fails ends the run at once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void Exec(sqlite3* Db, const std::string& Sql)
{
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Sql.c_str(), Error ? Error : "?");
        sqlite3_free(Error);
        std::abort();
    }
}

// Reads every row and column of each table file's data table, as a plain
// reader fetches them; false when a file does not open.
inline bool ReadEveryRow(const std::vector<std::string>& Files)
{
    for (const std::string& File : Files) {
        sqlite3* Db = nullptr;
        if (sqlite3_open_v2(File.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(Db);
            return false;
        }
        sqlite3_stmt* Stmt = nullptr;
        sqlite3_prepare_v2(Db, "SELECT * FROM data", -1, &Stmt, nullptr);
        while (Stmt && sqlite3_step(Stmt) == SQLITE_ROW)
            for (int C = 0; C < sqlite3_column_count(Stmt); ++C)
                benchmark::DoNotOptimize(sqlite3_column_text(Stmt, C));
        sqlite3_finalize(Stmt);
        sqlite3_close(Db);
    }
    return true;
}
