// SaveSettings, in the order the files have always been written; programs
// that share these files and people comparing them expect the keys there.
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"

#include "platform/os/Exception.h"
#include "platform/os/TIniFile.h"
#include "platform/os/TRegistry.h"

#include <QDir>
#include <QMap>
#include <QUuid>

#include <optional>

namespace {

// The value only passes on to a sibling program; a station that may not write
// the machine's keys still saves its settings.
void WriteDatenaustausch(int Value)
{
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (Reg.OpenKey(PlenockKey, true))
            Reg.WriteInteger(QStringLiteral("Datenaustausch"), Value);
    } catch (const Exception&) {
    }
}

void WriteListNames(TIniFile& Site, const TSettings& S)
{
    const QString Section = QStringLiteral("ArtikelListen");
    for (int n = 0; n < int(S.PraxisListenNamen.size()); ++n)
        Site.WriteString(Section, QStringLiteral("PraxisListe%1").arg(n), S.PraxisListenNamen[n]);
    for (int n = 0; n < int(S.ListenNamen.size()); ++n)
        Site.WriteString(Section, QStringLiteral("Liste%1").arg(n), S.ListenNamen[n]);
}

void WriteStationPaths(TIniFile& User, const TSettings& S)
{
    WriteKeys(User, S, ImportPathKeys);
    User.WriteString(Vorgaben, QStringLiteral("ExportPfad"), S.ExportPfad);
    User.WriteString(Vorgaben, QStringLiteral("CDPfad"), S.CDPfad);
    WriteKeys(User, S, ProgramKeys);
    for (int i = 0; i < 5; ++i)
        User.WriteString(Vorgaben, QStringLiteral("ExtProgramm%1").arg(i + 1), S.ExtProgramm[i]);
    for (int i = 0; i < 5; ++i)
        User.WriteString(Vorgaben, QStringLiteral("ExtName%1").arg(i + 1), S.ExtName[i]);
}

void WriteMailAccount(TIniFile& User, const TSettings& S)
{
    User.WriteString(QStringLiteral("EMail"), QStringLiteral("PostEinPfad"), S.PostEinPfad);
    User.WriteString(QStringLiteral("EMail"), QStringLiteral("PostAusPfad"), S.PostAusPfad);
    WriteKeys(User, S, MailKeys);
}

// The SMS service centres of the German mobile networks by prefix; the
// recall's SMS sending looks the centre and its framing up here.
struct TSmsCentre {
    const char* Prefix;
    const char* Provider;
    const char* Protokoll;
};

const TSmsCentre SmsCentres[] = {
    {"0160", "01712521001", "TAP"}, {"0161", "", ""},
    {"0162", "01722278010", "UCP"}, {"0163", "01771167", "TAP"},
    {"0164", "", ""},               {"0165", "", ""},
    {"0166", "", ""},               {"0167", "", ""},
    {"0168", "", ""},               {"0169", "", ""},
    {"0170", "01712521001", "TAP"}, {"0171", "01712521001", "TAP"},
    {"0172", "01722278010", "UCP"}, {"0173", "01722278010", "UCP"},
    {"0174", "01722278010", "UCP"}, {"0175", "01712521001", "TAP"},
    {"0176", "", "TAP"},            {"0177", "01771167", "TAP"},
    {"0178", "01771167", "TAP"},    {"0179", "", "TAP"},
};

void SeedSmsCentres(TIniFile& Site)
{
    const QString Provider = QStringLiteral("Provider"), Protokoll = QStringLiteral("Protokoll");
    for (const TSmsCentre& C : SmsCentres) {
        const QString Prefix = QString::fromLatin1(C.Prefix);
        Site.WriteString(Provider, Prefix, Site.ReadString(Provider, Prefix, QString::fromLatin1(C.Provider)));
        Site.WriteString(Protokoll, Prefix, Site.ReadString(Protokoll, Prefix, QString::fromLatin1(C.Protokoll)));
    }
}

// SHRP and DPOFF mark the flags as chosen, so the next load reads them as
// stored. The "F" keys repeat the flags as they were last saved; nothing here
// reads them, but the files have always carried them.
void WritePrintFlags(TIniFile& Site, const TSettings& S)
{
    WriteKeys(Site, S, PrintFlagKeys);
    Site.WriteBool(Vorgaben, QStringLiteral("HDBE"), S.HDBE);
    Site.WriteBool(Vorgaben, QStringLiteral("HDST"), S.HDST);
    Site.WriteBool(Vorgaben, QStringLiteral("HDSA"), S.HDSA);
    Site.WriteBool(Vorgaben, QStringLiteral("SHRP"), true);
    Site.WriteBool(Vorgaben, QStringLiteral("DPOFF"), true);
    const std::pair<const char*, bool> Copies[] = {
        {"FBA", S.BA},     {"FSL", S.SL},     {"FRGSL", S.RGSL}, {"FST", S.ST},
        {"FHDBE", S.HDBE}, {"FHDST", S.HDST}, {"FHDSA", S.HDSA}, {"FSHRP", true},
    };
    for (const auto& [Ident, Value] : Copies)
        Site.WriteBool(Vorgaben, QString::fromLatin1(Ident), Value);
}

