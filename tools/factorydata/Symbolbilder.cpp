/*
 * Draws the catalogue's pictures with QPainter and turns them into BMP bytes. Tooth kinds are
 * painted through ZahnBild in the tooth's own frame: x = 0 is the tooth's axis, y = 0 the cervical
 * line, the root lies at negative y and the crown at positive y. Measures are mostly fractions of
 * the form's Breite, Krone and Wurzel, so one painter fits every tooth. Area symbols and glyphs
 * start from a picture filled with the transparent colour instead. No state is kept between calls;
 * later strokes simply cover earlier ones.
 */
#include "tools/factorydata/Symbolbilder.h"

#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/imaging/TBitmap.h"

#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace {

const QColor Gold(214, 170, 60), GoldDunkel(150, 108, 30);
const QColor Metall(196, 200, 208), MetallDunkel(120, 126, 138);
const QColor Zahnfleisch(232, 150, 154), ZahnfleischDunkel(206, 112, 120);
const QColor Kontur(70, 64, 60);

// The gradient runs across the tooth, dark at both edges with a light streak left of the middle:
// for Breite 30 it spans -15 to 15 and is brightest at -3. Hell is lightened here, so callers pass
// the plain colour.
void MaleMetall(QPainter& P, const QPainterPath& Pfad, QColor Hell, QColor Dunkel, double Breite)
{
    QLinearGradient G(-Breite / 2, 0, Breite / 2, 0);
    G.setColorAt(0, Dunkel);
    G.setColorAt(0.4, Hell.lighter(125));
    G.setColorAt(1, Dunkel);
    P.setPen(QPen(Kontur, 1.1));
    P.setBrush(G);
    P.drawPath(Pfad);
}

// Gum where the tooth was: covers the plain tooth's silhouette.
void MaleZahnfleisch(QPainter& P, const QPainterPath& Pfad)
{
    P.setPen(QPen(ZahnfleischDunkel, 1.1));
    P.setBrush(Zahnfleisch);
    P.drawPath(Pfad);
}

// A ring on the crown in the colour of a finding.
void MaleMarke(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    MaleNatuerlichenZahn(P, F);
    P.setPen(QPen(Farbe, 3));
    // Without this the ellipse would be filled with whatever brush the tooth left behind and hide
    // the crown.
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(F.KronenMitteLokal(), F.Breite * 0.28, F.Krone * 0.28);
}

void MaleKreuz(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    MaleNatuerlichenZahn(P, F);
    const double B = F.Breite * 0.35;
    P.setPen(QPen(Farbe, 3.2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(-B, -F.Wurzel * 0.6), QPointF(B, F.Krone * 0.8));
    P.drawLine(QPointF(B, -F.Wurzel * 0.6), QPointF(-B, F.Krone * 0.8));
}

void MaleLuecke(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    // No tooth is painted here; the gum covers the whole outline, root included, and the arcs go
    // on top.
    MaleZahnfleisch(P, F.Umriss());
    P.setPen(QPen(Farbe, 2.4, Qt::SolidLine, Qt::RoundCap));
    P.setBrush(Qt::NoBrush);
    const double B = F.Breite * 0.3, H = F.Krone * 0.5;
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. Both
    // arcs start at the top; the negative span takes the right half of the left ellipse, the
    // positive one the left half of the right ellipse, so the two bulge towards each other like
    // ")(".
    P.drawArc(QRectF(-B * 1.6, -H, B, 2 * H), 90 * 16, -180 * 16);
    P.drawArc(QRectF(B * 0.6, -H, B, 2 * H), 90 * 16, 180 * 16);
}

void MaleImplantat(QPainter& P, const TZahnForm& F, const QColor& Krone)
{
    const double B = F.Breite * 0.22, L = F.Wurzel * 0.9;
    QPainterPath Schraube;
    // The screw ends 2 pixels below the cervical line, so the crown, painted last, covers the
    // joint.
    Schraube.addRoundedRect(QRectF(-B, -L, 2 * B, L + 2), B * 0.6, B * 0.6);
    MaleMetall(P, Schraube, Metall, MetallDunkel, 2 * B);
    P.setPen(QPen(MetallDunkel, 1.2));
    // Thread lines stop short of both ends of the screw: for L = 20 they start at -16, -11.5, -7
    // and -2.5. With L of 6 or less there are none.
    for (double Y = -L + 4; Y < -2; Y += 4.5)
        P.drawLine(QPointF(-B, Y), QPointF(B, Y + 2));
    MaleKrone(P, F, Krone.lighter(115), Krone.darker(118));
}

void MaleTeleskop(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    MaleWurzel(P, F);
    MaleMetall(P, F.KronenPfad, Farbe, Farbe.darker(150), F.Breite);
    QPainterPath Innen;
    Innen.addRoundedRect(QRectF(-F.Breite * 0.3, F.Krone * 0.1, F.Breite * 0.6, F.Krone * 0.7), 3, 3);
    P.setPen(QPen(Farbe.darker(170), 1.4));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Innen);
}

