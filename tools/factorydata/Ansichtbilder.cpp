#include "tools/factorydata/Ansichtbilder.h"

#include "tools/factorydata/Zahnkranz.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace {

const QColor Zahnfleisch(236, 160, 164), ZahnfleischDunkel(206, 112, 120);
const QColor Mundhoehle(92, 32, 40), Rachen(60, 18, 26);
const QColor Haut(232, 196, 170), HautDunkel(200, 156, 130), Lippe(196, 102, 108), Grund(214, 222, 232);

// Apparent crown widths and lengths by tooth digit 1 to 8: seen from the
// front the arch turns away behind the canine, seen from the side the
// front teeth show their edge.
constexpr double FrontOben[8] = {31, 24, 22, 17, 14, 16, 12, 10};
constexpr double FrontUnten[8] = {20, 21, 21, 17, 15, 17, 13, 11};
constexpr double SeiteOben[8] = {10, 14, 20, 22, 22, 30, 28, 24};
constexpr double SeiteUnten[8] = {8, 10, 18, 21, 22, 32, 30, 26};
constexpr double LaengeOben[8] = {42, 36, 42, 32, 30, 28, 24, 20};
constexpr double LaengeUnten[8] = {34, 34, 38, 32, 30, 28, 24, 20};
constexpr double Spalt = 2;
// The biting edges meet at the middle of the picture.
constexpr double KanteOben = AnsichtHoehe / 2 - 2, KanteUnten = AnsichtHoehe / 2 + 2;

// One tooth of a view in its symbol picture: the same frame as the chart's
// teeth (cervical line at y = 0, crown towards +y), placed upright.
TZahnForm Ansichtszahn(int Zahn, double Mitte, double Breite, double Laenge, QSize Bild)
{
    const int Ziffer = Zahn % 10;
    const bool Oben = Zahn < 30;
    TZahnForm F;
    F.Zahn = Zahn;
    F.Breite = Breite;
    F.Krone = Laenge;
    F.Wurzel = 30;
    F.KronenPfad = KronenUmriss(Zahn, Breite, Laenge);
    F.WurzelPfad.addRect(QRectF(-Breite * 0.35, -F.Wurzel, Breite * 0.7, F.Wurzel + 1.5));
    // The upper back teeth stand a little higher, as the smile line rises.
    const double Stufe = 1.2 * (Ziffer - 1);
    if (Oben)
        F.Lage.translate(Mitte, KanteOben - Stufe - Laenge);
    else
        F.Lage.translate(Mitte, KanteUnten + Laenge).scale(1, -1);
    F.Rechteck = QRect(QPoint(0, 0), Bild);
    return F;
}

// The picture teeth of a view, each symbol picture's right edge at Rand.
std::vector<TZahnForm> Ansichtszaehne(const double (&Oben)[8], const double (&Unten)[8], int Breite, double Rand)
{
    std::vector<TZahnForm> Zaehne;
    for (int Quadrant : {1, 4}) {
        const double(&Breiten)[8] = Quadrant == 1 ? Oben : Unten;
        const double(&Laengen)[8] = Quadrant == 1 ? LaengeOben : LaengeUnten;
        double X = Rand - Spalt / 2;
        for (int I = 0; I < 8; ++I) {
            Zaehne.push_back(Ansichtszahn(Quadrant * 10 + I + 1, X - Breiten[I] / 2, Breiten[I], Laengen[I],
                                          QSize(Breite, AnsichtHoehe)));
            X -= Breiten[I] + Spalt;
        }
    }
    return Zaehne;
}

const std::vector<TZahnForm>& FrontZaehne()
{
    static const std::vector<TZahnForm> Z = Ansichtszaehne(FrontOben, FrontUnten, FrontSymbolBreite, FrontSymbolBreite);
    return Z;
}

// The front teeth stop short of the symbol's edge: the lips stand in front of them.
const std::vector<TZahnForm>& SeitenZaehne()
{
    static const std::vector<TZahnForm> Z = Ansichtszaehne(SeiteOben, SeiteUnten, SeitenSymbolBreite, SeitenSymbolBreite - 18);
    return Z;
}

