/*
 * Draws the small pictures of edit buttons in code and paints the buttons themselves. Pictures
 * builds a table of images on first use, each shape once in ink and once engraved, and
 * EditButtonPicture looks them up by name. PaintEditButton takes an image, fills the button's
 * face, draws its border with Frame3D and centres the image inside.
 */
#include "lib/jximports/controls/EditButtons.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>

#include <functional>

namespace {

const QColor Ink(0, 0, 0);
const QColor DisabledInk(0x80, 0x80, 0x80);
const QColor DisabledRelief(0xFF, 0xFF, 0xFF);

QImage Blank(int W, int H)
{
    QImage I(W, H, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    return I;
}

// Draws the shape in ink; a disabled picture gets it grey with a white relief
// one pixel below and to the right, as engraved.
QImage Picture(int W, int H, bool Disabled, const std::function<void(QPainter&)>& Shape)
{
    QImage I = Blank(W, H);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, false);
    auto Draw = [&](const QColor& C, QPoint Offset) {
        P.save();
        P.translate(Offset);
        P.setPen(C);
        P.setBrush(C);
        Shape(P);
        P.restore();
    };
    if (Disabled) {
        // The relief goes first so that the grey shape covers it where the two overlap.
        Draw(DisabledRelief, QPoint(1, 1));
        Draw(DisabledInk, QPoint(0, 0));
    } else {
        Draw(Ink, QPoint(0, 0));
    }
    return I;
}

// A filled triangle pointing in a direction, 7 wide and 4 high (for up and
// down), centred in a 12 × 12 square.
void Arrow(QPainter& P, int Dx, int Dy)
{
    for (int I = 0; I < 4; ++I) {
        // Pointing down, the rows shrink from x 2 to 8 at y 4 to the single pixel x 5 at y 7;
        // pointing up, the widest row is at y 7.
        const int Half = 3 - I;
        if (Dy != 0) {
            const int Y = Dy > 0 ? 4 + I : 7 - I;
            P.drawLine(5 - Half, Y, 5 + Half, Y);
        } else {
            const int X = Dx > 0 ? 4 + I : 7 - I;
            P.drawLine(X, 5 - Half, X, 5 + Half);
        }
    }
}

void Dots(QPainter& P)
{
    // The outline adds one pixel to the width and height given, so each dot covers 2 x 2 pixels.
    for (int X : {2, 5, 8})
        P.drawRect(X, 7, 1, 1);
}

void Folder(QPainter& P)
{
    // Picture has set a filled brush, which would make the folder a solid block instead of an
    // outline.
    P.setBrush(Qt::NoBrush);
    P.drawRect(1, 3, 9, 7);
    P.drawLine(1, 2, 4, 2);
    P.drawLine(5, 3, 5, 3);
}

// The spin arrows: 8 × 5, a triangle 7 wide and 4 high.
void SpinArrow(QPainter& P, bool Up)
{
    // The shape ends at x 6 and y 3, which leaves the last column and row of the image for the
    // relief of the disabled picture.
    for (int I = 0; I < 4; ++I) {
        const int Y = Up ? 3 - I : I;
        P.drawLine(I, Y + 0, 6 - I, Y + 0);
    }
}

const QHash<QString, QImage>& Pictures()
{
    static const QHash<QString, QImage> All = [] {
        QHash<QString, QImage> H;
        for (bool Dis : {false, true}) {
            const QString Suffix = Dis ? QStringLiteral("DIS") : QString();
            H.insert("TJXBELEFT" + Suffix, Picture(12, 12, Dis, [](QPainter& P) { Arrow(P, -1, 0); }));
            H.insert("TJXBEUP" + Suffix, Picture(12, 12, Dis, [](QPainter& P) { Arrow(P, 0, -1); }));
            H.insert("TJXBERIGHT" + Suffix, Picture(12, 12, Dis, [](QPainter& P) { Arrow(P, 1, 0); }));
            H.insert("TJXBEDOWN" + Suffix, Picture(12, 12, Dis, [](QPainter& P) { Arrow(P, 0, 1); }));
            H.insert("TJXBEDOTS" + Suffix, Picture(12, 12, Dis, Dots));
            H.insert("TJXPEFOLDER" + Suffix, Picture(12, 12, Dis, Folder));
            H.insert("TJXSEUP" + Suffix, Picture(8, 5, Dis, [](QPainter& P) { SpinArrow(P, true); }));
            H.insert("TJXSEDN" + Suffix, Picture(8, 5, Dis, [](QPainter& P) { SpinArrow(P, false); }));
        }
        return H;
    }();
    return All;
}

}  // namespace

QImage EditButtonPicture(const QString& Name)
{
    // The keys are upper case, so the case of Name does not matter. An unknown name gives a null
    // image, for which PaintEditButton draws the bare button.
    return Pictures().value(Name.toUpper());
}

QRect Frame3D(QPainter& P, QRect R, const QColor& TopLeft, const QColor& BottomRight)
{
    const int X0 = R.left(), Y0 = R.top(), X1 = R.right(), Y1 = R.bottom();
    P.setPen(TopLeft);
    // These two lines stop one pixel short, leaving the top right and bottom left corners to the
    // BottomRight colour.
    P.drawLine(X0, Y0, X0, Y1 - 1);
    P.drawLine(X0, Y0, X1 - 1, Y0);
    P.setPen(BottomRight);
    P.drawLine(X1, Y0, X1, Y1);
    P.drawLine(X0, Y1, X1, Y1);
    return R.adjusted(1, 1, -1, -1);
}

void PaintEditButton(QPainter& P, QRect R, const QPalette& Palette, bool ThreeD, bool Single,
                     bool Pressed, const QImage& Picture, QSize PictureSize)
{
    const QColor Face = Palette.color(QPalette::Button);
    const QColor Shadow = Palette.color(QPalette::Dark);
    const QColor Highlight = Palette.color(QPalette::Light);
    P.fillRect(R, Face);
    // Each branch takes two pixels off every side, by a second frame or a plain inset, so the
    // picture keeps its place whatever the style. The shift of a pressed button is added
    // afterwards.
    if (ThreeD && Single) {
        if (Pressed) {
            R = Frame3D(P, R, Shadow, Shadow).adjusted(1, 1, -1, -1);
        } else {
            R = Frame3D(P, R, QColor(0xE0, 0xE0, 0xE0), QColor(0, 0, 0));
            R = Frame3D(P, R, Highlight, Shadow);
        }
    } else {
        if (Pressed && Single)
            R = Frame3D(P, R, Shadow, Shadow);
        else if (Pressed)
            R = Frame3D(P, R, Shadow, Highlight);
        else
            R = Frame3D(P, R, Highlight, Shadow);
        R = R.adjusted(1, 1, -1, -1);
    }
    if (Pressed)
        R.translate(1, 1);
    // Integer halves of the exclusive right and bottom edges, as the layout
    // of these buttons has always been computed.
    const int Left = R.left() + (R.width()) / 2 - PictureSize.width() / 2;
    // In a button 17 high the inner rectangle starts at 2 and is 13 high, so a picture 12 high
    // lands at 2 + 6 - 6 = 2, or at 3 when pressed.
    const int Top = R.top() + (R.height()) / 2 - PictureSize.height() / 2;
    if (!Picture.isNull())
        P.drawImage(QRect(QPoint(Left, Top), PictureSize), Picture);
}
