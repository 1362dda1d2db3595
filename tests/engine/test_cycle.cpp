// The detection cycle in Standard mode on the board simulator and a simulated
// camera: cycle start, delays, OK and NG decisions, re-detections, the alarm
// and its release, pulse mode, start and stop, the input time-out.

#include "cycle_rig.h"

#include "core/archivewriter.h"

#include <QDirIterator>
#include <QImageReader>

using namespace cycle;

// Drives the detection cycle from the outside: a test starts the rig, sets parameters through
// gpWPara, chooses the camera picture with Show, and raises an input edge on the simulated board.
// The results come back as time-stamped output words, as state in the wizard object w, and as
// records and files. Output changes arrive asynchronously, so a test waits for a bit before it
// reads the frame history and measures between two transitions. Parameters and counters are
// globals, so counters are compared with a value taken just before the edge.
TEST_F(CycleTest, StandardOkCycleCountsDownBothDelaysAndReleasesEjectorThenClamp)
{
    Start();
    // A fatal assertion inside a helper returns only from that helper, so the test has to stop
    // itself here or it would go on with a rig that is not set up.
    ASSERT_FALSE(HasFatalFailure());
    Mode(SystemFunction::Standard, true);
    gpWPara->m_TrigInDelay[0] = 3;
    gpWPara->m_TrigInDelay[1] = 4;
    gPicNumOK = 0;
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000)) << "detection start releases the clamp";
    const unsigned before = gAllNum[0];
    // A file left from earlier would satisfy the existence check at the end.
    QFile::remove("count.txt");

    // Time of the last output change before the edge. Searching the history from here skips the
    // clamp transitions made by the detection start.
    const double t0 = m_Board.Outputs().back().t;
    m_Board.In(1, 1);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
    EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::EjectorInterlock)) << "product detection armed: ejector held";
    // Product after 0.3 s, mould 0.3 + 0.4 s after the edge (delays accumulate).
    EXPECT_TRUE(w->m_DelayTimer[0]->isActive());
    EXPECT_TRUE(w->m_DelayTimer[1]->isActive());
    // The parameters count tenths of a second: 3 gives 0.3 s for the product, and 3 + 4 gives 0.7
    // s for the mould.
    EXPECT_FLOAT_EQ(w->m_DelayLeft[1], 0.7f);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    const auto f = m_Board.Outputs();
    const double start = FirstAt(f, t0, OutputIndex::ClampInterlock, 1);
    const double ej = FirstAt(f, start, OutputIndex::EjectorInterlock, 0);
    const double cl = FirstAt(f, start, OutputIndex::ClampInterlock, 0);
    // Delays never run short; a loaded machine (sanitizers, ctest -j) may end them late.
    EXPECT_GE(ej - start, 0.3 - 0.12);
    EXPECT_LT(ej - start, 1.2);
    // The lower bound of 0.58 s also catches a mould delay that no longer accumulates, as that
    // would release the clamp after about 0.4 s.
    EXPECT_GE(cl - start, 0.7 - 0.12);
    EXPECT_LT(cl - start, 1.8);
    EXPECT_LT(ej, cl);
    EXPECT_FALSE(Bit(m_Board.Word(), OutputIndex::Alarm));
    EXPECT_EQ(gAllNum[0], before + 1);
    ArchiveWriter::Flush();   // written by the archive's writer after the release
    EXPECT_TRUE(QFile::exists("count.txt")) << "the mould detection ends the machine cycle";
    EXPECT_EQ(w->m_PageState, PageState::ResultShown);
    m_Board.In(1, 0);
}

