// Controls dropped from the widget box onto a form in Designer's own form
// editor: the size they give themselves, what they show there so that they
// can be seen and picked, and that the program shows none of it.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"

#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/kalvorutil/chart/ZPImage.h"

#include <QFontMetrics>
#include <QtDesigner/QDesignerFormWindowCursorInterface>

#include <QImage>
#include <QPainter>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QSet>

#include <optional>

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

// The controls with a caption or a text, which take their name when dropped
// (the date edits never do), and the data controls, which show it in
// Designer only.
QSet<QString> ShowingTheirName()
{
    return {"TJXLabel",        "TJXHyperlink",   "TJXCheckBox",    "TJXDBCheckBox", "T_DBEdit",
            "T_DBEditButton",  "T_DBComboBox",   "TJXDBComboBoxEx", "TJXDBButtonEdit", "TJXDBFloatEdit",
            "TJXDBComboBox",   "T_DBRadioGroup", "T_DBMemo",       "T_EditButton",  "TJXStaticText",
            "TJXPanel",        "TJXEdgedPanel",  "TJXGroupBox",    "TJXRadioGroup", "TJXCheckGroup",
            "TJXButton",       "TJXHintButton",  "TJXButtonEdit",  "TJXComboBox",   "TJXRichEdit"};
}

// The pixels a text takes when drawn alone in the font, with room.
QRect InkOf(const QString& Text, const QFont& Font)
{
    QImage Image(QFontMetrics(Font).horizontalAdvance(Text) + 40, QFontMetrics(Font).height() + 40,
                 QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    P.setFont(Font);
    P.setPen(Qt::black);
    P.drawText(20, 20 + QFontMetrics(Font).ascent(), Text);
    P.end();
    QRect Ink;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) != QColor(Qt::white).rgb())
                Ink |= QRect(X, Y, 1, 1);
    return Ink;
}

// The pixels that differ between two pictures of a control.
QRect Differing(const QImage& A, const QImage& B)
{
    QRect Box;
    for (int Y = 0; Y < std::min(A.height(), B.height()); ++Y)
        for (int X = 0; X < std::min(A.width(), B.width()); ++X)
            if (A.pixel(X, Y) != B.pixel(X, Y))
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

}  // namespace

// Dropped at the size the widget box gives it, every control with a caption
// or a text shows its whole name: the pixels the name adds to the control
// reach as far as the name drawn alone in its font (a cut "jXDBCheckBo", a
// centred "XHyperlink" cut at both ends, or a "j" without its descender fall
// short).
TEST(DesignerDrop, EveryControlWithACaptionOrTextShowsItsWholeNameAtItsDropSize)
{
    for (const QString& Class : ShowingTheirName()) {
        SCOPED_TRACE(Class.toStdString());
        const QByteArray Latin = Class.toLatin1();
        TDropped D = Drop(Latin.constData());
        ASSERT_NE(D.Control, nullptr);
        const QString Name = D.Control->objectName();
        // Without a name there is nothing to show: the caption follows it
        // (a label that sizes itself to its caption is held at its size).
        const QSize Size = D.Control->size();
        auto NameShown = [&](QSize At) {
            D.Control->resize(At);
            const QImage With = D.Control->grab().toImage();
            D.Control->setObjectName(QString());
            D.Control->resize(At);
            const QImage Without = D.Control->grab().toImage();
            D.Control->setObjectName(Name);
            D.Control->resize(At);
            return Differing(With, Without);
        };
        const QRect Roomy = NameShown(Size + QSize(400, 0));
        ASSERT_FALSE(Roomy.isEmpty()) << "the name is not shown";
        const QRect Shown = NameShown(Size);
        // A group box's title moves its frame, a data combo box repaints its
        // text area: there the name's change reaches well beyond the name
        // itself (how far depends on the font), and only its height can be
        // compared.
        const int NameWidth = QFontMetrics(D.Control->font()).horizontalAdvance(Name);
        if (Roomy.width() <= NameWidth + 40) {
            EXPECT_GE(Shown.width(), Roomy.width()) << Name.toStdString() << " at " << Size.width() << " wide";
        }
        EXPECT_GE(Shown.height(), Roomy.height()) << Name.toStdString() << " at " << Size.height() << " high";
        // The one-line data combo box cannot grow higher: its line keeps the
        // descenders of its font.
        if (Class == QLatin1String("TJXDBComboBoxEx")) {
            EXPECT_GE(Shown.height(), InkOf(Name, D.Control->font()).height());
        }
        D.Form->close();
    }
}


