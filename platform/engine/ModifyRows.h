#pragma once
// Changing many rows of a table in one pass, for runs over a whole range
// (price changes and the like) that would otherwise edit and post row by row.
#include <QString>
#include <QVariantList>

#include <functional>

class TDataSet;
class TTable;

// Walks the rows of the table's range and filter in its order, from the
// first, hands each to Change with the current values of FieldNames (";"
// between names), and writes the values of every row Change accepts (returns
// true): the rows are read in windows and written in batches of prepared
// statements, all inside the transaction open on the table's database or one
// of the call's own. An error rolls back what the call wrote (its own
// transaction) and is raised. No edit state and no post events: the values
// are stored as given. The fields may be neither calculated nor fields of the
// current order; a row another station holds in edit, or changed or deleted
// since it was read, raises. The table ends on its first row. Returns the
// rows written.
int ModifyRows(TTable& Table, const QString& FieldNames,
               const std::function<bool(TDataSet& Row, QVariantList& Values)>& Change);
