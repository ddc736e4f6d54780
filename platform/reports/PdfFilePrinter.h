#pragma once
// The printer that every printer list ends with: Qt's PDF output into a file,
// as desktop print dialogs offer it, so that a machine without an installed
// printer still prints. The file is the job's own output file when it names
// one; otherwise the user is asked for it.
#include <QString>

#include <functional>

QString PdfFilePrinterName();
bool IsPdfFilePrinter(const QString& Name);

// The file for a print on the PDF-file printer; empty when the user cancels.
// Suggestion: the file name offered (the report's name with ".pdf").
QString AskPdfFileName(const QString& Suggestion);
// Tests answer in place of the file dialog; an empty function returns to it.
void SetPdfFileNameAsker(std::function<QString(const QString& Suggestion)> Asker);
