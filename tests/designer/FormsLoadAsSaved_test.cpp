// A form comes back as Designer saved it: in Designer again, through the
// program's form loader and through the code uic generates from it.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"
#include "tools/designer/editors/Verbs.h"

#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/JXElectronic.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/JXPanels.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/data/Tisdn.h"

#include "ui_SavedControls.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>

#include <QFile>
#include <QFontMetrics>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QWidget* Control(QDesignerFormWindowInterface* Form, const QString& Name)
{
    return Form->mainContainer()->findChild<QWidget*>(Name);
}

// The item lines the form file holds for the control of that name.
QStringList ItemsSaved(const QString& Ui, const QString& Name)
{
    const qsizetype Begin = Ui.indexOf(QStringLiteral("name=\"%1\"").arg(Name));
    const qsizetype End = Ui.indexOf(QLatin1String("</widget>"), Begin);
    const QString Block = Ui.mid(Begin, End - Begin);
    QStringList Lines;
    static const QRegularExpression Item(QStringLiteral("<item>\\s*<property name=\"text\">\\s*<string[^>]*>([^<]*)</string>"));
    for (auto It = Item.globalMatch(Block); It.hasNext();)
        Lines << It.next().captured(1);
    return Lines;
}

QString SavedControlsUi()
{
    QFile File(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/designer/SavedControls.ui"));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return QString::fromUtf8(File.readAll());
}

template <class Picker>
QStringList ItemsOf(QWidget* W)
{
    auto* P = dynamic_cast<Picker*>(W);
    return P ? P->Items() : QStringList{QStringLiteral("(no picker)")};
}

}  // namespace

// The saved form of the test data holds pickers with lists of their own and
// a dot-matrix panel with large dots, as Designer saved them. The program's
// loader and the code uic generated both build exactly that.
TEST(SavedForms, TheProgramsLoaderAndGeneratedCodeBuildTheFormAsSaved)
{
    const QString Ui = SavedControlsUi();
    const QStringList ComboLines = ItemsSaved(Ui, "cbFarbe");
    const QStringList ListLines = ItemsSaved(Ui, "lbFarben");
    ASSERT_EQ(ComboLines.size(), 2);
    ASSERT_EQ(ListLines.size(), 3);

    std::unique_ptr<QWidget> Loaded = LoadOutsideDesigner(Ui);
    ASSERT_NE(Loaded, nullptr);
    QWidget Generated;
    Ui_SavedControls Code;
    Code.setupUi(&Generated);
    struct {
        const char* Name;
        QWidget* Form;
    } Ways[] = {{"form loader", Loaded.get()}, {"generated code", &Generated}};
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.Name);
        Way.Form->show();
        EXPECT_EQ(ItemsOf<TJXColorCombo>(Way.Form->findChild<QWidget*>("cbFarbe")), ComboLines);
        EXPECT_EQ(ItemsOf<TJXColorList>(Way.Form->findChild<QWidget*>("lbFarben")), ListLines);
        auto* Matrix = dynamic_cast<TJXLCDPanel*>(Way.Form->findChild<QWidget*>("lcdAnzeige"));
        ASSERT_NE(Matrix, nullptr);
        Matrix->grab();
        EXPECT_EQ(Matrix->size(), QSize(196, 26));
        EXPECT_EQ(Matrix->PixelChars(), 12);
        EXPECT_EQ(Matrix->PixelLines(), 1);
        EXPECT_EQ(Matrix->PixelSize(), JXChoices::TJXLCDSize::px02x02);
        Way.Form->hide();
    }
}

