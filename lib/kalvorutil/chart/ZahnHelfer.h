#pragma once
// Tooth helpers of the plan screen as plain functions of the tooth number,
// and the arch-order slot table the standard-care rules walk.
#include <array>
#include <functional>

// 1 for the upper jaw (11 to 28 and the jaw value 1), -1 for the lower jaw
// (31 to 48 and -1), 0 otherwise.
int KieferVonZahn(int Zahn);
// 1 to 4 for the teeth of a quadrant (1 counts as quadrant 1, -1 as 3), else 0.
int QuadrantVonZahn(int Zahn);
// Incisors, canines and first premolars: x1 to x5 above, x1 to x4 below.
bool IstFrontzahn(int Zahn);
// The negation of IstFrontzahn, for any number.
bool IstSeitenzahn(int Zahn);

// Whether a tooth carries a gap closure (the export code ")(" on the findings
// or the current level); the plan screen passes its own test.
using TLueckenschlussTest = std::function<bool(int Zahn)>;

// The neighbour away from the midline (x1 to x7 give x+1), 0 for x8 and for
// anything that is no tooth. A gap-closure neighbour is skipped once.
int NaechsterZahn(int Zahn, const TLueckenschlussTest& IstLueckenschluss = {});
// The neighbour toward the midline (x2 to x8 give x-1; 11 and 21, 31 and 41
// cross the midline), 0 otherwise. A gap-closure neighbour is skipped once by
// applying the same step again, so from 11 over a gap closure at 21 the
// result is 11.
int VorigerZahn(int Zahn, const TLueckenschlussTest& IstLueckenschluss = {});

// 34 slots in arch order: 99, 18 ... 11, 21 ... 28, 38 ... 31, 41 ... 48, 99.
inline constexpr std::array<int, 34> ZahnFolge = [] {
    std::array<int, 34> Folge{};
    Folge[0] = Folge[33] = 99;
    for (int I = 1; I <= 8; ++I) {
        Folge[I] = 19 - I;
        Folge[I + 8] = 20 + I;
        Folge[I + 16] = 39 - I;
        Folge[I + 24] = 40 + I;
    }
    return Folge;
}();
