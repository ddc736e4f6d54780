#pragma once
// One check that every row write through the engine passes before it reaches
// the table file: an insert, an update and a delete of a table cursor, and
// each row ModifyRows writes. The program sets it where one of its parts must
// keep a set of rows untouched while it works on a copy of them (the plan
// screen's working copy); the check raises to refuse the write, and nothing
// of the row is written then. None is set at the start.
#include <QString>
#include <QVariant>

#include <functional>

class TTable;

enum class TRowWriteKind { Insert, Update, Delete };

struct TRowWrite {
    const TTable& Table;
    TRowWriteKind Kind;
    // A field's value by name: as the row will be stored (insert, update),
    // as it is stored (delete), or with Old as it was before an update. An
    // unknown field gives an invalid value.
    std::function<QVariant(const QString& Field, bool Old)> Value;
};

using TRowWriteCheck = std::function<void(const TRowWrite& Write)>;

// Sets the check; returns the one set before, which the caller puts back.
TRowWriteCheck SetRowWriteCheck(TRowWriteCheck Check);
// Runs the check, when one is set (the engine calls it).
void CheckRowWrite(const TRowWrite& Write);

// What a check does with a write it must refuse: the tests raise, so that a
// path writing where it must not fails its test; the program writes it to
// the log and lets it pass, since a refusal in the middle of an unknown path
// (a save, a discard, a print) could stop the user's work half done.
bool RowWriteChecksRaise();
void SetRowWriteChecksRaise(bool Raise);

// The function that wrote, from the call stack: the first frame outside the
// data engine and the check ("unbekannt" where the names are not exported).
QString RowWriteCaller();
