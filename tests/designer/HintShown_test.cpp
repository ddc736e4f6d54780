// The hint set with a control's hint editor in Designer shows over that
// control in the program, whichever control it is.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"

#include "tools/designer/editors/HintEditor.h"
#include "tools/designer/editors/Verbs.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// Sets the hint through the library's own hint editor, answered as a user
// does: "Tipp" as the tip, "Status" as the status text.
void SetHintInDesigner(QWidget* Control, TLibrary Library)
{
    if (Library == TLibrary::KalvorUtil) {
        WhenShownFromPlugin<TfrmHintEditor>([](TfrmHintEditor& D) {
            D.memTip->setPlainText(QStringLiteral("Tipp"));
            D.txtHint->setText(QStringLiteral("Status"));
            D.btnOK->click();
        });
        RunVerb(Control, Verbs::HintEditor);
    } else {
        WhenShownFromPlugin<TJXHintEditorForm>([](TJXHintEditorForm& D) {
            D.edtHint->setText(QStringLiteral("Tipp"));
            D.edtStatus->setText(QStringLiteral("Status"));
            D.btnUebernehmen->click();
        });
        RunVerb(Control, Verbs::JXHintEditor);
    }
}

// The tool tip the control shows when the mouse rests at its middle: the
// help event goes to the widget under the mouse and on to its parents, as
// Qt delivers it. A part with a hint of its own (a navigator's button) is
// left out: the control is asked at a point of its own then.
QString TipShownOver(QWidget* Control)
{
    QToolTip::hideText();
    const QPoint Middle = Control->rect().center();
    QWidget* Target = Control;
    QPoint At = Middle;
    if (QWidget* Child = Control->childAt(Middle); Child && Child->toolTip().isEmpty()) {
        Target = Child;
        At = Child->mapFrom(Control, Middle);
    }
    QHelpEvent Help(QEvent::ToolTip, At, Target->mapToGlobal(At));
    QApplication::sendEvent(Target, &Help);
    const QString Shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return Shown;
}

}  // namespace

TEST(DesignerHints, TheHintEditorsHintShowsOverEveryOfferedControlInTheProgram)
{
    for (const TOfferedWidget& Offered : OfferedWidgets()) {
        SCOPED_TRACE(Offered.ClassName.toStdString());
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\">\n"
                                      "   <property name=\"geometry\"><rect><x>20</x><y>20</y><width>%2</width>"
                                      "<height>%3</height></rect></property>\n  </widget>\n </widget>\n</ui>\n")
                           .arg(Offered.ClassName)
                           .arg(std::max(Offered.DefaultSize.width(), 60))
                           .arg(std::max(Offered.DefaultSize.height(), 20)));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        SetHintInDesigner(Control, Offered.Library);
        const QString Saved = Form->contents();
        Form->close();

        std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
        ASSERT_NE(Outside, nullptr);
        Outside->show();
        QWidget* InProgram = Outside->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(InProgram, nullptr);
        EXPECT_EQ(InProgram->statusTip(), "Status");
        EXPECT_EQ(TipShownOver(InProgram), "Tipp") << Saved.toStdString();
    }
}