// Every control the widget box offers is seen when dropped; those with a
// caption or a text show their name there and follow a rename.
TEST(DesignerDrop, EveryOfferedControlIsSeenAndTheOnesWithTextShowTheirName)
{
    const QSet<QString> Named = ShowingTheirName();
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

// Form > Preview shows the form as the program runs it: data controls
// without a field show no design-time name there.
TEST(DesignerDrop, FormPreviewShowsTheRunningFormWithoutDesignTimeNames)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"T_DBEdit\" name=\"dBEdit\"/>\n"
                                  "  <widget class=\"TJXDBButtonEdit\" name=\"jXDBButtonEdit\"/>\n"
                                  "  <widget class=\"TJXDBFloatEdit\" name=\"jXDBFloatEdit\"/>\n"
                                  "  <widget class=\"TJXDBComboBox\" name=\"jXDBComboBox\"/>\n"
                                  "  <widget class=\"TJXDBLabel\" name=\"jXDBLabel\"/>\n"
                                  " </widget>\n</ui>\n"));
    Core()->formWindowManager()->setActiveFormWindow(Form);
    for (QLineEdit* Edit : Form->mainContainer()->findChildren<QLineEdit*>())
        ASSERT_EQ(Edit->text(), Edit->objectName()) << "shown in Designer";
    const auto LabelText = [](QWidget* Top) {
        auto* Label = dynamic_cast<TJXDBLabel*>(Top->findChild<QWidget*>(QStringLiteral("jXDBLabel")));
        return Label ? std::optional<QString>(Label->GetFieldText()) : std::nullopt;
    };
    ASSERT_EQ(LabelText(Form->mainContainer()), QStringLiteral("jXDBLabel")) << "shown in Designer";
    QAction* Preview = Core()->formWindowManager()->action(QDesignerFormWindowManagerInterface::DefaultPreviewAction);
    ASSERT_NE(Preview, nullptr);
    Preview->trigger();
    QStringList Seen;
    for (QWidget* Top : QApplication::topLevelWidgets()) {
        if (!Top->isVisible() || Top == Form || Top->isAncestorOf(Form))
            continue;
        for (const char* Name : {"dBEdit", "jXDBButtonEdit", "jXDBFloatEdit", "jXDBComboBox"})
            if (auto* Edit = Top->findChild<QLineEdit*>(QLatin1String(Name))) {
                Seen << QLatin1String(Name);
                EXPECT_NE(Edit->text(), QLatin1String(Name));
            }
        if (const std::optional<QString> Text = LabelText(Top)) {
            Seen << QStringLiteral("jXDBLabel");
            EXPECT_EQ(*Text, QString());
        }
        if (!Seen.isEmpty())
            Top->close();
    }
    EXPECT_EQ(Seen.size(), 5) << Seen.join(' ').toStdString();
    Form->close();
}

// The photographic chart has no picture in Designer: its picture control
// paints its background and a dashed frame instead of leaving whatever was
// on screen there.
TEST(DesignerDrop, AnEmptyPhotoChartPaintsItsBackgroundAndAFrameInDesigner)
{
    TDropped D = Drop("TZahnschemaPhoto");
    ASSERT_NE(D.Control, nullptr);
    QWidget* Picture = nullptr;
    for (QWidget* W : D.Control->findChildren<QWidget*>())
        if (dynamic_cast<TZPImage*>(W))
            Picture = W;
    ASSERT_NE(Picture, nullptr);
    const QImage Shot = Picture->grab(QRect(0, 0, 100, 100)).toImage();
    EXPECT_EQ(QColor(Shot.pixel(50, 50)), Picture->palette().color(QPalette::Window));
    EXPECT_EQ(QColor(Shot.pixel(0, 1)), Picture->palette().color(QPalette::WindowText));
    D.Form->close();
}
