// The libFuzzer side of one reader target (one target source per program).
// With QUORBEL_FUZZ_SEEDS set to a folder, the program writes the target's
// seeds there and ends: scripts/fuzz starts every run from them.
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const TFuzzTarget* Target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Prepare();
    if (Fuzz::Targets().size() != 1)
        Fuzz::Fail("main", QStringLiteral("a fuzz program holds exactly one target"));
    Target = &Fuzz::Targets().front();
    const QByteArray SeedFolder = qgetenv("QUORBEL_FUZZ_SEEDS");
    if (!SeedFolder.isEmpty()) {
        const QDir Out(QString::fromLocal8Bit(SeedFolder));
        int N = 0;
        for (const QByteArray& Seed : Target->Seeds()) {
            QFile F(Out.filePath(QStringLiteral("seed-%1").arg(N++, 3, 10, QLatin1Char('0'))));
            if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Seed) != Seed.size())
                Fuzz::Fail(Target->Name, QStringLiteral("cannot write a seed into ") + Out.path());
        }
        std::printf("%s: %d seeds written\n", Target->Name, N);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::RunOne(*Target, QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    return 0;
}
