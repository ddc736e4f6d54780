#pragma once
// A file system mounted over a test's folder for the length of one test: a
// small tmpfs (a medium of its own, which can fill up) or a read-only bind
// mount (a folder the program may not write, which chmod cannot give a test
// that runs as root). Mounting needs root; where it is refused the test
// skips and says why.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

class TestMount {
public:
    ~TestMount()
    {
        if (!Run({Dir}, "umount"))
            Run({QStringLiteral("-l"), Dir}, "umount");
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    // Null with the reason in Why when the mount was refused.
    static std::unique_ptr<TestMount> Tmpfs(const QString& Dir, qint64 Bytes, bool ReadOnly, QString& Why)
    {
        QDir().mkpath(Dir);
        QString Options = QStringLiteral("size=%1").arg(Bytes);
        if (ReadOnly)
            Options += QStringLiteral(",ro");
        return Make(Dir, {{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), Options,
                           QStringLiteral("tmpfs"), Dir}},
                    Why);
    }

    // Source shown at Dir, as a share is mounted at its mount point; the
    // mount ends (lazily, while files stay open) when the object goes.
    static std::unique_ptr<TestMount> Bind(const QString& Source, const QString& Dir, QString& Why)
    {
        QDir().mkpath(Dir);
        return Make(Dir, {{QStringLiteral("--bind"), Source, Dir}}, Why);
    }

    // The folder as it is, from now on read-only.
    static std::unique_ptr<TestMount> ReadOnlyBind(const QString& Dir, QString& Why)
    {
        return Make(Dir,
                    {{QStringLiteral("--bind"), Dir, Dir},
                     {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), Dir}},
                    Why);
    }

private:
    explicit TestMount(const QString& Dir) : Dir(Dir) {}

    static std::unique_ptr<TestMount> Make(const QString& Dir, const QList<QStringList>& Steps, QString& Why)
    {
        std::unique_ptr<TestMount> Mount;
        for (const QStringList& Args : Steps) {
            QString Output;
            if (!Run(Args, "mount", &Output)) {
                Why = QStringLiteral("mount %1 failed (tests need root to mount): %2")
                          .arg(Args.join(QLatin1Char(' ')), Output.trimmed());
                return nullptr;
            }
            if (!Mount)
                Mount.reset(new TestMount(Dir));
        }
        return Mount;
    }

    static bool Run(const QStringList& Args, const char* Program, QString* Output = nullptr)
    {
        const QString Path = QStandardPaths::findExecutable(QLatin1String(Program));
        if (Path.isEmpty()) {
            if (Output)
                *Output = QStringLiteral("%1 not found").arg(QLatin1String(Program));
            return false;
        }
        QProcess P;
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.start(Path, Args);
        const bool Ok = P.waitForFinished(20000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
        if (Output)
            *Output = QString::fromLocal8Bit(P.readAll());
        return Ok;
    }

    QString Dir;
};
