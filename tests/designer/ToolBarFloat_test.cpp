// A tool bar set to float in Designer: Designer keeps it on its form, the
// running form floats it in its roll-up window.
#include "tests/designer/DesignerDrive.h"

#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/Butfrm.h"
#include "lib/jximports/controls/JXLabel.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>

#include <QApplication>

#include <gtest/gtest.h>

TEST(ToolBarInDesigner, FormActiveSetInDesignerKeepsTheBarOnItsFormAndFloatsItWhenTheFormRuns)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"TButWin\" name=\"ctl\">\n"
                                  "   <property name=\"FormCaption\"><string>Werkzeuge</string></property>\n"
                                  "  </widget>\n </widget>\n</ui>\n"));
    QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Control, nullptr);
    Form->cursor()->setWidgetProperty(Control, QStringLiteral("FormActive"), true);
    EXPECT_TRUE(Control->property("FormActive").toBool());
    EXPECT_EQ(Control->parentWidget(), Form->mainContainer()) << "the bar left its form in Designer";
    const QString Saved = Form->contents();
    Form->close();

    std::unique_ptr<QWidget> Running = LoadOutsideDesigner(Saved);
    ASSERT_NE(Running, nullptr);
    // The roll-up window is a window of its own, owned by the form.
    TRollUp* Window = Running->findChild<TRollUp*>();
    ASSERT_NE(Window, nullptr) << Saved.toStdString();
    EXPECT_TRUE(Window->isWindow());
    auto* Bar = dynamic_cast<TButWin*>(Window->findChild<QWidget*>(QStringLiteral("ctl")));
    ASSERT_NE(Bar, nullptr);
    EXPECT_NE(Bar->window(), Running.get()) << "the bar stayed on the form";
    EXPECT_EQ(Bar->RollUpWindow(), Window);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->CaptionPanel->Caption(), "Werkzeuge");
    EXPECT_EQ(Bar->Orientation(), toVert);
}
