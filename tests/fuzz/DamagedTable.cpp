/*
 * Damages copies of one intact table file, runs the engine's check, compaction and salvage over
 * them, and aborts when rows are lost or changed beyond what the damage explains. The intact table
 * is built once per process, together with the stored bytes of each row and the pages it lies on.
 * An input is read as a short list of edits, which yields the damaged file and the set of touched
 * pages. Afterwards the salvaged records are matched with the originals by the marker each row
 * carries. The figures of the latest run are kept in one shared object, so inputs must run one
 * after the other.
 */
#include "tests/fuzz/DamagedTable.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSalvage.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/PageMap.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace DamagedTableFuzz {

namespace {

const QString Name = QStringLiteral("FUZZ.DB");

// Aborting is what makes the fuzzer count the input as a finding. The stream is flushed first so
// that the message is out before the process ends, and noreturn lets callers go on without a
// return of their own.
[[noreturn]] void Fail(const char* What, const QString& Detail = QString())
{
    std::fprintf(stderr, "damaged-table fuzz: %s %s\n", What, qPrintable(Detail));
    std::fflush(stderr);
    std::abort();
}

// Used twice: to create the fixture table and as the definition handed to the salvage. Both must
// stay the same, or the records could not be compared byte for byte.
TFieldDefs Fields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nummer"), ftAutoInc);
    F.Add(QStringLiteral("Marke"), ftString, 24);
    F.Add(QStringLiteral("Klein"), ftSmallint);
    F.Add(QStringLiteral("Ganz"), ftInteger);
    F.Add(QStringLiteral("Zahl"), ftFloat);
    F.Add(QStringLiteral("Betrag"), ftCurrency);
    F.Add(QStringLiteral("Ja"), ftBoolean);
    F.Add(QStringLiteral("Tag"), ftDate);
    F.Add(QStringLiteral("Zeit"), ftTime);
    F.Add(QStringLiteral("Stempel"), ftDateTime);
    F.Add(QStringLiteral("Notiz"), ftMemo, 240);
    F.Add(QStringLiteral("Daten"), ftBlob);
    F.Add(QStringLiteral("Bild"), ftGraphic);
    return F;
}

// Nummer and Marke are both unique, so rows that damage has given the same key can collide. The
// run below therefore also reads the key violation file when there is one.
TIndexDefs Indexes()
{
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
    I.Add(QStringLiteral("Marke"), QStringLiteral("Marke"), ixUnique | ixCaseInsensitive);
    I.Add(QStringLiteral("Ganz"), QStringLiteral("Ganz;Klein"), TIndexOptions());
    return I;
}

// Fixed at nine characters, Marker(42) being "MK000042#". The searches through raw records cut out
// nine bytes from "MK" on, so a change of the format has to be made there as well.
QString Marker(int i)
{
    return QStringLiteral("MK%1#").arg(i, 6, 10, QLatin1Char('0'));
}

// Every row of a table by its marker, all values joined; rows without a
// marker under "?" + position.
std::multimap<QString, QString> ReadRows(TSession& Session, const QString& Database, const QString& Table)
{
    // A multimap, so that two rows with the same marker both stay and count in the size.
    std::multimap<QString, QString> Rows;
    TTable T(&Session);
    T.SetDatabaseName(Database);
    T.SetTableName(Table);
    T.Open();
    int Position = 0;
    for (T.First(); !T.Eof(); T.Next(), ++Position) {
        QStringList Values;
        for (int f = 0; f < T.FieldCount(); ++f) {
            const TField& F = T.Fields(f);
            // Binary values are written as hex, which keeps them readable and free of the "|" that
            // separates the fields.
            Values << ((F.DataType() == ftBlob || F.DataType() == ftGraphic) ? QString::fromLatin1(F.Value().toByteArray().toHex())
                                                                              : F.AsString());
        }
        const QString Marke = T.FieldByName(QStringLiteral("Marke")).AsString();
        Rows.emplace(Marke.isEmpty() ? QStringLiteral("?%1").arg(Position) : Marke, Values.join(QLatin1Char('|')));
    }
    T.Close();
    return Rows;
}

// In memory where there is a file system for it: every run writes and syncs
// whole table files.
QString TemporaryPattern()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/damaged-table-XXXXXX")
                                                              : QDir::temp().filePath(QStringLiteral("damaged-table-XXXXXX"));
}

