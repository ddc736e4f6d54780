#pragma once
// Tables every print reads in place of the data folder's while set: the
// table's name ("BELEG.DB") and the full path of the table file read instead.
// A print of a plan being edited reads its voucher and appointments so, as
// the screen holds them, without storing them before the plan's save.
#include <QMap>
#include <QString>

void SetReportTableReplacements(const QMap<QString, QString>& Replacements);
const QMap<QString, QString>& ReportTableReplacements();