void MaleKlammer(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    MaleNatuerlichenZahn(P, F);
    QPainterPath Bogen(QPointF(-F.Breite * 0.55, F.Krone * 0.35));
    // The control point lies at 0.75 of the crown, but the curve itself only comes down to 0.55 of
    // it, halfway between the control point and the ends.
    Bogen.quadTo(QPointF(0, F.Krone * 0.75), QPointF(F.Breite * 0.55, F.Krone * 0.35));
    P.setPen(QPen(Farbe.darker(140), 4.2, Qt::SolidLine, Qt::RoundCap));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Bogen);
    // The same path again, thinner and lighter, leaves the dark stroke as an edge on both sides
    // and makes the clasp look round.
    P.setPen(QPen(Farbe.lighter(130), 1.6, Qt::SolidLine, Qt::RoundCap));
    P.drawPath(Bogen);
}

void MaleErsatzzahn(QPainter& P, const TZahnForm& F, const QColor& Basis)
{
    QPainterPath Sattel;
    // The saddle reaches slightly below the cervical line, so the crown painted over it leaves no
    // gap: with Wurzel 40 it runs from -18 to 4.
    Sattel.addRoundedRect(QRectF(-F.Breite * 0.6, -F.Wurzel * 0.45, F.Breite * 1.2, F.Wurzel * 0.5 + 2), 6, 6);
    P.setPen(QPen(Basis.darker(140), 1.1));
    P.setBrush(Basis);
    P.drawPath(Sattel);
    MaleKrone(P, F, QColor(250, 250, 244), QColor(206, 200, 182));
}

void MaleGeschiebe(QPainter& P, const TZahnForm& F, const QColor& Farbe)
{
    MaleNatuerlichenZahn(P, F);
    QPainterPath Block;
    // The block begins inside the crown and sticks out 15 percent of the tooth's width on the
    // positive x side only.
    Block.addRect(QRectF(F.Breite * 0.3, F.Krone * 0.25, F.Breite * 0.35, F.Krone * 0.4));
    MaleMetall(P, Block, Farbe, Farbe.darker(160), F.Breite * 0.35);
}

