// LoadSettings, step by step in the order the settings have always been read:
// later steps rely on values of earlier ones (the documents folder on the data
// folder, the copy margins on the first print's).
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"
#include "core/SupportPassword.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/Names.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"
#include "platform/os/TRegistry.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace {

// What a load read, as far as a later load could read it otherwise: each
// source file's path with its size and date (a file that is not there counts
// as such), and the installed printers the class printers are resolved by.
struct TSettingSources {
    QStringList Files;
    QStringList Printers;
    bool operator==(const TSettingSources&) const = default;
};

TSettingSources CurrentSources(const TSettings& S)
{
    TSettingSources Q;
    for (const QString& Path : {IniFileName(0), IniFileName(1), IniFileName(2), KalvorIniFileName(),
                                JoinPath(S.ProgramPath, QStringLiteral("PatLang.ini")),
                                TRegistry::FileOf(HKEY_LOCAL_MACHINE)}) {
        QString Found;
        if (!FindFileNoCase(Path, Found)) {
            Q.Files << Path;
            continue;
        }
        const QFileInfo Info(Found);
        Q.Files << Found + QLatin1Char('|') + QString::number(Info.size()) + QLatin1Char('|')
                       + QString::number(Info.lastModified().toMSecsSinceEpoch());
    }
    Q.Printers = PrinterNames();
    return Q;
}

std::optional<TSettingSources>& LastSources()
{
    static std::optional<TSettingSources> Sources;
    return Sources;
}

int ReadDatenaustausch()
{
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!Reg.OpenKeyReadOnly(PlenockKey))
            return 0;
        return Reg.ReadInteger(QStringLiteral("Datenaustausch"));
    } catch (const Exception&) {
        return 0;
    }
}

// Qt's own arrow and forbidden cursors are the program's cursors, so the
// cursor resources need no loading here.
void ReadIdentity(TSettings& S)
{
    S.ProgramPath = WithoutTrailingSeparator(ProgramDir());
    QDir::setCurrent(S.ProgramPath);
    S.HelpFile = JoinPath(S.ProgramPath, QStringLiteral("QUORBEL.HLP"));
    S.Datenaustausch = ReadDatenaustausch();
    S.WindowsUserName = GetWindowsUserName();
    S.ComputerName = GetComputerName();
}

// Older versions stored a maximised window with the size of the screen it
// was maximised on; the stored placement is dropped once.
void ReadPlacement(TIniFile& User, TSettings& S, const TSettings& D)
{
    ReadKeys(User, S, D, PlacementKeys);
    if (S.AppWinState != 0)
        S.AppWinState = 2;
    if (S.AppWinState == 2 && User.ReadBool(Vorgaben, QStringLiteral("AppCorrect"), true)) {
        S.AppLeft = S.AppTop = S.AppHeight = S.AppWidth = 0;
        WriteKeys(User, S, PlacementKeys.first(4));
        User.WriteBool(Vorgaben, QStringLiteral("AppCorrect"), false);
    }
}

void ReadStationStart(TSettingFiles& F, TSettings& S, const TSettings& D)
{
    ReadKeys(*F.User, S, D, UserStartKeys);
    const QString Zusatz = QStringLiteral("ZusatzModuleLaden");
    if (F.User->ReadBool(Vorgaben, Zusatz, false))
        F.User->WriteBool(Vorgaben, Zusatz, false);
    ReadKeys(*F.User, S, D, PlanSendKeys);
    ReadKeys(*F.User, S, D, HideKeys);
    S.ArbeitsartZwingend = F.User->ReadBool(Vorgaben, QStringLiteral("ArbeitsartZwingend"), D.ArbeitsartZwingend);
    S.PraxisName = F.Site->ReadString(Vorgaben, QStringLiteral("PraxisName"), D.PraxisName);
    ReadPlacement(*F.User, S, D);
}

