/*
 * Composes the chart from the 16 drawn teeth and writes it out as files. The constructor paints
 * one picture per tooth; the other 16 teeth reuse these, mirrored left to right. ZahnRect supplies
 * the positions for the chart picture, the hit mask and the layout file alike, so a tooth is seen,
 * hit and looked up at the same place. Schreibe is the step that puts all of this on disk.
 */
#include "tools/factorydata/Zahnkranz.h"

#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/os/FileWrite.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The hit test's colour table: row n serves 1n in the upper half and 3(9-n)
// in the lower; rows 9 to 16 serve 2n and 4(9-n).
constexpr QRgb Farbtabelle[16] = {
    qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(255, 255, 128), qRgb(0, 255, 128),
    qRgb(128, 255, 255), qRgb(128, 128, 255), qRgb(255, 0, 128),   qRgb(255, 128, 64),
    qRgb(0, 255, 255),   qRgb(0, 255, 0),     qRgb(255, 255, 0),   qRgb(255, 0, 0),
    qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(128, 0, 0),     qRgb(128, 128, 0),
};

// White does not occur in Farbtabelle, so the ground cannot be taken for a tooth.
const QRgb MaskenGrund = qRgb(255, 255, 255);
const QColor ChartGrund(238, 236, 232);

bool Gespiegelt(int Zahn)
{
    return Zahn / 10 == 2 || Zahn / 10 == 3;
}

// A point outside the picture counts as not covered, so callers may probe past the edge. The alpha
// byte is masked out of the comparison.
bool Deckend(const QImage& Bild, QPoint P)
{
    return Bild.rect().contains(P) && (Bild.pixel(P) & 0xFFFFFF) != (TransparentFarbe & 0xFFFFFF);
}

// The tooth pictures carry no alpha; drawImage would paint their key colour as it is. Here it
// becomes fully transparent.
QImage MitTransparenz(const QImage& Bild)
{
    QImage A = Bild.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if ((A.pixel(X, Y) & 0xFFFFFF) == (TransparentFarbe & 0xFFFFFF))
                A.setPixel(X, Y, 0);
    return A;
}

void MaleZahnfleisch(QPainter& P, const TZahnForm& F, const QColor& Farbe, double Zuschlag)
{
    P.save();
    P.setTransform(F.Lage);
    P.setPen(Qt::NoPen);
    P.setBrush(Farbe);
    // Reaches from 0.8 of the root length up to 0.3 above the cervical line, so it covers the foot
    // of the crown as well. Zuschlag widens both radii.
    P.drawEllipse(QPointF(0, -F.Wurzel * 0.25), F.Breite * 0.62 + Zuschlag, F.Wurzel * 0.55 + Zuschlag);
    P.restore();
}

}  // namespace

// A colour is unique only within its half of the picture: 18 and 31 both get entry 7, 21 and 48
// both entry 8. The caller must know the half to name the tooth.
QRgb MaskenFarbe(int Zahn)
{
    const int Q = Zahn / 10, D = Zahn % 10;
    switch (Q) {
    case 1: return Farbtabelle[D - 1];
    case 2: return Farbtabelle[8 + D - 1];
    case 3: return Farbtabelle[8 - D];
    default: return Farbtabelle[16 - D];
    }
}

TZahnkranz::TZahnkranz() : Formen(ZahnFormen())
{
    for (const TZahnForm& F : Formen)
        Zahnbilder[F.Zahn] = ZahnBild(F, MaleNatuerlichenZahn);
}

// Knows only the picture teeth and throws for others such as 21; go through BildZahnVon first.
const TZahnForm& TZahnkranz::Form(int BildZahn) const
{
    for (const TZahnForm& F : Formen)
        if (F.Zahn == BildZahn)
            return F;
    throw std::out_of_range("picture tooth");
}

// 21 becomes 11 and 38 becomes 48; quadrants 1 and 4 stay as they are.
int TZahnkranz::BildZahnVon(int Zahn)
{
    switch (Zahn / 10) {
    case 2: return Zahn - 10;
    case 3: return Zahn + 10;
    default: return Zahn;
    }
}

