#pragma once
// The program started under a name for one test: "quorbel" is the practice
// edition, any other name ("vashel") the laboratory edition.
#include "core/ExecutableName.h"

class Ausgabe {
public:
    explicit Ausgabe(const char* Programm)
    {
        SetExecutableName(QStringLiteral("/opt/quorbel/") + QLatin1String(Programm));
    }
    ~Ausgabe() { SetExecutableName(QString()); }
    Ausgabe(const Ausgabe&) = delete;
    Ausgabe& operator=(const Ausgabe&) = delete;
};
