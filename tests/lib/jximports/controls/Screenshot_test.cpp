// A picture of the framed controls for a person to look at.
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXPanels.h"

#include "tests/support/RenderCheck.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace RenderCheck;

TEST(ControlsScreenshot, PanelsEdgedPanelHyperlinkAndScrollImage)
{
    // The form is pinned before anything is placed on it, and each control is a child of it, so
    // the one Render call below takes in all of them.
    QWidget Form;
    Pin(Form);
    Form.resize(620, 370);
    const char* Names[] = {"bsNone", "bsSingle", "bsCtl3D", "bsCtl3DUp", "bsButton", "bsWindow",
                           "bsScroll", "bsLowered", "bsRaised", "bsInset", "bsUpset"};
    // The loop index is both the style and the position, so Names has to keep the order of
    // TJXBorderStyle. Index 10 lands in column 2, row 2, at x = 10 + 2 * 150 = 310 and y = 10 + 2
    // * 50 = 110.
    for (int I = 0; I < 11; ++I) {
        auto* Panel = new TJXPanel(&Form);
        Panel->setGeometry(10 + (I % 4) * 150, 10 + (I / 4) * 50, 140, 41);
        Panel->SetBorderStyle(TJXBorderStyle(I));
        Panel->SetCaption(QString::fromLatin1(Names[I]));
    }
    auto* Edged = new TJXEdgedPanel(&Form);
    Edged->setGeometry(10, 170, 185, 65);
    Edged->SetCaption(QStringLiteral("&Eckenpanel"));
    auto* Link = new TJXHyperlink(&Form);
    Link->setGeometry(10, 250, 185, 20);
    Link->SetBorderStyle(bsNone);
    Link->SetCaption(QStringLiteral("www.beispiel.de"));
    auto* Scroll = new TJXScrollImage(&Form);
    Scroll->move(310, 170);
    QImage Checker(120, 90, QImage::Format_RGB32);
    QPainter P(&Checker);
    for (int Y = 0; Y < 90; Y += 10)
        for (int X = 0; X < 120; X += 10)
            P.fillRect(X, Y, 10, 10, (X + Y) / 10 % 2 ? QColor(Qt::darkCyan) : QColor(Qt::white));
    // The painter lets go of the image before the picture takes it over.
    P.end();
    TPicture Picture;
    Picture.SetBitmap(Checker);
    Scroll->SetPicture(Picture);
    Form.show();
    Scroll->ZoomImage(300);

    const QImage Shot = Render(Form, Window);
    const QString Path = SaveForReview(Shot, QStringLiteral("jximports_controls"));
    std::cout << "review picture: " << Path.toStdString() << "\n";
    // The look itself is left to the person. Only the saved file and the zoomed size are checked,
    // 300 percent of 120 x 90 being 360 x 270.
    EXPECT_TRUE(QFile::exists(Path));
    EXPECT_EQ(Scroll->Image().size(), QSize(360, 270));
}
