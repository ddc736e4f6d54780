#pragma once
// The drawn teeth of the chart: one outline per tooth type in the tooth's own
// frame (cervical line at y = 0, crown towards +y, roots towards -y), placed
// on the arch by a transform. Every picture of a tooth (plain, absent, with a
// crown, ...) is drawn through the same shape, so the pictures match the chart.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <functional>
#include <vector>

struct TZahnForm {
    int Zahn = 0;           // 11 ... 18 or 41 ... 48: the picture teeth
    double Breite = 0;      // crown width at its widest
    double Krone = 0;       // crown length from the cervical line
    double Wurzel = 0;      // root length
    QPainterPath KronenPfad;
    QPainterPath WurzelPfad;
    QTransform Lage;        // tooth frame -> chart picture
    QRect Rechteck;         // bounding box on the chart, one pixel margin

    QPainterPath Umriss() const { return KronenPfad.united(WurzelPfad); }
    // The crown's centre in the tooth frame and in picture coordinates.
    QPointF KronenMitteLokal() const { return {0, Krone * 0.55}; }
    QPoint KronenMitteImBild() const;
    // Maps the tooth frame onto the tooth's own picture.
    QTransform BildLage() const;
};

// The crown outline of a tooth's type (by its digit: incisor, canine,
// premolar, molar) in the tooth frame, Breite wide and Krone long.
QPainterPath KronenUmriss(int Zahn, double Breite, double Krone);

// The 16 picture teeth (11 ... 18, 41 ... 48) placed on their arches of a
// chart picture of 350 x 717 pixels.
std::vector<TZahnForm> ZahnFormen();

inline constexpr int ChartBreite = 350;
inline constexpr int ChartHoehe = 717;

// The transparent colour of every picture: the bottom-left pixel.
inline const QRgb TransparentFarbe = qRgb(255, 0, 255);

using TMaler = std::function<void(QPainter&, const TZahnForm&)>;

// A picture of the tooth's rectangle: Maler paints in the tooth frame onto a
// transparent ground; what ends half transparent or less becomes the
// transparent colour, so no fringe of it is left at the edges.
QImage ZahnBild(const TZahnForm& Form, const TMaler& Maler);
// The same picture with the teeth of quadrants 2 and 3 as the chart uses them.
QImage Gespiegelt(const QImage& Bild);

// Painting steps shared by the symbol pictures.
void MaleWurzel(QPainter& P, const TZahnForm& F);
void MaleKrone(QPainter& P, const TZahnForm& F, QColor Hell, QColor Dunkel);
void MaleNatuerlichenZahn(QPainter& P, const TZahnForm& F);
