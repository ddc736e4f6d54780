#pragma once
// How many message boxes (not beeps) the program has shown so far: a caller
// sees whether a step it ran asked the user anything.
int MessageBoxesShown();
