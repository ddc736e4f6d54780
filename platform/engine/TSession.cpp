/*
 * Keeps a session's list of databases, finds or opens them by name, and holds the passwords that
 * opening a table or query draws on. The list stores bare pointers to databases owned elsewhere;
 * only those OpenDatabase creates for a folder belong to the session, through Temporary.
 */
#include "platform/engine/TSession.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"

#include <QRegularExpression>

#include <algorithm>

TSession::TSession() : SessionStore(Storage::CreateSessionStore())
{
}

TSession::~TSession()
{
    // The session's own folder databases go first, while the list and the store still exist.
    Temporary.clear();
    // Loops over a copy, so a change to the list during a close cannot invalidate the iteration.
    // Each failure is caught by itself, so the remaining databases still get closed.
    for (TDatabase* D : std::vector<TDatabase*>(DatabaseList)) {
        try {
            D->Close();
        } catch (...) {
            LogSwallowedError(QStringLiteral("Datenbank %1 beim Schließen").arg(D->DatabaseName()));
        }
    }
}

TSession& TSession::Default()
{
    // Created on the first call and destroyed at program end.
    static TSession Session;
    return Session;
}

void TSession::Register(TDatabase* Database)
{
    DatabaseList.push_back(Database);
}

void TSession::Unregister(TDatabase* Database)
{
    DatabaseList.erase(std::remove(DatabaseList.begin(), DatabaseList.end(), Database), DatabaseList.end());
}

TDatabase* TSession::FindDatabase(const QString& Name) const
{
    for (TDatabase* D : DatabaseList)
        if (D->DatabaseName().compare(Name, Qt::CaseInsensitive) == 0)
            return D;
    return nullptr;
}

TDatabase& TSession::OpenDatabase(const QString& Name)
{
    TDatabase* D = FindDatabase(Name);
    if (!D) {
        // A name without a slash, backslash or colon can only be an alias, and an unregistered one
        // raises instead of creating a database.
        if (!Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QLatin1Char(':')))
            DatabaseError(QStringLiteral("Unbekannter Datenbankname: %1").arg(Name), TDbErrorKind::TableNotFound);
        auto Folder = std::make_unique<TDatabase>(this);
        // The folder text doubles as the name, which is what FindDatabase compares.
        Folder->SetDatabaseName(Name);
        Folder->SetDirectory(Name);
        D = Folder.get();
        // Ownership passes before Open runs, so D stays valid even if opening raises.
        Temporary.push_back(std::move(Folder));
    }
    D->Open();
    return *D;
}

QStringList TSession::GetAliasNames() const
{
    QStringList Names;
    // Leaves out unnamed databases and those named by a folder.
    for (TDatabase* D : DatabaseList)
        if (!D->DatabaseName().isEmpty() && !D->DatabaseName().contains(QRegularExpression(QStringLiteral("[/\\\\:]"))))
            Names << D->DatabaseName();
    Names.sort(Qt::CaseInsensitive);
    return Names;
}

QStringList TSession::GetAliasParams(const QString& Alias) const
{
    TDatabase* D = FindDatabase(Alias);
    if (!D)
        DatabaseError(QStringLiteral("Unbekannter Alias: %1").arg(Alias), TDbErrorKind::TableNotFound);
    return QStringList{QStringLiteral("PATH=") + D->Directory()};
}

QStringList TSession::GetDriverParams(const QString& Driver) const
{
    if (Driver.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
        DatabaseError(QStringLiteral("Unbekannter Treiber: %1").arg(Driver));
    return QStringList{QStringLiteral("PATH="), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
}

QStringList TSession::GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions)
{
    return OpenDatabase(DatabaseName).GetTableNames(Pattern, Extensions);
}

void TSession::AddPassword(const QString& Password)
{
    // Keeps each password once; the comparison is case-sensitive.
    if (!PasswordList.contains(Password))
        PasswordList << Password;
}

void TSession::RemovePassword(const QString& Password)
{
    PasswordList.removeAll(Password);
}
