#pragma once
// Table passwords are kept as a salted, stretched hash (PBKDF2 with
// HMAC-SHA-256), never as text.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace EnginePasswords {

QByteArray NewSalt();
QByteArray Hash(const QString& Password, const QByteArray& Salt);
// Whether one of the passwords gives the hash.
bool AnyMatches(const QStringList& Passwords, const QByteArray& Salt, const QByteArray& Hash);

}  // namespace EnginePasswords
