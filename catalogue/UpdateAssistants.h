#pragma once
// The catalogue maintenance's dialogs that the host window creates. Until the
// catalogue maintenance is built they show nothing and answer Cancel, so
// nothing is recorded as applied and the real assistants run once they exist.
#include "lib/jximports/system/MessageDlg.h"

#include <QString>

// The quantity dialog; created once after the host window, lives for the run.
#include "catalogue/TdlgZahl.h"

// The statutory-change assistant: OK applied the changes, Abort ends the program.
class TdlgUpdateAssi2 {
public:
    bool Gesetz0502 = false;
    bool Gesetz0412 = false;
    int ShowModal() { return mrCancel; }
};

// The catalogue-release assistant: OK took over the delivered catalogue.
class TdlgUpdateAssi1 {
public:
    int ShowModal() { return mrCancel; }
};

// The catalogue update dialog.
class TdlgGzsJumboUpdate {
public:
    bool UpdateAtStart = false;
    int ShowModal() { return mrCancel; }
};

// The data-maintenance assistant: 5 means tables were installed.
#include "catalogue/TdlgGzsDatenAssi1.h"
