#include "core/password.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

const QByteArray kPrefix = QByteArrayLiteral("pbkdf2-sha256$");
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count beyond this is not ours; it would only stall the login.
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString& clear, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clear.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Takes as long for every pair of the same length, wherever they differ.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = qMax(a.size(), b.size());
    unsigned int diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned int>(x ^ y);
    }
    return diff == 0;
}

}  // namespace

QByteArray HashPassword(const QString& clear)
{
    if (clear.isEmpty())
        return QByteArray();
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return kPrefix + QByteArray::number(kIterations) + '$' + salt.toBase64() + '$'
         + Derive(clear, salt, kIterations).toBase64();
}

bool IsHashedPassword(const QByteArray& stored)
{
    return stored.startsWith(kPrefix);
}

bool VerifyPassword(const QByteArray& stored, const QString& entry)
{
    if (stored.isEmpty() || entry.isEmpty())
        return false;
    if (!IsHashedPassword(stored)) {
        // A clear password of an older file, Latin-1 like the field; an entry
        // that Latin-1 cannot hold is not it (it would turn into '?').
        const QByteArray latin1 = entry.toLatin1();
        if (QString::fromLatin1(latin1) != entry)
            return false;
        return SameBytes(stored, latin1);
    }
    const QList<QByteArray> parts = stored.mid(kPrefix.size()).split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    return SameBytes(Derive(entry, salt.decoded, iterations), hash.decoded);
}
