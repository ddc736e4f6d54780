#pragma once
// The engine session: the databases (aliases) of this process, the private
// directory and the registered table passwords. One session per thread; the
// default session belongs to the user-interface thread.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDatabase;

namespace Storage {
class SessionStore;
}

class TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    static TSession& Default();

    const std::vector<TDatabase*>& Databases() const { return DatabaseList; }
    TDatabase* FindDatabase(const QString& Name) const;  // case-insensitive
    // The database of that name, connected. A name with "/", "\" or ":" is a
    // folder and gets a database of its own; an unknown alias raises.
    TDatabase& OpenDatabase(const QString& Name);

    QString PrivateDir;
    QString NetFileDir;  // kept for the callers; the engine needs none

    QStringList GetAliasNames() const;
    QStringList GetAliasParams(const QString& Alias) const;  // "PATH=" + folder
    QStringList GetDriverParams(const QString& Driver) const;
    // Table names of a database matching a wildcard pattern ("*.DB", "*").
    QStringList GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions) ;

    void AddPassword(const QString& Password);
    void RemovePassword(const QString& Password);
    void RemoveAllPasswords() { PasswordList.clear(); }
    const QStringList& Passwords() const { return PasswordList; }

    // Engine-internal.
    void Register(TDatabase* Database);
    void Unregister(TDatabase* Database);
    Storage::SessionStore& Store() { return *SessionStore; }

private:
    std::unique_ptr<Storage::SessionStore> SessionStore;
    std::vector<TDatabase*> DatabaseList;
    std::vector<std::unique_ptr<TDatabase>> Temporary;
    QStringList PasswordList;
};
