// reportrun: renders a report file against a data folder into a PDF, rich
// text, a workbook, page images or a file with saved data, or checks a report
// file (--check).
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/ReportRun.h"
#include "platform/reports/TCrpe.h"
#include "tools/reportrun/ReportCheck.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QTextStream& Err()
{
    // Created on first use and then shared by all callers. The stream buffers, so each message
    // ends in Qt::endl, which also flushes it.
    static QTextStream S(stderr);
    return S;
}

// Goes on after a file with problems, so one run reports on the whole list; a single bad file is
// enough for exit status 1.
int Check(const QStringList& Files)
{
    int Result = 0;
    for (const QString& File : Files) {
        const QStringList Problems = CheckReportFile(File);
        for (const QString& P : Problems)
            Err() << File << ": " << P << Qt::endl;
        if (!Problems.isEmpty())
            Result = 1;
    }
    return Result;
}

// "Name=file": the formula text is the file's content.
QString FormulaAssignment(const QString& Option)
{
    const int Eq = Option.indexOf(QLatin1Char('='));
    // Rejects a missing sign (-1) as well as an empty name (0, as in "=f.txt"). Only the first
    // sign splits, so the file name may contain further ones.
    if (Eq <= 0)
        throw Exception(QStringLiteral("--formula erwartet Name=Datei, nicht \"%1\"").arg(Option));
    QFile F(Option.mid(Eq + 1));
    if (!F.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Die Formeldatei \"%1\" kann nicht gelesen werden").arg(F.fileName()));
    // The name stays in front of the text: "Summe=f.txt" with the content 1+2 becomes "Summe=1+2".
    return Option.left(Eq) + QLatin1Char('=') + QString::fromUtf8(F.readAll());
}

// "TABLE.DB=COPY.DB" as the print server reads its data-file lines.
void ReplaceDataFiles(TCrpe& Job, const QStringList& Lines)
{
    const int Count = Job.RetrieveDataFiles();
    for (const QString& Line : Lines) {
        // Both sides of the comparison are put in upper case, so the case of the table name on the
        // command line does not matter.
        const QString Table = Line.section(QLatin1Char('='), 0, 0).toUpper();
        for (int I = 0; I < Count; ++I) {
            const QFileInfo Current(Job.GetDataFile(I));
            // The copy is looked for in the folder of the file it replaces: "KUNDEN.DB=TEST.DB"
            // turns /d/Kunden.db into TEST.DB in /d. A line that matches no data file changes
            // nothing.
            if (Current.fileName().toUpper() == Table)
                Job.SetDataFile(I, JoinPath(Current.path(), Line.section(QLatin1Char('='), 1)));
        }
    }
}

// "Daruze" and every other database the report's sources name (the
// catalogue's "VozevaRaved" among them), all bound to the data folder. A
// source naming a folder instead reaches it directly.
std::vector<std::unique_ptr<TDatabase>> OpenReportDatabases(TSession& Session, const QString& Report, const QString& Data)
{
    QStringList Names{QStringLiteral("Daruze")};
    for (const TReportDataFile& File : ReportDataFiles(ReadReportFile(Report))) {
        const bool Folder = File.Database.contains(QLatin1Char('/')) || File.Database.contains(QLatin1Char('\\'))
                            || File.Database.contains(QLatin1Char(':'));
        // Comparing without case keeps a source that writes "DARUZE" from opening the same name a
        // second time.
        if (!File.Database.isEmpty() && !Folder && !Names.contains(File.Database, Qt::CaseInsensitive))
            Names << File.Database;
    }
    std::vector<std::unique_ptr<TDatabase>> Databases;
    for (const QString& Name : Names) {
        auto Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(Name);
        Db->SetDirectory(Data);
        Db->Open();
        Databases.push_back(std::move(Db));
    }
    return Databases;
}

