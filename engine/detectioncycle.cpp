// The cycle tick: frame hand-over, trigger inputs, cycle starts and the
// dispatch of detections to their delays; the delay steps, debounce, input
// time-out and manual triggers.

#include "engine/detectioncycle.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/cammerdata.h"
#include "engine/engineglobals.h"
#include "platform/tickcount.h"

#include <QImage>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>

#include <opencv2/core.hpp>

#include <sys/time.h>

namespace {

// A stored time in its unit as timer milliseconds, never past what a timer takes.
int TimerMs(int value, int msPerUnit)
{
    // The product is formed in 64 bits: 30 units of 1000 ms give 30000, while 3000000 of them are
    // cut to 2147483647 instead of overflowing. A negative value becomes 0.
    return static_cast<int>(std::clamp<qint64>(qint64(value) * msPerUnit, 0, std::numeric_limits<int>::max()));
}

bool PulseMode()
{
    return gpWPara->m_OkNgPulse != 0;
}

bool TwoSided()
{
    const int f = gpWPara->m_SystemFunction;
    return f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
}

bool Multi()
{
    return gpWPara->m_SystemFunction == SystemFunction::MultiDetect;
}

void Assert(int i) { gpControlIO->IOSetOut(i, 1); }
void Publish() { gpControlIO->IOFlashOut(); }

qint64 NowMs() { return static_cast<qint64>(GetTickCount()); }

// How often a detection that waits for its frames looks again.
constexpr int kFrameWaitStepMs = 5;

// The longest time between frames of the views in `mask` (bit c = view c).
int LongestFramePeriod(CammerData* const* views, int mask)
{
    // An empty mask gives 0, so a wait of two frame periods built on it is over at once.
    int period = 0;
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (mask & (1 << c))
            period = std::max(period, views[c]->m_FramePeriodMs);
    return period;
}

}  // namespace

int TenthsNow()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int>(static_cast<unsigned int>(tv.tv_sec * 10 + tv.tv_usec / 100000));
}

bool DetectionCycle::IsEvaluated(int c) const
{
    // An index outside 0 to 7 and a slot without a view both end up as null here, so callers may
    // pass either.
    const CammerData* v = c >= 0 && c < 8 ? m_Views[c] : nullptr;
    if (!v || !v->IsComplete())
        return false;
    return m_Host->ViewOpenedAtStart(c) || (gCameraID == CameraKind::None && c == 0);
}

