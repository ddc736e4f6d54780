// A picture of the bars and small controls for a person to look at.
#include "lib/kalvorutil/controls/Blotter2.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "lib/kalvorutil/controls/W95Meter.h"

#include "tests/support/RenderCheck.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <iostream>

using namespace RenderCheck;

namespace {

// Places a tool bar, a button bar, a meter, a raised label and a blotter on one form and saves the
// rendered form as a picture for a person to judge. Glyph supplies the tool bar's pictures, a
// coloured disc on white. The controls get fixed places side by side; the form is then shown, the
// tool bar sets up its buttons, and only after that is the picture taken. The test itself checks
// just that the file exists and how wide the tool bar became.
QImage Glyph(QColor Color)
{
    QImage Image(32, 32, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    P.setBrush(Color);
    P.setPen(Qt::black);
    P.drawEllipse(4, 4, 24, 24);
    return Image;
}

}  // namespace

TEST(KalvorControlsScreenshot, BarsMeterLabelAndBlotter)
{
    QWidget Form;
    Pin(Form);
    Form.resize(620, 320);

    auto* Holder = new QWidget(&Form);
    // The tool bar is aligned inside this holder, which keeps it away from the other controls on
    // the form.
    Holder->setGeometry(10, 10, 180, 300);
    auto* Bar = new TButWin(Holder);
    Bar->SetSpalten(3);
    Bar->SetBigBtn(true);
    Bar->SetAlign(alLeft);
    const QColor Colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::gray};
    for (int I = 0; I < 7; ++I) {
        // Add returns a reference to the new entry, which is filled in place before the next one
        // is added.
        TToolBtn& Def = Bar->Buttons.Add();
        Def.Caption = QStringLiteral("Teil %1").arg(I + 1);
        Def.Glyph = Glyph(Colors[I]);
        Def.GroupIndex = 1;
    }

    auto* Buttons = new TJXButtonBar(&Form);
    // Alignment is switched off first, so the bar stands where the next line puts it.
    Buttons->SetAlign(alNone);
    Buttons->setGeometry(200, 10, 130, 120);
    Buttons->ButtonOptions.SetGrouped(true);
    Buttons->ButtonOptions.SetWidth(126);
    Buttons->ButtonOptions.SetCount(4);
    Buttons->ButtonOptions.SetCaptions({QStringLiteral("Befund"), QStringLiteral("Krone"),
                                        QStringLiteral("Brücke"), QStringLiteral("Prothese")});

    auto* Meter = new TW95Meter(&Form);
    Meter->setGeometry(200, 150, 200, 18);
    Meter->SetPercent(40);

    auto* Label = new TLabel3D(&Form);
    Label->move(200, 190);
    QFont Big = Label->font();
    Big.setPixelSize(20);
    Label->setFont(Big);
    Label->SetTextStyle(tsRaised);
    Label->SetCaption(QStringLiteral("Erhabene Schrift"));

    auto* Blotter = new TBlotter(&Form);
    Blotter->setGeometry(420, 10, 190, 150);
    Blotter->SetColor(clGray);

    Form.show();
    // Comes after the seven definitions are complete, since the buttons are set up from them.
    Bar->InitButtons();
    const QString Path = SaveForReview(Render(Form, Window), QStringLiteral("kalvorutil_controls"));
    std::cout << "review picture: " << Path.toStdString() << "\n";
    EXPECT_TRUE(QFile::exists(Path));
    // Three columns of big buttons come to the same 180 as the holder's width.
    EXPECT_EQ(Bar->width(), 180);
}