int Render(const QCommandLineParser& Args, const QString& Report)
{
    // A relative folder ("." or "Daten") would reach the engine as a database
    // name: a path of one part names an alias there.
    const QString Data = QDir(Args.value("data")).absolutePath();
    TSession Session;
    // The order of these locals matters: they are destroyed in reverse, so the job goes first,
    // then the databases, and last the session that both were given. The vector is not used by
    // name again but has to stay, because it owns the open databases during the run.
    const std::vector<std::unique_ptr<TDatabase>> Databases = OpenReportDatabases(Session, Report, Data);
    TCrpe Job(&Session);
    Job.ReportName = Report;
    Job.DataFilesLocation = Data;
    // With --saveddata the report keeps its stored records, and a --selection given alongside is
    // not passed on.
    if (!Args.isSet("saveddata")) {
        Job.DiscardSavedData();
        Job.ReplaceSelectionFormula(Args.value("selection"));
    }
    ReplaceDataFiles(Job, Args.values("datafile"));
    // Formulas are numbered from 0 in the order of the command line, so two --formula options fill
    // the numbers 0 and 1.
    int Number = 0;
    for (const QString& F : Args.values("formula"))
        Job.SetFormula(Number++, FormulaAssignment(F));
    Job.SetSectionFont(0, Args.value("section-font"));
    if (Args.isSet("landscape"))
        Job.Landscape = true;
    Job.Destination = toFile;
    // Runs the job once for each format asked for, setting type and file name anew before Execute,
    // so several output options can be combined in one call. A format whose option is absent is
    // skipped.
    auto Export = [&](const char* Option, TCrPrintFileType Type) {
        if (!Args.isSet(Option))
            return;
        Job.PrintFileType = Type;
        Job.PrintFileName = Args.value(Option);
        Job.Execute();
    };
    Export("pdf", PDF);
    Export("saved", CrystalReportRPT);
    Export("rtf", RTF);
    Export("xlsx", Excel5);
    if (Args.isSet("png")) {
        // Page images are taken from the pages the job holds after this run, not from a file. It
        // stands after the exports because it changes the destination they rely on.
        Job.Destination = toWindow;
        Job.Execute();
        // Text that is not a number gives 0, and 0 or a negative value falls back to 96 below.
        const int Dpi = Args.value("dpi").toInt();
        for (int I = 0; I < Job.PageCount(); ++I) {
            // Pages count from 0 in the job but from 1 in the file names: the prefix "seite" gives
            // seite-1.png for the first page.
            const QString File = QStringLiteral("%1-%2.png").arg(Args.value("png")).arg(I + 1);
            QByteArray Png;
            QBuffer Buffer(&Png);
            Buffer.open(QIODevice::WriteOnly);
            // The image is encoded in memory first, so WriteExportFile receives the complete PNG
            // bytes.
            ReportPageImage(Job.RenderedPages(), I, Dpi > 0 ? Dpi : 96).save(&Buffer, "PNG");
            WriteExportFile(File, Png);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // before it. Without a display "offscreen" lets the program run on a server; a QT_QPA_PLATFORM
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QCommandLineParser Args;
    Args.setApplicationDescription(QStringLiteral("Berichte ausgeben und prüfen"));
    Args.addHelpOption();
    Args.addPositionalArgument(QStringLiteral("bericht"), QStringLiteral("Berichtsdatei(en)"));
    Args.addOptions({
        {"check", QStringLiteral("Format, Tabellen, Felder und Formeln prüfen")},
        {"data", QStringLiteral("Datenordner"), QStringLiteral("ordner"), QStringLiteral(".")},
        {"selection", QStringLiteral("Datensatzauswahl"), QStringLiteral("formel")},
        {"saveddata", QStringLiteral("die gespeicherten Daten drucken")},
        {"formula", QStringLiteral("Formel aus einer Datei"), QStringLiteral("name=datei")},
        {"datafile", QStringLiteral("Datendatei ersetzen"), QStringLiteral("TABELLE.DB=KOPIE.DB")},
        {"section-font", QStringLiteral("Bereichsschrift"), QStringLiteral("text")},
        {"landscape", QStringLiteral("Querformat")},
        {"pdf", QStringLiteral("PDF schreiben"), QStringLiteral("datei")},
        {"png", QStringLiteral("Seitenbilder PREFIX-n.png schreiben"), QStringLiteral("prefix")},
        {"dpi", QStringLiteral("Auflösung der Seitenbilder"), QStringLiteral("dpi"), QStringLiteral("96")},
        {"saved", QStringLiteral("Bericht mit Daten schreiben"), QStringLiteral("datei")},
        {"rtf", QStringLiteral("RTF schreiben"), QStringLiteral("datei")},
        {"xlsx", QStringLiteral("Arbeitsmappe (XLSX) schreiben"), QStringLiteral("datei")},
    });
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options declared above.
    Args.process(App);
    const QStringList Files = Args.positionalArguments();
    if (Files.isEmpty()) {
        Err() << QStringLiteral("Keine Berichtsdatei angegeben") << Qt::endl;
        return 1;
    }
    try {
        // Checking takes every file given, rendering only the first.
        return Args.isSet("check") ? Check(Files) : Render(Args, Files.first());
    } catch (const Exception& E) {
        Err() << E.Message() << Qt::endl;
        return 1;
    }
}
