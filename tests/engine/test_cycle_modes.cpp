// The release actions, the safety door during an alarm, MultiDetect with its
// steps, TwoColor sides, resampling to the area page and the frame watchdog.

#include "cycle_rig.h"

using namespace cycle;

namespace {

// An NG alarm of the mould detection on the cameras showing a foreign part.
void RaiseAlarm(CycleTest* t, MoJuWizard* w, Board& b)
{
    b.Pulse(1);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
}

class ReleaseTest : public CycleTest
{
protected:
    void Alarm(int cams, std::initializer_list<int> ng)
    {
        Start(cams);
        if (HasFatalFailure())
            return;
        gPicNumNG = 5;
        for (int k : ng)
            Show(k, true);
        if (HasFatalFailure())
            return;
        RaiseAlarm(this, w, m_Board);
    }
};

}  // namespace

TEST_F(ReleaseTest, ReDetectedAssertsTheInterlockOfTheDetection)
{
    // The outputs after the re-detection, the evaluation's own included: an
    // NG product detection asserts the clamp as well unless a pre-cut time
    // is set. The board is read once it has the word the program published
    // last, never a word from the middle of the re-detection.
    struct Row {
        int function;
        bool product;
        int detect;   // the alarm's detection
        int preCut;
        int clamp, ejector;
    };
    const Row rows[] = {
        {SystemFunction::Standard, false, 1, 0, 1, 0},
        {SystemFunction::Standard, false, 1, 5, 1, 0},
        {SystemFunction::Standard, true, 0, 5, 0, 1},
        {SystemFunction::Standard, true, 0, 0, 1, 1},
        // Detections 2 and 3 come into use after the start: their templates too.
        {SystemFunction::TwoColor, false, 3, 5, 1, 0},
        {SystemFunction::TwoColor, true, 2, 5, 0, 1},
    };
    Alarm(1, {0});
    ASSERT_FALSE(HasFatalFailure());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.detect * 10 + r.preCut);
        gpWPara->m_MoldSide = 2;
        Mode(r.function, r.product);
        gpWPara->m_PreCutTime = r.preCut;
        w->m_CurDetect = r.detect;
        w->m_MouldSide = 0;
        gpControlIO->IOResetAllOut();
        gpControlIO->IOFlashOut();
        ASSERT_TRUE(m_Board.WaitWord(gpControlIO->m_OutBits, 2000));
        w->m_DrawROIWidget->SlotReCheck();
        EXPECT_EQ(w->m_PageState, PageState::AlarmStop) << "the part is still there; value "
            << w->m_CammerWidget[0]->m_RoiValue[r.detect][0] << " templates " << w->m_CammerWidget[0]->m_TempCount[r.detect];
        EXPECT_EQ(w->m_CurDetect, r.detect) << "the evaluation runs the alarm's detection";
        const int out = gpControlIO->m_OutBits;
        ASSERT_TRUE(m_Board.WaitWord(out, 2000)) << "board " << m_Board.Word() << " published " << out;
        EXPECT_EQ((out >> OutputIndex::ClampInterlock) & 1, r.clamp);
        EXPECT_EQ((out >> OutputIndex::EjectorInterlock) & 1, r.ejector);
        EXPECT_EQ((out >> OutputIndex::Alarm) & 1, 1);
    }
}

TEST_F(ReleaseTest, DontDetectThisForOneCameraAndForAll)
{
    Alarm(2, {0, 1});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(w->m_CurCammer, 2);
    // One camera: waived, the other re-detected and still NG.
    w->m_CurCammer = 0;
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_TRUE(w->m_CammerWidget[0]->m_SkipDetect[1]);
    EXPECT_EQ(w->m_FailImageState[0][1], FailImageState::NgToSave) << "stamped, saved when the cycle passes";
    EXPECT_TRUE(Records().contains(Lan(106).arg(1)));
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    EXPECT_EQ(w->m_CurCammer, 1) << "the view moves to the camera still failing";
    // A camera that passed gets the notice only.
    w->m_CammerWidget[0]->m_CameraOk = true;
    w->m_CurCammer = 0;
    m_Asked.clear();
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_EQ(m_Asked, QStringList{Lan(107)});
    // All cameras: every result passes without an evaluation.
    w->m_CurCammer = numCamera;
    m_Asked.clear();
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_TRUE(m_Asked.contains(Lan(102)));
    EXPECT_NE(w->m_PageState, PageState::AlarmStop);
    EXPECT_TRUE(Records().contains(Lan(103)));
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
}

