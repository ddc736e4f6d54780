#pragma once
// The 3D patient information: for every plan level with views in the print
// list one report "PATINFO3D.RPT" with that level's views, the findings
// views and the cost figures, the picture annex when the booking has
// pictures, and for the patient folder a cover sheet with a slogan first.
// The calculations can follow each patient information.
#include "documents/Ansicht3D.h"

class TPlanSitzung;

// The options of the 3D views window the print reads and writes.
struct TAnsicht3DOptionen {
    bool MitPatAnteil = false, MitInfoText = true, LaborKalkulation = false, PraxisKalkulation = false;
    bool ExportAnDsWin = false;
    // "Praxiskalkulation" chosen in a sums dialog: the practice calculation
    // follows every later patient information of the window.
    bool PraxisMarkiert = false;
};

class TPatInfo3DDruck {
public:
    enum TKnopf { Drucken, Senden, Mappe, MappeSenden };

    TPatInfo3DDruck(TPlanSitzung& S, const TDruckliste3D& Liste, TAnsicht3DOptionen& Optionen)
        : Sitzung(S), Liste(Liste), Optionen(Optionen)
    {
    }

    void btnDruckenClick(TKnopf Knopf);
    // One patient information of level L; false when the sums dialog was
    // not confirmed.
    bool PrintPatientInfo3D(int Ebene, bool MitBefund, int Kopien);

    // The window that owns the sums dialog.
    QWidget* Owner = nullptr;

private:
    void BilderSatzSchreiben(int Ebene, bool MitBefund);

    TPlanSitzung& Sitzung;
    const TDruckliste3D& Liste;
    TAnsicht3DOptionen& Optionen;
    bool LogoLabor = false, LogoPraxis = false;
};

// The selection of the 3D patient information of a booking and level.
QString PatInfo3DSelektion(int Buchung, int Ebene);
