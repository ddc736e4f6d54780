#pragma once
// Which components the two libraries put on the form designer's palette, on
// which page, in which order, and which design-time editors come with them.
// Every unit's registration is one block of the table, in the order the unit
// registers its classes.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace DesignTime {

enum class TKind {
    Widget,     // a control: Designer can place it
    NonVisual,  // a component without a window: Designer holds widgets only
};

enum class TLibrary { KalvorUtil, JXImports };

struct TRegistration {
    QString Unit;
    QString Page;
    QString ClassName;
    int Order;  // 1, 2, ... within the unit's registration
    TKind Kind;
    TLibrary Library;
    QStringList Editors;  // editor classes registered with the component
};

const std::vector<TRegistration>& Registrations();

// A widget offered to Designer: the first registration of every control
// class the libraries build, in table order.
struct TOfferedWidget {
    QString ClassName;
    QString Page;
    QString Include;
    QString ToolTip;
    QSize DefaultSize;
    TLibrary Library;
    std::function<QWidget*(QWidget* Parent)> Create;
    // Designer lets controls be dropped on it (the page renderer's page, the
    // notebooks' pages).
    bool Container = false;
};

std::vector<TOfferedWidget> OfferedWidgets();

// The widgets an offered control is made of in a form and that a form keeps
// with their own controls (the notebook's pages). Designer builds them from
// the form; the widget box does not show them.
std::vector<TOfferedWidget> InnerWidgets();

// The method Designer and a form loader call to hand a control the inner
// widgets a form brings (empty: the control has none).
QString AddPageMethod(const QString& ClassName);

// Registered control classes the libraries do not build (so Designer cannot
// offer them).
QStringList MissingWidgetClasses();

// The design-time verbs of a class, in menu order ("-" is a separator).
// The first verb is the one a double click runs; classes whose editor has no
// double-click behaviour of its own answer an empty default.
QStringList ComponentVerbs(const QString& ClassName);
QString DefaultVerb(const QString& ClassName);
// The property editors that every control of a library gets as verbs
// (hint, help context).
QStringList PropertyVerbs(TLibrary Library);

// The properties and inner widgets, as Designer's form XML, that a control
// dropped from the widget box starts with (a form being loaded brings its
// own): a notebook gets its first tab "Vorgabe", with its page.
QString DropProperties(const QString& ClassName);

// The property that holds the caption or text a control of the class takes
// its name into when dropped (empty: the control keeps no name; the date
// edits never copy it, the data controls show it only in Designer).
QByteArray NameTextProperty(const QString& ClassName);

}  // namespace DesignTime

class QImage;
class QPixmap;

namespace DesignTime {

// The widget box's icon of a control drawn at its size: its left end, at most
// half again as long as high (or its top, at most half again as high as
// wide), scaled
// to the box's 22 pixels and framed, so that a long, low control is no thin
// line.
QPixmap IconOf(const QImage& Shot);

}  // namespace DesignTime
