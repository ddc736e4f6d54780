#pragma once
// A row held in edit by a second process, the way another station holds it:
// the engine's record lock lies between processes, so a cursor of the test's
// own process would not block the window under test.
//
//   HeldRow Station;
//   ASSERT_TRUE(Station.Hold(Folder, "RECALL.DB", "Counter", {7})) << Station.Error();
//   ... the window's write fails with the engine's "locked" error ...
//   Station.Release();
#include "tests/support/ChildProcess.h"

#include <QString>
#include <QVariantList>

class TSession;

class HeldRow {
public:
    // Opens Table in Folder in a second process, finds the first row whose
    // Fields ("Typ;Nummer") hold Values and puts it in edit. The passwords of
    // Session (when given) open protected tables. False, with Error set, when
    // the row could not be held.
    bool Hold(const QString& Folder, const QString& Table, const QString& Fields, const QVariantList& Values,
              const TSession* Session = nullptr);
    // Cancels the edit; the row is free again when this returns.
    void Release();
    QString Error() const { return Fehler; }
    // The folder a database alias of the session is bound to.
    static QString FolderOf(const QString& Alias, const TSession* Session = nullptr);

private:
    ChildProcess Child;
    bool Gehalten = false;
    QString Fehler;
};
