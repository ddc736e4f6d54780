// The reader fuzz targets without a fuzzer, for CTest:
//   reader_fuzz TARGET [CORPUS_ROOT [MUTATIONS]]
// runs the target's seeds, every input kept in CORPUS_ROOT/TARGET (the
// failures a fuzzer saved), then MUTATIONS small mutations of the seeds from a
// fixed random series (so a failure repeats on every run), within a few
// seconds. Any fault aborts, and CTest reports the test as failed.
//   reader_fuzz TARGET --write-seeds FOLDER
// writes the seeds into FOLDER.
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

QByteArray Mutated(const QByteArray& Seed, std::mt19937& Random)
{
    QByteArray B = Seed;
    const int Edits = 1 + int(Random() % 4);
    for (int e = 0; e < Edits; ++e) {
        const qsizetype Size = B.size();
        const qsizetype At = Size ? qsizetype(Random() % Size) : 0;
        switch (Random() % 6) {
        case 0:  // a bit flipped
            if (Size)
                B[At] = char(B[At] ^ char(1u << (Random() % 8)));
            break;
        case 1: {  // a byte set to a boundary value
            static const char Values[] = {0, char(0xff), 0x7f, char(0x80), '\r', '\n', '=', '['};
            if (Size)
                B[At] = Values[Random() % sizeof(Values)];
            break;
        }
        case 2:  // the end cut off
            B.truncate(At);
            break;
        case 3: {  // random bytes inserted
            QByteArray Insert;
            for (int i = 0, n = 1 + int(Random() % 8); i < n; ++i)
                Insert.append(char(Random()));
            B.insert(At, Insert);
            break;
        }
        case 4:  // a piece removed
            B.remove(At, qsizetype(Random() % 16));
            break;
        default:  // a piece repeated
            B.insert(At, B.mid(At, qsizetype(Random() % 32)));
            break;
        }
    }
    return B;
}

}  // namespace

int main(int argc, char** argv)
{
    Fuzz::Prepare();
    const QString Name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const TFuzzTarget* Target = Fuzz::Find(Name);
    if (!Target) {
        std::fprintf(stderr, "usage: reader_fuzz TARGET [CORPUS_ROOT [MUTATIONS]]; targets:");
        for (const TFuzzTarget& T : Fuzz::Targets())
            std::fprintf(stderr, " %s", T.Name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::vector<QByteArray> Seeds = Target->Seeds();
    if (argc > 3 && QByteArray(argv[2]) == "--write-seeds") {
        const QDir Out(QString::fromLocal8Bit(argv[3]));
        Out.mkpath(QStringLiteral("."));
        int N = 0;
        for (const QByteArray& Seed : Seeds) {
            QFile F(Out.filePath(QStringLiteral("seed-%1").arg(N++, 3, 10, QLatin1Char('0'))));
            if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Seed) != Seed.size())
                return 1;
        }
        std::printf("%s: %d seeds written\n", Target->Name, N);
        return 0;
    }
    if (Seeds.empty())
        Fuzz::Fail(Target->Name, QStringLiteral("no seeds"));

    QElapsedTimer Clock;
    Clock.start();
    for (size_t i = 0; i < Seeds.size(); ++i) {
        std::printf("seed %zu (%lld bytes)\n", i, static_cast<long long>(Seeds[i].size()));
        std::fflush(stdout);
        Fuzz::RunOne(*Target, Seeds[i]);
    }
    int Kept = 0;
    if (argc > 2) {
        const QDir Corpus(QDir(QString::fromLocal8Bit(argv[2])).filePath(Name));
        for (const QString& File : Corpus.entryList(QDir::Files, QDir::Name)) {
            std::printf("replay %s\n", qPrintable(File));
            std::fflush(stdout);
            Fuzz::RunOne(*Target, Fuzz::ReadBytes(Corpus.filePath(File)));
            ++Kept;
        }
    }
    const int Mutations = argc > 3 ? std::atoi(argv[3]) : 200;
    const qint64 BudgetMs = 5000;
    std::mt19937 Random(20261214u);
    int Ran = 0;
    for (; Ran < Mutations && Clock.elapsed() < BudgetMs; ++Ran)
        Fuzz::RunOne(*Target, Mutated(Seeds[Random() % Seeds.size()], Random));
    std::printf("%s: %zu seeds, %d kept inputs, %d mutations in %lld ms\n", Target->Name, Seeds.size(), Kept, Ran,
                static_cast<long long>(Clock.elapsed()));
    return 0;
}
