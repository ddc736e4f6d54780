// The ini writer built once more with the standard library's checked
// iterators (see tests/CMakeLists.txt): iterator arithmetic that leaves its
// container stops the program here instead of passing unnoticed.
#include "platform/os/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

}  // namespace

// A new data folder starts with a missing or empty ini file; the first write
// once computed its insert position one line before the first.
TEST(IniFileChecked, TheFirstWritesIntoAMissingOrEmptyFileStayInsideItsLines)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    for (const bool Exists : {false, true}) {
        SCOPED_TRACE(Exists ? "empty file" : "missing file");
        const QString Path = Dir.filePath(Exists ? QStringLiteral("Leer.ini") : QStringLiteral("Neu.ini"));
        if (Exists) {
            QFile F(Path);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        }
        TIniFile Ini(Path);
        Ini.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad"), QStringLiteral("C:\\Daten"));
        Ini.WriteInteger(QStringLiteral("Vorgaben"), QStringLiteral("Anzahl"), 3);
        Ini.WriteBool(QStringLiteral("Neu"), QStringLiteral("Aktiv"), true);
        EXPECT_EQ(Bytes(Path), QByteArray("[Vorgaben]\r\nDatenPfad=C:\\Daten\r\nAnzahl=3\r\n[Neu]\r\nAktiv=1\r\n"));
    }
}
