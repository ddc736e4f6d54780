#pragma once
// Designer's own form editor with the plugin loaded as Designer loads it,
// shared by the tests that work on forms in it.
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Designer's form editor as Designer sets it up, once per test run.
inline QDesignerFormEditorInterface* Core()
{
    static QDesignerFormEditorInterface* Made = [] {
        QDir Plugins = QFileInfo(QStringLiteral(QUORBEL_DESIGNER_PLUGIN_FILE)).dir();
        Plugins.cdUp();
        QCoreApplication::addLibraryPath(Plugins.path());
        QDesignerFormEditorInterface* C = QDesignerComponents::createFormEditor(nullptr);
        QDesignerComponents::createTaskMenu(C, C);
        QDesignerComponents::initializePlugins(C);
        QDesignerComponents::initializeResources();
        C->setWidgetBox(QDesignerComponents::createWidgetBox(C, nullptr));
        C->setPropertyEditor(QDesignerComponents::createPropertyEditor(C, nullptr));
        C->setObjectInspector(QDesignerComponents::createObjectInspector(C, nullptr));
        new QDesignerIntegration(C, C);
        return C;
    }();
    return Made;
}

inline const QString FormHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>Form</class>\n"
    " <widget class=\"QWidget\" name=\"Form\">\n  <property name=\"geometry\">\n"
    "   <rect><x>0</x><y>0</y><width>500</width><height>400</height></rect>\n  </property>\n");

// A form in Designer's form editor, held by a window of its own as Designer
// holds each open form: Designer's form window manager takes a form shown
// and activated for the active one only through the window around it (a
// form window without one ends the program on activation). The window goes
// when the form is closed.
inline QDesignerFormWindowInterface* OpenForm(const QString& Ui)
{
    auto* Window = new QWidget;
    auto* Layout = new QVBoxLayout(Window);
    Layout->setContentsMargins(0, 0, 0, 0);
    QDesignerFormWindowInterface* Form = Core()->formWindowManager()->createFormWindow(Window);
    Layout->addWidget(Form);
    QObject::connect(Form, &QObject::destroyed, Window, &QObject::deleteLater);
    Form->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(Form->setContents(Ui)) << Ui.toStdString();
    Core()->formWindowManager()->setActiveFormWindow(Form);
    return Form;
}