// A new dot-matrix panel given large dots in Designer snaps to the size its
// cells need; the form keeps its counts, so it comes back at that size with
// those cells, in Designer and in the program.
TEST(SavedForms, ADotMatrixPanelWithLargeDotsComesBackWithItsCellsAndSize)
{
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TJXLCDPanel\" name=\"lcd\"/>\n </widget>\n</ui>\n"));
    QWidget* Matrix = Control(Form, QStringLiteral("lcd"));
    ASSERT_NE(Matrix, nullptr);
    const QMetaEnum Sizes = QMetaEnum::fromType<JXChoices::TJXLCDSize>();
    Form->cursor()->setWidgetProperty(Matrix, QStringLiteral("PixelSize"), Sizes.keyToValue("px02x02"));
    Matrix->grab();
    const QSize Size = Matrix->size();
    const int Chars = Matrix->property("PixelChars").toInt();
    const int Lines = Matrix->property("PixelLines").toInt();
    ASSERT_EQ(Size, QSize(196, 26));
    const QString Saved = Form->contents();
    Form->close();

    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Reopened = Control(Again, QStringLiteral("lcd"));
    ASSERT_NE(Reopened, nullptr);
    Reopened->grab();
    EXPECT_EQ(Reopened->size(), Size) << Saved.toStdString();
    EXPECT_EQ(Reopened->property("PixelChars").toInt(), Chars);
    EXPECT_EQ(Reopened->property("PixelLines").toInt(), Lines);
    Again->close();
    std::unique_ptr<QWidget> Program = LoadOutsideDesigner(Saved);
    auto* InProgram = dynamic_cast<TJXLCDPanel*>(Program ? Program->findChild<QWidget*>("lcd") : nullptr);
    ASSERT_NE(InProgram, nullptr);
    InProgram->grab();
    EXPECT_EQ(InProgram->size(), Size);
    EXPECT_EQ(InProgram->PixelChars(), Chars);
}

// The picture chosen with "Zahnschema wählen ..." is the chart's own picture
// in Designer, which the chart paints from once active: ticking Active shows
// it (the tables it then misses are reported), never an empty chart.
TEST(SavedForms, TheChosenChartPictureIsTheChartsOwnPictureInDesigner)
{
    QTemporaryDir Dir;
    const QString Datei = Dir.filePath(QStringLiteral("gzsdefault.bmp"));
    QImage Bild(40, 30, QImage::Format_RGB32);
    Bild.fill(Qt::darkCyan);
    ASSERT_TRUE(Bild.save(Datei, "BMP"));
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TZahnSchema\" name=\"ctl\"/>\n </widget>\n</ui>\n"));
    auto* Chart = dynamic_cast<TZahnSchema*>(Control(Form, QStringLiteral("ctl")));
    ASSERT_NE(Chart, nullptr);
    WhenShownFromPlugin<QFileDialog>([&Datei](QFileDialog& D) {
        D.selectFile(Datei);
        QMetaObject::invokeMethod(&D, "accept");
    });
    RunVerb(Chart, DesignTime::Verbs::Zahnschema);
    EXPECT_EQ(Chart->Zahnkranz().Image().size(), QSize(40, 30));
    WhateverIsAsked([&] { Form->cursor()->setWidgetProperty(Chart, QStringLiteral("Active"), true); });
    const QImage Shown = Chart->grab().toImage();
    int Cyan = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X)
            Cyan += QColor(Shown.pixel(X, Y)) == QColor(Qt::darkCyan) ? 1 : 0;
    EXPECT_GE(Cyan, 40 * 30 / 2);
    Form->close();
}

