#pragma once
// The program's global routines: the settings store (ini files, registry,
// station identity) and the small helpers every screen calls (money rounding,
// index fields, catalogue release, one-line text input).
#include "core/TSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TTable;

// ---- Settings store

// Fills every setting variable from the registry and the ini files.
void LoadSettings();
// Writes the setting variables back. Raises EIniFileException when an ini file
// cannot be written; each file is replaced whole, never half-written.
void SaveSettings();
// Runs LoadSettings when the site ini's file date differs from the one taken at
// the last load.
void ReloadSettingsIfChanged();
// Runs LoadSettings unless every file it reads (the site, printer, user and
// maker's ini, the patient languages, the machine registry) and the list of
// installed printers are as they were at the end of the last load: a window
// that reads the settings anew then takes what another program or station
// changed, and skips the work when nothing did.
void LoadSettingsIfChanged();

// 0 the site ini, 1 the station's printer ini, 2 the station's user ini,
// 3 the parameter ini of the data folder; any other kind gives ".Ini" alone.
QString IniFileName(int Kind);
// This station's name in the shared data folder: the computer's name, Kind
// after it, and the user's name on a terminal server. The station's own ini
// file of the kind (StationIniFileName) is that name in the program folder.
//
QString StationName(const QString& Kind = QString());
QString StationIniFileName(const QString& Kind);
// The maker's machine-wide ini in the Windows folder.
QString KalvorIniFileName();
// The Windows user in terminal-server mode, else the computer name.
QString GetStationId();
QString GetWindowsUserName();
// Stores the station's picture folder (user ini [Vorgaben] Bildpfad).
void SavePicturePath(const QString& Path);

// The printer list in the order the printer dialog shows it. The print dialog
// registers its own; until then the platform's printers stand in. Tests set a
// fixed list; an empty function returns to the platform's.
void SetPrinterListProvider(std::function<QStringList()> Provider);  // test seam
QStringList PrinterNames();
// Index in the printer list of the first PDF printer, -1 when there is none.
int FindPdfPrinter();

// The host window's mail client takes its save folder, sender name and log
// switch from every load; the host registers how.
using TMailClientSetup = std::function<void(const QString& SaveDir, const QString& AbsenderName, bool WriteLog)>;
void SetMailClientSetup(TMailClientSetup Setup);

// The mail passwords' storage form, shared with sibling programs: each
// character's code page 1252 byte plus ScrambleConstant (modulo 256), then the
// order reversed; unscrambling undoes both. Empty, or a character outside the
// code page, gives "". Keyless: this hides nothing from anyone who can read the
// file, which is why the user ini is kept readable by its owner alone.
inline constexpr int ScrambleConstant = 0x80;
QString ScrambleText(const QString& Text, bool Unscramble);

// ---- Shared helpers

// Half away from zero to 0.01, or to 0.05 with Schweiz. Raises EConvertError
// for an amount that is not finite or too large for 64-bit cents.
double RoundMoney(double Amount);
// 0 for 0; else |Value| + 0.001 rounded to the nearest integer, an exact half
// to the even neighbour. Never negative; raises EConvertError as RoundMoney.
std::int64_t RoundHalfUp(double Value);
// True outside -0.009 .. 0.009.
bool IsNonZeroAmount(double Amount);

// The fields of the table's index of that name, "A;B", from the table file's
// current definitions. Raises EDatabaseError when the table has no such index.
QString GetIndexFields(TTable& Table, const QString& IndexName);
// The text a sort-order list shows for a secondary index: its name without
// the full stop that ends the tables' index names ("Name." reads "Name").
QString IndexAnzeige(const QString& IndexName);

// Asks for one line of text: prompt, default text, maximum length, help
// context; the entered text, empty on cancel. The text-input dialog registers
// itself as the handler; until then an input box of the message service asks.
using TAskTextHandler = std::function<QString(const QString& Prompt, const QString& Default,
                                              int MaxLength, int HelpContext)>;
void SetAskTextHandler(TAskTextHandler Handler);
QString AskText(const QString& Prompt, const QString& Default, int MaxLength, int HelpContext);
