#pragma once
// The rules of the treating-dentists list, without a window: what "OK" and
// "Abbruch" do with a pending row, and how a number that exists already is
// turned away. A row without a number is never stored: it stays pending and
// goes with the dialog.
#include "platform/engine/TTable.h"

// The row is being edited or inserted and carries a number.
bool BehandlerOffen(const TTable& Behandler);

// The check before every post of the dentists' table, by "OK" as by a row
// change in the grid: a number that exists already gives a warning beep and
// the message with that number, the change is cancelled and the post ends
// silently (EAbort).
void BehandlerVorPost(TTable& Behandler);
// The same for a key violation the table itself reports.
void BehandlerPostFehler(TTable& Behandler, EDatabaseError& E, TDataAction& Action);

// Posts the pending row; false when the number exists already.
bool BehandlerPosten(TTable& Behandler);

// "OK": posts a pending numbered row; the dialog's result (1).
int BehandlerOk(TTable& Behandler);

// "Abbruch": asks about a pending numbered row. Yes posts, No cancels, both
// give 2; Abort gives 0: the dialog stays open with the row still in editing.
int BehandlerAbbruch(TTable& Behandler);
