// The page-list and panel editors driven in Designer's own form editor as a
// developer drives them: every change they make is a step of the form's undo
// history, a refused text stays in the editor with the panel's message, and
// Designer goes on with a form whose file holds what it shows.
#include "tools/designer/editors/PanelsEditor.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tools/designer/editors/ToolEdit.h"
#include "tools/designer/editors/Verbs.h"
#include "tests/designer/DesignerDrive.h"
#include "tests/support/MsgScript.h"

#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/kalvorutil/controls/ButWin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

template <class Control>
Control* OnForm(QDesignerFormWindowInterface* Form)
{
    // The plugin builds the controls with its own copy of the library: the
    // class is told by its type.
    for (QWidget* W : Form->mainContainer()->findChildren<QWidget*>())
        if (auto* C = dynamic_cast<Control*>(W))
            return C;
    return nullptr;
}

QString CaptionOfPageHolding(QWidget* Control)
{
    for (QWidget* Parent = Control ? Control->parentWidget() : nullptr; Parent; Parent = Parent->parentWidget())
        if (QByteArray(Parent->metaObject()->className()) == "TJXTabPage")
            return Parent->property("Caption").toString();
    return QStringLiteral("(on no page)");
}

void UndoBackTo(QDesignerFormWindowInterface* Form, int Index)
{
    while (Form->commandHistory()->index() > Index && Form->commandHistory()->canUndo())
        Form->commandHistory()->undo();
}

}  // namespace

// "Hinzufügen", a caption and Enter add the tab; "A&bwärts" moves it and
// "&OK" on the edited tab renames it. Undone step by step, the notebook goes
// back through each state, and at the end the page added goes, not the page
// that stood at its old place with its controls.
TEST(DesignerPageEditor, AddMoveAndEditAreStepsOfTheFormsUndoHistory)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook());
    auto* Pages = OnForm<TJXTabPages>(Form);
    ASSERT_NE(Pages, nullptr);
    DropLabel(Form, Pages, QStringLiteral("lblVorgabe"));
    const int Before = Form->commandHistory()->index();
    WhenShownFromPlugin<TJXTabPagesEditorForm>([](TJXTabPagesEditorForm& F) {
        F.Grid->setCurrentCell(0, 0);
        QTest::mouseClick(F.btnHinzufuegen, Qt::LeftButton);
        QTest::keyClicks(F.edtCaption, "Befund");
        QTest::keyClick(F.edtCaption, Qt::Key_Return);
        EXPECT_EQ(F.Notebook->currentIndex(), 0) << "Enter did not add the tab";
        F.Grid->setCurrentCell(0, 0);
        QTest::mouseClick(F.btnAbwaerts, Qt::LeftButton);
        F.Grid->setCurrentCell(1, 0);
        QTest::mouseClick(F.btnEditieren, Qt::LeftButton);
        F.edtCaption->selectAll();
        QTest::keyClicks(F.edtCaption, "Befunde");
        QTest::mouseClick(F.btnOK, Qt::LeftButton);
        QTest::mouseClick(F.btnSchliessen, Qt::LeftButton);
    });
    RunVerb(Pages, Verbs::TabPagesItems);
    ASSERT_EQ(Pages->Items(), (QStringList{"Vorgabe", "Befunde"}));
    EXPECT_TRUE(Form->contents().contains(QLatin1String("Befunde")));

    // The rename goes first, then the move, then the page added.
    auto UndoUntil = [&](const QStringList& Items) {
        while (Pages->Items() != Items && Form->commandHistory()->index() > Before)
            Form->commandHistory()->undo();
        return Pages->Items();
    };
    EXPECT_EQ(UndoUntil({"Vorgabe", "Befund"}), (QStringList{"Vorgabe", "Befund"}));
    EXPECT_EQ(UndoUntil({"Befund", "Vorgabe"}), (QStringList{"Befund", "Vorgabe"}));
    UndoBackTo(Form, Before);
    EXPECT_EQ(Pages->Items(), QStringList{"Vorgabe"});
    ASSERT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Pages->Page(0)->PageCaption(), "Vorgabe");
    EXPECT_EQ(CaptionOfPageHolding(Form->mainContainer()->findChild<QLabel*>(QStringLiteral("lblVorgabe"))), "Vorgabe");

    // Redone, form and file agree again.
    while (Form->commandHistory()->canRedo())
        Form->commandHistory()->redo();
    EXPECT_EQ(Pages->Items(), (QStringList{"Vorgabe", "Befunde"}));
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    auto* Loaded = OnForm<TJXTabPages>(Again);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->Items(), (QStringList{"Vorgabe", "Befunde"}));
    EXPECT_EQ(CaptionOfPageHolding(Again->mainContainer()->findChild<QLabel*>(QStringLiteral("lblVorgabe"))), "Vorgabe");
    Again->close();
}

