#pragma once
// True while the plan screen's save runs: a step that fails then ends the
// save, and the save's caller tells the user once, instead of each step
// showing its own box for the same failure.
bool& PlanSpeichernLaeuft();