// Every record of a sound table file by its marker; records without one
// under "?" + position. Equal records mean equal rows, value for value.
std::multimap<QString, QByteArray> Records(const QString& Path)
{
    // Duplicates are kept here too, because the comparison has to see each record the file holds.
    std::multimap<QString, QByteArray> Result;
    QFile In(Path);
    if (!In.open(QIODevice::ReadOnly))
        Fail("cannot read", Path);
    const QByteArray File = In.readAll();
    int Position = 0;
    for (const PageMap::CellPlace& C : PageMap::Cells(File, PageMap::RootOf(File, "data"))) {
        // The marker is searched in the raw record without decoding its fields. If damage changed
        // the marker itself, the record lands under another key and is later counted as new.
        const qsizetype At = C.Payload.indexOf("MK");
        Result.emplace(At < 0 ? QStringLiteral("?%1").arg(Position) : QString::fromLatin1(C.Payload.mid(At, 9)), C.Payload);
        ++Position;
    }
    return Result;
}

// What is known about the undamaged table. RowPages and PageRows are the same relation seen from
// both sides: a row can span several pages, and a page can hold several rows. The temporary folder
// holds the template as well as the run folder and is removed with the object.
struct TFixture {
    QTemporaryDir Dir{TemporaryPattern()};
    // The whole file as written by the engine. Runs work on copies of it, so each input starts
    // from the same bytes.
    QByteArray Intact;
    int PageSize = 0;
    uint32_t Pages = 0;
    std::map<QString, QByteArray> Original;            // marker -> record as stored
    std::map<QString, std::set<uint32_t>> RowPages;    // marker -> pages
    std::map<uint32_t, std::vector<QString>> PageRows; // page -> markers
};

// Builds the fixture on the first call and returns the same object afterwards. Any failure on the
// way aborts the process, so a half-built fixture is not handed out.
TFixture& Fixture()
{
    static std::unique_ptr<TFixture> F;
    if (F)
        return *F;
    // A test program may already have an application object, and Qt allows just one. The argument
    // count and array are static because Qt goes on using them for the life of the application.
    if (!QCoreApplication::instance()) {
        static int Argc = 1;
        static char Arg0[] = "damaged_table_fuzz";
        static char* Argv[] = {Arg0, nullptr};
        new QCoreApplication(Argc, Argv);
    }
    F = std::make_unique<TFixture>();
    if (!F->Dir.isValid())
        Fail("no temporary folder");
    const QString Template = F->Dir.filePath(QStringLiteral("template"));
    QDir().mkpath(Template);
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Vorlage"));
    Db.SetDirectory(Template);
    Db.Open();
    Db.CreateTable(Name, Fields(), Indexes());
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Vorlage"));
        T.SetTableName(Name);
        T.Open();
        // All rows go in under one transaction, which is committed before the table is closed.
        Db.StartTransaction();
        for (int i = 0; i < FixtureRows; ++i) {
            QByteArray Data, Picture;
            // The contents depend on the row number alone, so each process builds the same values.
            // Every third row has 40 to 129 bytes here, row 3 for example 43; the others store
            // null.
            if (i % 3 == 0)
                for (int b = 0; b < 40 + i % 90; ++b)
                    Data.append(char((i + b * 13) & 0xff));
            // Every twentieth row's picture spans overflow pages.
            if (i % 20 == 0)
                for (int b = 0; b < 5000 + (i % 7) * 700; ++b)
                    Picture.append(char((i * 7 + b * 31) & 0xff));
            // The empty first value leaves Nummer to the auto-increment. Klein runs from -150 to
            // 149 and repeats every 300 rows, while the marker differs in each row.
            T.AppendRecord({QVariant(), Marker(i), i % 300 - 150, i * 37 - 5000, i / 7.0, (i % 1000) / 4.0, i % 2 == 0,
                            QDate(2019, 1, 1).addDays(i), QTime(8, 0).addSecs(i * 13),
                            QDateTime(QDate(2020, 6, 1).addDays(i % 400), QTime(12, i % 60)),
                            QStringLiteral("Notiz %1 äöüß ").arg(i).repeated(1 + i % 5),
                            Data.isEmpty() ? QVariant() : QVariant(Data), Picture.isEmpty() ? QVariant() : QVariant(Picture)});
        }
        Db.Commit();
        T.Close();
    }
    if (ReadRows(Session, QStringLiteral("Vorlage"), Name).size() != size_t(FixtureRows))
        Fail("fixture rows missing");
    // The database is closed before its file is read as plain bytes, so that the copy is complete.
    Db.Close();
    QFile In(Template + QLatin1Char('/') + Name);
    if (!In.open(QIODevice::ReadOnly))
        Fail("fixture unreadable");
    F->Intact = In.readAll();
    F->PageSize = PageMap::PageSize(F->Intact);
    // Page numbers start at 1 throughout, so this count is also the highest valid number.
    F->Pages = uint32_t(F->Intact.size() / F->PageSize);
    for (const PageMap::CellPlace& C : PageMap::Cells(F->Intact, PageMap::RootOf(F->Intact, "data"))) {
        const qsizetype At = C.Payload.indexOf("MK");
        if (At < 0)
            Fail("row without marker");
        const QString Marke = QString::fromLatin1(C.Payload.mid(At, 9));
        // A marker found twice would overwrite its first entry; the size check after the loop
        // would then notice the missing one.
        F->RowPages[Marke] = C.Pages;
        F->Original[Marke] = C.Payload;
        for (uint32_t P : C.Pages)
            F->PageRows[P].push_back(Marke);
    }
    if (int(F->Original.size()) != FixtureRows || int(F->RowPages.size()) != FixtureRows)
        Fail("fixture incomplete");
    return *F;
}

