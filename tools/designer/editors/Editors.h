#pragma once
// Entry points of the design-time editors: each opens its dialog on a widget
// and writes what the user chose through the writer it is given (Designer's
// form cursor, so undo and the modified mark work; a plain setter in tests).
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;
class TJXTabPages;

namespace DesignTime {

using TPropertyWriter = std::function<void(QWidget* Widget, const QString& Name, const QVariant& Value)>;
// Writes a property straight into the widget (used without Designer).
void WriteDirect(QWidget* Widget, const QString& Name, const QVariant& Value);

// The hint of a control as one text: tool tip, "|", status text.
QString HintOf(const QWidget* Widget);
// Stores a hint: tool tip and status tip, and the widget's own Hint property
// where it has one.
void WriteHint(QWidget* Widget, const QString& Hint, const TPropertyWriter& Write);

// The verbs: each returns true when it changed something.
bool RunHintEditor(QWidget* Parent, const QList<QWidget*>& Selection, const TPropertyWriter& Write);
bool RunJXHintEditor(QWidget* Parent, QWidget* Widget, const TPropertyWriter& Write);
// Without a help project (none in the working folder nor in the help folder,
// none created) the value list cannot be read: raises EFOpenError naming the
// file looked for, which the plugin shows as Designer's file error.
bool RunHelpContextEditor(QWidget* Parent, const QList<QWidget*>& Selection, const TPropertyWriter& Write);
// The folder searched after the working folder; by default the help project
// of the source tree the plugin was built from.
QString HelpProjectFolder();
void SetHelpProjectFolder(const QString& Folder);
// The width a dialog needs for its title to show whole.
int TitleWidth(const QWidget& Dialog);
// The file dialogs' filters: their patterns match an extension in any case,
// since chart pictures and glyphs come from Windows folders
// ("gzsdefault.BMP").
QString AnyCaseFilter(const QString& Caption, const QStringList& Extensions);
QString ZahnschemaFilter();
QString GlyphFilter();

// The colour chosen in Qt's colour dialog over Parent, starting at Current;
// nothing when the user cancels.
std::optional<QColor> ColorFromDialog(const QColor& Current, QWidget* Parent);

bool RunComponentVerb(const QString& Verb, QWidget* Widget, const TPropertyWriter& Write);

struct TTabPageOps;
// The notebook's page-list editor, adding and deleting pages through Ops.
bool RunTabPagesEditor(TJXTabPages& Pages, const TTabPageOps& Ops, const TPropertyWriter& Write);

}  // namespace DesignTime
