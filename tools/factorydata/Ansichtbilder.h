#pragma once
// The planning view's pictures: the dentition seen from the front and from
// the side with a face overlay each, the four jaw pictures, and the
// side-view symbol pictures of every picture tooth for the front view ("F"),
// the right view ("R") and the jaw views (""). All share one geometry, so a
// symbol drawn at the view's position lands on its tooth.
#include "tools/factorydata/Symbolbilder.h"

#include <QImage>
#include <QString>

class TZahnkranz;

// The size of every view and jaw picture: the chart's width and half its
// height, so that the jaw pictures are the chart's halves.
inline constexpr int AnsichtBreite = ChartBreite;
inline constexpr int AnsichtHoehe = ChartHoehe / 2;
// A front symbol shows one half of the mouth, the midline at its right
// edge; a side symbol the teeth of one side, the front teeth at its right
// edge. The view draws the left half's symbols mirrored.
inline constexpr int FrontSymbolBreite = AnsichtBreite / 2;
inline constexpr int SeitenSymbolBreite = 300;
// The face overlay's open areas.
inline const QRgb GesichtOffen = qRgb(0, 222, 0);

// The view pictures as the files hold them, every tooth standing: the side
// pictures show the left side, the view mirrors them for the right.
QImage FrontBild();
QImage SeitenBild();
QImage FrontGesicht();
QImage SeitenGesicht();
QImage Kieferbild(const TZahnkranz& Kranz, bool Oben, bool MitZaehnen);

// The side-view picture of a kind for a picture tooth and view code.
QImage SeitenSymbolBild(const TZahnkranz& Kranz, const TBildart& Art, int BildZahn, const QString& Code);

// The view's file names and pictures, in the order the listing names them.
struct TAnsichtsdatei {
    QString Name;
    QImage Bild;
};
std::vector<TAnsichtsdatei> Ansichtsdateien(const TZahnkranz& Kranz);
// Writes them into Ordner.
void SchreibeAnsichtsbilder(const TZahnkranz& Kranz, const QString& Ordner);
