// Controls left at their default size show their German caption whole in the
// platform's font; a size a form sets stays. The default sizes came from the
// small system font of old: "&Übernehmen" was cut at 75 pixels, "Hinweis-Taste"
// wrapped, a check box lost the end of its caption and list rows the dots of "Ö".
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXCheckList.h"
#include "lib/jximports/controls/JXHintButton.h"

#include "tests/support/RenderCheck.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>

using namespace RenderCheck;

namespace {

struct CaptionCase {
    const char* Row;
    std::function<QWidget*(QWidget*)> Make;
    std::function<void(QWidget*, const QString&)> SetCaption;
    const char* Caption;
    QSize Default;
    int Frame;  // what the control paints around its caption, both sides together
};

template <class T>
QWidget* MakeOne(QWidget* Parent)
{
    return new T(Parent);
}

const CaptionCase Captions[] = {
    {"button", MakeOne<TJXButton>, [](QWidget* W, const QString& C) { static_cast<TJXButton*>(W)->SetText(C); },
     "&Übernehmen", {75, 25}, 4},
    {"hint button", MakeOne<TJXHintButton>,
     [](QWidget* W, const QString& C) { static_cast<TJXHintButton*>(W)->SetCaption(C); }, "Hinweis-Taste", {100, 25},
     20},
    {"check box", MakeOne<TJXCheckBox>,
     [](QWidget* W, const QString& C) { static_cast<TJXCheckBox*>(W)->SetCaption(C); }, "Rechnungsempfänger übernehmen",
     {100, 17}, 13 + 5},
};

}  // namespace

TEST(DefaultSizes, ControlsLeftAtTheirDefaultShowTheirCaptionWhole)
{
    QWidget Form;
    Pin(Form);
    Form.setFont(QApplication::font());  // the platform's font
    Form.resize(420, 120);
    int Y = 5;
    for (const CaptionCase& C : Captions) {
        SCOPED_TRACE(C.Row);
        const QString Caption = QString::fromUtf8(C.Caption);
        QWidget* W = C.Make(&Form);
        C.SetCaption(W, Caption);
        W->move(5, Y);
        Y += W->height() + 8;
        const int Text = QFontMetrics(W->font()).horizontalAdvance(Caption);
        EXPECT_GE(W->width(), Text + C.Frame);
        EXPECT_EQ(W->height(), C.Default.height());
        if (auto* Box = qobject_cast<TJXCheckBox*>(W)) {
            EXPECT_EQ(Box->FittedCaption(), Caption);
        }
    }
    Form.show();
    std::printf("%s\n", qPrintable(SaveForReview(Render(Form), QStringLiteral("DefaultSizes_captions"))));
}

TEST(DefaultSizes, SizesAFormSetsStayAndShortCaptionsKeepTheDefault)
{
    for (const CaptionCase& C : Captions) {
        SCOPED_TRACE(C.Row);
        QWidget Form;
        Pin(Form);
        QWidget* Short = C.Make(&Form);
        C.SetCaption(Short, QStringLiteral("OK"));
        EXPECT_EQ(Short->size(), C.Default);
        // A form that sets the size keeps it, whatever the caption and font.
        QWidget* Sized = C.Make(&Form);
        Sized->resize(C.Default);
        C.SetCaption(Sized, QString::fromUtf8(C.Caption));
        QWidget* Grown = C.Make(&Form);
        C.SetCaption(Grown, QString::fromUtf8(C.Caption));
        EXPECT_GT(Grown->width(), C.Default.width());
        Form.setFont(PinnedFont(16));
        EXPECT_GE(Grown->width(), QFontMetrics(PinnedFont(16)).horizontalAdvance(QString::fromUtf8(C.Caption)) + C.Frame)
            << "a default size follows the font";
        EXPECT_EQ(Sized->width(), C.Default.width());
    }
}

TEST(DefaultSizes, ListRowsLeaveRoomForTheMarksOfCapitals)
{
    for (int Pixels : {11, 12, 16}) {
        SCOPED_TRACE(Pixels);
        const QFontMetrics M(PinnedFont(Pixels));
        EXPECT_GE(TextLineAscent(M), -M.boundingRect(QStringLiteral("Ö")).top());
        EXPECT_GE(TextLineHeight(M), M.height());
    }
    QWidget Form;
    Pin(Form);
    auto* List = new TJXCheckList(&Form);
    List->addItem(QStringLiteral("Öffnungszeiten"));
    List->addItem(QStringLiteral("Ärztekammer"));
    Form.resize(List->size());
    Form.show();
    const QImage I = Render(Form);
    const QRect Row = List->visualItemRect(List->item(1)).translated(List->viewport()->pos());
    // The row's ink begins below its top edge: nothing of "Ä" is cut off.
    int Top = -1;
    for (int Y = Row.top(); Y <= Row.bottom() && Top < 0; ++Y)
        for (int X = Row.left() + 20; X < Row.right(); ++X)
            if (At(I, X, Y) == WindowText) {
                Top = Y;
                break;
            }
    EXPECT_GT(Top, Row.top());
    std::printf("%s\n", qPrintable(SaveForReview(I, QStringLiteral("DefaultSizes_checklist"))));
}
