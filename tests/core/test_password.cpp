// The operator password: its salted, slow hash, verification, clear passwords
// of older files, and how the record stores it in the `password` row.

#include "testenv.h"

#include "core/password.h"
#include "core/wizardpara.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The three groups are the iteration count, the salt and the hash, the last two in Base64. The
// anchors allow nothing before or after them.
const QRegularExpression kStored(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$([A-Za-z0-9+/=]+)\\$([A-Za-z0-9+/=]+)$"));

TEST(Password, TheStoredFormIsASaltedSlowHash)
{
    // The same password is hashed twice, so that the comparison further down can show the effect
    // of the salt.
    const QByteArray a = HashPassword(QStringLiteral("8888"));
    const QByteArray b = HashPassword(QStringLiteral("8888"));
    for (const QByteArray& s : {a, b}) {
        const auto m = kStored.match(QString::fromLatin1(s));
        ASSERT_TRUE(m.hasMatch()) << s.toStdString();
        EXPECT_GE(m.captured(1).toInt(), 100000);
        EXPECT_EQ(QByteArray::fromBase64(m.captured(2).toLatin1()).size(), 16);
        EXPECT_EQ(QByteArray::fromBase64(m.captured(3).toLatin1()).size(), 32);
        // With a six-digit count the form has 14 + 6 + 1 + 24 + 1 + 44 = 90 characters: 16 bytes
        // take 24 in Base64 and 32 bytes take 44.
        EXPECT_LE(s.size(), 99);
        EXPECT_TRUE(IsHashedPassword(s));
        EXPECT_FALSE(s.contains("8888"));
    }
    EXPECT_NE(a, b);   // a new salt each time
    // An empty password is not hashed at all; its stored form is empty too.
    EXPECT_TRUE(HashPassword(QString()).isEmpty());
}

struct VerifyCase {
    const char* name;
    QByteArray stored;
    QString entry;
    bool ok;
};

TEST(Password, VerifyAcceptsOnlyTheRightEntry)
{
    const QByteArray hashed = HashPassword(QStringLiteral("Op3rator"));
    // Writing to the copy detaches it from hashed, which the other cases still need unchanged.
    QByteArray tampered = hashed;
    // The hash ends in one "=", and the character before that has two unused bits. The third from
    // the end counts in full, so swapping it surely changes the decoded hash. The test for 'A'
    // makes sure the new character differs from the old.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    const QByteArray unicode = HashPassword(QStringLiteral("密码1"));
    const std::vector<VerifyCase> cases = {
        {"the right password", hashed, QStringLiteral("Op3rator"), true},
        {"another password", hashed, QStringLiteral("op3rator"), false},
        {"a prefix of it", hashed, QStringLiteral("Op3rato"), false},
        {"an empty entry", hashed, QString(), false},
        {"a tampered hash", tampered, QStringLiteral("Op3rator"), false},
        {"a hash without salt", QByteArrayLiteral("pbkdf2-sha256$100000$$AAAA"), QStringLiteral("x"), false},
        {"no iteration count", QByteArrayLiteral("pbkdf2-sha256$x$c2FsdA==$aGFzaA=="), QStringLiteral("x"), false},
        {"a non-Latin-1 password", unicode, QStringLiteral("密码1"), true},
        {"an old clear password", QByteArrayLiteral("1234"), QStringLiteral("1234"), true},
        {"an old clear password, wrong", QByteArrayLiteral("1234"), QStringLiteral("12345"), false},
        {"an old clear password, Latin-1", QByteArrayLiteral("caf\xe9"), QStringLiteral("caf\u00e9"), true},
        {"an entry Latin-1 cannot hold", QByteArrayLiteral("?"), QStringLiteral("\u4e2d"), false},
        {"the empty password lets no one in", QByteArray(), QString(), false},
        {"the empty password, any entry", QByteArray(), QStringLiteral("0"), false},
    };
    for (const VerifyCase& c : cases)
        EXPECT_EQ(VerifyPassword(c.stored, c.entry), c.ok) << c.name;
}

TEST(Password, SetPasswordFillsTheWholeField)
{
    WizardPara p;
    // Fills the field with x up to its last byte, so that anything SetPassword leaves behind the
    // new text can be seen.
    std::memset(p.m_Password, 'x', sizeof(p.m_Password) - 1);
    p.SetPassword(QStringLiteral("4711"));
    const size_t len = std::strlen(p.m_Password);
    EXPECT_TRUE(IsHashedPassword(QByteArray(p.m_Password)));
    for (size_t i = len; i < sizeof(p.m_Password); ++i)
        ASSERT_EQ(p.m_Password[i], '\0') << i;
    EXPECT_TRUE(p.PasswordMatches(QStringLiteral("4711")));
    EXPECT_FALSE(p.PasswordMatches(QStringLiteral("4712")));

    // Now the field holds a hash. Setting the empty password has to wipe all of it, not just put a
    // zero in front.
    p.SetPassword(QString());
    const char zero[sizeof(p.m_Password)] = {};
    EXPECT_EQ(std::memcmp(p.m_Password, zero, sizeof(zero)), 0);
    EXPECT_FALSE(p.PasswordMatches(QString()));
}

QString PasswordRow()
{
    const QStringList rows = TestEnv::queryRows(QStringLiteral("PARAM.db"),
                                                QStringLiteral("SELECT value FROM sysparam WHERE name = 'password'"));
    // value(0) gives an empty string when the query returns no row, where an index would be out of
    // range.
    return rows.value(0);
}

TEST(Password, AClearPasswordOfAnOlderFileIsStoredHashedByTheNextSave)
{
    TestEnv::freshInstall();
    {
        // The connections and queries live in a block of their own, because Qt wants no copy of a
        // connection left when removeDatabase is called for it.
        QSqlDatabase in = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        in.setDatabaseName(QStringLiteral("PARAM.db"));
        ASSERT_TRUE(in.open());
        QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbT"));
        t.setDatabaseName(QStringLiteral("SN.db"));
        ASSERT_TRUE(t.open());
        QSqlQuery qIn(in), qT(t);
        qIn.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = 'password'"));
        // Puts a clear password into the row, the way an older file holds it.
        qIn.addBindValue(QStringLiteral("2468"));
        ASSERT_TRUE(qIn.exec());

        WizardPara p;
        p.LoadDatafromFile(qIn, qT);
        // Loading leaves the clear text as it is; the hash comes into being with the save.
        EXPECT_STREQ(p.m_Password, "2468");
        EXPECT_TRUE(p.PasswordMatches(QStringLiteral("2468")));
        p.SaveDatatoFile(qIn);
        // The record in force holds what the row holds, so a second save keeps it.
        EXPECT_TRUE(IsHashedPassword(QByteArray(p.m_Password)));
        const QString stored = PasswordRow();
        EXPECT_TRUE(kStored.match(stored).hasMatch()) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("2468")));
        p.SaveDatatoFile(qIn);
        // Hashing again would draw a new salt and change the row. The equal text proves that the
        // stored hash was written back as it was.
        EXPECT_EQ(PasswordRow(), stored);

        WizardPara q;
        q.LoadDatafromFile(qIn, qT);
        // A second record loaded from the file takes the hash over letter for letter and still
        // accepts the password.
        EXPECT_EQ(QString::fromLatin1(q.m_Password), stored);
        EXPECT_TRUE(q.PasswordMatches(QStringLiteral("2468")));
        EXPECT_FALSE(q.PasswordMatches(QStringLiteral("2469")));

        // An empty row is the empty password and stays empty.
        q.SetPassword(QString());
        q.SaveDatatoFile(qIn);
        EXPECT_EQ(PasswordRow(), QString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
    QSqlDatabase::removeDatabase(QStringLiteral("dbT"));
}

}  // namespace