// Reads the input as edits; gives the damaged bytes and the touched pages.
class Edits {
public:
    // Keeps the pointer without copying, so the input has to outlive the object.
    Edits(const uint8_t* Data, size_t Size) : Data(Data), Size(Size) {}

    // Applies at most eight edits and stops early when the input is used up. An edit that no
    // longer fits the file is skipped and touches nothing. Touched holds page numbers of the
    // intact file.
    QByteArray Apply(const TFixture& F, std::set<uint32_t>& Touched)
    {
        QByteArray File = F.Intact;
        const int PageSize = F.PageSize;
        // Maps any 16-bit number to a page from 1 to F.Pages: with 40 pages, 83 becomes 83 % 40 +
        // 1 = 4.
        auto PageOf = [&](uint32_t Raw) { return Raw % F.Pages + 1; };
        for (int Edit = 0; Edit < 8 && At < Size; ++Edit) {
            // 0 and 4 to 7: bytes written, so most inputs damage a little;
            // 1 a page zeroed, 2 the file cut, 3 two pages swapped.
            uint8_t Op = Next8() % 8;
            if (Op >= 4)
                Op = 0;
            // Counted anew for each edit, because an earlier cut may have shortened the file. A
            // partial page at the end does not count.
            const uint32_t Pages = uint32_t(File.size() / PageSize);
            if (Op == 0) {
                const uint32_t Page = PageOf(Next16());
                const int Offset = Next16() % PageSize;
                // Writes 1 to 32 bytes and stops at the page's end, so that one edit damages one
                // page: with five bytes left, a length of 21 becomes 5.
                const int Len = std::min(Next8() % 32 + 1, PageSize - Offset);
                const qsizetype Pos = qsizetype(Page - 1) * PageSize + Offset;
                if (Pos + Len > File.size())
                    continue;
                for (int i = 0; i < Len; ++i)
                    File[Pos + i] = char(Next8());
                Touched.insert(Page);
            } else if (Op == 1) {
                const uint32_t Page = PageOf(Next16());
                if (Page > Pages)
                    continue;
                std::fill(File.begin() + qsizetype(Page - 1) * PageSize, File.begin() + qsizetype(Page) * PageSize, 0);
                Touched.insert(Page);
            } else if (Op == 2) {
                const uint32_t Page = PageOf(Next16());
                const int Offset = Next16() % PageSize;
                // The cut may fall inside a page. That page counts as touched along with all that
                // follow, even though its first bytes remain.
                const qsizetype Cut = qsizetype(Page - 1) * PageSize + Offset;
                if (Cut >= File.size())
                    continue;
                File.truncate(Cut);
                for (uint32_t P = Page; P <= F.Pages; ++P)
                    Touched.insert(P);
            } else {
                const uint32_t A = PageOf(Next16()), B = PageOf(Next16());
                if (A == B || A > Pages || B > Pages)
                    continue;
                // Both pages are copied before either is written, otherwise the second write would
                // put back what the first one had just stored. Equal lengths keep the file size
                // unchanged.
                const QByteArray PageA = File.mid(qsizetype(A - 1) * PageSize, PageSize);
                const QByteArray PageB = File.mid(qsizetype(B - 1) * PageSize, PageSize);
                File.replace(qsizetype(A - 1) * PageSize, PageSize, PageB);
                File.replace(qsizetype(B - 1) * PageSize, PageSize, PageA);
                Touched.insert(A);
                Touched.insert(B);
            }
        }
        return File;
    }

private:
    // Past the end of the input this gives zeros, so an edit that has begun is still completed.
    uint8_t Next8() { return At < Size ? Data[At++] : 0; }
    uint16_t Next16() { return uint16_t(Next8() | (Next8() << 8)); }
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
};

TLastRun Last;

// Leaves the folder empty, not absent: files of the previous run must not be mixed with the new
// damaged copy.
void RemoveRun(const QString& Folder)
{
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder);
}

}  // namespace

// Returns the shared object itself, so the next input overwrites what the caller sees; values
// needed longer have to be copied.
const TLastRun& LastRun()
{
    return Last;
}

}  // namespace DamagedTableFuzz

using namespace DamagedTableFuzz;

// libFuzzer calls this once before the first input: the fixture table takes
// longer to build than one input may take on a busy machine.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fixture();
    return 0;
}