TEST_F(ReleaseTest, DoorSettingAndLoginGateDontDetectThis)
{
    Alarm(1, {0});
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_EnableDisarmBeforeOpen = 1;
    m_Asked.clear();
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_EQ(m_Asked, QStringList{Lan(195)});
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    // A refused login does nothing.
    gpWPara->m_EnableDisarmBeforeOpen = 0;
    gpWPara->m_PswProtectNoCheck = 1;
    gpWPara->m_IsPswUsed = 1;
    w->m_LoginLevel = LoginLevel::None;
    m_Answer = [](const QString&) { return int(QDialog::Rejected); };
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_FALSE(w->m_CammerWidget[0]->m_SkipDetect[1]);
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
}

TEST_F(ReleaseTest, DoorOpenedAndClosedDuringTheAlarm)
{
    Alarm(1, {0});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 2000));
    // Closed (its active level) while the door input was low: the tick
    // re-detects; the part is still there.
    m_Board.In(2, 1);
    Pump(300);
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    // Opened: the alarm output goes off and the opening is noted.
    m_Board.In(2, 0);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 0, 2000));
    EXPECT_TRUE(gisSafeDoorOpen);
    Show(0, false);
    m_Board.In(2, 1);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState != PageState::AlarmStop; }, 3000));
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
}

TEST_F(ReleaseTest, DoorReDetectionWaitsForAnOpenQuestion)
{
    Alarm(1, {0});
    ASSERT_FALSE(HasFatalFailure());
    Show(0, false);
    // The question of a release action is open while the door closes.
    bool evaluatedInside = false;
    m_Answer = [&](const QString& text) {
        if (text == Lan(105).arg(1)) {
            m_Board.In(2, 1);
            Pump(300);
            evaluatedInside = w->m_PageState != PageState::AlarmStop;
        }
        return int(QDialog::Rejected);
    };
    w->m_CurCammer = 0;
    w->m_DrawROIWidget->SlotNoCheckCur();
    EXPECT_FALSE(evaluatedInside);
    EXPECT_TRUE(w->m_DoorReCheckWaiting);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState != PageState::AlarmStop; }, 3000));
}

TEST_F(ReleaseTest, ASourceOtherThanLiveSwitchesTheAlarmOutputOff)
{
    Alarm(1, {0});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 2000));
    w->m_DrawROIWidget->m_SourceCombo->setCurrentIndex(ImageSource::RecentNG);
    EXPECT_EQ(gSource, ImageSource::RecentNG);
    EXPECT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 0, 2000));
}

TEST_F(CycleTest, MultiDetectRunsItsStepsOnTheirInputsAndChains)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    WizardPara& p = *gpWPara;
    p.m_DetectNum = 3;
    p.m_DetectStep[0] = 0;
    p.m_DetectStep[1] = 1;
    p.m_DetectStep[2] = 2;
    p.m_StepTrigIn[0] = 0;   // physical input 1
    p.m_StepTrigIn[1] = 3;   // physical input 5: index 4, above the three detections
    p.m_StepTrigIn[2] = 3;   // the same input: chained
    for (int i = 0; i < 8; ++i)
        p.m_StepCutMode[i] = 2;
    Mode(SystemFunction::MultiDetect, true);
    ASSERT_EQ(gDNum, 3);
    ASSERT_EQ(p.m_DetectTrigIn[1], 4);
    const unsigned all = gAllNum[0];
    m_Board.Pulse(1);
    ASSERT_TRUE(WaitFor([&] { return w->m_SeqDetect == 0 && gAllNum[0] == all + 1; }, 2000));
    m_Board.Pulse(5);
    ASSERT_TRUE(WaitFor([&] { return w->m_SeqDetect == 2; }, 3000)) << "step 1 runs on input 5, step 2 follows; seq " << w->m_SeqDetect << " masks " << w->m_CamMask[0] << w->m_CamMask[1]
        << w->m_CamMask[2] << " in " << gDataIn << " next " << w->m_NextTrigInput << " all " << gAllNum[0] - all;
    // The chained step evaluates on the first frame taken after it started.
    EXPECT_TRUE(WaitFor([&] { return w->m_CamMask[2] == 0; }, 2000)) << "mask " << w->m_CamMask[2];
    EXPECT_EQ(w->m_PageState == PageState::AlarmStop, false);
}

TEST_F(CycleTest, TwoColorRunsTheRightSideOnInput4)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_MoldSide = 2;
    Mode(SystemFunction::TwoColor, false);
    ASSERT_EQ(gDNum, 4);
    m_Board.Pulse(1);
    Pump(200);
    m_Board.Pulse(4);
    ASSERT_TRUE(WaitFor([&] { return w->m_CurDetect == 3; }, 2000));
    EXPECT_EQ(w->m_MouldSide, 0);
    EXPECT_EQ(w->m_CamMask[1], 0);
    EXPECT_NE(w->m_PageState, PageState::AlarmStop);
}

