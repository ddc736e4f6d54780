#pragma once
// The plain rules of the flyer window: which folders and files it lists,
// the kind of a document, the advertising text, the names it accepts, the
// folders it may create and delete, the own-flyer files and their formulas,
// and where a picture goes on the page. No window, no table.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Document kinds for printing and editing: 0 none (also "HTML" and a
// missing file), 1 picture, 2 word processor, 3 spreadsheet, 4 HTML page, 5 PDF.
enum TFlyerArt { faKeine = 0, faBild = 1, faText = 2, faTabelle = 3, faHtml = 4, faPdf = 5 };

// The extension after the last ".", in upper case ("" without one).
QString FlyerEndung(const QString& Datei);
int FlyerDokumentArt(const QString& Datei);
// The extensions the file list shows and that are copied as they are.
bool FlyerDokumentGelistet(const QString& Datei);
bool FlyerDokumentKopieren(const QString& Datei);

// The subfolders of the documents base folder (no links, no "FLYER" in any
// case), sorted; empty for an empty or missing base folder.
QStringList FlyerOrdnerListe(const QString& DokumentePfad);
// The listed documents of a folder, sorted.
QStringList FlyerDateiListe(const QString& Ordner);

// The advertising text as the formula takes it: line feeds removed, a
// carriage return between two non-blanks a blank, any other removed, at
// most 250 characters.
QString WerbetextAufbereiten(const QString& Text);

// A name the user gives a folder or a flyer: empty result when it is
// acceptable, else the message to show. Names with a separator, "." or
// "..", or control characters are refused.
QString FlyerNamePruefen(const QString& Name);

// A folder below the documents base folder, created or deleted only when its
// real path lies strictly below the real base folder (which must not be
// empty). Each returns an empty text on success, else the message.
QString FlyerOrdnerAnlegen(const QString& DokumentePfad, const QString& Name);
QString FlyerOrdnerLoeschen(const QString& DokumentePfad, const QString& Ordner);
// The folder path DokumentePfad + Name + separator.
QString FlyerOrdnerPfad(const QString& DokumentePfad, const QString& Name);

// The own flyers: DatenPfad/Dokumente/Flyer/, their files and names.
QString EigeneFlyerOrdner(const QString& DatenPfad);
QStringList EigeneFlyerListe(const QString& Ordner);
QString EigeneFlyerDatei(const QString& Ordner, const QString& Name);

// The formula pairs of "Flyer.rpt": Arbeitsart, Werbetext, LbLogo, ZaLogo,
// Langform, each name followed by its text.
QStringList FlyerFormeln(const QString& Ueberschrift, const QString& Werbetext, bool LbLogo, bool ZaLogo,
                         bool Langform);
QString FlyerSelektion(int Buchung);

// Where a picture of the given size goes on a page: the full page width at
// the top left, or the page height centred when it would be taller.
QRect FlyerBildRechteck(const QSize& Seite, const QSize& Bild);

// The office program's print call: the setting split into program and
// arguments (no shell), the file appended.
QStringList OfficeDruckAufruf(const QString& Vorgabe, const QString& Datei);
inline const char* const OfficeDruckVorgabe = "soffice --headless -p";

// Adds files to a folder: documents are copied under their name, a JPEG
// picture is stored under its own name, any other file becomes a ".JPG"
// picture; none replaces a file of the folder (in
// any case), whose name goes into Vorhanden. Returns the files written.
QStringList FlyerDateienHinzufuegen(const QStringList& Dateien, const QString& Ordner,
                                    QStringList* Vorhanden = nullptr);
