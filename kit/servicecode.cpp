/*
 * Keeps the service code as a hash in a file and checks entries against a hash the caller passes
 * in, so a saved change counts only once the caller has loaded it again.
 */
#include "kit/servicecode.h"

#include "core/password.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace ServiceCode {

QString fileName()
{
    return QStringLiteral("service.conf");
}

QByteArray load()
{
    QFile f(fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the newline that save() adds.
    return f.readAll().trimmed();
}

bool save(const QString& clear)
{
    // Always four digits: the timed form splits the entry after them.
    static const QRegularExpression kFourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!kFourDigits.match(clear).hasMatch())
        return false;
    // QSaveFile replaces the old file only in commit(), so a failed write keeps the old code.
    QSaveFile f(fileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(HashPassword(clear) + '\n');
    return f.commit();
}

bool verify(const QByteArray& stored, const QString& entry)
{
    if (entry.isEmpty())
        return false;
    if (stored.isEmpty())
        return entry == QLatin1String(defaultCode());
    return VerifyPassword(stored, entry);
}

}  // namespace ServiceCode
