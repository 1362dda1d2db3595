#pragma once
// The service code that grants the advanced login. It is kept apart from the
// parameter database (groups and exports must not carry it), as a hash in the
// password format, in "service.conf" of the installation folder.

#include <QByteArray>
#include <QString>

namespace ServiceCode {

inline const char* defaultCode() { return "7258"; }

// The file in the working directory (the installation folder).
QString fileName();

// The stored hash; empty when the file is missing or empty.
QByteArray load();

// Replaces the stored code with the hash of `clear`, which must be four
// digits. True when written.
bool save(const QString& clear);

// Whether `entry` is the code: against the stored hash, or against the
// default code when nothing is stored.
bool verify(const QByteArray& stored, const QString& entry);

}  // namespace ServiceCode
