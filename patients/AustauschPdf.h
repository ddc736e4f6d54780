#pragma once
// PostScript to PDF through the Ghostscript library, for the mail routine
// that prints a report to PostScript and sends it as PDF.
#include <QString>
#include <QStringList>

#include <functional>

// Runs Ghostscript's PDF writer on PsFile. The result is 0 on success or
// Ghostscript's negative error code; the caller decides the message. The PDF
// appears only complete: Ghostscript writes a temporary file beside it, which
// replaces PdfFile on success and is removed otherwise, leaving an older
// PdfFile as it was. One conversion runs at a time; a call made while one
// runs returns gs_error_Fatal (-100).
int ConvertPsToPdf(const QString& PsFile, const QString& PdfFile);

// What Ghostscript printed during the last conversion (banner, font notices,
// its error report), for a caller's log line; nothing is shown or printed.
QString GhostscriptOutput();

// Test seam: receives the argument vector of each conversion just before
// Ghostscript starts.
extern std::function<void(const QStringList& Arguments)> OnGhostscriptArguments;
