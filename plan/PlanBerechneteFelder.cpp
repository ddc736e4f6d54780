// Calculated fields of the plan page: the jumbo names of the plan grids and
// of the code translation, and the key filter of the tooth-cross cells.
#include "plan/PlanSitzung.h"

namespace {
const QString NichtGefunden = QStringLiteral("] - nicht gefunden !");

// The jumbo's name from the plan screen's jumbo look-up, or the text for a
// jumbo the catalogue no longer holds, named with its symbol in the jaw grids.
void JumboNameSetzen(TDataSet& DataSet, TTable& Jumbos, bool MitPlanung)
{
    TField* Ziel = DataSet.FindField(QStringLiteral("JumboBezeichnung"));
    if (!Ziel)
        return;
    const TField& Jumbo = DataSet.FieldByName(QStringLiteral("Jumbo"));
    const QVariant Name =
        Jumbos.Active() ? Jumbos.Lookup(QStringLiteral("Counter"), Jumbo.Value(), QStringLiteral("Bezeichnung"))
                        : QVariant();
    if (!Name.isNull()) {
        Ziel->SetAsString(Name.toString());
        return;
    }
    QString Text = QStringLiteral("[");
    if (MitPlanung)
        Text += DataSet.FieldByName(QStringLiteral("Planung")).AsString() + QLatin1Char(':');
    Ziel->SetAsString(Text + Jumbo.AsString() + NichtGefunden);
}
}  // namespace

void TPlanSitzung::tblPlanungCalcFields(TDataSet& DataSet)
{
    JumboNameSetzen(DataSet, tblTmpJumbo, false);
}

void TPlanSitzung::tblPlanungOKCalcFields(TDataSet& DataSet)
{
    JumboNameSetzen(DataSet, tblTmpJumbo, true);
}

void TPlanSitzung::tblPlanungUKCalcFields(TDataSet& DataSet)
{
    JumboNameSetzen(DataSet, tblTmpJumbo, true);
}

void TPlanSitzung::dsPlanungDataChange()
{
    for (TTable* T : {&tblPlanungOK, &tblPlanungUK})
        if (T->Active())
            T->Refresh();
}

void TPlanSitzung::tblTranslateCalcFields(TDataSet& DataSet)
{
    if (!tblJumbo.Active())
        return;
    TField* Ziel = DataSet.FindField(QStringLiteral("Bezeichnung"));
    if (!Ziel)
        return;
    const QString Order = tblJumbo.IndexFieldNames();
    TDataSource* Master = tblJumbo.MasterSource();
    const QString Felder = tblJumbo.MasterFields();
    QVariant Name;
    try {
        tblJumbo.SetMasterSource(nullptr);
        tblJumbo.SetIndexFieldNames(QStringLiteral("Counter"));
        if (tblJumbo.FindKey({DataSet.FieldByName(QStringLiteral("JumboCounterRef")).Value()}))
            Name = tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).Value();
    } catch (...) {
        tblJumbo.SetIndexFieldNames(Order);
        tblJumbo.SetMasterSource(Master ? Master : &dsjumSym);
        tblJumbo.SetMasterFields(Felder.isEmpty() ? QStringLiteral("Counter") : Felder);
        throw;
    }
    tblJumbo.SetIndexFieldNames(Order);
    tblJumbo.SetMasterSource(Master ? Master : &dsjumSym);
    tblJumbo.SetMasterFields(Felder.isEmpty() ? QStringLiteral("Counter") : Felder);
    Ziel->SetAsString(Name.isNull() ? QStringLiteral("Jumbo nicht vorhanden !") : Name.toString());
}

QChar TPlanSitzung::edZK111KeyPress(QChar Key)
{
    if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
        return Key.toUpper();
    return Key;
}