// The statistics keys moved out of the site ini: a value still there is taken
// over once, unless the run already has one, and the key goes.
void TakeOverStatistics(TIniFile& Site, TSettings& S)
{
    const struct {
        const char* Ident;
        int TSettings::*Member;
        int Default;
    } Keys[] = {
        {"StatistikMonat", &TSettings::StatistikMonat, 0},
        {"StatistikJahr", &TSettings::StatistikJahr, 0},
        {"StatistikGesamtJahre", &TSettings::StatistikGesamtJahre, 3},
        {"JahresAbschluss", &TSettings::JahresAbschluss, 12},
    };
    for (const auto& K : Keys) {
        const QString Ident = QString::fromLatin1(K.Ident);
        if (S.*K.Member <= 0)
            S.*K.Member = Site.ReadInteger(Vorgaben, Ident, K.Default);
        Site.DeleteKey(Vorgaben, Ident);
    }
}

void ReadListNames(const TIniFile& Site, TSettings& S, const TSettings& D)
{
    const QString Section = QStringLiteral("ArtikelListen");
    for (int n = 0; n < int(S.ListenNamen.size()); ++n)
        S.ListenNamen[n] = Site.ReadString(Section, QStringLiteral("Liste%1").arg(n), D.ListenNamen[n]);
    for (int n = 0; n < int(S.PraxisListenNamen.size()); ++n)
        S.PraxisListenNamen[n] =
            Site.ReadString(Section, QStringLiteral("PraxisListe%1").arg(n), D.PraxisListenNamen[n]);
}

void ReadProgramsAndLists(TSettingFiles& F, TSettings& S, const TSettings& D)
{
    ReadKeys(*F.Site, S, D, SiteSwitchKeys);
    ReadKeys(*F.User, S, D, ProgramKeys);
    for (int i = 0; i < 5; ++i) {
        S.ExtProgramm[i] = F.User->ReadString(Vorgaben, QStringLiteral("ExtProgramm%1").arg(i + 1), QString());
        S.ExtName[i] = F.User->ReadString(Vorgaben, QStringLiteral("ExtName%1").arg(i + 1), QString());
    }
    ReadListNames(*F.Site, S, D);
}

// A PDF printer installed after the printers were chosen took a place in the
// list and moved every printer behind it one on. Corrected once per station
// for the positions stored without a name: SaveSettings then marks the
// station as checked.
void CorrectForPdfPrinter(const TIniFile& User, TSettings& S, const TNamedPrinters& Named)
{
    S.PdfDruckerChecked = User.ReadBool(Vorgaben, QStringLiteral("PdfDruckerChecked"), false);
    const int Pdf = FindPdfPrinter();
    if (Pdf < 0 || S.PdfDruckerChecked)
        return;
    for (int n = 0; n < DocumentClassCount; ++n) {
        if (!Named.Drucker[n] && S.Drucker[n] >= Pdf + 1)
            ++S.Drucker[n];
        if (!Named.KopieDrucker[n] && S.KopieDrucker[n] >= Pdf + 1)
            ++S.KopieDrucker[n];
    }
}

void ReadStationPaths(TSettingFiles& F, TSettings& S, const TSettings& D)
{
    S.GZSFarbe = F.User->ReadInteger(Vorgaben, QStringLiteral("GZSFarbe"), D.GZSFarbe);
    S.PrOhneZK = F.User->ReadBool(Vorgaben, QStringLiteral("PrOhneZK"), D.PrOhneZK);
    ReadKeys(*F.User, S, D, ImportPathKeys);
    S.ExportPfad = F.User->ReadString(Vorgaben, QStringLiteral("ExportPfad"), D.ExportPfad);
    S.PostEinPfad = F.User->ReadString(QStringLiteral("EMail"), QStringLiteral("PostEinPfad"), D.PostEinPfad);
    S.PostAusPfad = F.User->ReadString(QStringLiteral("EMail"), QStringLiteral("PostAusPfad"), D.PostAusPfad);
    for (const QString& Folder : {S.ExportPfad, S.PostEinPfad, S.PostAusPfad})
        ForceFolder(Folder);
}

void ReadOrderFolder(TSettings& S, const TSettings& D)
{
    TIniFile Kalvor(KalvorIniFileName());
    const QString Stored = Kalvor.ReadString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), D.AuftragPfad);
    ForceFolder(Stored);
    S.AuftragPfad = WithoutTrailingSeparator(Stored);
    Kalvor.WriteString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), S.AuftragPfad);
}

