// Controls dropped from the widget box onto a form in Designer's own form
// editor: the size they give themselves, what they show there so that they
// can be seen and picked, and that the program shows none of it.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"

#include "lib/jximports/controls/ControlTypes.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>

#include <QImage>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct TDropped {
    QDesignerFormWindowInterface* Form = nullptr;
    QWidget* Control = nullptr;
};

// The control as the widget box drops it on a new form.
TDropped Drop(const char* Class)
{
    TDropped D;
    D.Form = OpenForm(FormWithDroppedNotebook(QLatin1String(Class)));
    for (QWidget* W : D.Form->mainContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (QByteArray(W->metaObject()->className()) == Class)
            D.Control = W;
    EXPECT_NE(D.Control, nullptr) << Class;
    return D;
}

int Colours(QWidget* Control)
{
    const QImage Image = Control->grab().toImage();
    QSet<QRgb> Seen;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Seen.insert(Image.pixel(X, Y));
    return int(Seen.size());
}

QWidget* InProgram(const std::unique_ptr<QWidget>& Form, const QString& Name)
{
    return Form ? Form->findChild<QWidget*>(Name) : nullptr;
}

}  // namespace

TEST(DesignerDrop, MeterAndTabStripAreDroppedAtTheSizeTheyGiveThemselves)
{
    const struct {
        const char* Class;
        QSize Size;
    } Cases[] = {{"TW95Meter", {100, 18}}, {"TJXTabSet", {300, 19}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Class);
        TDropped D = Drop(C.Class);
        ASSERT_NE(D.Control, nullptr);
        EXPECT_EQ(D.Control->size(), C.Size);
        D.Form->close();
    }
}

TEST(DesignerDrop, ABlotterFillsTheFormInDesignersFormEditorAndKeepsThatWhenSaved)
{
    TDropped D = Drop("TBlotter");
    ASSERT_NE(D.Control, nullptr);
    EXPECT_EQ(D.Control->property("Align").value<JXChoices::TJXAlign>(), JXChoices::TJXAlign::alClient);
    const QString Saved = D.Form->contents();
    D.Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("blotter"));
    ASSERT_NE(Loaded, nullptr) << Saved.toStdString();
    EXPECT_EQ(Loaded->property("Align").value<JXChoices::TJXAlign>(), JXChoices::TJXAlign::alClient);
    Again->close();
    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(InProgram(Outside, QStringLiteral("blotter")), nullptr);
    EXPECT_EQ(InProgram(Outside, QStringLiteral("blotter"))->property("Align").value<JXChoices::TJXAlign>(),
              JXChoices::TJXAlign::alClient);
}

// A label, an empty image and an empty tool bar are drawn in the colour of
// the form only: without what Designer shows, a dropped one could be neither
// seen nor picked. The program shows none of it.
TEST(DesignerDrop, ControlsThatWouldShowNothingShowTheirNameOrAFrameInDesignerOnly)
{
    const struct {
        const char* Class;
        bool StaysInProgram;  // the label's caption is saved with the form
    } Cases[] = {{"TJXLabel", true}, {"TLabel3D", false}, {"TDBLabel3D", false}, {"TButWin", false},
                 {"TJXImage", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Class);
        TDropped D = Drop(C.Class);
        ASSERT_NE(D.Control, nullptr);
        EXPECT_GT(Colours(D.Control), 1);
        const QString Name = D.Control->objectName();
        const QString Saved = D.Form->contents();
        D.Form->close();
        std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
        QWidget* Program = InProgram(Outside, Name);
        ASSERT_NE(Program, nullptr);
        EXPECT_EQ(Colours(Program) > 1, C.StaysInProgram);
    }
}

TEST(DesignerDrop, ADroppedLabelTakesItsNameAsCaptionAndFollowsARenameUntilGivenOneOfItsOwn)
{
    TDropped D = Drop("TJXLabel");
    ASSERT_NE(D.Control, nullptr);
    EXPECT_EQ(D.Control->property("Caption").toString(), D.Control->objectName());
    D.Form->cursor()->setWidgetProperty(D.Control, QStringLiteral("objectName"), QStringLiteral("lblName"));
    EXPECT_EQ(D.Control->property("Caption").toString(), "lblName");
    D.Form->cursor()->setWidgetProperty(D.Control, QStringLiteral("Caption"), QStringLiteral("Patient:"));
    D.Form->cursor()->setWidgetProperty(D.Control, QStringLiteral("objectName"), QStringLiteral("lblPatient"));
    EXPECT_EQ(D.Control->property("Caption").toString(), "Patient:");
    const QString Saved = D.Form->contents();
    D.Form->close();
    std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
    ASSERT_NE(InProgram(Outside, QStringLiteral("lblPatient")), nullptr);
    EXPECT_EQ(InProgram(Outside, QStringLiteral("lblPatient"))->property("Caption").toString(), "Patient:");
}

