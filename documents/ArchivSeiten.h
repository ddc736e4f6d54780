#pragma once
// Printed pages for the practice system's document archive. The report engine
// draws each page of a run as a picture and stores it as a metafile of one
// bitmap record, named stem + page number + ".EMF". Pages are always written
// into a fresh folder of the process's private folder and then moved into
// the archive folder, so the archive never holds half a document.
//
// The target folder and the stem of the last document stay in the registry
// (HKLM "SOFTWARE\KALVOR\Quensil", sub-key "EMF", DestDir and DestFileName),
// where the page clean-up reads them.
#include <QString>
#include <QStringList>

// Resolution of the archive pages (24 bits per pixel).
inline constexpr int ArchivSeitenDpi = 150;

// Daruze.ini [Vorgaben] DSWIN_ARCHIV: 1 writes archive pages, 0 (the
// default) writes none.
bool ArchivSeitenEingeschaltet();

void QuensilWerteSetzen(const QString& DestDir, const QString& DestFileName);
QString QuensilZielordner();
QString QuensilDateistamm();

// Deletes the pages 1 to 9 of the stem in the target folder (names compared
// without regard to case) when both registry values are set; the names in
// Behalten (upper case) stay.
void QuensilSeitenLoeschen(const QStringList& Behalten = {});

// Moves every "*.EMF" file (any case) from Quelle into Ziel, which is created
// with its parents; an existing page of the same name is replaced. A source
// is deleted only after its copy is complete.
struct TSeitenVerschiebung {
    QStringList Verschoben;      // file names now in Ziel
    QStringList NichtVerschoben; // file names still in Quelle
    bool Erfolgreich() const { return NichtVerschoben.isEmpty(); }
};
TSeitenVerschiebung EmfDateienVerschieben(const QString& Quelle, const QString& Ziel);

// The archive folder of a voucher: DS-WIN's folder + "Kalvor" + the order
// number. An order number that is empty or would leave that folder gives
// an empty result and Fehler says why.
QString ArchivOrdner(const QString& DsWinPfad, const QString& AufNummer, QString* Fehler = nullptr);

// One document of the archive: the report file (in the program folder
// unless a path is given), its record selection and formula pairs (name,
// text, name, text, ...).
struct TArchivAuftrag {
    QString Bericht;
    QString Selektion;
    QStringList Formeln;
};

// Sets the registry values, renders the job's pages into a fresh private
// folder, moves them into Ordner and then removes the older pages of the
// stem. Returns false after a message when no page or not every page went in;
// the older pages then stay as they were.
bool ArchivSeitenSchreiben(const TArchivAuftrag& Auftrag, const QString& Ordner, const QString& Stamm);
