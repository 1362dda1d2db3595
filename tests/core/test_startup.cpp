// The main window's start-up in a fresh installation folder, without cameras.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "kit/warnbox.h"
#include "screens/mojuwizard.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// Builds the main window in a freshly installed sandbox folder and checks what start-up leaves
// behind: databases, folders, log rows, boxes shown and reboot requests. A test first prepares or
// damages files, then calls Start, whose modal hook answers the boxes and keeps their texts in
// order, and last reads the results back through TestEnv. The fixture sets up and tears down once
// around a whole test. Tests that run several starts in a loop therefore reinstall, empty the list
// of boxes, drop the hook and reset the globals in each round.
struct Asked {
    QString text;
    bool question;
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        // Expected texts come from fixed columns of gaLanStr, so the tests begin from the same
        // language index.
        gLan = 0;
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it is dropped before the fixture is
        // destroyed; a box opened later would otherwise write into a dead vector.
        ModalHook::set({});
        TestEnv::resetGlobals();
    }

    // Builds the main window, answering every box with `yes` and keeping what was asked.
    void Start(bool yes = false)
    {
        ModalHook::set([this, yes](QDialog* box, const QString& text) {
            // The cast tells a yes/no box from a plain warning: only a ChooseBox, or a class
            // derived from it, counts as a question.
            asked.push_back({text, dynamic_cast<ChooseBox*>(box) != nullptr});
            return yes ? QDialog::Accepted : QDialog::Rejected;
        });
        // The pointer is not kept; the tests reach the window through gpWin, which has to be set
        // once the constructor returns.
        new MoJuWizard(nullptr);
    }

    // The assertion leaves only this helper, so after a failed open the calling test is marked as
    // failed but runs on. The file is flushed and closed when f goes out of scope, before start-up
    // reads it.
    static void WriteFile(const QString& name, const QByteArray& data)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // A file that cannot be opened reads as empty, just like a file without content. Where the
    // difference matters, existence is asked separately.
    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::vector<Asked> asked;
};

TEST_F(StartupTest, NoCameraKindAsksToClearSerialsAndLogsTheStart)
{
    Start(false);
    ASSERT_NE(gpWin, nullptr);
    EXPECT_EQ(gCameraID, CameraKind::None);
    EXPECT_EQ(numCamera, 2);
    EXPECT_EQ(gImageW, 1920);
    EXPECT_EQ(gImageH, 1080);
    EXPECT_EQ(gpWin->m_CurCammer, 2);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].question);
    EXPECT_EQ(asked[0].text, gaLanStr[134][0]);

    // The three databases are open on their connections.
    EXPECT_TRUE(gpWin->m_DbIn.isOpen());
    EXPECT_TRUE(gpWin->m_DbRecord.isOpen());
    EXPECT_TRUE(gpWin->m_DbT.isOpen());

    const QStringList rows = TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT recordtime, recordpassword, remarks FROM RECORD"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList cols = rows[0].split(QLatin1Char('|'));
    // The time of day changes from run to run, so only its form is checked: three pairs of digits
    // with dots, as in 09.00.00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")).match(cols[0]).hasMatch()) << cols[0].toStdString();
    EXPECT_EQ(cols[1], gaLanStr[156][0]);
    EXPECT_EQ(cols[2], gaLanStr[150][0].arg(2));

    // Image folders of both views, template and test-image folders.
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 8; ++d) {
            // For camera 2 and detect 7 these four checks look for camera2/detect7/NG,
            // camera2/detect7/OK, cammer27 and originalimage/cammer27.
            EXPECT_TRUE(QDir(QStringLiteral("./alarmimage/camera%1/detect%2/NG").arg(c).arg(d)).exists());
            EXPECT_TRUE(QDir(QStringLiteral("./alarmimage/camera%1/detect%2/OK").arg(c).arg(d)).exists());
            EXPECT_TRUE(QDir(QStringLiteral("./cammer%1%2").arg(c).arg(d)).exists());
            EXPECT_TRUE(QDir(QStringLiteral("./originalimage/cammer%1%2").arg(c).arg(d)).exists());
        }
    EXPECT_FALSE(QDir(QStringLiteral("./alarmimage/camera3")).exists());
    // Indexes count from 0, so with two cameras [1][7][1] is the last slot that must exist and
    // [2][0][0] the first that must not.
    EXPECT_NE(gpFailImage[1][7][1], nullptr);
    EXPECT_EQ(gpFailImage[2][0][0], nullptr);

    // Today's date is kept; nothing was archived; no reboot.
    EXPECT_EQ(ReadFile(QStringLiteral("time.txt")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    EXPECT_TRUE(QDir(QStringLiteral("./RECORD")).entryList(QDir::Files).isEmpty());
    // contains on a string list compares whole entries, so this looks for a line that is exactly
    // "reboot".
    EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));

    // The boxes now belong to the window and are still dialogs.
    EXPECT_EQ(gpWarnBox->parentWidget(), gpWin);
    EXPECT_EQ(gpChooseBox->parentWidget(), gpWin);
    EXPECT_TRUE(gpWarnBox->isWindow());
    EXPECT_FALSE(gpWarnBox->isVisible());
    EXPECT_TRUE(gpWin->m_DateTimer->isActive());
}

