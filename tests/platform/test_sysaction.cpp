// The system-action sandbox: the action log, the stand-in mount table, the
// USB stick functions and the clock.

#include "testenv.h"

#include "core/systemfuncs.h"
#include "platform/sysaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Puts a file where the code under test will look for a system path: sysPath gives the real place,
// the folders above it are made and an older file is emptied. A failed open ends only this helper,
// because ASSERT returns from the function it stands in; the calling test is marked as failed but
// runs on.
void WriteSandboxFile(const QString& path, const QByteArray& data)
{
    const QString full = SysAction::sysPath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

TEST(SystemActions, ActionsAreLoggedOneLineEachWithBlankArgumentsQuoted)
{
    TestEnv::freshInstall();
    EXPECT_EQ(SysAction::run(QStringLiteral("amixer"), {QStringLiteral("set"), QStringLiteral("Master"), QStringLiteral("80%")}), 0);
    // Only the argument with a blank gets quotes; /etc/hosts in the same line stays bare.
    SysAction::run(QStringLiteral("cp"), {QStringLiteral("./my file.txt"), QStringLiteral("/etc/hosts")});
    SysAction::run(QStringLiteral("init"), {QStringLiteral("0")});
    // Setting the clock leaves a log line as well, each part padded to two digits: 8:05:09 becomes
    // T08:05:09.
    EXPECT_TRUE(SysAction::setClock(QDateTime(QDate(2026, 12, 19), QTime(8, 5, 9))));
    EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")),
              (QStringList{QStringLiteral("amixer set Master 80%"), QStringLiteral("cp \"./my file.txt\" /etc/hosts"),
                           QStringLiteral("init 0"), QStringLiteral("clock 2026-12-19T08:05:09")}));
}

