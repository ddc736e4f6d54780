#include "plan/PlanLayout.h"

#include <algorithm>

bool IstStarterSeite(TPlanSeite Seite)
{
    switch (Seite) {
    case TPlanSeite::tshParameter:
    case TPlanSeite::tshPatientenDaten:
    case TPlanSeite::tshRecall:
    case TPlanSeite::tshFlyer:
    case TPlanSeite::tshVdds:
    case TPlanSeite::tshWahlleistungen:
    case TPlanSeite::tshRVK:
        return true;
    default:
        return false;
    }
}

TPlanSeite StartSeite(int GZSStartseite)
{
    switch (GZSStartseite) {
    case 0:
    case 1:
        return TPlanSeite::tshZahnschemaPhoto;
    case 2:
    case 3:
        return TPlanSeite::tshZahnkreuz;
    case 5:
        return TPlanSeite::tshVideos;
    default:
        return TPlanSeite::tshBilder;
    }
}

TPlatzierung ErstePlatzierung(const TPlatzierung& Gespeichert, int BildschirmBreite, int BildschirmHoehe,
                              int FormBreite, int FormHoehe)
{
    TPlatzierung P = Gespeichert;
    if (P.AppWidth == 0) {
        // Halves are cut toward zero, as the stored integers always were.
        P.AppLeft = (BildschirmBreite - FormBreite) / 2;
        P.AppTop = BildschirmHoehe > 600 ? (BildschirmHoehe - FormHoehe) / 2 : P.AppLeft;
        P.AppWidth = FormBreite;
        P.AppHeight = FormHoehe;
    }
    P.Maximiert = BildschirmHoehe <= 600 || P.AppWinState == wsMaximized;
    return P;
}

TGroessenKlasse GroessenKlasse(int FormBreite, int FormHoehe, int Daneben)
{
    constexpr TGroessenKlasse Gross{848, 858, true, 884, 724}, Mittel{592, 594, true, 708, 580},
        Klein{368, 363, false, 532, 436};
    auto Passt = [&](const TGroessenKlasse& K) { return K.SchemaBreite + Daneben <= FormBreite; };
    if (FormBreite >= 1280 && FormHoehe >= 960 && Passt(Gross))
        return Gross;
    if (FormBreite >= 1024 && Passt(Mittel))
        return Mittel;
    // A window of 1024 pixels or more keeps the controls under a chart made
    // small for the header's sake: there is room for them.
    TGroessenKlasse K = Klein;
    K.ControlsUnterSchema = FormBreite >= 1024;
    return K;
}

int DropDownZeilen(int Zeilen)
{
    return std::clamp(Zeilen, 0, 10);
}

