// factorydata <source data folder> <output folder>: writes the chart files,
// the factory catalogue and the demonstration data folder.
#include "platform/os/Roots.h"
#include "tools/factorydata/Werksdaten.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    EnsureRuntimeDir();
    QGuiApplication App(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: factorydata <Quellordner data> <Zielordner>\n");
        return 2;
    }
    try {
        SchreibeWerksdaten(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& E) {
        std::fprintf(stderr, "factorydata: %s\n", E.what());
        return 1;
    }
    return 0;
}
