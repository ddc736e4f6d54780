#pragma once
// The chart components' design-time values: database, table and picture.
#include <QString>
#include <QStringList>

class TSession;

namespace DesignTime {

// The picture property's text: "[" + table with ".BMP" + "]", or "[Bitmap]".
QString ZahnkranzText(const QString& TableName);
struct TZahnschemaChoice {
    QString DataBaseName;  // the picture's folder, no trailing separator
    QString TableName;     // the picture's name with ".DB"
};
TZahnschemaChoice ZahnschemaFromFile(const QString& PictureFile);
// The value lists: the session's databases; the ".DB" tables of a database
// with their extensions, sorted, without the engine's own tables.
QStringList DatabaseNameValues(const TSession& Session);
// The databases the program registers when it starts ("Daruze" and
// "VozevaRaved" on the station's data folder, "DuzozeZevu" on the temporary
// folder), registered once in Session, so that the database and table lists
// of the form designer name what the program sees.
void ProgrammDatenbankenRegistrieren(TSession& Session);
// The data folder those lists show: the program's, as the program finds it in
// its folder (Daruze.ini's "DatenPfad", else "Daten" beside it). Designer's
// own folder is no program folder: unless QUORBEL_PROGRAM_DIR names one that
// holds Daruze.ini or "Daten", the folder of the program built with the
// plugin is taken, and there, without a "Daten" of its own, the
// demonstration data folder the build makes ("data/Daten").
QString DesignerDatenPfad();
QStringList TableNameValues(TSession& Session, const QString& DataBaseName);

}  // namespace DesignTime
