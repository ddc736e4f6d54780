/*
 * Moves a voucher's rows between two key ranges of the same table, the live one and the one set
 * aside, using a separate table object for each side. Beiseitelegen comes first; afterwards either
 * Zuruecklegen restores the set and removes it, or Verwerfen removes it unused. Whether a set
 * exists is decided by its marking row alone, which Abgelegt looks up. Each of the three writing
 * methods does its changes in one transaction scope and commits at the end.
 */
#include "plan/FestzuschussAblage.h"

#include "plan/PlanGrenze.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <QStringList>

const QString TFestzuschussAblage::Marke = QStringLiteral("#");

namespace {
const QString Tabelle = QStringLiteral("GZSRVPOS.DB");
// The values given to SetRange and FindKey follow this field order, so changing it changes what
// every range here covers.
const QString Index = QStringLiteral("Referenz;PlanungNr;RVNummer");
const QString KlasseFeld = QStringLiteral("RVNummer");

void Oeffnen(TTable& T)
{
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(Index);
    T.Open();
}

bool Schluesselfeld(const QString& Name)
{
    return Name.compare(QLatin1String("Referenz"), Qt::CaseInsensitive) == 0 ||
           Name.compare(QLatin1String("PlanungNr"), Qt::CaseInsensitive) == 0;
}

// Every field but reference and level, as they are to be written under the
// other key.
void Uebertragen(const TTable& Von, TTable& Nach, int Referenz, int Stufe)
{
    // Fields are matched by name, so one the source lacks is left alone, and calculated or lookup
    // fields are not written. The class is copied along, since just the two other key fields are
    // skipped.
    for (int i = 0; i < Nach.FieldCount(); ++i) {
        TField& F = Nach.Fields(i);
        if (F.FieldKind() != fkData)
            continue;
        if (Schluesselfeld(F.FieldName()))
            continue;
        if (const TField* Q = Von.FindField(F.FieldName()))
            F.SetValue(Q->Value());
    }
    Nach.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
    Nach.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Stufe);
}

void BereichLeeren(TTable& T, int Referenz, int Stufe)
{
    T.SetRange({Referenz, Stufe}, {Referenz, Stufe});
    // Each deletion shortens the range, so the loop starts again at its first row until none is
    // left, rather than stepping on with Next.
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
    T.CancelRange();
}

void BereichLeeren(TTable& T, int Referenz)
{
    // Giving the first key field alone covers every PlanungNr beneath it. For a negated reference
    // that takes the set of whichever copy made it, marking row included.
    T.SetRange({Referenz}, {Referenz});
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
    T.CancelRange();
}

TDatabase* Datenbank(TTable& T)
{
    return T.DatabaseObject();
}
}  // namespace

TFestzuschussAblage::TFestzuschussAblage(int Referenz_) : Referenz(Referenz_) {}

void TFestzuschussAblage::Beiseitelegen(int Kopie)
{
    // The set aside is the stored plan's own: only its keeper writes it.
    const TPlanGrenzeFrei Frei;
    if (Referenz <= 0 || Kopie <= 0)
        return;
    TTable Live, Ablage;
    Oeffnen(Live);
    Oeffnen(Ablage);
    TDatabase* Db = Datenbank(Ablage);
    if (!Db)
        return;
    TTransactionScope Scope(*Db);
    // Clearing by reference alone keeps at most one set per voucher, even if the earlier one
    // belonged to another copy.
    BereichLeeren(Ablage, -Referenz);
    // The marking row is written before the loop and independently of it, so it exists even when
    // no live row is found.
    Ablage.Append();
    Ablage.FieldByName(QStringLiteral("Referenz")).SetAsInteger(-Referenz);
    Ablage.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Kopie);
    Ablage.FieldByName(KlasseFeld).SetAsString(Marke);
    Ablage.Post();
    // This range holds positive references at level 0, so the rows appended through Ablage under
    // the negated one cannot turn up in the loop.
    Live.SetRange({Referenz, 0}, {Referenz, 0});
    for (Live.First(); !Live.Eof(); Live.Next()) {
        Ablage.Append();
        Uebertragen(Live, Ablage, -Referenz, Kopie);
        Ablage.Post();
    }
    Scope.Commit();
}

bool TFestzuschussAblage::Zuruecklegen(int Kopie)
{
    const TPlanGrenzeFrei Frei;
    // Tested before anything is cleared: without a set the live rows would be emptied with nothing
    // to replace them. It also turns away references and copies of 0 or less.
    if (!Abgelegt(Kopie))
        return false;
    TTable Live, Ablage;
    Oeffnen(Live);
    Oeffnen(Ablage);
    TDatabase* Db = Datenbank(Live);
    if (!Db)
        return false;
    TTransactionScope Scope(*Db);
    BereichLeeren(Live, Referenz, 0);
    Ablage.SetRange({-Referenz, Kopie}, {-Referenz, Kopie});
    for (Ablage.First(); !Ablage.Eof(); Ablage.Next()) {
        // The marking row belongs to the set, not to the plan, and must not become a live
        // allowance row.
        if (Ablage.FieldByName(KlasseFeld).AsString() == Marke)
            continue;
        Live.Append();
        Uebertragen(Ablage, Live, Referenz, 0);
        Live.Post();
    }
    Ablage.CancelRange();
    // The set goes before the same commit that brings the live rows back, so it is not used up
    // separately from the restore.
    BereichLeeren(Ablage, -Referenz);
    Scope.Commit();
    return true;
}

void TFestzuschussAblage::Verwerfen()
{
    const TPlanGrenzeFrei Frei;
    if (Referenz <= 0)
        return;
    TTable Ablage;
    Oeffnen(Ablage);
    TDatabase* Db = Datenbank(Ablage);
    if (!Db)
        return;
    TTransactionScope Scope(*Db);
    BereichLeeren(Ablage, -Referenz);
    Scope.Commit();
}

bool TFestzuschussAblage::Abgelegt(int Kopie) const
{
    if (Referenz <= 0 || Kopie <= 0)
        return false;
    TTable Ablage;
    Oeffnen(Ablage);
    // The full key of the marking row is looked up, so a set made for another copy does not count.
    return Ablage.FindKey({-Referenz, Kopie, Marke});
}
