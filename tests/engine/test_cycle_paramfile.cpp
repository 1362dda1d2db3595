// A parameter file the start could not read: no detection passes, the
// operator is told, and the file is read again once it can be, its record
// and regions then in force. On the board simulator and a simulated camera.

#include "cycle_rig.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace cycle;

namespace {

// The region of the mould detection over cavity 0 of camera 0, stored as the
// operator would have it; the screen is 1920 x 1080 over the 320 x 180 frames.
void StoreRegion()
{
    const QRect b = MouldCavityRects(kW, kH)[0].toRect().adjusted(-2, -2, 2, 2);
    const int s = 1920 / kW;
    TestEnv::SaveOnConnection(QStringLiteral("region"), [&](QSqlQuery& q) {
        const QStringList rows[] = {
            {QStringLiteral("detect1"), QStringLiteral("1 0 0 0 0 0 0 0 0")},
            {QStringLiteral("ROI1-0"), QStringLiteral("3 25 30 0 1 0 0 %1 %2 %3 %4")
                                           .arg(b.left() * s).arg(b.top() * s).arg(b.right() * s).arg(b.bottom() * s)},
        };
        for (const QStringList& r : rows) {
            q.prepare(QStringLiteral("DELETE FROM cammer0 WHERE name = ?"));
            q.addBindValue(r[0]);
            ASSERT_TRUE(q.exec());
            q.prepare(QStringLiteral("INSERT INTO cammer0 (name, value) VALUES (?, ?)"));
            q.addBindValue(r[0]);
            q.addBindValue(r[1]);
            ASSERT_TRUE(q.exec());
        }
    });
}

class ParamFileCycle : public CycleTest
{
protected:
    void TearDown() override
    {
        MoJuWizard::SetDatabaseWait(30000);
        CycleTest::TearDown();
    }

    // The window as the start makes it, on the stored record and regions.
    void StartOnTheFile()
    {
        ASSERT_FALSE(m_Board.m_Port.isEmpty());
        for (int n = 1; n <= 10; ++n)
            m_Board.In(n, 0);
        qputenv("MOULD_SERIAL_PORT", m_Board.m_Port);
        QDir(m_Root).removeRecursively();
        Camera(0, true);   // a part left in the mould
        qputenv("MOULD_CAMERAS", QByteArray("mvs:") + m_Root.toLocal8Bit());
        const QImage t = ToGreyIndexed8(Picture(false));
        for (int d = 1; d <= 8; ++d) {
            QDir().mkpath(QStringLiteral("cammer1%1").arg(d));
            ASSERT_TRUE(t.save(QStringLiteral("cammer1%1/template0.bmp").arg(d)));
        }
        new MoJuWizard(nullptr);
        ASSERT_NE(gpWin, nullptr);
        ASSERT_EQ(numCamera, 1);
        w = gpWin;
        ASSERT_TRUE(WaitFor([] { return gpWin->m_FrameCount[0] > 3; }, 10000));
    }
};

}  // namespace

TEST_F(ParamFileCycle, NoDetectionPassesUntilTheFileIsReadAgain)
{
    struct Case {
        const char* name;
        std::function<int()> block;   // a lock holder's process, or 0
        std::function<void(int)> unblock;
    };
    const Case cases[] = {
        {"another process holds it past the start's wait",
         [] {
             MoJuWizard::SetDatabaseWait(300);
             return TestEnv::HoldLock(QStringLiteral("PARAM.db"), {QStringLiteral("BEGIN EXCLUSIVE")}, 6000);
         },
         [](int holder) { EXPECT_TRUE(TestEnv::WaitHolder(holder)); }},
        {"a folder in its place",
         [] {
             EXPECT_TRUE(QFile::rename(QStringLiteral("PARAM.db"), QStringLiteral("PARAM.db.kept")));
             EXPECT_TRUE(QDir().mkdir(QStringLiteral("PARAM.db")));
             return 0;
         },
         [](int) {
             EXPECT_TRUE(QDir().rmdir(QStringLiteral("PARAM.db")));
             EXPECT_TRUE(QFile::rename(QStringLiteral("PARAM.db.kept"), QStringLiteral("PARAM.db")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::freshInstall();
        m_Asked.clear();
        StoreRegion();
        const int holder = c.block();
        StartOnTheFile();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(m_Asked.contains(gaLanStr[160][1]));
        EXPECT_TRUE(w->m_ParamUnread);
        EXPECT_EQ(w->m_CammerWidget[0]->m_LiveSet->m_RoiCount[1], 0) << "nothing read";
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000)) << "detection started";

        // The mould opens with a part in it: held, alarmed, told.
        m_Board.Pulse(1);
        ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
        EXPECT_EQ(Records().filter(Lan(550)).size(), 1);
        // Re-detected, even on a clean mould, it stays held: nothing could be checked.
        Show(0, false);
        w->m_DrawROIWidget->m_ReCheckButton->click();
        EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
        EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::ClampInterlock));
        EXPECT_TRUE(w->m_ParamUnread) << "still unreadable";

        // Readable again: within a few seconds its record and regions are in force.
        c.unblock(holder);
        ASSERT_TRUE(WaitFor([&] { return !w->m_ParamUnread; }, 8000));
        EXPECT_EQ(Records().filter(Lan(551)).size(), 1);
        ASSERT_EQ(w->m_CammerWidget[0]->m_LiveSet->m_RoiCount[1], 1);
        EXPECT_EQ(*w->m_CammerWidget[0]->m_EditSet, *w->m_CammerWidget[0]->m_LiveSet);
        EXPECT_TRUE(w->m_QueryIn.exec(QStringLiteral("SELECT count(*) FROM sysparam")));
        w->m_QueryIn.finish();

        // The clean mould passes now, and a part is found by the stored region.
        w->m_DrawROIWidget->m_ReCheckButton->click();
        EXPECT_EQ(w->m_PageState, PageState::ResultShown);
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
        Show(0, true);
        m_Board.Pulse(1);
        ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
        EXPECT_FALSE(w->m_CammerWidget[0]->m_RoiOk[1][0]) << "the region itself failed";
        TestEnv::resetGlobals();
    }
}
