/*
 * Supplies the position of the defect mark for a tooth slot from a compiled-in table whose values
 * an INI file may override one by one. The two halves of the slot range share sixteen entries, so
 * an override for slot 3 also moves the mark of slot 19. Get works straight after construction,
 * and LeseDefPos may be called again at a later time.
 */
#include "lib/kalvorutil/chart/DefektOffsets.h"

#include "platform/os/TIniFile.h"

#include <limits>

namespace {

// The pair at index 0 is a placeholder that lets slot n be read as element n; without it the table
// would shift by one slot.
constexpr std::array<TDefektOffset, 17> Eingebaut = {{{0, 0},
                                                       {57, 22},
                                                       {26, 34},
                                                       {39, 56},
                                                       {41, 59},
                                                       {42, 27},
                                                       {36, 35},
                                                       {29, 55},
                                                       {34, 70},
                                                       {52, 49},
                                                       {49, 37},
                                                       {52, 38},
                                                       {50, 34},
                                                       {46, 42},
                                                       {42, 72},
                                                       {42, 93},
                                                       {38, 102}}};

// The range is checked before narrowing, so 40000 gives Vorgabe and does not wrap to -25536.
std::int16_t Lese16Bit(const TIniFile& Ini, const QString& Key, std::int16_t Vorgabe)
{
    const int Wert = Ini.ReadInteger(QStringLiteral("DefektOffset"), Key, Vorgabe);
    return Wert >= std::numeric_limits<std::int16_t>::min() && Wert <= std::numeric_limits<std::int16_t>::max()
               ? std::int16_t(Wert)
               : Vorgabe;
}

}  // namespace

TDefektOffsets::TDefektOffsets() : Werte(Eingebaut)
{
}

TDefektOffset TDefektOffsets::Get(int Slot) const
{
    // This keeps the index below within 1 to 16: slot 17 becomes 1 and 32 becomes 16, while 33
    // would give 17, one past the end.
    if (Slot < 1 || Slot > 32)
        return {};
    return Werte[Slot > 16 ? Slot - 16 : Slot];
}

void TDefektOffsets::LeseDefPos(const QString& IniFileName)
{
    Werte = Eingebaut;
    const TIniFile Ini(IniFileName);
    for (int Slot = 1; Slot <= 16; ++Slot) {
        // The default comes from Eingebaut and not from Werte, so a key dropped from the file
        // returns to its built-in value.
        Werte[Slot].dX = Lese16Bit(Ini, QStringLiteral("dX%1").arg(Slot), Eingebaut[Slot].dX);
        Werte[Slot].dY = Lese16Bit(Ini, QStringLiteral("dY%1").arg(Slot), Eingebaut[Slot].dY);
    }
}
