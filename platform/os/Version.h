#pragma once
#include <QString>

// The program version, four parts ("7.0.3.5"), defined once in the build.
QString ProgramVersion();
