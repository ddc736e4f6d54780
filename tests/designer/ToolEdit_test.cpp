/*
 * Drives the tool bar button editor against a TButWin on the stack. The form edits a collection of
 * its own, Toolbar1(), and the bar's Buttons change when the definitions are taken over, so the
 * tests compare both sides. The fields show the definition at Current(); a step to another one
 * first stores what was typed. Several tests set the fields and call the handlers directly, the
 * last two use the mouse. Where a step brings up a message, its answer is queued with
 * ExpectQuestion before the step.
 */
#include "tools/designer/editors/ToolEdit.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// Writes through the reference that Add returns, so caption and ID land in the bar's own
// collection. The tests call it before they construct the form on that bar.
void AddButton(TButWin& Bar, const QString& Caption, int Id)
{
    TToolBtn& B = Bar.Buttons.Add();
    B.Caption = Caption;
    B.Id = Id;
}

// Lists the captions in collection order, so one comparison checks number, order and content of
// the definitions together.
QStringList Captions(const TToolBtns& Buttons)
{
    QStringList C;
    for (int I = 0; I < Buttons.Count(); ++I)
        C << Buttons.GetBtn(I).Caption;
    return C;
}

}  // namespace

TEST(ToolEdit, TextsAndAnEmptyBar)
{
    TButWin Bar;
    TfrmToolEdit Form(Bar);
    Form.Open();
    EXPECT_EQ(Form.windowTitle(), "Toolbar Schaltflächen-Editor");
    EXPECT_EQ(Form.Tabs->tabText(0), "Schaltflächen");
    EXPECT_EQ(Form.btnApply->text(), "Ü&bernehmen");
    EXPECT_EQ(Form.btnLoad->text(), " Bild laden ...");
    EXPECT_EQ(Form.cboStyle->itemText(1), "Separator");
    // An empty collection shows one empty definition.
    EXPECT_EQ(Form.Toolbar1().Buttons.Count(), 1);
    EXPECT_EQ(Form.edtIndex->text(), "0");
    EXPECT_EQ(Form.edtId->text(), "0");
    EXPECT_FALSE(Form.btnNext->isEnabled());
    EXPECT_FALSE(Form.btnPrior->isEnabled());
    // The empty definition belongs to the dialog's collection. Opening the editor must not add a
    // button to the bar itself.
    EXPECT_EQ(Bar.Buttons.Count(), 0);
    Form.edtCaption->setText("Speichern");
    // The handler takes a row of the standard list, so the row is looked up by name instead of
    // being fixed as a number.
    Form.lstStandardClick(int(StandardGlyphNames().indexOf("Save")));
    RenderCheck::SaveForReview(Form.grab().toImage(), "designer_tool_edit");
}

TEST(ToolEdit, StandardGlyphsAreDistinct)
{
    const QStringList& Names = StandardGlyphNames();
    // "(Custom)" plus 29 named glyphs. That first entry stands outside the alphabetical order and
    // has no picture to compare, hence the mid(1) below.
    ASSERT_EQ(Names.size(), 30);
    EXPECT_EQ(Names.first(), "(Custom)");
    QStringList Sorted = Names.mid(1);
    Sorted.sort();
    EXPECT_EQ(Sorted, Names.mid(1));
    QSet<QByteArray> Pictures;
    for (const QString& Name : Names.mid(1)) {
        const QImage G = StandardGlyph(Name);
        EXPECT_EQ(G.size(), QSize(16, 16));
        // The raw pixels are the key of the set, so two equal pictures would collapse into one and
        // the count would fall below 29. QByteArray copies the bytes, which matters because G ends
        // with each round.
        Pictures.insert(QByteArray(reinterpret_cast<const char*>(G.constBits()), int(G.sizeInBytes())));
    }
    EXPECT_EQ(Pictures.size(), 29);
}

