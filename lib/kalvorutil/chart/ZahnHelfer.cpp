/*
 * Works out jaw, quadrant, front or side position and neighbours from the digits of the tooth
 * number alone. The two neighbour functions share one routine and differ only in the step handed
 * to it, so a gap closure is treated alike in both directions.
 */
#include "lib/kalvorutil/chart/ZahnHelfer.h"

#include "lib/kalvorutil/chart/ZahnTypes.h"

namespace {

int NachAussen(int Zahn)
{
    return IstZahnNr(Zahn) && Zahn % 10 < 8 ? Zahn + 1 : 0;
}

int ZurMitte(int Zahn)
{
    if (!IstZahnNr(Zahn))
        return 0;
    switch (Zahn) {
    case 11: return 21;
    case 21: return 11;
    case 31: return 41;
    case 41: return 31;
    default: return Zahn - 1;
    }
}

int MitLueckenschluss(int Zahn, int (*Schritt)(int), const TLueckenschlussTest& IstLueckenschluss)
{
    // An empty test or a neighbour of 0 ends after one step. From 14 outward with a gap closure at
    // 15 the result is 16, even if 16 is one too.
    const int Nachbar = Schritt(Zahn);
    return Nachbar != 0 && IstLueckenschluss && IstLueckenschluss(Nachbar) ? Schritt(Nachbar) : Nachbar;
}

}  // namespace

int KieferVonZahn(int Zahn)
{
    if (Zahn == 1 || (IstZahnNr(Zahn) && Zahn < 30))
        return 1;
    if (Zahn == -1 || (IstZahnNr(Zahn) && Zahn > 30))
        return -1;
    return 0;
}

int QuadrantVonZahn(int Zahn)
{
    if (Zahn == 1)
        return 1;
    if (Zahn == -1)
        return 3;
    return IstZahnNr(Zahn) ? Zahn / 10 : 0;
}

bool IstFrontzahn(int Zahn)
{
    if (!IstZahnNr(Zahn))
        return false;
    return Zahn % 10 <= (Zahn < 30 ? 5 : 4);
}

bool IstSeitenzahn(int Zahn)
{
    return !IstFrontzahn(Zahn);
}

int NaechsterZahn(int Zahn, const TLueckenschlussTest& IstLueckenschluss)
{
    return MitLueckenschluss(Zahn, NachAussen, IstLueckenschluss);
}

int VorigerZahn(int Zahn, const TLueckenschlussTest& IstLueckenschluss)
{
    return MitLueckenschluss(Zahn, ZurMitte, IstLueckenschluss);
}
