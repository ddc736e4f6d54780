// In Designer an owner-drawn panel and a data panel show what they are, since
// neither has anything of its own to show there; in the program they do not.
#include "tests/designer/InDesigner.h"

#include "lib/jximports/controls/JXStatusBar.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A bar 300 wide with one panel set up by Setup, drawn as it shows.
QImage Drawn(bool Designing, const std::function<void(TJXSBPanel&)>& Setup)
{
    QWidget Form;
    auto* Bar = new TJXStatusBar(&Form);
    Bar->SetSizeGrip(false);
    Bar->resize(300, 19);
    Bar->SetDesigning(Designing);
    TJXSBPanel* Panel = Bar->Panels()->Add();
    Panel->SetWidth(300);
    Setup(*Panel);
    QImage Image(Bar->size(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    Bar->render(&P);
    P.end();
    return Image;
}

struct DesignCase {
    const char* Name;
    std::function<void(TJXSBPanel&)> Setup;
    const char* Shown;      // what Designer shows instead
    TAlignment Alignment;   // where the panel's text would stand
};

TEST(StatusBarInDesigner, OwnerDrawnAndDataPanelsShowWhatTheyAreOnlyInDesigner)
{
    const DesignCase Cases[] = {
        {"owner-drawn", [](TJXSBPanel& P) { P.SetStyle(psOwnerDraw); }, "*OD*", taCenter},
        // No data source: the field's name, marked as a data panel.
        {"data field",
         [](TJXSBPanel& P) {
             P.SetStyle(psDataField);
             P.SetDataField(QStringLiteral("Name"));
         },
         "DB: Name", taLeftJustify},
    };
    for (const DesignCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QImage AsText = Drawn(true, [&C](TJXSBPanel& P) {
            P.SetTextAlignment(C.Alignment);
            P.SetText(QString::fromUtf8(C.Shown));
        });
        const QImage Empty = Drawn(false, [](TJXSBPanel&) {});
        EXPECT_EQ(Drawn(true, C.Setup), AsText);
        EXPECT_EQ(Drawn(false, C.Setup), Empty);
        EXPECT_NE(AsText, Empty);
    }
}

TEST(StatusBarInDesigner, ABarOnADesignerFormIsInDesignMode)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"TJXStatusBar\" name=\"bar\"/>\n </widget>\n</ui>\n"));
    // The plugin builds the controls with its own copy of the library: the
    // class is told by its type.
    auto* Bar = dynamic_cast<TJXStatusBar*>(Form->mainContainer()->findChild<QWidget*>(QStringLiteral("bar")));
    ASSERT_NE(Bar, nullptr);
    EXPECT_TRUE(Bar->Designing());
    Form->close();
    EXPECT_FALSE(TJXStatusBar().Designing());
}

}  // namespace
