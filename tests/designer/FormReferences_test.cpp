// A control's references to other controls of its form are set in Designer
// by the other control's name: the up-down's buddy, a calendar's group
// partner, the ruler's edit, the switch's lamps, a label's focus control and
// the dial button's number field. A name no control of the form bears is
// refused with a message and changes nothing (before, it was taken and
// saved); the names set come back with the reopened form, and the program's
// form loader ties the controls they name.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/MsgScript.h"

#include "lib/jximports/controls/JXElectronic.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXTabBar.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/kalvorutil/data/Tisdn.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One reference to check. Control and Target are object names in the form below, and Property is
// the property of Control that holds Target's name as text.
struct TReference {
    const char* Control;
    const char* Property;
    const char* Target;
    // The control the program's form ties the reference to.
    std::function<QWidget*(QWidget& Control)> Tied;
};

// Each function casts the loaded widget to its class and asks it for the control it is tied to; a
// widget of another class makes the reference cast throw. Controls may recur: "schalter" has two
// references, and "edZahl" is the target of three.
const TReference References[] = {
    {"udZahl", "Associate", "edZahl", [](QWidget& W) { return dynamic_cast<TJXUpDown&>(W).Associate(); }},
    {"kalEins", "GroupNext", "kalZwei",
     [](QWidget& W) -> QWidget* { return dynamic_cast<TJXKalender&>(W).GroupNext(); }},
    {"kalDrei", "GroupPrev", "kalZwei",
     [](QWidget& W) -> QWidget* { return dynamic_cast<TJXKalender&>(W).GroupPrev(); }},
    {"lineal", "AlignedEdit", "edText", [](QWidget& W) { return dynamic_cast<TJXTabBar&>(W).AlignedEdit(); }},
    {"schalter", "StatusLed", "ledAn", [](QWidget& W) -> QWidget* { return dynamic_cast<TJXSwitch&>(W).StatusLed(); }},
    {"schalter", "StatusMid", "ledMitte",
     [](QWidget& W) -> QWidget* { return dynamic_cast<TJXSwitch&>(W).StatusMid(); }},
    {"lblZahl", "FocusControl", "edZahl", [](QWidget& W) { return dynamic_cast<TJXLabel&>(W).FocusControl(); }},
    {"btnWaehlen", "IsdnDestAdr", "edZahl", [](QWidget& W) { return dynamic_cast<TISDNButton&>(W).IsdnDestAdr(); }},
};

// Searches all levels below Form and gives nullptr when no widget bears the name.
QWidget* Named(QWidget* Form, const char* Name)
{
    return Form->findChild<QWidget*>(QLatin1String(Name));
}

}  // namespace

// Works in two passes over the same table: first each reference is typed into a form in Designer,
// wrongly and then rightly, then the saved text is loaded both in Designer and outside it.
TEST(FormReferences, AreSetByNameCheckedWhenTypedKeptAndTiedWhenTheFormIsLoaded)
{
    // Some references point forward in this text: "kalEins" names "kalZwei", and "schalter" names
    // both lamps, before those controls are created. "udZahl" and "kalDrei" name controls that
    // already stand above them, so loading is checked in both orders.
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"QLineEdit\" name=\"edZahl\"/>\n"
                                  "  <widget class=\"TJXUpDown\" name=\"udZahl\"/>\n"
                                  "  <widget class=\"TJXKalender\" name=\"kalEins\"/>\n"
                                  "  <widget class=\"TJXKalender\" name=\"kalZwei\"/>\n"
                                  "  <widget class=\"TJXKalender\" name=\"kalDrei\"/>\n"
                                  "  <widget class=\"QTextEdit\" name=\"edText\"/>\n"
                                  "  <widget class=\"TJXTabBar\" name=\"lineal\"/>\n"
                                  "  <widget class=\"TJXSwitch\" name=\"schalter\"/>\n"
                                  "  <widget class=\"TJXLed\" name=\"ledAn\"/>\n"
                                  "  <widget class=\"TJXLed\" name=\"ledMitte\"/>\n"
                                  "  <widget class=\"TJXLabel\" name=\"lblZahl\"/>\n"
                                  "  <widget class=\"TISDNButton\" name=\"btnWaehlen\"/>\n"
                                  " </widget>\n</ui>\n"));
    Form->window()->show();
    QApplication::processEvents();
    for (const TReference& R : References) {
        SCOPED_TRACE(std::string(R.Control) + "." + R.Property);
        QWidget* W = Named(Form->mainContainer(), R.Control);
        ASSERT_NE(W, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), W);
        ASSERT_NE(Sheet, nullptr);
        // indexOf() gives -1 for a property the sheet does not know, which the next check turns
        // into a readable failure.
        const int Index = Sheet->indexOf(QLatin1String(R.Property));
        ASSERT_GE(Index, 0) << "not in Designer's property editor";
        EXPECT_TRUE(Sheet->isVisible(Index));
        // Cleared so that the comparison below sees the message of this one property and nothing
        // left from the last pass.
        TestResponder().Reset();
        // Set through the form's cursor, as an edit in Designer is, and not directly on the
        // widget. No control of the form is called "gibtEsNicht".
        Form->cursor()->setWidgetProperty(W, QLatin1String(R.Property), QStringLiteral("gibtEsNicht"));
        EXPECT_EQ(MsgTexts(), QStringList{"Ungültiger Eigenschaftswert"});
        // The form text sets none of these properties, so a refused name must leave this one
        // empty.
        EXPECT_EQ(W->property(R.Property).toString(), QString());
        // Without this second reset the refusal just provoked would still be counted by
        // ExpectNothingAsked.
        TestResponder().Reset();
        Form->cursor()->setWidgetProperty(W, QLatin1String(R.Property), QLatin1String(R.Target));
        ExpectNothingAsked();
        EXPECT_EQ(W->property(R.Property).toString(), QLatin1String(R.Target));
    }
    // Taken before the form closes; both loads below start from this same text.
    const QString Saved = Form->contents();
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    Again->window()->show();
    QApplication::processEvents();
    std::unique_ptr<QWidget> Program = LoadOutsideDesigner(Saved);
    ASSERT_NE(Program, nullptr);
    Program->show();
    QApplication::processEvents();
    // In Designer the reference is compared as the name it holds, in the program as the control it
    // reaches. That control is looked up in the program's own form, so a control of the same name
    // in Designer's form would not match.
    for (const TReference& R : References) {
        SCOPED_TRACE(std::string(R.Control) + "." + R.Property);
        QWidget* InDesigner = Named(Again->mainContainer(), R.Control);
        ASSERT_NE(InDesigner, nullptr);
        EXPECT_EQ(InDesigner->property(R.Property).toString(), QLatin1String(R.Target)) << Saved.toStdString();
        QWidget* InProgram = Named(Program.get(), R.Control);
        ASSERT_NE(InProgram, nullptr);
        EXPECT_EQ(R.Tied(*InProgram), Named(Program.get(), R.Target));
    }
    // No reset came after the last accepted name, so this also covers loading and showing both
    // copies: none of the saved names may raise a message.
    ExpectNothingAsked();
    Again->close();
}