// One tick runs from frame hand-over through the state branches to the refresh, and ends by arming
// m_RunTimer for the next one. An exit that does not arm the timer would end the cycle for good.
void DetectionCycle::Run()
{
    // 1. One-time white balance once the cameras have settled.
    if (++m_TickCount == 50)
        for (int j = 0; j < numCamera; ++j)
            m_Host->SetWhiteBalance(j);

    // 2. Camera-loss mode: only the clamp interlock holds the machine.
    if (gisLost) {
        // Counting starts over, so the white balance is set again 50 ticks after the cameras are
        // back. Until then the tick repeats every 3 s instead of every 3 ms.
        m_TickCount = 0;
        Assert(OutputIndex::ClampInterlock);
        Publish();
        m_Host->RestartCameras();
        m_InCheckTimer->stop();
        m_RunTimer->start(3000);
        return;
    }

    // 3. Frame hand-over: the newest frame of each view. The hardware
    // trigger's time is that of the earliest frame it brought; it waits for
    // the views that are evaluated.
    int trigViews = 0;
    for (int c = 0; c < numCamera; ++c)
        if (IsEvaluated(c))
            trigViews |= 1 << c;
    bool newFrame[8] = {};
    for (int j = 0; j < numCamera; ++j) {
        if (!TakeFrame(j))
            continue;
        if (gpWPara->m_UseExternalTrigger) {
            const qint64 at = m_Views[j]->m_WorkMs;
            // The first frame of an evaluated view sets the time and later ones can only lower it:
            // arrivals at 1004 and 1000 leave 1000. Frames of other views set their bit below but
            // do not move the time.
            if (trigViews & (1 << j))
                m_TrigFirstMs = (m_TrigImage & trigViews) == 0 ? at : std::min(m_TrigFirstMs, at);
            m_TrigImage |= 1 << j;
        }
        newFrame[j] = true;
    }

    // The branches sit in a lambda so that each return leaves only them: the refresh, the output
    // flush and the re-arming of the timer below still run.
    [&] {
        // 4. State branches.
        if (m_PageState == PageState::AlarmStop) {
            m_InCheckTimer->stop();
            bool edge[4];
            for (int j = 0; j < 4; ++j)
                edge[j] = gpControlIO->IOInTrigger(j) != 0;
            const bool in0 = gpControlIO->IOState(0, 0) != 0;
            const bool in3 = gpControlIO->IOState(0, 3) != 0;
            bool ask = edge[1] || m_SoftTrigInput == 1
                       || (m_CurDetect > 0 && gpWPara->m_SemiAuto && (edge[2] || m_SoftTrigInput == 2));
            m_SoftTrigInput = -1;
            if (ask || m_DoorReCheckWaiting) {
                // A box of a release action or commit runs its own event loop:
                // the re-detection waits until it is answered.
                if (m_Host->BoxOpen()) {
                    m_DoorReCheckWaiting = true;
                    return;
                }
                m_DoorReCheckWaiting = false;
                for (int c = 0; c < numCamera; ++c)
                    for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
                        m_Views[c]->m_SkipDetect[d] = false;
                if (gpWPara->m_SystemFunction == SystemFunction::Turntable) {
                    // The side changes only when exactly one of the two inputs is on; with both or
                    // neither the last known side stays.
                    if (in3 && !in0)
                        m_MouldSide = 0;
                    else if (in0 && !in3)
                        m_MouldSide = 1;
                }
                m_Host->RunSideBarReCheck();
            }
            return;
        }
        if (m_ReCheckPending) {
            m_InCheckTimer->stop();
            // With two sides, detections 2 and 3 share the counters of 0 and 1, so detection 3
            // uses counter 3 % 2 = 1.
            const int i = TwoSided() ? m_CurDetect % 2 : m_CurDetect;
            if (m_ReCheckLeft[i] > 0) {
                m_ReCheckLeft[i] -= 1;
                ReCheck();
            }
            return;
        }
        if (m_DetectState == DetectState::Stopped) {
            m_InCheckTimer->stop();
            StoppedInputs();
            return;
        }

        // 5. Safety-door trigger.
        if (gpWPara->m_EnableTriggerSafety && !Multi()) {
            const bool door = gpControlIO->IOInTrigger(1) != 0;
            if (door || m_SoftTrigInput == 1) {
                m_SoftTrigInput = -1;
                for (int c = 0; c < numCamera; ++c) {
                    m_Views[c]->m_SkipDetect[1] = false;
                    m_FailImageState[c][1] = FailImageState::Armed;
                    if (TwoSided()) {
                        m_Views[c]->m_SkipDetect[3] = false;
                        m_FailImageState[c][3] = FailImageState::Armed;
                    }
                }
                // The flag is up only around this call. If the evaluation has to wait for frames,
                // TimerUp notes it in m_WaitDoor and raises it again when the evaluation finally
                // runs.
                m_SafeDoorDetect = 1;
                // A delay or frame wait already running keeps the reference time it was dispatched
                // with.
                if (!m_DelayTimer[1]->isActive())
                    ExpectFrames(1, NowMs(), 0);
                TimerUp(1);
                m_SafeDoorDetect = 0;
                // The evaluation may have stopped detecting; the rest of the tick must then treat
                // the inputs as stopped and start no cycle.
                if (m_DetectState == DetectState::Stopped) {
                    m_InCheckTimer->stop();
                    StoppedInputs();
                    return;
                }
            }
        }

        // 6. Busy test and pending requests.
        bool busy = false;
        // A running delay timer means a countdown or a wait for frames, so a detection is still
        // under way.
        for (int d = 0; d < gDNum && d < 8; ++d)
            busy = busy || m_DelayTimer[d]->isActive();
        if (busy) {
            m_SoftTrigInput = -1;
            m_TrigRefMs = 0;
        }

        // gDNum stands for "no request". The value is reset before the evaluation, so one request
        // is served once.
        if (m_ManualTrigDetect != gDNum) {
            const int md = m_ManualTrigDetect;
            m_ManualTrigDetect = gDNum;
            // Manual starts are stored as negatives and polled inputs as j + 1: detection 0 gives
            // -1 and detection 2 gives -3, while input 0 gives 1.
            m_TrigSource = -1 - md;
            bool runs;
            // With two sides the request covers the detection of either side: 1 runs if detection
            // 1 or 3 is enabled. A multi-detection request must also fit the sequence and is
            // refused while another detection is under way.
            if (TwoSided())
                runs = (md >= 0 && md < 8 && gpWPara->m_DetectEnable[md]) || (md + 2 < 8 && gpWPara->m_DetectEnable[md + 2]);
            else if (Multi())
                runs = !busy && (md == m_SeqDetect || m_SeqDetect == gDNum - 1) && md >= 0 && md < 8 && gpWPara->m_DetectEnable[md];
            else
                runs = md >= 0 && md < 8 && gpWPara->m_DetectEnable[md];
            if (runs) {
                m_ManualTrig = true;
                const int now = TenthsNow();
                m_CycleTime = now - m_CycleStart;
                m_CycleStart = now;
                if (md == 0)
                    for (bool& n : m_NGOut)
                        n = false;
                m_ReCheckLeft[0] = m_ReCheckLeft[1] = 0;
                // Evaluated at once, on pictures no older than two frame periods.
                if (md >= 0 && md < 8 && !m_DelayTimer[md]->isActive())
                    ExpectFrames(md, NowMs() - 2 * LongestFramePeriod(m_Views, trigViews), 0);
                TimerUp(md);
                if (m_PageState == PageState::AlarmStop) {
                    if (Multi()) {
                        // The last detection has its output in entry 7 of the table, whatever
                        // gDNum is, and the entries count from 1. With four detections, detection
                        // 3 sets OutputNo[7] - 1.
                        const int e = m_CurDetect == gDNum - 1 ? 7 : m_CurDetect;
                        Assert(OutputNo[e] - 1);   // in pulse mode too
                    } else if (!PulseMode()) {
                        Assert(OutputIndex::ClampInterlock);
                        if (md == 0 && !gpWPara->m_NoThimbleCtrlInProd && !gpWPara->m_ThimblePulseNoAlarm)
                            Assert(OutputIndex::EjectorInterlock);
                    }
                    Publish();
                    return;
                }
            }
        }

        // Hardware trigger: every view whose camera opened delivered a frame
        // since the last start. A camera that misses the trigger does not
        // hold the cycle back longer than two frame periods: it starts, and
        // that camera has no picture for it.
        if (gpWPara->m_UseExternalTrigger) {
            // With a frame period of 40 ms and the first frame at 1000, a missing camera holds the
            // start back until 1080. With no evaluated view both masks are 0, which counts as
            // complete, and the tick's own time becomes the reference.
            const int got = m_TrigImage & trigViews;
            bool start = got == trigViews;
            if (!start && got != 0)
                start = NowMs() >= m_TrigFirstMs + 2 * LongestFramePeriod(m_Views, trigViews);
            if (start) {
                m_TrigImage = 0;
                // The trigger enters the polling below as a soft trigger on input 0. If a
                // detection is under way the polling is skipped, and a next tick that is still
                // busy drops the request.
                m_SoftTrigInput = 0;
                m_TrigRefMs = got != 0 ? m_TrigFirstMs : NowMs();
                m_TrigFirstMs = 0;
            }
        }
        if (busy)
            return;

        // 7. Input polling.
        for (int j = 0; j < kPolledInputs; ++j) {
            // Each further edge restarts the debounce, so the input is looked at only after it has
            // been quiet for the whole time; a setting of 2 means 200 ms.
            if (gpControlIO->IOInTrigger(j)) {
                m_CheckInputTimer[j]->stop();
                if (gpWPara->m_DebounceTime > 0)
                    m_CheckInputTimer[j]->start(TimerMs(gpWPara->m_DebounceTime, 100));
                else
                    m_InputConfirmed[j] = true;
            }
            // An input counts when it has settled, when the decision chained it through
            // m_NextTrigInput, or when it was asked for by software.
            if (!(m_InputConfirmed[j] || m_NextTrigInput == j || m_SoftTrigInput == j))
                continue;
            m_InputConfirmed[j] = false;
            m_SoftTrigInput = -1;
            m_TrigSource = j + 1;
            if (StartsCycle(j))
                CycleStart(j);
            // Leaving the loop loses no settled input: the m_InputConfirmed flags of the inputs
            // not reached stay set for the next tick.
            if (!FollowOn(j, newFrame))
                break;
        }
    }();
    // A trigger's time serves only the cycle start it asked for.
    if (m_SoftTrigInput != 0)
        m_TrigRefMs = 0;

    // 9. Refresh.
    const bool live = gSource == ImageSource::Live || gSource == ImageSource::None;
    // After an undelayed detection Dispatch has cleared newFrame, so this loop leaves the views as
    // the evaluation left them.
    for (int j = 0; j < numCamera; ++j) {
        if (!newFrame[j] || !live)
            continue;
        CammerData* v = m_Views[j];
        // An incomplete view has no copy to make, because TakeFrame already wrote its frame
        // straight into m_ShowFrame.
        if (v->IsComplete())
            std::memcpy(v->m_ShowFrame, v->m_WorkFrame, static_cast<size_t>(gColorLen));
        m_Host->RepaintView(j);
    }
    // Outputs set without a flush of their own, such as those of a step change in FollowOn, go out
    // here.
    Publish();
    m_Host->RepaintStatus();
    // Arming comes last, so the 3 ms count from the end of the work and a long evaluation does not
    // pile up ticks.
    m_RunTimer->start(3);
}

