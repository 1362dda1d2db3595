// What the main window hands the subsystems below it: it is the recogniser's
// host (a recogniser on a real view reads the window's detection and trigger
// source and writes its errors into the window's operation log), and the
// parameter load sets the window's mould side.

#include "testenv.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a real main window on a fresh installation for each test and checks what passes between
// it and the code below it. One test runs hand-made regions through a recogniser whose host is the
// window, then reads back the verdicts, the log rows and the global region list. The other writes
// a parameter row into the database, builds another window and reads its mould side. Both work
// through globals, so the fixture resets them after each test.
class WindowWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        // The pointer is not kept: the tests reach the window through gpWin. The hook is set
        // first, so that a box opened during construction is answered with Rejected instead of
        // waiting for a user.
        new MoJuWizard(nullptr);
        gpWin->ClearRecord();
        g_listParamROI.clear();
    }
    void TearDown() override
    {
        ModalHook::set({});
        g_listParamROI.clear();
        TestEnv::resetGlobals();
    }
    static QStringList Records()
    {
        return TestEnv::queryRows(QStringLiteral("RECORD.db"), QStringLiteral("SELECT remarks FROM RECORD"));
    }
    // A rectangle region of detection d in the view's store in force.
    static int AddRect(CammerWidget* v, int d, int alg, QRect box, int a, int c)
    {
        CammerSingleton& s = *v->m_LiveSet;
        // The old count is the new region's index, so regions added to a detection with count 0
        // get 0, 1 and so on.
        const int r = s.m_RoiCount[d]++;
        s.m_Algorithm[d][r] = alg;
        s.m_ParamA[d][r] = a;
        s.m_ParamB[d][r] = 0;
        s.m_ParamC[d][r] = c;
        s.m_Shape[d][r] = RoiShape::Rect;
        // QRect::right() and bottom() are inclusive: a box at 10 with width 40 gives the corner
        // 49, not 50. The mask is made last, from the finished rectangle.
        s.m_Rect[d][r] = ClustomRect(box.left(), box.top(), box.right(), box.bottom());
        s.m_Rect[d][r].setImageRect(ScreenShapeArea());
        v->m_LiveMask[d][r] = s.m_Rect[d][r].UpdateMask();
        return r;
    }
};

TEST_F(WindowWiring, TheWindowSteersTheRecogniserAndKeepsItsLog)
{
    CammerWidget* v = gpWin->m_CammerWidget[0];
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->IsComplete());
    gpWPara->m_EnableCorrect = -1;
    gpWPara->m_UseCntNet = 1;
    gpWPara->m_MinSpot = 1;
    // With all counts at zero and only detection 2 enabled, the two regions added below are the
    // only ones that can produce a result.
    for (int d = 0; d < kRoiDetects; ++d) {
        v->m_LiveSet->m_RoiCount[d] = 0;
        gpWPara->m_DetectEnable[d] = d == 2;
    }
    const int ok = AddRect(v, 2, RoiAlgorithm::SpotDet, QRect(10, 10, 40, 40), 0xFF00, 1 << 20);
    const int bad = AddRect(v, 2, RoiAlgorithm::WhiteSpotArea, QRect(100, 10, 40, 40), 0, 1000);
    v->m_LiveMask[2][bad] = cv::Mat();   // a region without a mask reports an error
    // Made once, before the loop sets detection and trigger source, so the recogniser has to ask
    // the window for them during the run.
    CammerRecong rec(v->m_LiveSet, v, gpWin);
    std::memset(v->m_WorkFrame, 0, std::size_t(gColorLen));

    struct Case {
        int trigger;
        int listed;   // records for the network service
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.trigger);
        // Log and list are emptied each round because the checks expect exact contents; a row left
        // from trigger 0 would make two rows under trigger 1.
        gpWin->ClearRecord();
        g_listParamROI.clear();
        gpWin->m_CurDetect = 2;
        gpWin->m_TrigSource = c.trigger;
        rec.ShapeMatch();
        rec.Run(gpWin->m_CurDetect);
        EXPECT_TRUE(v->m_RoiOk[2][ok]);
        EXPECT_FALSE(v->m_CameraOk);
        EXPECT_EQ(Records(), QStringList{QStringLiteral("REG RUN ERROR = 0, 2, -1")});
        ASSERT_EQ(g_listParamROI.size(), c.listed);
        if (c.listed) {
            EXPECT_EQ(g_listParamROI[0].m_Detect, 2);
        }
    }
    // Read through the host interface, with values unlike those of the loop, so a stale answer
    // would show.
    const RecongHost& host = *gpWin;
    gpWin->m_CurDetect = 5;
    gpWin->m_TrigSource = 3;
    EXPECT_EQ(host.CurrentDetect(), 5);
    EXPECT_EQ(host.TriggerSource(), 3);
}

TEST_F(WindowWiring, TheParameterLoadSetsTheWindowsMouldSide)
{
    struct Case {
        const char* name;
        int function, side;
        int mouldSide;
    };
    const Case cases[] = {
        {"two colour, left mould", SystemFunction::TwoColor, MoldSide::LeftMold, 1},
        {"turntable, left mould", SystemFunction::Turntable, MoldSide::LeftMold, 1},
        {"two colour, right mould", SystemFunction::TwoColor, MoldSide::RightMold, 0},
        {"standard", SystemFunction::Standard, MoldSide::LeftMold, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already made a window, so its globals go before each case gets a new
        // installation and window.
        TestEnv::resetGlobals();
        TestEnv::freshInstall();
        {
            // The inner scope destroys the query and the database handle before removeDatabase,
            // which needs the connection to be out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
            db.setDatabaseName(QStringLiteral("PARAM.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = 'numFailDetect'")));
            q.addBindValue(QStringLiteral("%1 %2 0 0 0 0 0 0").arg(c.function).arg(c.side));
            ASSERT_TRUE(q.exec());
            // An UPDATE that matches no row still succeeds, and the case would then run on the
            // installed defaults.
            ASSERT_EQ(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("side"));
        new MoJuWizard(nullptr);
        EXPECT_EQ(gpWPara->m_SystemFunction, c.function);
        EXPECT_EQ(gpWin->m_MouldSide, c.mouldSide);
    }
}

}  // namespace