void ReadMailAccount(const TIniFile& User, TSettings& S, const TSettings& D)
{
    ReadKeys(User, S, D, MailKeys);
    S.DebugLog = User.ReadBool(QStringLiteral("EMail"), QStringLiteral("DebugLog"), false);
    if (S.BelegVersandArt == 8)
        S.BelegVersandArt = 2;
    else if (S.BelegVersandArt > 2)
        S.BelegVersandArt = 1;
    ApplyMailClientSetup(S);
}

void ReadDataFolders(TSettingFiles& F, TSettings& S, const TSettings& D)
{
    S.DatenPfad = F.Site->ReadString(Vorgaben, QStringLiteral("DatenPfad"), D.DatenPfad);
    S.VideoPfad = F.Site->ReadString(QStringLiteral("Videos"), QStringLiteral("Pfad"), D.VideoPfad);
    ReadKeys(*F.Site, S, D, SiblingKeys);
    S.DokumentePfad = F.User->ReadString(QStringLiteral("Dokumente"), QStringLiteral("BasisPfad"),
                                         SettingDefaults(S).DokumentePfad);
    ForceFolder(S.DokumentePfad);
    if (S.DocumentFolder.isEmpty())
        S.DocumentFolder = S.DokumentePfad;
    ForceFolder(JoinPath(S.DatenPfad, QStringLiteral("Auslager")));
    ForceFolder(JoinPath(S.DatenPfad, QStringLiteral("Photos")));
}

// DPOFF and SHRP mark sites that already chose their print flags; older sites
// print everything themselves, and a new one has all three on until then.
// Returns true when the flags were worked out rather than read: the keys the
// next save writes then hold this station's decision.
bool ReadOutsidePrintFlags(const TIniFile& Site, TSettings& S)
{
    if (!Site.ReadBool(Vorgaben, QStringLiteral("DPOFF"), false)) {
        S.HDBE = S.HDST = S.HDSA = false;
        return true;
    }
    if (!Site.ReadBool(Vorgaben, QStringLiteral("SHRP"), false)) {
        S.HDBE = S.HDST = S.HDSA = true;
        return true;
    }
    S.HDBE = Site.ReadBool(Vorgaben, QStringLiteral("HDBE"), true);
    S.HDST = Site.ReadBool(Vorgaben, QStringLiteral("HDST"), true);
    S.HDSA = Site.ReadBool(Vorgaben, QStringLiteral("HDSA"), true);
    return false;
}

// The site keys this load worked out instead of reading them.
QStringList& DerivedSiteKeys()
{
    static QStringList Keys;
    return Keys;
}

void ReadSiteFlags(TSettingFiles& F, TSettings& S, const TSettings& D)
{
    TIniFile& Site = *F.Site;
    ReadKeys(Site, S, D, PrintFlagKeys);
    if (ReadOutsidePrintFlags(Site, S))
        DerivedSiteKeys() << QStringLiteral("HDBE") << QStringLiteral("HDST") << QStringLiteral("HDSA")
                          << QStringLiteral("SHRP") << QStringLiteral("DPOFF") << QStringLiteral("FHDBE")
                          << QStringLiteral("FHDST") << QStringLiteral("FHDSA") << QStringLiteral("FSHRP");
    S.BSSO = Site.ReadBool(Vorgaben, QStringLiteral("BSSO"), D.BSSO);
    Site.WriteString(Vorgaben, QStringLiteral("DatenPfad"), S.DatenPfad);
    ReadKeys(Site, S, D, SiteFlagKeys);
    S.Schweiz = Site.ReadBool(Vorgaben, QStringLiteral("Schweiz"), D.Schweiz);
    S.DBINFO = Site.ReadBool(Vorgaben, QStringLiteral("DBINFO"), D.DBINFO);
    S.RegFirma = Site.ReadString(Vorgaben, QStringLiteral("RegFirma"), D.RegFirma).trimmed();
    S.RegName = Site.ReadString(Vorgaben, QStringLiteral("RegName"), D.RegName).trimmed();
    S.KatalogPasswort1 = Site.ReadString(Vorgaben, QStringLiteral("KatalogPasswort1"), D.KatalogPasswort1);
    S.KatalogPasswort2 = Site.ReadString(Vorgaben, QStringLiteral("KatalogPasswort2"), D.KatalogPasswort2);
    S.SupportSchluessel = SupportKeyOf(Site);
    S.RegisterAutostart = false;
    S.DsWinPfad = Site.ReadString(Vorgaben, QStringLiteral("DSWIN_PATH"), D.DsWinPfad);
    S.CDPfad = F.User->ReadString(Vorgaben, QStringLiteral("CDPfad"), D.CDPfad);
}

