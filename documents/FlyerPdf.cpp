/*
 * Renders PDF pages to PNG files by running Ghostscript inside the process. PdfSeitenBilder makes
 * a temporary folder, lets PdfSeitenDateien draw into it and loads the files as images before the
 * folder goes at its return. The shared flag Zeichnet admits one rendering at a time; a request
 * that comes meanwhile gets an empty list instead of waiting.
 */
#include "documents/FlyerPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <atomic>
#include <vector>

namespace {

std::atomic<bool> Zeichnet{false};

// Returning 0 means end of input, so the interpreter does not wait for a console.
int KeineEingabe(void*, char*, int) { return 0; }
// The full length reports the text as written; a smaller number would look like a failed write.
int Verwerfen(void*, const char*, int Laenge) { return Laenge; }

int Ghostscript(const QStringList& Argumente)
{
    void* Instanz = nullptr;
    int Code = gsapi_new_instance(&Instanz, nullptr);
    if (Code < 0)
        return Code;
    gsapi_set_stdio(Instanz, KeineEingabe, Verwerfen, Verwerfen);
    Code = gsapi_set_arg_encoding(Instanz, GS_ARG_ENCODING_UTF8);
    if (Code >= 0) {
        // Kopien owns the bytes that Argv points into, so it is filled before the pointers are
        // taken and lives until the call returns.
        std::vector<QByteArray> Kopien;
        for (const QString& A : Argumente)
            Kopien.push_back(A.toUtf8());
        std::vector<char*> Argv;
        for (QByteArray& K : Kopien)
            Argv.push_back(K.data());
        Code = gsapi_init_with_args(Instanz, int(Argv.size()), Argv.data());
        // The exit call is due after a failed run too, and before the instance is deleted.
        const int Ende = gsapi_exit(Instanz);
        if (Code == gs_error_Quit)
            Code = 0;
        // An error at the exit counts only when the run itself succeeded, so the first error is
        // the one returned.
        if (Code == 0 && Ende < 0 && Ende != gs_error_Quit)
            Code = Ende;
    }
    gsapi_delete_instance(Instanz);
    return Code;
}

}  // namespace

QStringList PdfSeitenDateien(const QString& PdfDatei, int Dpi, int MaxSeiten, const QString& Ordner)
{
    const QFileInfo Quelle(PdfDatei);
    // The exchange stands last, so a call refused for its arguments leaves the flag alone. Frei is
    // created only after it, so a call refused because of a running one does not clear that one's
    // flag.
    if (!Quelle.isFile() || MaxSeiten < 1 || !QFileInfo(Ordner).isDir() || Zeichnet.exchange(true))
        return {};
    struct TFrei {
        ~TFrei() { Zeichnet = false; }
    } Frei;
    // Absolute names only, so that none passes for a switch, a device or a
    // pipe; "%d" in the output name is Ghostscript's page number.
    const QString Ausgabe = QFileInfo(Ordner).absoluteFilePath().replace(QLatin1Char('%'), QStringLiteral("%%")) +
                            QStringLiteral("/seite-%05d.png");
    const QStringList Argumente{QStringLiteral("gs"),
                                QStringLiteral("-dNOPAUSE"),
                                QStringLiteral("-dBATCH"),
                                QStringLiteral("-dSAFER"),
                                QStringLiteral("-sDEVICE#png16m"),
                                QStringLiteral("-r") + QString::number(Dpi),
                                QStringLiteral("-dFirstPage=1"),
                                QStringLiteral("-dLastPage=") + QString::number(MaxSeiten),
                                QStringLiteral("-sOutputFile#") + Ausgabe,
                                QStringLiteral("-f"),
                                Quelle.absoluteFilePath()};
    if (Ghostscript(Argumente) != 0)
        return {};
    QStringList Dateien;
    const QDir D(Ordner);
    // Five padded digits make name order page order: seite-00002 comes before seite-00010. Older
    // files of this pattern in the folder would be listed as well.
    for (const QString& Name : D.entryList({QStringLiteral("seite-*.png")}, QDir::Files, QDir::Name))
        Dateien << D.filePath(Name);
    return Dateien;
}

QList<QImage> PdfSeitenBilder(const QString& PdfDatei, int Dpi, int MaxSeiten)
{
    QTemporaryDir Ordner;
    if (!Ordner.isValid())
        return {};
    QList<QImage> Seiten;
    for (const QString& Datei : PdfSeitenDateien(PdfDatei, Dpi, MaxSeiten, Ordner.path())) {
        QImage Bild(Datei);
        // A page file that cannot be loaded is left out, so the list may be shorter than the
        // number of pages drawn.
        if (!Bild.isNull())
            Seiten << Bild;
    }
    return Seiten;
}
