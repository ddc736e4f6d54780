#pragma once
// The catalogue maintenance's dialogs that the host window creates.
#include "lib/jximports/system/MessageDlg.h"

#include <QString>

// The quantity dialog; created once after the host window, lives for the run.
#include "catalogue/TdlgZahl.h"

// The statutory-change assistant: OK applied the changes, Abort ends the program.
#include "catalogue/TdlgUpdateAssi2.h"

// The catalogue-release assistant: OK took over the delivered catalogue.
#include "catalogue/TdlgUpdateAssi1.h"

// The catalogue update window.
#include "catalogue/TdlgGzsJumboUpdate.h"

// The data-maintenance assistant: 5 means tables were installed.
#include "catalogue/TdlgGzsDatenAssi1.h"