namespace {

struct RefusedText {
    const char* Name;
    TJXSBPanelStyle Style;
    const char* Typed;     // refused while typed, kept in the field
    const char* Finished;  // what the panel takes once typed on
    const char* Message;   // part of the panel's message
};

}  // namespace

// A "-" on the way to "-5" in an integer panel, a "." in a float panel and a
// letter in a gauge panel are kept in the Text field while typed; leaving
// the field or "Schliessen" says the panel's message once and keeps the
// editor open with the text; typed on, the panel takes it. Designer runs on
// and saves the panel as the editor left it.
TEST(DesignerPanelsEditor, ARefusedTextStaysInTheEditorAndIsRefusedWithThePanelsMessage)
{
    const RefusedText Cases[] = {
        {"integer", psValInteger, "-", "-5", "kein gültiger Integerwert"},
        {"float", psValFloat, ".", "1,5", "Gleitkommawert"},
        {"gauge", psGaugeBar, "x", "", "Integerwert"},
    };
    for (const RefusedText& C : Cases) {
        SCOPED_TRACE(C.Name);
        TestResponder().Reset();
        QDesignerFormWindowInterface* Form =
            OpenForm(FormHead + QStringLiteral("  <widget class=\"TJXStatusBar\" name=\"bar\"/>\n </widget>\n</ui>\n"));
        auto* Bar = OnForm<TJXStatusBar>(Form);
        ASSERT_NE(Bar, nullptr);
        bool StayedOpen = false;
        QString HeldText;
        WhenShownFromPlugin<TJXSBPanelsEditor>([&](TJXSBPanelsEditor& E) {
            E.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&E));
            QTest::mouseClick(E.btnAdd, Qt::LeftButton);
            E.cbxStyle->setCurrentIndex(int(C.Style));
            E.edtText->setFocus();
            QTest::keyClicks(E.edtText, C.Typed);
            HeldText = E.edtText->text();
            // Leaving the field says why and brings the focus back; the
            // click on "Schliessen" that left it keeps the editor open.
            ExpectQuestion("OK", QString::fromUtf8(C.Message));
            QTest::mouseClick(E.btnClose, Qt::LeftButton);
            EXPECT_TRUE(E.edtText->hasFocus());
            EXPECT_EQ(E.edtText->text(), QString::fromUtf8(C.Typed));
            StayedOpen = E.isVisible();
            E.edtText->selectAll();
            QTest::keyClicks(E.edtText, C.Finished);
            if (QString::fromUtf8(C.Finished).isEmpty())
                QTest::keyClick(E.edtText, Qt::Key_Backspace);
            QTest::mouseClick(E.btnClose, Qt::LeftButton);
        });
        RunVerb(Bar, Verbs::PanelsEdit);
        EXPECT_EQ(HeldText, QString::fromUtf8(C.Typed));
        EXPECT_TRUE(StayedOpen);
        EXPECT_EQ(MsgTexts().size(), 1) << MsgTexts().join("\n").toStdString();
        ASSERT_EQ(Bar->Panels()->Count(), 1);
        EXPECT_EQ(Bar->Panels()->Items(0)->Text(), QString::fromUtf8(C.Finished));
        const QString Saved = Form->contents();
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        auto* Loaded = OnForm<TJXStatusBar>(Again);
        ASSERT_NE(Loaded, nullptr);
        ASSERT_EQ(Loaded->Panels()->Count(), 1);
        EXPECT_EQ(Loaded->Panels()->Items(0)->Style(), C.Style);
        Again->close();
    }
}