TEST_F(StartupTest, YesClearsTheStoredSerialsWithoutReboot)
{
    QStringList before = TestEnv::queryRows(QStringLiteral("SN.db"), QStringLiteral("SELECT name FROM sysparam"));
    ASSERT_EQ(before.size(), 8);
    // A stored serial in slot 3 goes.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
        db.setDatabaseName(QStringLiteral("SN.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE sysparam SET value = '4103212345' WHERE name = 'serialNB3'")));
        db.close();
    }
    // Done after the block has closed, because Qt wants no QSqlDatabase or QSqlQuery left on a
    // connection when it is removed. The window then opens the file with no second connection in
    // its way.
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));

    Start(true);
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("SN.db"), QStringLiteral("SELECT value FROM sysparam WHERE name = 'serialNB3'")),
              QStringList{QStringLiteral("0")});
    const QStringList remarks = TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
    EXPECT_TRUE(remarks.contains(QStringLiteral("Save SN 1: 0")));
    EXPECT_TRUE(remarks.contains(QStringLiteral("Save SN 2: 0")));
    // Slot 3 is cleared in the file all the same; log rows are expected for the first two serials,
    // and numCamera is 2 in a start without cameras.
    EXPECT_FALSE(remarks.contains(QStringLiteral("Save SN 3: 0")));
    EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
}

