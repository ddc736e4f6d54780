#pragma once
// The registry read like an ini file (key = file, sub-key = section), under a
// root of the caller's choice rather than always the current user's.
#include "platform/os/TRegistry.h"

class TBBRegIniFile : public TRegistry {
public:
    // Opens Key under Root, creating it when missing; a key that cannot be
    // opened or created leaves the object at the root without a word.
    TBBRegIniFile(const QString& Key, HKEY Root);

    // Value Ident of the sub-key Section, or Default when either is missing.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;

private:
    QString FileName;
};