const TZahnForm& Finde(const std::vector<TZahnForm>& Zaehne, int Zahn)
{
    for (const TZahnForm& F : Zaehne)
        if (F.Zahn == Zahn)
            return F;
    throw std::out_of_range("view tooth");
}

void MaleZaehne(QImage& Bild, const std::vector<TZahnForm>& Zaehne, const std::vector<int>& Folge, bool Front);

// Where a tooth meets its gum in view coordinates, a little into the crown
// so the gum's edge is hidden under it.
QPointF Zahnhals(const TZahnForm& F, double Versatz)
{
    return F.Lage.map(QPointF(0, 5)) + QPointF(Versatz, 0);
}

// The open mouth between the gums: along the cervical lines of the upper
// teeth from one corner to the other, back along the lower ones.
QPainterPath Mundoeffnung(const std::vector<QPointF>& Oben, const std::vector<QPointF>& Unten, QPointF Ecke1, QPointF Ecke2)
{
    QPainterPath P(Ecke1);
    for (const QPointF& Punkt : Oben)
        P.lineTo(Punkt);
    P.lineTo(Ecke2);
    for (const QPointF& Punkt : Unten)
        P.lineTo(Punkt);
    P.closeSubpath();
    return P;
}

QImage Zahnfleischgrund(const QPainterPath& Mund)
{
    QImage Bild(AnsichtBreite, AnsichtHoehe, QImage::Format_RGB32);
    Bild.fill(Zahnfleisch);
    QPainter P(&Bild);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(ZahnfleischDunkel, 2));
    P.setBrush(Mundhoehle);
    P.drawPath(Mund);
    QRadialGradient Tiefe(Mund.boundingRect().center(), Mund.boundingRect().width() / 3);
    Tiefe.setColorAt(0, Rachen);
    Tiefe.setColorAt(1, QColor(Rachen.red(), Rachen.green(), Rachen.blue(), 0));
    P.setPen(Qt::NoPen);
    P.setBrush(Tiefe);
    P.drawPath(Mund);
    return Bild;
}

// The right side as the right view shows it; the file holds the left.
QImage RechteSeite()
{
    const double Links = AnsichtBreite - SeitenSymbolBreite;
    std::vector<QPointF> Oben, Unten;
    for (int N = 8; N >= 1; --N)
        Oben.push_back(Zahnhals(Finde(SeitenZaehne(), 10 + N), Links));
    for (int N = 1; N <= 8; ++N)
        Unten.push_back(Zahnhals(Finde(SeitenZaehne(), 40 + N), Links));
    const double Hinten = Links + Finde(SeitenZaehne(), 18).Lage.dx() - 24;
    QImage Bild =
        Zahnfleischgrund(Mundoeffnung(Oben, Unten, {Hinten, AnsichtHoehe / 2.0}, {AnsichtBreite - 6.0, AnsichtHoehe / 2.0}));
    // Front to back: seen from the side the back teeth are the nearer.
    std::vector<int> Folge;
    for (int N = 1; N <= 8; ++N)
        Folge.insert(Folge.end(), {10 + N, 40 + N});
    MaleZaehne(Bild, SeitenZaehne(), Folge, false);
    return Bild;
}

// The open area of a face: drawn without smoothing, so that no pixel near
// the overlay's key colour is left at its edge.
void MaleOffen(QPainter& P, const QPainterPath& Offen)
{
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(GesichtOffen));
    P.drawPath(Offen);
}

// The head in profile, facing right: nose, lips and chin along the right edge.
QPainterPath Profil()
{
    QPainterPath P(QPointF(0, 0));
    P.lineTo(340, 0);
    P.cubicTo(QPointF(350, 20), QPointF(342, 52), QPointF(318, 70));
    P.cubicTo(QPointF(322, 96), QPointF(340, 112), QPointF(342, 134));
    P.cubicTo(QPointF(346, 170), QPointF(346, 190), QPointF(340, 226));
    P.cubicTo(QPointF(336, 252), QPointF(312, 262), QPointF(310, 284));
    P.cubicTo(QPointF(312, 312), QPointF(334, 322), QPointF(324, 346));
    P.lineTo(300, AnsichtHoehe);
    P.lineTo(0, AnsichtHoehe);
    P.closeSubpath();
    return P;
}

