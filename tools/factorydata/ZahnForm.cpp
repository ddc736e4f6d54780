/*
 * Computes the shape and place of 16 teeth and paints pictures of them. ZahnFormen lets Platziere
 * walk along two elliptical arches; for each tooth it scales the measures, builds crown and root
 * paths in the tooth's own frame and derives the transform and bounding box on the chart. ZahnBild
 * later runs a painting function through that transform and turns the soft-edged result into a
 * picture with one key colour for transparency. The Male functions are such painting steps and
 * work in the tooth frame, so they need no knowledge of the chart.
 */
#include "tools/factorydata/ZahnForm.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

enum class Typ { Schneide, Eck, Praemolar, Molar };

// Measures of one tooth before scaling; Wurzeln is the number of roots, and Art picks the biting
// edge in Krone.
struct TMasse {
    Typ Art;
    double Breite, Krone, Wurzel;
    int Wurzeln;
};

// Widths and lengths in chart pixels, by tooth digit 1 to 8.
constexpr TMasse Oben[8] = {
    {Typ::Schneide, 25, 31, 34, 1}, {Typ::Schneide, 20, 27, 31, 1}, {Typ::Eck, 22, 31, 42, 1},
    {Typ::Praemolar, 21, 26, 34, 2}, {Typ::Praemolar, 20, 25, 33, 1}, {Typ::Molar, 29, 25, 31, 3},
    {Typ::Molar, 27, 24, 29, 3},       {Typ::Molar, 24, 22, 25, 3},
};
constexpr TMasse Unten[8] = {
    {Typ::Schneide, 17, 26, 30, 1}, {Typ::Schneide, 18, 26, 32, 1}, {Typ::Eck, 21, 30, 40, 1},
    {Typ::Praemolar, 20, 25, 34, 1}, {Typ::Praemolar, 21, 25, 34, 1}, {Typ::Molar, 31, 25, 31, 2},
    {Typ::Molar, 29, 24, 29, 2},       {Typ::Molar, 26, 22, 26, 2},
};

// Applied to width, crown and root alike in Platziere: the first upper tooth, 25 wide in the
// table, is drawn 33 wide.
constexpr double Massstab = 1.32;
constexpr double Luecke = 5.0;  // between neighbouring teeth at the cervical line

// The crown: narrow at the cervical line, widest at two thirds, with the
// biting edge of its type.
QPainterPath Krone(const TMasse& M)
{
    // The neck is 0.8 of the width. Wurzeln and Platziere use the same 0.8, so the three must
    // change together or roots and spacing no longer fit the crown.
    const double H = M.Breite / 2, C = M.Krone, Hals = H * 0.8;
    QPainterPath P(QPointF(-Hals, 0));
    P.cubicTo(QPointF(-H * 0.95, C * 0.25), QPointF(-H * 1.02, C * 0.55), QPointF(-H * 0.92, C * 0.78));
    // Each case starts at the left shoulder (-0.92 H, 0.78 C) and must end at the right one (0.92
    // H, 0.78 C), because the closing curve below continues from there.
    switch (M.Art) {
    case Typ::Schneide:
        P.cubicTo(QPointF(-H * 0.85, C), QPointF(-H * 0.4, C * 1.02), QPointF(0, C * 1.02));
        P.cubicTo(QPointF(H * 0.4, C * 1.02), QPointF(H * 0.85, C), QPointF(H * 0.92, C * 0.78));
        break;
    case Typ::Eck:
        P.cubicTo(QPointF(-H * 0.7, C * 0.9), QPointF(-H * 0.25, C * 0.96), QPointF(0, C * 1.04));
        P.cubicTo(QPointF(H * 0.25, C * 0.96), QPointF(H * 0.7, C * 0.9), QPointF(H * 0.92, C * 0.78));
        break;
    case Typ::Praemolar:
        P.cubicTo(QPointF(-H * 0.8, C * 0.92), QPointF(-H * 0.35, C * 0.98), QPointF(0, C * 1.03));
        P.cubicTo(QPointF(H * 0.35, C * 0.98), QPointF(H * 0.8, C * 0.92), QPointF(H * 0.92, C * 0.78));
        break;
    case Typ::Molar:
        // Four curves instead of two: they make two cusps with a dip to 0.94 C between them.
        P.cubicTo(QPointF(-H * 0.9, C * 0.95), QPointF(-H * 0.65, C * 1.02), QPointF(-H * 0.45, C * 0.98));
        P.cubicTo(QPointF(-H * 0.3, C * 0.93), QPointF(-H * 0.15, C * 0.9), QPointF(0, C * 0.94));
        P.cubicTo(QPointF(H * 0.15, C * 0.98), QPointF(H * 0.35, C * 1.03), QPointF(H * 0.5, C * 0.99));
        P.cubicTo(QPointF(H * 0.7, C * 0.95), QPointF(H * 0.9, C * 0.95), QPointF(H * 0.92, C * 0.78));
        break;
    }
    P.cubicTo(QPointF(H * 1.02, C * 0.55), QPointF(H * 0.95, C * 0.25), QPointF(Hals, 0));
    P.closeSubpath();
    return P;
}

