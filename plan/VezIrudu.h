#pragma once
// The rules of the one-click entry: which teeth and levels an assignment is
// valid for, the tooth across the midline, where the entry choice opens, and
// the run that places an entry after a click.
#include <QRect>
#include <QSize>

#include <vector>

class TPlanSitzung;

// ValidFor 0 every tooth, 1 front teeth, 2 side teeth, 3 x1–x7, 4 x8,
// 5 x1–x3, 6 x4–x8; any other value no tooth.
bool VezIruduGueltigFuer(int ValidFor, int Zahn);
// ValidPlan 0 every level, 1 level 1, 2 levels 2 to 99; any other never.
bool VezIruduGueltigAuf(int ValidPlan, int Ebene);
// 11 and 21, 31 and 41 (and so on) swap; 0 for anything else.
int ZahnGegenueber(int Zahn);
// The entry choice beside the pressed button (its screen rectangle): 16
// pixels an entry plus 30 high, kept inside the screen.
QRect OCJAuswahlLage(const QRect& Knopf, const QSize& Bildschirm, int Breite, int Eintraege);

// One placement of the current one-click entry after a click on a tooth or
// a jaw: the click range and gap, the anchors, the passes over the entry's
// assignments as one undo step, and every cursor back as it was.
class TVezIruduLauf {
public:
    TVezIruduLauf(TPlanSitzung& S, int Zahn);
    void Ausfuehren();

    // What the click made of the teeth, for the tests.
    bool Luecke = false;
    int L = 0, R = 0;                 // the gap after the anchor adjustment
    std::vector<int> Bereich;         // the click range
    std::vector<int> Quer;            // the across-midline part
    int Unten = 0, Oben = 0, Fern = 0;
    bool Kiefer = false;

private:
    void BereichBestimmen();
    void AnkerBestimmen();
    bool ZeileVorbereiten();
    void Setzen(int Zahn);
    void ErsterDurchgang(int Rolle);
    void RolleAufZahn(int Rolle, int Zahn, bool Plus10);
    void NachbarnErfassen(int Zahn, bool Plus10);
    void Erfassen(std::vector<int>& Liste, int Zahn);
    bool Fehlt(int Zahn);
    bool Traegt79(int Zahn);

    TPlanSitzung& Z;
    int Geklickt;
    int Befund;
    // Lower-digit neighbours of the range's teeth and of the teeth t + 10;
    // higher-digit neighbours of the range with the across-midline ones of
    // t + 10; higher-digit of t + 10 with the across-midline ones of the range.
    std::vector<int> Nachbarn[4];
    bool HoeherErfasst = false;
    bool ZeileHoeherErfasst = false;
};
