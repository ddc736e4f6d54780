// The damaged-table fuzz target without a fuzzer: replays every input kept
// in the folder given (the seed corpus and the failures a fuzzer saved),
// then a fixed-seed run of generated inputs, all within a minute. Any
// failed check aborts, and CTest reports the test as failed.
#include "tests/fuzz/DamagedTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QString Corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int Generated = argc > 2 ? std::atoi(argv[2]) : 300;
    const qint64 BudgetMs = 50000;
    QElapsedTimer Clock;
    Clock.start();
    int Replayed = 0;
    if (!Corpus.isEmpty()) {
        const QStringList Files = QDir(Corpus).entryList(QDir::Files, QDir::Name);
        for (const QString& Name : Files) {
            QFile F(QDir(Corpus).filePath(Name));
            if (!F.open(QIODevice::ReadOnly))
                continue;
            const QByteArray Input = F.readAll();
            std::printf("replay %s\n", qPrintable(Name));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Input.constData()), size_t(Input.size()));
            ++Replayed;
        }
    }
    // Inputs of one to eight edits; the generator's seed is fixed, so a
    // failure repeats on every run.
    std::mt19937 Random(20261213u);
    int Ran = 0, Salvaged = 0;
    long long TouchedRows = 0, Missing = 0;
    for (; Ran < Generated && Clock.elapsed() < BudgetMs; ++Ran) {
        std::vector<uint8_t> Input(1 + Random() % 48);
        for (uint8_t& B : Input)
            B = uint8_t(Random());
        LLVMFuzzerTestOneInput(Input.data(), Input.size());
        const auto& Last = DamagedTableFuzz::LastRun();
        Salvaged += Last.Salvaged ? 1 : 0;
        TouchedRows += Last.TouchedRows;
        Missing += Last.Missing;
    }
    std::printf("damaged-table fuzz: %d kept inputs replayed, %d generated inputs in %lld ms (%d salvaged; rows on "
                "touched pages %lld, rows missing %lld)\n",
                Replayed, Ran, static_cast<long long>(Clock.elapsed()), Salvaged, TouchedRows, Missing);
    return 0;
}
