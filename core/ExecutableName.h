#pragma once
// The name the program was started under, from argv[0] as given (a link's own
// name, not its target): "quorbel" is the practice edition, any other name
// (the link "vashel") the laboratory edition.
#include <QString>

// main() hands argv[0] over; tests set any name. Until then the process's
// first argument stands.
void SetExecutableName(const QString& Argv0);
// The file name without folder: "quorbel", "QUORBEL.EXE", "vashel".
QString ExecutableFileName();
// The file name without a trailing ".exe" in any case.
QString ExecutableBaseName();
// True for "QUORBEL.EXE" and "QUORBEL" in any case.
bool IsPracticeEdition();
// "Quorbel" in the practice edition, else "Vashel".
QString EditionCaption();
// The path as started, made absolute against the folder current at start
// (a bare name: the program's folder), for starting the program again.
QString ExecutablePath();
