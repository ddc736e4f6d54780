// The scroll box: children land in the inner control, scrolling is reported
// once per step, and the inner control follows the client rectangle.
#include "lib/jximports/controls/JXScrollBox.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace RenderCheck;

// Boxes are built alone or on a form, filled with widgets larger than their 185 by 41 pixels, and
// then scrolled, resized or indented. The checks compare the box's own view of itself, such as
// ClientRect() and its two scroll bar objects, with the Qt scroll area behind ScrollControl().
// Widgets go in by two ways, with the box as parent or directly into Contents().
TEST(TJXScrollBox, StartsAsAScrollFramedBoxWithTheInnerControlFillingIt)
{
    TJXScrollBox Box;
    EXPECT_EQ(Box.size(), QSize(185, 41));
    EXPECT_EQ(Box.BorderStyle(), bsScroll);
    EXPECT_TRUE(Box.AutoScroll());
    EXPECT_EQ(Box.ScrollControl()->geometry(), Box.ClientRect());
}

TEST(TJXScrollBox, AChildGivenToTheBoxLandsInTheInnerControlAndScrollsWithIt)
{
    QWidget Form;
    auto* Box = new TJXScrollBox(&Form);
    Form.show();
    auto* Label = new QLabel(QStringLiteral("Weit unten"), Box);
    Label->setGeometry(10, 300, 80, 20);
    // A widget added after its parent was shown stays hidden until it is shown itself, so this
    // call is needed.
    Label->show();
    EXPECT_EQ(Label->parentWidget(), Box->Contents());
    // The search goes down through all levels, so it finds the label below the viewport too.
    EXPECT_EQ(Box->ScrollControl()->findChildren<QLabel*>().size(), 1);
    // The label ends at y 300 + 20 = 320. With a box 41 high that leaves well over 100 pixels to
    // scroll, so the position set below is reached in full.
    EXPECT_GE(Box->ScrollBarVert().Range(), 320);
    const QPoint Before = Label->mapTo(Box, QPoint(0, 0));
    Box->ScrollBarVert().SetPosition(100);
    EXPECT_EQ(Box->ScrollBarVert().Position(), 100);
    EXPECT_EQ(Label->mapTo(Box, QPoint(0, 0)), Before - QPoint(0, 100));
}

TEST(TJXScrollBox, EachScrollStepFiresItsDirectionsEventOnceWithTheBoxAsSender)
{
    QWidget Form;
    auto* Box = new TJXScrollBox(&Form);
    Form.show();
    auto* Big = new QWidget(Box->Contents());
    // Larger than the box both ways, so that both bars can move.
    Big->setGeometry(0, 0, 600, 400);
    Big->show();
    QList<QPair<char, QObject*>> Log;
    Box->ONHScroll = [&](QObject* Sender) { Log.append({'H', Sender}); };
    Box->ONVScroll = [&](QObject* Sender) { Log.append({'V', Sender}); };
    Box->ScrollControl()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Box->ScrollControl()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A page step moves much further than a single step but still counts as one event.
    Box->ScrollControl()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const QList<QPair<char, QObject*>> Expected = {{'H', Box}, {'V', Box}, {'V', Box}};
    EXPECT_EQ(Log, Expected);
}

TEST(TJXScrollBox, BorderIndentShrinksTheInnerControlWithTheClientRectangle)
{
    TJXScrollBox Box;
    const QRect Before = Box.ScrollControl()->geometry();
    Box.SetBorderIndent(5);
    // The indent is taken off each of the four sides, so width and height shrink by 10.
    EXPECT_EQ(Box.ScrollControl()->geometry(), Before.adjusted(5, 5, -5, -5));
    EXPECT_EQ(Box.ScrollControl()->geometry(), Box.ClientRect());
}

TEST(TJXScrollBox, RangesFollowTheSize)
{
    QWidget Form;
    auto* Box = new TJXScrollBox(&Form);
    Form.show();
    auto* Wide = new QWidget(Box->Contents());
    // 300 is wider than the box at 185 but narrower than the 400 it gets below, so the horizontal
    // bar has to come and then go.
    Wide->setGeometry(0, 0, 300, 30);
    Wide->show();
    EXPECT_TRUE(Box->ScrollBarHorz().IsVisible());
    Box->resize(400, 100);
    EXPECT_FALSE(Box->ScrollBarHorz().IsVisible());
    // When the contents fit, the range is the visible width and not the 300 of the widget.
    EXPECT_EQ(Box->ScrollBarHorz().Range(), Box->ScrollControl()->viewport()->width());
}

TEST(TJXScrollBox, ReviewPicture)
{
    QWidget Form;
    Pin(Form);
    Form.resize(200, 120);
    auto* Box = new TJXScrollBox(&Form);
    Box->setGeometry(5, 5, 190, 110);
    Box->SetBorderIndent(2);
    // The last label ends at y 162 and each reaches x 224, past the box both ways, so the picture
    // has both scroll bars. The labels need no show() of their own, as the form is shown later.
    for (int I = 0; I < 8; ++I)
        (new QLabel(QStringLiteral("Zeile %1 mit etwas Text darin").arg(I + 1), Box))->setGeometry(4, 4 + I * 20, 220, 18);
    Form.show();
    QApplication::processEvents();
    std::printf("%s\n", qPrintable(SaveForReview(Render(Form), QStringLiteral("JXScrollBox"))));
}
