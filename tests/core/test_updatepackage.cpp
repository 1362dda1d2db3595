// Signed update archives: the signature check, the entries that refuse an
// archive, and the installation into the working directory at start.

#include "signedarchive.h"
#include "testenv.h"

#include "core/updatepackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace {

using SignedArchive::Entry;

// The text "<missing>" stands for a file that cannot be opened, so a failed comparison tells it
// from an empty one.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test a fresh installation and a key pair of its own. The tests use relative names, so
// they all work in the current directory. The fixture owns `key`: a test that replaces it frees
// the old one first, and TearDown frees the last.
class Update : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        key = SignedArchive::MakeKey(QStringLiteral("update.pub"));
        ASSERT_NE(key, nullptr);
    }
    void TearDown() override { EVP_PKEY_free(key); }
    // Signs only once the archive is completely written, since the signature covers its bytes.
    // With `sign` false no signature is made. The assertions need a void function, and on failure
    // they return from this helper alone.
    void Place(const QVector<Entry>& entries, bool sign = true)
    {
        ASSERT_TRUE(SignedArchive::WriteTarGz(QStringLiteral("newupdate.tar.gz"), entries));
        if (sign) {
            ASSERT_TRUE(SignedArchive::Sign(key, QStringLiteral("newupdate.tar.gz")));
        }
    }
    // True as soon as one of the three names exists. InstallPending has to clear them all, whether
    // it installs or refuses.
    static bool Leftovers()
    {
        return QFileInfo::exists(QStringLiteral("newupdate.tar.gz")) || QFileInfo::exists(QStringLiteral("newupdate.tar.gz.sig"))
            || QFileInfo::exists(QStringLiteral(".update-staging"));
    }
    EVP_PKEY* key = nullptr;
};

// Starts from a set that verifies, then spoils one thing per case and restores the set, so that
// each refusal has a single cause.
TEST_F(Update, VerifyTakesOnlyTheSignatureOfTheKeyOverTheWholeFile)
{
    QFile f(QStringLiteral("a.tar.gz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("some archive bytes");
    f.close();
    ASSERT_TRUE(SignedArchive::Sign(key, QStringLiteral("a.tar.gz")));
    EXPECT_TRUE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));

    struct Case { const char* name; std::function<void()> spoil; };
    // Each QFile closes at the end of its lambda, so the change is on disk before Verify reads it.
    // ReadWrite keeps the other bytes: seek(3) and one written byte turn "some" into "somX" while
    // the length stays the same. The key of "another key" is freed at once, because only the file
    // it leaves behind matters.
    const Case cases[] = {
        {"changed byte", [] { QFile g("a.tar.gz"); g.open(QIODevice::ReadWrite); g.seek(3); g.write("X"); }},
        {"no signature", [] { QFile::remove("a.tar.gz.sig"); }},
        {"short signature", [] { QFile g("a.tar.gz.sig"); g.open(QIODevice::ReadWrite); g.resize(63); }},
        {"no key", [] { QFile::remove("update.pub"); }},
        {"another key", [] { EVP_PKEY_free(SignedArchive::MakeKey("update.pub")); }},
        {"key not PEM", [] { QFile g("update.pub"); g.open(QIODevice::WriteOnly | QIODevice::Truncate); g.write("junk"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QFile::copy does not overwrite, so the backup names must be free here. The renames at
        // the end of each turn free them again.
        QFile::copy("a.tar.gz", "b.tar.gz");
        QFile::copy("a.tar.gz.sig", "b.tar.gz.sig");
        QFile::copy("update.pub", "keep.pub");
        c.spoil();
        EXPECT_FALSE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));
        // QFile::rename fails when its target exists, so whatever the case left has to go first.
        // Removing a file the case already deleted does no harm.
        for (const char* n : {"a.tar.gz", "a.tar.gz.sig", "update.pub"})
            QFile::remove(n);
        QFile::rename("b.tar.gz", "a.tar.gz");
        QFile::rename("b.tar.gz.sig", "a.tar.gz.sig");
        QFile::rename("keep.pub", "update.pub");
        // Proves the restoring worked. Otherwise the next case could be refused for the damage of
        // this one.
        ASSERT_TRUE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));
    }
}

