#pragma once
// A table of the data folder, opened for a print: the prints read what the
// session's own cursors must not be moved for.
#include "platform/engine/TTable.h"

#include <memory>

std::unique_ptr<TTable> DruckTabelle(const char* Name, const char* Index = nullptr);