QRect TZahnkranz::ZahnRect(int Zahn) const
{
    const QRect R = Form(BildZahnVon(Zahn)).Rechteck;
    if (!Gespiegelt(Zahn))
        return R;
    // Mirrors whole pixels: a tooth at columns 100 to 129 of the 350 moves to 220 to 249, so the
    // left edge is 350 - 100 - 30.
    return QRect(ChartBreite - R.left() - R.width(), R.top(), R.width(), R.height());
}

QRect TZahnkranz::ModellRect(int Zahn) const
{
    const TZahnForm& F = Form(BildZahnVon(Zahn));
    // The centre lies 7 units beyond the crown's length, towards the inside of the arch. It is a
    // single pixel, so mirroring it takes ChartBreite - 1, unlike the edge in ZahnRect.
    QPoint Mitte = F.Lage.map(QPointF(0, F.Krone + 7)).toPoint();
    if (Gespiegelt(Zahn))
        Mitte.setX(ChartBreite - 1 - Mitte.x());
    const QSize G = ModellGroesse();
    return QRect(Mitte - QPoint(G.width() / 2, G.height() / 2), G);
}

QImage TZahnkranz::ChartBild(bool MitZaehnen) const
{
    QImage Bild(ChartBreite, ChartHoehe, QImage::Format_RGB32);
    Bild.fill(ChartGrund);
    QPainter P(&Bild);
    P.setRenderHint(QPainter::Antialiasing);
    // The darker, wider ellipses of all teeth are painted before any lighter one. The dark rim
    // then shows only around the gum as a whole and not between neighbouring teeth.
    for (const auto& [Farbe, Zuschlag] : {std::pair{QColor(214, 120, 128), 2.0}, std::pair{QColor(236, 160, 164), 0.0}})
        for (const TZahnForm& F : Formen) {
            MaleZahnfleisch(P, F, Farbe, Zuschlag);
            TZahnForm Spiegel = F;
            // Places the tooth first and then maps x to 350 - x on the chart.
            Spiegel.Lage = F.Lage * QTransform(-1, 0, 0, 1, ChartBreite, 0);
            MaleZahnfleisch(P, Spiegel, Farbe, Zuschlag);
        }
    // czaehne also holds a 0 that stands for no tooth; Maske skips it too.
    for (int Zahn : czaehne)
        if (Zahn != 0 && MitZaehnen) {
            const QImage& Z = Zahnbild(BildZahnVon(Zahn));
            P.drawImage(ZahnRect(Zahn).topLeft(), MitTransparenz(Gespiegelt(Zahn) ? ::Gespiegelt(Z) : Z));
        }
    return Bild;
}

// Uses the same pictures and corners as ChartBild but sets pixels directly, without smoothing, so
// no mixed colours arise. Where two teeth overlap, the later one in czaehne wins.
QImage TZahnkranz::Maske() const
{
    QImage Bild(ChartBreite, ChartHoehe, QImage::Format_RGB32);
    Bild.fill(MaskenGrund);
    for (int Zahn : czaehne) {
        if (Zahn == 0)
            continue;
        const QImage& Z0 = Zahnbild(BildZahnVon(Zahn));
        const QImage Z = Gespiegelt(Zahn) ? ::Gespiegelt(Z0) : Z0;
        const QPoint Ecke = ZahnRect(Zahn).topLeft();
        for (int Y = 0; Y < Z.height(); ++Y)
            for (int X = 0; X < Z.width(); ++X)
                if (Deckend(Z, {X, Y}))
                    Bild.setPixel(Ecke + QPoint(X, Y), MaskenFarbe(Zahn));
    }
    return Bild;
}

