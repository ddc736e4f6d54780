#pragma once
// The editing dialogs' status label: where the cursor stands and what the
// data set is doing, in the words the users know.
#include "platform/engine/TDataSet.h"

#include <QString>
#include <QStringList>

// One name per data-set state, in the states' order.
const QStringList& DataSetStateNames();

struct TStatusLabel {
    QString Text;
    bool HasRecord = false;   // a current record with a number: printing makes sense
};

// "[" record number ":" record count "] " and the state name, or the state
// name alone without a current record number.
TStatusLabel DataSetStatusLabel(const TDataSet& DataSet);
