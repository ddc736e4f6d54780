#pragma once
// The authoring check of a report file: the format, every alias, table and
// field against the schema's definitions, and every formula.
#include <QString>
#include <QStringList>

// The problems found, in German, one per entry; empty when the file is sound.
QStringList CheckReportFile(const QString& FileName);
