/*
 * Holds the rules for flyer files and folders, mostly without any window: which files are listed
 * and how they are treated, how folders are made and deleted, and which values go into the report.
 * Text results of the checking and folder functions are error messages, empty on success. Paths
 * are resolved to their real location before a folder is created or deleted, and the lists share
 * one sort order.
 */
#include "documents/FlyerLogik.h"

#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "platform/os/FileNames.h"
#include "platform/reports/Formula.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Names that differ only in case are ordered by a second, case-sensitive comparison, so "A.pdf"
// and "a.pdf" have a fixed order in the list.
bool VorNachName(const QString& A, const QString& B)
{
    const int C = A.compare(B, Qt::CaseInsensitive);
    return C != 0 ? C < 0 : A < B;
}

// The last character always stays, so the root "/" does not become an empty path.
QString OhneTrenner(QString Pfad)
{
    while (Pfad.size() > 1 && (Pfad.endsWith(QLatin1Char('/')) || Pfad.endsWith(QLatin1Char('\\'))))
        Pfad.chop(1);
    return Pfad;
}

// The real path of an existing folder, links resolved; empty otherwise.
QString EchterOrdner(const QString& Pfad)
{
    const QFileInfo I(OhneTrenner(Pfad));
    return I.exists() && I.isDir() ? I.canonicalFilePath() : QString();
}

// Deletes the folder's content and the folder; a link is removed as a link
// and never followed.
bool OrdnerEntfernen(const QString& Ordner)
{
    bool Ok = true;
    QDir D(Ordner);
    // Hidden and system entries must be included, since rmdir fails on a folder that still holds
    // anything.
    const QFileInfoList Eintraege =
        D.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& E : Eintraege) {
        // The deletion stands before "&& Ok" so that it still runs after an earlier failure; as
        // much as possible is removed and the failure is still reported.
        if (E.isSymLink() || !E.isDir())
            Ok = QFile::remove(E.absoluteFilePath()) && Ok;
        else
            Ok = OrdnerEntfernen(E.absoluteFilePath()) && Ok;
    }
    return QDir().rmdir(Ordner) && Ok;
}

}  // namespace

QString FlyerEndung(const QString& Datei)
{
    // Only the file name is searched, so a dot in a folder name does not count: "a.b/datei" has no
    // ending, "bild.alt.jpg" gives "JPG".
    const QString Name = QFileInfo(Datei).fileName();
    const int Punkt = Name.lastIndexOf(QLatin1Char('.'));
    return Punkt < 0 ? QString() : Name.mid(Punkt + 1).toUpper();
}

int FlyerDokumentArt(const QString& Datei)
{
    // Needs a path that can be found on disk; a missing file or a folder is faKeine whatever its
    // ending.
    if (!QFileInfo(Datei).isFile())
        return faKeine;
    const QString E = FlyerEndung(Datei);
    if (E == QLatin1String("JPG"))
        return faBild;
    if (E == QLatin1String("DOC"))
        return faText;
    if (E == QLatin1String("XLS"))
        return faTabelle;
    if (E == QLatin1String("HTM"))
        return faHtml;
    if (E == QLatin1String("PDF"))
        return faPdf;
    return faKeine;
}

bool FlyerDokumentGelistet(const QString& Datei)
{
    static const QStringList Liste{S("JPG"), S("DOC"), S("XLS"), S("HTM"), S("HTML"), S("RPT"), S("PDF")};
    return Liste.contains(FlyerEndung(Datei));
}

// Goes by the ending alone. True means the file is taken over byte for byte; everything else, JPG
// included, goes through the picture conversion in FlyerDateienHinzufuegen.
bool FlyerDokumentKopieren(const QString& Datei)
{
    static const QStringList Liste{S("RPT"), S("DOC"), S("XLS"), S("HTM"), S("HTML"), S("PDF")};
    return Liste.contains(FlyerEndung(Datei));
}

QStringList FlyerOrdnerListe(const QString& DokumentePfad)
{
    // An empty path must stop here, because QDir would take it for the current directory.
    if (DokumentePfad.trimmed().isEmpty())
        return {};
    QStringList Liste;
    QDir D(DokumentePfad);
    for (const QFileInfo& I : D.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The skipped name is that of the folder EigeneFlyerOrdner builds. Links are left out too,
        // matching FlyerOrdnerLoeschen, which refuses them.
        if (I.isSymLink() || I.fileName().compare(S("FLYER"), Qt::CaseInsensitive) == 0)
            continue;
        Liste << I.fileName();
    }
    std::sort(Liste.begin(), Liste.end(), VorNachName);
    return Liste;
}

