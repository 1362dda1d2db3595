// The operation log ("RECORD.db" with its daily archive) and the cycle counters
// ("count.txt"), kept by the main window and written by the archive's writer:
// a caller, the detection cycle above all, never waits for the disk.

#include "screens/mojuwizard.h"

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"

#include <QDate>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <glog/logging.h>

#include <functional>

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

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// `work` on a connection of the calling thread opened for it alone: a
// connection serves only the thread that opened it, and none stays open on
// the file the day's roll-over moves.
void WithRecordDb(const std::function<void(QSqlDatabase&)>& work)
{
    const QString name = QStringLiteral("dbRecord-write-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral("RECORD.db"));
        if (db.open())
            work(db);
        else
            LOG(WARNING) << "RECORD.db not opened: " << db.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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
    // The screens' connection (the record page reads through it) as before.
    if (OnGuiThread() && !EnsureRecordOpen(m_DbRecord))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = now.toString(QStringLiteral("hh.mm.ss"));
    const QString level = LevelText(m_LoginLevel);
    NetReport::Record(now, level, text);   // before the row, whether or not it lands
    ArchiveWriter::Job job;
    job.kind = ArchiveWriter::Kind::Small;
    job.what = QStringLiteral("the record \"%1\" of %2").arg(text, time);
    job.run = [time, level, text] {
        WithRecordDb([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO RECORD (recordtime, recordpassword, remarks) VALUES (?, ?, ?)"));
            q.addBindValue(time);
            q.addBindValue(level);
            q.addBindValue(text);
            if (!q.exec())
                LOG(WARNING) << "record not written: " << q.lastError().text().toStdString();
        });
    };
    ArchiveWriter::Post(std::move(job));
}

void MoJuWizard::ClearRecord()
{
    if (OnGuiThread() && !EnsureRecordOpen(m_DbRecord))
        return;
    // After the rows handed over before it, like any other write of the log.
    ArchiveWriter::Call([] {
        WithRecordDb([](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DELETE FROM RECORD"));
        });
    });
}

void MoJuWizard::FLushAll()
{
    // Whatever is queued for the disk lands before the files are let go.
    ArchiveWriter::Flush();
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

    // On the writer: the rows handed over before go into the old day's file,
    // those after into the new one.
    const QString archive = m_RecordDir.absolutePath();
    ArchiveWriter::Call([day = m_CurrentDate, archive]() mutable {
        // The archive is named after the day of its records; a stored date that is
        // not a real date would make a path of it, so the file's own date stands in.
        if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
            day = QFileInfo(QStringLiteral("RECORD.db")).lastModified().date().toString(QStringLiteral("yyyy-MM-dd"));
        bool moved = false;
        if (QFileInfo::exists(QStringLiteral("RECORD.db"))) {
            QDir().mkpath(archive);
            const QString target = archive + QStringLiteral("//") + day + QStringLiteral(".db");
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
            QFile::setPermissions(QStringLiteral("RECORD.db"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    });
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
    // Taken now, written by the archive's writer; a newer write waiting in the
    // queue takes the place of an older one.
    QByteArray out;
    for (int i = 0; i < 8; ++i) {
        out += QByteArray::number(static_cast<qint32>(gAllNum[i])) + ' ';
        out += QByteArray::number(static_cast<qint32>(gFailNum[i])) + ' ';
    }
    ArchiveWriter::Job job;
    job.kind = ArchiveWriter::Kind::Latest;
    job.key = QStringLiteral("count.txt");
    job.run = [out] {
        // Written aside and renamed over: a power cut leaves the old counters or the new.
        QSaveFile f(QStringLiteral("count.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        f.write(out);
        if (!f.commit())
            LOG(INFO) << "count.txt not written: " << f.errorString().toStdString();
    };
    ArchiveWriter::Post(std::move(job));
}