TEST(ToolEdit, IdRules)
{
    TButWin Bar;
    AddButton(Bar, "Eins", 5);
    AddButton(Bar, "Zwei", 0);
    AddButton(Bar, "Drei", 0);
    TfrmToolEdit Form(Bar);
    Form.Open();
    Form.btnNextClick();
    // ID 5 is taken: the step is refused.
    Form.edtId->setText("5");
    // Has to be queued before the click, because the message is answered while btnNextClick is
    // still running.
    ExpectQuestion("OK", "Feld ID muß eindeutig sein.");
    Form.btnNextClick();
    EXPECT_EQ(Form.Current(), 1);
    // ID 0 may repeat.
    Form.edtId->setText("0");
    Form.btnNextClick();
    EXPECT_EQ(Form.Current(), 2);
    // Not a number: told, taken as 0, and the step goes on.
    Form.edtId->setText("x");
    ExpectQuestion("OK", "Das Feld ID muß nummerisch sein !");
    Form.btnPriorClick();
    EXPECT_EQ(Form.Current(), 1);
    // Definition 2 is the one that was left: "x" was stored as 0 there although the step to 1 went
    // ahead.
    EXPECT_EQ(Form.Toolbar1().Buttons.GetBtn(2).Id, 0);
    // A group index that is no number stops the step.
    Form.edtGroupIndex->setText("a");
    ExpectQuestion("OK", "GroupIndex muß nummerisch sein");
    Form.btnNextClick();
    EXPECT_EQ(Form.Current(), 1);
}

TEST(ToolEdit, AddInsertDelete)
{
    TButWin Bar;
    AddButton(Bar, "Eins", 1);
    TfrmToolEdit Form(Bar);
    Form.Open();
    Form.btnAddClick();
    EXPECT_EQ(Form.Current(), 1);
    Form.edtCaption->setText("Zwei");
    Form.btnInsertClick();
    // Inserting first stores the typed "Zwei", then puts an empty definition at position 1 and so
    // moves "Zwei" from 1 to 2.
    EXPECT_EQ(Captions(Form.Toolbar1().Buttons), (QStringList{"Eins", "", "Zwei"}));
    EXPECT_FALSE(Form.Toolbar1().Buttons.GetBtn(1).AllowAllUp);
    // Choosing a separator clears the caption and sets the ID to 0.
    Form.edtCaption->setText("weg");
    Form.edtId->setText("9");
    Form.cboStyle->setCurrentIndex(1);
    // The handler is called directly with the new index, so the checks below do not depend on
    // which signal of the combo box is connected to it.
    Form.cboStyleChange(1);
    EXPECT_EQ(Form.edtCaption->text(), "");
    EXPECT_EQ(Form.edtId->text(), "0");
    EXPECT_FALSE(Form.edtHint->isEnabled());
    // Deleting everything leaves one empty definition.
    for (int I = 0; I < 3; ++I)
        Form.btnDeleteClick();
    EXPECT_EQ(Form.Toolbar1().Buttons.Count(), 1);
    EXPECT_EQ(Form.Current(), 0);
    EXPECT_EQ(Form.edtCaption->text(), "");
    EXPECT_EQ(GetNumSeparator(Form.Toolbar1().Buttons), 1);
}

TEST(ToolEdit, CancelAfterApply)
{
    TButWin Bar;
    AddButton(Bar, "Eins", 1);
    AddButton(Bar, "Zwei", 2);
    TfrmToolEdit Form(Bar);
    Form.Open();
    Form.edtCaption->setText("Erste");
    Form.btnApplyClick();
    EXPECT_EQ(Captions(Bar.Buttons), (QStringList{"Erste", "Zwei"}));
    // Later changes and navigation stay in the dialog when it is cancelled.
    Form.btnNextClick();
    Form.edtCaption->setText("verworfen");
    Form.btnAddClick();
    Form.reject();
    // "verworfen" was stored in the dialog's collection by the click on Add. The bar still holds
    // the state of the one btnApplyClick.
    EXPECT_EQ(Captions(Bar.Buttons), (QStringList{"Erste", "Zwei"}));
    // A glyph wider than 16 pixels counts as two.
    QImage Wide(32, 16, QImage::Format_RGB32);
    Wide.fill(Qt::red);
    QTemporaryDir Dir;
    ASSERT_TRUE(Wide.save(Dir.filePath("w.bmp")));
    Form.btnLoadClick(Dir.filePath("w.bmp"));
    // 32 pixels of width make two glyphs of 16.
    EXPECT_EQ(Form.Preview->NumGlyphs(), 2);
    // A file that does not exist leaves the glyph loaded before, so the count stays 2.
    Form.btnLoadClick(Dir.filePath("fehlt.bmp"));
    EXPECT_EQ(Form.Preview->NumGlyphs(), 2);
}

