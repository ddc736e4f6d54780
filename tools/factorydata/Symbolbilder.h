#pragma once
// The pictures of the catalogue: symbol pictures per picture tooth, defect
// and mask pictures, and the button glyphs. Every picture is a 24-bit BMP
// whose bottom-left pixel is the transparent colour.
#include "tools/factorydata/Zahnkranz.h"

#include <QImage>
#include <QString>

// How a picture number (LinkDraufsicht) is drawn; the catalogue's
// "Bildarten.txt" names one per number, with a colour where the kind has one.
struct TBildart {
    int Nummer = 0;
    QString Art;     // "Zahn", "Fehlend", "Metallkrone", ... see Symbolbilder.cpp
    QColor Farbe;
};

// The picture of a kind for a picture tooth (tooth symbols: the tooth's
// rectangle; model symbols: the model rectangle; jaw symbols: a jaw half;
// quadrant symbols: a quarter of the chart).
QImage SymbolBild(const TZahnkranz& Kranz, const TBildart& Art, int BildZahn);
// A tooth symbol as a view shows it: the kind painted in the tooth's frame
// onto a picture of the form's Rechteck size, its root hidden in the gum.
QImage AnsichtsSymbolBild(const TZahnForm& Form, const TBildart& Art);
// The defect picture of a picture tooth: marks on the crown.
QImage DefektBild(const TZahnkranz& Kranz, int BildZahn);
// A 24 x 24 button glyph in the colour of its symbol, with a tooth outline.
QImage Glyphe(const QColor& Farbe, int Form);

// The blob forms of a 24-bit picture: its BMP file image, and that image
// compressed as the catalogue keeps its symbol pictures.
QByteArray BmpBytes(const QImage& Bild);
QByteArray GepackterBmp(const QImage& Bild);
