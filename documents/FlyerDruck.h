#pragma once
// Printing a flyer document on the printer chosen in "Drucker wählen": the
// PDF-file printer asks for its file as the report print does; a picture and
// each drawn page of a PDF document go on a page of their own; an HTML page
// prints its document. Every step says why it failed, so that no print ends
// without a word.
#include <QImage>
#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;

enum class TFlyerDruckStart { Bereit, Abgebrochen, Fehler };

// Sets the printer up for the printer name with the copies and the job title
// "Dokument". The PDF-file printer asks for its file (Vorschlag: the name
// proposed); a choice cancelled there gives Abgebrochen. A printer that is
// not there gives Fehler and the message.
TFlyerDruckStart FlyerDruckerEinrichten(QPrinter& Drucker, const QString& Druckername, const QString& Vorschlag,
                                        int Kopien, QString& Meldung);

// Prints Anzahl pages, page i the picture Seite(i) placed as FlyerBildRechteck
// places it. Empty when printed, else the message; a page that gives no
// picture ends the print with Unlesbar.
QString FlyerSeitenDrucken(QPrinter& Drucker, int Anzahl, const std::function<QImage(int)>& Seite,
                           const QString& Unlesbar);

// Prints a shown document (an HTML page). Empty when printed, else the message.
QString FlyerDokumentDrucken(QPrinter& Drucker, const QTextDocument& Dokument);
