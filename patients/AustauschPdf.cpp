#include "patients/AustauschPdf.h"

#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

std::function<void(const QStringList& Arguments)> OnGhostscriptArguments;

namespace {

std::atomic<bool> Converting{false};
QByteArray LastOutput;

struct ConversionGuard {
    ~ConversionGuard() { Converting = false; }
};

int CollectOutput(void*, const char* Text, int Length)
{
    LastOutput.append(Text, Length);
    return Length;
}

int NoInput(void*, char*, int) { return 0; }

// The names are absolute, so that none can pass for a switch ("-..."), a
// device ("%...") or a pipe ("|..."). Ghostscript reads a "%" in the output
// name as a page-number format, so a folder name's "%" is doubled. The
// ".setpdfwrite" operator of older versions ("-c .setpdfwrite") is left out:
// the current library no longer knows it and fails every conversion with it.
QStringList GhostscriptArguments(const QString& PsFile, const QString& OutputFile)
{
    return {QStringLiteral("ps2pdf"),
            QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-dBATCH"),
            QStringLiteral("-dSAFER"),
            QStringLiteral("-sDEVICE#pdfwrite"),
            QStringLiteral("-sOutputFile#") + QString(OutputFile).replace(QLatin1Char('%'), QStringLiteral("%%")),
            QStringLiteral("-f"),
            PsFile};
}

// The PDF writer finishes the file in gsapi_exit, so a failure there counts
// as well. -101 is Ghostscript's normal quit.
int RunGhostscript(const QStringList& Arguments)
{
    void* Instance = nullptr;
    int Code = gsapi_new_instance(&Instance, nullptr);
    if (Code < 0)
        return Code;
    gsapi_set_stdio(Instance, NoInput, CollectOutput, CollectOutput);
    Code = gsapi_set_arg_encoding(Instance, GS_ARG_ENCODING_UTF8);
    if (Code < 0) {
        gsapi_delete_instance(Instance);
        return Code;
    }
    std::vector<QByteArray> Copies;
    for (const QString& Argument : Arguments)
        Copies.push_back(Argument.toUtf8());
    std::vector<char*> Argv;
    for (QByteArray& Copy : Copies)
        Argv.push_back(Copy.data());
    Code = gsapi_init_with_args(Instance, int(Argv.size()), Argv.data());
    const int ExitCode = gsapi_exit(Instance);
    gsapi_delete_instance(Instance);
    if (Code == gs_error_Quit)
        Code = 0;
    return Code == 0 && ExitCode < 0 && ExitCode != gs_error_Quit ? ExitCode : Code;
}

// Ghostscript reports no failed write of the PDF (a full disk): a file
// without its closing "%%EOF" is incomplete.
bool IsCompletePdf(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly) || !File.seek(std::max<qint64>(0, File.size() - 32)))
        return false;
    return File.readAll().contains("%%EOF");
}

// The reserved temporary file is private; the PDF gets the permissions of the
// file it replaces, or those of a new file.
bool ReplaceTarget(const QString& TempFile, const QString& Target)
{
    const QFile::Permissions NewFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(TempFile, QFileInfo::exists(Target) ? QFile::permissions(Target) : NewFile);
    std::error_code Error;
    std::filesystem::rename(QFile::encodeName(TempFile).toStdString(), QFile::encodeName(Target).toStdString(), Error);
    if (Error)
        LastOutput.append(Error.message());
    return !Error;
}

int Convert(const QString& PsFile, const QString& PdfFile)
{
    const QString Source = QFileInfo(ResolvePathNoCase(PsFile)).absoluteFilePath();
    const QString Target = QFileInfo(ResolvePathNoCase(PdfFile)).absoluteFilePath();
    QTemporaryFile Output(Target + QStringLiteral(".XXXXXX"));
    if (!Output.open()) {
        LastOutput.append(Output.errorString().toUtf8());
        return gs_error_invalidfileaccess;
    }
    Output.close();
    const QStringList Arguments = GhostscriptArguments(Source, Output.fileName());
    if (OnGhostscriptArguments)
        OnGhostscriptArguments(Arguments);
    int Code = RunGhostscript(Arguments);
    if (Code == 0 && !IsCompletePdf(Output.fileName()))
        Code = gs_error_ioerror;
    if (Code == 0 && !ReplaceTarget(Output.fileName(), Target))
        Code = gs_error_invalidfileaccess;
    return Code;
}

}  // namespace

int ConvertPsToPdf(const QString& PsFile, const QString& PdfFile)
{
    if (Converting.exchange(true))
        return gs_error_Fatal;
    ConversionGuard Guard;
    LastOutput.clear();
    try {
        return Convert(PsFile, PdfFile);
    } catch (const Exception& E) {
        LastOutput.append(E.what());
        return gs_error_invalidfileaccess;
    }
}

QString GhostscriptOutput()
{
    return QString::fromUtf8(LastOutput);
}
