#pragma once
// Where, within a tooth's picture, the defect mark goes when a tooth carries
// a defect without a defect picture: one (dX, dY) pair per tooth slot 1 to
// 16; slots 17 to 32 use the pair of slot n - 16.
#include <QString>

#include <array>
#include <cstdint>

struct TDefektOffset {
    std::int16_t dX = 0;
    std::int16_t dY = 0;
    bool operator==(const TDefektOffset&) const = default;
};

class TDefektOffsets {
public:
    TDefektOffsets();  // the built-in table

    // Slot 1 to 32; any other slot (a tooth in no slot) gives 0, 0.
    TDefektOffset Get(int Slot) const;

    // Starts again from the built-in table and takes every key "dX" or "dY"
    // + slot (1 to 16, no leading zero) of section "DefektOffset" that the
    // file holds as a 16-bit integer. A missing file keeps the built-in table.
    // The chart reads its data path's DefPos.ini at every activation.
    void LeseDefPos(const QString& IniFileName);

private:
    std::array<TDefektOffset, 17> Werte;  // index 0 unused
};