TEST(SystemActions, CopiesReplaceTheTargetWithTheGivenMode)
{
    TestEnv::freshInstall();
    {
        // The inner block closes the file, so its bytes are written out before the first copy
        // reads them.
        QFile f(QStringLiteral("./secret.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("psk\r\n");
    }
    // An earlier target readable by all, in a folder that exists.
    WriteSandboxFile(QStringLiteral("/etc/app/secret.conf"), "old");
    // This is mode 0604. The first row wants 0600, so a copy that kept the mode of the old file
    // would fail.
    QFile::setPermissions(SysAction::sysPath(QStringLiteral("/etc/app/secret.conf")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    struct Row {
        // A target that ends in a slash is a folder and the file keeps its own name in it;
        // otherwise the target names the file itself.
        QString target, lands;
        int mode;
    } rows[] = {
        {QStringLiteral("/etc/app/"), QStringLiteral("/etc/app/secret.conf"), 0600},
        {QStringLiteral("/etc/new/folder/"), QStringLiteral("/etc/new/folder/secret.conf"), 0600},   // folder made
        {QStringLiteral("/etc/hostname"), QStringLiteral("/etc/hostname"), 0644},
    };
    QStringList lines;
    for (const Row& r : rows) {
        EXPECT_TRUE(SysAction::copy(QStringLiteral("./secret.conf"), r.target, r.mode)) << r.target.toStdString();
        const QString landed = SysAction::sysPath(r.lands);
        QFile f(landed);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.lands.toStdString();
        EXPECT_EQ(f.readAll(), QByteArray("psk\r\n"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(landed).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 0777), r.mode) << r.lands.toStdString();
        // The log holds the target as the caller gave it, not the sandbox path it was mapped to.
        lines << QStringLiteral("cp -f ./secret.conf ") + r.target;
    }
    // A missing source copies nothing and says so.
    EXPECT_FALSE(SysAction::copy(QStringLiteral("./missing"), QStringLiteral("/etc/app/"), 0600));
    // A failed copy is logged too, so the log ends with four lines for three files copied.
    lines << QStringLiteral("cp -f ./missing /etc/app/");
    EXPECT_FALSE(QFile::exists(SysAction::sysPath(QStringLiteral("/etc/app/missing"))));
    EXPECT_EQ(TestEnv::sandboxLog(QStringLiteral("actions.log")), lines);
    // No temporary is left beside a target.
    EXPECT_EQ(QDir(SysAction::sysPath(QStringLiteral("/etc/app"))).entryList(QDir::Files), QStringList{"secret.conf"});
}

TEST(SystemActions, SystemPathsLieInsideTheSandbox)
{
    TestEnv::freshInstall();
    EXPECT_EQ(SysAction::sysPath(QStringLiteral("/etc/network/interfaces")),
              TestEnv::installDir() + QStringLiteral("/sandbox/etc/network/interfaces"));
    EXPECT_EQ(SysAction::sysPath(QStringLiteral("/proc/mounts")), TestEnv::sandbox() + QStringLiteral("/proc/mounts"));
}

TEST(UsbStick, FindUSeesOnlyAMountOnOpt)
{
    struct Case {
        QByteArray mounts;
        bool found;
    };
    // The false rows are near misses: /optical and /opt2 begin like the mount point, and /dev/opt
    // has the name on the device side. The last row needs its explicit length of 40: built from
    // the literal alone, the array would end at the NUL and the /opt text behind it would never
    // reach the file.
    const Case cases[] = {
        {"proc /proc proc rw 0 0\n", false},
        {"/dev/sdb1 /opt vfat rw 0 0\n", true},
        {"/dev/sda2 /optical ext4 rw 0 0\n", false},
        {"/dev/sdb1 /opt2 vfat rw 0 0\n", false},
        {"/dev/opt /mnt ext4 rw 0 0\n", false},
        {"proc /proc proc rw 0 0\n/dev/sdc1 /opt vfat rw 0 0\n", true},
        {QByteArray("none /x tmpfs rw 0 0\n\0/dev/sdb1 /opt vfat\n", 40), false},   // text ends at the first NUL
    };
    for (const Case& c : cases) {
        TestEnv::freshInstall();
        WriteSandboxFile(QStringLiteral("/proc/mounts"), c.mounts);
        EXPECT_EQ(FindU(), c.found) << c.mounts.constData();
    }
    // Starting afresh drops the table that the last row wrote.
    TestEnv::freshInstall();
    EXPECT_FALSE(FindU());   // no mount table at all
}

TEST(UsbStick, MountTriesTheSecondDeviceOnlyWhenTheFirstFails)
{
    struct Case {
        // The flags say which device files exist before the call; mounts lists the mount attempts
        // expected, in order.
        bool sdb1, sdc1;
        int result;
        QStringList mounts;
    };
    const QString sdb = QStringLiteral("mount -t vfat /dev/sdb1 /opt");
    const QString sdc = QStringLiteral("mount -t vfat /dev/sdc1 /opt");
    const Case cases[] = {
        {true, true, 1, {sdb}},
        {false, true, 1, {sdb, sdc}},
        {false, false, 0, {sdb, sdc}},
    };
    for (const Case& c : cases) {
        TestEnv::freshInstall();
        // An empty file is enough to make a device present for the mount.
        if (c.sdb1)
            WriteSandboxFile(QStringLiteral("/dev/sdb1"), "");
        if (c.sdc1)
            WriteSandboxFile(QStringLiteral("/dev/sdc1"), "");
        EXPECT_EQ(FindU_ByManual(), c.result);
        QStringList actions = TestEnv::sandboxLog(QStringLiteral("actions.log"));
        ASSERT_FALSE(actions.isEmpty());
        // The unmount comes before any attempt and in every case. Taking it off leaves just the
        // mount lines; the check for an empty list above is needed because takeFirst requires an
        // entry.
        EXPECT_EQ(actions.takeFirst(), QStringLiteral("umount /opt"));
        EXPECT_EQ(actions, c.mounts);
        // A mount that succeeds must also appear in the table that FindU reads, and a failed one
        // must not.
        EXPECT_EQ(FindU(), c.result == 1);
    }
}

}  // namespace
