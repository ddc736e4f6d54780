#pragma once
// The legend picture of a planning symbol: the symbol's top view for the
// tooth (pictures exist for quadrants 1 and 4; the other two are mirrored),
// laid over the chart's background colour and stored as a BMP file image in
// GZSLegende.db, once per symbol and plan level.
#include <QImage>
#include <QSet>

#include <functional>
#include <optional>

class TPlanSitzung;
class TTable;

class TLegendenBild {
public:
    explicit TLegendenBild(TPlanSitzung& S) : Sitzung(S) {}

    // True when no later record of the symbol can add a legend row to the
    // level: the row is there, or the symbol draws none. Gezeichnet holds
    // the symbols whose rows the walk has drawn so far; a row the level
    // already has is rewritten only when its picture comes out different,
    // so a run over an unchanged plan writes no legend at all.
    bool Anlegen(int Buchung, int Ebene, int Zahn, int JumSym, QSet<int>& Gezeichnet);
    // After the walk: the level's rows of every symbol the walk did not draw.
    void UebrigeLoeschen(int Buchung, int Ebene, const QSet<int>& Gezeichnet);
    // The picture tooth of a tooth: quadrant 2 shows quadrant 1's picture,
    // quadrant 3 quadrant 4's; DrawAs 2 draws every tooth as its x1.
    static int BildZahn(int Zahn, int DrawAs);
    // The background the picture is laid over: the photographic chart's
    // colour while the tab "Planung" is on top, else the window colour.
    QColor Hintergrund() const;

private:
    TPlanSitzung& Sitzung;
};

// Deletes the legend rows of a booking, of one level or (without Ebene) of
// all, except those whose symbol Bleibt keeps. The cursor's order and range
// come back as found, the cursor on the first row.
void LegendenZeilenLoeschen(TTable& Legende, int Buchung, std::optional<int> Ebene,
                            const std::function<bool(int JumSym)>& Bleibt = {});
