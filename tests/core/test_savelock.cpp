// Saves of the parameter record and of a region store while another process
// holds "PARAM.db": the save waits for its write lock as long as its
// connection waits on a busy file, at most half a second; when the lock does
// not come, or the commit fails, none of it reaches the file and the program
// log says so.

#include "testenv.h"

#include "core/cammersingleton.h"
#include "core/wizardpara.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

WizardPara Filled(int base)
{
    WizardPara p;
    for (size_t i = 0; i < sizeof(WizardPara) / 4; ++i) {
        const int32_t v = base + static_cast<int32_t>(i);
        std::memcpy(reinterpret_cast<char*>(&p) + 4 * i, &v, 4);
    }
    for (char* f : {p.m_Password, p.m_CntNetUseName, p.m_CntNetMsgTechName, p.m_CntNetMsgTechNum, p.m_CntNetProName,
                    p.m_CntNetOperator})
        std::memset(f, 0, WizardPara::kTextSize);
    std::strcpy(p.m_Password, "pbkdf2-sha256$100000$AAAA$new");
    return p;
}

CammerSingleton FiftyRects()
{
    CammerSingleton s(0);
    s.m_RoiCount[0] = 50;
    for (int r = 0; r < 50; ++r) {
        s.m_Shape[0][r] = RoiShape::Rect;
        s.m_ParamA[0][r] = r;
        s.m_Rect[0][r] = ClustomRect(10 + r, 10, 100 + r, 100);
    }
    return s;
}

struct Store {
    const char* name;
    const char* rows;
    std::function<void(QSqlQuery&)> save;
};

struct Holder {
    const char* name;
    QStringList statements;
    int holdMs;
    int busyMs;
    bool lands;
    const char* logged;   // the program-log line of a save not made
};

TEST(SaveWhileLocked, WaitsForTheLockOrSavesNothing)
{
    const WizardPara record = Filled(700000);
    const CammerSingleton regions = FiftyRects();
    const Store stores[] = {
        {"parameter record", "SELECT name, value FROM sysparam ORDER BY rowid",
         [&record](QSqlQuery& q) { WizardPara(record).SaveDatatoFile(q); }},
        {"region store", "SELECT name, value FROM cammer0 ORDER BY name",
         [&regions](QSqlQuery& q) { CammerSingleton(regions).SaveDatatoFile(q); }},
    };
    const Holder holders[] = {
        // A writer that ends within the wait: the save lands whole.
        {"writer, short", {QStringLiteral("BEGIN IMMEDIATE")}, 300, 3000, true, nullptr},
        // A writer past the wait: BEGIN never succeeds.
        {"writer, long", {QStringLiteral("BEGIN IMMEDIATE")}, 1500, 300, false, "BEGIN IMMEDIATE failed"},
        // The connection would wait 5 s (Qt's default), a save only half a
        // second: the cycle on the same thread is not held for the writer.
        {"writer past the save's own wait", {QStringLiteral("BEGIN IMMEDIATE")}, 2000, 5000, false, "BEGIN IMMEDIATE failed"},
        // A reader past the wait: the save begins but cannot commit.
        {"reader, long", {QStringLiteral("BEGIN"), QStringLiteral("SELECT count(*) FROM sysparam")}, 1500, 300, false, "COMMIT failed"},
    };
    for (const Store& s : stores) {
        for (const Holder& h : holders) {
            SCOPED_TRACE(std::string(s.name) + ", " + h.name);
            TestEnv::freshInstall();
            const QStringList before = TestEnv::queryRows(QStringLiteral("PARAM.db"), QString::fromLatin1(s.rows));
            // The rows the save gives when nothing is in its way.
            TestEnv::SaveOnConnection(QStringLiteral("reference"), s.save);
            const QStringList saved = TestEnv::queryRows(QStringLiteral("PARAM.db"), QString::fromLatin1(s.rows));
            ASSERT_NE(before, saved);
            TestEnv::freshInstall();
            ASSERT_EQ(TestEnv::queryRows(QStringLiteral("PARAM.db"), QString::fromLatin1(s.rows)), before);

            const qsizetype logged = TestEnv::programLog().size();
            const int holder = TestEnv::HoldLock(QStringLiteral("PARAM.db"), h.statements, h.holdMs);
            ASSERT_GT(holder, 0);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saver"));
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(h.busyMs));
                db.setDatabaseName(QStringLiteral("PARAM.db"));
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                s.save(q);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("saver"));
            EXPECT_TRUE(TestEnv::WaitHolder(holder));

            const QStringList after = TestEnv::queryRows(QStringLiteral("PARAM.db"), QString::fromLatin1(s.rows));
            EXPECT_EQ(after, h.lands ? saved : before);
            const QStringList log = TestEnv::programLog().mid(logged).filter(QStringLiteral("save not made"));
            if (h.logged) {
                EXPECT_EQ(log.size(), 1);
                EXPECT_EQ(log.filter(QLatin1String(h.logged)).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
            } else {
                EXPECT_TRUE(log.isEmpty());
            }
        }
    }
}

}  // namespace