TEST_F(StartupTest, AStoredDateOfAnotherDayArchivesTheLog)
{
    WriteFile(QStringLiteral("time.txt"), "2026-03-04");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
        db.setDatabaseName(QStringLiteral("RECORD.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO RECORD VALUES ('09.00.00', 'x', 'old day')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));

    Start(false);
    // The archive takes its name from the date stored in time.txt, not from today, and holds the
    // row inserted above. That row must then be gone from the live log.
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD/2026-03-04.db"), QStringLiteral("SELECT remarks FROM RECORD")),
              QStringList{QStringLiteral("old day")});
    // The new day's log starts empty but for the start record.
    EXPECT_EQ(TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD")),
              QStringList{gaLanStr[150][0].arg(2)});
    EXPECT_EQ(ReadFile(QStringLiteral("time.txt")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
}

TEST_F(StartupTest, AStoredDateThatIsNoDateNeverBecomesAPath)
{
    WriteFile(QStringLiteral("time.txt"), "../../escaped");
    // When time.txt holds no date, the archive is named after the day RECORD.db was last modified.
    // The day is read before Start, because start-up writes to that file and would change it.
    const QString stamp = QFileInfo(QStringLiteral("RECORD.db")).lastModified().date().toString(QStringLiteral("yyyy-MM-dd"));
    Start(false);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("../../escaped.db")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("RECORD/%1.db").arg(stamp)));
}

TEST_F(StartupTest, ABrokenParameterFileIsReplacedAndTheSystemReboots)
{
    gLan = 0;   // the message is English whatever the stored language
    // The 40 characters repeated 40 times give 1600 bytes, more than SQLite's 100-byte header, so
    // a whole header is there to be read and rejected.
    WriteFile(QStringLiteral("PARAM.db"), QByteArray("this is not a database at all, just text").repeated(40));
    Start(false);
    // The warning has to be the first box; others, such as the question about the serials, may
    // follow it.
    ASSERT_GE(asked.size(), 1u);
    EXPECT_FALSE(asked[0].question);
    EXPECT_EQ(asked[0].text, gaLanStr[160][1]);
    EXPECT_EQ(ReadFile(QStringLiteral("PARAM.db")), ReadFile(QStringLiteral("paraGroup/default/PARAM.db")));
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
    EXPECT_TRUE(gpWin->m_DbIn.isOpen());
}

// The three databases, each with a row the operator made.
struct DbFile {
    const char* file;
    const char* customise;
    // Gives "1" while the operator's row is still in the file and "0" once a replacement has taken
    // its place.
    const char* check;
    // Row of gaLanStr whose column 1 holds the warning for this file. PARAM.db and SN.db share row
    // 160.
    int entry;
};
// The order matters: the set-aside test walks this table and its own list of replacement files
// with the same index.
const DbFile kDbFiles[] = {
    {"PARAM.db", "INSERT INTO sysparam VALUES ('customised', '42')", "SELECT count(*) FROM sysparam WHERE name = 'customised'", 160},
    {"RECORD.db", "INSERT INTO RECORD VALUES ('09.00.00', 'x', 'customised')", "SELECT count(*) FROM RECORD WHERE remarks = 'customised'", 135},
    {"SN.db", "INSERT INTO sysparam VALUES ('customised', '42')", "SELECT count(*) FROM sysparam WHERE name = 'customised'", 160},
};

// The stamps have a fixed width with the year first, so sorting by name also sorts by age, oldest
// first.
QStringList AsideFiles(const QString& file)
{
    return QDir().entryList({file + QStringLiteral(".broken-*")}, QDir::Files, QDir::Name);
}

TEST_F(StartupTest, ADatabaseAnotherProcessHoldsIsWaitedForAndKept)
{
    for (const DbFile& c : kDbFiles) {
        SCOPED_TRACE(c.file);
        TestEnv::freshInstall();
        asked.clear();
        const QString file = QString::fromLatin1(c.file);
        // queryRows is used here to run an INSERT, which returns no rows. That the row really went
        // in shows only in the count after the start.
        EXPECT_TRUE(TestEnv::queryRows(file, QString::fromLatin1(c.customise)).isEmpty());
        // Longer than SQLite's own wait on a busy file, well inside the start-up's.
        const int holder = TestEnv::HoldLock(file, {QStringLiteral("BEGIN EXCLUSIVE")}, 6000);
        ASSERT_GT(holder, 0);
        QElapsedTimer started;
        started.start();
        Start(false);
        EXPECT_TRUE(TestEnv::WaitHolder(holder));
        // The lock is held for 6000 ms, but the clock starts only after HoldLock has returned; 500
        // ms are left for that gap. A start that did not wait for the lock would finish well below
        // this.
        EXPECT_GE(started.elapsed(), 5500);

        // Other boxes are allowed here, since a start without cameras asks about the serials; only
        // the warning for this file must not appear.
        for (const Asked& a : asked)
            EXPECT_NE(a.text, gaLanStr[c.entry][1]);
        EXPECT_EQ(TestEnv::queryRows(file, QString::fromLatin1(c.check)), QStringList{QStringLiteral("1")});
        EXPECT_TRUE(AsideFiles(file).isEmpty());
        EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
        EXPECT_TRUE(gpWin->m_DbIn.isOpen() && gpWin->m_DbRecord.isOpen() && gpWin->m_DbT.isOpen());
        EXPECT_EQ(TestEnv::programLog().filter(QStringLiteral("database %1 is locked by another process").arg(file)).size(), 1);
        ModalHook::set({});
        TestEnv::resetGlobals();
    }
}

TEST_F(StartupTest, ADatabaseStillHeldAfterTheWaitIsToldAndLeftAlone)
{
    // One second of waiting against a lock held for three, so start-up gives up while the other
    // process still has the file.
    MoJuWizard::SetDatabaseWait(1000);
    for (const DbFile& c : kDbFiles) {
        SCOPED_TRACE(c.file);
        TestEnv::freshInstall();
        asked.clear();
        const QString file = QString::fromLatin1(c.file);
        EXPECT_TRUE(TestEnv::queryRows(file, QString::fromLatin1(c.customise)).isEmpty());
        const QByteArray before = ReadFile(file);
        const int holder = TestEnv::HoldLock(file, {QStringLiteral("BEGIN EXCLUSIVE")}, 3000);
        ASSERT_GT(holder, 0);
        // Remembers the length of the log so that only lines written by this start are counted
        // below.
        const qsizetype logged = TestEnv::programLog().size();
        Start(false);
        EXPECT_TRUE(TestEnv::WaitHolder(holder));

        ASSERT_GE(asked.size(), 1u);
        EXPECT_FALSE(asked[0].question);
        EXPECT_EQ(asked[0].text, gaLanStr[c.entry][1]);
        // Read after the holder has ended. A locked file is not a broken one, so the operator's
        // row must still be there, with no copy set aside and no reboot.
        EXPECT_EQ(TestEnv::queryRows(file, QString::fromLatin1(c.check)), QStringList{QStringLiteral("1")});
        EXPECT_TRUE(AsideFiles(file).isEmpty());
        EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
        const QStringList log = TestEnv::programLog().mid(logged);
        EXPECT_EQ(log.filter(QStringLiteral("database %1 is locked by another process").arg(file)).size(), 1);
        EXPECT_EQ(log.filter(QStringLiteral("database %1 could not be read").arg(file)).size(), 1);
        // The rest of the start goes on.
        EXPECT_EQ(numCamera, 2);
        ModalHook::set({});
        TestEnv::resetGlobals();
    }
    // The wait belongs to the class and not to one window, so the short value would carry over
    // into later tests in the same process.
    MoJuWizard::SetDatabaseWait(30000);
}

TEST_F(StartupTest, ABrokenDatabaseIsSetAsideBeforeItIsReplaced)
{
    struct Kind {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Kind kinds[] = {
        {"not a database", [](const QString& f) { WriteFile(f, QByteArray("this is not a database at all, just text").repeated(40)); }},
        {"corrupt pages",
         [](const QString& f) {
             QByteArray d = ReadFile(f);
             // The first 4096 bytes stay as they are, so the file still begins like a database and
             // the damage is met only further in. A file of 8192 bytes gets its second half filled
             // with 0xab.
             ASSERT_GE(d.size(), 8192);
             d.replace(4096, d.size() - 4096, QByteArray(d.size() - 4096, '\xab'));
             WriteFile(f, d);
         }},
        {"without its table", [](const QString& f) { EXPECT_TRUE(TestEnv::queryRows(f, QStringLiteral("DROP TABLE %1").arg(f == QLatin1String("RECORD.db") ? QStringLiteral("RECORD") : QStringLiteral("sysparam"))).isEmpty()); }},
        {"missing", [](const QString& f) { QFile::remove(f); }},
    };
    // Same order as kDbFiles. RECORD.db is replaced from RECORDNULL.db, the other two from the
    // default parameter group.
    const char* replacements[] = {"paraGroup/default/PARAM.db", "RECORDNULL.db", "paraGroup/default/SN.db"};
    for (int i = 0; i < 3; ++i) {
        const DbFile& c = kDbFiles[i];
        const QString file = QString::fromLatin1(c.file);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(c.file) + ": " + k.name);
            TestEnv::freshInstall();
            asked.clear();
            // Three earlier ones: the oldest goes, the newest three stay.
            for (const char* stamp : {"20200101-000000", "20200102-000000", "20200103-000000"})
                WriteFile(file + QStringLiteral(".broken-") + QLatin1String(stamp), stamp);
            k.make(file);
            // Both values are taken before Start, which moves the damaged file away. For the
            // "missing" kind there is nothing to move.
            const bool existed = QFileInfo::exists(file);
            const QByteArray broken = ReadFile(file);
            Start(false);

            ASSERT_GE(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, gaLanStr[c.entry][1]);
            if (file == QLatin1String("RECORD.db"))   // the start record is in it already
                EXPECT_EQ(TestEnv::queryRows(file, QStringLiteral("SELECT remarks FROM RECORD")), QStringList{gaLanStr[150][0].arg(2)});
            else
                EXPECT_EQ(ReadFile(file), ReadFile(QString::fromLatin1(replacements[i])));
            EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
            const QStringList aside = AsideFiles(file);
            if (existed) {
                ASSERT_EQ(aside.size(), 3);
                EXPECT_EQ(aside[0], file + QStringLiteral(".broken-20200102-000000"));
                EXPECT_EQ(aside[1], file + QStringLiteral(".broken-20200103-000000"));
                EXPECT_TRUE(QRegularExpression(QStringLiteral("\\.broken-\\d{8}-\\d{6}$")).match(aside[2]).hasMatch());
                // The new copy carries a later stamp than the three from 2020, so it sorts last.
                // It must match the damaged file byte for byte, which shows that the file was kept
                // before the replacement came in.
                EXPECT_EQ(ReadFile(aside[2]), broken);
            } else {
                // Nothing was set aside, so no earlier copy had to make room and all three remain.
                EXPECT_EQ(aside.size(), 3);
            }
            ModalHook::set({});
            TestEnv::resetGlobals();
        }
    }
}

