/*
 * Gives a test process its own numbered copies of the installation under one scratch root, and
 * tears down the globals between windows. freshInstall has to run first: it sets the root, the
 * current folder and the sandbox variable which the log, database and save helpers then rely on.
 * The database helpers each open a named connection of their own, and the lock helpers pair a
 * forked child with a later wait.
 */
#include "testenv.h"

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "engine/savefialimagethread.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestEnv {
namespace {
QString gInstall;
QString gRoot;
// A forked child inherits both this and gRoot, but its own pid differs, so OwnsRoot is false
// there.
qint64 gRootOwner = 0;
int gCounter = 0;

// Only the process that made the scratch folder removes it (tests fork).
bool OwnsRoot()
{
    return !gRoot.isEmpty() && gRootOwner == QCoreApplication::applicationPid();
}
}  // namespace

void removeScratch()
{
    if (OwnsRoot())
        QDir(gRoot).removeRecursively();
}

QString installDir()
{
    return gInstall;
}

QString freshInstall()
{
    if (gRoot.isEmpty()) {
        QString base = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
        gRoot = QStringLiteral("%1/mmtest-%2-%3").arg(base).arg(QCoreApplication::applicationName()).arg(QCoreApplication::applicationPid());
        gRootOwner = QCoreApplication::applicationPid();
        // A folder left by an earlier process with the same name and pid would otherwise mix with
        // the new copies.
        QDir(gRoot).removeRecursively();
        QDir().mkpath(gRoot);
    }
    // Every copy is 20-odd MB: the one the test has left goes (the log folder
    // of the first one stays, glog writes there).
    if (OwnsRoot() && !gInstall.isEmpty() && gCounter > 1)
        QDir(gInstall).removeRecursively();
    // The first call makes install1. The second makes install2 and removes nothing, as the counter
    // is still 1; the third removes install2 and makes install3.
    const QString dir = QStringLiteral("%1/install%2").arg(gRoot).arg(++gCounter);
    // Throws on failure, before the current folder, the sandbox variable or gInstall change.
    // Symbolic links are copied as links, not followed.
    std::filesystem::copy(MM_STAGE_DIR, dir.toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    QDir().mkpath(dir + QStringLiteral("/sandbox"));
    // The save helpers open "PARAM.db" by relative name, so it resolves inside this copy.
    QDir::setCurrent(dir);
    qputenv("MOULD_SANDBOX", (dir + QStringLiteral("/sandbox")).toUtf8());
    gInstall = dir;
    return dir;
}

QString sandbox()
{
    return SysAction::sandboxDir();
}

QStringList sandboxLog(const QString& name)
{
    QFile f(sandbox() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList queryRows(const QString& dbFile, const QString& sql)
{
    // The archive's writer lands what was handed over before it is read.
    ArchiveWriter::Flush();
    QStringList rows;
    // The inner block ends the life of the query and the handle before removeDatabase, which needs
    // the connection out of use.
    const QString name = QStringLiteral("testenv-query");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            // A failed open or statement gives an empty list, the same as a query without rows.
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList cols;
                    // A NULL column becomes empty text: 1, NULL, b gives "1||b".
                    for (int i = 0; i < q.record().count(); ++i)
                        cols << q.value(i).toString();
                    rows << cols.join(QLatin1Char('|'));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void SaveOnConnection(const QString& connection, const SaveFn& save)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        // On failure this returns from the helper, so `save` never runs on a closed connection.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        save(q);
    }
    QSqlDatabase::removeDatabase(connection);
}

void SaveForever(int readyFd, const SaveFn& first, const SaveFn& second)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child-save"));
    db.setDatabaseName(QStringLiteral("PARAM.db"));
    if (!db.open())
        ::_exit(3);
    QSqlQuery q(db);
    const char go = 1;
    // Sent only after the open succeeded, so a reader that gets the byte knows the saves are about
    // to begin.
    if (::write(readyFd, &go, 1) != 1)
        ::_exit(4);
    for (;;) {
        first(q);
        second(q);
    }
}

// The child reports over a pipe: 1 once every statement ran, 0 on failure. `statements` must leave
// a transaction open, or the closing COMMIT fails and WaitHolder returns false.
int HoldLock(const QString& dbFile, const QStringList& statements, int holdMs)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-holder"));
            db.setDatabaseName(dbFile);
            ok = db.open();
            QSqlQuery q(db);
            for (const QString& s : statements)
                ok = ok && q.exec(s);
            const char go = ok ? 1 : 0;
            if (::write(ready[1], &go, 1) != 1 || !ok)
                ::_exit(3);
            ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            // Resets the last statement, so that an unfinished read can't get in the way of the
            // COMMIT.
            q.finish();
            ok = q.exec(QStringLiteral("COMMIT"));
        }
        ::_exit(ok ? 0 : 4);
    }
    ::close(ready[1]);
    char go = 0;
    // With the parent's write end closed, a child that dies without writing makes read return 0
    // instead of blocking.
    const bool held = child > 0 && ::read(ready[0], &go, 1) == 1 && go == 1;
    ::close(ready[0]);
    // A child that failed is reaped here, since the caller only gets -1.
    if (!held && child > 0)
        WaitHolder(child);
    return held ? child : -1;
}

