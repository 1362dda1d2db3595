// Signed update archives: the signature check, the entries that refuse an
// archive, and the installation into the working directory at start.

#include "signedarchive.h"
#include "testenv.h"

#include "core/updatepackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

using SignedArchive::Entry;

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
    void Place(const QVector<Entry>& entries, bool sign = true)
    {
        ASSERT_TRUE(SignedArchive::WriteTarGz(QStringLiteral("newupdate.tar.gz"), entries));
        if (sign)
            ASSERT_TRUE(SignedArchive::Sign(key, QStringLiteral("newupdate.tar.gz")));
    }
    static bool Leftovers()
    {
        return QFileInfo::exists(QStringLiteral("newupdate.tar.gz")) || QFileInfo::exists(QStringLiteral("newupdate.tar.gz.sig"))
            || QFileInfo::exists(QStringLiteral(".update-staging"));
    }
    EVP_PKEY* key = nullptr;
};

TEST_F(Update, VerifyTakesOnlyTheSignatureOfTheKeyOverTheWholeFile)
{
    QFile f(QStringLiteral("a.tar.gz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("some archive bytes");
    f.close();
    ASSERT_TRUE(SignedArchive::Sign(key, QStringLiteral("a.tar.gz")));
    EXPECT_TRUE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));

    struct Case { const char* name; std::function<void()> spoil; };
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
        QFile::copy("a.tar.gz", "b.tar.gz");
        QFile::copy("a.tar.gz.sig", "b.tar.gz.sig");
        QFile::copy("update.pub", "keep.pub");
        c.spoil();
        EXPECT_FALSE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));
        for (const char* n : {"a.tar.gz", "a.tar.gz.sig", "update.pub"})
            QFile::remove(n);
        QFile::rename("b.tar.gz", "a.tar.gz");
        QFile::rename("b.tar.gz.sig", "a.tar.gz.sig");
        QFile::rename("keep.pub", "update.pub");
        ASSERT_TRUE(UpdatePackage::Verify("a.tar.gz", "a.tar.gz.sig", "update.pub"));
    }
}

TEST_F(Update, AVerifiedArchiveIsInstalledWithoutGroupOrOtherWriteThenRemoved)
{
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
    EXPECT_EQ(QFileInfo("help/link").symLinkTarget(), QDir::current().absoluteFilePath("help/p1.png"));
    // What the archive does not hold stays.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("SN.db")));
}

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        EVP_PKEY_free(key);
        key = SignedArchive::MakeKey(QStringLiteral("update.pub"));
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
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
    const Case cases[] = {{"unsigned", false, false, true}, {"changed", true, true, true}, {"no key", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place({{"update.sh", 'f', "#!/bin/sh\n", 0755}}, c.sign);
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
    EXPECT_EQ(UpdatePackage::InstallPending(), UpdatePackage::Result::None);
}

}  // namespace