QImage RechtesGesicht()
{
    QImage Bild(AnsichtBreite, AnsichtHoehe, QImage::Format_RGB32);
    Bild.fill(Grund);
    QPainter P(&Bild);
    P.setRenderHint(QPainter::Antialiasing);
    const QPainterPath Kopf = Profil();
    P.setPen(QPen(HautDunkel, 2));
    P.setBrush(Haut);
    P.drawPath(Kopf);
    QPainterPath Lippen;
    Lippen.addEllipse(QPointF(236, AnsichtHoehe / 2.0), 126, 62);
    P.setPen(QPen(Lippe.darker(120), 1.5));
    P.setBrush(Lippe);
    P.drawPath(Lippen.intersected(Kopf));
    // The cheek's shadow and the nostril.
    P.setPen(QPen(HautDunkel, 2.5));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(70, 40, 120, 90), 200 * 16, 110 * 16);
    P.setBrush(HautDunkel.darker(130));
    P.setPen(Qt::NoPen);
    P.drawEllipse(QPointF(322, 50), 9, 5);
    QPainterPath Offen;
    Offen.addEllipse(QPointF(240, AnsichtHoehe / 2.0), 118, 46);
    MaleOffen(P, Offen.intersected(Kopf));
    return Bild;
}

void SchreibeBild(const QString& Ordner, const QString& Name, const QImage& Bild)
{
    WriteFileAtomically(QDir(Ordner).filePath(Name), EncodeBmp(Bild, 24));
}

// Copies the symbol's pixels onto the picture, the key colour left out, so
// the key stays exact.
void Setze(QImage& Ziel, const QImage& Symbol, QPoint Ecke)
{
    for (int Y = 0; Y < Symbol.height(); ++Y)
        for (int X = 0; X < Symbol.width(); ++X) {
            const QRgb Pixel = Symbol.pixel(X, Y);
            const QPoint Punkt = Ecke + QPoint(X, Y);
            if ((Pixel & 0xFFFFFF) != (TransparentFarbe & 0xFFFFFF) && Ziel.rect().contains(Punkt))
                Ziel.setPixel(Punkt, Pixel);
        }
}

const TBildart Zahn{-1, QStringLiteral("Zahn"), Qt::white};

// The teeth of a view drawn as the view draws its plain teeth, so that the
// plain tooth of the side-view table lands exactly on the picture's tooth.
void MaleZaehne(QImage& Bild, const std::vector<TZahnForm>& Zaehne, const std::vector<int>& Folge, bool Front)
{
    for (int Nr : Folge) {
        const bool Links = Nr / 10 == 2 || Nr / 10 == 3;
        QImage Symbol = AnsichtsSymbolBild(Finde(Zaehne, TZahnkranz::BildZahnVon(Nr)), Zahn);
        if (Links)
            Symbol = Gespiegelt(Symbol);
        const bool Rechtsbuendig = Front ? Links : !Links;
        Setze(Bild, Symbol, QPoint(Rechtsbuendig ? AnsichtBreite - Symbol.width() : 0, 0));
    }
}

}  // namespace

QImage FrontBild()
{
    // The right quadrants stand left of the midline, the left ones mirror them.
    std::vector<QPointF> Oben, Unten;
    const auto Gespiegelt = [](QPointF P) { return QPointF(AnsichtBreite - 1 - P.x(), P.y()); };
    for (int N = 8; N >= 1; --N)
        Oben.push_back(Zahnhals(Finde(FrontZaehne(), 10 + N), 0));
    for (int N = 1; N <= 8; ++N)
        Oben.push_back(Gespiegelt(Zahnhals(Finde(FrontZaehne(), 10 + N), 0)));
    for (int N = 8; N >= 1; --N)
        Unten.push_back(Gespiegelt(Zahnhals(Finde(FrontZaehne(), 40 + N), 0)));
    for (int N = 1; N <= 8; ++N)
        Unten.push_back(Zahnhals(Finde(FrontZaehne(), 40 + N), 0));
    QImage Bild =
        Zahnfleischgrund(Mundoeffnung(Oben, Unten, {10, AnsichtHoehe / 2.0}, {AnsichtBreite - 11.0, AnsichtHoehe / 2.0}));
    // Back to front, so the front teeth stand before their neighbours.
    std::vector<int> Folge;
    for (int Quadrant : {1, 2, 3, 4})
        for (int N = 8; N >= 1; --N)
            Folge.push_back(Quadrant * 10 + N);
    MaleZaehne(Bild, FrontZaehne(), Folge, true);
    return Bild;
}

