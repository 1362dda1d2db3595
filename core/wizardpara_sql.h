#pragma once
// Row access to the name/value tables of the parameter database, one
// statement at a time on the statement object the caller owns. Names and
// values are always bound; table names come only from fixed texts and slot
// numbers, never from data.

#include <QSqlQuery>
#include <QString>

namespace ParamSql {

// The value of the first row called `name`; `found` tells whether there is one.
QString Value(QSqlQuery& query, const QString& table, const QString& name, bool* found);
// Each false when its statement failed (a row that is not there is no failure).
bool Insert(QSqlQuery& query, const QString& table, const QString& name, const QString& value);
bool Update(QSqlQuery& query, const QString& table, const QString& name, const QString& value);
bool Delete(QSqlQuery& query, const QString& table, const QString& name);

// The longest a save waits for another process's lock on the file: the
// saves run where the cycle does, so they give up soon and say so.
constexpr int kSaveLockWaitMs = 500;

// A save that reaches the file whole or not at all: a kill or a power cut in
// the middle leaves the rows as they were before it began.
class Transaction
{
public:
    explicit Transaction(QSqlQuery& query);
    ~Transaction();   // rolls back what was not committed
    // False when the write lock could not be had: the caller saves nothing.
    bool IsOpen() const;
    bool Commit();   // false (and logged) when nothing was saved

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void RestoreWait();

    QSqlQuery& m_Query;
    bool m_Open = false;
    int m_BusyMs = -1;   // the connection's own wait, put back at the end
};

}  // namespace ParamSql
