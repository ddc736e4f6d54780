/*
 * Ties ini keys to members of TSettings through tables, so that loading and saving walk the same
 * rows. ReadKeys and WriteKeys take one table and one ini file, and pick the ini call from the
 * member's type. Settings held per document class have a table of their own, whose rows also
 * choose between the user's and the printer ini. TSettingFiles opens the three ini files and holds
 * their writes back until Commit, so a load or save works on one such object and commits it last.
 * SettingDefaults supplies the values for keys a file does not have.
 */
#include "core/SettingsKeys.h"
#include "core/PrGlobal.h"

#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using S = TSettings;

// Rows are written from top to bottom, here and in the tables below, so moving a row changes the
// order in which a new file gets its keys. Each row names its own section, so one table may span
// several.
const TSettingKey UserStart[] = {
    {"Vorgaben", "VorgabeBelegart", &S::VorgabeBelegart},
    {"Vorgaben", "Twain16Bit", &S::Twain16Bit},
    {"Karte", "Kartenleser", &S::Kartenleser},
    {"Vorgaben", "BefundAufPlanungAnzeigen", &S::BefundAufPlanungAnzeigen},
};

const TSettingKey PlanSend[] = {
    {"Vorgaben", "PlanFunAest", &S::PlanFunAest},
    {"Vorgaben", "PlanFun", &S::PlanFun},
    {"Vorgaben", "PlanAest", &S::PlanAest},
    {"Vorgaben", "PlanWahlpos", &S::PlanWahlpos},
    {"Vorgaben", "PlanLabor", &S::PlanLabor},
    {"Vorgaben", "PlanPraxis", &S::PlanPraxis},
    {"Vorgaben", "SendKostenanfrage", &S::SendKostenanfrage},
    {"Vorgaben", "SendLaborAuftrag", &S::SendLaborAuftrag},
    {"Vorgaben", "SendLaborBeleg", &S::SendLaborBeleg},
    {"Vorgaben", "SendPraxisBeleg", &S::SendPraxisBeleg},
    {"Vorgaben", "SendPatInfo", &S::SendPatInfo},
    {"Vorgaben", "SendZahnkreuz", &S::SendZahnkreuz},
    {"Vorgaben", "SendAAEE", &S::SendAAEE},
};

const TSettingKey Hide[] = {
    {"Vorgaben", "GZSGruppeAusblend", &S::GZSGruppeAusblend},
    {"Vorgaben", "GZSJumboAusblend", &S::GZSJumboAusblend},
};

const TSettingKey Placement[] = {
    {"Vorgaben", "AppLeft", &S::AppLeft},
    {"Vorgaben", "AppTop", &S::AppTop},
    {"Vorgaben", "AppHeight", &S::AppHeight},
    {"Vorgaben", "AppWidth", &S::AppWidth},
    {"Vorgaben", "AppWinState", &S::AppWinState},
};

// Besides the calculator's position this table carries the plan and cost settings. Only the two
// position keys get their default from the running settings, see SettingDefaults.
const TSettingKey Calc[] = {
    {"Vorgaben", "ZyvCalcLeft", &S::ZyvCalcLeft},
    {"Vorgaben", "ZyvCalcTop", &S::ZyvCalcTop},
    {"Vorgaben", "PlanPrivat", &S::PlanPrivat},
    {"Vorgaben", "LaborKoTr", &S::LaborKoTr},
    {"Vorgaben", "LaborKoTrPrivat", &S::LaborKoTrPrivat},
    {"Vorgaben", "PraxisKoTr", &S::PraxisKoTr},
    {"Vorgaben", "PraxisKoTrPrivat", &S::PraxisKoTrPrivat},
};

const TSettingKey Programs[] = {
    {"Vorgaben", "ZEFLohnDatei", &S::ZEFLohnDatei},
    {"Vorgaben", "ZEFAbwDatei", &S::ZEFAbwDatei},
    {"Vorgaben", "DavIZIDatei", &S::DavIZIDatei},
    {"Vorgaben", "TextProgramm", &S::TextProgramm},
    {"Vorgaben", "Kassenbuch", &S::Kassenbuch},
    {"Vorgaben", "DATEV", &S::DATEV},
};

