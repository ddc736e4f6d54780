#pragma once
// The plugin Designer loads: one custom widget per offered control, the
// task-menu extensions that carry the design-time editors and the container
// extension that lets controls be put on the notebook's pages.
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QObject>

class QExtensionManager;
class QDesignerFormEditorInterface;

namespace DesignTime {
struct TOfferedWidget;
}

class TDesignerWidget : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    // An inner widget (InWidgetBox false) is built from forms only.
    TDesignerWidget(const DesignTime::TOfferedWidget& Offered, QObject* Parent, bool InWidgetBox = true);
    ~TDesignerWidget() override;

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* Parent) override;
    bool isInitialized() const override { return Initialized; }
    void initialize(QDesignerFormEditorInterface* Core) override;
    QString domXml() const override;

private:
    struct TData;
    TData* Data;
    bool Initialized = false;
};

class TDesignerCollection : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit TDesignerCollection(QObject* Parent = nullptr);
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return Widgets; }

    // Registers the task-menu and container factories with an extension
    // manager; Designer's own is used when the first widget is initialised.
    Q_INVOKABLE void registerTaskMenus(QExtensionManager* Manager);

private:
    QList<QDesignerCustomWidgetInterface*> Widgets;
};