// Typed over "-5", "1.5x" passes through "1", which an integer panel takes,
// before it is refused: the editor closed by Esc leaves the panel and the
// form with "-5", not with that prefix.
TEST(DesignerPanelsEditor, ARefusedTextLeavesThePanelWithTheTextItHadBefore)
{
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TJXStatusBar\" name=\"bar\"/>\n </widget>\n</ui>\n"));
    auto* Bar = OnForm<TJXStatusBar>(Form);
    ASSERT_NE(Bar, nullptr);
    WhenShownFromPlugin<TJXSBPanelsEditor>([&](TJXSBPanelsEditor& E) {
        E.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&E));
        QTest::mouseClick(E.btnAdd, Qt::LeftButton);
        E.cbxStyle->setCurrentIndex(int(psValInteger));
        E.edtText->setFocus();
        QTest::keyClicks(E.edtText, QStringLiteral("-5"));
        QTest::keyClick(E.edtText, Qt::Key_Tab);
        E.edtText->setFocus();
        E.edtText->selectAll();
        QTest::keyClicks(E.edtText, QStringLiteral("1.5x"));
        EXPECT_EQ(E.edtText->text(), QStringLiteral("1.5x"));
        WhateverIsAsked([&] { QTest::keyClick(E.edtText, Qt::Key_Escape); });
        if (E.isVisible())
            E.reject();
    });
    RunVerb(Bar, Verbs::PanelsEdit);
    ASSERT_EQ(Bar->Panels()->Count(), 1);
    EXPECT_EQ(Bar->Panels()->Items(0)->Text(), QStringLiteral("-5"));
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    auto* Loaded = OnForm<TJXStatusBar>(Again);
    ASSERT_NE(Loaded, nullptr);
    ASSERT_EQ(Loaded->Panels()->Count(), 1);
    EXPECT_EQ(Loaded->Panels()->Items(0)->Text(), QStringLiteral("-5"));
    Again->close();
}

// The tool-button bar editor's change is one step of the form's undo
// history: undone, the bar has its old buttons again, redone the new ones.
// Before, the editor changed the bar before the step was made, and the step
// had nothing to bring back.
TEST(DesignerToolEditor, ItsChangeIsOneUndoStepThatBringsTheOldButtonsBack)
{
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TButWin\" name=\"bar\"/>\n </widget>\n</ui>\n"));
    auto* Bar = OnForm<TButWin>(Form);
    ASSERT_NE(Bar, nullptr);
    const QStringList Before = Bar->ToolButtonLines();
    const int Step = Form->commandHistory()->index();
    WhenShownFromPlugin<TfrmToolEdit>([](TfrmToolEdit& E) {
        QTest::keyClicks(E.edtCaption, QStringLiteral("Speichern"));
        QTest::mouseClick(E.btnAdd, Qt::LeftButton);
        QTest::keyClicks(E.edtCaption, QStringLiteral("Drucken"));
        QTest::mouseClick(E.btnOK, Qt::LeftButton);
    });
    RunVerb(Bar, Verbs::ToolEditor);
    const QStringList After = Bar->ToolButtonLines();
    ASSERT_NE(After, Before);
    EXPECT_EQ(Bar->Buttons.Count(), 2);
    EXPECT_EQ(Form->commandHistory()->index(), Step + 1);
    Form->commandHistory()->undo();
    EXPECT_EQ(Bar->ToolButtonLines(), Before);
    Form->commandHistory()->redo();
    EXPECT_EQ(Bar->ToolButtonLines(), After);
    Form->close();
}