bool DetectionCycle::TakeFrame(int j)
{
    CammerData* v = m_Views[j];
    unsigned char* work = v->IsComplete() ? v->m_WorkFrame : v->m_ShowFrame;
    qint64 at = 0;
    if (!v->m_CaptureSlot.Take(work, &at))
        return false;
    // The time between frames, smoothed; pauses of a second or more (a
    // trigger, a stall) say nothing of the camera's rate.
    const qint64 gap = at - v->m_WorkMs;
    // The old period weighs three quarters and the 2 rounds: a period of 40 and a gap of 60 give
    // (120 + 60 + 2) / 4 = 45. The first frame has no predecessor and is left out.
    if (v->m_WorkMs > 0 && gap > 0 && gap < 1000)
        v->m_FramePeriodMs = static_cast<int>((3 * v->m_FramePeriodMs + gap + 2) / 4);
    v->m_WorkMs = at;
    // The first gImageLen bytes, as unsigned bytes (a quarter of a colour frame).
    v->m_Brightness = gImageLen > 0
                          ? static_cast<int>(cv::sum(cv::Mat(1, gImageLen, CV_8UC1, work))[0] / gImageLen)
                          : 0;
    m_FrameCount[j] += 1;
    return true;
}

// Call this before the TimerUp that begins a detection. It also clears what an earlier wait left
// behind, so a missing picture can be told again and an old door request does not carry over.
void DetectionCycle::ExpectFrames(int d, qint64 since, int waitMs)
{
    if (d < 0 || d >= 8)
        return;
    m_FreshSince[d] = since;
    m_FreshWaitMs[d] = waitMs;
    m_NoPictureTold[d] = 0;
    m_WaitDoor[d] = false;
}

