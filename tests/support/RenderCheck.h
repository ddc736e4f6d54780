#pragma once
// Drawing tests of controls: a palette with a colour of its own for every role
// the controls use, one bundled font, rendering into a QImage and saving the
// picture for a person to look at.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace RenderCheck {

// Every role gets a colour no other role and no named colour uses, so a pixel
// tells which role painted it.
inline const QColor Face{200, 201, 202};
inline const QColor Shadow3D{100, 101, 102};       // Dark: button shadow
inline const QColor Highlight3D{250, 251, 252};    // Light: button highlight
inline const QColor Light3D{220, 221, 222};        // Midlight: 3-D light
inline const QColor DarkShadow3D{30, 31, 32};      // Shadow: 3-D dark shadow
inline const QColor ButtonText{10, 60, 10};
inline const QColor HighlightText{240, 240, 100};
inline const QColor WindowText{20, 20, 80};
inline const QColor GrayText{150, 120, 150};
inline const QColor Window{230, 240, 230};
inline const QColor Base{255, 250, 240};

inline QPalette PinnedPalette()
{
    QPalette P;
    for (auto Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        P.setColor(Group, QPalette::Button, Face);
        P.setColor(Group, QPalette::Dark, Shadow3D);
        P.setColor(Group, QPalette::Light, Highlight3D);
        P.setColor(Group, QPalette::Midlight, Light3D);
        P.setColor(Group, QPalette::Shadow, DarkShadow3D);
        P.setColor(Group, QPalette::ButtonText, ButtonText);
        P.setColor(Group, QPalette::HighlightedText, HighlightText);
        P.setColor(Group, QPalette::WindowText, WindowText);
        P.setColor(Group, QPalette::Text, WindowText);
        P.setColor(Group, QPalette::Window, Window);
        P.setColor(Group, QPalette::Base, Base);
    }
    P.setColor(QPalette::Disabled, QPalette::Text, GrayText);
    return P;
}

inline QFont PinnedFont(int PixelSize = 12)
{
    static const bool Loaded = [] {
        return QFontDatabase::addApplicationFont(
                   QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    }();
    EXPECT_TRUE(Loaded) << "fonts-dejavu-core is missing";
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(PixelSize);
    F.setStyleStrategy(QFont::NoAntialias);
    return F;
}

// Pins palette and font on a top-level test widget; its children inherit both.
inline void Pin(QWidget& W)
{
    W.setPalette(PinnedPalette());
    W.setFont(PinnedFont());
}

inline QImage Render(QWidget& W, const QColor& Background = QColor(255, 0, 255))
{
    QImage Image(W.size(), QImage::Format_ARGB32);
    Image.setDevicePixelRatio(1);
    Image.fill(Background);
    QPainter P(&Image);
    W.render(&P, QPoint(), QRegion(), QWidget::DrawChildren);
    P.end();
    return Image;
}

inline QColor At(const QImage& Image, int X, int Y)
{
    return QColor(Image.pixel(X, Y)).toRgb();
}

// The first row of an edit's picture with a dark pixel, inside a frame of a
// few pixels: the top of its text (-1 when there is none).
inline int TextTop(const QImage& I)
{
    for (int Y = 3; Y < I.height() - 3; ++Y)
        for (int X = 4; X < I.width() - 4; ++X)
            if (At(I, X, Y).lightness() < 80)
                return Y;
    return -1;
}

// Number of pixels of Color inside Area.
inline int Count(const QImage& Image, const QRect& Area, const QColor& Color)
{
    int N = 0;
    const QRect R = Area.intersected(Image.rect());
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X)
            N += QColor(Image.pixel(X, Y)).rgb() == Color.rgb();
    return N;
}

// Saves a picture into "review" beside the test program's folder (in the
// build tree) for a person to look at, and returns its path.
inline QString SaveForReview(const QImage& Image, const QString& Name)
{
    const QDir Dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../review"));
    Dir.mkpath(QStringLiteral("."));
    const QString Path = Dir.absoluteFilePath(Name + QStringLiteral(".png"));
    Image.save(Path);
    return Path;
}

}  // namespace RenderCheck
