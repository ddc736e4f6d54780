/*
 * Holds the menu texts, which double as keys: the plugin's task menu hands the text of the chosen
 * entry on and compares it with these constants to pick an editor. Changing a text here therefore
 * changes label and key together, while a literal copy elsewhere would no longer match.
 */
#pragma once
// The texts of the design-time verbs as Designer's context menu shows them.
#include <QString>

namespace DesignTime::Verbs {

inline const QString HintEditor = QStringLiteral("Hint Editor ...");
inline const QString HelpContext = QStringLiteral("Hilfe-Kontext ...");
inline const QString JXHintEditor = QStringLiteral("Hint bearbeiten ...");
inline const QString ToolEditor = QStringLiteral("Toolbar Schaltflächen-Editor ...");
inline const QString Zahnschema = QStringLiteral("Zahnschema wählen ...");
inline const QString DatabaseName = QStringLiteral("DatabaseName ...");
inline const QString TableName = QStringLiteral("TableName ...");
inline const QString TabSetItems = QStringLiteral("Items bearbeiten ...");
// Differs from TabSetItems only by the "&" that marks the shortcut letter, which is enough to keep
// the two verbs apart in a comparison.
inline const QString TabPagesItems = QStringLiteral("&Items bearbeiten ...");
// The task menu turns this into a separator line without text.
inline const QString Separator = QStringLiteral("-");
inline const QString NextPage = QStringLiteral("&Nächste Seite ...");
inline const QString PriorPage = QStringLiteral("&Vorherige Seite ...");
inline const QString GlyphsEdit = QStringLiteral("&Glyphs editieren");
inline const QString PanelsEdit = QStringLiteral("&Panels bearbeiten ...");
inline const QString OutlookGroups = QStringLiteral("Gruppen bearbeiten ...");
inline const QString AddGroup = QStringLiteral("Gruppe hinzufügen ...");
inline const QString AddEntry = QStringLiteral("Eintrag hinzufügen ...");
inline const QString OpenGroup = QStringLiteral("Öffnen ...");
inline const QString DateValue = QStringLiteral("Value ...");
inline const QString DateValueMin = QStringLiteral("ValueMin ...");
inline const QString DateValueMax = QStringLiteral("ValueMax ...");
inline const QString SearchSample = QStringLiteral("&Dialogmuster");

}  // namespace DesignTime::Verbs
