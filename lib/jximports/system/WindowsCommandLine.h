#pragma once
// Command lines as one text, the way programs on the original platform split
// them into arguments: blanks and tabs separate, double quotes group blanks
// into one argument, a backslash escapes a quote only when it stands before
// one. Used where a stored or typed setting holds a whole parameter text; the
// arguments then go to the program as a list, never through a shell.
#include <QString>
#include <QStringList>

QStringList SplitCommandLine(const QString& Text);
// The inverse: arguments that are empty or hold blanks, tabs or quotes are
// quoted, so that SplitCommandLine gives back the same list.
QString JoinCommandLine(const QStringList& Args);
