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

int KeineEingabe(void*, char*, int) { return 0; }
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
        std::vector<QByteArray> Kopien;
        for (const QString& A : Argumente)
            Kopien.push_back(A.toUtf8());
        std::vector<char*> Argv;
        for (QByteArray& K : Kopien)
            Argv.push_back(K.data());
        Code = gsapi_init_with_args(Instanz, int(Argv.size()), Argv.data());
        const int Ende = gsapi_exit(Instanz);
        if (Code == gs_error_Quit)
            Code = 0;
        if (Code == 0 && Ende < 0 && Ende != gs_error_Quit)
            Code = Ende;
    }
    gsapi_delete_instance(Instanz);
    return Code;
}

}  // namespace

QList<QImage> PdfSeitenBilder(const QString& PdfDatei, int Dpi, int MaxSeiten)
{
    const QFileInfo Quelle(PdfDatei);
    if (!Quelle.isFile() || MaxSeiten < 1 || Zeichnet.exchange(true))
        return {};
    struct TFrei {
        ~TFrei() { Zeichnet = false; }
    } Frei;
    QTemporaryDir Ordner;
    if (!Ordner.isValid())
        return {};
    // Absolute names only, so that none passes for a switch, a device or a
    // pipe; "%d" in the output name is Ghostscript's page number.
    const QString Ausgabe = QString(Ordner.path()).replace(QLatin1Char('%'), QStringLiteral("%%")) +
                            QStringLiteral("/seite-%03d.png");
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
    QList<QImage> Seiten;
    const QDir D(Ordner.path());
    for (const QString& Name : D.entryList({QStringLiteral("seite-*.png")}, QDir::Files, QDir::Name)) {
        QImage Bild(D.filePath(Name));
        if (!Bild.isNull())
            Seiten << Bild;
    }
    return Seiten;
}
