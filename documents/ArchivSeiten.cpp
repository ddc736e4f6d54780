/*
 * Renders a report run into numbered page pictures and exchanges them for the pages of the same
 * stem in an archive folder. ArchivSeitenSchreiben drives the path: registry values first, then
 * rendering into a temporary folder, then EmfDateienVerschieben, and last QuensilSeitenLoeschen
 * for pages the new run no longer has. The clean-up takes no folder or stem as arguments but reads
 * the pair that QuensilWerteSetzen stored, so the values must be set before it runs. A failure on
 * the way ends the job before the clean-up.
 */
#include "documents/ArchivSeiten.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TWinRegistry.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/TBitmap.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/ReportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QChar CR(13);
const QString RegistrySchluessel = QStringLiteral("SOFTWARE\\KALVOR\\Quensil");
const QString Unterschluessel = QStringLiteral("EMF");

// suffix() is the text after the last dot, so "a1.emf" counts as a page while the part file
// ".A1.EMF.teil" of SeiteKopieren does not.
bool IstSeite(const QFileInfo& Datei)
{
    return Datei.isFile() && Datei.suffix().compare(QLatin1String("EMF"), Qt::CaseInsensitive) == 0;
}

// Every file of the folder whose name equals Name without regard to case.
QStringList GleichNamige(const QDir& Ordner, const QString& Name)
{
    QStringList L;
    // Hidden files are listed too, since a hidden page of the same name must be replaced as well.
    // On a file system that tells case apart, "A1.EMF" and "a1.emf" can both be found.
    for (const QString& Eintrag : Ordner.entryList(QDir::Files | QDir::Hidden))
        if (Eintrag.compare(Name, Qt::CaseInsensitive) == 0)
            L << Ordner.filePath(Eintrag);
    return L;
}

// Copies Quelle into Ordner under Name: first beside the target under a name
// of its own, then renamed over it, so a failed copy leaves the old page whole.
bool SeiteKopieren(const QString& Quelle, const QDir& Ordner, const QString& Name)
{
    const QString Teil = Ordner.filePath(QLatin1Char('.') + Name + QStringLiteral(".teil"));
    // QFile::copy refuses an existing target, so a part file left by an interrupted run would
    // block this page.
    QFile::remove(Teil);
    if (!QFile::copy(Quelle, Teil)) {
        QFile::remove(Teil);
        return false;
    }
    if (QFileInfo(Teil).size() != QFileInfo(Quelle).size()) {
        QFile::remove(Teil);
        return false;
    }
    // QFile::rename does not overwrite, so the old page has to go first, in whatever case it is
    // spelled.
    for (const QString& Alt : GleichNamige(Ordner, Name))
        if (!QFile::remove(Alt)) {
            QFile::remove(Teil);
            return false;
        }
    if (!QFile::rename(Teil, Ordner.filePath(Name))) {
        QFile::remove(Teil);
        return false;
    }
    return true;
}

// The pairs of a formula list as the engine takes them.
std::map<QString, QString> FormelPaare(const QStringList& Formeln)
{
    // A name without a text at the end is dropped and a repeated name keeps its last text: "A",
    // "1", "B" gives the one pair A = "1".
    std::map<QString, QString> M;
    for (int i = 0; i + 1 < Formeln.size(); i += 2)
        M[Formeln[i]] = Formeln[i + 1];
    return M;
}

// ResolveCustomReport works on the by-value parameter, so the job's own report name stays as it
// was. A path that is not absolute afterwards is taken relative to the program folder.
QString BerichtPfad(QString Bericht)
{
    ResolveCustomReport(Bericht);
    if (QFileInfo(NativePath(Bericht)).isAbsolute())
        return Bericht;
    return JoinPath(Settings.ProgramPath, Bericht);
}

}  // namespace

bool ArchivSeitenEingeschaltet()
{
    return TIniFile(IniFileName(0)).ReadInteger(QStringLiteral("Vorgaben"), QStringLiteral("DSWIN_ARCHIV"), 0) == 1;
}

void QuensilWerteSetzen(const QString& DestDir, const QString& DestFileName)
{
    TWinRegistry R(HKEY_LOCAL_MACHINE, RegistrySchluessel);
    R.WriteKeyString(Unterschluessel, QStringLiteral("DestDir"), DestDir);
    R.WriteKeyString(Unterschluessel, QStringLiteral("DestFileName"), DestFileName);
}

QString QuensilZielordner()
{
    TWinRegistry R(HKEY_LOCAL_MACHINE, RegistrySchluessel);
    return R.ReadKeyString(Unterschluessel, QStringLiteral("DestDir"), QString());
}

QString QuensilDateistamm()
{
    TWinRegistry R(HKEY_LOCAL_MACHINE, RegistrySchluessel);
    return R.ReadKeyString(Unterschluessel, QStringLiteral("DestFileName"), QString());
}

void QuensilSeitenLoeschen(const QStringList& Behalten)
{
    const QString Ordner = QuensilZielordner();
    const QString Stamm = QuensilDateistamm();
    // With an empty stem the loop below would go for files named "1.EMF" to "9.EMF".
    if (Ordner.isEmpty() || Stamm.isEmpty())
        return;
    const QDir Dir(NativePath(Ordner));
    if (!Dir.exists())
        return;
    for (int n = 1; n <= 9; ++n) {
        const QString Name = Stamm + QString::number(n) + QStringLiteral(".EMF");
        // The stem "Ab" with page 3 is compared as "AB3.EMF", so an entry of Behalten in mixed
        // case would not protect its page.
        if (Behalten.contains(Name.toUpper()))
            continue;
        for (const QString& Datei : GleichNamige(Dir, Name))
            QFile::remove(Datei);
    }
}

