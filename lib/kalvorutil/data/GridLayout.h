#pragma once
// A grid's column list kept in an ini file (the station's user ini): "ANZ"
// the number of entries, "F00", "F01", ... the entries with every tab written
// as "~".
#include <QString>
#include <QStringList>

class TIniFile;

// Replaces the designed list only when "ANZ" is above 0.
void LoadGridLayout(const TIniFile& Ini, QStringList& Selected, const QString& Section);
// Entries beyond the new count stay in the file.
void SaveGridLayout(TIniFile& Ini, const QStringList& Selected, const QString& Section);