QStringList FlyerDateiListe(const QString& Ordner)
{
    if (Ordner.trimmed().isEmpty())
        return {};
    QStringList Liste;
    for (const QFileInfo& I : QDir(Ordner).entryInfoList(QDir::Files))
        if (FlyerDokumentGelistet(I.fileName()))
            Liste << I.fileName();
    std::sort(Liste.begin(), Liste.end(), VorNachName);
    return Liste;
}

QString WerbetextAufbereiten(const QString& Text)
{
    QString T = Text;
    // Runs backwards so that removals do not move characters still to be visited, and so that the
    // line feed of a CR LF pair is gone before its carriage return is looked at. "Blut\r\nTest"
    // becomes "Blut Test", and a blank line between two words also leaves just one space.
    for (int I = T.size() - 1; I >= 0; --I) {
        if (T[I] == QLatin1Char('\n')) {
            T.remove(I, 1);
        } else if (T[I] == QLatin1Char('\r')) {
            const bool Zwischen = I > 0 && I + 1 < T.size() && T[I - 1] != QLatin1Char(' ') &&
                                  T[I + 1] != QLatin1Char(' ');
            if (Zwischen)
                T[I] = QLatin1Char(' ');
            else
                T.remove(I, 1);
        }
    }
    // Cut after the line breaks are joined, so the 250 characters count the cleaned text;
    // FlyerFormeln quotes it only afterwards.
    return T.left(250);
}

QString FlyerNamePruefen(const QString& Name)
{
    // The trimmed form serves only the tests for empty, "." and ".."; " .. " is therefore refused
    // as well. Separators and control characters are looked for in the name as given, which is
    // also the form used for the folder.
    const QString N = Name.trimmed();
    bool Steuerzeichen = false;
    for (const QChar C : Name)
        Steuerzeichen = Steuerzeichen || C.category() == QChar::Other_Control;
    if (N.isEmpty() || N == QLatin1String(".") || N == QLatin1String("..") || Name.contains(QLatin1Char('/')) ||
        Name.contains(QLatin1Char('\\')) || Steuerzeichen)
        return S("Der Name \"") + Name + S("\" ist nicht zulässig: er darf weder leer, \".\" oder \"..\" sein "
                                          "noch Pfadtrenner oder Steuerzeichen enthalten.");
    return QString();
}

QString FlyerOrdnerPfad(const QString& DokumentePfad, const QString& Name)
{
    return JoinPath(DokumentePfad, Name) + QLatin1Char('/');
}

QString FlyerOrdnerAnlegen(const QString& DokumentePfad, const QString& Name)
{
    // The name is checked before it becomes part of a path, so the new folder can only lie
    // directly in the base folder.
    if (const QString Fehler = FlyerNamePruefen(Name); !Fehler.isEmpty())
        return Fehler;
    const QString Basis = DokumentePfad.trimmed().isEmpty() ? QString() : EchterOrdner(DokumentePfad);
    if (Basis.isEmpty())
        return S("Der Dokumentenordner \"") + DokumentePfad + S("\" ist nicht vorhanden.");
    const QString Ziel = JoinPath(Basis, Name);
    const QFileInfo I(Ziel);
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked for separately.
    if (I.exists() || I.isSymLink())
        return S("Ordner ist bereits vorhanden !");
    if (!QDir(Basis).mkdir(Name))
        return S("Der Ordner \"") + Name + S("\" konnte nicht angelegt werden.");
    return QString();
}

QString FlyerOrdnerLoeschen(const QString& DokumentePfad, const QString& Ordner)
{
    const QString Basis = DokumentePfad.trimmed().isEmpty() ? QString() : EchterOrdner(DokumentePfad);
    // Without its trailing separator the path names the link itself; with one, the link test could
    // look at the target instead.
    const QString Weg = OhneTrenner(Ordner);
    const QString Echt = Ordner.trimmed().isEmpty() ? QString() : EchterOrdner(Weg);
    // Both paths are real ones here, so ".." and links on the way are already resolved. The added
    // slash matters: with the base "/daten/dok", "/daten/dok/alt" passes, while "/daten/dok2" and
    // the base itself are refused.
    if (Basis.isEmpty() || Echt.isEmpty() || QFileInfo(Weg).isSymLink() ||
        !Echt.startsWith(Basis + QLatin1Char('/')) || Echt.size() <= Basis.size() + 1)
        return S("Der Ordner \"") + Ordner + S("\" liegt nicht im Dokumentenordner und wird nicht gelöscht.");
    // If the first pass fails but the folder is gone, that counts as deleted. If it is still
    // there, a second pass gets one more try before the error is reported.
    if (!OrdnerEntfernen(Echt) && QFileInfo::exists(Echt) && !OrdnerEntfernen(Echt))
        return S("Der Ordner \"") + Ordner + S("\" konnte nicht vollständig gelöscht werden.");
    return QString();
}

QString EigeneFlyerOrdner(const QString& DatenPfad)
{
    return JoinPath(DatenPfad, S("Dokumente"), S("Flyer")) + QLatin1Char('/');
}