TEST_F(Update, AVerifiedArchiveIsInstalledWithoutGroupOrOtherWriteThenRemoved)
{
    // Covers files, a folder, a symbolic link and a hard link. The modes 0777 and 0666 carry the
    // group and other write bits that must be gone afterwards. The hard link names an entry that
    // comes earlier in the same archive. PARAM.db is accepted here as a plain file, while a folder
    // of that name is refused in the next test.
    Place({{"update.sh", 'f', "#!/bin/sh\necho hi\n", 0777},
           {"images", 'd', {}, 0777},
           {"images/new.bmp", 'f', "BM-new", 0666},
           {"PARAM.db", 'f', "new parameters", 0644},
           {"help/link", 'l', "p1.png", 0777},
           {"images/copy.bmp", 'h', "images/new.bmp", 0644}});
    EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::Installed);
    EXPECT_FALSE(Leftovers());
    EXPECT_EQ(Read("update.sh"), QByteArray("#!/bin/sh\necho hi\n"));
    const auto perms = QFileInfo(QStringLiteral("update.sh")).permissions();
    EXPECT_TRUE(perms & QFile::ExeOwner);
    EXPECT_FALSE(perms & (QFile::WriteGroup | QFile::WriteOther));
    EXPECT_FALSE(QFileInfo("images/new.bmp").permissions() & (QFile::WriteGroup | QFile::WriteOther));
    EXPECT_EQ(Read("images/new.bmp"), QByteArray("BM-new"));
    EXPECT_EQ(Read("images/copy.bmp"), QByteArray("BM-new"));
    EXPECT_EQ(Read("PARAM.db"), QByteArray("new parameters"));
    // Qt resolves the relative target "p1.png" against the folder of the link, which gives
    // help/p1.png below the working directory.
    EXPECT_EQ(QFileInfo("help/link").symLinkTarget(), QDir::current().absoluteFilePath("help/p1.png"));
    // What the archive does not hold stays.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("SN.db")));
}

// Puts one bad entry between two good ones. Neither good one may appear, so a bad entry found late
// must also undo or prevent what came before it.
TEST_F(Update, AnArchiveWithAnEntryLeadingOutIsRefusedWhole)
{
    struct Case { const char* name; Entry bad; };
    const Case cases[] = {
        {"dot dot", {"../x", 'f', "out", 0644}},
        {"dot dot inside", {"images/../../x", 'f', "out", 0644}},
        {"absolute", {"/etc/x", 'f', "out", 0644}},
        {"link to /etc", {"etc", 'l', "/etc", 0777}},
        {"link up", {"up", 'l', "../..", 0777}},
        {"hard link up", {"hl", 'h', "../x", 0644}},
        {"device", {"null", 'c', {}, 0666}},
        {"folder over the parameters", {"PARAM.db", 'd', {}, 0755}},
        {"file below the serials", {"SN.db/x", 'f', "x", 0644}},
        {"folder below the records", {"./RECORD.db/y", 'd', {}, 0755}},
        {"hard link below the parameters", {"PARAM.db/hl", 'h', "first.txt", 0644}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        // The member is freed before it is replaced, so TearDown still has exactly one key to
        // free.
        EVP_PKEY_free(key);
        key = SignedArchive::MakeKey(QStringLiteral("update.pub"));
        // Taken after the key is written and before the archive is placed. Equal lists afterwards
        // therefore mean that the key file stays, the archive and its signature are gone, and no
        // entry or hidden staging folder remains.
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // An entry such as "../x" or "images/../../x" would land in the parent folder and show up
        // in this list.
        const QStringList parentBefore = QDir(QStringLiteral("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Place({{"first.txt", 'f', "first", 0644}, c.bad, {"last.txt", 'f', "last", 0644}});
        EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::Refused);
        EXPECT_FALSE(Leftovers());
        EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(QStringLiteral("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), parentBefore);
    }
}

TEST_F(Update, AnUnverifiedArchiveIsDeletedUntouched)
{
    struct Case { const char* name; bool sign; bool spoil; bool key; };
    // The flags are sign, spoil and key, where a false key means that update.pub is removed before
    // the installation.
    const Case cases[] = {{"unsigned", false, false, true}, {"changed", true, true, true}, {"no key", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place({{"update.sh", 'f', "#!/bin/sh\n", 0755}}, c.sign);
        // Appends after Place has signed, so the signature no longer fits the longer file.
        if (c.spoil) {
            QFile g(QStringLiteral("newupdate.tar.gz"));
            g.open(QIODevice::Append);
            g.write("x");
        }
        if (!c.key)
            QFile::remove(QStringLiteral("update.pub"));
        EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::Refused);
        EXPECT_FALSE(Leftovers());
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("update.sh")));
        if (!c.key) {
            EVP_PKEY_free(key);
            key = SignedArchive::MakeKey(QStringLiteral("update.pub"));
        }
    }
    // The refusals removed the archive, so a further start finds nothing to install and reports
    // None, not Refused.
    EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::None);
}

// Anonymous memory of the process (the heap and its kin), in kB.
long RssAnonKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "RssAnon:     1234 kB" loses its 8-character label, is trimmed to "1234 kB"
    // and gives 1234. Without such a line the result is -1; two such results differ by 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Writes 12 bytes and lets resize extend the file to `size` with zeros. On a file system with
// sparse files this takes hardly any disk space, even for gigabytes.
bool MakeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("archive head") > 0 && f.resize(size);
}