bool WaitHolder(int pid)
{
    int status = 0;
    // The check on pid matters: waitpid with HoldLock's -1 would wait for any child. A pid can be
    // waited for once; a second call returns false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString soundDir()
{
    return QDir::tempPath() + QStringLiteral("/mmsound-%1").arg(QCoreApplication::applicationPid());
}

QString programLogDir()
{
    // Fixed to install1, whatever the current copy is, because the log stays in the first one.
    return gRoot + QStringLiteral("/install1/cnt_net/cnt_log_app");
}

QStringList programLog()
{
    QStringList lines;
    const QDir dir(programLogDir());
    // Oldest file first, so the lines come in rough time order. Links are skipped, as glog's link
    // to its newest log would give those lines twice.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            lines << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

void resetGlobals()
{
    // The cycle's thread works on everything freed below.
    if (gpWin)
        gpWin->m_Cycle->StopThread();
    // The archiver reads the slots freed below.
    if (gpSaveFialImageThread) {
        gpSaveFialImageThread->requestInterruption();
        // A QThread must not be deleted while it runs.
        gpSaveFialImageThread->wait();
        delete gpSaveFialImageThread;
        gpSaveFialImageThread = nullptr;
    }
    delete gpNet;   // frees its shares
    gpNet = nullptr;
    if (gpWin) {
        // The queries let go of their connections first, then the handles are dropped, so the
        // names can be removed further down.
        gpWin->m_QueryIn = QSqlQuery();
        gpWin->m_QueryT = QSqlQuery();
        gpWin->m_DbIn = QSqlDatabase();
        gpWin->m_DbT = QSqlDatabase();
        gpWin->m_DbRecord = QSqlDatabase();
        delete gpWin;   // takes the boxes it adopted with it
        gpWin = nullptr;
    } else {
        // Without a window nothing has adopted the boxes, so they are deleted here.
        delete gpWarnBox;
        delete gpChooseBox;
    }
    gpWarnBox = nullptr;
    gpChooseBox = nullptr;
    for (const QString& c : {QStringLiteral("dbIn"), QStringLiteral("dbRecord"), QStringLiteral("dbT")})
        if (QSqlDatabase::contains(c))
            QSqlDatabase::removeDatabase(c);
    delete gpControlIO;   // its poll thread and port stay for the next window
    gpControlIO = nullptr;
    delete gpWPara;
    delete gpWParaBak;
    gpWPara = gpWParaBak = nullptr;
    for (auto& cam : gpFailImage)
        for (auto& det : cam)
            for (auto*& slot : det) {
                // Empty slots are fine, as free ignores null; clearing each one keeps a second
                // reset from freeing it again.
                std::free(slot);
                slot = nullptr;
            }
    numCamera = 0;
    gCameraID = CameraKind::None;
}

}  // namespace TestEnv
