#include "plan/Arbeitskopien.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

namespace Arbeitskopien {

namespace {

const QString Tabelle = QStringLiteral("GZSKOPIE.DB");

TDatabase* Datenbank()
{
    return TSession::Default().FindDatabase(QStringLiteral("Daruze"));
}

// The table of the data folder; a data folder from before it existed gets it
// here, as the first working copy needs it. False without the table.
bool Oeffnen(TTable& T, bool Anlegen)
{
    TDatabase* Db = Datenbank();
    if (!Db)
        return false;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(Tabelle);
    if (!Db->TableExists(Tabelle)) {
        if (!Anlegen)
            return false;
        SetTableStructure(T);
        T.CreateTable();
    }
    T.SetIndexFieldNames(QStringLiteral("Kopie"));
    T.Open();
    return true;
}

void EigeneLoeschen(TTable& T)
{
    const QString Eigene = StationName();
    for (T.First(); !T.Eof();) {
        if (T.FieldByName(QStringLiteral("Station")).AsString() == Eigene)
            T.Delete();
        else
            T.Next();
    }
}

}  // namespace

void Merken(int Kopie, int Buchung)
{
    TTable T;
    if (!Oeffnen(T, true))
        return;
    TTransactionScope Scope(*Datenbank());
    EigeneLoeschen(T);
    if (T.FindKey({Kopie}))
        T.Delete();
    T.Append();
    T.FieldByName(QStringLiteral("Kopie")).SetAsInteger(Kopie);
    T.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
    T.FieldByName(QStringLiteral("Station")).SetAsString(StationName());
    T.Post();
    Scope.Commit();
}

void Vergessen()
{
    try {
        TTable T;
        if (!Oeffnen(T, false))
            return;
        TTransactionScope Scope(*Datenbank());
        EigeneLoeschen(T);
        Scope.Commit();
    } catch (const std::exception&) {
    }
}

QSet<int> Alle()
{
    QSet<int> Kopien;
    try {
        TTable T;
        if (!Oeffnen(T, false))
            return Kopien;
        for (T.First(); !T.Eof(); T.Next())
            Kopien << T.FieldByName(QStringLiteral("Kopie")).AsInteger();
    } catch (const std::exception&) {
    }
    return Kopien;
}

}  // namespace Arbeitskopien
