#pragma once
// The folders the program runs in. Each can be set by environment
// (QUORBEL_PROGRAM_DIR, QUORBEL_WINDOWS_DIR, QUORBEL_CONFIG_DIR,
// QUORBEL_TEMP_DIR) and, for tests in the same process, by the setters below,
// which win over the environment. An empty value returns to the default.
#include <QString>

QString ProgramDir();   // default: the executable's folder
QString WindowsDir();   // default: "windows" under ConfigDir()
QString ConfigDir();    // default: $XDG_CONFIG_HOME/quorbel or ~/.config/quorbel
QString TempDir();      // default: a per-user folder of mode 0700 under the system's temp folder

// Qt wants a private runtime folder ($XDG_RUNTIME_DIR) and warns on every start
// without one, as for root or a plain ssh login. When none is set, or the one set
// is not ours alone, this points it at TempDir() + "-runtime" (mode 0700), beside
// the temporary folder so that the program's cleaning of that folder leaves it be.
// Call before the application object exists.
void EnsureRuntimeDir();

void SetProgramDir(const QString& Dir);
void SetWindowsDir(const QString& Dir);
void SetConfigDir(const QString& Dir);
void SetTempDir(const QString& Dir);
