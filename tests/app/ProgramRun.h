#pragma once
// The built program started on a temporary tree, as an installation would
// start it: exit code, the transcript of its messages and its output.
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

struct RunResult {
    int ExitCode = -1;
    QStringList Transcript;
    QString Output;  // standard output and error together
};

class ProgramRunTest : public TempTreeTest {
protected:
    // The program folder's data/ as installed: the plan screen copies the
    // chart files from there into a data folder that lacks them.
    void SetUp() override
    {
        TempTreeTest::SetUp();
        CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA), Tree.ProgramDir() + QStringLiteral("/data"),
                 QStringLiteral("Daten"));
    }

    // Copies a folder without lock files (they belong to whoever held them)
    // and without the subfolder Skip.
    static void CopyTree(const QString& Source, const QString& Target, const QString& Skip = QString())
    {
        QDir().mkpath(Target);
        for (const QFileInfo& Entry : QDir(Source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString To = Target + QLatin1Char('/') + Entry.fileName();
            if (Entry.isDir() && Entry.fileName() != Skip)
                CopyTree(Entry.filePath(), To);
            else if (Entry.isFile() && Entry.suffix() != QLatin1String("lck")) {
                ASSERT_TRUE(QFile::copy(Entry.filePath(), To)) << Entry.filePath().toStdString();
            }
        }
    }

    RunResult Run(const QString& Binary, const QStringList& Args = {}, const QStringList& Answers = {},
                  const QStringList& Unset = {})
    {
        const QString AnswerFile = Tree.Path(QStringLiteral("answers.txt"));
        const QString TranscriptFile = Tree.Path(QStringLiteral("transcript.txt"));
        WriteFileBytes(AnswerFile, Answers.join(QLatin1Char('\n')).toUtf8());
        QFile::remove(TranscriptFile);
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("QUORBEL_TEST_ANSWERS"), AnswerFile);
        Env.insert(QStringLiteral("QUORBEL_TEST_TRANSCRIPT"), TranscriptFile);
        for (const QString& Name : Unset)
            Env.remove(Name);
        P.setProcessEnvironment(Env);
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.setWorkingDirectory(Tree.HomeDir());
        P.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + Binary, Args);
        RunResult Result;
        if (!P.waitForFinished(60000)) {
            P.kill();
            P.waitForFinished();
            ADD_FAILURE() << "the program did not end within 60 s";
            return Result;
        }
        Result.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
        Result.Output = QString::fromLocal8Bit(P.readAll());
        const QString Text = QString::fromUtf8(ReadFileBytes(TranscriptFile));
        Result.Transcript = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& Line : Result.Transcript)
            EXPECT_FALSE(Line.startsWith(QLatin1String("UNEXPECTED:"))) << Line.toStdString();
        return Result;
    }

    // Run with HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR as private folders
    // of the test's tree, as a user's session gives them.
    RunResult RunInOwnHome(const QString& Binary, const QStringList& Args = {}, const QStringList& Answers = {})
    {
        const QByteArrayList Umgebung = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
        QList<QByteArray> Alt;
        for (const QByteArray& Name : Umgebung) {
            Alt << qgetenv(Name.constData());
            const QString Ordner = Tree.Path(QStringLiteral("env/") + QString::fromLatin1(Name));
            QDir().mkpath(Ordner);
            QFile::setPermissions(Ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(Name.constData(), Ordner.toLocal8Bit());
        }
        RunResult Result = Run(Binary, Args, Answers);
        for (int i = 0; i < Umgebung.size(); ++i)
            qputenv(Umgebung[i].constData(), Alt[i]);
        return Result;
    }

    QString DataDir() const { return Tree.DataDir(); }
};
