// The navigation bar's groups edited in Designer's own form editor: headers
// and entries with their captions, hints, colours, switches and glyphs, kept
// by the saved form for Designer and the program alike.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"

#include "tools/designer/editors/OutlookBarEditor.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/jximports/controls/JXOutlookBtn.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// Finds the form's first bar by walking all widgets with dynamic_cast, because a bar built by the
// plugin carries the plugin's own meta object, which a typed findChildren would not match. Gives
// null when the form has no bar, so callers assert on the result before using it.
TJXOutlookBar* BarOf(QDesignerFormWindowInterface* Form)
{
    for (QWidget* W : Form->mainContainer()->findChildren<QWidget*>())
        if (auto* Bar = dynamic_cast<TJXOutlookBar*>(W))
            return Bar;
    return nullptr;
}

// Replaces the text by key events, so the editor sees it as typing. Without selecting first, the
// new text would be added to the caption already there.
void Retype(QLineEdit* Edit, const QString& Text)
{
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClicks(Edit, Text);
}

// Saves a one-coloured strip of square cells side by side, so the glyph count can be told from its
// shape: 2 cells of 16 give 32 x 16 pixels, 3 cells of 32 give 96 x 32. The save is checked with
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
QString Strip(const QTemporaryDir& Dir, const char* Name, int Cells, int Side, QColor Colour)
{
    QImage Image(Cells * Side, Side, QImage::Format_RGB32);
    Image.fill(Colour);
    const QString Path = Dir.filePath(QLatin1String(Name));
    EXPECT_TRUE(Image.save(Path));
    return Path;
}

// Answers the "Öffnen ..." question with the group of that caption.
void OpenWhenAsked(const QString& Caption)
{
    // Must be queued before the verb runs: the timer fires from the event loop that runs while the
    // question is open. The caption is captured by value, as the lambda runs after this function
    // has returned.
    QTimer::singleShot(0, [Caption] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Box = W->findChild<QComboBox*>(QStringLiteral("cbxGruppe")); Box && W->isVisible()) {
                Box->setCurrentIndex(Box->findText(Caption));
                for (QPushButton* B : W->findChildren<QPushButton*>())
                    if (B->text() == "OK")
                        B->click();
                return;
            }
        ADD_FAILURE() << "no question which group opens";
    });
}

}  // namespace

TEST(DesignerOutlookBar, GroupsAndEntriesEditedInDesignerKeepEverythingThroughSavingAndLoading)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Small = Strip(Dir, "klein.png", 2, 16, Qt::red);
    const QString Large = Strip(Dir, "gross.bmp", 3, 32, Qt::blue);
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXOutlookBar")));
    TJXOutlookBar* Bar = BarOf(Form);
    ASSERT_NE(Bar, nullptr);

    // Registered ahead of RunVerb, since the steps have to run while the editor is open. The
    // Choose... members are replaced so that the buttons take a fixed file or colour instead of
    // asking for one.
    WhenShownFromPlugin<TJXOutlookBarEditorForm>([Small](TJXOutlookBarEditorForm& E) {
        EXPECT_EQ(E.edtCaption->text(), "JXOutlookPageBtn1");
        Retype(E.edtCaption, QStringLiteral("Patienten"));
        QTest::keyClicks(E.edtHint, QStringLiteral("Die Patienten"));
        E.ChooseGlyphFile = [Small] { return Small; };
        E.btnGlyphSmall->click();
        E.ChooseColor = [](TColor) { return std::optional<TColor>(clNavy); };
        E.btnColor->click();
        E.btnOK->click();
    });
    RunVerb(Bar, Verbs::AddGroup);
    WhenShownFromPlugin<TJXOutlookBarEditorForm>([Large](TJXOutlookBarEditorForm& E) {
        EXPECT_EQ(E.edtCaption->text(), "JXOutlookBtn1");
        Retype(E.edtCaption, QStringLiteral("Neuer Patient"));
        // Both clicks toggle: the entry starts small and enabled, and is expected large and
        // disabled after loading.
        E.chkButtonLarge->click();
        E.chkEnabled->click();
        E.ChooseGlyphFile = [Large] { return Large; };
        E.btnGlyphLarge->click();
        E.btnOK->click();
    });
    RunVerb(Bar, Verbs::AddEntry);
    WhenShownFromPlugin<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) {
        Retype(E.edtCaption, QStringLiteral("Termine"));
        E.btnOK->click();
    });
    RunVerb(Bar, Verbs::AddGroup);
    // Cancelled, a new group leaves the bar as it was.
    WhenShownFromPlugin<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) { E.btnAbbrechen->click(); });
    RunVerb(Bar, Verbs::AddGroup);
    // A group counts as two items, its header and its page, and entries are not counted: two
    // groups give 4, where a kept third one would give 6.
    ASSERT_EQ(Bar->ItemCount(), 4);
    // The group added last is the open one, so opening the first below is a real change that the
    // saved form has to keep.
    EXPECT_EQ(Bar->ActivePage(), Bar->Page(1));
    OpenWhenAsked(QStringLiteral("Patienten"));
    RunVerb(Bar, Verbs::OpenGroup);
    EXPECT_EQ(Bar->ActivePage(), Bar->Page(0));
    // Taken before the form closes; Bar belongs to the form and is not used after this.
    const QString Saved = Form->contents();
    Form->close();

    // Shared by both ways of loading. A failed ASSERT leaves only this lambda, not the test.
    auto Check = [](TJXOutlookBar* Loaded) {
        ASSERT_NE(Loaded, nullptr);
        ASSERT_EQ(Loaded->ItemCount(), 4);
        TJXOutlookPageBtn* Header = Loaded->Header(0);
        EXPECT_EQ(Header->Caption(), "Patienten");
        EXPECT_EQ(Header->toolTip(), "Die Patienten");
        EXPECT_EQ(Header->Color(), clNavy);
        EXPECT_EQ(Header->GlyphSmall().Count(), 2);
        EXPECT_EQ(Loaded->Header(1)->Caption(), "Termine");
        EXPECT_EQ(Loaded->ActivePage(), Loaded->Page(0));
        // Direct children only, so that buttons nested deeper in the page would not be counted as
        // entries.
        const QList<TJXOutlookBtn*> Entries =
            Loaded->Page(0)->findChildren<TJXOutlookBtn*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(Entries.size(), 1);
        EXPECT_EQ(Entries[0]->Caption(), "Neuer Patient");
        EXPECT_TRUE(Entries[0]->ButtonLarge());
        EXPECT_FALSE(Entries[0]->isEnabled());
        EXPECT_EQ(Entries[0]->GlyphLarge().Count(), 3);
        EXPECT_EQ(Entries[0]->GlyphLarge().Glyph().pixelColor(5, 5), QColor(Qt::blue));
    };
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    Check(BarOf(Again));
    Again->close();
    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(Outside, nullptr);
    // Outside Designer a typed findChild is enough, as the bar is not built by the plugin.
    Check(Outside->findChild<TJXOutlookBar*>());
}

