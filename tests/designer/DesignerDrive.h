#pragma once
// Steps the tests take in Designer's own form editor: a control as the widget
// box drops it, a verb of its context menu, a dialog the plugin shows, a
// child dropped on it, and the saved form loaded as the program loads it.
#include "tests/designer/InDesigner.h"

#include "tools/designer/editors/Registry.h"

#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtDesigner/QDesignerWidgetFactoryInterface>
#include <QtDesigner/QExtensionManager>
#include <QtDesigner/QFormBuilder>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QPluginLoader>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A form holding the control (the notebook unless named) as the widget box
// drops it.
inline QString FormWithDroppedNotebook(const QString& ClassName = QStringLiteral("TJXTabPages"))
{
    QPluginLoader Loader(QStringLiteral(QUORBEL_DESIGNER_PLUGIN_FILE));
    auto* Collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(Loader.instance());
    EXPECT_NE(Collection, nullptr);
    QString Xml;
    for (QDesignerCustomWidgetInterface* W : Collection ? Collection->customWidgets() : decltype(Collection->customWidgets()){})
        if (W->name() == ClassName)
            Xml = W->domXml();
    const qsizetype Begin = Xml.indexOf(QLatin1String("<widget"));
    const qsizetype End = Xml.lastIndexOf(QLatin1String("</widget>")) + 9;
    const qsizetype Custom = Xml.indexOf(QLatin1String("<customwidgets>"));
    const QString Tail = Custom < 0 ? QString() : Xml.mid(Custom, Xml.indexOf(QLatin1String("</ui>")) - Custom);
    EXPECT_TRUE(Custom < 0 || Custom >= End);
    return FormHead + Xml.mid(Begin, End - Begin) + QStringLiteral("\n </widget>\n") + Tail + QStringLiteral("</ui>\n");
}

// Puts a label where Designer drops one onto the control: into the
// control's container, made by Designer's widget factory and managed by the
// form.
inline void DropLabel(QDesignerFormWindowInterface* Form, QWidget* Target, const QString& Name)
{
    QWidget* Container = Core()->widgetFactory()->containerOfWidget(Target);
    ASSERT_TRUE(Core()->widgetDataBase()->isContainer(Container));
    QWidget* Label = Core()->widgetFactory()->createWidget(QStringLiteral("QLabel"), Container);
    ASSERT_NE(Label, nullptr);
    Label->setObjectName(Name);
    Label->setGeometry(10, 10, 80, 20);
    Form->manageWidget(Label);
}

// Runs a verb of the control's context menu in Designer.
inline void RunVerb(QWidget* Control, const QString& Verb)
{
    auto* Menu = qt_extension<QDesignerTaskMenuExtension*>(Core()->extensionManager(), Control);
    ASSERT_NE(Menu, nullptr);
    for (QAction* A : Menu->taskActions())
        if (A->text() == Verb) {
            A->trigger();
            return;
        }
    ADD_FAILURE() << "no verb " << Verb.toStdString();
}

// Acts on the plugin's next dialog of a class once it shows (the plugin has
// its own copy of the classes: found by type, not by Qt's meta object).
template <class Dialog>
void WhenShownFromPlugin(std::function<void(Dialog&)> Action)
{
    QTimer::singleShot(0, [Action] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* D = dynamic_cast<Dialog*>(W); D && D->isVisible()) {
                Action(*D);
                return;
            }
        ADD_FAILURE() << "no dialog shown";
    });
}

// Loads a form as the program's form loader does, building the libraries'
// controls with this program's copy of them.
class TLoader : public QFormBuilder {
protected:
    QWidget* createWidget(const QString& ClassName, QWidget* Parent, const QString& Name) override
    {
        for (const auto& Widgets : {DesignTime::OfferedWidgets(), DesignTime::InnerWidgets()})
            for (const DesignTime::TOfferedWidget& W : Widgets)
                if (W.ClassName == ClassName) {
                    QWidget* Made = W.Create(Parent);
                    Made->setObjectName(Name);
                    return Made;
                }
        return QFormBuilder::createWidget(ClassName, Parent, Name);
    }
};

inline std::unique_ptr<QWidget> LoadOutsideDesigner(const QString& Ui)
{
    QByteArray Bytes = Ui.toUtf8();
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<QWidget>(TLoader().load(&Buffer));
}
