// What the cycle does when it cannot see or cannot reach the machine: a
// camera without a new picture, a hardware trigger that not every camera
// answers, and an I/O board that stops answering.

#include "cycle_rig.h"

#include "kit/kitglobals.h"
#include "kit/warnbox.h"

using namespace cycle;

namespace {

void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// A picture of the cavities with a foreign part, at another size than the
// camera had when the program started.
void OtherSizeFrame(const QString& dir)
{
    MouldPictureOptions o;
    o.noiseSigma = 0;
    o.foreignPart = true;
    RenderMouldPicture(kW / 2, kH / 2, o).save(dir + "/frame.tmp.png");
    QFile::remove(dir + "/frame.png");
    QFile::rename(dir + "/frame.tmp.png", dir + "/frame.png");
}

bool WarnShows(const QString& text)
{
    return gpWarnBox && gpWarnBox->isVisible() && gpWarnBox->text() == text;
}

}  // namespace

// The camera's last frame shows the empty mould; then it stops delivering
// (stalled, gone from the bus, or pictures of another size that are dropped)
// while a part lies in the mould. The mould-open edge must not pass on the old
// frame: the camera counts as failed and the operator is told which one.
TEST_F(CycleTest, ACameraWithoutANewPictureHoldsTheClamp)
{
    enum Fault { Stall, Removed, OtherSize };
    const struct {
        Fault fault;
        int delay;   // tenths
    } rows[] = {{Stall, 0}, {Stall, 3}, {Removed, 0}, {Removed, 3}, {OtherSize, 0}, {OtherSize, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(QStringLiteral("fault %1 delay %2").arg(r.fault).arg(r.delay).toStdString());
        if (gpWin)
            TestEnv::resetGlobals();
        TestEnv::freshInstall();
        Start();
        ASSERT_FALSE(HasFatalFailure());
        gpWPara->m_TrigInDelay[1] = r.delay;
        gPicNumNG = 2;
        const QString cam = m_Root + "/cam0";
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
        switch (r.fault) {
        case Stall:
            Touch(cam + "/stall");
            Pump(150);
            Camera(0, true);
            break;
        case Removed:
            Camera(0, true);
            ASSERT_TRUE(QDir().rename(cam, cam + ".away"));
            break;
        case OtherSize:
            OtherSizeFrame(cam);
            break;
        }
        Pump(300);   // whatever was on its way has arrived
        const int frames = w->m_FrameCount[0];
        m_Board.Pulse(1);
        ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000))
            << "page " << w->m_PageState << " word " << m_Board.Word();
        EXPECT_EQ(w->m_FrameCount[0], frames) << "no frame came in between";
        EXPECT_EQ(gisLost, 0) << "decided before the frame watchdog";
        // The alarm follows the clamp of the cycle start; it comes with the
        // decision, which keeps the clamp.
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 2000));
        EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::ClampInterlock));
        EXPECT_TRUE(Records().contains(Lan(540).arg(1)));
        EXPECT_TRUE(WarnShows(Lan(540).arg(1)));
        EXPECT_FALSE(w->m_CammerWidget[0]->m_CameraOk);

        // Pictures again, and the mould is empty: "Re-detected" ends the alarm.
        if (r.fault == Removed) {
            ASSERT_TRUE(QDir().rename(cam + ".away", cam));
        }
        QFile::remove(cam + "/stall");
        Show(0, false);
        ASSERT_FALSE(HasFatalFailure());
        w->m_DrawROIWidget->m_ReCheckButton->click();
        EXPECT_NE(w->m_PageState, PageState::AlarmStop);
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
    }
}

// A camera that delivers on: the evaluation of a detection without delay
// waits for the first frame after the edge, and that frame decides.
TEST_F(CycleTest, ADetectionWithoutDelayEvaluatesAFrameFromAfterTheEdge)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gPicNumNG = 2;
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    // The part falls in as the mould opens: the picture changes with the edge.
    Camera(0, true);
    m_Board.Pulse(1);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
    EXPECT_FALSE(Records().contains(Lan(540).arg(1))) << "the camera delivered";
    EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
}

