/*
 * Loads a picture file and keeps the last one, so that repeated calls for an unchanged file skip
 * the load. Lesen compares path and file stamp with those of the last read and loads again on any
 * difference.
 */
#include "lib/kalvorutil/chart/BildDatei.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include <utility>

namespace {

// Chart pictures are installed and changed rarely; two seconds cover the
// coarsest stamps of the file systems a data folder may sit on.
constexpr qint64 SettleMs = 2000;

bool SameTime(const timespec& A, const timespec& B)
{
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

}  // namespace

TBildDatei::TBildDatei(std::function<qint64()> Uhr)
    : Uhr(Uhr ? std::move(Uhr) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

bool TBildDatei::Stempel::operator==(const Stempel& B) const
{
    // The status time and inode also reveal a file that was replaced or rewritten with its old
    // size and modification time.
    return Geraet == B.Geraet && Inode == B.Inode && Groesse == B.Groesse && SameTime(Geaendert, B.Geaendert) &&
           SameTime(StatusGeaendert, B.StatusGeaendert);
}

const TBitmap& TBildDatei::Lesen(const QString& Datei)
{
    struct stat S {};
    // The stamp is taken before loading, so a change during the load differs from it at the next
    // call.
    const bool Bekannt = ::stat(QFile::encodeName(Datei).constData(), &S) == 0;
    Stempel Jetzt;
    if (Bekannt) {
        Jetzt.Geraet = S.st_dev;
        Jetzt.Inode = S.st_ino;
        Jetzt.Groesse = S.st_size;
        Jetzt.Geaendert = S.st_mtim;
        Jetzt.StatusGeaendert = S.st_ctim;
    }
    if (Gueltig && Bekannt && Datei == GeleseneDatei && Jetzt == GelesenerStempel)
        return Bild;
    // Cleared first, so that a load left by an exception does not leave the old picture marked as
    // current.
    Gueltig = false;
    const qint64 GelesenMs = Uhr();
    TBitmap Neu;
    Neu.LoadFromFile(Datei);
    ++AnzahlLesungen;
    Bild = Neu;
    GeleseneDatei = Datei;
    GelesenerStempel = Jetzt;
    const auto Ms = [](const timespec& T) { return qint64(T.tv_sec) * 1000 + T.tv_nsec / 1000000; };
    // A file changed 1500 ms before the read is loaded again next time, since another change could
    // carry the same stamp; beyond 2000 ms it is kept.
    Gueltig = Bekannt && GelesenMs - Ms(Jetzt.Geaendert) > SettleMs && GelesenMs - Ms(Jetzt.StatusGeaendert) > SettleMs;
    return Bild;
}