// One tapering root from the cervical line, centred at X, Halb wide at its
// base, leaning by Neigung at its tip.
QPainterPath EineWurzel(double X, double Halb, double Laenge, double Neigung)
{
    const double Spitze = X + Neigung;
    // The root starts at y = 1.5, inside the crown, which begins at y = 0. The overlap lets Umriss
    // unite both into one outline instead of two shapes that merely touch.
    QPainterPath P(QPointF(X - Halb, 1.5));
    P.cubicTo(QPointF(X - Halb * 1.05, -Laenge * 0.5), QPointF(Spitze - Halb * 0.7, -Laenge * 0.85),
              QPointF(Spitze - Halb * 0.3, -Laenge));
    // Rounds the tip. The control point lies at 1.05 of the length, so the curve itself reaches
    // 1.025.
    P.quadTo(QPointF(Spitze, -Laenge * 1.05), QPointF(Spitze + Halb * 0.3, -Laenge));
    P.cubicTo(QPointF(Spitze + Halb * 0.7, -Laenge * 0.85), QPointF(X + Halb * 1.05, -Laenge * 0.5),
              QPointF(X + Halb, 1.5));
    P.closeSubpath();
    return P;
}

QPainterPath Wurzeln(const TMasse& M)
{
    const double Hals = M.Breite / 2 * 0.8, L = M.Wurzel;
    QPainterPath P;
    if (M.Wurzeln == 1) {
        P.addPath(EineWurzel(0, Hals * 0.92, L, 0));
    } else if (M.Wurzeln == 2) {
        // Each root is half as wide as the neck: the left one spans -Hals to 0 at its base, the
        // right one 0 to Hals. The negative and positive lean spreads the tips.
        const double B = Hals * 0.5;
        P.addPath(EineWurzel(-Hals + B, B, L, -B * 0.5));
        P.addPath(EineWurzel(Hals - B, B, L * 0.96, B * 0.5));
        P.addPath(EineWurzel(0, Hals * 0.55, L * 0.3, 0));  // the root trunk joining them
    } else {
        // The outer roots are centred at 0.6 Hals on either side and reach in to 0.2 Hals; the
        // middle one is 0.42 Hals wide to each side, so all three overlap at the base.
        const double B = Hals * 0.4;
        P.addPath(EineWurzel(-Hals + B, B, L * 0.92, -B * 0.9));
        P.addPath(EineWurzel(0, B * 1.05, L, 0));
        P.addPath(EineWurzel(Hals - B, B, L * 0.9, B * 0.9));
        P.addPath(EineWurzel(0, Hals * 0.6, L * 0.3, 0));
    }
    // Merges the overlapping roots into one outline. Otherwise the pen would draw their inner
    // edges, and the path's default odd-even fill would leave holes where two roots overlap.
    return P.simplified();
}

// The cervical line of an arch as an ellipse around (175, Mitte); Oben
// opens the arch downwards (front teeth at the top of the picture).
struct TBogen {
    // T = 0 is the midline, and growing T runs to the left side of the picture. For the upper arch
    // with Mitte 270 and B 210 the midline point lies at y = 60.
    double Mitte, A, B;
    bool Oben;
    QPointF Punkt(double T) const
    {
        return {ChartBreite / 2.0 - A * std::sin(T), Mitte + (Oben ? -1 : 1) * B * std::cos(T)};
    }
    // Unit vector from the point towards the inside of the arch.
    QPointF Innen(double T) const
    {
        // The negated gradient of the ellipse, which is perpendicular to the arch; the direction
        // to the centre would not be, except on the axes.
        QPointF N(std::sin(T) / A, (Oben ? 1 : -1) * std::cos(T) / B);
        return N / std::hypot(N.x(), N.y());
    }
};

