#pragma once
// The rules of the laboratory addresses (kind 19 of ADRESSEN.DB), without a
// window: a new row's defaults, the number field's jump-or-create and the
// checks before a laboratory is deleted.
#include "platform/engine/TTable.h"

#include <functional>

constexpr int LaborAdressTyp = 19;

// Typ 19, country 1 and VAT rate 1 for a new laboratory row.
void LaborNeueZeile(TDataSet& Adressen);

enum class TLaborNummerErgebnis { Leer, Unveraendert, Ungueltig, Gefunden, Angelegt, Abgelehnt, Geblieben, Vergeben };

// Leaving the number field with Nummer typed. Adressen is ordered by
// "Typ;Nummer" and ranged on kind 19; Suchen is a second view of the table.
// The stored laboratory's own number leaves everything as it is. A number
// that may not name a laboratory folder is refused with a message and
// nothing is stored. An unknown number asks whether to create the row; a
// created row is stored before KatalogKopieren runs. A new row stays new for
// an empty or refused number; a stored laboratory's number typed over a new
// row with typed work asks first (Geblieben: the new row stays).
// VorBefehl: the step runs for a command (F4, a navigator button) rather
// than for the focus moving on. A stored laboratory's number typed into a
// new row then is refused with one message (Vergeben) and the row stays as
// typed: the command meant to store a new laboratory, not to go to another.
TLaborNummerErgebnis LaborNummerVerlassen(TTable& Adressen, TTable& Suchen, const QString& Nummer,
                                          const std::function<void()>& KatalogKopieren, bool VorBefehl = false);

// A new row without a number while the home laboratory (the empty number)
// exists: it cannot be stored until it gets one.
bool LaborNummerFehlt(const TTable& Adressen, TTable& Suchen);
// Tells the user that the new laboratory needs its number.
void LaborNummerFehltMelden();

// Before a laboratory row is deleted: refuses the home laboratory (empty
// number) and the laboratory of the current booking and asks. A refusal
// raises EDatabaseError, which keeps the row.
void LaborVorDemLoeschen(const QString& Nummer, const QString& AktivesLabor);
// Once the laboratory's row is gone: removes its catalogue folder. A row
// whose delete failed keeps its folder.
void LaborNachDemLoeschen(const QString& DatenPfad, const QString& Nummer);

class TDatabase;
// The new laboratory's own catalogue: the catalogue tables copied into its
// folder under the copy progress window; one message for any failure. Does
// nothing without a catalogue table list.
void LaborKatalogAnlegen(TDatabase& Daten, const QString& Nummer);

struct TMaintenanceRequest;
// "&DATENPFLEGE": asks, and on Yes stores the pending change and fills the
// host's data-maintenance request with the stored laboratory's number and
// mail.
// True when the window is to close with result 5.
bool LaborDatenpflegeAnfordern(TTable& Adressen, TMaintenanceRequest& Anfrage);
constexpr int mrDatenpflege = 5;
