/*
 * Reads and writes single name/value rows through the caller's statement object and groups writes
 * into one SQLite transaction. Each row function finishes its statement before returning, leaving
 * the object free for the next call. Transaction works on that same object: row calls made between
 * its construction and Commit are kept together, and without a successful Commit they are rolled
 * back.
 */
#include "core/wizardpara_sql.h"

#include <QElapsedTimer>
#include <QString>
#include <QSqlError>
#include <QThread>
#include <QVariant>

#include <algorithm>

#include <glog/logging.h>

namespace ParamSql {

// A failed statement looks like a missing row: empty text and `found` false. An empty stored value
// differs only in `found`, which may be null.
QString Value(QSqlQuery& query, const QString& table, const QString& name, bool* found)
{
    // A placeholder cannot stand for a table name, so that is put into the text.
    query.prepare(QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(table));
    query.addBindValue(name);
    const bool ok = query.exec() && query.next();
    const QString value = ok ? query.value(0).toString() : QString();
    query.finish();
    if (found)
        *found = ok;
    return value;
}

bool Insert(QSqlQuery& query, const QString& table, const QString& name, const QString& value)
{
    query.prepare(QStringLiteral("INSERT INTO %1 (name, value) VALUES (?, ?)").arg(table));
    query.addBindValue(name);
    query.addBindValue(value);
    const bool ok = query.exec();
    query.finish();
    return ok;
}

// True even when no row matched, so a caller that needs the row must look for it first.
bool Update(QSqlQuery& query, const QString& table, const QString& name, const QString& value)
{
    query.prepare(QStringLiteral("UPDATE %1 SET value = ? WHERE name = ?").arg(table));
    query.addBindValue(value);
    query.addBindValue(name);
    const bool ok = query.exec();
    query.finish();
    return ok;
}

bool Delete(QSqlQuery& query, const QString& table, const QString& name)
{
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(table));
    query.addBindValue(name);
    const bool ok = query.exec();
    query.finish();
    return ok;
}

Transaction::Transaction(QSqlQuery& query)
    : m_Query(query)
{
    // IMMEDIATE takes the write lock at once, so the save cannot fail half-way
    // for want of it. Another process may hold it: tried again for as long as
    // the connection waits on a busy file, but never longer than a save may.
    if (m_Query.exec(QStringLiteral("PRAGMA busy_timeout")) && m_Query.next())
        m_BusyMs = m_Query.value(0).toInt();
    m_Query.finish();
    // A wait of 5000 ms becomes 500, 200 stays, and an unread one (-1) becomes 0, which still
    // allows one try.
    const int busyMs = std::clamp(m_BusyMs, 0, kSaveLockWaitMs);
    if (m_BusyMs > busyMs) {
        m_Query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyMs));
        m_Query.finish();
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        m_Open = m_Query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_Query.finish();
        if (m_Open || waited.elapsed() >= busyMs)
            break;
        QThread::msleep(20);
    }
    if (!m_Open) {
        LOG(INFO) << "save not made, the stored rows stay as they were: BEGIN IMMEDIATE failed ("
                  << m_Query.lastError().text().toStdString() << ")";
        RestoreWait();
    }
}

Transaction::~Transaction()
{
    if (m_Open) {
        m_Query.exec(QStringLiteral("ROLLBACK"));
        m_Query.finish();
    }
    RestoreWait();
}

void Transaction::RestoreWait()
{
    if (m_BusyMs > kSaveLockWaitMs) {
        m_Query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_BusyMs));
        m_Query.finish();
    }
    m_BusyMs = -1;
}

bool Transaction::IsOpen() const
{
    return m_Open;
}

bool Transaction::Commit()
{
    if (!m_Open)
        return false;
    // Cleared first, so the destructor does not roll back a second time.
    m_Open = false;
    const bool committed = m_Query.exec(QStringLiteral("COMMIT"));
    if (!committed) {
        LOG(INFO) << "save not made, the stored rows stay as they were: COMMIT failed ("
                  << m_Query.lastError().text().toStdString() << ")";
        m_Query.finish();
        // A failed COMMIT can leave the transaction open, which would block the next BEGIN.
        m_Query.exec(QStringLiteral("ROLLBACK"));
    }
    m_Query.finish();
    RestoreWait();
    return committed;
}

}  // namespace ParamSql
