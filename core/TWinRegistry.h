#pragma once
// A registry key held open for string values in sub-keys, as the document
// archive's hand-over reads and writes them.
#include "platform/os/TRegistry.h"

class TWinRegistry : public TRegistry {
public:
    // Opens KeyPath below Root, creating it when missing.
    TWinRegistry(HKEY Root, const QString& KeyPath);

    QString KeyPath() const { return Key; }

    // The string value of a sub-key of the open key, or Default when the
    // sub-key or the value is missing. The open key stays as it was.
    QString ReadKeyString(const QString& SubKey, const QString& ValueName, const QString& Default);
    // Creates the sub-key when missing and writes the value; the open key stays.
    void WriteKeyString(const QString& SubKey, const QString& ValueName, const QString& Value);

private:
    QString Key;
};