// Follows one NG through its whole life: direct evaluation, cycle with re-detections, alarm, a
// failed and a successful release, then the image file. The steps build on each other, since the
// NG image is held during the alarm and reaches its folder only after the release.
TEST_F(CycleTest, MouldNgIsRedetectedThenAlarmsAndReDetectedEndsIt)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_FrontAutoCheckTime = 2;
    gPicNumNG = 2;
    // Three old images against a limit of two: once the new one is saved, only it and the newest
    // old one may remain, so two of these have to go.
    for (int i = 0; i < 3; ++i) {
        QImage(8, 8, QImage::Format_RGB32).save(QStringLiteral("alarmimage/camera1/detect2/NG/2000-01-0%1_00.00.00.jpg").arg(i + 1));
    }
    Show(0, true);
    // Taken before the direct evaluation below, so the later check for one more failure also shows
    // that neither this run nor the repeated detections were counted.
    const unsigned fails = gFailNum[0];
    w->RunAlgorithm(0, 1);
    ASSERT_FALSE(w->m_CammerWidget[0]->m_CameraOk) << "value " << w->m_CammerWidget[0]->m_RoiValue[1][0];
    w->StartDetect();
    m_Board.Pulse(1);
    ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
    EXPECT_EQ(gFailNum[0], fails + 1) << "counted once, after the last re-detection";
    EXPECT_EQ(w->m_DetectState, DetectState::Stopped);
    EXPECT_EQ(w->m_CurCammer, 0) << "one camera: the grid is that camera";
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 2000));
    EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::ClampInterlock));
    // The expected row is the camera text without its last character, followed directly by the
    // second text.
    EXPECT_TRUE(Records().contains(Lan(151).arg(1).chopped(1) + Lan(152)));
    EXPECT_FALSE(w->m_DrawROIWidget->isHidden());
    EXPECT_FALSE(w->m_DrawROIWidget->m_ReCheckButton->isHidden());
    EXPECT_EQ(gSource, ImageSource::Live);
    EXPECT_EQ(w->m_FailImageState[0][1], FailImageState::NgHeld);

    // "Re-detected" with the part still there keeps the alarm.
    w->m_DrawROIWidget->m_ReCheckButton->click();
    EXPECT_EQ(w->m_PageState, PageState::AlarmStop);
    EXPECT_EQ(w->m_FailImageState[0][1], FailImageState::NgHeld);

    Show(0, false);
    w->m_DrawROIWidget->m_ReCheckButton->click();
    EXPECT_EQ(w->m_PageState, PageState::ResultShown);
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
    EXPECT_TRUE(w->m_DrawROIWidget->isHidden());
    EXPECT_EQ(gSource, ImageSource::None);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 0, 2000));
    EXPECT_FALSE(Bit(m_Board.Word(), OutputIndex::ClampInterlock));

    // The NG image, stamped, as a JPEG in its folder; the folder keeps two.
    const QString ng = QStringLiteral("./alarmimage//camera1//detect2//NG");
    // The image is written asynchronously, so poll for it. The filter drops the prepared files,
    // whose names start with 2000, and matches a year from 2010 on.
    ASSERT_TRUE(WaitFor([&] {
        return QDir(ng).entryList({"20*.jpg"}, QDir::Files).filter(QRegularExpression("^20[1-9]")).size() == 1;
    }, 5000));
    EXPECT_TRUE(WaitFor([&] { return QDir(ng).entryList({"*.jpg"}, QDir::Files).size() == 2; }, 3000));
    const QStringList kept = QDir(ng).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    EXPECT_FALSE(kept.contains("2000-01-01_00.00.00.jpg"));
    // Names begin with the date, so in name order the last file is the newest, the one this alarm
    // saved.
    QImageReader r(ng + "/" + kept.last());
    EXPECT_EQ(QString::fromLatin1(r.format()), QStringLiteral("jpeg"));
    const QImage img = r.read();
    ASSERT_EQ(img.size(), QSize(kW, kH));
    // The red stamp right of the title.
    int red = 0;
    for (int y = 40; y < 85; ++y)
        for (int x = 55; x < 300; ++x) {
            // JPEG is lossy, so the stamp is recognised by a range of reds and a minimum number of
            // pixels instead of an exact colour.
            const QRgb p = img.pixel(x, y);
            red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    EXPECT_GT(red, 30) << "release method stamped";
    EXPECT_EQ(w->m_FailImageState[0][1], FailImageState::Idle);
}

