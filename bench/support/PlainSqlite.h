#pragma once
// The plain side of the benchmarks that compare the engine with the raw
// SQLite statements it runs: a statement that fails ends the run at once.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void Exec(sqlite3* Db, const std::string& Sql)
{
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Sql.c_str(), Error ? Error : "?");
        sqlite3_free(Error);
        std::abort();
    }
}
