// A parameter save killed at a random moment: the table holds the old or the
// new set of rows, never a mix. The saving process is a child killed with
// SIGKILL; its database connection is its own.

#include "testenv.h"

#include "core/wizardpara.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kRows = QStringLiteral("SELECT name, value FROM sysparam ORDER BY rowid");

// Every word of the record set from `base`, texts of their own.
WizardPara Filled(int base, const char* text)
{
    WizardPara p;
    for (size_t i = 0; i < sizeof(WizardPara) / 4; ++i) {
        const int32_t v = base + static_cast<int32_t>(i);
        std::memcpy(reinterpret_cast<char*>(&p) + 4 * i, &v, 4);
    }
    for (char* f : {p.m_Password, p.m_CntNetUseName, p.m_CntNetMsgTechName, p.m_CntNetMsgTechNum, p.m_CntNetProName,
                    p.m_CntNetOperator}) {
        std::memset(f, 0, WizardPara::kTextSize);
        std::strcpy(f, text);
    }
    // Already in the stored form, so that a save writes it as it is.
    std::strcpy(p.m_Password, "pbkdf2-sha256$100000$AAAA$");
    std::strcat(p.m_Password, text);
    return p;
}

TEST(ParameterSaveKilled, LeavesTheOldOrTheNewRowsWhole)
{
    TestEnv::freshInstall();
    WizardPara a = Filled(1000, "old");
    WizardPara b = Filled(500000, "new");
    TestEnv::SaveOnConnection(QStringLiteral("prep"), [&b](QSqlQuery& q) { b.SaveDatatoFile(q); });
    const QStringList rowsB = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
    TestEnv::SaveOnConnection(QStringLiteral("prep"), [&a](QSqlQuery& q) { a.SaveDatatoFile(q); });
    const QStringList rowsA = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
    ASSERT_EQ(rowsA.size(), 25);
    ASSERT_EQ(rowsB.size(), 25);
    for (int i = 0; i < 25; ++i)
        ASSERT_NE(rowsA[i], rowsB[i]) << "every row tells the two sets apart: " << rowsA[i].toStdString();

    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int seenA = 0, seenB = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            TestEnv::SaveForever(pipeFd[1], [&b](QSqlQuery& q) { b.SaveDatatoFile(q); }, [&a](QSqlQuery& q) { a.SaveDatatoFile(q); });
        }
        ::close(pipeFd[1]);
        char go = 0;
        ASSERT_EQ(::read(pipeFd[0], &go, 1), 1);
        ::close(pipeFd[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

        const QStringList rows = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
        const bool isA = rows == rowsA, isB = rows == rowsB;
        EXPECT_TRUE(isA || isB) << rows.join(QLatin1Char('\n')).toStdString();
        seenA += isA;
        seenB += isB;
    }
    RecordProperty("endedOld", seenA);
    RecordProperty("endedNew", seenB);
}

}  // namespace
