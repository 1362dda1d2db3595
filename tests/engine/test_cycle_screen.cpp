// The cycle on the board simulator while the screen is slow: a paint that
// takes a second, or a region save or a settings Confirm that waits on a
// database another process holds, does not move the clamp's release.

#include "cycle_rig.h"

#include "kit/checkbox.h"
#include "kit/editbox.h"
#include "settings/wizardparawidget.h"

#include <QPainter>

#include <atomic>

using namespace cycle;

namespace {

// Paints for a whole second, again and again, like a view stuck in a slow
// conversion.
class StallWidget : public QWidget
{
public:
    using QWidget::QWidget;
    std::atomic<int> m_Paints{0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::darkGray);
        QThread::msleep(1000);
        ++m_Paints;
        update();
    }
};

// A cycle that waited for the screen would release a second late.
constexpr double kLate = 0.3 + 0.45;

class ScreenCycleTest : public CycleTest
{
protected:
    // Sends the edge of an OK mould detection with a delay of 0.3 s, from
    // idle outputs; `t0` is the simulator time before the edge.
    bool Edge(double* t0)
    {
        Mode(SystemFunction::Standard, false);
        gpWPara->m_TrigInDelay[1] = 3;
        gPicNumOK = 0;
        if (!m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000))
            return false;
        *t0 = m_Board.Outputs().back().t;
        m_Board.In(1, 1);
        return true;
    }
    // The clamp's hold and release after t0 (simulator seconds), or -1.
    static double Held(const std::vector<OutFrame>& f, double t0) { return FirstAt(f, t0, OutputIndex::ClampInterlock, 1); }
    static double Released(const std::vector<OutFrame>& f, double t0)
    {
        const double held = Held(f, t0);
        return held < 0 ? -1 : FirstAt(f, held, OutputIndex::ClampInterlock, 0);
    }
    // Another process holds the parameter file beyond two saves' waits, and a
    // detection starts; the holder's pid once the clamp is held, else 0.
    int HoldFileAndStart(double* t0)
    {
        const int holder = TestEnv::HoldLock(QStringLiteral("PARAM.db"), {QStringLiteral("BEGIN IMMEDIATE")}, 2500);
        if (holder <= 0 || !Edge(t0) || !m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000))
            return 0;
        return holder;
    }
    // Waits for the release of the detection Edge started; it comes on time.
    void ExpectReleasedOnTime(double t0)
    {
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
        const auto seen = m_Board.Outputs();
        const double held = Held(seen, t0), released = Released(seen, t0);
        ASSERT_GT(held, 0);
        ASSERT_GT(released, 0);
        EXPECT_LT(released - held, kLate);
    }
};

}  // namespace

TEST_F(ScreenCycleTest, ALongPaintDoesNotDelayTheRelease)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    w->show();
    auto* stall = new StallWidget(w->m_CammerWidget[0]);
    stall->setGeometry(0, 0, 40, 40);
    stall->show();
    double t0 = 0;
    std::vector<OutFrame> seen;
    int paints = 0;
    {
        // The application's own loop: events under the cycle lock, paints
        // without it.
        CycleUnlocker application;
        QCoreApplication::processEvents();
        const int before = stall->m_Paints;
        {
            CycleLocker lock;
            ASSERT_TRUE(Edge(&t0));
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        seen = m_Board.Outputs();
        paints = stall->m_Paints - before;
    }
    delete stall;
    EXPECT_GE(paints, 2) << "the screen painted slowly meanwhile";
    const double held = Held(seen, t0);
    ASSERT_GT(held, 0) << "the cycle start holds the clamp";
    const double released = Released(seen, t0);
    ASSERT_GT(released, 0) << "released";
    EXPECT_GE(released - held, 0.3 - 0.12);
    EXPECT_LT(released - held, kLate);
    m_Board.In(1, 0);
}

TEST_F(ScreenCycleTest, ARegionSaveWaitingOnTheDatabaseDoesNotDelayTheRelease)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    CammerWidget* v = w->m_CammerWidget[0];
    const CammerSingleton live = *v->m_LiveSet;
    double t0 = 0;
    const int holder = HoldFileAndStart(&t0);
    ASSERT_GT(holder, 0);
    // Two commits, each as its button's event runs: under the cycle lock.
    for (int k = 0; k < 2; ++k) {
        v->m_EditSet->m_ParamC[1][0] += 1;
        m_Asked.clear();
        w->m_DrawROIWidget->SlotSaveData();
        EXPECT_TRUE(m_Asked.contains(Lan(553))) << "the failed save is told";
        EXPECT_TRUE(*v->m_LiveSet == live) << "the regions in force stay";
        EXPECT_EQ(v->m_EditSet->m_ParamC[1][0], live.m_ParamC[1][0] + k + 1) << "the edit stays";
    }
    ExpectReleasedOnTime(t0);
    EXPECT_TRUE(TestEnv::WaitHolder(holder));
    m_Board.In(1, 0);

    // Once the file takes writes, the commit stores the edit.
    w->m_DrawROIWidget->SlotSaveData();
    EXPECT_TRUE(*v->m_LiveSet == *v->m_EditSet);
    EXPECT_EQ(v->m_LiveSet->m_ParamC[1][0], live.m_ParamC[1][0] + 2);
}

TEST_F(ScreenCycleTest, AConfirmWaitingOnTheDatabaseDoesNotDelayTheRelease)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    if (!w->m_WizardParaWidget)
        w->MakeSystemPara();
    WizardParaWidget* s = w->m_WizardParaWidget;
    ASSERT_NE(s, nullptr);
    gpWPara->m_EnableDefectDetect = 1;
    *gpWParaBak = *gpWPara;
    w->ShowSystemPara();
    const int old = gpWPara->m_MinimumSize;
    const int size = old == 9 ? 8 : 9;
    s->m_EditMinimumSize->setValue(size);
    s->m_ChkDefectDetect->setValue(1);
    double t0 = 0;
    const int holder = HoldFileAndStart(&t0);
    ASSERT_GT(holder, 0);
    // Two Confirms, each as its button's event runs: under the cycle lock.
    for (int k = 0; k < 2; ++k) {
        m_Asked.clear();
        s->accept();
        EXPECT_EQ(m_Asked, (QStringList{Lan(234), Lan(552)})) << "the failed save is told";
        EXPECT_EQ(gpWPara->m_MinimumSize, old) << "nothing put in force";
        EXPECT_EQ(gpWParaBak->m_MinimumSize, size) << "the working copy stays";
        EXPECT_FALSE(s->isHidden()) << "the screen stays";
    }
    ExpectReleasedOnTime(t0);
    EXPECT_TRUE(TestEnv::WaitHolder(holder));
    m_Board.In(1, 0);

    // Once the file takes writes, Confirm stores and applies the change.
    m_Asked.clear();
    s->accept();
    ASSERT_FALSE(m_Asked.isEmpty());
    EXPECT_EQ(m_Asked.first(), Lan(234));
    EXPECT_FALSE(m_Asked.contains(Lan(552)));
    EXPECT_EQ(gpWPara->m_MinimumSize, size);
    EXPECT_TRUE(s->isHidden());
}
