// The reasons the program gives when a file cannot be read or written are
// German, also where the toolkit only has the system's English text.
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"
#include "platform/os/FileError.h"
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action and hands back the text of the exception it raised, read as UTF-8. If nothing is
// raised the result is a null string, so the endsWith and startsWith checks below fail instead of
// passing by accident.
QString MessageOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    }
    return QString();
}

}  // namespace

TEST(FileError, AFileThatCannotBeOpenedIsExplainedInGerman)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QDir(Dir.path()).mkdir(QStringLiteral("Ordner"));
    {
        // The inner block closes the file again. What stays is an empty plain file that a later
        // case uses as if it were a folder.
        QFile Plain(Dir.filePath(QStringLiteral("Datei")));
        ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* Name;
        QString Path;
        QIODevice::OpenMode Mode;
        const char* Reason;
    } Cases[] = {
        {"missing", Dir.filePath(QStringLiteral("gzsSeite.bmp")), QIODevice::ReadOnly, "Datei oder Ordner nicht gefunden"},
        {"folder for writing", Dir.filePath(QStringLiteral("Ordner")), QIODevice::WriteOnly, "das ist ein Ordner"},
        {"below a file", Dir.filePath(QStringLiteral("Datei/x")), QIODevice::ReadOnly,
         "ein Teil des Pfades ist kein Ordner"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QFile File(C.Path);
        // The open has to fail first, because the reason is taken from the error state the failed
        // call leaves in File.
        ASSERT_FALSE(File.open(C.Mode));
        EXPECT_EQ(FileErrorReason(File).toStdString(), C.Reason) << File.errorString().toStdString();
    }
}

// The messages that carry the reason: a picture that is not there, an ini
// file where a folder stands.
TEST(FileError, ThePictureAndTheIniFileMessagesGiveTheGermanReason)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Picture = MessageOf([&] { LoadGraphicFile(Dir.filePath(QStringLiteral("gzsSeite.bmp"))); });
    EXPECT_TRUE(Picture.endsWith(QStringLiteral("kann nicht geöffnet werden: Datei oder Ordner nicht gefunden")))
        << Picture.toStdString();
    QDir(Dir.path()).mkdir(QStringLiteral("Daruze.ini"));
    // A folder already holds the target name, so the new file cannot take its place and the write
    // must raise.
    const QString Ini = MessageOf([&] { WriteFileAtomically(Dir.filePath(QStringLiteral("Daruze.ini")), "x"); });
    EXPECT_TRUE(Ini.startsWith(QStringLiteral("Die Datei "))) << Ini.toStdString();
    // The start and end checks alone would let English system text through elsewhere in a message,
    // so both messages are searched for it.
    for (const char* English : {"No such file", "Is a directory", "Unknown error", "Permission denied"})
        EXPECT_FALSE(Ini.contains(QLatin1String(English)) || Picture.contains(QLatin1String(English)))
            << Ini.toStdString() << " / " << Picture.toStdString();
}
