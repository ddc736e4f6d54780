#pragma once
// Field and table names given as char literals, each made into a QString
// once. Code that asks a data set for fields by such names thousands of
// times (the costing run) then neither builds nor frees a string for every
// ask, and the data set knows the name again by its characters' place.
#include <QString>

// Text is read as Latin-1. Any char string may be passed: one whose
// characters changed since the last call at the same place is made anew.
QString InternedName(const char* Text);