TEST_F(StartupTest, ABrokenDefaultTooMeansNoRebootLoop)
{
    WriteFile(QStringLiteral("PARAM.db"), "garbage");
    WriteFile(QStringLiteral("paraGroup/default/PARAM.db"), "garbage as well");
    Start(false);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, gaLanStr[160][1]);
    // A restart would meet the same two unusable files again, so start-up shows the warning and
    // carries on without rebooting.
    EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
    // The rest of the start goes on.
    EXPECT_EQ(numCamera, 2);
}

TEST_F(StartupTest, ABrokenRecordFileIsReplacedFromTheEmptyOne)
{
    WriteFile(QStringLiteral("RECORD.db"), "garbage");
    Start(false);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, gaLanStr[135][1]);
    EXPECT_TRUE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("reboot")));
    EXPECT_TRUE(gpWin->m_DbRecord.isOpen());
}

TEST_F(StartupTest, TheUpdateHookRunsOnlyWhenNobodyElseCouldWriteIt)
{
    struct Case {
        QFileDevice::Permissions perms;
        bool runs;
    };
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // As file modes these are 0700, 0702 and 0720: write permission for either others or the group
    // is enough to keep the hook from running.
    for (const Case& c : {Case{own, true}, Case{own | QFileDevice::WriteOther, false}, Case{own | QFileDevice::WriteGroup, false}}) {
        TestEnv::freshInstall();
        asked.clear();
        WriteFile(QStringLiteral("update.sh"), "#!/bin/sh\necho updated\n");
        // Set explicitly, because the mode of a newly created file depends on the umask of the
        // process.
        QFile::setPermissions(QStringLiteral("update.sh"), c.perms);
        Start(false);
        // The hook is deleted whether or not it ran, so it cannot be picked up again by the next
        // start.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("update.sh")));
        const QStringList actions = TestEnv::sandboxLog(QStringLiteral("actions.log"));
        EXPECT_EQ(actions.contains(QStringLiteral("./update.sh")), c.runs);
        ModalHook::set({});
        TestEnv::resetGlobals();
    }
}