namespace {

class TriggerTest : public CycleTest
{
protected:
    // Cameras on slots 0 and 2; slot 1 inside the camera count without one.
    void StartTriggered()
    {
        Start(3, 1);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(w->m_CammerWidget[0]->IsComplete());
        ASSERT_FALSE(w->m_CammerWidget[1]->IsComplete());
        ASSERT_TRUE(w->m_CammerWidget[2]->IsComplete());
        ASSERT_TRUE(WaitFor([&] { return w->m_FrameCount[2] > 3; }, 5000));
        // The cameras to trigger mode; no trigger counted until the
        // free-running frames are through.
        gpWPara->m_UseExternalTrigger = 1;
        for (int c : {0, 2})
            w->m_CammerWidget[c]->CameraChangeTrig(true);
        gpWPara->m_UseExternalTrigger = 0;
        Pump(300);
        gpWPara->m_UseExternalTrigger = 1;
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    }
    void Trigger(int k) { Touch(QStringLiteral("%1/cam%2/trigger").arg(m_Root).arg(k)); }
};

}  // namespace

// Each camera's trigger frame starts the cycle once the cameras that opened
// at start delivered; a bare view never delivers and is not waited for.
TEST_F(TriggerTest, TheTriggerWaitsForTheCamerasThatOpened)
{
    StartTriggered();
    ASSERT_FALSE(HasFatalFailure());
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        const unsigned all0 = gAllNum[0], all2 = gAllNum[2];
        Trigger(0);
        Trigger(2);
        ASSERT_TRUE(WaitFor([&] { return gAllNum[0] == all0 + 1 && gAllNum[2] == all2 + 1; }, 3000))
            << "no cycle started; trigger bits " << w->m_FrameCount[0] << " " << w->m_FrameCount[2];
        EXPECT_NE(w->m_PageState, PageState::AlarmStop) << Records().join(" | ").toStdString();
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
        Pump(200);
    }
}

// One camera does not answer the trigger: the cycle starts all the same, and
// that camera's result counts as failed.
TEST_F(TriggerTest, ACameraThatMissesTheTriggerHoldsTheClamp)
{
    StartTriggered();
    ASSERT_FALSE(HasFatalFailure());
    gPicNumNG = 2;
    const unsigned all0 = gAllNum[0];
    Trigger(0);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
    EXPECT_EQ(gAllNum[0], all0 + 1);
    EXPECT_TRUE(w->m_CammerWidget[0]->m_CameraOk);
    EXPECT_FALSE(w->m_CammerWidget[2]->m_CameraOk);
    EXPECT_TRUE(Records().contains(Lan(540).arg(3)));
    EXPECT_FALSE(Records().contains(Lan(540).arg(1)));
    EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
}

// The board stops answering (unplugged, or answers that do not check out, as
// from a miswired board or one at another speed): the operator is told within
// a few seconds, once, and told again when it answers.
TEST_F(CycleTest, AnIOBoardThatStopsAnsweringIsTold)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Records().contains(Lan(541)));
    for (const QString& mode : {QStringLiteral("silent"), QStringLiteral("garbled")}) {
        SCOPED_TRACE(mode.toStdString());
        const int silent = Records().count(Lan(541)), back = Records().count(Lan(542));
        // Watched on the screen: a reader polling the operation log would
        // compete with the program's own writes to it.
        m_Board.Send(QStringLiteral("0 %1=1").arg(mode));
        EXPECT_TRUE(WaitFor([&] { return WarnShows(Lan(541)); }, 8000));
        Pump(1500);
        EXPECT_EQ(Records().count(Lan(541)), silent + 1) << "told once";
        EXPECT_EQ(Records().count(Lan(542)), back);
        m_Board.Send(QStringLiteral("0 %1=0").arg(mode));
        EXPECT_TRUE(WaitFor([&] { return WarnShows(Lan(542)); }, 4000));
        EXPECT_EQ(Records().count(Lan(542)), back + 1);
        EXPECT_EQ(Records().count(Lan(541)), silent + 1);
        // And it is driven again.
        gpWPara->m_TrigInDelay[1] = 3;
        m_Board.Pulse(1);
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
        EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    }
}
