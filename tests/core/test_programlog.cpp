// The program log folder stays bounded: glog's earlier files are pruned by
// age and by size, the files being written and anything else stay.

#include "testenv.h"

#include "core/glogsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>

#include <glog/logging.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Taken once, so that file names, file times and the time given to Prune all count from the same
// moment.
const QDateTime kNow = QDateTime::currentDateTime();

// Builds a name from the severity, the start time and the process number, ending for example in
// ".4242log". The number keeps files of the same second apart.
QString Name(const char* severity, const QDateTime& started, int pid = 4242)
{
    return QStringLiteral("mouldmonitor.box.root.log.%1.%2.%3log")
        .arg(QLatin1String(severity), started.toString(QStringLiteral("yyyyMMdd-hhmmss")))
        .arg(pid);
}

void Put(const QString& dir, const QString& name, int bytes, int daysAgo)
{
    QFile f(dir + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // At most 4096 bytes are really written; the resize adds the rest, so even a file of half the
    // kept size takes little disk space.
    f.write(QByteArray(std::min(bytes, 4096), 'l'));
    f.flush();   // a later write would date the file now
    ASSERT_TRUE(f.resize(bytes));   // sparse beyond the first page
    // The time is set last, since writing and resizing would renew it. The extra 60 seconds put a
    // file clearly past its age: 40 means 40 days and a minute.
    ASSERT_TRUE(f.setFileTime(kNow.addDays(-daysAgo).addSecs(-60), QFileDevice::FileModificationTime));
}

QStringList Left(const QString& dir)
{
    // The System filter also lists a link whose target is gone, so a link stays visible after its
    // file was pruned. Folders are left out.
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Blocks above the per-thread caches and below the mapping threshold: each
// call takes the arena's lock.
[[noreturn]] void Allocate()
{
    // The volatile pointers keep the compiler from dropping the pairs of malloc and free.
    char* volatile kept[8] = {};
    for (unsigned i = 0;; ++i) {
        // Each slot is freed eight rounds after it was filled; in the first eight rounds it is
        // still null, which free ignores. The sizes jump about between 2000 and 61999 bytes, for
        // example 5352 at i = 8.
        std::free(kept[i % 8]);
        char* p = static_cast<char*>(std::malloc(2000 + (i * 7919u) % 60000));
        p[0] = static_cast<char>(i);
        kept[i % 8] = p;
    }
}

class ProgramLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        // Pruning is tried in a separate folder, away from the one the running program logs to.
        dir = QDir::current().absoluteFilePath(QStringLiteral("prunetest"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    QString dir;
};

TEST_F(ProgramLog, EarlierFilesGoByAgeThenByTotalSize)
{
    struct Case {
        const char* name;
        int keepDays;
        qint64 keepBytes;
        QStringList left;
    };
    // Days ago: INFO 40, 35, 10, 5, 2 (the newest, being written); WARNING 50
    // (its only file, so the newest of its kind); 1000 bytes each.
    const QString info40 = Name("INFO", kNow.addDays(-41)), info35 = Name("INFO", kNow.addDays(-36)),
                  info10 = Name("INFO", kNow.addDays(-11)), info5 = Name("INFO", kNow.addDays(-6)),
                  info2 = Name("INFO", kNow.addDays(-3)), warn50 = Name("WARNING", kNow.addDays(-51));
    const QString others[] = {QStringLiteral("notes.txt"), QStringLiteral("mouldmonitor.box.root.log.INFO.old"),
                              QStringLiteral("PARAM.db")};
    // With 30 days, info40 and info35 go by age, while warn50 stays as the newest of its severity.
    // With 1500 bytes, info5 still fits with its 1000, and info10 would make it 2000. The two
    // current files are not counted in this, since they alone come to 2000.
    const Case cases[] = {
        {"by age", 30, 1000000, {info10, info2, info5, warn50}},
        {"by size", 30, 1500, {info2, info5, warn50}},
        {"nothing kept beside the current files", 30, 0, {info2, warn50}},
        {"all young enough", 60, 1000000, {info10, info2, info35, info40, info5, warn50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + QStringLiteral("/older"));
        Put(dir, info40, 1000, 40);
        Put(dir, info35, 1000, 35);
        Put(dir, info10, 1000, 10);
        Put(dir, info5, 1000, 5);
        Put(dir, info2, 1000, 2);
        Put(dir, warn50, 1000, 50);
        // These are older and larger than any log file here, so only their names can save them.
        for (const QString& o : others)
            Put(dir, o, 5000, 90);
        // Has the same name and age as a file that is pruned one level up.
        Put(dir + QStringLiteral("/older"), info40, 1000, 40);
        ASSERT_TRUE(QFile::link(info2, dir + QStringLiteral("/mouldmonitor.INFO")));

        QStringList want = c.left;
        for (const QString& o : others)
            want << o;
        want << QStringLiteral("mouldmonitor.INFO");
        want.sort();
        const int removed = GLog::Prune(dir, c.keepDays, c.keepBytes, kNow);
        EXPECT_EQ(Left(dir), want);
        // Six log files were laid out, so "by age", which leaves four, must report two removed.
        EXPECT_EQ(removed, 6 - c.left.size());
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/older/") + info40));   // sub-folders are not the log's
    }
}

TEST_F(ProgramLog, TheSetUpPrunesTheFolderAndLoggingGoesOn)
{
    const QString logDir = TestEnv::programLogDir();
    // Makes this run's own file exist, so that it is the newest of its severity and not one of the
    // files laid out below.
    LOG(INFO) << "before the pruning";
    // Files of earlier runs, too old, and a folder grown past the size kept.
    Put(logDir, Name("INFO", kNow.addDays(-400), 11), 100, 400);
    Put(logDir, Name("INFO", kNow.addDays(-2), 12), static_cast<int>(GLog::kKeepBytes / 2), 2);
    // Counted from the newest, 1000 bytes and one half fit into kKeepBytes; the second half
    // exceeds it by those 1000 bytes, so process number 12 goes and 13 stays.
    Put(logDir, Name("INFO", kNow.addDays(-1), 13), static_cast<int>(GLog::kKeepBytes / 2), 1);
    Put(logDir, Name("INFO", kNow.addDays(-1).addSecs(10), 14), 1000, 1);
    QStringList before = Left(logDir);
    ASSERT_GE(before.size(), 5);

    char name[] = "mouldmonitor";
    char* argv[] = {name, nullptr};
    const QByteArray dir = (logDir + QLatin1Char('/')).toLocal8Bit();
    // Setting up logging once more on the same folder is what starts the pruning here.
    GLog again(dir.constData(), argv, nullptr);
    const QStringList after = Left(logDir);
    EXPECT_FALSE(after.contains(Name("INFO", kNow.addDays(-400), 11)));
    EXPECT_FALSE(after.contains(Name("INFO", kNow.addDays(-2), 12)));
    EXPECT_TRUE(after.contains(Name("INFO", kNow.addDays(-1), 13)));
    EXPECT_TRUE(after.contains(Name("INFO", kNow.addDays(-1).addSecs(10), 14)));

    LOG(INFO) << "after the pruning";
    EXPECT_TRUE(TestEnv::programLog().join(QLatin1Char('\n')).contains(QStringLiteral("after the pruning")));
    // The two files that were kept are removed by hand, so they do not weigh on the log folder
    // afterwards.
    for (const QString& f : {Name("INFO", kNow.addDays(-1), 13), Name("INFO", kNow.addDays(-1).addSecs(10), 14)})
        QFile::remove(logDir + QLatin1Char('/') + f);
}

TEST_F(ProgramLog, TerminationWhileAllocatingEndsTheProgramAndIsLogged)
{
    LOG(INFO) << "the informational file and its link exist from here";
    std::mt19937 rng(27);
    int hung = 0;
    // A child that hangs costs three seconds of waiting, so the test gives up after three of them.
    for (int trial = 0; trial < 40 && hung < 3; ++trial) {
        SCOPED_TRACE(trial);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A second thread: a process of one thread takes no arena lock.
            std::thread other(Allocate);
            // Neither thread ever returns, so the child stays in this block. The signal is meant
            // to strike while an allocator lock is held: a handler that allocates would then wait
            // for a lock its own interrupted thread holds.
            Allocate();
        }
        // Waits 20 to 50 ms, so that the signals meet the children at different points of their
        // work.
        usleep(20000 + rng() % 30000);
        ASSERT_EQ(kill(child, SIGTERM), 0);
        int status = 0;
        pid_t ended = 0;
        // Polls 300 times at 10 ms, three seconds in all; waitpid returns 0 as long as the child
        // is running.
        for (int i = 0; i < 300 && ended == 0; ++i) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0)
                usleep(10000);
        }
        if (ended != child) {
            // A hanging child is killed and reaped, so that none is left behind, and its trial is
            // only counted.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ++hung;
            continue;
        }
        // The handler must let the signal take its normal effect after logging, so that the status
        // shows SIGTERM and not an ordinary exit. The pattern below names this child's number with
        // a blank after it, so the dump of an earlier trial cannot pass for it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        // glog's dump: "*** SIGTERM (@0x...) received by PID <pid> (TID ...".
        EXPECT_TRUE(TestEnv::programLog().join(QLatin1Char('\n')).contains(
            QRegularExpression(QStringLiteral("\\*\\*\\* SIGTERM \\(@0x[0-9a-f]+\\) received by PID %1 ").arg(child))));
    }
    EXPECT_EQ(hung, 0) << "children still running 3 s after SIGTERM";
}

}  // namespace
