#pragma once
// A picture file kept as decoded after its read, so that a chart that shows
// the same background several times while it starts reads the file once.
#include "platform/imaging/TBitmap.h"

#include <QString>

#include <ctime>
#include <functional>
#include <sys/types.h>

class TBildDatei {
public:
    // Uhr gives the time in milliseconds since the epoch; tests pass one that
    // runs ahead.
    explicit TBildDatei(std::function<qint64()> Uhr = {});

    // The picture in Datei (a path as found on disk). The kept picture answers
    // only while Datei is the file last read, unchanged since: same file
    // (device and inode, so a file replaced by a rename counts as new), same
    // size, same modification and status-change stamps. A file changed
    // shortly before its read is not kept, since a second change within the
    // file system's clock tick would leave its stamps as they were. Raises as
    // TBitmap::LoadFromFile does when the file cannot be read.
    const TBitmap& Lesen(const QString& Datei);

    // How often the file was read from disk; for tests.
    int Lesungen() const { return AnzahlLesungen; }

private:
    struct Stempel {
        dev_t Geraet = 0;
        ino_t Inode = 0;
        off_t Groesse = -1;
        timespec Geaendert{}, StatusGeaendert{};
        bool operator==(const Stempel& B) const;
    };

    std::function<qint64()> Uhr;
    QString GeleseneDatei;
    Stempel GelesenerStempel;
    bool Gueltig = false;
    TBitmap Bild;
    int AnzahlLesungen = 0;
};
