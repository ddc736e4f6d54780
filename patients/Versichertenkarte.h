#pragma once
// The health-insurance card: one reading through a CT-API terminal, the
// parsing of its data objects, and their transfer into the insurer (an
// address of kind 6) and the patient. The record sheet calls these; tests
// call them on byte arrays and tables.
#include "platform/os/TDateTime.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TCtApi;
class TIniFile;
class TTable;

// One string per card tag 0x80 to 0x90 (index = tag - 0x80).
using TKartenDaten = std::array<QString, 17>;
QString KartenTag(const TKartenDaten& Daten, int Tag);

// The response buffer of every terminal command, and the length set before each.
constexpr int KartenPufferGroesse = 301;

// One data object at the scan position P of the N response bytes: the bytes
// of its value appended to the tag's string, read in the German 7-bit
// variant of ISO 646, and P just after it; a tag not found from P on sets P
// to 0, so the next tag is searched from the start. Nothing at or beyond N
// is ever read: a value running past N ends there.
void ReadCardTag(const std::uint8_t* Antwort, int N, int& P, std::uint8_t Tag, TKartenDaten& Daten);
// The tags of the card in the order the card holds them, from empty strings.
// N is the length the driver reported, taken at most as Antwort's size.
TKartenDaten KartenDatenLesen(const QByteArray& Antwort, int N);

// The driver library for the station's choice (Kartenleser): site ini
// [Karte] Treiber1 for 1, Treiber0 for every other value.
QString KartenleserTreiber(int Kartenleser);
// The loaded driver, or nullptr when it is missing or lacks a function.
std::unique_ptr<TCtApi> KartenleserLaden(int Kartenleser);

// One reading: terminal and port from the site ini's [Karte] (written back),
// reset, card request (repeated while the user answers OK to "insert the
// card"), read and eject, with the messages of every failure. True when the
// card was read; Daten then holds its tags. The terminal is closed and the
// cursor normal on every way out.
bool ReadInsuranceCard(TCtApi& Api, TIniFile& SiteIni, TKartenDaten& Daten);

// The card's dates as the patient keeps them; both raise EConvertError with
// the conversion's text when the card's text is not a date.
TDateTime KartenGeburtsdatum(const QString& TTMMJJJJ);
TDateTime KartenGueltigBis(const QString& MMJJ);
// The insurance status from its card text: 1, 3, 4 and 5 as they are, any
// other number divided by 1000, text that is no number as 1.
int KartenVersStatus(const QString& Text);

// Writes the card into the insurer and the patient: the insurer looked up
// (or added) in Kassen (ADRESSEN.DB), the patient by the insured number in
// Patienten, with the questions to overwrite or to add; Suchen shows the
// patient search with a text and returns 1 when a patient was chosen.
// Nothing is written before the card's dates are known to be valid, and
// insurer and patient are written in one transaction. Patienten is back on
// the "PatNummer" order, its controls enabled, on every way out.
void KarteUebernehmen(TTable& Kassen, TTable& Patienten, const TKartenDaten& Daten,
                      const std::function<int(const QString& SuchText)>& Suchen);
