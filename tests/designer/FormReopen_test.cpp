// What is set on a control in Designer is what the form opens with again:
// a setting goes through the control's own rule, and a list whose lines
// stand for pages is edited only together with the pages.
#include "tests/designer/DesignerDrive.h"
#include "tests/designer/DialogDriver.h"
#include "tests/designer/InDesigner.h"
#include "tests/support/MsgScript.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

namespace {

QWidget* Control(QDesignerFormWindowInterface* Form)
{
    return Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
}

QDesignerFormWindowInterface* FormWith(const char* ClassName)
{
    return OpenForm(FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\"/>\n </widget>\n</ui>\n")
                                   .arg(QLatin1String(ClassName)));
}

}  // namespace

// A caption typed in Designer is the hyperlink's address while it has no
// link: a mail address makes it a mail link with a "mailto:" hint, a web
// address a web link, and the form opens with both.
TEST(ReopenInDesigner, AHyperlinksCaptionDecidesItsLinkTypeAndHintAsInTheProgram)
{
    struct Case {
        const char* Caption;
        int LinkType;  // 0 web, 1 mail
        const char* Hint;
    };
    const Case Cases[] = {
        {"info@praxis.de", 1, "mailto:info@praxis.de"},
        {"www.praxis.de", 0, "http://www.praxis.de"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Caption);
        QDesignerFormWindowInterface* Form = FormWith("TJXHyperlink");
        QWidget* Link = Control(Form);
        ASSERT_NE(Link, nullptr);
        Form->cursor()->setWidgetProperty(Link, QStringLiteral("Caption"), QString::fromLatin1(C.Caption));
        EXPECT_EQ(Link->property("LinkType").toInt(), C.LinkType);
        EXPECT_EQ(Link->toolTip(), QString::fromLatin1(C.Hint));
        const QString Saved = Form->contents();
        Form->close();
        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Control(Again);
        ASSERT_NE(Loaded, nullptr);
        EXPECT_EQ(Loaded->property("Caption").toString(), QString::fromLatin1(C.Caption));
        EXPECT_EQ(Loaded->property("LinkType").toInt(), C.LinkType) << Saved.toStdString();
        EXPECT_EQ(Loaded->toolTip(), QString::fromLatin1(C.Hint)) << Saved.toStdString();
        Again->close();
    }
}

// The notebook's tabs are its pages: Designer's property editor offers no
// plain list of them (a line deleted there would leave its page behind),
// while the tab strip, whose one page serves every tab, keeps its list; the
// page editor writes the tabs, which the form keeps.
TEST(ReopenInDesigner, TheNotebooksTabsAreNoPlainListInThePropertyEditor)
{
    struct Case {
        const char* ClassName;
        bool PlainList;
    };
    for (const Case& C : {Case{"TJXTabPages", false}, Case{"TJXTabSheet", true}, Case{"TJXTabSet", true}}) {
        SCOPED_TRACE(C.ClassName);
        QDesignerFormWindowInterface* Form = FormWith(C.ClassName);
        QWidget* Tabs = Control(Form);
        ASSERT_NE(Tabs, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), Tabs);
        ASSERT_NE(Sheet, nullptr);
        const int Items = Sheet->indexOf(QStringLiteral("Items"));
        ASSERT_GE(Items, 0);
        EXPECT_EQ(Sheet->isVisible(Items), C.PlainList);
        Form->close();
    }
}

// The date edit's limits: the lower one is kept at or below the upper one,
// so the form must bring the upper one first; a date inside them comes back.
TEST(ReopenInDesigner, ADateEditOpensWithTheLimitsAndTheDateSetInDesigner)
{
    QDesignerFormWindowInterface* Form = FormWith("TJXDateEdit");
    QWidget* Edit = Control(Form);
    ASSERT_NE(Edit, nullptr);
    // 45658 is 1.1.2025, 46022 31.12.2025, 45800 23.5.2025.
    Form->cursor()->setWidgetProperty(Edit, QStringLiteral("ValueMax"), 46022.0);
    Form->cursor()->setWidgetProperty(Edit, QStringLiteral("ValueMin"), 45658.0);
    Form->cursor()->setWidgetProperty(Edit, QStringLiteral("Value"), 45800.0);
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Control(Again);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->property("ValueMax").toDouble(), 46022.0) << Saved.toStdString();
    EXPECT_EQ(Loaded->property("ValueMin").toDouble(), 45658.0) << Saved.toStdString();
    EXPECT_EQ(Loaded->property("Value").toDouble(), 45800.0) << Saved.toStdString();
    Again->close();
}