// The first two numbers in statm are the total and the resident size in pages, so the second is
// multiplied by the page size: 1000 pages of 4096 bytes give 4,096,000. If the file cannot be
// opened or parsed the result is 0.
long ResidentBytes()
{
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

TEST_F(StartupTest, ImageSlotsCostNoMemoryUntilWrittenAndReadAsZero)
{
    Start(false);
    ASSERT_EQ(gImageLen, 1920 * 1080);
    // Eight cameras at 1920 x 1080: 128 slots of 8 MB.
    for (auto& cam : gpFailImage)
        for (auto& det : cam)
            for (auto*& slot : det) {
                // The slots made by the start with two cameras are dropped first, so that the call
                // below has to make the full set. free accepts the null pointers of cameras that
                // had none.
                std::free(slot);
                slot = nullptr;
            }
    numCamera = 8;
    const size_t slotBytes = static_cast<size_t>(gImageLen) * 4;
    // 1920 * 1080 * 4 is 8,294,400 bytes a slot; times 128 slots that makes 1,061,683,200 bytes.
    const size_t allBytes = slotBytes * 8 * 8 * 2;
    const long before = ResidentBytes();
    gpWin->MakeImageSlots();
    // Measured before the vector of zeros is allocated, whose 8,294,400 written bytes would count
    // as growth.
    const long grown = ResidentBytes() - before;
    // The limit is a fiftieth of the total, about 21 MB. Filling the slots with zeros by hand
    // would touch every page and make about 1 GB resident.
    EXPECT_LT(grown, static_cast<long>(allBytes / 50)) << "resident memory grew by " << grown << " bytes";

    const std::vector<unsigned char> zero(slotBytes, 0);
    for (int c = 0; c < 8; ++c)
        for (int d = 0; d < 8; ++d)
            for (int k = 0; k < 2; ++k) {
                ASSERT_NE(gpFailImage[c][d][k], nullptr);
                EXPECT_EQ(std::memcmp(gpFailImage[c][d][k], zero.data(), slotBytes), 0) << c << " " << d << " " << k;
            }
}

TEST_F(StartupTest, AnUpdateHookThatCannotStartIsDeletedWithALogLine)
{
    struct Case {
        QByteArray text;
        QFileDevice::Permissions perms;
        const char* logged;
    };
    const QFileDevice::Permissions rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Each case lacks one thing: the first has an interpreter line but no execute permission, the
    // second may be executed but does not begin with "#!".
    const Case cases[] = {
        {"#!/bin/sh\necho updated\n", rw, "update.sh not run: not executable"},
        {"echo updated\n", rw | QFileDevice::ExeOwner, "update.sh not run: no interpreter line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        TestEnv::freshInstall();
        asked.clear();
        WriteFile(QStringLiteral("update.sh"), c.text);
        QFile::setPermissions(QStringLiteral("update.sh"), c.perms);
        const qsizetype logged = TestEnv::programLog().size();
        Start(false);
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("update.sh")));
        EXPECT_FALSE(TestEnv::sandboxLog(QStringLiteral("actions.log")).contains(QStringLiteral("./update.sh")));
        // Exactly one line with the reason is expected, counted from the length noted before this
        // start.
        EXPECT_EQ(TestEnv::programLog().mid(logged).filter(QString::fromLatin1(c.logged)).size(), 1);
        ModalHook::set({});
        TestEnv::resetGlobals();
    }
}

}  // namespace
