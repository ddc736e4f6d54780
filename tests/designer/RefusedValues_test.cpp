// Values typed into Designer's own property editor that a control refuses:
// Designer shows the control's message, the control keeps its value and
// Designer goes on with the form, which saves and reopens with that value.
#include "tests/designer/DialogDriver.h"
#include "tests/designer/InDesigner.h"
#include "tests/support/RealBoxes.h"
#include "tests/support/MsgScript.h"
#include "tools/designer/editors/Registry.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cfloat>

namespace {

// A form holding one control with the properties given, the control selected
// and shown in the property editor, as after a click on it.
QWidget* SelectedControl(QDesignerFormWindowInterface* Form)
{
    QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    if (!Control)
        return nullptr;
    Form->clearSelection(false);
    Form->selectWidget(Control, true);
    Core()->propertyEditor()->setObject(Control);
    return Control;
}

QDesignerFormWindowInterface* FormWith(const QString& ClassName, const QString& Properties)
{
    return OpenForm(FormHead + QStringLiteral("  <widget class=\"%1\" name=\"ctl\">\n%2  </widget>\n </widget>\n</ui>\n")
                                   .arg(ClassName, Properties));
}

QString Property(const QString& Name, const QString& Type, const QString& Value)
{
    return QStringLiteral("   <property name=\"%1\"><%2>%3</%2></property>\n").arg(Name, Type, Value);
}

// Designer's property editor as the user sees it beside the form, hidden
// again when the test ends.
struct TShownPropertyEditor {
    ~TShownPropertyEditor() { Core()->propertyEditor()->hide(); }
};

QTreeWidget* PropertyTree()
{
    QWidget* Editor = Core()->propertyEditor();
    // Tall enough for every row: an editor outside the view stays hidden.
    Editor->resize(400, 3000);
    Editor->show();
    QTreeWidget* Tree = Editor->findChild<QTreeWidget*>();
    EXPECT_NE(Tree, nullptr);
    return Tree;
}

// Makes the property's row current and presses Return on it, which opens
// the row's editor as a user's key does.
template <class Editor>
Editor* OpenRow(QTreeWidget* Tree, const QString& Name)
{
    const QList<QTreeWidgetItem*> Rows = Tree->findItems(Name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (Rows.isEmpty()) {
        ADD_FAILURE() << "no row " << Name.toStdString() << " in the property editor";
        return nullptr;
    }
    Tree->setFocus();
    Tree->scrollToItem(Rows.first());
    Tree->setCurrentItem(Rows.first(), 0);
    QTest::keyClick(Tree, Qt::Key_Return);
    Editor* Opened = nullptr;
    for (Editor* E : Tree->viewport()->findChildren<Editor*>())
        if (E->isVisible())
            Opened = E;
    if (!Opened)
        ADD_FAILURE() << "no editor opened for " << Name.toStdString();
    return Opened;
}

// Leaves the property editor as after a click on the empty form: no row
// current, no editor open, no control shown. An editor still open when its
// form closes would write into a control that is gone.
void LeavePropertyEditor(QTreeWidget* Tree)
{
    // An editor losing the focus is closed by a queued call that names it:
    // that call has to run before the editor is deleted.
    Tree->setFocus();
    QCoreApplication::sendPostedEvents();
    Tree->setCurrentItem(nullptr);
    Core()->propertyEditor()->setObject(nullptr);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types a number into the row's spin box and commits it with Return.
void TypeNumber(QTreeWidget* Tree, const QString& Name, const QString& Text)
{
    auto* Box = OpenRow<QAbstractSpinBox>(Tree, Name);
    if (!Box)
        return;
    QLineEdit* Line = Box->findChild<QLineEdit*>();
    ASSERT_NE(Line, nullptr);
    Line->selectAll();
    QTest::keyClicks(Line, Text);
    QTest::keyClick(Line, Qt::Key_Return);
}

// Chooses an entry of the row's list with the arrow keys, up or down from
// the current one.
void ChooseInRow(QTreeWidget* Tree, const QString& Name, const QString& Entry)
{
    auto* Choice = OpenRow<QComboBox>(Tree, Name);
    ASSERT_NE(Choice, nullptr);
    const int Wanted = Choice->findText(Entry);
    ASSERT_GE(Wanted, 0);
    while (Choice->currentIndex() < Wanted)
        QTest::keyClick(Choice, Qt::Key_Down);
    while (Choice->currentIndex() > Wanted)
        QTest::keyClick(Choice, Qt::Key_Up);
}

// The test program's application object catches what a handler lets
// escape and reports it as an unhandled error; Designer's does not, and
// ends. Counts those reports while it lives.
class TEscapedErrors {
public:
    TEscapedErrors() { Previous = qInstallMessageHandler(&Record); }
    ~TEscapedErrors() { qInstallMessageHandler(Previous); }
    static QStringList& Seen()
    {
        static QStringList List;
        return List;
    }

private:
    static void Record(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
    {
        if (Type == QtCriticalMsg && Text.startsWith(QLatin1String("Nicht behandelter Fehler")))
            Seen() << Text;
        if (Previous)
            Previous(Type, Context, Text);
    }
    static inline QtMessageHandler Previous = nullptr;
};

// What a refused value leaves: the control's message and the old value,
// also in the form saved afterwards.
void ExpectRefused(QDesignerFormWindowInterface* Form, QWidget* Control, const char* Name, const QVariant& Old,
                   const QString& Message)
{
    EXPECT_TRUE(TEscapedErrors::Seen().isEmpty()) << "would end Designer: " << TEscapedErrors::Seen().join(' ').toStdString();
    TEscapedErrors::Seen().clear();
    EXPECT_EQ(Control->property(Name), Old);
    ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(MsgTexts().first().contains(Message)) << MsgTexts().first().toStdString();
    const QString Saved = Form->contents();
    Form->close();
    QDesignerFormWindowInterface* Again = OpenForm(Saved);
    QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->property(Name), Old) << Saved.toStdString();
    Again->close();
}

}  // namespace

TEST(RefusedInDesigner, ANumberTypedOutsideTheControlsRangeIsRefusedWithItsMessage)
{
    struct Case {
        const char* ClassName;
        QString Properties;  // the form's, setting the range
        const char* Name;
        QVariant Old;
        const char* Typed;
        const char* Message;
    };
    const Case Cases[] = {
        {"TJXFloatEdit", Property("ValueMax", "double", "10") + Property("Value", "double", "5"), "Value", 5.0, "42",
         "Die Eingabe darf 10,00 nicht überschreiten"},
        {"TJXFloatEdit", Property("ValueMax", "double", "10") + Property("ValueMin", "double", "2"), "Value", 0.0,
         "1", "Die Eingabe darf 2,00 nicht unterschreiten"},
        // 45658 is 1.1.2025, 46022 31.12.2025.
        {"TJXDateEdit", Property("ValueMax", "double", "46022") + Property("ValueMin", "double", "45658"), "Value",
         0.0, "46100", "Die Eingabe darf 31.12.2025 nicht überschreiten"},
        // The up-down keeps a 16-bit position: a wider number is refused,
        // not cut to 16 bits.
        {"TJXUpDown", Property("Max", "number", "1000"), "Max", 1000, "40000", "-32768 und 32767"},
        {"TJXUpDown", QString(), "Min", 0, "-40000", "-32768 und 32767"},
        {"TJXUpDown", QString(), "Increment", 1, "70000", "-32768 und 32767"},
        {"TJXUpDown", Property("Position", "number", "7"), "Position", 7, "65543", "-32768 und 32767"},
        // The tab bar's border and raster are words.
        {"TJXTabBar", QString(), "BorderWidth", 0, "-1", "0 und 65535"},
        {"TJXTabBar", QString(), "MarksRaster", 1, "65536", "0 und 65535"},
    };
    TShownPropertyEditor Shown;
    TEscapedErrors Escaped;
    QTreeWidget* Tree = PropertyTree();
    ASSERT_NE(Tree, nullptr);
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.ClassName) + "." + C.Name + " := " + C.Typed);
        TestResponder().Reset();
        QDesignerFormWindowInterface* Form = FormWith(QString::fromLatin1(C.ClassName), C.Properties);
        QWidget* Control = SelectedControl(Form);
        ASSERT_NE(Control, nullptr);
        ASSERT_EQ(Control->property(C.Name), C.Old);
        TypeNumber(Tree, QString::fromLatin1(C.Name), QString::fromLatin1(C.Typed));
        LeavePropertyEditor(Tree);
        ExpectRefused(Form, Control, C.Name, C.Old, QString::fromUtf8(C.Message));
    }
}