// In pulse mode an NG does not stop the machine: clamp and alarm go on together, drop by
// themselves after the mould pulse, and detection stays active without anyone releasing it.
TEST_F(CycleTest, PulseModeHoldsClampAndAlarmForTheMouldPulseAndGoesOn)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_OkNgPulse = 1;
    gpWPara->m_MoldPulse = 6;
    gpWPara->m_FrontAutoCheckTime = 2;   // no re-detection in pulse mode
    Show(0, true);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
    const double t0 = m_Board.Outputs().back().t;
    m_Board.Pulse(1);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 1, 2000));
    EXPECT_TRUE(Bit(m_Board.Word(), OutputIndex::ClampInterlock));
    EXPECT_FALSE(Bit(m_Board.Word(), OutputIndex::EjectorInterlock));
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
    EXPECT_NE(w->m_PageState, PageState::AlarmStop);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::Alarm, 0, 2000));
    const auto f = m_Board.Outputs();
    const double on = FirstAt(f, t0, OutputIndex::Alarm, 1);
    const double off = FirstAt(f, on, OutputIndex::Alarm, 0);
    // Never shorter than the pulse; a loaded machine (sanitizers, ctest -j) may end it late.
    EXPECT_GE(off - on, 0.6 - 0.15);
    EXPECT_LT(off - on, 1.9);
    EXPECT_EQ(m_Board.Word() & 7, 0);
}

// Both settings run a full stop and start in the same session, so the second round also shows that
// the first left nothing behind. The start has to release the clamp even when the stop kept it.
TEST_F(CycleTest, StartAndStopWithAndWithoutTheClampKept)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    for (const int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        gpWPara->m_EnableStopMold = keep;
        // Emptied in each round, otherwise the question from the first round would satisfy the
        // second.
        m_Asked.clear();
        w->SlotStartStop();
        EXPECT_TRUE(m_Asked.contains(Lan(140)));
        EXPECT_EQ(w->m_DetectState, DetectState::Stopped);
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, keep, 2000));
        // The mask covers bits 1 to 3 and leaves out bit 0, the clamp, which depends on the
        // setting and is checked above.
        EXPECT_EQ(m_Board.Word() & 0x0E, 0);
        EXPECT_EQ(LampByte() & 0x10, 0);
        EXPECT_EQ(Records().last(), Lan(141));
        // Stopped: the mould-open edge starts nothing.
        m_Board.Pulse(1);
        // Nothing is expected to happen, so there is no condition to wait for; events are handled
        // for a fixed time to give a wrong start the chance to show.
        Pump(200);
        EXPECT_EQ(w->m_DetectState, DetectState::Stopped);
        w->SlotStartStop();
        EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
        EXPECT_EQ(Records().last(), Lan(142));
        EXPECT_EQ(LampByte() & 0x10, 0x10);
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
    }
    // A declined question stops nothing.
    m_Answer = [](const QString&) { return int(QDialog::Rejected); };
    w->SlotStartStop();
    EXPECT_EQ(w->m_DetectState, DetectState::Detecting);
}

// The clamp goes through three transitions here: held at the cycle start, released by the OK
// decision, and held again once the mould pulse of 0.5 s has passed.
TEST_F(CycleTest, CutOnTimeAssertsTheClampAgainAfterTheMouldPulse)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_IsCutOnTime = 1;
    gpWPara->m_MoldPulse = 5;
    gpWPara->m_TrigInDelay[1] = 2;   // the start's assertion reaches the board
    const double t0 = m_Board.Outputs().back().t;
    m_Board.Pulse(1);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
    // The inner search finds the cycle start's assertion after t0, the outer one the release that
    // follows it. Searching for the release directly from t0 could pick up a change that does not
    // belong to this cycle.
    const double rel = FirstAt(m_Board.Outputs(), FirstAt(m_Board.Outputs(), t0, 0, 1), 0, 0);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2000));
    const double again = FirstAt(m_Board.Outputs(), rel, 0, 1) - rel;
    EXPECT_GE(again, 0.5 - 0.15);
    EXPECT_LT(again, 1.6);
}