// Tooth symbols painted in the tooth's frame, by kind.
void MaleArt(QPainter& P, const TZahnForm& F, const TBildart& A)
{
    // Kinds are matched by exact, case-sensitive name, and each match returns, so only an unknown
    // name reaches the throw at the end. The area kinds that SymbolBild handles itself (Modell,
    // Artikulator, Kiefer, Quadrant) are unknown here. A new tooth kind needs its branch in this
    // chain.
    const QString& Art = A.Art;
    if (Art == QLatin1String("Zahn"))
        return MaleNatuerlichenZahn(P, F);
    if (Art == QLatin1String("Fehlend")) {
        MaleZahnfleisch(P, F.Umriss());
        P.setPen(QPen(ZahnfleischDunkel.darker(120), 1, Qt::DashLine));
        P.setBrush(Qt::NoBrush);
        return P.drawPath(F.KronenPfad);
    }
    if (Art == QLatin1String("Krone")) {
        MaleWurzel(P, F);
        return MaleKrone(P, F, A.Farbe.lighter(112), A.Farbe.darker(125));
    }
    if (Art == QLatin1String("Metallkrone")) {
        MaleWurzel(P, F);
        return MaleMetall(P, F.KronenPfad, A.Farbe, A.Farbe.darker(160), F.Breite);
    }
    if (Art == QLatin1String("Brueckenglied")) {
        // The bar is 1.24 tooth widths wide and painted before the crown, so it shows beside the
        // tooth as the link to its neighbours. The colour of the kind affects only this bar; the
        // crown keeps fixed tooth colours, and no root is drawn.
        QPainterPath Steg;
        Steg.addRect(QRectF(-F.Breite * 0.62, F.Krone * 0.3, F.Breite * 1.24, F.Krone * 0.3));
        MaleMetall(P, Steg, A.Farbe, A.Farbe.darker(160), F.Breite);
        return MaleKrone(P, F, QColor(250, 250, 244), QColor(206, 200, 182));
    }
    if (Art == QLatin1String("Implantat"))
        return MaleImplantat(P, F, A.Farbe);
    if (Art == QLatin1String("Teleskop"))
        return MaleTeleskop(P, F, A.Farbe);
    if (Art == QLatin1String("Klammer"))
        return MaleKlammer(P, F, A.Farbe);
    if (Art == QLatin1String("Ersatzzahn"))
        return MaleErsatzzahn(P, F, A.Farbe);
    if (Art == QLatin1String("Geschiebe"))
        return MaleGeschiebe(P, F, A.Farbe);
    if (Art == QLatin1String("Wurzelkappe")) {
        MaleWurzel(P, F);
        QPainterPath Kappe;
        Kappe.addEllipse(QPointF(0, 1), F.Breite * 0.38, F.Krone * 0.18);
        return MaleMetall(P, Kappe, A.Farbe, A.Farbe.darker(160), F.Breite);
    }
    if (Art == QLatin1String("Kreuz"))
        return MaleKreuz(P, F, A.Farbe);
    if (Art == QLatin1String("Luecke"))
        return MaleLuecke(P, F, A.Farbe);
    if (Art == QLatin1String("Marke"))
        return MaleMarke(P, F, A.Farbe);
    throw std::invalid_argument(("unknown picture kind " + Art).toStdString());
}

// Whatever a painter leaves untouched stays transparent. The bottom-left pixel must be among it,
// because its colour is the one taken as transparent.
QImage LeeresBild(QSize Groesse)
{
    QImage Bild(Groesse, QImage::Format_RGB32);
    Bild.fill(TransparentFarbe);
    return Bild;
}

// Model symbols: a small plaster model block; jaw and quadrant symbols: an
// outline of the area in the symbol's colour. None touches the bottom-left pixel.
QImage Flaechensymbol(QSize Groesse, const QColor& Farbe, bool Rund)
{
    QImage Bild = LeeresBild(Groesse);
    QPainter P(&Bild);
    P.setPen(QPen(Farbe.darker(150), 2));
    P.setBrush(Farbe);
    // The inset leaves room for the 2 pixel pen and a free margin: a 40 x 30 picture gets a 35 x
    // 25 shape at 2,2.
    const QRect R = QRect(QPoint(0, 0), Groesse).adjusted(2, 2, -3, -3);
    if (Rund)
        P.drawEllipse(R);
    else
        P.drawRoundedRect(R, 3, 3);
    return Bild;
}

// A plate over the palate or the floor of the mouth: the same picture serves
// both jaws (the chart draws a jaw symbol of either jaw from tooth 11's row),
// so it sits where both arches leave room.
QImage Kiefersymbol(const QColor& Farbe)
{
    QImage Bild = LeeresBild(TZahnkranz::KieferGroesse());
    QPainter P(&Bild);
    P.setPen(QPen(Farbe.darker(150), 2));
    P.setBrush(Farbe);
    // Equal margins of 112 pixels keep the plate centred; on a chart 350 wide it is 126 wide.
    P.drawRoundedRect(QRect(112, 112, ChartBreite - 224, 130), 40, 40);
    return Bild;
}

