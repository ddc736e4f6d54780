// Every design-time editor shows its captions, titles and column headings
// whole, with no control cut off at the dialog's edge or covering another.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"
#include "tests/support/CaptionCheck.h"
#include "tests/designer/DialogDriver.h"

#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/GlyphsEditor.h"
#include "tools/designer/editors/HintEditor.h"
#include "tools/designer/editors/OutlookBarEditor.h"
#include "tools/designer/editors/PanelsEditor.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tools/designer/editors/ToolEdit.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/kalvorutil/controls/ButWin.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace DesignTime;

namespace {

// What a user of the shown dialog cannot read or reach.
QStringList Faults(QDialog& Dialog)
{
    // Each check below appends one readable line per fault to this list, so an empty list means
    // the dialog passed.
    QStringList Found = CaptionCheck::AbgeschnitteneTexte(Dialog);
    // A title wider than the dialog would be shortened in the title bar. With 180 pixels needed
    // and a width of 150, the line added ends in "needs 180, has 150".
    if (Dialog.width() < ShownTitleWidth(Dialog))
        Found << QStringLiteral("title \"%1\" needs %2, has %3").arg(Dialog.windowTitle()).arg(ShownTitleWidth(Dialog)).arg(Dialog.width());
    // This rectangle starts at (0, 0), the dialog's own coordinates, which is why each widget is
    // mapped to the dialog before it is compared.
    const QRect Inside = Dialog.rect();
    // The search is recursive, so controls nested in group boxes and pages are examined as well.
    // Controls on a hidden page count as not visible and are skipped, and a child that is a window
    // of its own has its own edges.
    for (QWidget* W : Dialog.findChildren<QWidget*>()) {
        if (!W->isVisible() || W->isWindow())
            continue;
        // pos() would be relative to the immediate parent; mapTo() gives the place within the
        // dialog whatever the nesting.
        const QRect At(W->mapTo(&Dialog, QPoint(0, 0)), W->size());
        // Only what lies in a visible part of the dialog counts.
        if (W->parentWidget() == &Dialog && !Inside.contains(At))
            Found << W->objectName() + QStringLiteral(" ") + W->metaObject()->className() +
                         QStringLiteral(" beyond the dialog's edge");
        // Siblings share one parent, so their geometry() rectangles can be compared directly.
        // Comparing the texts reports a pair once, from the button that sorts first: "Abbrechen"
        // reports its overlap with "OK", and "OK" does not report it again.
        if (auto* Button = qobject_cast<QAbstractButton*>(W))
            for (QWidget* Other : W->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (Other != W && Other->isVisible() && qobject_cast<QAbstractButton*>(Other) &&
                    Other->geometry().intersects(W->geometry()) && Button->text() < qobject_cast<QAbstractButton*>(Other)->text())
                    Found << QStringLiteral("\"%1\" and \"%2\" overlap")
                                 .arg(Button->text(), qobject_cast<QAbstractButton*>(Other)->text());
        // Column headings only: the vertical header of a table holds row labels.
        if (auto* Header = qobject_cast<QHeaderView*>(W); Header && Header->orientation() == Qt::Horizontal)
            for (int S = 0; S < Header->count(); ++S) {
                const QString Text = Header->model()->headerData(S, Qt::Horizontal).toString();
                // The text needs its own width plus the style's margin on both sides. A text of 50
                // pixels with a margin of 4 needs 58, so a section of 57 is reported and one of 58
                // is not.
                const int Needs = Header->fontMetrics().horizontalAdvance(Text) +
                                  2 * Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header);
                // A hidden section has size 0 and would otherwise always be reported.
                if (!Header->isSectionHidden(S) && Header->sectionSize(S) < Needs)
                    Found << QStringLiteral("heading \"%1\" needs %2, has %3").arg(Text).arg(Needs).arg(Header->sectionSize(S));
            }
        // A button box takes the captions of its standard buttons from the toolkit, so an English
        // one shows that the German translation did not reach it. Both spellings are compared
        // because the caption may carry an accelerator mark.
        if (auto* Box = qobject_cast<QDialogButtonBox*>(W))
            for (QAbstractButton* B : Box->buttons())
                if (B->text() == "Cancel" || B->text() == "&Cancel")
                    Found << QStringLiteral("English \"Cancel\"");
    }
    return Found;
}

// Shows the dialog without running it modally, collects its faults and hides it again. It has to
// be shown first, since Faults skips whatever is not visible and measures sizes that the layout
// settles on showing. The caller keeps the dialog.
QStringList FaultsShown(QDialog& Dialog)
{
    Dialog.show();
    const QStringList Found = Faults(Dialog);
    Dialog.hide();
    return Found;
}

}  // namespace

// Each editor is built on a control with just enough content to open. The faults are joined and
// compared with an empty string, so a failure prints every one on its own line, and the remaining
// editors are still checked.
TEST(DesignerEditors, EveryEditorShowsItsCaptionsWholeAndNothingCutOff)
{
    // Declared first, so it is destroyed last, after every control and editor below.
    const TAsDesigner Designer;
    TJXStatusBar Bar;
    Bar.Panels()->Add();
    TJXTabPages Pages;
    TButWin Tools;
    TJXButton Button;
    // The controls are declared before the editors that are given them, so they outlive those
    // editors.
    TJXSBPanelsEditor PanelsEditor(Bar);
    EXPECT_EQ(FaultsShown(PanelsEditor).join("\n").toStdString(), "");
    TJXTabPagesEditorForm PagesEditor(&Pages);
    EXPECT_EQ(FaultsShown(PagesEditor).join("\n").toStdString(), "");
    TfrmToolEdit ToolEditor(Tools);
    EXPECT_EQ(FaultsShown(ToolEditor).join("\n").toStdString(), "");
    TJXButtonGlyphsPropEdit GlyphsEditor(Button.Glyphs());
    EXPECT_EQ(FaultsShown(GlyphsEditor).join("\n").toStdString(), "");
    TfrmHintEditor HintEditor;
    EXPECT_EQ(FaultsShown(HintEditor).join("\n").toStdString(), "");
    TJXHintEditorForm JXHintEditor;
    EXPECT_EQ(FaultsShown(JXHintEditor).join("\n").toStdString(), "");
    // The list holds one JSON object, a group with the caption "Eins" and a single entry. The raw
    // string keeps its quotes unescaped.
    TJXOutlookBarEditorForm OutlookEditor({QStringLiteral(R"({"Caption":"Eins","Entries":["a"],"Open":true})")});
    EXPECT_EQ(FaultsShown(OutlookEditor).join("\n").toStdString(), "");
}

