// The operation log ("RECORD.db" with its daily archive) and the cycle counters
// ("count.txt"), kept by the main window.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "screens/mojuwizard.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <glog/logging.h>

namespace {

bool EnsureRecordOpen(QSqlDatabase& db)
{
    if (db.isOpen())
        return true;
    if (!QSqlDatabase::contains(QStringLiteral("dbRecord")))
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
    else
        db = QSqlDatabase::database(QStringLiteral("dbRecord"), false);
    db.setDatabaseName(QStringLiteral("RECORD.db"));
    return db.open();
}

QString LevelText(int level)
{
    if (level == LoginLevel::Advanced)
        return Lan(154);
    if (level == LoginLevel::Primary)
        return Lan(155);
    return Lan(156);
}

}  // namespace

void MoJuWizard::InsertRecord(QString text)
{
    // The log's connection belongs to the window's thread; the cycle's lines
    // follow without waiting.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, text] { InsertRecord(text); }, Qt::QueuedConnection);
        return;
    }
    if (!EnsureRecordOpen(m_DbRecord))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = now.toString(QStringLiteral("hh.mm.ss"));
    const QString level = LevelText(m_LoginLevel);
    NetReport::Record(now, level, text);   // before the row, whether or not it lands
    QSqlQuery q(m_DbRecord);
    q.prepare(QStringLiteral("INSERT INTO RECORD (recordtime, recordpassword, remarks) VALUES (?, ?, ?)"));
    q.addBindValue(time);
    q.addBindValue(level);
    q.addBindValue(text);
    q.exec();
}

void MoJuWizard::ClearRecord()
{
    if (!EnsureRecordOpen(m_DbRecord))
        return;
    QSqlQuery q(m_DbRecord);
    q.exec(QStringLiteral("DELETE FROM RECORD"));
}

void MoJuWizard::FLushAll()
{
    m_QueryT.finish();
    m_DbT.close();
    m_QueryIn.finish();
    m_DbIn.close();
    m_DbRecord.close();
    QThread::msleep(500);
}

void MoJuWizard::SlotCheckDate()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (today == m_CurrentDate)
        return;
    m_DbRecord.close();

    // The archive is named after the day of its records; a stored date that is
    // not a real date would make a path of it, so the file's own date stands in.
    QString day = m_CurrentDate;
    if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
        day = QFileInfo(QStringLiteral("RECORD.db")).lastModified().date().toString(QStringLiteral("yyyy-MM-dd"));

    bool moved = false;
    if (QFileInfo::exists(QStringLiteral("RECORD.db"))) {
        QDir().mkpath(m_RecordDir.absolutePath());
        const QString target = m_RecordDir.absolutePath() + QStringLiteral("//") + day + QStringLiteral(".db");
        if (QFileInfo::exists(target))
            QFile::remove(target);
        moved = QFile::rename(QStringLiteral("RECORD.db"), target);
        if (!moved)
            LOG(INFO) << "could not archive RECORD.db as " << target.toStdString() << "; the day's records stay";
    } else {
        moved = true;
    }
    // A fresh, empty log only once the old one is safe in the archive.
    if (moved) {
        QFile::remove(QStringLiteral("RECORD.db"));
        QFile::copy(QStringLiteral("RECORDNULL.db"), QStringLiteral("RECORD.db"));
        QFile::setPermissions(QStringLiteral("RECORD.db"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QThread::msleep(300);

    m_CurrentDate = today;
    QFile f(QStringLiteral("time.txt"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(today.toUtf8());
}

void MoJuWizard::CountRead()
{
    QFile f(QStringLiteral("count.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (int i = 0; i < 8; ++i)
            gAllNum[i] = gFailNum[i] = 0;
        return;
    }
    QTextStream in(&f);
    auto next = [&in]() -> unsigned int {
        QString word;
        in >> word;
        bool ok = false;
        const qlonglong v = word.toLongLong(&ok);
        if (!ok)
            return 0;
        // Taken as unsigned 32 bits: a negative number counts as too large.
        const unsigned int u = static_cast<unsigned int>(static_cast<qint32>(v));
        return u > 100000000u ? 0u : u;
    };
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = next();
        gFailNum[i] = next();
    }
}

void MoJuWizard::CountWrite()
{
    // Written aside and renamed over: a power cut leaves the old counters or the new.
    QSaveFile f(QStringLiteral("count.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QByteArray out;
    for (int i = 0; i < 8; ++i) {
        out += QByteArray::number(static_cast<qint32>(gAllNum[i])) + ' ';
        out += QByteArray::number(static_cast<qint32>(gFailNum[i])) + ' ';
    }
    f.write(out);
    if (!f.commit())
        LOG(INFO) << "count.txt not written: " << f.errorString().toStdString();
}