bool DetectionCycle::FramesReady(int d)
{
    // Without cameras the views hold demonstration frames: nothing to wait for.
    if (gCameraID == CameraKind::None || d < 0 || d >= 8)
        return true;
    const qint64 now = NowMs();
    bool ready = true;
    // The loop does not stop at the first late view, so every evaluated view gets its waiting
    // frame fetched in the same pass.
    for (int c = 0; c < numCamera; ++c) {
        if (!IsEvaluated(c))
            continue;
        CammerData* v = m_Views[c];
        // A frame may wait in the capture buffer while the tick is held up.
        if (v->m_WorkMs < m_FreshSince[d])
            TakeFrame(c);
        if (v->m_WorkMs >= m_FreshSince[d])
            continue;
        // The wait ends at the later of the two limits. Started at 1000 with a period of 40 ms, an
        // undelayed detection waits until 1080, one with a delay of 500 ms until 1500. After that
        // the view no longer holds the others back, although its frame is old.
        if (now < m_FreshSince[d] + std::max(m_FreshWaitMs[d], 2 * v->m_FramePeriodMs))
            ready = false;
    }
    return ready;
}

// Keeps m_MouldSide in step with the machine while detecting is stopped, so that the next start
// looks at the right side. An m_MoldSide of 1 blocks the change to side 1, and 0 blocks the change
// to side 0.
void DetectionCycle::StoppedInputs()
{
    for (int j = 0; j < 4; ++j) {
        const bool edge = gpControlIO->IOInTrigger(j) != 0;
        if (gpWPara->m_SystemFunction != SystemFunction::TwoColor || !edge)
            continue;
        if (j == 2 && gpWPara->m_MoldSide != 1)
            m_MouldSide = 1;
        if (j == 3 && gpWPara->m_MoldSide != 0)
            m_MouldSide = 0;
    }
}