TSeitenVerschiebung EmfDateienVerschieben(const QString& Quelle, const QString& Ziel)
{
    TSeitenVerschiebung E;
    const QDir Von(NativePath(Quelle));
    QStringList Seiten;
    // The names are collected before the first move, so deleting sources does not disturb the
    // listing.
    for (const QFileInfo& Datei : Von.entryInfoList(QDir::Files, QDir::Name))
        if (IstSeite(Datei))
            Seiten << Datei.fileName();
    if (Seiten.isEmpty())
        return E;
    const QString ZielPfad = NativePath(Ziel);
    if (!QDir().mkpath(ZielPfad)) {
        E.NichtVerschoben = Seiten;
        return E;
    }
    const QDir Nach(ZielPfad);
    for (const QString& Name : Seiten) {
        if (SeiteKopieren(Von.filePath(Name), Nach, Name)) {
            QFile::remove(Von.filePath(Name));
            E.Verschoben << Name;
        } else {
            E.NichtVerschoben << Name;
        }
    }
    return E;
}

QString ArchivOrdner(const QString& DsWinPfad, const QString& AufNummer, QString* Fehler)
{
    // Separators, a colon, ".." and control characters are refused because the number becomes one
    // folder name below "Kalvor": "4711" is accepted, "47/11" is not. Blanks around the number are
    // cut off first.
    const QString Nummer = AufNummer.trimmed();
    QString Grund;
    if (DsWinPfad.trimmed().isEmpty())
        Grund = QStringLiteral("Der Pfad von DS-WIN ist nicht eingestellt.");
    else if (Nummer.isEmpty())
        Grund = QStringLiteral("Der Beleg hat keine Auftragsnummer.");
    else if (Nummer.contains(QLatin1Char('/')) || Nummer.contains(QLatin1Char('\\')) ||
             Nummer.contains(QLatin1Char(':')) || Nummer.contains(QLatin1String("..")) ||
             std::any_of(Nummer.begin(), Nummer.end(), [](QChar C) { return C.unicode() < 32; }))
        Grund = QStringLiteral("Die Auftragsnummer \"") + Nummer +
                QStringLiteral("\" kann nicht als Ordnername im Archiv verwendet werden.");
    if (!Grund.isEmpty()) {
        if (Fehler)
            *Fehler = Grund;
        return QString();
    }
    return JoinPath(DsWinPfad, QStringLiteral("Kalvor"), Nummer);
}

bool ArchivSeitenSchreiben(const TArchivAuftrag& Auftrag, const QString& Ordner, const QString& Stamm)
{
    const QString Titel = QStringLiteral("Die Seiten für das Dokumentenarchiv konnten nicht geschrieben werden.");
    QuensilWerteSetzen(Ordner, Stamm);
    // The folder deletes itself with its contents when the function is left, by whichever return.
    QTemporaryDir Seitenordner(JoinPath(GetTempDirectory(), QStringLiteral("Archivseiten-XXXXXX")));
    if (!Seitenordner.isValid()) {
        MessageDlg(Titel, mtError, mbOK);
        return false;
    }
    try {
        TReportRunOptions O;
        O.DataFilesLocation = Settings.DatenPfad;
        O.Selection = Auftrag.Selektion;
        O.Formulas = FormelPaare(Auftrag.Formeln);
        const TReportRunResult R = RunReport(ReadReportFile(BerichtPfad(Auftrag.Bericht)), O);
        for (int i = 0; i < R.Pages.PageCount(); ++i) {
            const TBitmap Bild(ReportPageImage(R.Pages, i, ArchivSeitenDpi), pf24bit);
            QFile Datei(QDir(Seitenordner.path()).filePath(Stamm + QString::number(i + 1) + QStringLiteral(".EMF")));
            const QByteArray Bytes = EncodeEmf(Bild);
            // flush() brings a full disk to light here, while the error can still be reported, and
            // not on closing.
            if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Bytes) != Bytes.size() || !Datei.flush())
                throw Exception(Datei.fileName() + QStringLiteral(": ") + Datei.errorString());
        }
    } catch (const std::exception& Fehler) {
        MessageDlg(Titel + CR + QString::fromUtf8(Fehler.what()), mtError, mbOK);
        return false;
    }
    const TSeitenVerschiebung V = EmfDateienVerschieben(Seitenordner.path(), Ordner);
    if (!V.Erfolgreich()) {
        MessageDlg(Titel + CR + QStringLiteral("Nicht übertragen nach ") + Ordner + QStringLiteral(": ") +
                       V.NichtVerschoben.join(QStringLiteral(", ")),
                   mtError, mbOK);
        return false;
    }
    // If stem "A" had five pages and the new run has three, A1 to A3 are kept and A4 and A5 are
    // deleted.
    QStringList Neu;
    for (const QString& Name : V.Verschoben)
        Neu << Name.toUpper();
    QuensilSeitenLoeschen(Neu);
    return true;
}