QImage Quadrantsymbol(const QColor& Farbe)
{
    QImage Bild = LeeresBild(TZahnkranz::QuadrantGroesse());
    QPainter P(&Bild);
    P.setPen(QPen(Farbe, 3, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRect(QPoint(0, 0), TZahnkranz::QuadrantGroesse()).adjusted(4, 4, -5, -5));
    return Bild;
}

}  // namespace

QImage SymbolBild(const TZahnkranz& Kranz, const TBildart& Art, int BildZahn)
{
    // The four area kinds ignore BildZahn and have a fixed size; all other names go to MaleArt, in
    // a picture made from the tooth's form.
    if (Art.Art == QLatin1String("Modell"))
        return Flaechensymbol(TZahnkranz::ModellGroesse(), Art.Farbe, false);
    if (Art.Art == QLatin1String("Artikulator"))
        return Flaechensymbol(TZahnkranz::ModellGroesse(), Art.Farbe, true);
    if (Art.Art == QLatin1String("Kiefer"))
        return Kiefersymbol(Art.Farbe);
    if (Art.Art == QLatin1String("Quadrant"))
        return Quadrantsymbol(Art.Farbe);
    return ZahnBild(Kranz.Form(BildZahn), [&](QPainter& P, const TZahnForm& F) { MaleArt(P, F, Art); });
}

QImage AnsichtsSymbolBild(const TZahnForm& Form, const TBildart& Art)
{
    return ZahnBild(Form, [&](QPainter& P, const TZahnForm& F) {
        // Above the cervical line lies the gum of the view's picture.
        P.setClipRect(QRectF(-F.Breite * 2, -1, F.Breite * 4, F.Krone * 3));
        if (Art.Art == QLatin1String("Fehlend")) {
            // The view's picture shows the tooth: the gum must hide it to the
            // last pixel of its outline.
            P.setPen(QPen(ZahnfleischDunkel, 2.5));
            P.setBrush(Zahnfleisch);
            P.drawPath(F.KronenPfad);
        }
        // The clip still applies here, so roots and screws painted by the kind stay hidden. For
        // "Fehlend" this paints the gum once more and adds the dashed crown outline over the wider
        // cover.
        MaleArt(P, F, Art);
    });
}

QImage DefektBild(const TZahnkranz& Kranz, int BildZahn)
{
    // Only two dark spots are painted and no tooth, so the picture can lie over whatever the chart
    // already shows there.
    return ZahnBild(Kranz.Form(BildZahn), [](QPainter& P, const TZahnForm& F) {
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(60, 40, 30));
        P.drawEllipse(QPointF(-F.Breite * 0.12, F.Krone * 0.62), F.Breite * 0.1, F.Krone * 0.1);
        P.drawEllipse(QPointF(F.Breite * 0.15, F.Krone * 0.45), F.Breite * 0.07, F.Krone * 0.07);
    });
}

QImage Glyphe(const QColor& Farbe, int Form)
{
    QImage Bild = LeeresBild({24, 24});
    QPainter P(&Bild);
    P.setPen(QPen(Farbe.darker(170), 1));
    P.setBrush(Farbe);
    // The shape repeats every three values: 0 and 3 give the rounded block, 1 the circle, 2 the
    // triangle. All keep clear of the bottom-left pixel.
    switch (Form % 3) {
    case 0: P.drawRoundedRect(QRect(5, 3, 14, 17), 5, 5); break;
    case 1: P.drawEllipse(QRect(4, 4, 15, 15)); break;
    default: P.drawPolygon(QPolygon({QPoint(12, 3), QPoint(20, 19), QPoint(4, 19)})); break;
    }
    return Bild;
}

QByteArray BmpBytes(const QImage& Bild)
{
    return BitmapBlobBytes(TBitmap(Bild, pf24bit), false);
}

QByteArray GepackterBmp(const QImage& Bild)
{
    // The flag asks for the compressed form; the listing recognises it as a zlib stream and marks
    // it "gepackt".
    return BitmapBlobBytes(TBitmap(Bild, pf24bit), true);
}
