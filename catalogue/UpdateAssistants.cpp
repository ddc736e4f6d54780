/*
 * Defines the shared quantity dialog pointer, null until it is assigned.
 */
#include "catalogue/UpdateAssistants.h"

TdlgZahl* dlgZahl = nullptr;
