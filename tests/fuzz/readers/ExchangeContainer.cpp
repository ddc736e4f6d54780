// The exchange container of practice and laboratory: unpacked into a folder
// of its own. Besides the reader's own refusal, every file it reports must lie
// in that folder, and nothing may appear beside it.
#include "patients/Austausch.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Packs the same ini with different sets of files through PackContainer, so each seed is a
// container that the program's own packer produced. A packing failure is reported at once instead
// of passing on a broken seed.
std::vector<QByteArray> Seeds()
{
    std::vector<QByteArray> Out;
    const QString Work = Fuzz::WorkFolder();
    // The name is written as raw bytes: \xfc is the single-byte ü of code page 1252, not UTF-8.
    // Count stays 0 in every seed, even where attachments are packed with the ini.
    const QString Ini = Fuzz::WriteInput(QStringLiteral("Auftrag.ini"),
                                         "[AUFTRAG]\r\nNummer=4711\r\nPatient=M\xfcller, Erika\r\nDatum=46000\r\n"
                                         "[Attachements]\r\nCount=0\r\n");
    // The explicit length 8 is needed because the bytes contain zeros, at which a plain C string
    // would end. Repeated six times, the member is 48 bytes long. The third file has no content at
    // all.
    const QStringList Files = {
        Fuzz::WriteInput(QStringLiteral("Befund.txt"), "Zahn 16: Krone\r\n"),
        Fuzz::WriteInput(QString::fromUtf8("Bild \xc3\xa4.emf"), QByteArray("\x01\x00\x00\x00\x6c\x00\x00\x00", 8).repeated(6)),
        Fuzz::WriteInput(QStringLiteral("leer.dat"), QByteArray())};
    // Files.mid(0, Count) takes the first Count files: none for 0, only the text file for 1, and
    // for 3 also the one with an umlaut in its name and the empty one.
    for (int Count : {0, 1, 3}) {
        const QString Container = QDir(Work).filePath(QStringLiteral("seed%1.dat").arg(Count));
        if (!PackContainer(Ini, Files.mid(0, Count), Container))
            Fuzz::Fail("exchange_container", QStringLiteral("the seed was not packed"));
        Out.push_back(Fuzz::ReadBytes(Container));
    }
    // Many empty members: each one is listed in the unpacked ini.
    QStringList Empty;
    for (int i = 0; i < 300; ++i)
        Empty << Fuzz::WriteInput(QStringLiteral("%1.t").arg(i), QByteArray());
    const QString Many = QDir(Work).filePath(QStringLiteral("viele.dat"));
    if (!PackContainer(Ini, Empty, Many))
        Fuzz::Fail("exchange_container", QStringLiteral("the seed was not packed"));
    Out.push_back(Fuzz::ReadBytes(Many));
    return Out;
}

void Run(const QByteArray& Input)
{
    // The scan at the end walks all of Work and accepts only this container and the target folder
    // with its content. Any other file written here before the unpacking would therefore count as
    // an escape.
    const QString Container = Fuzz::WriteInput(QStringLiteral("container.dat"), Input);
    const QString Work = QFileInfo(Container).absolutePath();
    const QString Target = QDir(Work).filePath(QStringLiteral("ziel"));
    QDir().mkpath(Target);
    QStringList Attachments;
    QString Ini;
    // Compares the parent folder, not a prefix: ziel/a.txt passes, ziel/sub/a.txt does not.
    // isFile() also rejects a reported path where nothing was written.
    auto Inside = [&](const QString& Path) {
        return QFileInfo(Path).absolutePath() == QFileInfo(Target).absoluteFilePath() && QFileInfo(Path).isFile();
    };
    try {
        UnpackContainer(Container, Attachments, Ini, Target);
        if (!Inside(Ini))
            Fuzz::Fail("exchange_container", QStringLiteral("the ini is not in the target folder: ") + Ini);
        for (const QString& A : Attachments)
            if (!Inside(A))
                Fuzz::Fail("exchange_container", QStringLiteral("an attachment is not in the target folder: ") + A);
    } catch (...) {
        // Refused: nothing may be left in the target folder.
        if (!QDir(Target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            Fuzz::Fail("exchange_container", QStringLiteral("a refused container left files behind"));
        // Passed on so that the caller of Run still sees the refusal. The scan below is reached
        // only after a successful unpacking.
        throw;
    }
    // Nothing written beside the target folder.
    QDirIterator It(Work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        // The slash after Target matters: without it a sibling such as "ziel2" would pass as lying
        // inside "ziel".
        if (Path != Container && Path != Target && !Path.startsWith(Target + QLatin1Char('/')))
            Fuzz::Fail("exchange_container", QStringLiteral("a file was written outside the target folder: ") + Path);
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(exchange_container, Seeds, Run)
