#pragma once
// What the small buttons inside edits share: their pictures, drawn in code and
// fetched by name, and the painting of the button's face, frame and picture.
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

class QPainter;

// The picture of that name, without regard to case: "TJXBE" + Left, Up, Right,
// Down, Dots (+ "Dis"), "TJXPEFOLDER" (+ "DIS"), "TJXSEUP", "TJXSEDN" (+ "DIS").
// A null image for any other name.
QImage EditButtonPicture(const QString& Name);

// A one-pixel 3-D frame around R (top-left colour on the left and top lines,
// the other on the right and bottom lines and the two corners they share);
// returns R shrunk by one pixel.
QRect Frame3D(QPainter& P, QRect R, const QColor& TopLeft, const QColor& BottomRight);

// Paints a button of an edit into R: face, frames by the edit's look
// (ThreeD and Single border) and the pressed state, then the picture centred
// in a square of PictureSize, shifted by one pixel when pressed.
void PaintEditButton(QPainter& P, QRect R, const QPalette& Palette, bool ThreeD, bool Single,
                     bool Pressed, const QImage& Picture, QSize PictureSize);
