#pragma once
// What the hand-over import of the plan screen reports to its callers, and
// the two kinds of hand-over code.

// Importiert: the file was read (its ".TXT" copy reports its own trouble).
// DateiFehlt, KeineUebergabeDatei: refused before anything changed.
enum class TImportErgebnis { Importiert, DateiFehlt, KeineUebergabeDatei };

enum class TKuerzelArt { Befund, Planung };
