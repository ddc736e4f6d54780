/*
 * Stops row writes that would change the stored plan while the session shows another booking.
 * PlanGrenzeEinrichten hands PlanGrenzePruefen to the engine; the check gets the stored numbers
 * from OffenerGespeicherterPlan and a reason text from PlanGrenzeVerletzt. An empty reason lets
 * the write pass, any other text ends in an exception or a log line. TPlanGrenzeFrei objects share
 * one counter with the check and switch it off while they live.
 */
#include "plan/PlanGrenze.h"

#include "core/TfrmMain.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/RowWriteCheck.h"
#include "platform/engine/TTable.h"

#include <QtGlobal>

namespace {
// Counts the live TPlanGrenzeFrei objects. It is no plain flag because releases may nest: two
// scopes take it through 1, 2, 1, 0, and the check wakes only at 0.
int Freigaben = 0;

// A table with its own name for the booking number field, as the spelling differs from table to
// table.
struct TGrenzTabelle {
    const char* Tabelle;
    const char* Schluessel;
};

// Every table whose rows hang on the booking number (the working copy's
// tables, BUCHUNG.DB itself and those the costing rebuilds).
const TGrenzTabelle BuchungsTabellen[] = {
    {"BUCHUNG.DB", "Buchungs-Nr"},   {"GZSPlanung.db", "Buchung"}, {"GZSPlanWahl.db", "Buchung"},
    {"ZaGZSPlanWahl.db", "Buchung"}, {"GZSMaterial.db", "BuchungsNr"}, {"PHOTOS.DB", "Buchungs-Nr"},
    {"GZSKreuz.DB", "Buchung"},      {"GZSBILDER.DB", "Buchung"},  {"GZSPZEILEN.DB", "BuchungNr"},
    {"BUCHZUS.DB", "Buchungs-Nr"},   {"GZSLegende.db", "Buchung"}, {"GZSBZEILEN.DB", "RefNummer"},
    {"GZSZAZEILEN.DB", "RefNummer"},
};

bool Gleich(const QString& A, const char* B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

QString Art(const TRowWrite& W)
{
    switch (W.Kind) {
    case TRowWriteKind::Insert: return QStringLiteral("Einfügen");
    case TRowWriteKind::Update: return QStringLiteral("Ändern");
    case TRowWriteKind::Delete: return QStringLiteral("Löschen");
    }
    return {};
}

// A key value of the row as written, or as it was before an update (a row
// moved away from the stored plan changes it as well).
bool Unter(const TRowWrite& W, const char* Feld, int Wert)
{
    const QString Name = QLatin1String(Feld);
    const QVariant Neu = W.Value(Name, false);
    // Text that is no number converts to 0 and cannot match, since the callers pass nonzero
    // numbers only.
    if (!Neu.isNull() && Neu.isValid() && Neu.toInt() == Wert)
        return true;
    // Only an update has an earlier value of its own. If the stored booking is 12 and a row moves
    // from 12 to 40, the test above misses it and the old value catches it.
    if (W.Kind != TRowWriteKind::Update)
        return false;
    const QVariant Alt = W.Value(Name, true);
    return !Alt.isNull() && Alt.isValid() && Alt.toInt() == Wert;
}

// Null and invalid both become the empty text, so a field going from null to "" does not count as
// changed.
QString Text(const QVariant& V)
{
    return V.isNull() || !V.isValid() ? QString() : V.toString();
}

// The voucher fields an update changes, but the bookkeeping's own.
QStringList BelegAenderungen(const TRowWrite& W)
{
    QStringList Felder;
    for (int I = 0; I < W.Table.FieldCount(); ++I) {
        const TField& F = W.Table.Fields(I);
        // Fields that are not fkData are calculated or looked up, not stored in the row, so a
        // difference there is no write.
        if (F.FieldKind() != fkData || Gleich(F.FieldName(), "ZS_Referenz") || Gleich(F.FieldName(), "NichtGespeichert"))
            continue;
        if (Text(W.Value(F.FieldName(), false)) != Text(W.Value(F.FieldName(), true)))
            Felder << F.FieldName();
    }
    return Felder;
}

}  // namespace

QString PlanGrenzeVerletzt(const TRowWrite& W, const TGespeicherterPlan& P)
{
    const QString Tabelle = W.Table.TableName();
    // The first match gives the reason. A stored number of 0 skips its group of tests, so an empty
    // plan refuses nothing.
    if (P.Buchung > 0)
        for (const TGrenzTabelle& T : BuchungsTabellen)
            if (Gleich(Tabelle, T.Tabelle) && Unter(W, T.Schluessel, P.Buchung))
                return QStringLiteral("%1 unter der Buchung %2").arg(Tabelle).arg(P.Buchung);
    if (P.Referenz <= 0)
        return {};
    // With reference 512 this catches rows under -512; fixed-allowance rows under 512 itself pass.
    if (Gleich(Tabelle, "GZSRVPOS.DB") && Unter(W, "Referenz", -P.Referenz))
        return QStringLiteral("%1 unter der beiseitegelegten Referenz %2").arg(Tabelle).arg(-P.Referenz);
    if (Gleich(Tabelle, "TERMINE.DB") && Unter(W, "Referenz", P.Referenz))
        return QStringLiteral("%1 unter dem Beleg %2").arg(Tabelle).arg(P.Referenz);
    if (Gleich(Tabelle, "BELEG.DB") && Unter(W, "Referenz", P.Referenz)) {
        if (W.Kind != TRowWriteKind::Update)
            return QStringLiteral("%1, Beleg %2").arg(Tabelle).arg(P.Referenz);
        // An update that touches only the two exempt fields gives an empty list and falls through
        // to the empty reason.
        if (const QStringList Felder = BelegAenderungen(W); !Felder.isEmpty())
            return QStringLiteral("%1, Beleg %2, Felder %3").arg(Tabelle).arg(P.Referenz).arg(Felder.join(QStringLiteral(", ")));
    }
    return {};
}

// Outside the anonymous namespace, so that the caller named by the refusal
// is found past this frame.
void PlanGrenzePruefen(const TRowWrite& W)
{
    if (Freigaben > 0 || !PlanSitzung || W.Table.DatabaseName().compare(QLatin1String("Daruze"), Qt::CaseInsensitive) != 0)
        return;
    const QString Grund = PlanGrenzeVerletzt(W, OffenerGespeicherterPlan());
    if (Grund.isEmpty())
        return;
    // The four texts go in through one arg call, which fills the places in a single pass; a "%1"
    // inside a table name is not replaced again.
    const QString Meldung = QStringLiteral("Schreiben neben der Arbeitskopie der Planung (%1): %2 über %3 aus %4")
                                .arg(Art(W), Grund,
                                     W.Table.Name.isEmpty() ? QStringLiteral("eine Tabelle ohne Namen") : W.Table.Name,
                                     RowWriteCaller());
    // Throwing leaves through the engine's write; after the log line below, the function returns
    // and the write goes on.
    if (RowWriteChecksRaise())
        throw EPlanGrenze(Meldung);
    qCritical("%s", qUtf8Printable(Meldung));
}

TGespeicherterPlan OffenerGespeicherterPlan()
{
    if (!PlanSitzung || !frmMain || !frmMain->BelegVorhanden)
        return {};
    const TTable& Buchung = PlanSitzung->tblBuchung;
    const int Gezeigt = PlanSitzung->GezeigteBuchung();
    // With 12 here and 40 shown, writes under 12 are guarded and those under 40 are free.
    const int Gespeichert = frmMain->AlteBuchung;
    // A typical work and a plan whose copy failed are edited in place.
    if (Gezeigt <= 0 || Gespeichert <= 0 || Gespeichert == Gezeigt)
        return {};
    // A missing field or a null gives reference 0: the booking tables stay guarded, while voucher,
    // appointments and allowances are not tested.
    const TField* Referenz = Buchung.FindField(QStringLiteral("BelegReferenz"));
    return {Gespeichert, Referenz && !Referenz->IsNull() ? Referenz->AsInteger() : 0};
}

void PlanGrenzeEinrichten()
{
    static bool Eingerichtet = false;
    if (Eingerichtet)
        return;
    Eingerichtet = true;
    SetRowWriteCheck(PlanGrenzePruefen);
}

TPlanGrenzeFrei::TPlanGrenzeFrei()
{
    ++Freigaben;
}

// Runs on an exception too, so a save that fails halfway does not leave the check switched off.
TPlanGrenzeFrei::~TPlanGrenzeFrei()
{
    --Freigaben;
}