QImage SeitenBild()
{
    return Gespiegelt(RechteSeite());
}

QImage FrontGesicht()
{
    QImage Bild(AnsichtBreite, AnsichtHoehe, QImage::Format_RGB32);
    Bild.fill(Haut);
    QPainter P(&Bild);
    P.setRenderHint(QPainter::Antialiasing);
    const QPointF Mitte(AnsichtBreite / 2.0, AnsichtHoehe / 2.0);
    // Nostrils above, the chin's curve below, the lips around the opening.
    P.setPen(Qt::NoPen);
    P.setBrush(HautDunkel.darker(130));
    P.drawEllipse(QPointF(Mitte.x() - 26, 34), 14, 8);
    P.drawEllipse(QPointF(Mitte.x() + 26, 34), 14, 8);
    P.setPen(QPen(HautDunkel, 3));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(Mitte.x() - 90, 250, 180, 90), 200 * 16, 140 * 16);
    P.drawLine(QPointF(Mitte.x(), 66), QPointF(Mitte.x(), 104));
    P.setPen(QPen(Lippe.darker(120), 1.5));
    P.setBrush(Lippe);
    P.drawEllipse(Mitte, 170, 66);
    QPainterPath Offen;
    Offen.addEllipse(Mitte, 158, 50);
    MaleOffen(P, Offen);
    return Bild;
}

QImage SeitenGesicht()
{
    return Gespiegelt(RechtesGesicht());
}

QImage Kieferbild(const TZahnkranz& Kranz, bool Oben, bool MitZaehnen)
{
    return Kranz.ChartBild(MitZaehnen).copy(0, Oben ? 0 : ChartHoehe - AnsichtHoehe, AnsichtBreite, AnsichtHoehe);
}

QImage SeitenSymbolBild(const TZahnkranz& Kranz, const TBildart& Art, int BildZahn, const QString& Code)
{
    if (Code == QLatin1String("F"))
        return AnsichtsSymbolBild(Finde(FrontZaehne(), BildZahn), Art);
    if (Code == QLatin1String("R"))
        return AnsichtsSymbolBild(Finde(SeitenZaehne(), BildZahn), Art);
    // The jaw views: the chart's own picture of the tooth, where the jaw
    // picture (a half of the chart) shows the tooth.
    QImage Bild(AnsichtBreite, AnsichtHoehe, QImage::Format_RGB32);
    Bild.fill(TransparentFarbe);
    const QPoint Ecke = Kranz.ZahnRect(BildZahn).topLeft() - QPoint(0, BildZahn > 40 ? ChartHoehe - AnsichtHoehe : 0);
    Setze(Bild, SymbolBild(Kranz, Art, BildZahn), Ecke);
    Bild.setPixel(0, Bild.height() - 1, TransparentFarbe);
    return Bild;
}

std::vector<TAnsichtsdatei> Ansichtsdateien(const TZahnkranz& Kranz)
{
    return {
        {QStringLiteral("gzsFront.bmp"), FrontBild()},
        {QStringLiteral("gzsFrontFace.bmp"), FrontGesicht()},
        {QStringLiteral("gzsSeite.bmp"), SeitenBild()},
        {QStringLiteral("gzsSeiteFace.bmp"), SeitenGesicht()},
        {QStringLiteral("gzsOK.bmp"), Kieferbild(Kranz, true, true)},
        {QStringLiteral("gzsUK.bmp"), Kieferbild(Kranz, false, true)},
        {QStringLiteral("gzsOKFrei.bmp"), Kieferbild(Kranz, true, false)},
        {QStringLiteral("gzsUKFrei.bmp"), Kieferbild(Kranz, false, false)},
    };
}

void SchreibeAnsichtsbilder(const TZahnkranz& Kranz, const QString& Ordner)
{
    QDir().mkpath(Ordner);
    for (const TAnsichtsdatei& Datei : Ansichtsdateien(Kranz))
        SchreibeBild(Ordner, Datei.Name, Datei.Bild);
}
