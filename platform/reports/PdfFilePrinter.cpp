/*
 * Names the PDF-file printer and finds the file for a print on it, either from the replaceable
 * function that Asker holds or, while that is empty, from Qt's save dialog.
 */
#include "platform/reports/PdfFilePrinter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

std::function<QString(const QString&)>& Asker()
{
    static std::function<QString(const QString&)> A;
    return A;
}

QString AskWithDialog(const QString& Suggestion)
{
    const QString Start = QDir::home().filePath(Suggestion);
    QString File = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Als PDF-Datei drucken"),
                                                Start, QStringLiteral("PDF-Dateien (*.pdf)"));
    // A name typed as "Liste" becomes "Liste.pdf"; "Liste.PDF" stays, and an empty name stays
    // empty because it means cancelled.
    if (!File.isEmpty() && !File.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        File += QStringLiteral(".pdf");
    return File;
}

}  // namespace

QString PdfFilePrinterName()
{
    return QStringLiteral("PDF-Datei");
}

bool IsPdfFilePrinter(const QString& Name)
{
    return Name == PdfFilePrinterName();
}

QString AskPdfFileName(const QString& Suggestion)
{
    return Asker() ? Asker()(Suggestion) : AskWithDialog(Suggestion);
}

void SetPdfFileNameAsker(std::function<QString(const QString&)> A)
{
    Asker() = std::move(A);
}