const TSettingKey ImportPaths[] = {
    {"Vorgaben", "DentnormPfad", &S::DentnormPfad},
    {"Vorgaben", "ZaDentnormPfad", &S::ZaDentnormPfad},
    {"Vorgaben", "BEB97Pfad", &S::BEB97Pfad},
    {"Vorgaben", "PLZ97Pfad", &S::PLZ97Pfad},
};

// The ini key and the member may differ in name, as EMail and EMailAdresse do; files already in
// use depend on the key. The trailing true marks a password, which goes through ScrambleText both
// ways and so is not stored as typed.
const TSettingKey Mail[] = {
    {"EMail", "EMail", &S::EMailAdresse},
    {"EMail", "Absender", &S::Absender},
    {"EMail", "SMTP", &S::SMTP},
    {"EMail", "POP3", &S::POP3},
    {"EMail", "KontoName", &S::KontoName},
    {"EMail", "UserPW", &S::UserPW, true},
    {"EMail", "AutoMail", &S::AutoMail},
    {"EMail", "Zeitintervall", &S::Zeitintervall},
    {"EMail", "Authentifizierung", &S::Authentifizierung},
    {"EMail", "SMTPKontoName", &S::SMTPKontoName},
    {"EMail", "SMTPUserPW", &S::SMTPUserPW, true},
    {"EMail", "SMTPFromPOP3", &S::SMTPFromPOP3},
    {"EMail", "BelegVersandArt", &S::BelegVersandArt},
    {"EMail", "DFUE", &S::DFUE},
    {"EMail", "VerbTrennen", &S::VerbTrennen},
    {"EMail", "LocalClient", &S::LocalClient},
    {"EMail", "LocalKontoName", &S::LocalKontoName},
    {"EMail", "LocalKontoPW", &S::LocalKontoPW, true},
    {"EMail", "LocalLogon", &S::LocalLogon},
    {"EMail", "LocalLogonSmtp", &S::LocalLogonSmtp},
    {"EMail", "LocalLogonPop3", &S::LocalLogonPop3},
    {"EMail", "LocalLogonStay", &S::LocalLogonStay},
    {"EMail", "LocalDelete", &S::LocalDelete},
    {"EMail", "LocalDialog", &S::LocalDialog},
    {"EMail", "AutoLoeschen", &S::AutoLoeschen},
    {"EMail", "SVQMitPreis", &S::SVQMitPreis},
    {"EMail", "AuftragNrAusSVQ", &S::AuftragNrAusSVQ},
    {"EMail", "Explorer", &S::Explorer},
    {"EMail", "KlartextAnmeldung", &S::KlartextAnmeldung},
    {"EMail", "CAFile", &S::CAFile},
};

const TSettingKey Views[] = {
    {"Vorgaben", "Rendered", &S::Rendered},
    {"Vorgaben", "VonTagVorGeburtstag", &S::VonTagVorGeburtstag},
    {"Vorgaben", "BisTagVorGeburtstag", &S::BisTagVorGeburtstag},
    {"Vorgaben", "ShowNotizen", &S::ShowNotizen},
    {"Vorgaben", "ShowZettel", &S::ShowZettel},
    {"Vorgaben", "ShowAufNotizen", &S::ShowAufNotizen},
    {"Vorgaben", "ShowAufZettel", &S::ShowAufZettel},
    {"Vorgaben", "AufZettelEdit", &S::AufZettelEdit},
    {"Vorgaben", "ShowWandelZettel", &S::ShowWandelZettel},
    {"Vorgaben", "ShowFixZettel", &S::ShowFixZettel},
    {"Vorgaben", "ABuchStartseite", &S::ABuchStartseite},
    {"Vorgaben", "ABuchVorgabe", &S::ABuchVorgabe},
    {"Vorgaben", "ABuchAnzeige", &S::ABuchAnzeige},
    {"Vorgaben", "ABuchVorgang", &S::ABuchVorgang},
    {"Vorgaben", "ABuchBearbeiten", &S::ABuchBearbeiten},
    {"Vorgaben", "ABuchLeseStd", &S::ABuchLeseStd},
    {"Vorgaben", "ABuchLeseWeg", &S::ABuchLeseWeg},
    {"Vorgaben", "ABuchLeseDrin", &S::ABuchLeseDrin},
    {"Vorgaben", "ABuchLeseOffen", &S::ABuchLeseOffen},
    {"Vorgaben", "MakeFixSicher", &S::MakeFixSicher},
    {"Vorgaben", "MakeFixBearbeiten", &S::MakeFixBearbeiten},
    {"Vorgaben", "MakeFixEingang", &S::MakeFixEingang},
    {"Vorgaben", "MakeFixAnzeige", &S::MakeFixAnzeige},
};