TEST(DesignerOutlookBar, DeletingAHeaderInTheEditorTakesItsEntriesAlong)
{
    // One JSON line per group. Entries may be bare captions, as in the first line, or objects with
    // a Caption, as in the second; Open marks the group shown.
    const QStringList Lines = {
        QStringLiteral(R"({"Caption":"Eins","Entries":["a","b"],"Open":false})"),
        QStringLiteral(R"({"Caption":"Zwei","Entries":[{"Caption":"c"}],"Open":true})"),
    };
    // Built directly from the lines, without a form or Designer, and never shown.
    TJXOutlookBarEditorForm E(Lines);
    E.Select(0);
    E.btnLoeschen->click();
    ASSERT_EQ(E.tvGruppen->topLevelItemCount(), 1);
    TJXOutlookBar Bar;
    Bar.SetGroupLines(E.GroupLines());
    // One group is left, hence 2 items; it moves up to index 0 and stays open, as its line says.
    ASSERT_EQ(Bar.ItemCount(), 2);
    EXPECT_EQ(Bar.Header(0)->Caption(), "Zwei");
    EXPECT_EQ(Bar.ActivePage(), Bar.Page(0));
    // A form of an earlier version, entries as bare captions, still loads.
    Bar.SetGroupLines(Lines);
    // The lines replace what the bar held: page 0 is now that of "Eins" with a and b, no longer
    // that of "Zwei" with its single entry.
    EXPECT_EQ(Bar.Page(0)->findChildren<TJXOutlookBtn*>().size(), 2);
}

// A group's header coloured button shadow in the editor comes back in button
// shadow (it came back in button face, a new header's colour); the bar's
// alignment is its Align, set and kept in Designer, with no raw alignment
// entries beside it in the property editor or the form.
TEST(DesignerOutlookBar, AHeaderInButtonShadowAndTheBarsAlignComeBackAsSaved)
{
    QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QStringLiteral("TJXOutlookBar")));
    TJXOutlookBar* Bar = BarOf(Form);
    ASSERT_NE(Bar, nullptr);
    WhenShownFromPlugin<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) {
        E.ChooseColor = [](TColor) { return std::optional<TColor>(clBtnShadow); };
        E.btnColor->click();
        E.btnOK->click();
    });
    RunVerb(Bar, Verbs::AddGroup);
    ASSERT_NE(Bar->Header(0), nullptr);
    ASSERT_EQ(Bar->Header(0)->Color(), clBtnShadow);
    // Set through the form's cursor, the way Designer changes a property, so the value reaches the
    // saved form; it is passed as the enum's int value.
    Form->cursor()->setWidgetProperty(Bar, QStringLiteral("Align"), int(JXChoices::TJXAlign::alTop));
    EXPECT_EQ(Bar->Align(), alTop);
    auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Bar);
    ASSERT_NE(Sheet, nullptr);
    // indexOf gives -1 for a name the sheet does not know.
    for (const char* Raw : {"jxAlign", "jxAlignWatched"})
        EXPECT_LT(Sheet->indexOf(QLatin1String(Raw)), 0) << Raw;
    const QString Saved = Form->contents();
    // The search is case-sensitive, so neither "Align" nor the class name matches, while
    // "jxAlignWatched" would be found too.
    EXPECT_FALSE(Saved.contains(QLatin1String("jxAlign"))) << Saved.toStdString();
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    TJXOutlookBar* Reopened = BarOf(Again);
    ASSERT_NE(Reopened, nullptr);
    ASSERT_NE(Reopened->Header(0), nullptr);
    EXPECT_EQ(Reopened->Header(0)->Color(), clBtnShadow);
    EXPECT_EQ(Reopened->Align(), alTop);
    Again->close();
    std::unique_ptr<QWidget> Program = LoadOutsideDesigner(Saved);
    // A failed load leaves a null here, which the next assertion reports instead of a crash.
    auto* InProgram = Program ? Program->findChild<TJXOutlookBar*>() : nullptr;
    ASSERT_NE(InProgram, nullptr);
    ASSERT_NE(InProgram->Header(0), nullptr);
    EXPECT_EQ(InProgram->Header(0)->Color(), clBtnShadow);
}
