#pragma once
// A fresh tree of the program's folders under one temporary folder: program,
// Windows, configuration, temporary, data and home folders, with every root
// (in process and in the environment, for children and started programs)
// pointed there. Everything is put back and removed when it goes.
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

class TempTree {
public:
    TempTree();
    ~TempTree();
    bool IsValid() const { return Dir.isValid(); }
    QString Root() const { return Dir.path(); }
    QString ProgramDir() const { return Root() + QStringLiteral("/program"); }
    QString WindowsDir() const { return Root() + QStringLiteral("/windows"); }
    QString ConfigDir() const { return Root() + QStringLiteral("/config"); }
    QString TempDir() const { return Root() + QStringLiteral("/temp"); }
    QString DataDir() const { return Root() + QStringLiteral("/program/Daten"); }
    QString HomeDir() const { return Root() + QStringLiteral("/home"); }
    // A path below the root.
    QString Path(const QString& Rel) const { return Root() + QLatin1Char('/') + Rel; }

private:
    void SetEnv(const char* Name, const QString& Value);
    QTemporaryDir Dir;
    std::map<std::string, std::optional<QByteArray>> Saved;
};

class TempTreeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Tree.IsValid()); }
    TempTree Tree;
};

// Polls Condition, letting the event loop run, until it holds or TimeoutMs
// passes. Tests wait this way, never with a sleep.
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 5000);

// Reads a whole file; empty when missing.
QByteArray ReadFileBytes(const QString& Path);
void WriteFileBytes(const QString& Path, const QByteArray& Bytes);
