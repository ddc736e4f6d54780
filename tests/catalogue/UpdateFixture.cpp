/*
 * Gives catalogue update tests a private copy of the demo data and short helpers to change and
 * inspect its tables. SetUp points the global Settings at that copy before the databases are bound
 * to it. The row helpers each open a table of their own through Offen and walk or extend it,
 * sharing no cursor. Digests goes round the engine and reads the table files with Python's
 * sqlite3.
 */
#include "tests/catalogue/UpdateFixture.h"

#include "core/TSettings.h"
#include "platform/engine/TTable.h"
#include "tests/support/Python.h"

namespace {
// The caller owns the open table. The index order is set before Open, and an empty Order leaves it
// untouched.
std::unique_ptr<TTable> Offen(const QString& Database, const QString& Table, const QString& Order = QString())
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName(Database);
    T->SetTableName(Table);
    if (!Order.isEmpty())
        T->SetIndexFieldNames(Order);
    T->Open();
    return T;
}
}  // namespace

void UpdateTest::SetUp()
{
    PlanSessionTest::SetUp();
    CopyDemoFolder();
    Settings.DatenPfad = DataDir();
    Settings.ProgramPath = Tree.ProgramDir();
    Dbs = std::make_unique<GzsTest::Databases>(DataDir());
}

void UpdateTest::TearDown()
{
    // Releases the databases before the base class tears down, the reverse of SetUp.
    Dbs.reset();
    PlanSessionTest::TearDown();
}

void UpdateTest::Zeile(const QString& Database, const QString& Table, const QVariantMap& Values)
{
    auto T = Offen(Database, Table);
    T->Append();
    for (auto It = Values.begin(); It != Values.end(); ++It)
        T->FieldByName(It.key()).SetValue(It.value());
    T->Post();
}

void UpdateTest::Aendern(const QString& Database, const QString& Table, const QString& Field, const QVariant& Key,
                         const QVariantMap& Values)
{
    auto T = Offen(Database, Table);
    for (T->First(); !T->Eof(); T->Next()) {
        // Compares the variants themselves, not their text as Anzahl and Wert do, so the key's
        // type can matter.
        if (T->FieldByName(Field).Value() != Key)
            continue;
        T->Edit();
        for (auto It = Values.begin(); It != Values.end(); ++It)
            T->FieldByName(It.key()).SetValue(It.value());
        T->Post();
    }
}

// An empty Field counts every row. Otherwise values are compared as text, so the number 1 matches
// "1".
int UpdateTest::Anzahl(const QString& Database, const QString& Table, const QString& Field, const QVariant& Value)
{
    auto T = Offen(Database, Table);
    int N = 0;
    for (T->First(); !T->Eof(); T->Next())
        if (Field.isEmpty() || T->FieldByName(Field).AsString() == Value.toString())
            ++N;
    return N;
}

int UpdateTest::Hoechster(const QString& Database, const QString& Table, const QString& Field)
{
    auto T = Offen(Database, Table);
    // Starting at 0 makes 0 the result for an empty table too; 3, 7, 5 give 7.
    int Wert = 0;
    for (T->First(); !T->Eof(); T->Next())
        Wert = qMax(Wert, T->FieldByName(Field).AsInteger());
    return Wert;
}

QVariant UpdateTest::Wert(const QString& Database, const QString& Table, const QString& Field, const QVariant& Key,
                          const QString& Result)
{
    auto T = Offen(Database, Table);
    for (T->First(); !T->Eof(); T->Next())
        if (T->FieldByName(Field).AsString() == Key.toString())
            return T->FieldByName(Result).Value();
    // No matching row yields an invalid QVariant.
    return QVariant();
}

std::unique_ptr<TdlgGzsJumboUpdate> UpdateTest::Fenster()
{
    auto F = std::make_unique<TdlgGzsJumboUpdate>();
    F->NeuePfad = Werk();
    F->ExklusivPruefen = [] { return true; };
    return F;
}

QStringList UpdateTest::Digests(const QString& Folder, const QStringList& Tables)
{
    // Sorting the rows before hashing makes their stored order irrelevant, while duplicates still
    // count. A missing file prints its name and "-" instead of a hash.
    const QString Out = QString::fromUtf8(RunPython(QStringLiteral(R"(
import hashlib, os, sqlite3, sys
folder = sys.argv[1]
for name in sys.argv[2:]:
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        print(name + ' -'); continue
    c = sqlite3.connect('file:' + path + '?mode=ro', uri=True)
    h = hashlib.sha1()
    for row in sorted(repr(r) for r in c.execute('SELECT * FROM data')):
        h.update(row.encode())
    c.close()
    print(name + ' ' + h.hexdigest())
)"),
                                                   QStringList{Folder} + Tables));
    return Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
