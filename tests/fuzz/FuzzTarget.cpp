/*
 * Keeps the list of fuzz targets and runs each input in a temporary folder, sorting what escapes
 * the reader into accepted refusals and faults. Targets enter the list during static
 * initialisation; a driver then calls Prepare, picks its target and hands inputs to RunOne, which
 * empties the work folder before the target runs. Folder paths and message responder live in one
 * process-wide object that Prepare fills, so it must come before the work folder helpers. Faults
 * end in Fail, which does not return.
 */
#include "tests/fuzz/FuzzTarget.h"

#include "lib/jximports/system/MsgResponder.h"
#include "platform/os/Exception.h"
#include "platform/os/Roots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {

namespace {

// Built on the first call, because targets register from static initialisers in other source
// files, whose order C++ leaves open; a plain global might not be constructed yet.
std::vector<TFuzzTarget>& Registry()
{
    static std::vector<TFuzzTarget> Items;
    return Items;
}

// Every box gets its cancel button (or its first one): a reader must never
// depend on a user's Yes to stay sound.
class TCancelEverything : public MsgResponder {
public:
    MsgAnswer Answer(const MsgRequest& Request) override
    {
        MsgAnswer A;
        const QList<int> Values = Request.ButtonValues();
        // A box with neither a cancel button nor any other gets msgKeinButton, as first() needs a
        // list that is not empty.
        A.Button = Request.CancelButton != msgKeinButton ? Request.CancelButton
                                                          : (Values.isEmpty() ? msgKeinButton : Values.first());
        A.Input = Request.Input;
        return A;
    }
};

struct TProcess {
    std::unique_ptr<QTemporaryDir> Root;
    QString Work;
    TCancelEverything Responder;
};

TProcess& Process()
{
    static TProcess P;
    return P;
}

}  // namespace

int Register(const TFuzzTarget& Target)
{
    Registry().push_back(Target);
    return int(Registry().size());
}

const std::vector<TFuzzTarget>& Targets()
{
    return Registry();
}

// The pointer leads into the vector, so a later Register may invalidate it.
const TFuzzTarget* Find(const QString& Name)
{
    for (const TFuzzTarget& T : Registry())
        if (Name == QLatin1String(T.Name))
            return &T;
    return nullptr;
}

void Prepare()
{
    TProcess& P = Process();
    if (P.Root)
        return;
    // Qt reads this while the application object is built, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // In memory where there is a file system for it: readers write files.
    const QString Pattern = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                ? QStringLiteral("/dev/shm/reader-fuzz-XXXXXX")
                                : QDir::temp().filePath(QStringLiteral("reader-fuzz-XXXXXX"));
    P.Root = std::make_unique<QTemporaryDir>(Pattern);
    if (!P.Root->isValid())
        Fail("prepare", QStringLiteral("no temporary folder"));
    const QDir Root(P.Root->path());
    for (const char* Sub : {"program", "windows", "config", "temp", "work"})
        Root.mkpath(QLatin1String(Sub));
    SetProgramDir(Root.filePath(QStringLiteral("program")));
    SetWindowsDir(Root.filePath(QStringLiteral("windows")));
    SetConfigDir(Root.filePath(QStringLiteral("config")));
    SetTempDir(Root.filePath(QStringLiteral("temp")));
    EnsureRuntimeDir();
    if (!QCoreApplication::instance()) {
        // QApplication keeps referring to argc and argv for its whole life, hence the statics.
        static int Argc = 1;
        static char Arg0[] = "reader_fuzz";
        static char* Argv[] = {Arg0, nullptr};
        new QApplication(Argc, Argv);
    }
    P.Work = Root.filePath(QStringLiteral("work"));
    SetMsgResponder(&P.Responder);
}

// Needs Prepare first: until then the path is empty, which QDir takes as the current directory,
// and that would be the folder removed.
QString WorkFolder()
{
    TProcess& P = Process();
    QDir(P.Work).removeRecursively();
    QDir().mkpath(P.Work);
    return P.Work;
}

// Name may contain a subfolder, but the caller must have created it. A short write counts as a
// failure too.
QString WriteInput(const QString& Name, const QByteArray& Bytes)
{
    const QString Path = QDir(Process().Work).filePath(Name);
    QFile Out(Path);
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate) || Out.write(Bytes) != Bytes.size())
        Fail("write", Path);
    return Path;
}

QByteArray ReadBytes(const QString& FileName)
{
    QFile In(FileName);
    return In.open(QIODevice::ReadOnly) ? In.readAll() : QByteArray();
}

void RunOne(const TFuzzTarget& Target, const QByteArray& Input)
{
    WorkFolder();
    try {
        Target.Run(Input);
    } catch (const EAbort&) {
        // A silent stop after the reader's message.
    } catch (const Exception& E) {
        // The reader's own refusal; it must say something.
        if (E.Message().trimmed().isEmpty())
            Fail(Target.Name, QStringLiteral("a refusal without a message"));
    } catch (const std::exception& E) {
        Fail(Target.Name, QStringLiteral("an exception other than the program's own: ") + QString::fromUtf8(E.what()));
    } catch (...) {
        Fail(Target.Name, QStringLiteral("an unknown exception"));
    }
}

void Fail(const char* Target, const QString& Detail)
{
    std::fprintf(stderr, "reader fuzz %s: %s\n", Target, qPrintable(Detail));
    std::fflush(stderr);
    // abort runs no destructors, so the temporary folder stays on disk with the files of the
    // failing input.
    std::abort();
}

}  // namespace Fuzz
