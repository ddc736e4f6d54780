#pragma once
// A data folder made from the schema, the host's lock table held open shared
// on its "Daruze" as a running station holds it, and the repair window on a
// database of its own for that folder, as the host hands it over, with its
// program end and support password answered by the test.
#include "core/TSettings.h"
#include "lib/jximports/controls/JXLabel.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "repair/TdlgPdxRepair.h"
#include "tests/support/TempTree.h"

#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>

#include <memory>

class RepairTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void OpenDialog();
    // Moves the named tables into the selection list, in that order.
    void Pick(const QStringList& Tables);
    QStringList Entries(const class QListWidget* List) const;
    // Appends Count rows to ARTIKEL.DB of the folder (list 0, numbers 1..Count).
    void FillArticles(const QString& Folder, int Count);
    // Every row of a table, fields joined by "|", in the primary order.
    QStringList Rows(const QString& TableName);
    // Every status line the window showed, in order.
    QStringList StatusLines;

    TSettings SavedSettings;
    TSession Session;
    TDatabase Db{&Session};      // the host's "Daruze"
    TDatabase Repair{&Session};  // the one the host gives the window
    TTable tblZugriff{&Session};
    std::unique_ptr<TdlgPdxRepair> Dlg;
    int ProgramEnds = 0;
    int SupportAsked = 0;
    bool SupportAnswer = true;
};