QStringList EigeneFlyerListe(const QString& Ordner)
{
    QStringList Liste;
    for (const QFileInfo& I : QDir(Ordner).entryInfoList(QDir::Files))
        if (FlyerEndung(I.fileName()) == QLatin1String("RPT"))
            Liste << I.fileName();
    std::sort(Liste.begin(), Liste.end(), VorNachName);
    return Liste;
}

QString EigeneFlyerDatei(const QString& Ordner, const QString& Name)
{
    return JoinPath(Ordner, Name + S(".rpt"));
}

// Gives a flat list of name and value in turn, so entries must be added in pairs. Texts become
// quoted formula strings, while the switches stay bare True or False.
QStringList FlyerFormeln(const QString& Ueberschrift, const QString& Werbetext, bool LbLogo, bool ZaLogo,
                         bool Langform)
{
    auto Wahr = [](bool B) { return B ? S("True") : S("False"); };
    const QString Q = S("\"");
    return {S("Arbeitsart"), Q + QuoteFormulaString(Ueberschrift) + Q,
            S("Werbetext"),  Q + QuoteFormulaString(WerbetextAufbereiten(Werbetext)) + Q,
            S("LbLogo"),     Wahr(LbLogo),
            S("ZaLogo"),     Wahr(ZaLogo),
            S("Langform"),   Wahr(Langform)};
}

QString FlyerSelektion(int Buchung)
{
    return S("{buchung.Buchungs-Nr} = ") + QString::number(Buchung);
}

QRect FlyerBildRechteck(const QSize& Seite, const QSize& Bild)
{
    // An empty picture gives an empty rectangle and avoids a division by zero below.
    if (Bild.width() <= 0 || Bild.height() <= 0)
        return {};
    int Breite = Seite.width();
    // Full page width is tried first, in 64 bits against overflow. On a page of 2000 x 3000, a
    // picture of 1000 x 800 becomes 2000 x 1600. One of 1000 x 2000 would be 4000 high, so it is
    // cut back to 1500 x 3000 and starts at 250 from the left.
    int Hoehe = int(qint64(Breite) * Bild.height() / Bild.width());
    int Links = 0;
    if (Hoehe > Seite.height()) {
        Hoehe = Seite.height();
        Breite = qRound(double(Seite.height()) * Bild.width() / Bild.height());
        Links = (Seite.width() - Breite) / 2;
    }
    return {Links, 0, Breite, Hoehe};
}

QStringList OfficeDruckAufruf(const QString& Vorgabe, const QString& Datei)
{
    // The command is split before the file is appended, so a path with spaces stays a single
    // argument.
    QStringList Teile = QProcess::splitCommand(Vorgabe.trimmed().isEmpty() ? S(OfficeDruckVorgabe) : Vorgabe);
    Teile << Datei;
    return Teile;
}

QStringList FlyerDateienHinzufuegen(const QStringList& Dateien, const QString& Ordner, QStringList* Vorhanden)
{
    QStringList Geschrieben;
    QStringList Sortiert = Dateien;
    // Sorting settles who wins when two sources lead to one target: of "a.bmp" and "a.png" from
    // the same folder, the first becomes "a.JPG" and the second is reported in Vorhanden.
    Sortiert.sort();
    for (const QString& Datei : Sortiert) {
        const QFileInfo Quelle(Datei);
        const QString Name = Quelle.fileName();
        // Only the last ending is replaced: "foto.klein.png" becomes "foto.klein.JPG".
        const int Punkt = Name.lastIndexOf(QLatin1Char('.'));
        const bool Kopieren = FlyerDokumentKopieren(Datei);
        // A JPEG picture keeps its name as the user gave it ("bildflyer.jpg");
        // any other picture becomes one under its name with ".JPG".
        const bool Jpeg = FlyerEndung(Datei) == QLatin1String("JPG");
        const QString Ziel =
            JoinPath(Ordner, Kopieren || Jpeg ? Name : (Punkt < 0 ? Name : Name.left(Punkt)) + S(".JPG"));
        // A stored flyer is never replaced, a picture converted under its
        // name no more than a document copied.
        if (FileExistsNoCase(Ziel)) {
            if (Vorhanden)
                *Vorhanden << QFileInfo(Ziel).fileName();
            continue;
        }
        if (Kopieren) {
            // A failed copy is not an error here; the file is simply absent from the returned
            // list, and from Vorhanden too.
            if (QFile::copy(Datei, Ziel))
                Geschrieben << Ziel;
        } else {
            CopyIntoLeadWithCompr(Datei, Ziel, 24, 63);
            // Success is read from the target's existence, which works because a target already
            // there was skipped above.
            if (QFileInfo::exists(Ziel))
                Geschrieben << Ziel;
        }
    }
    return Geschrieben;
}
