#pragma once
// The schema of the data folder: one definition per table, the lookup of a
// table's definition by its name, and the list of tables the repair offers.
#include "platform/engine/TFieldDefs.h"
#include <QString>
#include <QStringList>
#include <span>

// Every definition names this database; the repair points it at a laboratory
// folder before it asks for a laboratory's table.
inline constexpr const char* SchemaDatabaseName = "Daruze";

enum class SchemaDomain {
    PlanningCatalogue,
    BookingsAndPlans,
    VouchersAndOrders,
    ArticlesAndPrices,
    AddressesAndPatients,
    ParametersUsersAndMail,
    TurnoverStatistics,
    CostAccounting,
    CapacityCashReceivablesMetal,
};

struct FieldDefinition {
    const char* Name;  // UTF-8, letter for letter ("Kostenträger", "111")
    TFieldType DataType;
    int Size;
};

struct IndexDefinition {
    const char* Name;    // empty for the primary index
    const char* Fields;  // joined by ";"
    TIndexOptions Options;
};

struct TableDefinition {
    const char* Name;  // upper case with ".DB"
    SchemaDomain Domain;
    // Also matches any name that contains it, so the language copies
    // "L1GZSTEXTE.DB" ... share the layout of "GZSTEXTE.DB".
    bool MatchesContained;
    std::span<const FieldDefinition> Fields;
    std::span<const IndexDefinition> Indexes;
};

// All 196 definitions, in the fixed order the lookup tests them.
std::span<const TableDefinition> TableDefinitions();

// The 195 names the repair offers, in its order, without the language copies
// of GZSTEXTE.DB; FillTableNameList adds those.
std::span<const char* const> ListedTableNames();

// The definition for a table name in any case, or nullptr.
const TableDefinition* FindTableDefinition(const QString& TableName);

// Gives a table object its target layout: the database name, then the field
// and index definitions, each list cleared first. A name without a definition
// changes nothing, so an object that carried no fields still has none, which
// the repair takes as "no definition". Returns whether a definition applied.
bool FillTableStructure(const QString& TableName, QString& DatabaseName, TFieldDefs& FieldDefs,
                        TIndexDefs& IndexDefs);

// The tables the repair offers, in its order: every defined table except
// GZSPLANREFPOS.DB, and right after GZSTEXTE.DB one "L<k>GZSTEXTE.DB" for each
// patient-information language after the first when there are 1 to 10 of them.
void FillTableNameList(QStringList& List, const QStringList& PatientLanguages);
// The same with the process-wide patient-information languages of the settings.
void FillTableNameList(QStringList& List);

class TTable;

// Gives a table object (closed) the layout of the table it names: database
// "Daruze", our table kind, fields and indexes. A name without a definition
// leaves the object as it was.
void SetTableStructure(TTable& Table);

class TDatabase;

// Creates, from its definition, every defined table the database's folder
// lacks (the language copies of GZSTEXTE.DB are not defined tables of their
// own); tables that exist are left as they are, whatever they hold. Returns
// the names created, in the order of the definitions. The new files are
// flushed to the disk together at the end, not each on its own: a crash
// before then may leave some of them empty or cut.
QStringList CreateMissingTables(TDatabase& Database);

// True when the folder holds no file named like a defined table: a data
// folder created from nothing, which starts at the current statutory state.
bool HoldsNoDefinedTable(const QString& Folder);
// Records in the folder's _Version.ini [ASSISTENT] that the statutory changes
// apply (Gesetz0412, Gesetz0502 = 1), keeping keys that are already there.
void MarkStatutoryChangesApplied(const QString& Folder);
