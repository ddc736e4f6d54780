#pragma once
// The registry, kept in files: HKEY_LOCAL_MACHINE in the Windows directory,
// HKEY_CURRENT_USER in the user's configuration folder. Key paths ("\"
// between keys) and value names compare without regard to case; values are
// strings or integers.
//
// Every call reads the file anew; every write locks the file against other
// processes, reads it, changes it and replaces it whole, so two processes
// writing at once lose nothing.
#include "platform/os/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    TRegistry();   // root HKEY_CURRENT_USER, no key open
    ~TRegistry();

    HKEY RootKey() const { return Root; }
    void SetRootKey(HKEY Value);   // closes the open key; other roots raise ERegistryException
    // The open key's path below the root, without a leading "\"; empty at the root.
    QString CurrentPath() const { return Path; }

    // A key starting with "\" counts from the root, any other from the open key.
    // With CanCreate a missing key is created with every key above it.
    bool OpenKey(const QString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& Key);
    void CloseKey();
    bool KeyExists(const QString& Key) const;
    bool DeleteKey(const QString& Key);   // with every key below it

    // The calls below work on the open key (the root when none is open).
    bool ValueExists(const QString& Name) const;
    QString ReadString(const QString& Name) const;   // empty when missing; raises for an integer value
    int ReadInteger(const QString& Name) const;      // raises when missing or a string value
    // Raise ERegistryException on a key opened read-only or a file that cannot
    // be written.
    void WriteString(const QString& Name, const QString& Value);
    void WriteInteger(const QString& Name, int Value);
    bool DeleteValue(const QString& Name);
    QStringList GetKeyNames() const;                 // the open key's direct sub-keys
    QStringList GetValueNames() const;

    static QString FileOf(HKEY Root);

private:
    QString Absolute(const QString& Key) const;
    void CheckWritable() const;

    HKEY Root = HKEY_CURRENT_USER;
    QString Path;
    bool ReadOnly = false;
};
