// SQLite stays inside the engine's storage files: no other file includes its
// header and no public engine header includes a storage header, so another
// storage can take its place behind the same classes.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SqliteConfinement, OnlyTheEnginesStorageFilesIncludeTheSqliteHeader)
{
    const QString Root = QStringLiteral(QUORBEL_SOURCE_DIR);
    const QRegularExpression Include(QStringLiteral("#\\s*include\\s*[<\"]sqlite") + QStringLiteral("3\\.h[>\"]"));
    const QRegularExpression StorageInclude(QStringLiteral("#\\s*include\\s*\"platform/engine/sqlite/"));
    QStringList Offenders;
    for (const char* Folder : {"platform", "lib", "core", "plan", "costing", "catalogue", "documents", "patients", "repair",
                               "app", "tests", "bench"}) {
        QDirIterator It(Root + QLatin1Char('/') + QLatin1String(Folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            QString Path = It.next();
            QString Rel = Path.mid(Root.size() + 1);
            QFile F(Path);
            if (!F.open(QIODevice::ReadOnly))
                continue;
            QString Text = QString::fromUtf8(F.readAll());
            bool InStorage = Rel.startsWith(QLatin1String("platform/engine/sqlite/"));
            // Benchmarks measure the engine against the raw statements it runs.
            bool IsBenchmark = Rel.startsWith(QLatin1String("bench/"));
            if (Text.contains(Include) && !InStorage && !IsBenchmark)
                Offenders << Rel;
            if (Text.contains(StorageInclude) && !InStorage && !IsBenchmark && !Rel.startsWith(QLatin1String("platform/engine/")))
                Offenders << Rel;
            if (Rel.startsWith(QLatin1String("platform/engine/")) && !InStorage && Rel.endsWith(QLatin1String(".h")) &&
                Text.contains(StorageInclude))
                Offenders << Rel;
        }
    }
    EXPECT_TRUE(Offenders.isEmpty()) << Offenders.join(QLatin1Char(' ')).toStdString();
}