TEST_F(CycleTest, ResamplingOpensTheAreaPageOrReturnsToDetectingWhenTheLoginIsRefused)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        if (gpWin)
            TestEnv::resetGlobals();
        TestEnv::freshInstall();
        Start();
        ASSERT_FALSE(HasFatalFailure());
        gpWPara->m_IsPswUsed = 1;
        w->m_LoginLevel = LoginLevel::Primary;   // the resample question's login
        QFile::remove("cammer12/template0.bmp");
        QImage(8, 8, QImage::Format_Indexed8).save("cammer12/template3.bmp");
        w->SlotReTrain();
        ASSERT_EQ(w->m_DetectState, DetectState::Resampling);
        EXPECT_FALSE(QFile::exists("cammer12/template3.bmp"));
        w->m_LoginLevel = granted ? LoginLevel::Primary : LoginLevel::None;
        m_Answer = [](const QString&) { return int(QDialog::Rejected); };   // the login box
        m_Board.Pulse(1);
        ASSERT_TRUE(WaitFor([] { return QFile::exists("cammer12/template0.bmp"); }, 2000));
        if (granted) {
            EXPECT_EQ(w->m_PageState, PageState::AreaAdjust);
            EXPECT_EQ(w->m_DetectState, DetectState::Resampling);
            EXPECT_EQ(gFromTrain, 1);
            w->m_DrawROIWidget->SlotReturn();
            EXPECT_EQ(gFromTrain, 0);
        } else {
            EXPECT_NE(w->m_PageState, PageState::AreaAdjust);
        }
        EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
        EXPECT_TRUE(gisReTrain || !w->m_ShowTimer->isActive());
        // The next cycle is inspected again.
        ASSERT_TRUE(WaitFor([&] { return !w->m_ShowTimer->isActive(); }, 3000));
        Show(0, true);
        m_Board.Pulse(1);
        EXPECT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
        m_Answer = [](const QString&) { return int(QDialog::Accepted); };
    }
}

TEST_F(CycleTest, AStalledCameraIsLostAndComesBack)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_TrigInDelay[1] = 2;
    const QString cam = m_Root + "/cam0";
    // Stalled but still there: the watchdog declares the loss, the next tick
    // reopens the camera at once. The loss may last a single tick, so it is
    // read from its count and records, not from the flag.
    QFile(cam + "/stall").open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitFor([] { return gLost >= 1; }, 15000)) << "six seconds without a frame, counted by the 1 s tick";
    EXPECT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 3500));
    ASSERT_TRUE(WaitFor([] { return Records().contains(QStringLiteral("Camera Restart")); }, 4000));
    EXPECT_TRUE(Records().contains(Lan(332).arg(1).arg(1)));
    // Gone from the bus as well: the reopening fails and the loss holds.
    ASSERT_TRUE(QDir().rename(cam, cam + ".away"));
    ASSERT_TRUE(WaitFor([] { return gLost >= 2 && gisLost != 0; }, 15000));
    // Meanwhile a delay that runs out evaluates nothing: the stale frame
    // would pass and release the clamp.
    const unsigned all = gAllNum[0];
    w->m_CountAll[0] = true;
    w->m_DelayLeft[1] = 0;
    w->m_DelayTimer[1]->start(100);
    Pump(400);
    EXPECT_FALSE(w->m_DelayTimer[1]->isActive());
    EXPECT_EQ(gAllNum[0], all);
    EXPECT_FALSE(w->m_CammerWidget[0]->m_CameraOk);
    EXPECT_NE(gisLost, 0);
    EXPECT_EQ(gpControlIO->IOState(1, OutputIndex::ClampInterlock), 1);
    // The closed cameras' seconds without a frame are not counted: the
    // reopened one gets six seconds before it can be lost again.
    for (int i = 0; i < 7; ++i)
        w->SlotFPS();
    EXPECT_EQ(w->m_FrameStall[0], 0);
    // Back and streaming: the retry every 3 s reopens it.
    ASSERT_TRUE(QDir().rename(cam + ".away", cam));
    QFile::remove(cam + "/stall");
    ASSERT_TRUE(WaitFor([] { return gisLost == 0; }, 12000));
    ASSERT_TRUE(WaitFor([&] { return w->m_FPS[0] > 0; }, 4000));
    w->m_CountAll[0] = false;
}
