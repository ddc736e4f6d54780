#pragma once
// The two text orders of the tables. Both fold case and German letters
// (ä→a, ö→o, ü→u, ß→ss, other accented Latin-1 letters to their base letter)
// and compare the folded texts by code point; U+00FF sorts after every other
// character, so "text" + U+00FF bounds every key that begins with "text".
// The case-sensitive order breaks ties of the folded texts: lower case first,
// other differences by code point.
#include <QByteArrayView>

struct sqlite3;

namespace EngineSql {

constexpr const char* CaseInsensitiveCollation = "QCI";
constexpr const char* CaseSensitiveCollation = "QCS";

int CompareText(QByteArrayView A, QByteArrayView B, bool CaseSensitive);
void RegisterCollations(sqlite3* Db);

}  // namespace EngineSql