// This table goes to the ini shared by all stations. WriteSiteValues also writes it to the scratch
// ini, so a row added here takes part in the comparison that keeps other stations' values, with no
// further code.
const TSettingKey SiteSwitches[] = {
    {"Vorgaben", "BelegReorg", &S::BelegReorg},
    {"Vorgaben", "TipsAnzeigen", &S::TipsAnzeigen},
    {"Vorgaben", "FlushBuffers", &S::FlushBuffers},
    {"Vorgaben", "Behandler", &S::Behandler},
    {"Vorgaben", "SRMR", &S::SRMR},
};

const TSettingKey Siblings[] = {
    {"Vorgaben", "LohnPfad", &S::LohnPfad},
    {"Vorgaben", "CashPfad", &S::CashPfad},
    {"Vorgaben", "FibuPfad", &S::FibuPfad},
    {"Vorgaben", "FibuMandant", &S::FibuMandant},
    {"Vorgaben", "LohnMandant", &S::LohnMandant},
};

// HDBE, HDST and HDSA are missing here because WritePrintFlags writes them itself, straight after
// these four. A flag added here gets no "F" copy unless it is also entered there.
const TSettingKey PrintFlags[] = {
    {"Vorgaben", "BA", &S::BA},
    {"Vorgaben", "SL", &S::SL},
    {"Vorgaben", "RGSL", &S::RGSL},
    {"Vorgaben", "ST", &S::ST},
};

const TSettingKey SiteFlags[] = {
    {"Vorgaben", "KPUA", &S::KPUA},
    {"Vorgaben", "KVPic", &S::KVPic},
    {"Vorgaben", "KuGrund", &S::KuGrund},
    {"Vorgaben", "TeSplitAbt", &S::TeSplitAbt},
    {"Vorgaben", "BSuchDatAb", &S::BSuchDatAb},
};

using TClassMember = std::variant<S::PerClass<bool> S::*, S::PerClass<int> S::*>;

// One setting that exists once per document class. PrinterIni selects the printer ini, otherwise
// the user's ini is used. Member points to the whole per-class array, and the class number picks
// the element.
struct TClassKey {
    const char* Name;
    bool PrinterIni;
    TClassMember Member;
    S::PerClass<int> S::*DefaultFrom = nullptr;   // the copy's margin starts as the first print's
    bool StoredByName = false;                      // a printer position, written with its name beside
};

