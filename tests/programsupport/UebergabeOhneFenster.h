#pragma once
// A hand-over driven by a test: its window steps (minimise, raise, restore)
// do nothing while the object lives, and the import file lies where the
// program looks for it, in the program folder's "Planung".
#include "documents/HostUebergabe.h"

#include <QDir>
#include <QString>

#include <functional>

class TUebergabeOhneFenster {
public:
    explicit TUebergabeOhneFenster(const QString& ProgrammOrdner) : Vorher(THostUebergabe::FensterSchritt)
    {
        THostUebergabe::FensterSchritt = [](TAppFensterSchritt) {};
        const QString Ordner = QDir(ProgrammOrdner).filePath(QStringLiteral("Planung"));
        QDir().mkpath(Ordner);
        Datei = QDir(Ordner).filePath(QStringLiteral("Planung.imp"));
    }
    ~TUebergabeOhneFenster() { THostUebergabe::FensterSchritt = Vorher; }
    TUebergabeOhneFenster(const TUebergabeOhneFenster&) = delete;
    TUebergabeOhneFenster& operator=(const TUebergabeOhneFenster&) = delete;

    // The hand-over's import file.
    QString Datei;

private:
    std::function<void(TAppFensterSchritt)> Vorher;
};
