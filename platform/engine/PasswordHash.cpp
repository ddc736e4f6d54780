/*
 * Derives a table password's hash with PBKDF2 and tests a list of passwords against a stored hash.
 * NewSalt gives the salt that goes into Hash, and AnyMatches runs Hash itself, keeping each result
 * for the life of the process.
 */
#include "platform/engine/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <map>
#include <tuple>

namespace EnginePasswords {

namespace {

// Part of every hash's result: a hash made with another count no longer matches.
constexpr int Rounds = 10000;

}  // namespace

QByteArray NewSalt()
{
    QByteArray Salt(16, Qt::Uninitialized);
    // Four 32-bit numbers fill exactly the 16 bytes allocated above.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(Salt.data()), 4);
    return Salt;
}

// One block of PBKDF2-HMAC-SHA-256: 32 bytes.
QByteArray Hash(const QString& Password, const QByteArray& Salt)
{
    QMessageAuthenticationCode Mac(QCryptographicHash::Sha256, Password.toUtf8());
    Mac.addData(Salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray U = Mac.result();
    QByteArray Result = U;
    // Starts at 1 because the U computed above is already the first round.
    for (int i = 1; i < Rounds; ++i) {
        Mac.reset();
        Mac.addData(U);
        U = Mac.result();
        for (int b = 0; b < Result.size(); ++b)
            Result[b] = static_cast<char>(Result[b] ^ U[b]);
    }
    return Result;
}

bool AnyMatches(const QStringList& Passwords, const QByteArray& Salt, const QByteArray& Expected)
{
    // Opening a protected table again should not pay the stretching again.
    static std::map<std::tuple<QString, QByteArray>, QByteArray> Known;
    for (const QString& P : Passwords) {
        // The salt belongs to the key, since one password gives a different hash under each salt.
        auto Key = std::make_tuple(P, Salt);
        auto It = Known.find(Key);
        if (It == Known.end())
            It = Known.emplace(Key, Hash(P, Salt)).first;
        if (It->second == Expected)
            return true;
    }
    return false;
}

}  // namespace EnginePasswords