// Runs one input from the edits to the comparison. An EDatabaseError before or during the salvage
// is an accepted outcome; once the salvage has succeeded, its result must be sound, readable and
// complete for all rows on untouched pages.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TFixture& F = Fixture();
    Last = TLastRun();
    std::set<uint32_t> Touched;
    const QByteArray Damaged = Edits(Data, Size).Apply(F, Touched);
    // A set, so that a row lying on several touched pages is counted once. Its size is the limit
    // for lost and changed rows at the end.
    std::set<QString> TouchedRows;
    for (uint32_t P : Touched) {
        auto It = F.PageRows.find(P);
        if (It != F.PageRows.end())
            TouchedRows.insert(It->second.begin(), It->second.end());
    }
    Last.TouchedRows = int(TouchedRows.size());

    const QString Run = F.Dir.filePath(QStringLiteral("run"));
    RemoveRun(Run);
    {
        QFile Out(Run + QLatin1Char('/') + Name);
        if (!Out.open(QIODevice::WriteOnly) || Out.write(Damaged) != Damaged.size())
            Fail("cannot write the damaged copy");
    }
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Lauf"));
    Db.SetDirectory(Run);
    TSalvageResult Result;
    std::multimap<QString, QByteArray> Back, Aside;
    try {
        Db.Open();
        // The repair window's steps for an engine table: the check, and the
        // rewrite of a table that passes it.
        try {
            // The rewrite is tried only on a table that passes the check. An engine error in
            // either step is swallowed, and the salvage then works on whatever file is there.
            if (Db.CheckTable(Name).trimmed() == QLatin1String("ok"))
                Db.CompactTable(Name);
        } catch (const EDatabaseError&) {
        }
        const TFieldDefs Defs = Fields();
        const TIndexDefs Idx = Indexes();
        try {
            Result = SalvageTable(Db, Name, nullptr, &Defs, &Idx);
            // Reached only when the salvage returned without an error. The outer handler uses it
            // to tell a refused table from a salvaged one that cannot be read.
            Last.Salvaged = true;
        } catch (const EDatabaseError&) {
        }
        if (Last.Salvaged) {
            // The new table is sound and opens; its records are then
            // compared byte for byte.
            if (Db.CheckTable(Name).trimmed() != QLatin1String("ok"))
                Fail("the salvaged table is not sound");
            if (Db.TableDefinition(Name).Indexes.Count() != Indexes().Count())
                Fail("the salvaged table lacks indexes");
            Back = Records(Run + QLatin1Char('/') + Name);
            // Rows set aside for a key collision are not lost, so the search for originals covers
            // this file too.
            if (!Result.KeyViolationFile.isEmpty())
                Aside = Records(Result.KeyViolationFile);
        }
    } catch (const EDatabaseError&) {
        // The engine's own error is an answer; nothing else may escape.
        if (Last.Salvaged)
            Fail("the salvaged table does not read");
        return 0;
    } catch (const std::exception& E) {
        Fail("an exception other than the engine's error:", QString::fromUtf8(E.what()));
    }
    if (!Last.Salvaged)
        return 0;
    Last.Kept = Result.RowsKept;
    // Rows in the key violation file are not part of this number.
    if (Result.RowsKept != int64_t(Back.size()))
        Fail("kept rows miscounted");

    // Several records may share a marker after damage, so one with equal bytes among them is
    // enough.
    auto HasEqual = [](const std::multimap<QString, QByteArray>& Rows, const QString& Marke, const QByteArray& Values) {
        auto [From, To] = Rows.equal_range(Marke);
        for (auto It = From; It != To; ++It)
            if (It->second == Values)
                return true;
        return false;
    };
    int Missing = 0;
    for (const auto& [Marke, Values] : F.Original) {
        if (HasEqual(Back, Marke, Values) || HasEqual(Aside, Marke, Values))
            continue;
        // A row may be missing or altered only if at least one of its pages was touched; the
        // salvage must return all others byte for byte.
        if (!TouchedRows.count(Marke))
            Fail("a row on untouched pages did not come back:", Marke);
        ++Missing;
    }
    // Counts records with an unknown marker or with bytes that differ from the original. A row
    // with one changed byte therefore counts in Missing, having no equal record, and here as well.
    // An exact second copy of a row does not count.
    int New = 0;
    for (const auto& Rows : {&Back, &Aside})
        for (const auto& [Marke, Values] : *Rows) {
            auto It = F.Original.find(Marke);
            if (It == F.Original.end() || It->second != Values)
                ++New;
        }
    Last.Missing = Missing;
    if (Missing > Last.TouchedRows)
        Fail("more rows missing than lay on touched pages");
    // Damage to one page that holds ten rows, for example, allows at most ten such records; more
    // would mean that rows were made up.
    if (New > Last.TouchedRows)
        Fail("more rows changed or new than lay on touched pages");
    return 0;
}