// The folder part of a stored file name, up to and with its last separator.
QString FolderOf(const QString& Stored)
{
    const qsizetype Sep = std::max(Stored.lastIndexOf(QLatin1Char('\\')), Stored.lastIndexOf(QLatin1Char('/')));
    return Stored.left(Sep + 1);
}

bool FolderExists(const QString& Stored)
{
    QString Found;
    return !Stored.isEmpty() && FindFileNoCase(NativePath(Stored), Found) && QFileInfo(Found).isDir();
}

void CheckLabCommunicationFolder(TSettings& S, const TSettings& D)
{
    TIniFile Kalvor(KalvorIniFileName());
    const QString Section = QStringLiteral("TESSALY"), Ident = QStringLiteral("PFADORVANTAREAD");
    QString Value = Kalvor.ReadString(Section, Ident, D.PfadOrvantaRead);
    const QString Folder = FolderOf(Value);
    if (!FolderExists(Folder)) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Das Verzeichnis zum Senden der Daten existiert nicht :\r") + Folder +
                    QStringLiteral("\rIch werde den Pfad auf folgendes Verzeichnis setzen :\r") + D.PfadOrvantaRead);
        Value = D.PfadOrvantaRead;
    }
    S.PfadOrvantaRead = Value;
    Kalvor.WriteString(Section, Ident, Value);
}

void ReadLanguages(TSettings& S)
{
    QString Path;
    if (!FindFileNoCase(JoinPath(S.ProgramPath, QStringLiteral("PatLang.ini")), Path))
        return;
    const TIniFile Lang(Path);
    const QString Sprachen = QStringLiteral("Sprachen");
    if (S.PatientLanguage < 0)
        S.PatientLanguage = Lang.ReadInteger(Sprachen, QStringLiteral("Vorgabe"), 0);
    QStringList Languages;
    for (int i = 0; i <= 10; ++i) {
        const QString Name = Lang.ReadString(Sprachen, QStringLiteral("L%1").arg(i), QString());
        if (!Name.isEmpty())
            Languages << Name + QLatin1Char('=') +
                             Lang.ReadString(QStringLiteral("Charset"), QStringLiteral("CS%1").arg(i),
                                             QStringLiteral("0"));
    }
    S.PatientLanguages = Languages;
}

}  // namespace

void LoadSettings()
{
    DerivedSiteKeys().clear();
    TSettings& S = Settings;
    ReadIdentity(S);
    const TSettings D = SettingDefaults(S);
    TSettingFiles F;
    ReadStationStart(F, S, D);
    ReadKeys(*F.User, S, D, CalcKeys);
    TakeOverStatistics(*F.Site, S);
    ReadProgramsAndLists(F, S, D);
    ReadClassSettings(F, S, D);
    CorrectForPdfPrinter(*F.User, S, ReadPrinterNames(*F.User, S));
    ReadStationPaths(F, S, D);
    ReadOrderFolder(S, D);
    ReadMailAccount(*F.User, S, D);
    ReadKeys(*F.User, S, D, ViewKeys);
    ReadDataFolders(F, S, D);
    ReadSiteFlags(F, S, D);
    CheckLabCommunicationFolder(S, D);
    F.Commit();
    S.SiteIniAge = SiteIniDate();
    ReadLanguages(S);
    RememberSiteIniImage(std::exchange(DerivedSiteKeys(), {}));
    LastSources() = CurrentSources(S);
}

void LoadSettingsIfChanged()
{
    if (!LastSources() || *LastSources() != CurrentSources(Settings))
        LoadSettings();
}