// The four margins must stand before their copies: ReadClassSettings takes a missing copy margin
// from the value it has just read. With LinkerRand3 at 12 and no KopieLinkerRand3, the copy gets
// 12; in the reverse order it would get whatever the target held before.
const TClassKey ClassKeys[] = {
    {"Drucker", false, &S::Drucker, nullptr, true},
    {"KopieDrucker", false, &S::KopieDrucker, nullptr, true},
    {"Vorschau", false, &S::Vorschau},
    {"Querdruck", false, &S::Querdruck},
    {"DruckAnzahl", false, &S::DruckAnzahl},
    {"KoFu", true, &S::KoFu},
    {"KopieKoFu", true, &S::KopieKoFu},
    {"Formular", true, &S::Formular},
    {"Nadeldrucker", true, &S::Nadeldrucker},
    {"KopieNadeldrucker", true, &S::KopieNadeldrucker},
    {"LinkerRand", true, &S::LinkerRand},
    {"RechterRand", true, &S::RechterRand},
    {"ObererRand", true, &S::ObererRand},
    {"UntererRand", true, &S::UntererRand},
    {"ZeilenJeZoll", true, &S::ZeilenJeZoll},
    {"KopieLinkerRand", true, &S::KopieLinkerRand, &S::LinkerRand},
    {"KopieRechterRand", true, &S::KopieRechterRand, &S::RechterRand},
    {"KopieObererRand", true, &S::KopieObererRand, &S::ObererRand},
    {"KopieUntererRand", true, &S::KopieUntererRand, &S::UntererRand},
};

// The number is the class index, from 0 and without padding: LinkerRand for class 3 is stored as
// LinkerRand3.
QString ClassIdent(const TClassKey& K, int Class)
{
    return QString::fromLatin1(K.Name) + QString::number(Class);
}

// QFileInfo::path cuts at the last slash, so a folder given without a trailing slash yields the
// folder above it: /opt/prog gives /opt.
QString ParentFolder(const QString& Path)
{
    return QFileInfo(NativePath(Path)).path();
}

}  // namespace

// The arrays are local to this file; other files reach them through these objects. A new table
// needs its line here and a call to both ReadKeys and WriteKeys.
const TSettingKeys UserStartKeys(UserStart);
const TSettingKeys PlanSendKeys(PlanSend);
const TSettingKeys HideKeys(Hide);
const TSettingKeys PlacementKeys(Placement);
const TSettingKeys CalcKeys(Calc);
const TSettingKeys ProgramKeys(Programs);
const TSettingKeys ImportPathKeys(ImportPaths);
const TSettingKeys MailKeys(Mail);
const TSettingKeys ViewKeys(Views);
const TSettingKeys SiteSwitchKeys(SiteSwitches);
const TSettingKeys SiblingKeys(Siblings);
const TSettingKeys PrintFlagKeys(PrintFlags);
const TSettingKeys SiteFlagKeys(SiteFlags);

// Members not assigned here keep the values a new TSettings starts with. Current must already hold
// the program path, since nearly all folders are built from it.
TSettings SettingDefaults(const TSettings& Current)
{
    const QString& P = Current.ProgramPath;
    TSettings D;
    D.DatenPfad = JoinPath(P, QStringLiteral("Daten"));
    // Videos and DavIZI.exe are looked for beside the program folder, not inside it.
    D.VideoPfad = JoinPath(ParentFolder(P), QStringLiteral("Videos"));
    D.DavIZIDatei = JoinPath(ParentFolder(P), QStringLiteral("DavIZI.exe"));
    D.DentnormPfad = JoinPath(P, QStringLiteral("IMPORT"), QStringLiteral("DENTNORM.DBF"));
    D.ExportPfad = JoinPath(P, QStringLiteral("Export"));
    D.Kassenbuch = JoinPath(P, QStringLiteral("Kasse.exe"));
    D.DATEV = JoinPath(P, QStringLiteral("Datev.exe"));
    D.PostEinPfad = JoinPath(P, QStringLiteral("Posteingang"));
    D.PostAusPfad = JoinPath(P, QStringLiteral("Postausgang"));
    // Built on the data folder in use, not on the default set above, so the documents follow a
    // data folder that was moved. Current.DatenPfad must therefore be loaded before these defaults
    // are asked for.
    D.DokumentePfad = JoinPath(Current.DatenPfad, QStringLiteral("Dokumente")) + QLatin1Char('/');
    D.AuftragPfad = JoinPath(P, QStringLiteral("Planung"));
    D.PfadOrvantaRead = JoinPath(P, QStringLiteral("Tessaly.RPT"));
    // Carrying over the current position means that a file without these keys leaves the
    // calculator where it is.
    D.ZyvCalcLeft = Current.ZyvCalcLeft;
    D.ZyvCalcTop = Current.ZyvCalcTop;
    return D;
}