TEST_F(Update, AnArchiveAboveTheLimitIsRefusedUnread)
{
    // The LL suffix makes the product 64-bit: 3221225472 does not fit a 32-bit int.
    ASSERT_TRUE(MakeSparse(QStringLiteral("big.tar.gz"), 3LL * 1024 * 1024 * 1024));
    QFile sig(QStringLiteral("big.tar.gz.sig"));
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write(QByteArray(64, 'x'));
    sig.close();
    QElapsedTimer t;
    t.start();
    const long before = RssAnonKb();
    // The 64 bytes of 'x' are no signature of this file either, so TooLarge instead of
    // BadSignature shows that the size decides first.
    EXPECT_EQ(UpdatePackage::Check("big.tar.gz", "big.tar.gz.sig", "update.pub"), UpdatePackage::Verdict::TooLarge);
    // The limit is 64 MB in kB. Reading the 3 GB file into memory would exceed it 48 times over.
    EXPECT_LT(RssAnonKb() - before, 64 * 1024);
    EXPECT_LT(t.elapsed(), 2000);
    // Placed for the start all the same, it is refused there too.
    ASSERT_TRUE(QFile::rename(QStringLiteral("big.tar.gz"), QStringLiteral("newupdate.tar.gz")));
    ASSERT_TRUE(QFile::rename(QStringLiteral("big.tar.gz.sig"), QStringLiteral("newupdate.tar.gz.sig")));
    EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::Refused);
    EXPECT_FALSE(Leftovers());
}

TEST_F(Update, AnArchiveIsVerifiedWithoutACopyInMemory)
{
    const qint64 size = 160LL * 1024 * 1024;
    ASSERT_TRUE(MakeSparse(QStringLiteral("a.tar.gz"), size));
    ASSERT_TRUE(SignedArchive::Sign(key, QStringLiteral("a.tar.gz")));
    // A signature file as large as an archive is never read whole either.
    ASSERT_TRUE(MakeSparse(QStringLiteral("huge.sig"), size));

    std::atomic<bool> done{false};
    std::atomic<long> peak{0};
    const long base = RssAnonKb();
    // Samples the growth over `base` every half millisecond while the main thread runs both
    // checks. Only this thread writes `peak`, so reading and storing it in two steps loses
    // nothing.
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), RssAnonKb() - base);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const UpdatePackage::Verdict good = UpdatePackage::Check("a.tar.gz", "a.tar.gz.sig", "update.pub");
    const UpdatePackage::Verdict bad = UpdatePackage::Check("a.tar.gz", "huge.sig", "update.pub");
    // The flag ends the sampling loop, and the join must come before the expectations: `peak` is
    // final only then, and destroying a joinable thread would end the process.
    done = true;
    watch.join();
    EXPECT_EQ(good, UpdatePackage::Verdict::Good);
    EXPECT_EQ(bad, UpdatePackage::Verdict::BadSignature);
    // Either file is 160 MB, five times this limit, so holding one of them in memory would show.
    EXPECT_LT(peak.load(), 32 * 1024) << "kB of anonymous memory during the check";
}

TEST_F(Update, AnArchiveOnAnotherDeviceCutShortWhileItIsCheckedFailsTheCheckAndNothingElse)
{
    // A stick pulled out mid-check looks the same to a mapping of its file:
    // pages gone. /dev/shm stands in for the stick (another device).
    struct stat shm {}, here {};
    // The case needs a second device. Where /dev/shm is absent or on the same device as the
    // working directory, the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(".", &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no other device at /dev/shm";
    // The process id keeps test runs at the same time from sharing the file.
    const QString stick = QStringLiteral("/dev/shm/mm-update-%1.tar.gz").arg(QCoreApplication::applicationPid());
    const qint64 size = 128LL * 1024 * 1024;
    // The delays let the cut fall at different moments. The 64 bytes in the signature file match
    // no content, so BadSignature is right even if the check ends before the cut.
    for (int afterMs : {5, 30, 80}) {
        SCOPED_TRACE(afterMs);
        ASSERT_TRUE(MakeSparse(stick, size));
        ASSERT_TRUE(MakeSparse(QStringLiteral("a.tar.gz.sig"), 64));
        std::thread cut([afterMs, stick] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            // Truncating keeps the file's name but takes its pages away. A process that touches
            // such a page through a mapping gets SIGBUS, which would end the whole test program.
            QFile f(stick);
            if (f.open(QIODevice::ReadWrite))
                f.resize(0);
        });
        const UpdatePackage::Verdict v = UpdatePackage::Check(stick, "a.tar.gz.sig", "update.pub");
        // Joined before the next turn, or a late cut would hit the file that turn has just
        // written.
        cut.join();
        EXPECT_EQ(v, UpdatePackage::Verdict::BadSignature);
    }
    // A signed one there verifies, through its copy; no copy is left.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_TRUE(MakeSparse(stick, 4096));
    ASSERT_TRUE(SignedArchive::Sign(key, stick));
    EXPECT_EQ(UpdatePackage::Check(stick, stick + ".sig", "update.pub"), UpdatePackage::Verdict::Good);
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QFile::remove(stick);
    QFile::remove(stick + ".sig");
}

}  // namespace