bool DetectionCycle::StartsCycle(int j) const
{
    switch (gpWPara->m_SystemFunction) {
    case SystemFunction::Turntable:
        return (j == 0 && gpWPara->m_MoldSide != 1) || (j == 3 && gpWPara->m_MoldSide != 0);
    case SystemFunction::MultiDetect:
        // No new cycle begins while a chained input is pending or the last detection still has
        // cameras marked in m_CamMask.
        return j == 0 && m_NextTrigInput == -1 && m_CamMask[gDNum - 1] == 0;
    default:
        return j == 0;
    }
}

void DetectionCycle::CycleStart(int j)
{
    const int now = TenthsNow();
    m_CycleTime = now - m_CycleStart;
    m_CycleStart = now;

    // The start that takes the notice away does not arm the time-out; the next start does.
    if (m_InCheckShown) {
        m_InCheckShown = false;
        m_Host->HideNotice();
    } else if (gpWPara->m_InputTimeoutLen > 0) {
        m_InCheckTimer->start(TimerMs(gpWPara->m_InputTimeoutLen, 1000));
    }

    for (int d = 0; d < gDNum && d < 8; ++d)
        m_CamMask[d] = 0;
    gisSafeDoorOpen = false;
    for (bool& n : m_NGOut)
        n = false;

    m_ReCheckLeft[0] = 0;
    // Only detection 1 gets automatic re-checks, and none in pulse mode; a multi-detection cycle
    // clears all eight counters.
    m_ReCheckLeft[1] = PulseMode() ? 0 : gpWPara->m_FrontAutoCheckTime;
    if (Multi())
        for (int& r : m_ReCheckLeft)
            r = 0;

    for (int c = 0; c < numCamera; ++c) {
        for (int d = 0; d < gDNum && d < 8; ++d) {
            // Except with multi-detection, the masks fold onto 0 and 1: with two cameras and only
            // detection 3 enabled, m_CamMask[1] becomes 3 and m_CamMask[0] stays 0.
            if (gpWPara->m_DetectEnable[d])
                m_CamMask[Multi() ? d : d % 2] |= 1 << c;
            m_Views[c]->m_SkipDetect[d] = false;
            m_FailImageState[c][d] = FailImageState::Armed;
        }
        m_CountAll[c] = m_CountFail[c] = true;
    }

    if (!PulseMode() && !Multi()) {
        // With a pre-cut time set, the clamp output is left to TimerUp, which sets it shortly
        // before the delay ends.
        if (gpWPara->m_PreCutTime == 0)
            Assert(OutputIndex::ClampInterlock);
        if (m_CamMask[0] != 0) {
            if (gpWPara->m_ThimblePulseNoAlarm || gpWPara->m_CutThimbleOnProdAlarm) {
                gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
                for (int i = OutputIndex::RegionNg1; i <= OutputIndex::RegionNg4; ++i)
                    gpControlIO->IOSetOut(i, 0);
            } else if (!gpWPara->m_NoThimbleCtrlInProd) {
                Assert(OutputIndex::EjectorInterlock);
            }
        }
        Publish();
    }

    if (gpWPara->m_SystemFunction == SystemFunction::Turntable)
        m_MouldSide = j == 0 ? 1 : 0;
}

