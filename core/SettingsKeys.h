#pragma once
// What LoadSettings and SaveSettings share: the groups of keys that both read
// and write the same way, the defaults of a station, and the opening of the
// ini files. Not for use outside the settings store.
#include "core/TSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <variant>

class TIniFile;

using TSettingMember = std::variant<bool TSettings::*, int TSettings::*, QString TSettings::*>;

struct TSettingKey {
    const char* Section;
    const char* Ident;
    TSettingMember Member;
    bool Scrambled = false;   // stored through ScrambleText
};

using TSettingKeys = std::span<const TSettingKey>;

// Groups, each in the order SaveSettings writes it.
extern const TSettingKeys UserStartKeys;    // user ini: document kind, scanner, card reader, findings
extern const TSettingKeys PlanSendKeys;     // user ini: the plan and send switches
extern const TSettingKeys HideKeys;         // user ini: the two hide switches
extern const TSettingKeys PlacementKeys;    // user ini: the plan screen's placement
extern const TSettingKeys CalcKeys;         // user ini: calculator position, private plan, cost bearers
extern const TSettingKeys ProgramKeys;      // user ini: outside programs and their files
extern const TSettingKeys ImportPathKeys;   // user ini: the catalogue import files
extern const TSettingKeys MailKeys;         // user ini [EMail], after the two mail folders
extern const TSettingKeys ViewKeys;         // user ini: birthday window, notes, booking and repair views
extern const TSettingKeys SiteSwitchKeys;   // site ini
extern const TSettingKeys SiblingKeys;      // site ini: the maker's sibling programs
extern const TSettingKeys PrintFlagKeys;    // site ini: BA, SL, RGSL, ST
extern const TSettingKeys SiteFlagKeys;     // site ini: the flags after BSSO

inline const QString Vorgaben = QStringLiteral("Vorgaben");
inline const QString PlenockKey = QStringLiteral("SOFTWARE\\KALVOR\\Plenock\\1.0");

// The initial values with the defaults built from S's ProgramPath and
// DatenPfad filled in; ZyvCalcLeft and ZyvCalcTop default to S's own values.
TSettings SettingDefaults(const TSettings& S);

void ReadKeys(const TIniFile& Ini, TSettings& S, const TSettings& Defaults, TSettingKeys Keys);
void WriteKeys(TIniFile& Ini, const TSettings& S, TSettingKeys Keys);

// The site, printer and user ini. The user ini holds the mail passwords, so it
// is made readable by its owner alone before anything is written to it.
struct TSettingFiles {
    std::unique_ptr<TIniFile> Site, Printer, User;
    TSettingFiles();
    ~TSettingFiles();
    // Writes every file that changed, once.
    void Commit();
};
std::unique_ptr<TIniFile> OpenUserIni();

// Notes what this station's memory writes into the shared site ini, at the
// end of every load: a later save writes only the values changed since.
// Derived: keys of the section "Vorgaben" the load worked out rather than
// read; the next save writes them as this station's change.
void RememberSiteIniImage(const QStringList& Derived = {});
// Back to no load at all: the next save writes every value.
void ForgetSiteIniImage();

// The site ini's file date; invalid while there is none.
QDateTime SiteIniDate();

// The 13 per-class print settings: printer and copies in the user ini, page
// layout in the printer ini.
void ReadClassSettings(const TSettingFiles& Files, TSettings& S, const TSettings& Defaults);
void WriteClassSettings(TSettingFiles& Files, const TSettings& S);

// Printers are stored by name beside each position ("DruckerName<n>",
// "KopieDruckerName<n>" in the user ini), so that a printer installed or
// removed later does not send a class's documents to another printer.
struct TNamedPrinters {
    TSettings::PerClass<bool> Drucker{}, KopieDrucker{};
};
// Sets the position of every class whose stored name is installed; the
// others keep their stored position.
TNamedPrinters ReadPrinterNames(const TIniFile& User, TSettings& S);
// The printer at a 1-based position, empty for 0 and positions outside the list.
QString PrinterAt(const QStringList& Printers, int Position);
// Writes "<Kind>Name<Class>".
void WritePrinterName(TIniFile& User, const QString& Kind, int Class, const QString& Name);

// Hands the mail folder, sender name and log switch to the registered setup.
void ApplyMailClientSetup(const TSettings& S);

// Creates a stored folder when missing; failures go unreported. A Windows
// drive path ("C:\...") names no folder here and is left alone.
void ForceFolder(const QString& Stored);
// The stored path without a trailing "\" or "/".
QString WithoutTrailingSeparator(const QString& Path);
