#pragma once
// The user's automatic start of the program: "Quorbel.desktop" in the
// autostart folder of the XDG configuration ($XDG_CONFIG_HOME/autostart, by
// default ~/.config/autostart), starting the program with "/AUTOSTART".
#include <QString>

QString AutostartFileName();
// Writes the entry when Register is set, else removes it; errors are ignored.
void UpdateAutostartEntry(bool Register, const QString& ProgramPath);
