#pragma once
// The legend picture of a planning symbol: the symbol's top view for the
// tooth (pictures exist for quadrants 1 and 4; the other two are mirrored),
// laid over the chart's background colour and stored as a BMP file image in
// GZSLegende.db, once per symbol and plan level.
#include <QImage>

class TPlanSitzung;

class TLegendenBild {
public:
    explicit TLegendenBild(TPlanSitzung& S) : Sitzung(S) {}

    // True when no later record of the symbol can add a legend row to the
    // level: the row is there (found or appended), or the symbol draws none.
    bool Anlegen(int Buchung, int Ebene, int Zahn, int JumSym);
    // The picture tooth of a tooth: quadrant 2 shows quadrant 1's picture,
    // quadrant 3 quadrant 4's; DrawAs 2 draws every tooth as its x1.
    static int BildZahn(int Zahn, int DrawAs);
    // The background the picture is laid over: the photographic chart's
    // colour while the tab "Planung" is on top, else the window colour.
    QColor Hintergrund() const;

private:
    TPlanSitzung& Sitzung;
};
