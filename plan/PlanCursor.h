#pragma once
// Cursor switches of the plan logic that are undone on every way out, so a
// shared cursor leaves a routine with its order, range and master link as it
// found them, also when the work in between raised.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QVariantList>

inline void TabelleOeffnen(TTable& T)
{
    if (!T.Active())
        T.Open();
}

inline bool InBearbeitung(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

// The level that holds the findings (the second parameter table's
// BefundVorgabe, 0 or 100); 0 while the host has no parameters.
int BefundEbene();

// A cursor in an order of its own, limited to one key; order and range go
// back when it ends.
class TSuchBereich {
public:
    TSuchBereich(TTable& T, const QString& Index, const QVariantList& Schluessel);
    ~TSuchBereich();
    TSuchBereich(const TSuchBereich&) = delete;
    TSuchBereich& operator=(const TSuchBereich&) = delete;

private:
    TTable& Tabelle;
    QString AlterIndex;
};

// A detail cursor limited to a key range of its own: a linked detail refuses
// a range, so its master link is taken off for the time and put back, with
// the range gone, when it ends.
class TLoserBereich {
public:
    TLoserBereich(TTable& T, const QVariantList& Von, const QVariantList& Bis);
    ~TLoserBereich();
    TLoserBereich(const TLoserBereich&) = delete;
    TLoserBereich& operator=(const TLoserBereich&) = delete;

private:
    TTable& Tabelle;
    TDataSource* Master;
    QString Felder;
};
