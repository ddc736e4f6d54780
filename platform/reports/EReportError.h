#pragma once
// The report engine's errors: a report file that cannot be read, a formula
// that does not parse, a table the report cannot open. The text is German and
// names the place (file, formula, line and column).
#include "platform/os/Exception.h"

class EReportError : public Exception {
public:
    using Exception::Exception;
};

// A formula nested deeper than the engine takes (MaxFormulaNesting), or a
// chain of operators longer than MaxFormulaChain.
class EFormulaTooDeep : public EReportError {
public:
    using EReportError::EReportError;
};
