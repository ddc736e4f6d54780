#pragma once
// Fixed placement of controls on the catalogue's notebook pages, as their
// layouts give them in pixels.
#include <QLabel>
#include <QString>

template <class T>
T* Platz(T* Control, int X, int Y, int W, int H = 22)
{
    Control->setGeometry(X, Y, W, H);
    return Control;
}

// A caption of one line at (X, Y), W pixels wide.
inline QLabel* Beschriftung(QWidget* Blatt, const QString& Text, int X, int Y, int W = 60)
{
    return Platz(new QLabel(Text, Blatt), X, Y, W, 20);
}