std::vector<QPoint> TZahnkranz::DefektOffsets() const
{
    // Slot n and slot n + 16 share one offset, applied to the unmirrored
    // picture of each: the point must lie on both, as near both crowns as
    // the two shapes allow (the letter's box reaches right and down).
    const QPoint Buchstabe(8, 10);
    std::vector<QPoint> Offsets(17);
    for (int Slot = 1; Slot <= 16; ++Slot) {
        const int A = BildZahnVon(ZahnFolge[Slot]), B = BildZahnVon(ZahnFolge[Slot + 16]);
        const QImage &BildA = Zahnbild(A), &BildB = Zahnbild(B);
        // The letter hangs from its top left corner, so the best corner lies 8 left of and 10
        // above the crown's centre.
        const QPoint ZielA = Form(A).KronenMitteImBild() - Buchstabe, ZielB = Form(B).KronenMitteImBild() - Buchstabe;
        double Beste = std::numeric_limits<double>::max();
        for (int Y = 0; Y < std::max(BildA.height(), BildB.height()); ++Y)
            for (int X = 0; X < std::max(BildA.width(), BildB.width()); ++X) {
                bool Innen = true;
                // Tests a cross with arms of two pixels, which keeps the point off the rim of both
                // shapes.
                for (int D = -2; D <= 2 && Innen; ++D)
                    Innen = Deckend(BildA, {X + D, Y}) && Deckend(BildA, {X, Y + D}) &&
                            Deckend(BildB, {X + D, Y}) && Deckend(BildB, {X, Y + D});
                if (!Innen)
                    continue;
                const QPoint P(X, Y);
                const double Abstand = std::hypot((P - ZielA).x(), (P - ZielA).y()) +
                                       std::hypot((P - ZielB).x(), (P - ZielB).y());
                // The sum of both distances decides; on a tie the first point in row order stays.
                // A slot without any suitable point keeps (0, 0).
                if (Abstand < Beste) {
                    Beste = Abstand;
                    Offsets[Slot] = P;
                }
            }
    }
    return Offsets;
}

void TZahnkranz::Schreibe(const QString& Ordner) const
{
    QDir().mkpath(Ordner);
    WriteFileAtomically(QDir(Ordner).filePath(QStringLiteral("gzsdefault.BMP")), EncodeBmp(ChartBild(), 24));
    WriteFileAtomically(QDir(Ordner).filePath(QStringLiteral("Hinter.bmp")), EncodeBmp(Maske(), 24));

    // The layout writer only fills slots it has read, so the slots' tooth
    // numbers go in through a file of empty rectangles first.
    const QString Rec = QDir(Ordner).filePath(QStringLiteral("gzsdefault.REC"));
    QByteArray Leer;
    for (int Kind = 1; Kind <= 3; ++Kind)
        for (int Slot = 1; Slot <= TGzsLayout::SlotAnzahl; ++Slot)
            for (int Wert : {Kind, ZahnFolge[Slot], 0, 0, 0, 0}) {
                // The byte order is fixed here, so the file does not depend on the machine that
                // writes it.
                const qint16 W = qToLittleEndian(qint16(Wert));
                Leer.append(reinterpret_cast<const char*>(&W), 2);
            }
    WriteFileAtomically(Rec, Leer);
    TGzsLayout Layout;
    Layout.LeseGzsDefault(Rec);
    for (int Slot = 1; Slot <= TGzsLayout::SlotAnzahl; ++Slot) {
        const int Zahn = ZahnFolge[Slot];
        Layout.SetZahnRect(Zahn, ZahnRect(Zahn));
        Layout.SetModellRect(Zahn, ModellRect(Zahn));
        // The quadrant symbol's own position: DrawQuadrantBitmap adds these
        // offsets to the corner of the tooth's quarter of the picture.
        Layout.SetQuadrantRect(Zahn, QRect(QPoint(0, 0), QuadrantGroesse()));
    }
    Layout.SchreibeGzsDefault(Rec);

    const QString Ini = QDir(Ordner).filePath(QStringLiteral("DefPos.ini"));
    // Starts from no file, so keys of an earlier run cannot remain.
    QFile::remove(Ini);
    TIniFile DefPos(Ini);
    DefPos.BeginUpdate();
    const std::vector<QPoint> Offsets = DefektOffsets();
    for (int Slot = 1; Slot <= 16; ++Slot) {
        DefPos.WriteInteger(QStringLiteral("DefektOffset"), QStringLiteral("dX%1").arg(Slot), Offsets[Slot].x());
        DefPos.WriteInteger(QStringLiteral("DefektOffset"), QStringLiteral("dY%1").arg(Slot), Offsets[Slot].y());
    }
    DefPos.EndUpdate();
}