bool DetectionCycle::FollowOn(int j, bool newFrame[8])
{
    if (Multi()) {
        // Without a chained input, the sequence accepts only the input of the next detection that
        // has one. With m_SeqDetect 0 and inputs 0, -1, 3, detection 1 is passed over and only
        // input 3 goes on.
        if (m_NextTrigInput == -1) {
            int k = m_SeqDetect + 1;
            while (k <= 7 && gpWPara->m_DetectTrigIn[k] == -1)
                ++k;
            if (k > 7)
                k = 8;
            if (k < gDNum && k != 0 && gpWPara->m_DetectTrigIn[k] != j)
                return false;
        }
        // Step change. Any polled input may belong to a step: compared with
        // the inputs, not with the number of detections.
        if (m_CamMask[gDNum - 1] == 0 || j >= kPolledInputs)
            return true;
        const int s = m_SeqDetect, n = gDNum;
        // Looks for the next detection that belongs to a step and wraps to detection 0 when none
        // is left.
        int k = s + 1;
        while (k < n && gpWPara->m_ActiveDetectStep[k] == -1)
            ++k;
        int st;
        if (k < n) {
            st = gpWPara->m_ActiveDetectStep[k];
        } else {
            k = 0;
            st = gpWPara->m_ActiveDetectStep[0];
        }
        if (gpWPara->m_ActiveDetectStep[s] != st || (j == 0 && s == n - 1)) {
            // Mode 2 sets no outputs, mode 0 those of all remaining detections with a step, any
            // other mode only those sharing the new step. For steps 1, 1, 2, 3 and a move from
            // detection 1 to 2, mode 0 sets the outputs of 2 and 3, mode 1 only that of 2.
            const int cm = st >= 0 && st < 8 ? gpWPara->m_StepCutMode[st] : 0;
            if (cm != 2) {
                for (int i = k; i < n; ++i) {
                    const bool q = cm == 0 ? gpWPara->m_ActiveDetectStep[i] != -1
                                           : gpWPara->m_ActiveDetectStep[i] == gpWPara->m_ActiveDetectStep[k];
                    if (!q || (i == 0 && !gpWPara->m_EnableProdDetect))
                        continue;
                    Assert(OutputNo[i == n - 1 ? 7 : i] - 1);
                }
            }
        }
        // The sequence moves on before the dispatch, which sets m_SeqDetect again if it finds a
        // matching detection.
        m_SeqDetect = k;
        return Dispatch(j, newFrame);
    }

    if (m_CamMask[1] == 0)
        return true;
    const int f = gpWPara->m_SystemFunction;
    bool rearm = false;
    if (f == SystemFunction::TwoColor && j == 2 && gpWPara->m_MoldSide != 1) {
        m_MouldSide = 1;
        rearm = true;
    } else if (f == SystemFunction::TwoColor && j == 3 && gpWPara->m_MoldSide != 0) {
        m_MouldSide = 0;
        rearm = true;
    } else if (f == SystemFunction::Turntable && j == 2) {
        rearm = true;
    } else if ((f == SystemFunction::Standard || f == SystemFunction::AutoParts) && j == 2 && gpWPara->m_SemiAuto) {
        rearm = true;
    }
    // The second trigger of a cycle readies detection 1 anew: its mask is rebuilt from the enable
    // flags, with two sides from detection 1 or 3. If neither is enabled the mask stays 0 and
    // nothing is dispatched.
    if (rearm) {
        m_CamMask[1] = 0;
        for (int c = 0; c < numCamera; ++c) {
            for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
                m_Views[c]->m_SkipDetect[d] = false;
            if (gpWPara->m_DetectEnable[1] || (TwoSided() && gpWPara->m_DetectEnable[3]))
                m_CamMask[1] |= 1 << c;
        }
        if (!PulseMode() && gpWPara->m_PreCutTime == 0)
            Assert(OutputIndex::ClampInterlock);
        Publish();
        if (m_CamMask[1] == 0)
            return true;
    }
    return Dispatch(j, newFrame);
}

