#pragma once
// The rules of the treating-dentists list, without a window: what "OK" and
// "Abbruch" do with a pending row, and how a number that exists already is
// turned away. A row without a number is never stored; a row that cannot be
// stored stays pending with what the user typed, so it can be corrected.
#include "platform/engine/TTable.h"

// The row is being edited or inserted and the user changed it; a new row
// nobody typed into does not count.
bool BehandlerGeaendert(const TTable& Behandler);

// The check before every post of the dentists' table, by "OK" as by a row
// change in the grid: a row without a number ends the post silently
// (EAbort); a number that exists already gives a warning beep and the
// message with that number and ends the post. The row stays as typed.
void BehandlerVorPost(TTable& Behandler);
// The same for a key violation the table itself reports.
void BehandlerPostFehler(TTable& Behandler, EDatabaseError& E, TDataAction& Action);

// Posts the pending row; false, with the row still pending and the user told
// why, when it has no number or its number exists already.
bool BehandlerPosten(TTable& Behandler);

// "OK": posts a changed row and gives the dialog's result (1); 0 when the
// row could not be stored: the dialog stays open for the correction.
int BehandlerOk(TTable& Behandler);

// "Abbruch": asks about a changed row. Yes posts, No cancels, both give 2;
// Abort, or a row Yes cannot store, gives 0: the dialog stays open with the
// row still in editing.
int BehandlerAbbruch(TTable& Behandler);
