// What each design-time editor does must reach the form Designer saves: the
// form is saved through QFormBuilder after the editor ran and loaded again,
// as Designer's preview and the next session load it.
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/OutlookBarEditor.h"
#include "tools/designer/editors/GlyphsEditor.h"
#include "tools/designer/editors/HintEditor.h"
#include "tools/designer/editors/PanelsEditor.h"
#include "tools/designer/editors/Registry.h"
#include "tools/designer/editors/TabPagesEditor.h"
#include "tools/designer/editors/ToolEdit.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/jximports/controls/JXOutlookBtn.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/JXTabPages.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "platform/os/TDateTime.h"
#include "tests/designer/DialogDriver.h"
#include "tests/support/MsgScript.h"

#include <QtDesigner/QFormBuilder>

#include <QBuffer>
#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>

using namespace DesignTime;

namespace {

// Builds the libraries' controls as the plugin does, and saves a control
// without the widgets it makes itself (Designer keeps only what was placed
// on the form).
class TFormBuilder : public QFormBuilder {
protected:
    // Loading goes through here: a class listed in OfferedWidgets() is made by its own Create, and
    // any other name, such as the plain QWidget at the root, falls through to QFormBuilder.
    QWidget* createWidget(const QString& ClassName, QWidget* Parent, const QString& Name) override
    {
        for (const TOfferedWidget& W : OfferedWidgets())
            if (W.ClassName == ClassName) {
                QWidget* Made = W.Create(Parent);
                // Create takes only the parent, so the name is set here. Without it the loaded
                // control could not be found again as "ctl".
                Made->setObjectName(Name);
                return Made;
            }
        return QFormBuilder::createWidget(ClassName, Parent, Name);
    }
    DomWidget* createDom(QWidget* Widget, DomWidget* ParentDom, bool Recursive) override
    {
        // The form has no parent, so its children are written; a control on it has one, so
        // recursion stops there. For Form > ctl > inner button, ctl is saved and the button is
        // not. A form that was itself given a parent would be saved without its controls.
        return QFormBuilder::createDom(Widget, ParentDom, Recursive && !Widget->parentWidget());
    }
    // A property shown for editing that another one carries (the progress
    // bar's percentage, a check box's Checked) is not kept: Designer keeps
    // only what was set, and this builder writes the properties in no fixed
    // order. The notebook's hidden page lines are kept.
    bool checkProperty(QObject* Object, const QString& Name) const override
    {
        // indexOfProperty gives -1 for a name the class does not declare, for example a dynamic
        // property. P then stays empty and the decision is left to QFormBuilder.
        const int Index = Object->metaObject()->indexOfProperty(Name.toLatin1());
        const QMetaProperty P = Index >= 0 ? Object->metaObject()->property(Index) : QMetaProperty();
        // Both conditions are needed: not stored but designable is dropped, while not stored and
        // hidden from the property editor goes on to the base class.
        if (Index >= 0 && !P.isStored() && P.isDesignable())
            return false;
        return QFormBuilder::checkProperty(Object, Name);
    }
};

// Returns the form as the .ui text, which the tests also print when a check fails. The form must
// be the parentless top widget, or createDom leaves out its controls.
QByteArray Save(QWidget& Form)
{
    QByteArray Ui;
    QBuffer Buffer(&Ui);
    Buffer.open(QIODevice::WriteOnly);
    TFormBuilder().save(&Buffer, &Form);
    return Ui;
}

// The loaded root has no parent, so the caller owns it and the whole tree goes with the pointer.
// The result is null if the text cannot be read as a form, hence the ASSERT_NE at the callers.
std::unique_ptr<QWidget> Load(const QByteArray& Ui)
{
    QBuffer Buffer;
    Buffer.setData(Ui);
    Buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<QWidget>(TFormBuilder().load(&Buffer));
}

// Makes a control the same way as TFormBuilder::createWidget, but always under the name "ctl", by
// which the tests find it after loading. The parent owns it.
QWidget* Create(const QString& ClassName, QWidget* Parent)
{
    for (const TOfferedWidget& W : OfferedWidgets())
        if (W.ClassName == ClassName) {
            QWidget* Made = W.Create(Parent);
            Made->setObjectName(QStringLiteral("ctl"));
            return Made;
        }
    // ADD_FAILURE records the error without leaving the test, so callers must still check for null
    // before they use the control.
    ADD_FAILURE() << "not offered: " << ClassName.toStdString();
    return nullptr;
}

// One plain colour without alpha, written as PNG or BMP, comes back with the same pixels, so the
// checks can compare a pixel exactly.
QImage Picture(int Width, int Height, QColor Color)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Color);
    return Image;
}