// The small choosers the verbs open: the tab strip's lines, the help context
// and the database and table names.
TEST(DesignerEditors, TheVerbsChoosersSayOKAndAbbrechenAndShowTheirTitlesWhole)
{
    const TAsDesigner Designer;
    // TZahnSchema stands here twice because two of its verbs are checked, each on a new form.
    const struct {
        const char* Class;
        QString Verb;
    } Cases[] = {{"TJXTabSet", Verbs::TabSetItems},
                 {"TZahnSchema", Verbs::DatabaseName},
                 {"TZahnSchema", Verbs::TableName}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Verb.toStdString());
        // arg() applies to the literal alone, before it is joined to FormHead. The literal also
        // closes the widget and ui elements that FormHead leaves open.
        QDesignerFormWindowInterface* Form = OpenForm(
            FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n").arg(QLatin1String(C.Class)));
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        QStringList Found;
        QStringList Texts;
        QString Title;
        // The callback is handed over before the verb runs, because the chooser opens from inside
        // the verb. It copies what it sees into the locals above, which are compared once RunVerb
        // is back.
        WhenShownFromPlugin<QDialog>([&](QDialog& D) {
            Title = D.windowTitle();
            Found = Faults(D);
            for (QAbstractButton* B : D.findChildren<QAbstractButton*>())
                Texts << B->text();
            D.reject();
        });
        RunVerb(Control, C.Verb);
        EXPECT_EQ(Found.join("\n").toStdString(), "");
        // An empty Found could also mean that no chooser came up; this line and the title then
        // fail. The comparison is exact, so a third button, another order or an accelerator mark
        // fails too.
        EXPECT_EQ(Texts.join(",").toStdString(), "OK,Abbrechen");
        // Titled as the menu entry, its dots included.
        EXPECT_EQ(Title, C.Verb);
        Form->close();
    }
}

// The open dialogs the editors show are titled in German, never the
// toolkit's "Open".
TEST(DesignerEditors, EveryFileDialogHasAGermanTitle)
{
    TJXStatusBar Bar;
    Bar.Panels()->Add();
    TButWin Tools;
    TJXButton Button;
    TJXSBPanelsEditor PanelsEditor(Bar);
    TfrmToolEdit ToolEditor(Tools);
    TJXButtonGlyphsPropEdit GlyphsEditor(Button.Glyphs());
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TZahnSchema\" name=\"ctl\"/>\n </widget>\n</ui>\n"));
    QWidget* Chart = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Chart, nullptr);
    // The editors are captured by reference and the chart by pointer; all of them live until the
    // loop is over. The editors themselves are never shown, only the file dialogs they open.
    const struct {
        const char* Name;
        std::function<void()> Open;
        const char* Title;
    } Cases[] = {
        {"chart picture", [Chart] { RunVerb(Chart, Verbs::Zahnschema); }, "Zahnschema wählen"},
        {"button glyphs", [&GlyphsEditor] { GlyphsEditor.ChooseFile(); }, "Glyph laden"},
        {"status bar panels", [&PanelsEditor] { PanelsEditor.ChooseGlyphFile(); }, "Glyph laden"},
        {"tool bar", [&ToolEditor] { ToolEditor.btnLoad->click(); }, "Symbol laden"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Fresh for each case, so a dialog that does not appear leaves them empty instead of
        // passing on the previous case's texts.
        QString Title;
        QStringList Texts;
        WhenShown<QFileDialog>([&Title, &Texts](QFileDialog& D) {
            Title = D.windowTitle();
            // Without the accelerator marks: the toolkit sets the accept
            // button's text twice, first without one, then with one once the
            // folder is read, and which the check sees depends on timing.
            for (QLabel* L : D.findChildren<QLabel*>())
                Texts << QString(L->text()).remove(QLatin1Char('&'));
            for (QAbstractButton* B : D.findChildren<QAbstractButton*>())
                Texts << QString(B->text()).remove(QLatin1Char('&'));
            // Rejecting ends the dialog without a chosen file.
            D.reject();
        });
        C.Open();
        EXPECT_EQ(Title.toStdString(), C.Title);
        // The plugin speaks German from its start: the toolkit's own labels
        // and buttons of the file dialog too.
        for (const char* German : {"Suchen in:", "Dateiname:", "Dateien des Typs:", "Öffnen", "Abbrechen"})
            EXPECT_TRUE(Texts.contains(QString::fromUtf8(German))) << German << " in " << Texts.join('|').toStdString();
        // contains() compares whole entries, so "Open" is found only where a label or button says
        // exactly that.
        for (const char* English : {"Look in:", "File name:", "Files of type:", "Open", "Cancel"})
            EXPECT_FALSE(Texts.contains(QLatin1String(English))) << English;
    }
    Form->close();
}
