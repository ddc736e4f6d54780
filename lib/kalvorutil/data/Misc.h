#pragma once
// The system's text for an error number, in the forms the serial log uses.
#include <QString>

// The text of Code, or "FormatMessage failed on error " + Code + " for the
// following reason: " + the code of the failure when the system has none.
QString FormatLastError(int Code);
// The same into Buffer, cut to Size bytes with the terminating zero; returns
// Buffer (nullptr when Size is below 1).
const char* FormatLastError(int Code, char* Buffer, int Size);
