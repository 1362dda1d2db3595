// A region save killed at a random moment: the region table holds the old or
// the new set of rows, never a mix. The saving process is a child killed with
// SIGKILL; its database connection is its own.

#include "testenv.h"

#include "core/cammersingleton.h"
#include "engine/engineglobals.h"
#include "screens/screensglobals.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sorting by name makes the result independent of the order in which a save writes its rows, so
// two lists can be compared with ==.
const QString kRows = QStringLiteral("SELECT name, value FROM cammer0 ORDER BY name");

// The old set: fifty rectangles in detection 0. The new one: three long
// polygons in detection 0 and twenty rings in detection 5.
std::unique_ptr<CammerSingleton> OldSet()
{
    auto s = std::make_unique<CammerSingleton>(0);
    s->m_RoiCount[0] = 50;
    for (int r = 0; r < 50; ++r) {
        s->m_Shape[0][r] = RoiShape::Rect;
        s->m_ParamA[0][r] = r;
        s->m_Rect[0][r] = ClustomRect(10 + r, 10, 100 + r, 100);
    }
    return s;
}

std::unique_ptr<CammerSingleton> NewSet()
{
    auto s = std::make_unique<CammerSingleton>(0);
    s->m_RoiCount[0] = 3;
    std::vector<QPoint> pts;
    // x runs from 100 to 799 and y from 100 to 899, so each polygon carries 3000 points and makes
    // a far longer value than a rectangle does.
    for (int i = 0; i < 3000; ++i)
        pts.emplace_back(100 + i % 700, 100 + (i * 13) % 800);
    for (int r = 0; r < 3; ++r) {
        s->m_Shape[0][r] = RoiShape::Polygon;
        s->m_ParamB[0][r] = 1000 + r;
        s->m_Polygon[0][r] = RePolygon(static_cast<int>(pts.size()), pts.data());
    }
    s->m_RoiCount[5] = 20;
    for (int r = 0; r < 20; ++r) {
        s->m_Shape[5][r] = RoiShape::Circle;
        s->m_Circle[5][r] = Circle(500, 400, 30 + r, 10);
    }
    s->m_CavityFlags[0][3] = 2;
    return s;
}

TEST(RegionSaveKilled, LeavesTheOldOrTheNewRowsWhole)
{
    TestEnv::freshInstall();
    gShowW = 1920;
    gShowH = 1080;
    gImageW = 1920;
    gImageH = 1080;
    gShowAW = gShowAH = 1.0f;
    auto a = OldSet();
    auto b = NewSet();
    // The new set is saved first and the old one over it, so the file holds the old set when the
    // rounds begin.
    TestEnv::SaveOnConnection(QStringLiteral("prep"), [&b](QSqlQuery& q) { b->SaveDatatoFile(q); });
    const QStringList rowsB = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
    TestEnv::SaveOnConnection(QStringLiteral("prep"), [&a](QSqlQuery& q) { a->SaveDatatoFile(q); });
    const QStringList rowsA = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
    // Eight rows stand beside one row per region: 58 for the old set, 31 for the new. The exact 58
    // also shows that no region of the new set outlived the save of the old one.
    ASSERT_EQ(rowsA.size(), 8 + 50);
    ASSERT_EQ(rowsB.size(), 8 + 3 + 20);

    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            // This call must not return: the child would otherwise run on into the parent's half
            // of the test.
            TestEnv::SaveForever(pipeFd[1], [&b](QSqlQuery& q) { b->SaveDatatoFile(q); }, [&a](QSqlQuery& q) { a->SaveDatatoFile(q); });
        }
        ::close(pipeFd[1]);
        char go = 0;
        // Waits until the child reports in. The parent has closed its own write end, so a child
        // that dies first gives a read of 0 and a failed assertion instead of a hang.
        ASSERT_EQ(::read(pipeFd[0], &go, 1), 1);
        ::close(pipeFd[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Reaping the child first makes sure it is gone before its database is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

        const QStringList rows = TestEnv::queryRows(QStringLiteral("PARAM.db"), kRows);
        // Either set is right, as the kill may fall before or after a commit. The next round
        // starts from whichever set this one left.
        EXPECT_TRUE(rows == rowsA || rows == rowsB) << rows.size() << " rows";
    }
}

}  // namespace