bool DetectionCycle::Dispatch(int j, bool newFrame[8])
{
    const int f = gpWPara->m_SystemFunction;
    const int count = TwoSided() ? 2 : gDNum;
    bool taken = false;
    for (int d = 0; d < count && d < 8; ++d) {
        // Side 0 takes its enable flag from the upper pair, but trigger input, delay and timer
        // stay those of d: detection 1 on side 0 checks m_DetectEnable[3] and uses
        // m_TrigInDelay[1].
        const int e = TwoSided() && m_MouldSide == 0 ? d + 2 : d;
        if (!gpWPara->m_DetectEnable[e] || m_DelayTimer[d]->isActive())
            continue;
        const int v = gpWPara->m_DetectTrigIn[d];
        bool match = false;
        if (f == SystemFunction::Standard || f == SystemFunction::AutoParts) {
            match = v == j;
            // A skip request matches whatever input came, once, and zeroes the running sum so that
            // only the detection's own delay can count.
            if (m_SkipDelayDetect == d) {
                match = true;
                m_LastDelay = 0;
                m_SkipDelayDetect = -1;
            }
        } else if (f == SystemFunction::TwoColor) {
            match = v == j || (v == 255 && (j == 2 || j == 3));
        } else if (f == SystemFunction::Turntable) {
            match = v == j || (v == 255 && (j == 0 || j == 3));
        } else {
            match = !taken && v == j && m_CamMask[d] != 0;
            if (match) {
                taken = true;
                m_SeqDetect = d;
            }
        }
        if (!match)
            continue;

        const int delay = gpWPara->m_TrigInDelay[d];
        // In the modes without sides or steps, later delays add to the earlier ones unless
        // semi-automatic: delays of 5 and 10 tenths on the same input make detection 1 wait 15
        // tenths, 1.5 s from the edge.
        if (Multi() || TwoSided() || d == 0 || gpWPara->m_SemiAuto)
            m_LastDelay = delay;
        else
            m_LastDelay = gpWPara->m_EnableProdDetect ? m_LastDelay + delay : delay;
        // Started by the hardware trigger: its frames are the ones to evaluate.
        const qint64 since = j == 0 && m_TrigRefMs > 0 ? m_TrigRefMs : NowMs();
        ExpectFrames(d, since, delay != 0 ? m_LastDelay * 100 : 0);

        // The detection's own delay decides, not the sum: with 0 it is evaluated at once even when
        // m_LastDelay is larger.
        if (delay != 0) {
            m_DelayLeft[d] = static_cast<float>(m_LastDelay) / 10.0f;
            m_DelayTimer[d]->start(100);
        } else {
            for (int c = 0; c < 8; ++c)
                newFrame[c] = false;
            m_DelayLeft[d] = 0;
            TimerUp(d);
            // Polling stops here; a chain the decision set stays for the next tick.
            if (m_DetectState == DetectState::Stopped || Multi())
                return false;
        }
    }
    m_NextTrigInput = -1;
    m_Host->RepaintWindow();
    return true;
}


void DetectionCycle::InputSettled(int j)
{
    // The stop makes the debounce fire once. CheckInput then reads the level, so a pulse shorter
    // than the debounce time is found off and does not count.
    m_CheckInputTimer[j]->stop();
    CheckInput(j);
}

void DetectionCycle::CheckInput(int j)
{
    m_InputConfirmed[j] = gpControlIO->IOState(0, j) != 0;
}

void DetectionCycle::Notice(const QString& text)
{
    m_Host->InsertRecord(text);
    m_Host->ShowNotice(text);
}

// The awaited cycle start did not come in time: the clamp output is set and the notice stays until
// the next CycleStart hides it.
void DetectionCycle::InCheck()
{
    Assert(OutputIndex::ClampInterlock);
    Publish();
    m_InCheckTimer->stop();
    m_Host->InsertRecord(Lan(335));
    m_Host->ShowNotice(Lan(335));
    m_InCheckShown = true;
}