// The boxes shown as they show: each box's title, its width and the width
// its title needs in Designer's title bar.
class TBoxTitles : public QObject {
public:
    TBoxTitles() { qApp->installEventFilter(this); }
    ~TBoxTitles() override { qApp->removeEventFilter(this); }
    QStringList Cut;
    int Seen = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Box = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Box && Box->isModal()) {
            ++Seen;
            if (Box->width() < ShownTitleWidth(*Box))
                Cut << QStringLiteral("\"%1\" needs %2, has %3")
                           .arg(Box->windowTitle())
                           .arg(ShownTitleWidth(*Box))
                           .arg(Box->width());
        }
        return false;
    }
};

// The control's message in Designer is a real box whose title bar shows
// "Fehler" and Designer's name after it: the box is wide enough for both.
TEST(RefusedInDesigner, TheRefusalsBoxShowsItsTitleWholeBesideDesignersName)
{
    const TAsDesigner Designer;
    TShownPropertyEditor Shown;
    TEscapedErrors Escaped;
    QTreeWidget* Tree = PropertyTree();
    ASSERT_NE(Tree, nullptr);
    QDesignerFormWindowInterface* Form = FormWith(QStringLiteral("TJXCheckBox"), Property("CheckState", "enum", "cbChecked"));
    QWidget* Control = SelectedControl(Form);
    ASSERT_NE(Control, nullptr);
    const QVariant Old = Control->property("CheckState");
    TBoxTitles Titles;
    {
        RealBoxes Real;
        ChooseInRow(Tree, QStringLiteral("CheckState"), QStringLiteral("cbGrayed"));
        LeavePropertyEditor(Tree);
        EXPECT_EQ(Real.Texts().join(QLatin1Char('|')), QStringLiteral("Ungültiger Eigenschaftswert"));
    }
    EXPECT_EQ(Titles.Seen, 1);
    EXPECT_EQ(Titles.Cut.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(Control->property("CheckState"), Old);
    Form->close();
}

// Grayed needs AllowGrayed: chosen from the property editor's list without
// it, the check box stays as it was.
TEST(RefusedInDesigner, AGrayedStateChosenWithoutAllowGrayedIsRefused)
{
    TShownPropertyEditor Shown;
    TEscapedErrors Escaped;
    QTreeWidget* Tree = PropertyTree();
    ASSERT_NE(Tree, nullptr);
    TestResponder().Reset();
    QDesignerFormWindowInterface* Form = FormWith(QStringLiteral("TJXCheckBox"), Property("CheckState", "enum", "cbChecked"));
    QWidget* Control = SelectedControl(Form);
    ASSERT_NE(Control, nullptr);
    const QVariant Old = Control->property("CheckState");
    ChooseInRow(Tree, QStringLiteral("CheckState"), QStringLiteral("cbGrayed"));
    LeavePropertyEditor(Tree);
    ExpectRefused(Form, Control, "CheckState", Old, QStringLiteral("Ungültiger Eigenschaftswert"));
}

// A chart ticked active in the property editor before its database and
// table are set says so and stays inactive; in Designer the schematic
// chart shows the chart picture chosen there, not the data folder's, so it
// comes that far. The photographic chart is never active in Designer: the
// tick is dropped without a word.
TEST(RefusedInDesigner, AChartSwitchedOnWithoutItsTableIsRefused)
{
    TShownPropertyEditor Shown;
    TEscapedErrors Escaped;
    QTreeWidget* Tree = PropertyTree();
    ASSERT_NE(Tree, nullptr);
    const std::pair<const char*, const char*> Charts[] = {
        {"TZahnSchema", "DataBaseName und/oder TableName nicht gesetzt"},
        {"TGZSAnsicht", "DataBaseName und/oder TableName nicht gesetzt"},
        {"TZahnschemaPhoto", nullptr},
    };
    for (const auto& [ClassName, Message] : Charts) {
        SCOPED_TRACE(ClassName);
        TestResponder().Reset();
        QDesignerFormWindowInterface* Form = FormWith(QString::fromLatin1(ClassName), QString());
        QWidget* Control = SelectedControl(Form);
        ASSERT_NE(Control, nullptr);
        ASSERT_FALSE(Control->property("Active").toBool());
        auto* Tick = OpenRow<QCheckBox>(Tree, QStringLiteral("Active"));
        ASSERT_NE(Tick, nullptr);
        QTest::keyClick(Tick, Qt::Key_Space);
        LeavePropertyEditor(Tree);
        if (Message) {
            ExpectRefused(Form, Control, "Active", false, QString::fromUtf8(Message));
        } else {
            EXPECT_TRUE(TEscapedErrors::Seen().isEmpty());
            EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(Control->property("Active").toBool());
            Form->close();
        }
    }
}

// The navigator has thirteen buttons: a fourteenth hint line typed in
// Designer's list editor is refused, and the hints stay.
TEST(RefusedInDesigner, HintsForMoreButtonsThanTheNavigatorHasAreRefused)
{
    TShownPropertyEditor Shown;
    TEscapedErrors Escaped;
    QTreeWidget* Tree = PropertyTree();
    ASSERT_NE(Tree, nullptr);
    TestResponder().Reset();
    QDesignerFormWindowInterface* Form = FormWith(
        QStringLiteral("TJXDBNavigator"),
        QStringLiteral("   <property name=\"Hints\"><stringlist><string>Anfang</string></stringlist></property>\n"));
    QWidget* Control = SelectedControl(Form);
    ASSERT_NE(Control, nullptr);
    bool Typed = false;
    QTimer::singleShot(0, [&Typed] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<QDialog*>(W);
            if (!Dialog || !Dialog->isVisible())
                continue;
            auto* New = Dialog->findChild<QToolButton*>(QStringLiteral("newButton"));
            auto* Text = Dialog->findChild<QLineEdit*>(QStringLiteral("valueEdit"));
            if (!New || !Text) {
                ADD_FAILURE() << "not the list editor";
                Dialog->reject();
                return;
            }
            for (int Line = 2; Line <= 14; ++Line) {
                QTest::mouseClick(New, Qt::LeftButton);
                QTest::keyClicks(Text, QStringLiteral("Hinweis %1").arg(Line));
            }
            Typed = true;
            Dialog->accept();
            return;
        }
        ADD_FAILURE() << "no list editor shown";
    });
    // The button of this row that opens the list editor (an editor of an
    // earlier row may still hang about in the view).
    QAbstractButton* Dots = nullptr;
    const QList<QTreeWidgetItem*> Rows = Tree->findItems(QStringLiteral("Hints"), Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_FALSE(Rows.isEmpty());
    Tree->setFocus();
    Tree->scrollToItem(Rows.first());
    Tree->setCurrentItem(Rows.first(), 0);
    QTest::keyClick(Tree, Qt::Key_Return);
    for (QAbstractButton* B : Tree->viewport()->findChildren<QAbstractButton*>())
        if (B->isVisible() && QByteArray(B->metaObject()->className()).endsWith("StringListEditorButton") &&
            Tree->itemAt(B->mapTo(Tree->viewport(), QPoint(1, 1))) == Rows.first())
            Dots = B;
    ASSERT_NE(Dots, nullptr) << "no button to open the list editor";
    QTest::mouseClick(Dots, Qt::LeftButton);
    EXPECT_TRUE(Typed);
    LeavePropertyEditor(Tree);
    ExpectRefused(Form, Control, "Hints", QStringList{"Anfang"}, QStringLiteral("Zu viele Hinweise"));
}