// A form that brings the progress bar's Min before its Max (as forms were
// saved) keeps a Min above the initial Max of 100.
TEST(ReopenInDesigner, AProgressBarFormWithMinBeforeMaxKeepsBoth)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead + QStringLiteral("  <widget class=\"TJXProgressBar\" name=\"ctl\">\n"
                                  "   <property name=\"Min\"><number>500</number></property>\n"
                                  "   <property name=\"Max\"><number>1000</number></property>\n"
                                  "   <property name=\"Position\"><number>700</number></property>\n"
                                  "  </widget>\n </widget>\n</ui>\n"));
    QWidget* Bar = Control(Form);
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->property("Min").toInt(), 500);
    EXPECT_EQ(Bar->property("Max").toInt(), 1000);
    EXPECT_EQ(Bar->property("Position").toInt(), 700);
    // A Min above Max typed in Designer is ignored, as the bar does, and not
    // taken up by a later Max.
    Form->cursor()->setWidgetProperty(Bar, QStringLiteral("Min"), 2000);
    EXPECT_EQ(Bar->property("Min").toInt(), 500);
    QCoreApplication::processEvents();
    Form->cursor()->setWidgetProperty(Bar, QStringLiteral("Max"), 3000);
    EXPECT_EQ(Bar->property("Min").toInt(), 500);
    Form->close();
}

// The chart picture chosen with "Zahnschema wählen ..." is kept by the form:
// reopened in Designer, the chart shows it again.
TEST(ReopenInDesigner, TheChartPictureChosenIsShownAgainWhenTheFormIsReopened)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Datei = Dir.filePath(QStringLiteral("gzsSeite.BMP"));
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Datei, "BMP"));
    QDesignerFormWindowInterface* Form = FormWith("TZahnSchema");
    QWidget* Chart = Control(Form);
    ASSERT_NE(Chart, nullptr);
    const QImage Empty = Chart->grab().toImage();
    WhenShown<QFileDialog>([&Datei](QFileDialog& D) {
        D.selectFile(Datei);
        QMetaObject::invokeMethod(&D, "accept");
    });
    RunVerb(Chart, QStringLiteral("Zahnschema wählen ..."));
    const QImage Chosen = Chart->grab().toImage();
    ASSERT_NE(Chosen, Empty);
    const QString Saved = Form->contents();
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Control(Again);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->property("TableName").toString(), "gzsSeite.DB");
    EXPECT_EQ(Loaded->grab().toImage(), Chosen) << Saved.toStdString();
    Again->close();
}

// The planning view of a form names its database "Daruze", the program's
// data folder: opened in a Designer that never listed the databases, the
// view finds its pictures and side-view table there, and keeps the name
// through saving and opening again.
TEST(ReopenInDesigner, APlanningViewOnDaruzeFindsItsDataFolderInAFreshDesigner)
{
    const QString Ui = FormHead + QStringLiteral("  <widget class=\"TGZSAnsicht\" name=\"ctl\">\n"
                                                 "   <property name=\"DataBaseName\"><string>Daruze</string></property>\n"
                                                 "   <property name=\"TableName\"><string>GZSSEISYM.DB</string></property>\n"
                                                 "   <property name=\"Active\"><bool>true</bool></property>\n"
                                                 "  </widget>\n </widget>\n</ui>\n");
    QDesignerFormWindowInterface* Form = OpenForm(Ui);
    QWidget* View = Control(Form);
    ASSERT_NE(View, nullptr);
    EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(View->property("Active").toBool());
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Control(Again);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->property("DataBaseName").toString(), QStringLiteral("Daruze")) << Saved.toStdString();
    EXPECT_TRUE(Loaded->property("Active").toBool()) << Saved.toStdString();
    EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(QLatin1Char('|')).toStdString();
    Again->close();
}
