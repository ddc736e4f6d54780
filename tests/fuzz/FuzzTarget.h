#pragma once
// The fuzz targets of the readers of outside files. Each target names its
// reader, makes its seed inputs with the program's own writers, and reads one
// input the way the program reads such a file. The reader may refuse an input
// with its own German error (an Exception); anything else that escapes, a
// failed check of the target, a crash, a hang or a sanitizer report is a
// fault. One target source serves two programs:
//  - a libFuzzer program per target (fuzz build, scripts/fuzz);
//  - reader_fuzz in the normal build, which CTest runs per target over the
//    seeds, the inputs kept in tests/data/fuzz/<target>/ and a fixed series of
//    small mutations of the seeds.
#include <QByteArray>
#include <QString>

#include <vector>

struct TFuzzTarget {
    const char* Name;
    std::vector<QByteArray> (*Seeds)();
    void (*Run)(const QByteArray& Input);
};

namespace Fuzz {

// Registers a target (at static initialisation); gives a dummy value.
int Register(const TFuzzTarget& Target);
const std::vector<TFuzzTarget>& Targets();
const TFuzzTarget* Find(const QString& Name);

// Once per process: the application (offscreen), every root of the program
// in a temporary folder, and a responder that answers every box with its
// cancel button, so no reader ever waits for a user.
void Prepare();
// An empty folder for the current input.
QString WorkFolder();
// Writes Bytes into the work folder under Name; gives the path.
QString WriteInput(const QString& Name, const QByteArray& Bytes);
// The file's bytes, empty when it cannot be read.
QByteArray ReadBytes(const QString& FileName);
// Runs the target on one input: its own refusal passes, every other
// exception aborts.
void RunOne(const TFuzzTarget& Target, const QByteArray& Input);
// A failed check: prints and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(const char* Target, const QString& Detail);

}  // namespace Fuzz

#define QUORBEL_FUZZ_TARGET(Id, SeedFunction, RunFunction) \
    static const int Id##_registered = Fuzz::Register({#Id, SeedFunction, RunFunction});