// The first pulse runs a normal cycle up to its release. No further input follows, so the time-out
// has to take the clamp back, show the notice and write its record.
TEST_F(CycleTest, InputTimeOutHoldsTheClampAndTheNextStartHidesTheNotice)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    gpWPara->m_InputTimeoutLen = 1;
    m_Board.Pulse(1);
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 2000));
    // Only valid after the wait for the release above; before it, the clamp held by the cycle
    // start would pass for the time-out.
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 1, 2500));
    EXPECT_TRUE(w->m_InCheckShown);
    EXPECT_TRUE(Records().contains(Lan(335)));
    m_Board.Pulse(1);
    ASSERT_TRUE(WaitFor([&] { return !w->m_InCheckShown; }, 2000));
    EXPECT_FALSE(w->m_InCheckTimer->isActive()) << "the start after a time-out only hides the notice";
}

// A part shifted by 15 pixels is corrected back onto its template and passes;
// with correction off the same frame fails. The regions are trained (and the
// position template rebuilt) twice, as after a later edit.
TEST_F(CycleTest, AShiftedFramePassesWithPositionCorrectionAndFailsWithout)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    CammerWidget* v = w->m_CammerWidget[0];
    const struct {
        int enableCorrect;
        bool ok;
    } cases[] = {{0, true}, {-1, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enableCorrect);
        gpWPara->m_EnableCorrect = c.enableCorrect;
        Region(0, 1);
        Region(0, 1);
        Show(0, false);
        w->RunAlgorithm(0, 1);
        // The unshifted frame has to pass first; only then can a failure below be put down to the
        // shift.
        ASSERT_TRUE(v->m_CameraOk) << "unshifted, value " << v->m_RoiValue[1][0];
        Show(0, false, 15);
        w->RunAlgorithm(0, 1);
        EXPECT_EQ(bool(v->m_CameraOk), c.ok) << "value " << v->m_RoiValue[1][0];
        // Without correction both buffers are identical byte for byte, with it they differ, so
        // equality is expected exactly where the shifted frame fails.
        EXPECT_EQ(std::memcmp(v->m_WorkFrame, v->m_CorrectedFrame, size_t(gColorLen)) == 0, !c.ok)
            << "only a corrected frame differs from the work frame";
    }
    w->StartDetect();
}

// Shows that decision and release do not depend on the GUI thread's event loop, which is this
// test's own thread and sleeps through the cycle.
TEST_F(CycleTest, TheCycleDecidesAndReleasesWhileTheScreenIsBusy)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    Mode(SystemFunction::Standard, false);
    gPicNumOK = 0;
    ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
    const unsigned before = gAllNum[0];
    const double t0 = m_Board.Outputs().back().t;
    std::vector<OutFrame> seen;
    {
        // The GUI thread is held up elsewhere (a long paint, a disk write)
        // and handles no event: the machine cycle goes on without it.
        CycleUnlocker busy;
        m_Board.In(1, 1);
        QThread::msleep(2500);
        // Copied while the thread is still held up, so an output sent only after events are
        // handled again cannot slip into the evidence.
        seen = m_Board.Outputs();
    }
    const double start = FirstAt(seen, t0, OutputIndex::ClampInterlock, 1);
    // Checked before the release is searched, because that search begins at this time and would
    // mean nothing without a real cycle start.
    ASSERT_GT(start, 0) << "the cycle start holds the clamp";
    const double released = FirstAt(seen, start, OutputIndex::ClampInterlock, 0);
    EXPECT_GT(released, start) << "the OK decision releases the clamp before the screen is back";
    EXPECT_EQ(gAllNum[0], before + 1) << "evaluated once";
    EXPECT_FALSE(Bit(seen.back().word, OutputIndex::Alarm));
    m_Board.In(1, 0);
}
