/*
 * Finds the customer text for a plan's documents and wraps it into a report formula. DruckKunde
 * tries the booking's voucher first and then falls back by edition, to the practice's own address
 * or to the partner's name. Each helper returns an empty text when its source has nothing, and
 * that is what moves the search on. Stored tables are opened separately, so the session's cursors
 * stay put.
 */
#include "documents/DruckKunde.h"
#include "documents/DruckTabelle.h"

#include "core/ExecutableName.h"
#include "core/TfrmMain.h"
#include "plan/PlanSitzung.h"
#include "platform/reports/Formula.h"

#include <memory>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

QString Text(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsString().trimmed();
}

QString Kunde(const TDataSet& Beleg)
{
    // Without a customer number the name is ignored, as it may be a placeholder. The outer trim
    // drops the gap when just the number is filled.
    return Text(Beleg, "Kunde").isEmpty() ? QString() : (Text(Beleg, "Kunde") + S("  ") + Text(Beleg, "Name")).trimmed();
}

// The voucher the documents read: the booking's, not split; as the screen
// holds it when it is the voucher shown (its changes wait for the save).
QString BelegKunde(const TTable& Buchung)
{
    const int Referenz = Buchung.FieldByName(S("BelegReferenz")).AsInteger();
    // The row on screen counts only if it has the booking's reference and split 0; otherwise the
    // stored voucher is looked up by the same two values.
    if (frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() &&
        frmMain->tblBelege.FieldByName(S("Referenz")).AsInteger() == Referenz &&
        frmMain->tblBelege.FieldByName(S("BelegSplit")).AsInteger() == 0)
        return Kunde(frmMain->tblBelege);
    auto Beleg = DruckTabelle("BELEG.DB", "Referenz;BelegSplit");
    return Beleg->FindKey({Referenz, 0}) ? Kunde(*Beleg) : QString();
}

QString Partner(const TTable& Buchung)
{
    auto A = DruckTabelle("ADRESSEN.DB", "Typ;Nummer");
    return A->FindKey({19, Buchung.FieldByName(S("LaborNr")).AsString()}) ? Text(*A, "Name") : QString();
}

QString EigenePraxis()
{
    if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
        return QString();
    const QString Anschrift = Text(frmMain->tblParam, "AnschriftText");
    return Anschrift.isEmpty() ? Text(frmMain->tblParam, "AbsenderZeile") : Anschrift;
}

}  // namespace

QString DruckKunde(TPlanSitzung& Sitzung)
{
    const TTable& Buchung = Sitzung.tblBuchung;
    const bool MitBuchung = Buchung.Active() && !Buchung.IsEmpty();
    if (MitBuchung) {
        const QString Kunde = BelegKunde(Buchung);
        if (!Kunde.isEmpty())
            return Kunde;
    }
    if (IsPracticeEdition())
        return EigenePraxis();
    return MitBuchung ? Partner(Buchung) : QString();
}

QString KundeFormel(TPlanSitzung& Sitzung)
{
    const QChar CR(13);
    // The quoting keeps a quotation mark within the name from ending the formula's string early.
    return S("StringVar KundeText;") + CR + S("KundeText:= \"") + QuoteFormulaString(DruckKunde(Sitzung)) + S("\";") +
           CR;
}
