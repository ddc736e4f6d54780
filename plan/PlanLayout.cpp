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
    TGroessenKlasse K = FormBreite >= 1280 && FormHoehe >= 960 ? Gross : FormBreite >= 1024 ? Mittel : Klein;
    // The chart alone steps down where it would lie over the header; the
    // video page has no header, and the controls under the chart find room
    // under a smaller chart too.
    for (const TGroessenKlasse& Kleiner : {Mittel, Klein})
        if (K.SchemaBreite + Daneben > FormBreite && Kleiner.SchemaBreite < K.SchemaBreite) {
            K.SchemaBreite = Kleiner.SchemaBreite;
            K.SchemaHoehe = Kleiner.SchemaHoehe;
        }
    return K;
}

int DropDownZeilen(int Zeilen)
{
    return std::clamp(Zeilen, 0, 10);
}