// Every published property of every offered control, written as Designer
// writes it with values at and beyond the ends of its type: none is thrown
// out of the writer (it would end Designer); a refused one keeps the control
// usable.
TEST(RefusedInDesigner, NoValueDesignerCanWriteIsThrownOutOfAWriter)
{
    for (const DesignTime::TOfferedWidget& Offered : DesignTime::OfferedWidgets()) {
        SCOPED_TRACE(Offered.ClassName.toStdString());
        QDesignerFormWindowInterface* Form = FormWith(Offered.ClassName, QString());
        QWidget* Control = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
        ASSERT_NE(Control, nullptr);
        const QMetaObject* Meta = Control->metaObject();
        for (int I = QWidget::staticMetaObject.propertyCount(); I < Meta->propertyCount(); ++I) {
            const QMetaProperty P = Meta->property(I);
            if (!P.isWritable() || !P.isDesignable())
                continue;
            QVariantList Values;
            if (P.isEnumType()) {
                const QMetaEnum E = P.enumerator();
                for (int K = 0; K < E.keyCount(); ++K)
                    Values << E.value(K);
            } else {
                switch (P.typeId()) {
                case QMetaType::Int: Values = {-1, 0, 70000}; break;
                case QMetaType::Double: Values = {-1.0, 0.0, 1e9, -1e9}; break;
                case QMetaType::QStringList: Values << QStringList(40, QStringLiteral("x=y")) << QStringList(); break;
                case QMetaType::QString: Values = {QString(), QStringLiteral("a@b")}; break;
                default: break;
                }
            }
            for (const QVariant& V : Values) {
                SCOPED_TRACE(std::string(P.name()) + " := " + V.toString().toStdString());
                try {
                    Form->cursor()->setWidgetProperty(Control, QString::fromLatin1(P.name()), V);
                } catch (const std::exception& Error) {
                    ADD_FAILURE() << "thrown: " << Error.what();
                }
            }
        }
        Form->close();
        TestResponder().Reset();
    }
}
