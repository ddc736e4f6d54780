#pragma once
// Cursor switches of the plan logic that are undone on every way out, so a
// shared cursor leaves a routine with its order, range and master link as it
// found them, also when the work in between raised.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QVariantList>

#include <initializer_list>
#include <utility>

inline void TabelleOeffnen(TTable& T)
{
    if (!T.Active())
        T.Open();
}

// A flag set for a stretch of work and put back on every way out.
struct TFlagSetzen {
    bool& Flag;
    bool Vorher;
    explicit TFlagSetzen(bool& F) : Flag(F), Vorher(F) { Flag = true; }
    ~TFlagSetzen() { Flag = Vorher; }
    TFlagSetzen(const TFlagSetzen&) = delete;
    TFlagSetzen& operator=(const TFlagSetzen&) = delete;
};

// A walk over a cursor that its controls and detail cursors need not follow
// row by row: they catch up once, with the row the walk ends on.
class TOhneFolgen {
public:
    explicit TOhneFolgen(TDataSet& D) : DataSet(D) { DataSet.DisableControls(); }
    ~TOhneFolgen()
    {
        try {
            DataSet.EnableControls();
        } catch (...) {
        }
    }
    TOhneFolgen(const TOhneFolgen&) = delete;
    TOhneFolgen& operator=(const TOhneFolgen&) = delete;

private:
    TDataSet& DataSet;
};

inline bool InBearbeitung(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

// Every visible row of a data set that fits goes, through its own delete (so
// the table's delete handlers run); the number of rows deleted.
template <class Bedingung>
int ZeilenLoeschen(TDataSet& T, Bedingung Passt)
{
    int Geloescht = 0;
    T.First();
    while (!T.Eof()) {
        if (Passt()) {
            T.Delete();
            ++Geloescht;
        } else {
            T.Next();
        }
    }
    return Geloescht;
}
// Every visible row.
inline int ZeilenLoeschen(TDataSet& T)
{
    return ZeilenLoeschen(T, [] { return true; });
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

// The order of a cursor for a look-up, put back when it ends.
class TOrdnung {
public:
    TOrdnung(TTable& T, const QString& Index) : Tabelle(T), Alt(T.IndexFieldNames())
    {
        TabelleOeffnen(T);
        if (Alt != Index)
            T.SetIndexFieldNames(Index);
    }
    ~TOrdnung()
    {
        try {
            if (Tabelle.IndexFieldNames() != Alt)
                Tabelle.SetIndexFieldNames(Alt);
        } catch (...) {
        }
    }
    TOrdnung(const TOrdnung&) = delete;
    TOrdnung& operator=(const TOrdnung&) = delete;

private:
    TTable& Tabelle;
    QString Alt;
};

// A catalogue cursor unlinked from its master and in an order of its own;
// order and link go back in every case.
class TLoseSicht {
public:
    explicit TLoseSicht(TTable& T)
        : Tabelle(T), Index(T.IndexFieldNames()), Master(T.MasterSource()), Felder(T.MasterFields())
    {
        Tabelle.SetMasterSource(nullptr);
    }
    ~TLoseSicht()
    {
        try {
            Tabelle.SetIndexFieldNames(Index);
            Tabelle.SetMasterFields(Felder);
            Tabelle.SetMasterSource(Master);
        } catch (...) {
        }
    }

private:
    TTable& Tabelle;
    QString Index;
    TDataSource* Master;
    QString Felder;
};

// Appends one row with the values by field name and posts it; a failure
// cancels the row and raises.
inline void ZeileAnfuegen(TTable& T, std::initializer_list<std::pair<const char*, QVariant>> Werte)
{
    T.Append();
    try {
        for (const auto& [Feld, Wert] : Werte)
            T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
    } catch (...) {
        T.Cancel();
        throw;
    }
}

// A cursor the run opens for its own use is closed again at the end; one
// that was open stays open.
class TOffen {
public:
    explicit TOffen(TTable& T) : Tabelle(T), War(T.Active()) { TabelleOeffnen(T); }
    ~TOffen()
    {
        try {
            if (!War)
                Tabelle.Close();
        } catch (...) {
        }
    }
    TOffen(const TOffen&) = delete;
    TOffen& operator=(const TOffen&) = delete;

private:
    TTable& Tabelle;
    bool War;
};

// The jumbo-line cursor as it was: database, table, order, master link and
// whether it was open. The run may point it at the assistant's work copy.
class TZeilenZustand {
public:
    explicit TZeilenZustand(TTable& T)
        : Tabelle(T), Datenbank(T.DatabaseName()), Name(T.TableName()), Index(T.IndexFieldNames()),
          Master(T.MasterSource()), Felder(T.MasterFields()), Aktiv(T.Active())
    {
    }
    ~TZeilenZustand()
    {
        try {
            if (Tabelle.Active())
                Tabelle.CancelRange();
        } catch (...) {
        }
        try {
            Tabelle.Close();
            Tabelle.SetDatabaseName(Datenbank);
            Tabelle.SetTableName(Name);
            Tabelle.SetIndexFieldNames(Index);
            Tabelle.SetMasterFields(Felder);
            Tabelle.SetMasterSource(Master);
            if (Aktiv)
                Tabelle.Open();
        } catch (...) {
        }
    }
    TZeilenZustand(const TZeilenZustand&) = delete;
    TZeilenZustand& operator=(const TZeilenZustand&) = delete;

private:
    TTable& Tabelle;
    QString Datenbank, Name, Index;
    TDataSource* Master;
    QString Felder;
    bool Aktiv;
};
