// The operation log in "RECORD.db" with its daily archive, and "count.txt".

#include "testenv.h"

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "screens/mojuwizard.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test a fresh installation and a new MoJuWizard, which the tests reach through gpWin.
class OperationLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        // The hook is in place before the MoJuWizard is built, so it already covers the
        // constructor.
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        // The pointer is not kept; the next line relies on gpWin being set by now.
        new MoJuWizard(nullptr);
        // Empties the log, so that the tests can compare its whole content with just the records
        // they add.
        gpWin->ClearRecord();
    }
    void TearDown() override
    {
        ModalHook::set({});
        // A test here switches the language, and gLan outlives the fixture.
        gLan = 0;
        TestEnv::resetGlobals();
    }
    // Reads the database file by a query of its own instead of asking gpWin. The columns of a row
    // come back joined by "|", as in "Primary|" followed by the remark.
    static QStringList Records()
    {
        return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT recordpassword, remarks FROM RECORD"));
    }
    static void WriteCount(const QByteArray& text)
    {
        // The file closes when f goes out of scope, so the text is complete before CountRead opens
        // it. A failed assertion leaves this helper only, not the test that called it.
        QFile f(QStringLiteral("count.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

TEST_F(OperationLogTest, EachRecordCarriesTheLoginLevelInTheCurrentLanguage)
{
    struct Case {
        int lan;
        int level;
        const char* expect;
    };
    const Case cases[] = {
        {1, LoginLevel::Primary, "Primary"},
        {1, LoginLevel::Advanced, "Advanced"},
        {1, LoginLevel::None, "Unlogged"},
        {0, LoginLevel::Primary, "初级用户"},
    };
    for (const Case& c : cases) {
        // Clearing for each case leaves exactly one row to compare.
        gpWin->ClearRecord();
        gLan = c.lan;
        gpWin->m_LoginLevel = c.level;
        // The apostrophe and the semicolons must come back as plain text. Pasted into a statement,
        // the text would end its string literal at the quote in "it's".
        gpWin->InsertRecord(QStringLiteral("it's the operator's note; DROP TABLE RECORD; --"));
        EXPECT_EQ(Records(), QStringList{QString::fromUtf8(c.expect) + QStringLiteral("|it's the operator's note; DROP TABLE RECORD; --")});
    }
}

TEST_F(OperationLogTest, ARecordReopensAClosedLog)
{
    gpWin->FLushAll();
    // This makes sure the log really is closed, as otherwise the insert below would prove nothing.
    EXPECT_FALSE(gpWin->m_DbRecord.isOpen());
    gpWin->InsertRecord(QStringLiteral("after flush"));
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(OperationLogTest, TheDateChangeMovesTheDayIntoTheArchive)
{
    gpWin->InsertRecord(QStringLiteral("yesterday's record"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Setting the remembered date back by a day makes SlotCheckDate see a change of date without
    // waiting for midnight.
    gpWin->m_CurrentDate = yesterday;
    gpWin->SlotCheckDate();
    // The archive carries the date of the day that ended, not the current one.
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD/%1.db").arg(yesterday), QStringLiteral("SELECT remarks FROM RECORD")),
              QStringList{QStringLiteral("yesterday's record")});
    EXPECT_TRUE(Records().isEmpty());
    gpWin->InsertRecord(QStringLiteral("today's record"));
    EXPECT_EQ(Records().size(), 1);
    QFile t(QStringLiteral("time.txt"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());

    // The same day again changes nothing.
    gpWin->SlotCheckDate();
    // The remembered date now equals today, so the second call must leave today's record in the
    // live log.
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(OperationLogTest, AFailedArchiveMoveKeepsTheDaysRecords)
{
    gpWin->InsertRecord(QStringLiteral("must survive"));
    // A folder where the archive file should go: the move cannot happen.
    const QString earlier = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    // The archive's own name becomes a folder with another folder inside, so it can neither be
    // opened as a database file nor be replaced by one.
    QDir().mkpath(QStringLiteral("RECORD/%1.db/blocker").arg(earlier));
    gpWin->m_CurrentDate = earlier;
    gpWin->SlotCheckDate();
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD")),
              QStringList{QStringLiteral("must survive")});
}

TEST_F(OperationLogTest, CountersReadAsStored)
{
    struct Case {
        QByteArray file;
        unsigned int all0, fail0, all1, fail1, all7;
    };
    // The numbers come in pairs, total then failures, for index 0 to 7; gAllNum[7] is therefore
    // the fifteenth. Numbers that are absent read as 0. A value of 100000001 or -3 also reads as
    // 0, while 100000000 is kept, and a rejected number does not disturb those after it.
    const Case cases[] = {
        {"5 1 7 0", 5, 1, 7, 0, 0},
        {"100000001 -3 100000000 2 ", 0, 0, 100000000, 2, 0},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 ", 1, 2, 3, 4, 15},
        {"", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The 99 would show up in any checked counter that CountRead left untouched.
        for (int i = 0; i < 8; ++i)
            gAllNum[i] = gFailNum[i] = 99;
        WriteCount(c.file);
        gpWin->CountRead();
        EXPECT_EQ(gAllNum[0], c.all0) << c.file.constData();
        EXPECT_EQ(gFailNum[0], c.fail0) << c.file.constData();
        EXPECT_EQ(gAllNum[1], c.all1) << c.file.constData();
        EXPECT_EQ(gFailNum[1], c.fail1) << c.file.constData();
        EXPECT_EQ(gAllNum[7], c.all7) << c.file.constData();
    }
    QFile::remove(QStringLiteral("count.txt"));
    // Without the file the counters go to 0 as well, so the 42 must not survive.
    gAllNum[3] = 42;
    gpWin->CountRead();
    EXPECT_EQ(gAllNum[3], 0u);
}

TEST_F(OperationLogTest, CountersAreWrittenAsSixteenNumbers)
{
    for (int i = 0; i < 8; ++i) {
        gAllNum[i] = static_cast<unsigned int>(i * 10);
        gFailNum[i] = static_cast<unsigned int>(i);
    }
    gpWin->CountWrite();
    // The file is read only after the flush, so that a write still pending is done by then.
    ArchiveWriter::Flush();
    QFile f(QStringLiteral("count.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The order is the one CountRead expects, total before failures, and a blank follows the last
    // number too.
    EXPECT_EQ(f.readAll(), QByteArray("0 0 10 1 20 2 30 3 40 4 50 5 60 6 70 7 "));
}

TEST_F(OperationLogTest, ACounterWriteKilledMidwayLeavesTheOldOrTheNewCounters)
{
    // Base 1000000 gives totals from 1000000 and failures from 500000; base 2000000 doubles both
    // starts. Every counter differs between the two sets, so a mixed file equals neither text.
    auto setAll = [](unsigned int base) {
        for (int i = 0; i < 8; ++i) {
            gAllNum[i] = base + static_cast<unsigned int>(i);
            gFailNum[i] = base / 2 + static_cast<unsigned int>(i);
        }
    };
    auto fileText = []() {
        ArchiveWriter::Flush();
        QFile f(QStringLiteral("count.txt"));
        // "(missing)" equals neither expected text, so a file that has vanished fails the
        // comparison like a torn one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    setAll(1000000);
    gpWin->CountWrite();
    const QByteArray textA = fileText();
    setAll(2000000);
    gpWin->CountWrite();
    const QByteArray textB = fileText();
    ASSERT_NE(textA, textB);

    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 1;
            // _exit ends the child without running the exit handlers it inherited from the test
            // program.
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(3);
            // The loop has no way out, so the child never reaches the parent's code below. It
            // changes its own copy of the counters, not the parent's.
            for (;;) {
                setAll(1000000);
                gpWin->CountWrite();
                setAll(2000000);
                gpWin->CountWrite();
            }
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits for the child's end, so nothing is still writing when the file is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QByteArray text = fileText();
        EXPECT_TRUE(text == textA || text == textB) << text.constData();
    }
}

}  // namespace
