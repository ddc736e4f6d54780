// The CT-API driver loaded at run time, against the simulated terminal
// library the tests build: arguments reach the driver as the interface
// passes them, codes come back signed, a library that lacks a function or
// sits at a relative path is never used, and the library is unmapped when
// its owner goes.
#include "platform/ctapi/TCtApiDouble.h"
#include "platform/ctapi/TCtApiLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Runs TCtApiLibrary against a simulated driver that is steered from outside the class. The
// fixture puts a log path and a script path into the environment before a test constructs the
// library, and tests then compare the logged calls with what they passed. FileBytes returns
// nothing for a file that cannot be opened, so a driver that was never called reads as an empty
// log. Mapped looks into the process's own memory map to see whether a library is still loaded.
// The last test needs no library and checks the in-memory TCtApiDouble instead.
QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool Mapped(const QString& LibraryPath)
{
    // The map lists resolved paths, so links and relative parts are resolved first. The library
    // file must exist: for a missing one canonicalFilePath is empty, and an empty text is found in
    // anything.
    return FileBytes(QStringLiteral("/proc/self/maps")).contains(QFile::encodeName(QFileInfo(LibraryPath).canonicalFilePath()));
}

class CtApiLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("QUORBEL_CTAPI_LOG", QFile::encodeName(Log()));
        qputenv("QUORBEL_CTAPI_SCRIPT", QFile::encodeName(Script()));
        // A value inherited from the environment the tests were started in would otherwise still
        // be set.
        qunsetenv("QUORBEL_CTAPI_CARD");
    }
    void TearDown() override
    {
        qunsetenv("QUORBEL_CTAPI_LOG");
        qunsetenv("QUORBEL_CTAPI_SCRIPT");
    }
    QString Log() const { return Dir.filePath(QStringLiteral("ctapi.log")); }
    QString Script() const { return Dir.filePath(QStringLiteral("script")); }
    void WriteScript(const QByteArray& Lines)
    {
        QFile F(Script());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Lines);
    }
    QStringList LogLines() const
    {
        return QString::fromLatin1(FileBytes(Log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir Dir;
};

TEST_F(CtApiLibraryTest, EveryArgumentReachesTheDriverAndItsAnswerComesBack)
{
    TCtApiLibrary Lib(QStringLiteral(QUORBEL_SIM_CTAPI));
    ASSERT_TRUE(Lib.Loaded()) << Lib.LoadError().toStdString();
    // 513 needs more than one byte: cut to 8 bits it would be logged as pn=1. The 301 below would
    // likewise become 45.
    EXPECT_EQ(Lib.CT_init(3, 513), CtOk);
    // Both addresses and the length are passed as variables because the call overwrites them: 1
    // and 2 go out and come back swapped, and LenR turns from the room offered into the bytes
    // received.
    std::uint8_t Dad = CtTerminal, Sad = CtHost;
    std::uint16_t LenR = 301;
    std::uint8_t Response[301] = {};
    const std::uint8_t Reset[] = {0x20, 0x11, 0x00, 0x00, 0x00};
    EXPECT_EQ(Lib.CT_data(3, Dad, Sad, sizeof Reset, Reset, LenR, Response), CtOk);
    EXPECT_EQ(Lib.CT_close(3), CtOk);

    EXPECT_EQ(LogLines(), (QStringList{"CT_init ctn=3 pn=513", "CT_data ctn=3 dad=1 sad=2 cmd=20 11 00 00 00 lenr=301",
                                       "CT_close ctn=3"}));
    // The terminal answers "90 00" as its own unit back to the host.
    EXPECT_EQ(LenR, 2);
    EXPECT_EQ(Response[0], 0x90);
    EXPECT_EQ(Response[1], 0x00);
    EXPECT_EQ(Dad, CtHost);
    EXPECT_EQ(Sad, CtTerminal);
}

TEST_F(CtApiLibraryTest, ResultCodesArriveAsSignedBytes)
{
    // 0xF8 is 248, and 248 - 256 = -8; 0x80 is 128 and gives -128. Widened without the sign they
    // would arrive as 248 and 128.
    WriteScript("init=0xF8\nclose=0x80\n");
    TCtApiLibrary Lib(QStringLiteral(QUORBEL_SIM_CTAPI));
    ASSERT_TRUE(Lib.Loaded());
    EXPECT_EQ(Lib.CT_init(1, 1), -8);
    EXPECT_EQ(Lib.CT_close(1), -128);
}

TEST_F(CtApiLibraryTest, ALibraryThatCannotBeUsedIsNotLoadedAndNothingOfItIsCalled)
{
    // A copy of the working library below the working folder, reachable by a
    // relative path: a name with a folder must be absolute, so that a library
    // planted where the program happens to run is never loaded.
    QDir(Dir.path()).mkpath(QStringLiteral("sub"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORBEL_SIM_CTAPI), Dir.filePath(QStringLiteral("sub/libplanted.so"))));
    const QString Saved = QDir::currentPath();
    // From here to the return to the saved folder only EXPECT is used: a failing ASSERT would
    // leave the function at once, with the process still in the temporary folder.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));

    const struct {
        const char* Row;
        QString FileName;
        const char* ErrorPart;
    } Cases[] = {
        {"lacks CT_close", QStringLiteral(QUORBEL_SIM_CTAPI_NOCLOSE), "CT_close"},
        {"missing absolute path", Dir.filePath(QStringLiteral("none/libnone.so")), "libnone.so"},
        {"name the loader does not find", QStringLiteral("CTPCSC24kv.so"), "CTPCSC24kv.so"},
        {"relative path in the working folder", QStringLiteral("sub/libplanted.so"), "absolut"},
        {"no name", QString(), "Kein Treiber"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        // Lib lives for one pass only, so each library has been given up again before the checks
        // behind the loop.
        TCtApiLibrary Lib(Case.FileName);
        EXPECT_FALSE(Lib.Loaded());
        EXPECT_TRUE(Lib.LoadError().contains(QString::fromLatin1(Case.ErrorPart))) << Lib.LoadError().toStdString();
        std::uint8_t Dad = CtTerminal, Sad = CtHost, Response[4] = {};
        std::uint16_t LenR = sizeof Response;
        const std::uint8_t Command[] = {0x20, 0x11, 0x00, 0x00, 0x00};
        // The calls stay allowed on an object that loaded nothing; each answers with an error code
        // of its own and leaves the log empty.
        EXPECT_EQ(Lib.CT_init(1, 1), CtErrInvalid);
        EXPECT_EQ(Lib.CT_data(1, Dad, Sad, sizeof Command, Command, LenR, Response), CtErrInvalid);
        EXPECT_EQ(Lib.CT_close(1), CtErrInvalid);
    }
    QDir::setCurrent(Saved);
    EXPECT_TRUE(LogLines().isEmpty()) << LogLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Mapped(QStringLiteral(QUORBEL_SIM_CTAPI_NOCLOSE)));
    EXPECT_FALSE(Mapped(Dir.filePath(QStringLiteral("sub/libplanted.so"))));
}

TEST_F(CtApiLibraryTest, TheLibraryIsUnmappedWhenItsOwnerGoes)
{
    auto Lib = std::make_unique<TCtApiLibrary>(QStringLiteral(QUORBEL_SIM_CTAPI));
    ASSERT_TRUE(Lib->Loaded());
    // Without this check the one after reset() would prove nothing, as it would also pass if
    // Mapped never found the path.
    EXPECT_TRUE(Mapped(QStringLiteral(QUORBEL_SIM_CTAPI)));
    Lib.reset();
    EXPECT_FALSE(Mapped(QStringLiteral(QUORBEL_SIM_CTAPI)));
}

TEST(CtApiDouble, NeverWritesBeyondTheCallersLengthButReportsWhatItIsTold)
{
    TCtApiDouble Api;
    TCtAnswer Long;
    // Four lengths are kept apart: 8 bytes of answer, 4 offered by the caller, 6 in the buffer and
    // 400 reported. Four A may be written, and the last two x show that nothing went past them.
    Long.Response = QByteArray(8, 'A');
    Long.ReportedLength = 400;
    Api.QueueAnswer(Long);
    std::uint8_t Buffer[6];
    std::memset(Buffer, 'x', sizeof Buffer);
    std::uint8_t Dad = CtCard, Sad = CtHost;
    std::uint16_t LenR = 4;
    const std::uint8_t Read[] = {0x00, 0xB0, 0x00, 0x00, 0x00};
    EXPECT_EQ(Api.CT_data(1, Dad, Sad, sizeof Read, Read, LenR, Buffer), CtOk);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Buffer), sizeof Buffer), "AAAAxx");
    EXPECT_EQ(LenR, 400);
    ASSERT_EQ(Api.Calls().size(), 1);
    // The recorded call keeps the length as it was passed in, 4, although LenR itself now holds
    // 400.
    EXPECT_EQ(Api.Calls().at(0).LenR, 4);
    EXPECT_EQ(Api.Calls().at(0).Command, QByteArray::fromHex("00B0000000"));
}

}  // namespace
