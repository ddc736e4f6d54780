#pragma once
// The customer a plan's documents name. A plan made on the screen leaves the
// voucher's customer number empty (only a hand-over fills it) and its name
// is the setting's placeholder; which side is the customer then depends on
// who prints: a laboratory works for the practice its plan screen shows
// under "Praxis", a practice is the laboratory's customer itself.
#include <QString>

class TPlanSitzung;

// The voucher's customer (number and name) when the voucher has a number;
// otherwise, in the laboratory edition, the name of the booking's partner
// address (kind 19), and in the practice edition the practice's address
// text, or its sender line when that is empty.
QString DruckKunde(TPlanSitzung& Sitzung);

// The report variable KundeText holding DruckKunde, for a formula "Bereich".
QString KundeFormel(TPlanSitzung& Sitzung);
