#pragma once
// The working copies of plans open at the stations, marked in the shared data
// (GZSKOPIE.DB: the copy's booking, the stored booking it copies, 0 for a new
// plan nobody saved yet, and the station as StationName names it). Every
// station's plan search hides every marked booking.
//
// The session that works on a copy holds its mark: the mark's row stays in
// edit, and the engine's lock on that row ends with the hold or with the
// process. A mark nobody holds is the leftover of a session that ended
// without saving or discarding (killed, power lost); whichever station meets
// it first removes it, and no station ever removes a mark a live session holds.
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace Arbeitskopien {

struct TMarke {
    int Kopie = 0;
    int Buchung = 0;  // 0: a new plan, never saved
    QString Station;
};

// A session's hold on its mark.
class THalt {
public:
    ~THalt();
    THalt(const THalt&) = delete;
    THalt& operator=(const THalt&) = delete;
    int Kopie() const { return Nummer; }

private:
    friend std::unique_ptr<THalt> Merken(int, int);
    friend void Vergessen(std::unique_ptr<THalt>&);
    struct TDaten;
    explicit THalt(int Kopie);
    int Nummer;
    std::unique_ptr<TDaten> D;
};

// Marks the copy and holds the mark. Raises when the mark cannot be written.
std::unique_ptr<THalt> Merken(int Kopie, int Buchung);

// The copy is gone (saved, dropped): its mark goes and the hold ends. Never
// raises: a discard must not depend on it; a mark that stays is nobody's
// then and goes with the next station that meets it.
void Vergessen(std::unique_ptr<THalt>& Halt);

// The marked bookings of every station; empty when the table cannot be read.
QSet<int> Alle();

// Walks the marks nobody holds, each held meanwhile; Entfernen removes what
// the mark names and says whether the mark may go. A failure of one mark
// leaves it for the next walk.
void VerlasseneAbarbeiten(const std::function<bool(const TMarke&)>& Entfernen);

}  // namespace Arbeitskopien