// The arch parameter at arc length S from the midline.
double ParameterBeiLaenge(const TBogen& Bogen, double S)
{
    // An ellipse's arc length has no elementary formula, so short chords are added up. With half
    // axes of at most 210 a step covers about 0.1 pixel, which bounds the overshoot. A length of 0
    // or less gives T = 0.
    constexpr double Schritt = 0.0005;
    double T = 0, Gelaufen = 0;
    QPointF Vorher = Bogen.Punkt(0);
    while (Gelaufen < S) {
        T += Schritt;
        const QPointF Jetzt = Bogen.Punkt(T);
        Gelaufen += std::hypot(Jetzt.x() - Vorher.x(), Jetzt.y() - Vorher.y());
        Vorher = Jetzt;
    }
    return T;
}

void Platziere(std::vector<TZahnForm>& Formen, const TMasse (&Masse)[8], const TBogen& Bogen, int Quadrant)
{
    // Half a gap at the midline; the mirrored neighbour brings the other half.
    double S = Luecke / 2;
    for (int I = 0; I < 8; ++I) {
        TMasse M = Masse[I];
        M.Breite *= Massstab;
        M.Krone *= Massstab;
        M.Wurzel *= Massstab;
        // S is where the tooth's share of the arch begins: its neck with 3 pixels on each side.
        // For the first upper tooth the neck is 26.4, so its centre lies at 2.5 + 13.2 + 3 = 18.7
        // and the next share begins at 2.5 + 26.4 + 6 + 5 = 39.9.
        const double T = ParameterBeiLaenge(Bogen, S + M.Breite * 0.8 / 2 + 3);
        S += M.Breite * 0.8 + 6 + Luecke;
        TZahnForm F;
        F.Zahn = Quadrant * 10 + I + 1;
        F.Breite = M.Breite;
        F.Krone = M.Krone;
        F.Wurzel = M.Wurzel;
        F.KronenPfad = Krone(M);
        F.WurzelPfad = Wurzeln(M);
        const QPointF P = Bogen.Punkt(T), U = Bogen.Innen(T);
        F.Lage.translate(P.x(), P.y());
        // Turns the frame's +y axis, the crown's direction, onto the inward vector U. QTransform
        // applies the later call first, so the tooth is turned about its own origin and then moved
        // to the arch.
        F.Lage.rotateRadians(std::atan2(-U.x(), U.y()));
        const QRectF Box = F.Lage.map(F.Umriss()).boundingRect();
        // Rounds outwards and adds one pixel, which leaves room for the outline pen that reaches
        // beyond the path.
        F.Rechteck = QRect(QPoint(int(std::floor(Box.left())) - 1, int(std::floor(Box.top())) - 1),
                           QPoint(int(std::ceil(Box.right())) + 1, int(std::ceil(Box.bottom())) + 1));
        Formen.push_back(F);
    }
}

}  // namespace

QPoint TZahnForm::KronenMitteImBild() const
{
    return BildLage().map(KronenMitteLokal()).toPoint();
}

QTransform TZahnForm::BildLage() const
{
    // The left factor acts first: tooth frame to chart, then the rectangle's corner to (0, 0).
    return Lage * QTransform::fromTranslate(-Rechteck.left(), -Rechteck.top());
}

QPainterPath KronenUmriss(int Zahn, double Breite, double Krone)
{
    const int Ziffer = Zahn % 10;
    const Typ Art = Ziffer <= 2 ? Typ::Schneide : Ziffer == 3 ? Typ::Eck : Ziffer <= 5 ? Typ::Praemolar : Typ::Molar;
    // The root measures are placeholders that the crown does not use. The "::" is needed because
    // the parameter Krone hides the function of that name.
    return ::Krone(TMasse{Art, Breite, Krone, 0, 1});
}

