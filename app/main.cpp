// The program's entry. Until the host window exists it shows an empty window
// with the edition's caption.
#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "platform/os/Version.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", ProgramVersion().toUtf8().constData());
            return 0;
        }
    }
    QApplication App(argc, argv);
    SetExecutableName(QString::fromLocal8Bit(argv[0]));
    CreatePrintObjects();
    int Result = 0;
    {
        QWidget Window;
        Window.setWindowTitle(QStringLiteral("Quorbel"));
        Window.resize(800, 600);
        Window.show();
        Result = App.exec();
    }
    FreePrintObjects();
    return Result;
}
