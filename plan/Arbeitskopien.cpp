#include "plan/Arbeitskopien.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <vector>

namespace Arbeitskopien {

namespace {

const QString Tabelle = QStringLiteral("GZSKOPIE.DB");

// The marks this process holds. The engine's row locks of one process do not
// exclude each other, so a second cursor of this process could take the row
// of a live mark; this set keeps it off.
QSet<int>& Gehalten()
{
    static QSet<int> Menge;
    return Menge;
}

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

void Loslassen(TTable& T)
{
    try {
        if (T.Active() && (T.State() == dsEdit || T.State() == dsInsert))
            T.Cancel();
    } catch (const std::exception&) {
    }
}

}  // namespace

struct THalt::TDaten {
    TTable T;
};

THalt::THalt(int Kopie) : Nummer(Kopie), D(std::make_unique<TDaten>()) {}

THalt::~THalt()
{
    Loslassen(D->T);
    try {
        D->T.Close();
    } catch (const std::exception&) {
    }
    Gehalten().remove(Nummer);
}

std::unique_ptr<THalt> Merken(int Kopie, int Buchung)
{
    std::unique_ptr<THalt> Halt(new THalt(Kopie));
    TTable& T = Halt->D->T;
    if (!Oeffnen(T, true))
        return nullptr;
    Gehalten().insert(Kopie);
    try {
        {
            TTransactionScope Scope(*Datenbank());
            // The number was just reserved: a mark under it is a dead
            // session's whose booking is gone.
            if (T.FindKey({Kopie}))
                T.Delete();
            T.Append();
            T.FieldByName(QStringLiteral("Kopie")).SetAsInteger(Kopie);
            T.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
            T.FieldByName(QStringLiteral("Station")).SetAsString(StationName());
            T.Post();
            Scope.Commit();
        }
        if (!T.FindKey({Kopie}))
            return nullptr;
        T.Edit();
    } catch (...) {
        Loslassen(T);
        Gehalten().remove(Kopie);
        throw;
    }
    return Halt;
}

void Vergessen(std::unique_ptr<THalt>& Halt)
{
    if (!Halt)
        return;
    TTable& T = Halt->D->T;
    Loslassen(T);
    try {
        if (T.Active() && T.FindKey({Halt->Kopie()}))
            T.Delete();
    } catch (const std::exception&) {
    }
    Halt.reset();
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

void VerlasseneAbarbeiten(const std::function<bool(const TMarke&)>& Entfernen)
{
    TTable T;
    std::vector<TMarke> Marken;
    try {
        if (!Oeffnen(T, false))
            return;
        for (T.First(); !T.Eof(); T.Next())
            Marken.push_back({T.FieldByName(QStringLiteral("Kopie")).AsInteger(),
                              T.FieldByName(QStringLiteral("Buchung")).AsInteger(),
                              T.FieldByName(QStringLiteral("Station")).AsString()});
    } catch (const std::exception&) {
        return;
    }
    for (const TMarke& M : Marken) {
        if (Gehalten().contains(M.Kopie))
            continue;
        try {
            // A live session holds its mark's row: the edit is refused.
            if (!T.FindKey({M.Kopie}))
                continue;
            T.Edit();
        } catch (const std::exception&) {
            Loslassen(T);
            continue;
        }
        Gehalten().insert(M.Kopie);
        bool Weg = false;
        try {
            Weg = Entfernen(M);
        } catch (const std::exception&) {
            Weg = false;
        }
        Loslassen(T);
        try {
            if (Weg && T.FindKey({M.Kopie}))
                T.Delete();
        } catch (const std::exception&) {
        }
        Gehalten().remove(M.Kopie);
    }
}

}  // namespace Arbeitskopien