TEST(DesignerDrop, DataControlsWithoutAFieldShowTheirNameInDesignerAndNothingInTheProgram)
{
    for (const char* Class : {"TJXDBButtonEdit", "TJXDBFloatEdit", "TJXDBComboBox"}) {
        SCOPED_TRACE(Class);
        TDropped D = Drop(Class);
        ASSERT_NE(D.Control, nullptr);
        auto* Edit = qobject_cast<QLineEdit*>(D.Control);
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Edit->text(), D.Control->objectName());
        D.Form->cursor()->setWidgetProperty(D.Control, QStringLiteral("objectName"), QStringLiteral("edBetrag"));
        EXPECT_EQ(Edit->text(), "edBetrag");
        // Drawn as Designer shows it, not only held.
        const QImage Shown = D.Control->grab().toImage();
        Edit->setText(QString());
        EXPECT_NE(D.Control->grab().toImage(), Shown);
        const QString Saved = D.Form->contents();
        D.Form->close();
        std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
        auto* Program = qobject_cast<QLineEdit*>(InProgram(Outside, QStringLiteral("edBetrag")));
        ASSERT_NE(Program, nullptr);
        EXPECT_NE(Program->text(), "edBetrag");
    }
}

TEST(DesignerDrop, TheScrollBoxThatReportsItsStepsAndThePaintBoxAreOnThePageKalvor)
{
    for (const char* Class : {"TMsgScrollBox", "TDPaintBox"}) {
        SCOPED_TRACE(Class);
        TDropped D = Drop(Class);
        ASSERT_NE(D.Control, nullptr);
        EXPECT_EQ(Core()->widgetDataBase()->item(Core()->widgetDataBase()->indexOfClassName(QLatin1String(Class)))->group(),
                  "Kalvor");
        D.Form->close();
    }
}

namespace {

// Pixels of the control drawn in something other than the form's
// background: none, and a dropped control can be neither seen nor picked.
int PaintedPixels(QWidget* Control)
{
    const QImage Image = Control->grab().toImage();
    const QRgb Background = Control->parentWidget()->palette().color(QPalette::Window).rgb();
    int Painted = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Painted += Image.pixel(X, Y) != Background ? 1 : 0;
    return Painted;
}

}  // namespace

// Every control the widget box offers is seen when dropped; those with a
// caption or a text show their name there and follow a rename.
TEST(DesignerDrop, EveryOfferedControlIsSeenAndTheOnesWithTextShowTheirName)
{
    const QSet<QString> Named = {"TJXLabel",     "TJXHyperlink", "TJXCheckBox",     "TJXDBCheckBox",
                                 "T_DBEdit",     "T_DBEditButton", "T_DBComboBox", "TJXDBComboBoxEx",
                                 "TJXDBButtonEdit", "TJXDBFloatEdit", "TJXDBComboBox"};
    QSet<QString> Checked;
    for (const DesignTime::TOfferedWidget& W : DesignTime::OfferedWidgets()) {
        SCOPED_TRACE(W.ClassName.toStdString());
        const QByteArray Class = W.ClassName.toLatin1();
        TDropped D = Drop(Class.constData());
        ASSERT_NE(D.Control, nullptr);
        D.Form->mainContainer()->resize(600, 500);
        EXPECT_GT(PaintedPixels(D.Control), 0) << "nothing drawn";
        if (Named.contains(W.ClassName)) {
            Checked << W.ClassName;
            const QImage Before = D.Control->grab().toImage();
            D.Form->cursor()->setWidgetProperty(D.Control, QStringLiteral("objectName"), QStringLiteral("WWWWWWWW"));
            EXPECT_NE(D.Control->grab().toImage(), Before) << "the name is not shown";
        }
        D.Form->close();
    }
    EXPECT_EQ(Checked, Named);
}
