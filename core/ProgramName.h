#pragma once
// The name the program was started under decides the edition: "quorbel" is
// the practice edition, any other name (the link "vashel") the laboratory
// edition. main() hands over argv[0]; tests set a name of their own.
#include <QString>

void SetExecutablePath(const QString& Argv0);
// The file name as started, without its folder ("quorbel", "VASHEL.EXE").
QString ExecutableFileName();
// The file name without a trailing ".exe" in any case.
QString ExecutableBaseName();
// The path as started, for the autostart entry.
QString ExecutablePath();
bool IsPracticeEdition();
// "Quorbel" or "Vashel".
QString EditionCaption();