// A label's focus control and a dial button's number field are set in
// Designer by the name of a control of the form, which may come after them:
// in the program Alt with the label's letter focuses that control, and the
// button dials the number in that field.
TEST(SavedForms, ALabelsFocusControlAndADialButtonsNumberFieldAreSetByName)
{
    QDesignerFormWindowInterface* Form = OpenForm(
        FormHead +
        QStringLiteral("  <widget class=\"TJXLabel\" name=\"lblName\">\n"
                       "   <property name=\"Caption\"><string>&amp;Name</string></property>\n"
                       "   <property name=\"FocusControl\"><string>edName</string></property>\n  </widget>\n"
                       "  <widget class=\"TISDNButton\" name=\"btnWaehlen\">\n"
                       "   <property name=\"IsdnDestAdr\"><string>edName</string></property>\n  </widget>\n"
                       "  <widget class=\"QLineEdit\" name=\"edOther\"/>\n"
                       "  <widget class=\"QLineEdit\" name=\"edName\"/>\n"
                       " </widget>\n</ui>\n"));
    for (const auto& [Name, Property] : {std::pair{"lblName", "FocusControl"}, std::pair{"btnWaehlen", "IsdnDestAdr"}}) {
        QWidget* W = Control(Form, QLatin1String(Name));
        ASSERT_NE(W, nullptr);
        auto* Sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), W);
        ASSERT_NE(Sheet, nullptr);
        const int Index = Sheet->indexOf(QLatin1String(Property));
        ASSERT_GE(Index, 0) << Property;
        EXPECT_TRUE(Sheet->isVisible(Index)) << Property;
        EXPECT_EQ(W->property(Property).toString(), "edName");
    }
    const QString Saved = Form->contents();
    Form->close();

    std::unique_ptr<QWidget> Program = LoadOutsideDesigner(Saved);
    ASSERT_NE(Program, nullptr);
    auto* Name = Program->findChild<QLineEdit*>(QStringLiteral("edName"));
    auto* Other = Program->findChild<QLineEdit*>(QStringLiteral("edOther"));
    ASSERT_TRUE(Name && Other);
    Program->show();
    QApplication::setActiveWindow(Program.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Program.get()));
    Other->setFocus();
    QTest::keyClick(Other, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Program->focusWidget(), Name);
    auto* Dial = dynamic_cast<TISDNButton*>(Program->findChild<QWidget*>(QStringLiteral("btnWaehlen")));
    ASSERT_NE(Dial, nullptr);
    EXPECT_EQ(Dial->IsdnDestAdr(), Name);
}

// A float edit's range below zero with a value outside it and its negative
// font's colour, an edged panel's short brackets with a small indent, an
// up-down's buddy and a blotter aligned in a group box come back as saved:
// in Designer, through the program's loader and from the generated code,
// and the form opens without a message. Before, the range came back as
// -10..0 with the range message, the brackets as 8 pixels, and the blotter
// covered the box's caption and frame.
TEST(SavedForms, RangesBracketsBuddiesAndAlignedControlsComeBackAsSaved)
{
    const QString Ui = SavedControlsUi();
    std::unique_ptr<QWidget> Loaded = LoadOutsideDesigner(Ui);
    ASSERT_NE(Loaded, nullptr);
    QWidget Generated;
    Ui_SavedControls Code;
    Code.setupUi(&Generated);
    QDesignerFormWindowInterface* Form = OpenForm(Ui);
    struct {
        const char* Name;
        QWidget* Form;
    } Ways[] = {{"Designer", Form->mainContainer()}, {"form loader", Loaded.get()}, {"generated code", &Generated}};
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.Name);
        Way.Form->window()->show();
        QApplication::processEvents();
        auto* Betrag = dynamic_cast<TJXFloatEdit*>(Way.Form->findChild<QWidget*>("edBetrag"));
        ASSERT_NE(Betrag, nullptr);
        EXPECT_EQ(Betrag->ValueMin(), -10.0);
        EXPECT_EQ(Betrag->ValueMax(), -1.0);
        EXPECT_EQ(Betrag->Value(), -20.0);
        EXPECT_EQ(Betrag->FontNegativeColor(), QColor(0, 0, 255));
        auto* Rahmen = dynamic_cast<TJXEdgedPanel*>(Way.Form->findChild<QWidget*>("pnlRahmen"));
        ASSERT_NE(Rahmen, nullptr);
        Rahmen->grab();
        EXPECT_EQ(Rahmen->EdgeLength(), 5);
        auto* Zahl = dynamic_cast<TJXUpDown*>(Way.Form->findChild<QWidget*>("udZahl"));
        ASSERT_NE(Zahl, nullptr);
        EXPECT_EQ(Zahl->Associate(), Way.Form->findChild<QWidget*>("edZahl"));
        QWidget* Box = Way.Form->findChild<QWidget*>("grpRahmen");
        QWidget* Bereich = Way.Form->findChild<QWidget*>("blBereich");
        ASSERT_TRUE(Box && Bereich);
        EXPECT_GE(Bereich->y(), QFontMetrics(Box->font()).height()) << "below the caption";
        EXPECT_GE(Bereich->x(), 1) << "inside the frame";
        EXPECT_LE(Bereich->geometry().right(), Box->width() - 2);
        EXPECT_LE(Bereich->geometry().bottom(), Box->height() - 2);
        Way.Form->window()->hide();
    }
    ExpectNothingAsked();
    Form->close();
}
