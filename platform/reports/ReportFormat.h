#pragma once
// Reading and writing report files: UTF-8 XML with the root
// <report format="1">, described in FORMAT.md and report.xsd. Reading is
// strict: an unknown element or attribute, a DTD or a newer format fails with
// the place named, so an authoring mistake never vanishes silently.
#include "platform/reports/ReportModel.h"

#include <QByteArray>
#include <QString>

// Name is what messages call the file.
TReportDefinition ReadReportXml(const QByteArray& Xml, const QString& Name);
// The file is found without regard to case.
TReportDefinition ReadReportFile(const QString& FileName);
QByteArray WriteReportXml(const TReportDefinition& Report);
// Written beside and renamed, so a failed write leaves the old file whole.
void WriteReportFile(const QString& FileName, const TReportDefinition& Report);
