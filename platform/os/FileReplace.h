#pragma once
#include <QString>

// Puts From in To's place by one rename, replacing a file there. Removing To
// first would lose both when the rename then fails; false leaves both as they
// were, and the caller decides what becomes of From.
bool ReplaceFileByRename(const QString& From, const QString& To);