void WriteSiteFlags(TIniFile& Site, const TSettings& S)
{
    Site.WriteBool(Vorgaben, QStringLiteral("BSSO"), S.BSSO);
    WriteKeys(Site, S, SiteFlagKeys);
    Site.WriteBool(Vorgaben, QStringLiteral("RegisterAutostart"), S.RegisterAutostart);
    Site.WriteString(Vorgaben, QStringLiteral("DSWIN_PATH"), S.DsWinPfad);
}

void WriteChartSettings(TIniFile& User, TSettings& S)
{
    User.WriteBool(Vorgaben, QStringLiteral("ArbeitsartZwingend"), S.ArbeitsartZwingend);
    User.WriteInteger(Vorgaben, QStringLiteral("GZSFarbe"), S.GZSFarbe);
    User.WriteBool(Vorgaben, QStringLiteral("PrOhneZK"), S.PrOhneZK);
    const QString Checked = QStringLiteral("PdfDruckerChecked");
    if (!User.ReadBool(Vorgaben, Checked, false) && FindPdfPrinter() >= 0) {
        User.WriteBool(Vorgaben, Checked, true);
        S.PdfDruckerChecked = true;
    }
}

// Every key of the site ini that this station's memory writes, in the order
// the file has always had them (the SMS centres, taken from the file itself,
// follow in their own sections).
void WriteSiteValues(TIniFile& Site, const TSettings& S)
{
    Site.WriteString(Vorgaben, QStringLiteral("PraxisName"), S.PraxisName);
    Site.WriteString(QStringLiteral("Videos"), QStringLiteral("Pfad"), S.VideoPfad);
    WriteKeys(Site, S, SiblingKeys);
    WriteListNames(Site, S);
    Site.WriteString(Vorgaben, QStringLiteral("DatenPfad"), S.DatenPfad);
    WriteKeys(Site, S, SiteSwitchKeys);
    WritePrintFlags(Site, S);
    WriteSiteFlags(Site, S);
}

// Section and key (without regard to case, as the file compares them) to the
// value as written.
using TSiteImage = QMap<QPair<QString, QString>, QString>;

TSiteImage ReadImage(const TIniFile& Ini)
{
    TSiteImage Image;
    for (const QString& Section : Ini.ReadSections())
        for (const QString& Ident : Ini.ReadSection(Section))
            Image.insert({Section.toLower(), Ident.toLower()}, Ini.ReadString(Section, Ident, QString()));
    return Image;
}

// What the site ini would hold from this memory alone: written into an ini
// that is never saved.
TSiteImage SiteImage(const TSettings& S)
{
    TIniFile Scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("quorbel-site-image-%1.ini")
                                                         .arg(QUuid::createUuid().toString(QUuid::Id128))));
    Scratch.BeginUpdate();
    WriteSiteValues(Scratch, S);
    return ReadImage(Scratch);
}

// The site ini as this station's variables wrote it at the last load or
// save; absent before the first load.
std::optional<TSiteImage>& LastSiteImage()
{
    static std::optional<TSiteImage> Image;
    return Image;
}

// The site ini is shared by every station, and each writes it from memory
// when it ends. What this station's memory held at its last load or save
// tells which values it changed since; the others may have been changed by
// another station in the meantime and stay as the file has them.
void KeepOtherStationsValues(TIniFile& Site, const TSiteImage& InFile, const TSiteImage& Written)
{
    const std::optional<TSiteImage>& Last = LastSiteImage();
    if (!Last)
        return;
    for (auto It = Written.cbegin(); It != Written.cend(); ++It) {
        const auto Stored = InFile.constFind(It.key());
        const auto Before = Last->constFind(It.key());
        if (Stored == InFile.cend() || Before == Last->cend() || Before.value() != It.value() ||
            Stored.value() == It.value())
            continue;
        Site.WriteString(It.key().first, It.key().second, Stored.value());
    }
}

}  // namespace

void RememberSiteIniImage(const QStringList& Derived)
{
    LastSiteImage() = SiteImage(Settings);
    // A value the load worked out (a migration of an older site's keys) is
    // this station's change: the next save writes it, not the file's old one.
    for (const QString& Ident : Derived)
        LastSiteImage()->remove({Vorgaben.toLower(), Ident.toLower()});
}

void ForgetSiteIniImage()
{
    LastSiteImage().reset();
}

void SaveSettings()
{
    TSettings& S = Settings;
    WriteDatenaustausch(S.Datenaustausch);
    TSettingFiles F;
    TIniFile &Site = *F.Site, &User = *F.User;
    const TSiteImage InFile = ReadImage(Site);
    const TSiteImage Written = SiteImage(S);
    WriteSiteValues(Site, S);
    KeepOtherStationsValues(Site, InFile, Written);
    SeedSmsCentres(Site);
    User.WriteString(QStringLiteral("Dokumente"), QStringLiteral("BasisPfad"), S.DokumentePfad);
    WriteStationPaths(User, S);
    WriteMailAccount(User, S);
    WriteKeys(User, S, UserStartKeys);
    WriteKeys(User, S, ViewKeys);
    WriteChartSettings(User, S);
    WriteClassSettings(F, S);
    User.WriteBool(Vorgaben, QStringLiteral("ZusatzModuleLaden"), false);
    WriteKeys(User, S, PlanSendKeys);
    WriteKeys(User, S, HideKeys);
    WriteKeys(User, S, PlacementKeys);
    WriteKeys(User, S, CalcKeys);
    F.Commit();
    LastSiteImage() = Written;
}