// The "Allow all Up" and "Down" boxes show a definition's flags, "Down"
// presses the preview, and taking over stores both for the bar's button.
TEST(ToolEdit, AllowAllUpAndDownBoxesShowAndStoreTheFlags)
{
    TButWin Bar;
    AddButton(Bar, "Eins", 1);
    // A reference into the bar's collection: the flags have to be set before the form is
    // constructed on the bar and opened.
    TToolBtn& Def = Bar.Buttons.GetBtn(0);
    Def.GroupIndex = 1;
    Def.AllowAllUp = true;
    Def.Down = false;
    TfrmToolEdit Form(Bar);
    Form.Open();
    Form.show();
    EXPECT_TRUE(Form.chkAllowAllUp->isChecked());
    EXPECT_FALSE(Form.chkDown->isChecked());
    // Clicks 4 pixels from the left edge, on the box itself. The middle of a wide check box can
    // lie outside the area that reacts to the mouse.
    const auto ClickDown = [&Form] { QTest::mouseClick(Form.chkDown, Qt::LeftButton, {}, QPoint(4, Form.chkDown->height() / 2)); };
    ClickDown();
    EXPECT_TRUE(Form.Preview->Down());
    ClickDown();
    EXPECT_FALSE(Form.Preview->Down()) << "and releases it";
    // The third click leaves "Down" checked. Both flags now differ from their starting values, so
    // the last two checks fail if the button does not store them.
    ClickDown();
    QTest::mouseClick(Form.chkAllowAllUp, Qt::LeftButton, {}, QPoint(4, Form.chkAllowAllUp->height() / 2));
    QTest::mouseClick(Form.btnApply, Qt::LeftButton);
    const TToolBtn& Stored = Bar.Buttons.GetBtn(0);
    EXPECT_FALSE(Stored.AllowAllUp);
    EXPECT_TRUE(Stored.Down);
}

// The dialog's buttons clicked with the mouse: each steps through or changes
// the definitions, "Übernehmen" hands them to the bar and "Abbrechen" keeps
// what was handed over.
TEST(ToolEdit, TheButtonsDoTheirStepsWhenClicked)
{
    TButWin Bar;
    AddButton(Bar, "Eins", 1);
    AddButton(Bar, "Zwei", 2);
    TfrmToolEdit Form(Bar);
    Form.Open();
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const auto Click = [](QPushButton* B) { QTest::mouseClick(B, Qt::LeftButton); };
    Click(Form.btnNext);
    EXPECT_EQ(Form.Current(), 1);
    EXPECT_EQ(Form.edtCaption->text(), "Zwei");
    Click(Form.btnPrior);
    EXPECT_EQ(Form.Current(), 0);
    // Adding appends at the end even though definition 0 is current, so Current() jumps from 0 to
    // 2.
    Click(Form.btnAdd);
    EXPECT_EQ(Form.Current(), 2);
    QTest::keyClicks(Form.edtCaption, QStringLiteral("Drei"));
    Click(Form.btnInsert);
    // The empty definition took position 2, where "Drei" was, and is the current one. The click on
    // Delete therefore removes it and not "Drei".
    EXPECT_EQ(Captions(Form.Toolbar1().Buttons), (QStringList{"Eins", "Zwei", "", "Drei"}));
    Click(Form.btnDelete);
    EXPECT_EQ(Captions(Form.Toolbar1().Buttons), (QStringList{"Eins", "Zwei", "Drei"}));
    Click(Form.btnApply);
    EXPECT_EQ(Captions(Bar.Buttons), (QStringList{"Eins", "Zwei", "Drei"}));
    // This deletion comes after the hand-over, so it must be lost with Cancel and the bar must
    // keep three buttons.
    Click(Form.btnDelete);
    Click(Form.btnCancel);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Captions(Bar.Buttons), (QStringList{"Eins", "Zwei", "Drei"}));
}
