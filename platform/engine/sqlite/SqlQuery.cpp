// Queries: the SELECT's quoted table names become the attached table files'
// "data" tables; everything else of the text stays as written.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/PasswordHash.h"
#include "platform/engine/sqlite/SqlStore.h"

#include <QFileInfo>

namespace EngineSql {

namespace {

// Debian's SQLite attaches at most 10 files beside the main one.
constexpr int MaxQueryTables = 11;

// Query, TokenBefore and AliasFollows cut words by this same test, so they agree on where a word
// ends. Letters of other scripts count too: an unquoted name with an umlaut is one word.
bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

// The word or quoted identifier before position At, skipping blanks.
QString TokenBefore(const QString& Sql, int At)
{
    // At is the position of an opening quote in Query. For FROM "A" the walk back skips the blank,
    // stops before the F and gives FROM in upper case, whatever case the text used.
    int i = At - 1;
    while (i >= 0 && Sql[i].isSpace())
        --i;
    if (i < 0)
        return QString();
    if (Sql[i] == QLatin1Char(','))
        return QStringLiteral(",");
    // End is one past the last character of the word. On a dot, a bracket or a closing quote the
    // loop does not move and the result is empty, so in "A"."B" the "B" is not taken for a table.
    int End = i + 1;
    while (i >= 0 && IsWordChar(Sql[i]))
        --i;
    return Sql.mid(i + 1, End - i - 1).toUpper();
}

// Whether the text after position At starts with an alias for a table.
bool AliasFollows(const QString& Sql, int At)
{
    int i = At;
    while (i < Sql.size() && Sql[i].isSpace())
        ++i;
    if (i >= Sql.size())
        return false;
    // A quoted name right behind the table can only be its alias.
    if (Sql[i] == QLatin1Char('"'))
        return true;
    int Start = i;
    while (i < Sql.size() && IsWordChar(Sql[i]))
        ++i;
    // The empty entry stands for punctuation or a closing bracket, where no word is read. AS is
    // not listed and so counts as the start of an alias. A keyword missing here would be taken for
    // an alias, and the table would then lose the name its columns are qualified with.
    static const QStringList Keywords = {"WHERE", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "CROSS", "NATURAL", "ON", "USING",
                                         "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW", ""};
    return !Keywords.contains(Sql.mid(Start, i - Start).toUpper());
}

// One distinct file of the query: Name as first written, Schema the name it is attached under,
// File the path by which a second mention is recognised.
struct TableRef {
    QString Name;
    QString Schema;
    QString File;
};

// The result spooled into a temporary table of the query's connection, which
// SQLite keeps in a file of its own (deleted when closed) beyond a page cache
// of bounded size.
class SpooledResult : public Storage::QueryResult {
public:
    // Takes over the connection, because a temporary table lives only as long as the connection
    // that made it.
    SpooledResult(std::unique_ptr<Connection> Conn, int Columns, int64_t Rows)
        : Conn(std::move(Conn)), Columns(Columns), Rows(Rows) {}
    int64_t Count() const override { return Rows; }
    // From counts the rows before the block. The spool table is filled once and never deleted
    // from, so its rowids run from 1 without gaps: From 100 with Limit 50 reads rowids 101 to 150
    // and reports them as rows 100 to 149.
    void Fetch(int64_t From, int Limit, Storage::RowBlock& Out) override
    {
        Out.Reset(Columns);
        Statement& S = Conn->Prepare("SELECT * FROM temp.result WHERE rowid > ? ORDER BY rowid LIMIT ?");
        StatementScope Scope(S);
        S.BindInt(1, From);
        S.BindInt(2, Limit);
        sqlite3_stmt* Raw = S.Handle();
        for (int64_t Row = From; S.Step(); ++Row) {
            Out.AddRow(Row);
            for (int c = 0; c < Columns; ++c) {
                // The kind is asked per cell, not per column: the spool table's columns have no
                // declared type, so one column may hold integers in one row and text in the next.
                switch (sqlite3_column_type(Raw, c)) {
                case SQLITE_INTEGER:
                    Out.Set(c).Kind = Storage::CellKind::Integer;
                    Out.Set(c).Int = sqlite3_column_int64(Raw, c);
                    break;
                case SQLITE_FLOAT:
                    Out.Set(c).Kind = Storage::CellKind::Real;
                    Out.Set(c).Real = sqlite3_column_double(Raw, c);
                    break;
                case SQLITE_TEXT:
                // Reading text as a blob gives its bytes without a conversion. The pointer is
                // valid only until the next Step.
                case SQLITE_BLOB:
                    Out.SetText(c, static_cast<const char*>(sqlite3_column_blob(Raw, c)), sqlite3_column_bytes(Raw, c));
                    break;
                // A NULL sets nothing; the cell stays as AddRow left it.
                default:
                    break;
                }
            }
        }
    }

private:
    std::unique_ptr<Connection> Conn;
    int Columns;
    int64_t Rows;
};

}  // namespace

namespace {

// Steps the query once into the temporary table "result", in one read of
// the tables. A computed column takes the type of the first value it gave.
void SpoolRows(Connection& Conn, Statement& Query, int Columns, std::vector<TFieldType>& Types, int64_t& Rows)
{
    // Has to come before the table is created: SQLite deletes existing temporary tables when this
    // setting changes.
    Conn.Exec("PRAGMA temp_store=FILE");
    // Two columns give result(c0, c1 and VALUES(?, ?, with the closing bracket added on use.
    // Numbered names avoid a clash when the query returns two columns of the same name, and
    // without declared types SQLite stores the values unconverted.
    std::string Create = "CREATE TEMP TABLE result(", Insert = "INSERT INTO temp.result VALUES(";
    for (int c = 0; c < Columns; ++c) {
        Create += (c ? ", c" : "c") + std::to_string(c);
        Insert += c ? ", ?" : "?";
    }
    Conn.Exec(Create + ")");
    // Without a transaction around the loop every inserted row would be committed on its own.
    Conn.Exec("BEGIN");
    try {
        Statement& Add = Conn.Prepare(Insert + ")");
        sqlite3_stmt* Raw = Query.Handle();
        while (Query.Step()) {
            StatementScope Scope(Add);
            for (int c = 0; c < Columns; ++c) {
                sqlite3_value* V = sqlite3_column_value(Raw, c);
                TFieldType& Type = Types[static_cast<size_t>(c)];
                // A type Query took from a table definition is left alone. For a computed column
                // giving NULL, 3, 2.5 the NULL decides nothing and the 3 makes it ftInteger; the
                // later 2.5 no longer changes it.
                if (Type == ftUnknown) {
                    const int Kind = sqlite3_value_type(V);
                    Type = Kind == SQLITE_INTEGER ? ftInteger
                           : Kind == SQLITE_FLOAT ? ftFloat
                           : Kind == SQLITE_NULL  ? ftUnknown
                                                  : ftMemo;
                }
                // Parameters are counted from 1, result columns from 0.
                Check(Conn.Handle(), sqlite3_bind_value(Add.Handle(), c + 1, V), Conn.TableName());
            }
            Add.Step();
            ++Rows;
        }
        Query.Reset();
        Conn.Exec("COMMIT");
    } catch (...) {
        // The error may have come in the middle of the read, so the query is ended before the
        // transaction is rolled back.
        Query.Reset();
        try {
            Conn.Exec("ROLLBACK");
        } catch (...) {
        }
        // Passes on the first error; a ROLLBACK that fails as well is swallowed so that it cannot
        // hide the cause.
        throw;
    }
}

}  // namespace

// Works in steps that build on each other: one pass over the text collects the tables and rewrites
// their names, then the files are attached, the statement is prepared and checked, and its rows
// are spooled. Fields is filled last, because spooling settles the types of computed columns.
std::unique_ptr<Storage::QueryResult> SqlFolder::Query(const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params,
                                                     const QStringList& Passwords, TFieldDefs& Fields)
{
    std::vector<TableRef> Tables;
    QString Rewritten;
    bool InFrom = false;
    int i = 0;
    while (i < Sql.size()) {
        QChar C = Sql[i];
        if (C == QLatin1Char('\'')) {
            int End = i + 1;
            // A doubled apostrophe is part of the literal and is stepped over as a pair: in
            // 'O''Neil' the loop jumps from 2 to 4 and stops at 8. The literal is copied whole, so
            // a FROM or a quote mark inside it has no effect.
            while (End < Sql.size() && !(Sql[End] == QLatin1Char('\'') && (End + 1 >= Sql.size() || Sql[End + 1] != QLatin1Char('\''))))
                End += Sql[End] == QLatin1Char('\'') ? 2 : 1;
            Rewritten += Sql.mid(i, End + 1 - i);
            i = End + 1;
            continue;
        }
        if (IsWordChar(C)) {
            int End = i;
            while (End < Sql.size() && IsWordChar(Sql[End]))
                ++End;
            QString Word = Sql.mid(i, End - i).toUpper();
            // InFrom matters only for commas: in FROM "A", "B" the second name is a table, in
            // SELECT "A", "B" or ORDER BY "A", "B" it is a column.
            if (Word == QLatin1String("FROM") || Word == QLatin1String("JOIN"))
                InFrom = true;
            else if (Word == QLatin1String("WHERE") || Word == QLatin1String("ON") || Word == QLatin1String("GROUP") ||
                     Word == QLatin1String("ORDER") || Word == QLatin1String("SELECT"))
                InFrom = false;
            Rewritten += Sql.mid(i, End - i);
            i = End;
            continue;
        }
        if (C != QLatin1Char('"')) {
            Rewritten += C;
            ++i;
            continue;
        }
        int End = Sql.indexOf(QLatin1Char('"'), i + 1);
        if (End < 0)
            DatabaseError(QStringLiteral("Fehler in der Abfrage: Anführungszeichen nicht geschlossen."));
        QString Name = Sql.mid(i + 1, End - i - 1);
        QString Before = TokenBefore(Sql, i);
        bool IsTable = Before == QLatin1String("FROM") || Before == QLatin1String("JOIN") || (InFrom && Before == QLatin1String(","));
        if (!IsTable) {
            Rewritten += Sql.mid(i, End + 1 - i);
            i = End + 1;
            continue;
        }
        QString File = FindFile(Name);
        if (File.isEmpty()) {
            FailIfFolderLost(Dir, Name);
            DatabaseError(QStringLiteral("Tabelle %1 nicht gefunden.").arg(Name), TDbErrorKind::TableNotFound);
        }
        // Compared by path, so a table joined with itself is attached once and both mentions share
        // its schema under their own aliases.
        auto Same = std::find_if(Tables.begin(), Tables.end(), [&](const TableRef& T) { return T.File == File; });
        if (Same == Tables.end()) {
            // Tested before adding, so the twelfth distinct file is refused; repeated mentions do
            // not count.
            if (static_cast<int>(Tables.size()) >= MaxQueryTables)
                DatabaseError(QStringLiteral("Die Abfrage nennt mehr als %1 Tabellen.").arg(MaxQueryTables),
                              TDbErrorKind::TooManyTables);
            // The first file is the one the connection opens itself, hence main; the second
            // becomes a1, the third a2.
            Tables.push_back({Name, Tables.empty() ? QStringLiteral("main") : QStringLiteral("a%1").arg(Tables.size()), File});
            // push_back may move the elements, so the iterator is taken anew.
            Same = Tables.end() - 1;
        }
        // FROM "Kunden" WHERE becomes FROM main.data AS "Kunden" WHERE, so that "Kunden"."Nr"
        // elsewhere in the text still resolves. With an alias already written, none is added.
        Rewritten += Same->Schema + QStringLiteral(".data");
        if (!AliasFollows(Sql, End + 1))
            Rewritten += QStringLiteral(" AS \"") + Name + QLatin1Char('"');
        i = End + 1;
    }
    if (Tables.empty())
        DatabaseError(QStringLiteral("Die Abfrage nennt keine Tabelle."));

    auto Owned = std::make_unique<Connection>(Tables[0].File, false, Tables[0].Name);
    Connection& Conn = *Owned;
    std::vector<std::shared_ptr<SqlFile>> Files;
    for (const TableRef& T : Tables) {
        // Files gets one entry per table in the same order; the column lookup below relies on
        // equal indexes.
        Files.push_back(Session.File(T.File, T.Name));
        const Storage::TableMeta& Meta = Files.back()->Meta;
        // Checked for the main file too, and before the query is prepared. One matching password
        // out of the list is enough for a table.
        if (!Meta.PasswordHash.isEmpty() && !EnginePasswords::AnyMatches(Passwords, Meta.PasswordSalt, Meta.PasswordHash))
            DatabaseError(QStringLiteral("Ungültiges Kennwort für die Tabelle %1.").arg(T.Name), TDbErrorKind::Password);
        if (T.Schema == QLatin1String("main"))
            continue;
        Connection::ReleaseHeld(T.File);
        // The path is bound, not written into the text, so an apostrophe in it needs no escaping.
        Statement& A = Conn.Prepare("ATTACH ? AS " + T.Schema.toStdString());
        StatementScope Scope(A);
        A.Bind(1, T.File);
        A.Step();
    }
    std::string Text = Rewritten.toStdString();
    sqlite3_stmt* Raw = nullptr;
    const char* Tail = nullptr;
    int Rc = sqlite3_prepare_v2(Conn.Handle(), Text.c_str(), static_cast<int>(Text.size()), &Raw, &Tail);
    if (Rc != SQLITE_OK)
        Fail(Conn.Handle(), Rc, Tables[0].Name);
    Statement St(Conn.Handle(), Raw, Tables[0].Name);
    // Prepare compiles only the first statement and leaves Tail behind it. A single closing
    // semicolon is consumed and passes; a second statement leaves text and is refused.
    if (!sqlite3_stmt_readonly(Raw) || (Tail && QString::fromUtf8(Tail).trimmed().size() > 0))
        DatabaseError(QStringLiteral("Eine Abfrage darf nur lesen und nur eine Anweisung enthalten."));
    for (const auto& [Name, Value] : Params) {
        // A value whose name the text does not use has index 0 and is skipped; a parameter without
        // a value stays NULL.
        int Index = sqlite3_bind_parameter_index(Raw, (QStringLiteral(":") + Name).toUtf8().constData());
        if (Index > 0)
            St.Bind(Index, Value);
    }
    int Columns = sqlite3_column_count(Raw);
    std::vector<TFieldType> Types(static_cast<size_t>(Columns), ftUnknown);
    std::vector<int> Sizes(static_cast<size_t>(Columns), 0);
    for (int c = 0; c < Columns; ++c) {
        // SQLite gives no schema or origin for an expression, so COUNT(*) stays ftUnknown until
        // SpoolRows sees a value, while a plain column takes type and size from its table's
        // definition.
        const char* Schema = sqlite3_column_database_name(Raw, c);
        const char* Origin = sqlite3_column_origin_name(Raw, c);
        for (size_t t = 0; Schema && Origin && t < Tables.size(); ++t) {
            int At = Tables[t].Schema == QLatin1String(Schema) ? Files[t]->Meta.Fields.IndexOf(QString::fromUtf8(Origin)) : -1;
            if (At >= 0) {
                Types[static_cast<size_t>(c)] = Files[t]->Meta.Fields[At].DataType;
                Sizes[static_cast<size_t>(c)] = Files[t]->Meta.Fields[At].Size;
            }
        }
    }
    Fields.Clear();
    int64_t Rows = 0;
    SpoolRows(Conn, St, Columns, Types, Rows);
    for (int c = 0; c < Columns; ++c) {
        size_t C = static_cast<size_t>(c);
        // A column still unknown gave no rows or nothing but NULL; it is declared ftInteger.
        Fields.Add(QString::fromUtf8(sqlite3_column_name(Raw, c)), Types[C] == ftUnknown ? ftInteger : Types[C], Sizes[C]);
    }
    return std::make_unique<SpooledResult>(std::move(Owned), Columns, Rows);
}

}  // namespace EngineSql
