#pragma once
// The photographic chart's files: the chart picture, the hit mask, the layout
// file and the defect offsets, all derived from the same drawn teeth.
#include "tools/factorydata/ZahnForm.h"

#include <QImage>
#include <QString>

#include <map>
#include <vector>

class TZahnkranz {
public:
    TZahnkranz();

    // The shape of a picture tooth (11 ... 18, 41 ... 48).
    const TZahnForm& Form(int BildZahn) const;
    // The picture tooth of any tooth: 21-28 use 11-18, 31-38 use 41-48.
    static int BildZahnVon(int Zahn);
    // The tooth's rectangle on the chart; quadrants 2 and 3 mirror 1 and 4.
    QRect ZahnRect(int Zahn) const;
    QRect ModellRect(int Zahn) const;
    // A model symbol's picture size and a jaw half's size.
    static QSize ModellGroesse() { return {12, 12}; }
    static QSize KieferGroesse() { return {ChartBreite, ChartHoehe / 2}; }
    static QSize QuadrantGroesse() { return {ChartBreite / 2, ChartHoehe / 2}; }

    // The plain tooth as the chart shows it, for the picture teeth.
    const QImage& Zahnbild(int BildZahn) const { return Zahnbilder.at(BildZahn); }

    // The chart picture; without teeth only the gums of both arches.
    QImage ChartBild(bool MitZaehnen = true) const;
    QImage Maske() const;
    // The defect offsets of slots 1 to 16 (index 0 unused).
    std::vector<QPoint> DefektOffsets() const;

    // Writes gzsdefault.BMP, Hinter.bmp, gzsdefault.REC and DefPos.ini.
    void Schreibe(const QString& Ordner) const;

private:
    std::vector<TZahnForm> Formen;
    std::map<int, QImage> Zahnbilder;
};

// The hit-mask colour of a tooth in its half of the picture.
QRgb MaskenFarbe(int Zahn);
