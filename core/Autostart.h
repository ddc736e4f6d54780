#pragma once
// The user's automatic start of the program: "Quorbel.desktop" in the
// autostart folder of the XDG configuration ($XDG_CONFIG_HOME/autostart, by
// default ~/.config/autostart), starting the program with "/AUTOSTART".
#include <QString>

QString AutostartFileName();
// Writes the entry when Register is set, else removes it; errors are ignored.
void UpdateAutostartEntry(bool Register, const QString& ProgramPath);

// A start handed over while the automatic start still waited hidden has no
// plan screen to go to yet: its parameter is kept until the screen shows.
void KeepAutostartHandover(const QString& Parameter);
// The kept parameter, once; empty when none was kept.
QString TakeAutostartHandover();
