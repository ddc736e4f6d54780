/*
 * Prints pictures and text documents on a QPrinter and puts every failure into a message. The
 * caller first passes the printer through FlyerDruckerEinrichten and goes on only with Bereit; the
 * same printer then goes to FlyerSeitenDrucken or FlyerDokumentDrucken. Both open it with a
 * painter of their own, print the copies themselves where the printer cannot, and return an empty
 * string on success.
 */
#include "documents/FlyerDruck.h"

#include "documents/FlyerLogik.h"
#include "platform/reports/PdfFilePrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

QString Ziel(const QPrinter& Drucker)
{
    return Drucker.outputFileName().isEmpty() ? Drucker.printerName()
                                              : QDir::toNativeSeparators(Drucker.outputFileName());
}

QString NichtGeoeffnet(const QPrinter& Drucker)
{
    return Drucker.outputFileName().isEmpty()
               ? S("Der Drucker \"") + Ziel(Drucker) + S("\" lässt sich nicht öffnen.")
               : S("Die Datei \"") + Ziel(Drucker) + S("\" kann nicht geschrieben werden.");
}

QString Abgebrochen(const QPrinter& Drucker)
{
    return S("Der Druck auf \"") + Ziel(Drucker) + S("\" wurde nicht beendet.");
}

}  // namespace

TFlyerDruckStart FlyerDruckerEinrichten(QPrinter& Drucker, const QString& Druckername, const QString& Vorschlag,
                                        int Kopien, QString& Meldung)
{
    // An empty message together with Abgebrochen means that the user cancelled, so the caller has
    // nothing to report.
    Meldung.clear();
    if (IsPdfFilePrinter(Druckername)) {
        const QString Datei = AskPdfFileName(Vorschlag);
        if (Datei.isEmpty())
            return TFlyerDruckStart::Abgebrochen;
        Drucker.setOutputFormat(QPrinter::PdfFormat);
        Drucker.setOutputFileName(Datei);
    } else {
        if (!Druckername.isEmpty())
            Drucker.setPrinterName(Druckername);
        // Qt turns a printer it does not know into PDF output without a
        // file, which prints nothing.
        const bool Fehlt = !Drucker.isValid() ||
                           (Drucker.outputFormat() == QPrinter::PdfFormat && Drucker.outputFileName().isEmpty());
        // An empty name is refused here, since QPrinter would otherwise go on with the system's
        // default printer.
        if (Druckername.isEmpty() || Fehlt) {
            Meldung = S("Der Drucker \"") + Druckername + S("\" ist nicht verfügbar.");
            return TFlyerDruckStart::Fehler;
        }
    }
    Drucker.setCopyCount(std::max(1, Kopien));
    Drucker.setDocName(S("Dokument"));
    return TFlyerDruckStart::Bereit;
}

QString FlyerSeitenDrucken(QPrinter& Drucker, int Anzahl, const std::function<QImage(int)>& Seite,
                           const QString& Unlesbar)
{
    // The first page is drawn before the printer is opened, so an unreadable document starts no
    // print job. The loop uses this picture again in its first round.
    const QImage Erste = Anzahl > 0 ? Seite(0) : QImage();
    if (Erste.isNull())
        return Unlesbar;
    QPainter P;
    if (!P.begin(&Drucker))
        return NichtGeoeffnet(Drucker);
    // A PDF file holds one copy; the copies are printed one after the other.
    const int Runden = Drucker.supportsMultipleCopies() ? 1 : std::max(1, Drucker.copyCount());
    const QSize Blatt = Drucker.pageLayout().paintRectPixels(Drucker.resolution()).size();
    for (int Runde = 0; Runde < Runden; ++Runde) {
        for (int I = 0; I < Anzahl; ++I) {
            // Later rounds ask for each page again, so Seite must be able to give a page
            // repeatedly. Three pages in two rounds make six calls.
            const QImage Bild = Runde == 0 && I == 0 ? Erste : Seite(I);
            if (Bild.isNull()) {
                // The abort has to come before the painter ends, because ending would finish the
                // job with the pages drawn so far.
                Drucker.abort();
                P.end();
                return Unlesbar;
            }
            // The painter starts on a fresh page, so a new one is needed before every page but the
            // very first; this leaves no blank sheet at the end.
            if ((Runde > 0 || I > 0) && !Drucker.newPage()) {
                P.end();
                return Abgebrochen(Drucker);
            }
            P.drawImage(FlyerBildRechteck(Blatt, Bild.size()), Bild);
        }
    }
    // Some write errors show up only when the job is closed, hence the check of both the result
    // and the printer state.
    if (!P.end() || Drucker.printerState() == QPrinter::Error)
        return Abgebrochen(Drucker);
    return QString();
}

QString FlyerDokumentDrucken(QPrinter& Drucker, const QTextDocument& Dokument)
{
    // Laid out anew for the paper, page by page through our own painter, so
    // that a printer that cannot be opened is told (the document's own print
    // keeps that to itself).
    std::unique_ptr<QTextDocument> Kopie(Dokument.clone());
    QPainter P;
    if (!P.begin(&Drucker))
        return NichtGeoeffnet(Drucker);
    // The layout must know the printer before pages are counted, as its resolution decides the
    // text size and so the page breaks.
    Kopie->documentLayout()->setPaintDevice(&Drucker);
    const QSizeF Blatt = Drucker.pageLayout().paintRectPixels(Drucker.resolution()).size();
    Kopie->setPageSize(Blatt);
    const int Seiten = std::max(1, Kopie->pageCount());
    const int Runden = Drucker.supportsMultipleCopies() ? 1 : std::max(1, Drucker.copyCount());
    for (int Runde = 0; Runde < Runden; ++Runde) {
        for (int I = 0; I < Seiten; ++I) {
            if ((Runde > 0 || I > 0) && !Drucker.newPage()) {
                P.end();
                return Abgebrochen(Drucker);
            }
            P.save();
            // The document is one long strip. With a sheet height of 3000, page index 2 covers
            // 6000 to 9000 and is moved up by 6000; save and restore keep the shifts from adding
            // up.
            P.translate(0, -I * Blatt.height());
            Kopie->drawContents(&P, QRectF(QPointF(0, I * Blatt.height()), Blatt));
            P.restore();
        }
    }
    if (!P.end() || Drucker.printerState() == QPrinter::Error)
        return Abgebrochen(Drucker);
    return QString();
}