// Every member named in Keys is assigned, from the file or from Defaults; members outside the
// table are left alone. Several tables can thus fill one Target in turn.
void ReadKeys(const TIniFile& Ini, TSettings& Target, const TSettings& Defaults, TSettingKeys Keys)
{
    for (const TSettingKey& K : Keys) {
        const QString Section = QString::fromLatin1(K.Section);
        const QString Ident = QString::fromLatin1(K.Ident);
        std::visit(
            [&](auto Member) {
                using T = std::remove_reference_t<decltype(Target.*Member)>;
                // The member's type is settled at compile time, while Scrambled is a value of the
                // row and is tested at run time, for text members only. A scrambled key does not
                // use Defaults: if it is missing, an empty text goes through ScrambleText.
                if constexpr (std::is_same_v<T, bool>)
                    Target.*Member = Ini.ReadBool(Section, Ident, Defaults.*Member);
                else if constexpr (std::is_same_v<T, int>)
                    Target.*Member = Ini.ReadInteger(Section, Ident, Defaults.*Member);
                else if (K.Scrambled)
                    Target.*Member = ScrambleText(Ini.ReadString(Section, Ident, QString()), true);
                else
                    Target.*Member = Ini.ReadString(Section, Ident, Defaults.*Member);
            },
            K.Member);
    }
}

// What is written must depend on Source alone. SaveSettings sends the site tables through here
// twice, into a scratch ini for comparison and into the real one, and the two results have to
// agree.
void WriteKeys(TIniFile& Ini, const TSettings& Source, TSettingKeys Keys)
{
    for (const TSettingKey& K : Keys) {
        const QString Section = QString::fromLatin1(K.Section);
        const QString Ident = QString::fromLatin1(K.Ident);
        std::visit(
            [&](auto Member) {
                using T = std::remove_cvref_t<decltype(Source.*Member)>;
                // Source is const, so the const has to be stripped from the type as well as the
                // reference; otherwise neither comparison would match and numbers would fall
                // through to the text branch. The false given to ScrambleText is the counterpart
                // of the true in ReadKeys.
                if constexpr (std::is_same_v<T, bool>)
                    Ini.WriteBool(Section, Ident, Source.*Member);
                else if constexpr (std::is_same_v<T, int>)
                    Ini.WriteInteger(Section, Ident, Source.*Member);
                else if (K.Scrambled)
                    Ini.WriteString(Section, Ident, ScrambleText(Source.*Member, false));
                else
                    Ini.WriteString(Section, Ident, Source.*Member);
            },
            K.Member);
    }
}

// Fills the numbers only. The printer positions read here can be out of date when the list of
// printers has changed; ReadPrinterNames corrects them afterwards from the stored names.
void ReadClassSettings(const TSettingFiles& Files, TSettings& Target, const TSettings& Defaults)
{
    for (int n = 0; n < DocumentClassCount; ++n) {
        for (const TClassKey& K : ClassKeys) {
            const TIniFile& Ini = K.PrinterIni ? *Files.Printer : *Files.User;
            std::visit(
                [&](auto Member) {
                    // A reference into Target, so a value is in place as soon as it is read and
                    // later rows of the same class can use it as their default.
                    auto& Value = (Target.*Member)[n];
                    // DefaultFrom is looked at only for numbers; on a bool row it would have no
                    // effect.
                    if constexpr (std::is_same_v<std::remove_reference_t<decltype(Value)>, bool>)
                        Value = Ini.ReadBool(Vorgaben, ClassIdent(K, n), (Defaults.*Member)[n]);
                    else
                        Value = Ini.ReadInteger(Vorgaben, ClassIdent(K, n),
                                                K.DefaultFrom ? (Target.*K.DefaultFrom)[n] : (Defaults.*Member)[n]);
                },
                K.Member);
        }
    }
}