std::vector<TZahnForm> ZahnFormen()
{
    std::vector<TZahnForm> Formen;
    Platziere(Formen, Oben, TBogen{270, 124, 210, true}, 1);
    // The centre is mirrored from the upper arch: 717 - 1 - 270 = 446, which puts the lower
    // midline point at y = 652.
    Platziere(Formen, Unten, TBogen{ChartHoehe - 1 - 270.0, 120, 206, false}, 4);
    return Formen;
}

QImage ZahnBild(const TZahnForm& Form, const TMaler& Maler)
{
    QImage Weich(Form.Rechteck.size(), QImage::Format_ARGB32_Premultiplied);
    Weich.fill(Qt::transparent);
    {
        // The painter must be gone before the pixels are read, hence the block.
        QPainter P(&Weich);
        P.setRenderHint(QPainter::Antialiasing);
        P.setTransform(Form.BildLage());
        Maler(P, Form);
    }
    QImage Bild(Weich.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < Bild.height(); ++Y) {
        const QRgb* Quelle = reinterpret_cast<const QRgb*>(Weich.constScanLine(Y));
        QRgb* Ziel = reinterpret_cast<QRgb*>(Bild.scanLine(Y));
        for (int X = 0; X < Bild.width(); ++X) {
            const QRgb Pixel = Quelle[X];
            Ziel[X] = TransparentFarbe;
            // An edge pixel becomes either fully opaque or the key colour. Unpremultiplying
            // restores its full colour, which would otherwise be darkened by its partial alpha.
            if (qAlpha(Pixel) > 128) {
                const QRgb Voll = qUnpremultiply(Pixel) | 0xFF000000;
                // Paint that happens to equal the key colour is moved by one step of red, so it
                // does not turn transparent.
                Ziel[X] = Voll == TransparentFarbe ? qRgb(254, 0, 255) : Voll;
            }
        }
    }
    // Holds even if the painting reached this corner, since the corner pixel defines the
    // transparent colour.
    Bild.setPixel(0, Bild.height() - 1, TransparentFarbe);
    return Bild;
}

QImage Gespiegelt(const QImage& Bild)
{
    return Bild.mirrored(true, false);
}

void MaleWurzel(QPainter& P, const TZahnForm& F)
{
    QLinearGradient G(-F.Breite / 2, 0, F.Breite / 2, 0);
    G.setColorAt(0, QColor(196, 164, 112));
    G.setColorAt(0.45, QColor(238, 220, 178));
    G.setColorAt(1, QColor(186, 152, 100));
    P.setPen(QPen(QColor(116, 88, 52), 1.1));
    P.setBrush(G);
    P.drawPath(F.WurzelPfad);
}

// Lays three coats over each other: the body with its outline, a shadow fading out at 35 percent
// of the crown, and a highlight left of the middle. The pen is switched off after the first coat
// so the outline is stroked once.
void MaleKrone(QPainter& P, const TZahnForm& F, QColor Hell, QColor Dunkel)
{
    QRadialGradient G(QPointF(-F.Breite * 0.15, F.Krone * 0.45), F.Breite * 0.75);
    G.setColorAt(0, Hell);
    G.setColorAt(1, Dunkel);
    P.setPen(QPen(QColor(92, 88, 84), 1.1));
    P.setBrush(G);
    P.drawPath(F.KronenPfad);
    // The cervical third lies in shadow, the enamel catches a light.
    QLinearGradient Schatten(0, 0, 0, F.Krone * 0.35);
    Schatten.setColorAt(0, QColor(120, 100, 70, 90));
    Schatten.setColorAt(1, QColor(120, 100, 70, 0));
    P.setPen(Qt::NoPen);
    P.setBrush(Schatten);
    P.drawPath(F.KronenPfad);
    QRadialGradient Licht(QPointF(-F.Breite * 0.18, F.Krone * 0.5), F.Breite * 0.22);
    Licht.setColorAt(0, QColor(255, 255, 255, 220));
    Licht.setColorAt(1, QColor(255, 255, 255, 0));
    P.setBrush(Licht);
    P.drawEllipse(QPointF(-F.Breite * 0.18, F.Krone * 0.5), F.Breite * 0.16, F.Krone * 0.26);
}

void MaleNatuerlichenZahn(QPainter& P, const TZahnForm& F)
{
    // The root goes first, so the crown covers the strip where the two overlap.
    MaleWurzel(P, F);
    MaleKrone(P, F, QColor(253, 252, 246), QColor(214, 208, 186));
}
