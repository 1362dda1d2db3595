#include "core/wizardpara_sql.h"

#include <QVariant>

namespace ParamSql {

QString Value(QSqlQuery& query, const QString& table, const QString& name, bool* found)
{
    query.prepare(QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(table));
    query.addBindValue(name);
    const bool ok = query.exec() && query.next();
    const QString value = ok ? query.value(0).toString() : QString();
    query.finish();
    if (found)
        *found = ok;
    return value;
}

void Insert(QSqlQuery& query, const QString& table, const QString& name, const QString& value)
{
    query.prepare(QStringLiteral("INSERT INTO %1 (name, value) VALUES (?, ?)").arg(table));
    query.addBindValue(name);
    query.addBindValue(value);
    query.exec();
    query.finish();
}

void Update(QSqlQuery& query, const QString& table, const QString& name, const QString& value)
{
    query.prepare(QStringLiteral("UPDATE %1 SET value = ? WHERE name = ?").arg(table));
    query.addBindValue(value);
    query.addBindValue(name);
    query.exec();
    query.finish();
}

void Delete(QSqlQuery& query, const QString& table, const QString& name)
{
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(table));
    query.addBindValue(name);
    query.exec();
    query.finish();
}

Transaction::Transaction(QSqlQuery& query)
    : m_Query(query)
{
    // IMMEDIATE takes the write lock at once, so the save cannot fail half-way
    // for want of it.
    m_Open = m_Query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_Query.finish();
}

Transaction::~Transaction()
{
    if (m_Open) {
        m_Query.exec(QStringLiteral("ROLLBACK"));
        m_Query.finish();
    }
}

void Transaction::Commit()
{
    if (!m_Open)
        return;
    m_Open = false;
    if (!m_Query.exec(QStringLiteral("COMMIT"))) {
        m_Query.finish();
        m_Query.exec(QStringLiteral("ROLLBACK"));
    }
    m_Query.finish();
}

}  // namespace ParamSql