// Serves both as the timeout of a delay step and as a direct call with no delay left. Each call
// does one thing: count down, wait for frames, or evaluate and decide.
void DetectionCycle::TimerUp(int d)
{
    const int b = Multi() ? gDNum - 1 : 1;
    // A lost camera holds the machine through the clamp interlock alone;
    // its last frame is not evaluated.
    if (gisLost) {
        m_DelayTimer[d]->stop();
        m_DelayLeft[d] = 0;
        return;
    }
    const int pre = gpWPara->m_PreCutTime;
    // Both sides are in tenths: a pre-cut time of 5 sets the clamp output once 0.5 s or less are
    // left. Only detection 1, or the last one of a multi-detection, does this.
    if (d == b && pre >= 1 && pre <= 99 && static_cast<float>(pre) >= 10.0f * m_DelayLeft[d] && !PulseMode()) {
        Assert(OutputIndex::ClampInterlock);
        Publish();
    }
    // The margin above 0.1 absorbs float rounding, so the last tenth is not counted twice: 0.3
    // goes to 0.2, then 0.1, and the third timeout evaluates, after 300 ms.
    if (static_cast<double>(m_DelayLeft[d]) > 0.11) {
        m_DelayLeft[d] = static_cast<float>(static_cast<double>(m_DelayLeft[d]) - 0.1);
        m_Host->RepaintDelayLeft();
        return;
    }
    // Only frames from after the start count: a detection without delay
    // waits for them; once the wait is over a camera without one fails.
    if (!FramesReady(d)) {
        m_WaitDoor[d] = m_WaitDoor[d] || m_SafeDoorDetect != 0;
        // The timer changes from delay steps to the short wait step once and then keeps running,
        // which also keeps the tick busy until the frames are there.
        if (!m_DelayTimer[d]->isActive() || m_DelayTimer[d]->interval() != kFrameWaitStepMs)
            m_DelayTimer[d]->start(kFrameWaitStepMs);
        return;
    }
    m_DelayTimer[d]->stop();
    // The caller's value is put back after the decision, so a door request remembered during the
    // wait covers this one evaluation only.
    const int door = m_SafeDoorDetect;
    if (m_WaitDoor[d]) {
        m_WaitDoor[d] = false;
        m_SafeDoorDetect = 1;
    }
    RunDetection(d);
    CheckNG();
    m_SafeDoorDetect = door;

    // Templates are renewed only after detection 1 has passed without an alarm and without a
    // re-check pending.
    if (m_PageState != PageState::AlarmStop && d == b && m_ReCheckPending == 0 && gpWPara->m_TemplateAutoUpdate
        && gpWPara->m_SystemFunction == SystemFunction::AutoParts) {
        gisReShape = true;
        for (int c = 0; c < numCamera; ++c)
            if (IsEvaluated(c))
                m_Host->SaveReTrainImage(c, 1);
    }
}

void DetectionCycle::ManualTrig(int d)
{
    m_ManualTrigDetect = d;
    for (int c = 0; c < numCamera; ++c)
        for (int k = 0; k < gDNum && k < kRoiDetects; ++k)
            m_Views[c]->m_SkipDetect[k] = false;

    if (gCameraID != CameraKind::None)
        return;
    // Demonstration frames: size-checked, read row by row into the frame format.
    const QImage img(QStringLiteral("cammer11/template%1.bmp").arg(m_DemoImage));
    // The index moves on before the checks, so an unreadable or wrongly sized picture is passed
    // over at the next request; it runs 0 to 4 and starts again.
    m_DemoImage = (m_DemoImage + 1) % 5;
    if (img.isNull() || img.width() != gImageW || img.height() != gImageH)
        return;
    const int cur = m_Host->ShownView();
    // When all views share the screen, ShownView gives numCamera, which is no view, so view 0 gets
    // the picture.
    const int shown = cur >= 0 && cur < numCamera && m_Views[cur]->IsComplete() ? cur : 0;
    CammerData* v = m_Views[shown];
    if (!v->IsComplete())
        return;
    const QImage conv = img.convertToFormat(gisColor ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    const int bpp = gisColor ? 4 : 1;
    // Image rows are padded to multiples of 4 bytes while the frame has no padding: a grey row of
    // 1022 pixels takes 1024 bytes in the image, so one single copy would shear the picture.
    for (int y = 0; y < gImageH; ++y)
        std::memcpy(v->m_WorkFrame + static_cast<size_t>(y) * gImageW * bpp, conv.constScanLine(y),
                    static_cast<size_t>(gImageW) * bpp);
}
