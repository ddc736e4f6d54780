/*
 * Runs the notebook's tab editor against a live TJXTabPages, calling the button handlers directly
 * instead of sending clicks. The form works on the notebook it is given by pointer, so the tests
 * compare the grid and the notebook's own tabs and pages. Adding or editing switches from the
 * "Grid" page to the "Edit" page, and OK writes the fields back. The second test is one sequence:
 * its steps depend on the tabs and the current row left by those before.
 */
#include "tools/designer/editors/TabPagesEditor.h"

#include "lib/jximports/controls/JXTabPages.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// Every cell in the column must have an item, since item() gives null for a cell that was never
// set.
QStringList Column(QTableWidget* Grid, int C)
{
    QStringList Texts;
    for (int R = 0; R < Grid->rowCount(); ++R)
        Texts << Grid->item(R, C)->text();
    return Texts;
}

}  // namespace

TEST(TabPagesEditor, GridShowsTheTabsAndTheirPages)
{
    TJXTabPages Pages;
    Pages.InsertTab(0, "Erste=Hinweis eins", 0x0000FF, 11);
    Pages.InsertTab(1, "Zweite", 0x00FF00, 0);
    TJXTabPagesEditorForm Form(&Pages);
    EXPECT_EQ(Form.windowTitle(), "Items bearbeiten");
    // Wide enough for the heading "HelpCtxt" (the editors' caption test
    // measures it).
    EXPECT_EQ(Form.Grid->columnWidth(0), 95);
    EXPECT_EQ(Form.Grid->columnWidth(1), 140);
    EXPECT_EQ(Form.Grid->columnWidth(2), 65);
    EXPECT_EQ(Form.Grid->columnWidth(3), 45);
    EXPECT_EQ(Form.Grid->rowHeight(0), 17);
    EXPECT_EQ(Column(Form.Grid, 0), (QStringList{"Erste", "Zweite"}));
    EXPECT_EQ(Column(Form.Grid, 1), (QStringList{"Hinweis eins", ""}));
    EXPECT_EQ(Column(Form.Grid, 2), (QStringList{"11", "0"}));
    // Colours appear as decimal numbers: 0x0000FF as 255 and 0x00FF00 as 65280.
    EXPECT_EQ(Column(Form.Grid, 3), (QStringList{QString::number(0x0000FF), QString::number(0x00FF00)}));
    EXPECT_EQ(Form.Notebook->currentWidget()->objectName(), "Grid");
    RenderCheck::SaveForReview(Form.grab().toImage(), "designer_tab_pages_editor");
    // Selecting a row selects the tab.
    Form.Grid->setCurrentCell(1, 0);
    EXPECT_EQ(Pages.Index(), 1);
}

TEST(TabPagesEditor, AddEditMoveAndDelete)
{
    TJXTabPages Pages;
    Pages.InsertTab(0, "Eins", 0, 0);
    TJXTabPagesEditorForm Form(&Pages);
    Form.btnHinzufuegenClick();
    EXPECT_EQ(Form.lblHeadline->text(), "Tab hinzufügen");
    EXPECT_EQ(Form.Notebook->currentWidget()->objectName(), "Edit");
    Form.edtCaption->setText("Neu");
    Form.edtHint->setText("Tipp");
    // Not a number, so the new page ends up with help context 0.
    Form.edtHelpContext->setText("x7");
    Form.btnOKClick();
    // Inserted before the selected row, with a page of its own.
    EXPECT_EQ(Pages.Items(), (QStringList{"Neu=Tipp", "Eins"}));
    EXPECT_EQ(Pages.PageCount(), 2);
    EXPECT_EQ(Pages.Page(0)->HelpContext, 0);
    EXPECT_EQ(Form.Notebook->currentWidget()->objectName(), "Grid");
    // Editing: an empty hint leaves the caption alone.
    Form.Grid->setCurrentCell(0, 0);
    Form.btnEditierenClick();
    EXPECT_EQ(Form.lblHeadline->text(), "Tab bearbeiten");
    EXPECT_EQ(Form.edtCaption->text(), "Neu");
    Form.edtHint->clear();
    Form.edtHelpContext->setText("42");
    Form.SetSwatch(0x123456);
    Form.btnOKClick();
    EXPECT_EQ(Pages.Items(), (QStringList{"Neu", "Eins"}));
    EXPECT_EQ(Pages.Page(0)->HelpContext, 42);
    EXPECT_EQ(Pages.Page(0)->Color(), 0x123456);
    // Moving down on the last row beeps; up exchanges tab and page.
    TJXTabPage* Moved = Pages.Page(1);
    Form.Grid->setCurrentCell(1, 0);
    Form.btnAbwaertsClick();
    ExpectBeep(TBeepKind::Warning);
    Form.btnAufwaertsClick();
    EXPECT_EQ(Pages.Items(), (QStringList{"Eins", "Neu"}));
    EXPECT_EQ(Pages.Page(0), Moved);
    EXPECT_EQ(Form.Grid->currentRow(), 0);
    // Cancel on the edit page changes nothing.
    Form.btnEditierenClick();
    Form.edtCaption->setText("verworfen");
    Form.btnAbbrechenClick();
    EXPECT_EQ(Pages.Items(), (QStringList{"Eins", "Neu"}));
    // Deleting asks; No keeps the tab.
    ExpectQuestion("No", "TabPage mit allen Komponenten löschen?");
    Form.btnLoeschenClick();
    EXPECT_EQ(Pages.PageCount(), 2);
    ExpectQuestion("Yes", "TabPage mit allen Komponenten löschen?");
    // Row 0 is still current after the move up, so "Eins" is deleted and "Neu" remains.
    Form.btnLoeschenClick();
    EXPECT_EQ(Pages.Items(), (QStringList{"Neu"}));
    EXPECT_EQ(Pages.PageCount(), 1);
    // The last one stays.
    ExpectQuestion("OK", "TJXTabPages benötigt mindestens ein TabPage!");
    Form.btnLoeschenClick();
    EXPECT_EQ(Pages.PageCount(), 1);
    EXPECT_TRUE(Form.Changed());
}