// Edit and Check get two different objects: the control that was edited and the one built from the
// saved text. A value reaches Check only by way of the form, unless Edit leaves it in something
// both share, such as a file.
struct SaveCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* Name;
    // Used twice: to create the control, and to compare with the class name of the loaded one
    // before Check casts it.
    const char* ClassName;
    // Runs the editor on the control as a user does in Designer.
    std::function<void(QWidget& Control)> Edit;
    // Checks the control of the loaded form.
    std::function<void(QWidget& Loaded)> Check;
};

// Builds the table only. The lambdas run later, in the test body, so no widget is needed while the
// tests are being registered.
std::vector<SaveCase> Cases()
{
    return {
        {"StatusBarPanels", "TJXStatusBar",
         [](QWidget& C) {
             // The steps are handed over before the verb is run, because the verb brings up the
             // editor and these steps operate and close it. The same order holds in the other
             // cases that open a dialog.
             WhenShown<TJXSBPanelsEditor>([](TJXSBPanelsEditor& F) {
                 F.btnAdd->click();
                 F.edtText->setText("Bereit");
                 // QLineEdit sends textEdited for typing but not for setText, so the signal is
                 // sent by hand here. The later fields are typed with key clicks and need no such
                 // help.
                 emit F.edtText->textEdited("Bereit");
                 F.spnWidth->setValue(150);
                 // The second panel is added and left alone. Check expects psText for it, which
                 // shows that the settings of its neighbours do not spill over.
                 F.btnAdd->click();
                 F.btnAdd->click();
                 // The third panel gets every property the form keeps, typed
                 // and chosen as a user does.
                 QTest::keyClicks(F.cbxStyle, "ValInteger");
                 F.edtTextFormat->setFocus();
                 QTest::keyClicks(F.edtTextFormat, "%d Stk");
                 // Return makes the line edit report that editing is finished while the focus
                 // stays in the field.
                 QTest::keyClick(F.edtTextFormat, Qt::Key_Return);
                 QTest::keyClicks(F.edtText, "7");
                 QTest::keyClicks(F.edtHint, "Anzahl");
                 QTest::keyClicks(F.cbxBevel, "pbRaised");
                 QTest::keyClicks(F.cbxAlignment, "taCenter");
                 // One click flips the box from on to off; Check then expects Enabled to be false
                 // and Visible, which was not touched, to be still true.
                 QTest::mouseClick(F.chkEnabled, Qt::LeftButton);
                 F.btnClose->click();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::PanelsEdit, &C, WriteDirect));
         },
         [](QWidget& L) {
             // The cast is to a reference and would throw for another class. The test body has
             // compared the class name before it calls Check.
             auto& Bar = dynamic_cast<TJXStatusBar&>(L);
             // A failed ASSERT leaves this lambda at once, so Items(2) is not reached when panels
             // are missing.
             ASSERT_EQ(Bar.Panels()->Count(), 3);
             EXPECT_EQ(Bar.Panels()->Items(0)->Text(), "Bereit");
             EXPECT_EQ(Bar.Panels()->Items(0)->Width(), 150);
             EXPECT_EQ(Bar.Panels()->Items(1)->Style(), psText);
             const TJXSBPanel& Third = *Bar.Panels()->Items(2);
             EXPECT_EQ(Third.Style(), psValInteger);
             EXPECT_EQ(Third.TextFormat(), "%d Stk");
             EXPECT_EQ(Third.Text(), "7");
             EXPECT_EQ(Third.Hint(), "Anzahl");
             EXPECT_EQ(Third.Bevel(), pbRaised);
             EXPECT_EQ(Third.TextAlignment(), taCenter);
             EXPECT_FALSE(Third.Enabled());
             EXPECT_TRUE(Third.Visible());
             // The disabled third panel still counts as a visible part: three panels, three parts.
             EXPECT_EQ(Bar.VisiblePartCount(), 3);
         }},
        {"StatusBarPanelLook", "TJXStatusBar",
         [](QWidget& C) {
             // Static, so the folder stays until the program ends. A local one would delete the
             // picture when Edit returns, before the form is saved and loaded.
             static QTemporaryDir Dir;
             const QString File = Dir.filePath("glyph.png");
             ASSERT_TRUE(Picture(5, 4, Qt::blue).save(File, "PNG"));
             WhenShown<TJXSBPanelsEditor>([File](TJXSBPanelsEditor& F) {
                 // Answers the editor's request for a font. It starts from the current font and
                 // changes just weight and size, the two things Check looks at.
                 F.ChooseFont = [](const QFont& Current) -> std::optional<QFont> {
                     QFont Font = Current;
                     Font.setBold(true);
                     Font.setPointSize(14);
                     return Font;
                 };
                 F.ChooseGlyphFile = [File] { return File; };
                 auto Type = [](QSpinBox* Box, const char* Value) {
                     Box->setFocus();
                     // The old value is selected so that the typed digits replace it. Otherwise
                     // 200 typed in front of a 0 would read 2000.
                     Box->selectAll();
                     QTest::keyClicks(Box, Value);
                 };
                 F.btnAdd->click();
                 QTest::keyClicks(F.cbxStyle, "GaugeBarText");
                 Type(F.spnGaugeMax, "200");
                 Type(F.spnGaugeMin, "10");
                 // ChooseColor is set again before each colour button. The gauge gets 255 and the
                 // panel 65280, so a mix-up of the two would show in Check.
                 F.ChooseColor = [](TColor) { return std::optional<TColor>(255); };
                 F.btnGaugeColor->click();
                 Type(F.spnGaugeSpeed, "4");
                 Type(F.spnBarIndent, "3");
                 Type(F.spnBarSize, "6");
                 Type(F.spnTextIndent, "5");
                 F.ChooseColor = [](TColor) { return std::optional<TColor>(65280); };
                 F.btnColor->click();
                 F.edtText->setFocus();
                 QTest::keyClicks(F.edtText, "40");
                 QTest::mouseClick(F.btnFont, Qt::LeftButton);
                 QTest::mouseClick(F.btnGlyph, Qt::LeftButton);
                 F.btnAdd->click();
                 // findText gives -1 if the entry is missing; the box would then have no selection
                 // and the style check on the second panel would fail.
                 F.cbxStyle->setCurrentIndex(F.cbxStyle->findText("DataField"));
                 F.edtDataField->setFocus();
                 QTest::keyClicks(F.edtDataField, "Name");
                 F.btnClose->click();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::PanelsEdit, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Bar = dynamic_cast<TJXStatusBar&>(L);
             ASSERT_EQ(Bar.Panels()->Count(), 2);
             const TJXSBPanel& Gauge = *Bar.Panels()->Items(0);
             EXPECT_EQ(Gauge.Style(), psGaugeBarText);
             EXPECT_EQ(Gauge.GaugeMin(), 10);
             EXPECT_EQ(Gauge.GaugeMax(), 200);
             EXPECT_EQ(Gauge.GaugeColor(), 255);
             EXPECT_EQ(Gauge.GaugeSpeed(), 4);
             EXPECT_EQ(Gauge.BarIndent(), 3);
             EXPECT_EQ(Gauge.BarSize(), 6);
             EXPECT_EQ(Gauge.TextIndent(), 5);
             EXPECT_EQ(Gauge.Color(), 65280);
             // The panel was given a colour of its own, so it must no longer take its parent's;
             // after loading, the flag has to agree with the colour. ParentFont below follows the
             // same rule for the font.
             EXPECT_FALSE(Gauge.ParentColor());
             EXPECT_TRUE(Gauge.Font().bold());
             EXPECT_EQ(Gauge.Font().pointSize(), 14);
             EXPECT_FALSE(Gauge.ParentFont());
             // Width and height differ, so swapped sides would be noticed. The size is asserted
             // first because the pixel at (2, 2) must lie inside the picture.
             ASSERT_EQ(Gauge.Glyph().size(), QSize(5, 4));
             EXPECT_EQ(Gauge.Glyph().pixelColor(2, 2), QColor(Qt::blue));
             EXPECT_EQ(Gauge.Text(), "40");
             // The format follows the maximum, as when it is set in the program.
             EXPECT_TRUE(Gauge.TextFormat().endsWith("200")) << Gauge.TextFormat().toStdString();
             EXPECT_EQ(Bar.Panels()->Items(1)->Style(), psDataField);
             EXPECT_EQ(Bar.Panels()->Items(1)->DataField(), "Name");
         }},
        {"ToolButtons", "TButWin",
         [](QWidget& C) {
             WhenShown<TfrmToolEdit>([](TfrmToolEdit& F) {
                 F.edtCaption->setText("Speichern");
                 F.edtId->setText("17");
                 F.edtHint->setText("Sichern|Speichert die Planung");
                 // Picks the second standard picture, index 1, which Check fetches again through
                 // StandardGlyphNames().at(1).
                 F.lstStandardClick(1);
                 F.btnOK->click();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::ToolEditor, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Bar = dynamic_cast<TButWin&>(L);
             ASSERT_EQ(Bar.Buttons.Count(), 1);
             EXPECT_EQ(Bar.Buttons.GetBtn(0).Caption, "Speichern");
             EXPECT_EQ(Bar.Buttons.GetBtn(0).Id, 17);
             EXPECT_EQ(Bar.Buttons.GetBtn(0).Hint, "Sichern|Speichert die Planung");
             // Checked apart from the comparison below, since two null pictures would be equal and
             // the comparison alone would pass.
             EXPECT_FALSE(Bar.Buttons.GetBtn(0).Glyph.isNull());
             EXPECT_EQ(Bar.Buttons.GetBtn(0).Glyph, StandardGlyph(StandardGlyphNames().at(1)));
         }},
        {"ButtonGlyphs", "TJXButton",
         [](QWidget& C) {
             static QTemporaryDir Dir;
             const QString File = Dir.filePath("glyph.bmp");
             ASSERT_TRUE(Picture(8, 6, Qt::red).save(File, "BMP"));
             WhenShown<TJXButtonGlyphsPropEdit>([File](TJXButtonGlyphsPropEdit& F) {
                 F.ChooseFile = [File] { return File; };
                 // The click on slot 1 asks ChooseFile for the name, so ChooseFile has to be set
                 // first.
                 F.ImageClick(F.Slot(1));
                 F.btnOk->click();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::GlyphsEdit, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Button = dynamic_cast<TJXButton&>(L);
             // The editor's slot number is not used as the picture's index directly: PictureOfSlot
             // translates it, so this check follows the editor if its slots are arranged
             // differently.
             const TPicture& Normal = Button.Glyphs().Picture(TJXButtonGlyphsPropEdit::PictureOfSlot(1));
             EXPECT_EQ(Normal.Kind(), TGraphicKind::Bitmap);
             ASSERT_EQ(Normal.Image().size(), QSize(8, 6));
             EXPECT_EQ(Normal.Image().pixelColor(3, 3), QColor(Qt::red));
         }},
        {"TabPages", "TJXTabPages",
         [](QWidget& C) {
             WhenShown<TJXTabPagesEditorForm>([](TJXTabPagesEditorForm& F) {
                 F.btnHinzufuegenClick();
                 F.edtCaption->setText("Befund");
                 F.edtHint->setText("Der Befund");
                 F.edtHelpContext->setText("42");
                 F.SetSwatch(0x123456);
                 F.btnOKClick();
                 // The second page goes in before the first. After both OKs the order is
                 // "Planung", "Befund", as Check expects.
                 F.btnHinzufuegenClick();
                 F.edtCaption->setText("Planung");
                 F.btnOKClick();
                 // Row 1 is therefore "Befund", and the form must open with that page in front:
                 // Index() is 1 in the loaded form.
                 F.Grid->setCurrentCell(1, 0);
                 F.btnSchliessen->click();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::TabPagesItems, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Pages = dynamic_cast<TJXTabPages&>(L);
             // A line is the caption, followed by "=" and the hint if there is one. "Planung" was
             // given no hint and stands alone.
             ASSERT_EQ(Pages.Items(), (QStringList{"Planung", "Befund=Der Befund"}));
             ASSERT_EQ(Pages.PageCount(), 2);
             EXPECT_EQ(Pages.Page(1)->HelpContext, 42);
             EXPECT_EQ(Pages.Page(1)->Color(), 0x123456);
             EXPECT_EQ(Pages.Page(1)->PageCaption(), "Befund");
             EXPECT_EQ(Pages.Index(), 1);
             // The loaded form is never shown, so isVisible() would be false for both pages.
             // isVisibleTo asks whether the page would appear if its notebook did.
             EXPECT_TRUE(Pages.Page(1)->isVisibleTo(&Pages));
             EXPECT_FALSE(Pages.Page(0)->isVisibleTo(&Pages));
         }},
        {"TabPagesNextPage", "TJXTabPages",
         [](QWidget& C) {
             auto& Pages = dynamic_cast<TJXTabPages&>(C);
             Pages.InsertTab(0, "Eins", 0, 0);
             Pages.InsertTab(1, "Zwei", 0, 0);
             // Starts from the first page, so that a single NextPage leads to index 1 and the
             // result differs from the start.
             Pages.SetIndex(0);
             EXPECT_TRUE(RunComponentVerb(Verbs::NextPage, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Pages = dynamic_cast<TJXTabPages&>(L);
             ASSERT_EQ(Pages.PageCount(), 2);
             EXPECT_EQ(Pages.Index(), 1);
             EXPECT_TRUE(Pages.Page(1)->isVisibleTo(&Pages));
         }},
        {"NavigationBar", "TJXOutlookBar",
         [](QWidget& C) {
             for (const QString& Verb : {Verbs::AddGroup, Verbs::AddGroup, Verbs::AddEntry, Verbs::AddEntry}) {
                 // Each of the four verbs opens the editor anew, so the click on OK is set up
                 // again in every round.
                 WhenShown<TJXOutlookBarEditorForm>([](TJXOutlookBarEditorForm& E) { E.btnOK->click(); });
                 EXPECT_TRUE(RunComponentVerb(Verb, &C, WriteDirect));
             }
             WhenShown<QDialog>([](QDialog& D) {
                 // The group opened is the first, not the one that received the entries, so
                 // ActivePage() in Check can only be right if the choice itself was saved.
                 D.findChild<QComboBox*>(QStringLiteral("cbxGruppe"))->setCurrentIndex(0);
                 D.accept();
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::OpenGroup, &C, WriteDirect));
         },
         [](QWidget& L) {
             auto& Bar = dynamic_cast<TJXOutlookBar&>(L);
             ASSERT_NE(Bar.Page(1), nullptr);
             // Two groups were added, at 0 and 1; asking for the next one gives null, which proves
             // there is no third.
             EXPECT_EQ(Bar.Page(2), nullptr);
             EXPECT_EQ(Bar.Page(0)->findChildren<TJXOutlookBtn*>().size(), 0);
             // Both entries went into the group added last, and the first group stays empty.
             EXPECT_EQ(Bar.Page(1)->findChildren<TJXOutlookBtn*>().size(), 2);
             EXPECT_EQ(Bar.ActivePage(), Bar.Page(0));
         }},
        {"Chart", "TZahnSchema",
         [](QWidget& C) {
             static QTemporaryDir Dir;
             const QString File = Dir.filePath("gzsdefault.bmp");
             ASSERT_TRUE(Picture(4, 4, Qt::white).save(File, "BMP"));
             WhenShown<QFileDialog>([File](QFileDialog& D) {
                 D.selectFile(File);
                 // accept is protected in QFileDialog, so it is called by name through the meta
                 // object.
                 QMetaObject::invokeMethod(&D, "accept");
             });
             EXPECT_TRUE(RunComponentVerb(Verbs::Zahnschema, &C, WriteDirect));
         },
         [](QWidget& L) {
             // The table name is the picture's file name with the ending changed: gzsdefault.bmp
             // gives gzsdefault.DB. The folder differs from run to run, so DataBaseName is checked
             // only for not being empty.
             EXPECT_EQ(L.property("TableName").toString(), "gzsdefault.DB");
             EXPECT_FALSE(L.property("DataBaseName").toString().isEmpty());
         }},
        {"Hint", "TButWin",
         [](QWidget& C) {
             WhenShown<TfrmHintEditor>([](TfrmHintEditor& F) {
                 F.memTip->setPlainText("Werkzeuge");
                 F.txtHint->setText("Die Werkzeugleiste");
                 F.btnOK->click();
             });
             EXPECT_TRUE(RunHintEditor(nullptr, {&C}, WriteDirect));
         },
         [](QWidget& L) {
             EXPECT_EQ(L.toolTip(), "Werkzeuge");
             EXPECT_EQ(L.statusTip(), "Die Werkzeugleiste");
             // HintOf joins the two parts with "|": the tool tip in front, the status text behind.
             EXPECT_EQ(HintOf(&L), "Werkzeuge|Die Werkzeugleiste");
         }},
        {"JXHint", "TJXStatusBar",
         [](QWidget& C) {
             WhenShown<TJXHintEditorForm>([](TJXHintEditorForm& F) {
                 F.edtHint->setText("Status");
                 F.edtStatus->setText("Die Statuszeile");
                 F.btnUebernehmen->click();
             });
             EXPECT_TRUE(RunJXHintEditor(nullptr, &C, WriteDirect));
         },
         [](QWidget& L) { EXPECT_EQ(HintOf(&L), "Status|Die Statuszeile"); }},
        {"DateValue", "TJXDateEdit",
         [](QWidget& C) {
             // The answer is laid ready before the verb asks. It is read day first, so 24.12.2026
             // must equal EncodeDate(2026, 12, 24).
             ExpectQuestion("=24.12.2026");
             EXPECT_TRUE(RunComponentVerb(Verbs::DateValue, &C, WriteDirect));
         },
         [](QWidget& L) { EXPECT_EQ(L.property("Value").toDouble(), EncodeDate(2026, 12, 24)); }},
    };
}

class EditorResultInTheSavedForm : public testing::TestWithParam<SaveCase> {};

TEST_P(EditorResultInTheSavedForm, SurvivesSavingAndLoading)
{
    const SaveCase& Case = GetParam();
    // Has no parent, which createDom needs in order to write the children, and owns the control
    // made below.
    QWidget Form;
    Form.setObjectName(QStringLiteral("Form"));
    Form.resize(640, 480);
    QWidget* Control = Create(QString::fromLatin1(Case.ClassName), &Form);
    ASSERT_NE(Control, nullptr);
    Control->resize(320, 240);
    // A failed ASSERT inside Edit leaves only the lambda; the test still goes on to save, load and
    // check.
    Case.Edit(*Control);
    const QByteArray Ui = Save(Form);
    std::unique_ptr<QWidget> Loaded = Load(Ui);
    ASSERT_NE(Loaded, nullptr) << Ui.toStdString();
    // The search starts at the loaded root, so it cannot find the edited control, which is still
    // alive and has the same name.
    QWidget* Again = Loaded->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Again, nullptr) << Ui.toStdString();
    // Guards the casts in Check, and shows that the builder made the library's own class and not a
    // plain widget in its place.
    ASSERT_EQ(QString::fromLatin1(Again->metaObject()->className()), QString::fromLatin1(Case.ClassName));
    Case.Check(*Again);
}

// The display and base controls offer their published properties of plain
// types to Designer's property editor, and a value changed there is in the
// saved form.
TEST(DesignerProperties, ChangedValuesOfTheDisplayControlsSurviveSavingAndLoading)
{
    const QStringList Units = {"JXLabel",  "JXPanels",         "JXHyperlink",   "JXImage",
                               "JXGroupBox", "JXCheckBox",      "JXElectronic",  "JXAnimatedLabel",
                               "JXProgressBar", "JXColorBar",   "JXScrollBox"};
    QStringList Classes;
    for (const TRegistration& R : Registrations())
        if (Units.contains(R.Unit) && R.Kind == TKind::Widget)
            Classes << R.ClassName;
    // The exact number catches a misspelt unit, which would otherwise just contribute nothing. It
    // has to be adjusted when a control is added to or taken from these units.
    ASSERT_EQ(Classes.size(), 22);
    // Inherited properties come first in the numbering, so counting from here skips those of
    // QWidget and visits what the derived classes add.
    const int Own = QWidget::staticMetaObject.propertyCount();
    int Total = 0;
    for (const QString& ClassName : Classes) {
        SCOPED_TRACE(ClassName.toStdString());
        QWidget Form;
        Form.setObjectName(QStringLiteral("Form"));
        QWidget* Control = Create(ClassName, &Form);
        ASSERT_NE(Control, nullptr);
        const QMetaObject* Meta = Control->metaObject();
        QVariantMap Expected;
        for (int I = Own; I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            // ParentColor follows Color (a colour of one's own clears it); the
            // saved form keeps them in no particular order.
            if (!P.isWritable() || !P.isStored() || !P.isDesignable() || QByteArray(P.name()) == "ParentColor")
                continue;
            const QVariant Before = P.read(Control);
            QVariant Changed;
            switch (P.typeId()) {
            case QMetaType::Bool: Changed = !Before.toBool(); break;
            // Each new value differs from the old one, for example 5 becomes 8. A property lost in
            // saving would come back with its default and be noticed.
            case QMetaType::Int: Changed = Before.toInt() + 3; break;
            case QMetaType::QString: Changed = Before.toString() + QStringLiteral("X"); break;
            case QMetaType::QStringList: Changed = Before.toStringList() + QStringList{QStringLiteral("X")}; break;
            case QMetaType::QColor: Changed = QColor(10, 20, 30 + I); break;
            // Continues the outer loop: a property of another type, such as an enumeration, is not
            // changed here but is still read back and compared below.
            default: continue;
            }
            // The control may adjust or refuse the value by its own rules. That does no harm,
            // since the expected values are read from the control and not taken from Changed.
            P.write(Control, Changed);
        }
        // Read back after all writes: some properties follow others.
        for (int I = Own; I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            // A picture is kept as the name of its file (a test of its own).
            if (P.isWritable() && P.isStored() && P.isDesignable() && P.typeId() != QMetaType::QPixmap)
                Expected.insert(QString::fromLatin1(P.name()), P.read(Control));
        }
        // Counts the properties compared, including those left unchanged and ParentColor, which is
        // skipped only when writing.
        Total += int(Expected.size());
        const QByteArray Ui = Save(Form);
        std::unique_ptr<QWidget> Loaded = Load(Ui);
        ASSERT_NE(Loaded, nullptr);
        QWidget* Again = Loaded->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Again, nullptr);
        for (auto It = Expected.cbegin(); It != Expected.cend(); ++It)
            EXPECT_EQ(Again->property(It.key().toLatin1()), It.value()) << It.key().toStdString() << "\n" << Ui.toStdString();
    }
    // Without a lower limit the test would pass even if the conditions above filtered out nearly
    // all properties and little was compared.
    EXPECT_GE(Total, 100);
}

// ValuesIn copies the cases out of the temporary vector; their names point to string literals and
// stay valid. The lambda makes each case appear under its Name instead of a number.
INSTANTIATE_TEST_SUITE_P(Editors, EditorResultInTheSavedForm, testing::ValuesIn(Cases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