void WriteClassSettings(TSettingFiles& Files, const TSettings& Source)
{
    // Fetched once before the loops, so all names in one save are looked up in the same list.
    const QStringList Printers = PrinterNames();
    for (int n = 0; n < DocumentClassCount; ++n) {
        for (const TClassKey& K : ClassKeys) {
            TIniFile& Ini = K.PrinterIni ? *Files.Printer : *Files.User;
            std::visit(
                [&](auto Member) {
                    const auto& Value = (Source.*Member)[n];
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Value)>, bool>)
                        Ini.WriteBool(Vorgaben, ClassIdent(K, n), Value);
                    else
                        Ini.WriteInteger(Vorgaben, ClassIdent(K, n), Value);
                },
                K.Member);
            // The position alone would point to another printer once the list changes, so its name
            // is saved too. With position 2 the name is Printers[1]; with 0 it is empty, and the
            // next load then keeps the number. StoredByName may be set on int rows only: std::get
            // throws on a bool member.
            if (K.StoredByName)
                WritePrinterName(Ini, QString::fromLatin1(K.Name), n, PrinterAt(Printers, (Source.*std::get<S::PerClass<int> S::*>(K.Member))[n]));
        }
    }
}

// The user's ini holds the mail passwords, so it is limited to its owner before TIniFile opens it.
std::unique_ptr<TIniFile> OpenUserIni()
{
    QString Path = IniFileName(2);
    QString Found;
    if (FindFileNoCase(Path, Found)) {
        // Repeated at every opening, so that a file which came with wider permissions is narrowed
        // too.
        QFile::setPermissions(Found, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        // Opening a QFile for writing does not create missing folders, so they are made first.
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile Created(Path);
        // NewOnly refuses a file that has appeared since the search, so its content is not cut
        // off. Passing the permissions to the open means the file does not start out with wider
        // ones.
        Created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return std::make_unique<TIniFile>(Path);
}

// The numbers passed to IniFileName select the site, printer and user ini. The user's goes through
// OpenUserIni so that its permissions are set first.
TSettingFiles::TSettingFiles()
    : Site(std::make_unique<TIniFile>(IniFileName(0))),
      Printer(std::make_unique<TIniFile>(IniFileName(1))),
      User(OpenUserIni())
{
    // From here on writes are collected in all three files until Commit, which must be called even
    // after a load if its changes are to be kept.
    for (TIniFile* Ini : {Site.get(), Printer.get(), User.get()})
        Ini->BeginUpdate();
}

TSettingFiles::~TSettingFiles()
{
    // Only reached without Commit when a step raised: what was collected is
    // dropped rather than half a load or save written out.
}

// Call it once, as the last step. The files are finished one after another, so an exception from
// one leaves those after it unfinished, and SaveSettings then does not replace its remembered site
// image.
void TSettingFiles::Commit()
{
    for (TIniFile* Ini : {Site.get(), Printer.get(), User.get()})
        Ini->EndUpdate();
}

void ForceFolder(const QString& Stored)
{
    // A path with a drive letter, such as C:\Daten, is left alone and no folder is made for it.
    // The length test comes first because Stored[1] needs two characters.
    if (Stored.size() >= 2 && Stored[1] == QLatin1Char(':'))
        return;
    // mkpath also creates missing parent folders and accepts a folder that already exists. Its
    // result is not passed on, so a caller that needs the folder has to check for it.
    if (!Stored.isEmpty())
        QDir().mkpath(NativePath(Stored));
}

QString WithoutTrailingSeparator(const QString& Path)
{
    QString P = Path;
    // Removes any run of either separator but keeps the last remaining character, so the root
    // survives: /daten// becomes /daten, and // becomes /. An empty path comes back empty.
    while (P.size() > 1 && (P.endsWith(QLatin1Char('\\')) || P.endsWith(QLatin1Char('/'))))
        P.chop(1);
    return P;
}
