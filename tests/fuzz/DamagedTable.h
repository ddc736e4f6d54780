#pragma once
// The damaged-table fuzz target: an input is read as a short list of edits to
// an intact table file (bytes written into a page, a page zeroed, the file
// cut, two pages swapped); the damaged copy then goes through the repair
// window's steps for an engine table (the check, and the rewrite of a table
// that passes it) and the salvage. Any failure of the checks below aborts, so a
// fuzzer keeps the input and the replay fails:
//  - nothing raises but the engine's own error;
//  - after the salvage every row whose bytes all lie on pages no edit
//    touched comes back equal to the original (in the table, or in
//    KEYVIOL.DB when a damaged row took its unique key first);
//  - no more rows are missing or changed, and no more rows are new, than
//    rows had a byte on a touched page.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace DamagedTableFuzz {

// Rows of the fixture table; the fixture is built once per process.
constexpr int FixtureRows = 2000;

// Counts of the last input, for the driver's summary.
struct TLastRun {
    int TouchedRows = 0;
    int Missing = 0;
    long long Kept = 0;
    bool Salvaged = false;
};
const TLastRun& LastRun();

}  // namespace DamagedTableFuzz
