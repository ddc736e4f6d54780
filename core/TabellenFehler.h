#pragma once
// A table of the data folder that could not be opened: its file name, so the
// start can name it and offer its repair, and the engine's own reason as the
// exception's text.
#include "platform/engine/EDatabaseError.h"

#include <QString>

class TDataSet;

class ETabelleNichtGeoeffnet : public EDatabaseError {
public:
    ETabelleNichtGeoeffnet(const QString& Tabelle, const QString& Grund, TDbErrorKind Kind)
        : EDatabaseError(Grund, Kind), Tabelle(Tabelle), Grund(Grund) {}
    // The same table and reason under a message of the caller's.
    ETabelleNichtGeoeffnet(const ETabelleNichtGeoeffnet& Ursache, const QString& Meldung)
        : EDatabaseError(Meldung, Ursache.Kind()), Tabelle(Ursache.Tabelle), Grund(Ursache.Grund) {}
    QString Tabelle;
    QString Grund;
};

// Opens the data set; when that fails, raises ETabelleNichtGeoeffnet with the
// table's file name (without its folder) and the reason. A failure that
// already names a table passes as it is.
void TabelleOeffnen(TDataSet& DataSet);

// The table of the data folder that an engine message names ("Tabelle
// GZSKreuz.DB nicht gefunden.", "Die Tabellendatei GZSJUMZEIL.DB ist
// beschädigt ..."), spelled as the schema lists it; the longest name wins, so
// GZSJUMBOREF.DB is not taken for GZSJUMBO.DB. Empty when it names none.
QString TabelleImText(const QString& Text);

// When the data folder is gone (a share dropped, the folder moved away), says
// so and returns true. Used where the user ends without saving: nothing fails
// then, and without a word the next start would meet the loss unprepared.
bool DatenordnerVerlorenMelden();

// Whether the user was told since the last call that the data folder is gone
// (above, or by a screen that showed the engine's words for it), so the end
// of the program says it once; the answer clears it.
bool DatenordnerVerlorenGemeldet();
void DatenordnerVerlorenGemeldetSetzen();
