#pragma once
// Passwords are kept as salted, slow hashes:
//   "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" (at most 99 bytes).
// A stored value without that prefix is a clear password from an older file.

#include <QByteArray>
#include <QString>

// The stored form of `clear` (a new random salt each time).
QByteArray HashPassword(const QString& clear);

// Whether `entry` matches the stored value; an empty stored value never matches.
bool VerifyPassword(const QByteArray& stored, const QString& entry);

// True when `stored` is already in the hashed form.
bool IsHashedPassword(const QByteArray& stored);
