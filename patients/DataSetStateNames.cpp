/*
 * Builds the status text from a data set's state and cursor position.
 */
#include "patients/DataSetStateNames.h"

const QStringList& DataSetStateNames()
{
    static const QStringList Names{
        QStringLiteral("Inaktiv"),   QStringLiteral("Blättern"),   QStringLiteral("Ändern"),
        QStringLiteral("Erfassen"),  QStringLiteral("Schlüssel"),  QStringLiteral("Berechnen"),
        QStringLiteral("Update Neu"), QStringLiteral("Update Alt"), QStringLiteral("Filter")};
    return Names;
}

TStatusLabel DataSetStatusLabel(const TDataSet& DataSet)
{
    // The state's number is the index into the list; one beyond its end gives an empty name.
    const QString State = DataSetStateNames().value(static_cast<int>(DataSet.State()));
    // An inactive set is not asked for its record number; -1 leads to the name alone.
    const int RecNo = DataSet.Active() ? DataSet.RecNo() : -1;
    if (RecNo < 1)
        return {State, false};
    return {QStringLiteral("[%1:%2] %3").arg(RecNo).arg(DataSet.RecordCount()).arg(State), true};
}
