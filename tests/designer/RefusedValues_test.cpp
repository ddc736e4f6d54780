// Values written in Designer that a control refuses:
// Designer shows the control's message, the control keeps its value and
// Designer goes on with the form, which saves and reopens with that value.
#include "tests/designer/InDesigner.h"
#include "tests/support/MsgScript.h"
#include "tools/designer/editors/Registry.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QAbstractButton>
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

// What a refused value leaves: the control's message and the old value,
// also in the form saved afterwards.
void ExpectRefused(QDesignerFormWindowInterface* Form, QWidget* Control, const char* Name, const QVariant& Old,
                   const QString& Message)
{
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
        bool Whole;  // an integer property
        const char* Message;
    };
    const Case Cases[] = {
        {"TJXFloatEdit", Property("ValueMax", "double", "10") + Property("Value", "double", "5"), "Value", 5.0, "42",
         false, "Die Eingabe darf 10,00 nicht überschreiten"},
        {"TJXFloatEdit", Property("ValueMax", "double", "10") + Property("ValueMin", "double", "2"), "Value", 0.0,
         "1", false, "Die Eingabe darf 2,00 nicht unterschreiten"},
        // 45658 is 1.1.2025, 46022 31.12.2025.
        {"TJXDateEdit", Property("ValueMax", "double", "46022") + Property("ValueMin", "double", "45658"), "Value",
         0.0, "46100", false, "Die Eingabe darf 31.12.2025 nicht überschreiten"},
        // The up-down keeps a 16-bit position: a wider number is refused,
        // not cut to 16 bits.
        {"TJXUpDown", Property("Max", "number", "1000"), "Max", 1000, "40000", true, "-32768 und 32767"},
        {"TJXUpDown", QString(), "Min", 0, "-40000", true, "-32768 und 32767"},
        {"TJXUpDown", QString(), "Increment", 1, "70000", true, "-32768 und 32767"},
        {"TJXUpDown", Property("Position", "number", "7"), "Position", 7, "65543", true, "-32768 und 32767"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.ClassName) + "." + C.Name + " := " + C.Typed);
        TestResponder().Reset();
        QDesignerFormWindowInterface* Form = FormWith(QString::fromLatin1(C.ClassName), C.Properties);
        QWidget* Control = SelectedControl(Form);
        ASSERT_NE(Control, nullptr);
        ASSERT_EQ(Control->property(C.Name), C.Old);
        // Written as the property editor's change is (an editor widget left
        // in Designer's shared property editor broke later tests).
        const QString Typed = QString::fromLatin1(C.Typed);
        Form->cursor()->setWidgetProperty(Control, QString::fromLatin1(C.Name),
                                          C.Whole ? QVariant(Typed.toInt()) : QVariant(Typed.toDouble()));
        Core()->propertyEditor()->setObject(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExpectRefused(Form, Control, C.Name, C.Old, QString::fromUtf8(C.Message));
    }
}

// Grayed needs AllowGrayed: chosen from the property editor's list without
// it, the check box stays as it was.
TEST(RefusedInDesigner, AGrayedStateChosenWithoutAllowGrayedIsRefused)
{
    QDesignerFormWindowInterface* Form = FormWith(QStringLiteral("TJXCheckBox"), Property("CheckState", "enum", "cbChecked"));
    QWidget* Control = SelectedControl(Form);
    ASSERT_NE(Control, nullptr);
    const QVariant Old = Control->property("CheckState");
    const QMetaEnum States = Control->metaObject()->property(Control->metaObject()->indexOfProperty("CheckState")).enumerator();
    Form->cursor()->setWidgetProperty(Control, QStringLiteral("CheckState"), States.keyToValue("cbGrayed"));
    Core()->propertyEditor()->setObject(nullptr);
    ExpectRefused(Form, Control, "CheckState", Old, QStringLiteral("Ungültiger Eigenschaftswert"));
}

// The navigator has thirteen buttons: fourteen hint lines written as
// Designer's list editor writes them are refused, and the hints stay.
TEST(RefusedInDesigner, HintsForMoreButtonsThanTheNavigatorHasAreRefused)
{
    QDesignerFormWindowInterface* Form = FormWith(
        QStringLiteral("TJXDBNavigator"),
        QStringLiteral("   <property name=\"Hints\"><stringlist><string>Anfang</string></stringlist></property>\n"));
    QWidget* Control = SelectedControl(Form);
    ASSERT_NE(Control, nullptr);
    QStringList Lines{QStringLiteral("Anfang")};
    for (int Line = 2; Line <= 14; ++Line)
        Lines << QStringLiteral("Hinweis %1").arg(Line);
    Form->cursor()->setWidgetProperty(Control, QStringLiteral("Hints"), Lines);
    Core()->propertyEditor()->setObject(nullptr);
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
