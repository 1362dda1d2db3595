// Starting and stopping detection, resampling, the end of the result display,
// the output pulse timers and the one-second tick with the frame watchdog.

#include "engine/detectioncycle.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/cammerdata.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "engine/iothread.h"
#include "platform/tickcount.h"

#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

// Runs the cycle's life: timers whose handlers work under the cycle lock, a thread the object
// moves to and back from, and the switches between stopped, detecting and resampling. Outputs are
// staged with IOSetOut and followed by IOFlashOut once a group is complete. CheckNG starts the
// pulse and display timers, and their handlers here end the pulse or the display and run any
// training that was asked for. A separate tick handler derives frame rates and watches for stalled
// cameras and a silent board.
bool Pulse() { return gpWPara->m_OkNgPulse != 0; }

// No valid status frame for this long: the board is not answering.
constexpr qint64 kBoardSilentMs = 3000;

}  // namespace

template <typename F>
void DetectionCycle::Connect(CycleTimer* t, F work)
{
    // The stop flag is read under the lock, so a timeout that waited while StopThread set it does
    // no work.
    connect(t, &QTimer::timeout, this, [this, t, work] {
        CycleLocker lock;
        if (t->TakeTimeout() && !m_Stopping)
            work();
    });
}

DetectionCycle::DetectionCycle(CycleHost* host)
    : m_Host(host)
{
    // Each timer is a child of the cycle, so moveToThread takes it along and StopThread finds it
    // through findChildren.
    auto make = [this] { return new CycleTimer(this); };
    m_RunTimer = make();
    m_RunTimer->setSingleShot(true);
    Connect(m_RunTimer, [this] { Run(); });
    m_RunTimer->setTimerType(Qt::PreciseTimer);
    m_InCheckTimer = make();
    Connect(m_InCheckTimer, [this] { InCheck(); });
    for (int j = 0; j < kPolledInputs; ++j) {
        m_CheckInputTimer[j] = make();
        // j is captured by value; a reference would be to a loop variable that is gone when the
        // timer fires.
        Connect(m_CheckInputTimer[j], [this, j] { InputSettled(j); });
    }
    for (int d = 0; d < 8; ++d) {
        m_DelayTimer[d] = make();
        m_DelayTimer[d]->setTimerType(Qt::PreciseTimer);   // a delay of D tenths ends D x 100 ms after its dispatch
        Connect(m_DelayTimer[d], [this, d] { TimerUp(d); });
    }
    m_ShowTimer = make();
    Connect(m_ShowTimer, [this] { TimerShow(); });
    m_OutNGTimer = make();
    Connect(m_OutNGTimer, [this] { OutTimerOutNG(); });
    m_NotAllowCloseTimer = make();
    Connect(m_NotAllowCloseTimer, [this] { OutTimerNotAllowClose(); });
    m_NotAllowThimbleTimer = make();
    Connect(m_NotAllowThimbleTimer, [this] { OutTimerNotAllowThimble(); });
    m_FPSTimer = make();
    Connect(m_FPSTimer, [this] { SlotFPS(); });
}

DetectionCycle::~DetectionCycle()
{
    // A QObject must not be destroyed while another thread still delivers its events, so the
    // thread ends first.
    StopThread();
}

void DetectionCycle::StartThread()
{
    if (m_Thread)
        return;
    m_Thread = new QThread;
    m_Thread->setObjectName(QStringLiteral("cycle"));
    // The move comes before the start and from the thread that owns the object, since Qt lets an
    // object be pushed to another thread only from its own.
    moveToThread(m_Thread);
    // The tick's timing matters more than anything else the process does.
    m_Thread->start(QThread::TimeCriticalPriority);
}

// Must be called from a thread other than the cycle's: the blocking call and the wait would both
// deadlock there.
void DetectionCycle::StopThread()
{
    if (!m_Thread)
        return;
    QThread* back = QThread::currentThread();
    // What waits to run finds the cycle stopped: what it works on may go next.
    m_Stopping = true;
    {
        // The cycle may wait for the lock this thread holds.
        CycleUnlocker unlocked;
        // Timers that run while moved are handed over by a call Qt queues on
        // the new thread, and lost with it when the cycle goes first.
        QMetaObject::invokeMethod(this, [this, back] {
            // A QTimer can only be stopped in the thread it lives in, hence inside the queued
            // call.
            for (QTimer* t : findChildren<QTimer*>())
                t->stop();
            moveToThread(back);
        }, Qt::BlockingQueuedConnection);
        m_Thread->quit();
        m_Thread->wait();
    }
    // Deleting a QThread that still runs aborts the program, so this follows the wait.
    delete m_Thread;
    m_Thread = nullptr;
}


void DetectionCycle::SetViews(CammerData* const views[8])
{
    // Only the pointers are copied, so the views must stay alive as long as the cycle uses them.
    for (int c = 0; c < 8; ++c)
        m_Views[c] = views[c];
}

// Sets every camera and region to pass. CheckNG looks at all cameras, so one that has not been
// evaluated since does not count as a fail.
void DetectionCycle::ResetRun()
{
    for (int c = 0; c < numCamera; ++c) {
        CammerData* v = m_Views[c];
        v->m_CameraOk = true;
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
            m_DelayLeft[d] = 0;
            for (int r = 0; r < kMaxRoi; ++r) {
                v->m_RoiOk[d][r] = true;
                v->m_RoiValue[d][r] = 0;
            }
        }
    }
}

void DetectionCycle::StartDetect()
{
    gpControlIO->IOResetAllOut();
    gpControlIO->IOFlashOut();
    m_PageState = PageState::Live;
    m_ReCheckPending = 0;
    for (int& r : m_ReCheckLeft)
        r = 0;
    ResetRun();
    m_DetectState = DetectState::Detecting;
    m_Host->DetectStateChanged();
}

// Ends detection without touching the outputs, so RaiseAlarm can use it and keep the interlocks
// that the failed evaluation set. StopDetect resets them itself beforehand.
void DetectionCycle::SetStopDetect()
{
    const int f = gpWPara->m_SystemFunction;
    if (f != SystemFunction::MultiDetect) {
        // Folds the slot to a mask index: on a two-sided machine slot 3 gives 1 and slot 2 gives
        // 0. Elsewhere any slot above 0 uses mask 1.
        const int k = (f == SystemFunction::TwoColor || f == SystemFunction::Turntable) ? m_CurDetect % 2 : m_CurDetect;
        m_CamMask[k != 0 ? 1 : 0] = 0;
    }
    for (int d = 0; d < gDNum && d < 8; ++d) {
        // A delay still running would otherwise call TimerUp after the stop.
        if (m_DelayTimer[d]->isActive()) {
            m_DelayTimer[d]->stop();
            m_DelayLeft[d] = 0;
        }
    }
    m_DetectState = DetectState::Stopped;
}

void DetectionCycle::StopDetect()
{
    gpControlIO->IOResetAllOut();
    // Set after the reset, which would clear it again.
    if (gpWPara->m_EnableStopMold == 1)
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
    gpControlIO->IOFlashOut();
    if (gpWPara->m_SystemFunction == SystemFunction::MultiDetect) {
        for (int& m : m_CamMask)
            m = 0;
        // Both stand on the last detection, so a step such as the one in TimerShow wraps to the
        // first: with gDNum 4, (3 + 1) % 4 is 0.
        m_CurDetect = m_SeqDetect = gDNum - 1;
    }
    SetStopDetect();
    m_Host->DetectStateChanged();
}

void DetectionCycle::Resample()
{
    m_PageState = PageState::Live;
    for (int c = 0; c < numCamera; ++c) {
        CammerData* v = m_Views[c];
        v->m_CameraOk = true;
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
            for (int r = 0; r < kMaxRoi; ++r)
                v->m_RoiOk[d][r] = true;
    }
    if (m_DetectState == DetectState::Stopped) {
        StartDetect();
        LEDOnOff(4, 1);
    }
    // Must follow StartDetect, which leaves the state at Detecting.
    m_DetectState = DetectState::Resampling;
    m_Host->DeleteTemplates();
    for (int c = 0; c < numCamera; ++c) {
        if (!IsEvaluated(c))
            continue;
        CammerData* v = m_Views[c];
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
            // EvalBegin clears these marks one by one as samples are taken and ends the sampling
            // when no enabled detection has one left.
            if (gpWPara->m_DetectEnable[d])
                v->m_ResamplePending[d] = true;
            std::memset(v->m_IgnorePoint[d], 0, static_cast<size_t>(gImageLen));
            m_Host->SaveIgnorePoint(c, d);
        }
    }
}

void DetectionCycle::AreaAdjustRefused()
{
    // The caller decides.
    if (gpWPara->m_OkNgPulse == 0) {
        // Takes back the interlock that EvalBegin set when the last sample was in.
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
        gpControlIO->IOFlashOut();
    }
    m_DetectState = DetectState::Detecting;
    // Training is only requested here; TimerShow carries it out at its next timeout.
    gisReTrain = true;
}

void DetectionCycle::BackTrain()
{
    const int f = gpWPara->m_SystemFunction;
    if (!Pulse()) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
        if (gpWPara->m_MoldCutoff && gpWPara->m_DetectEnable[0] && !gpWPara->m_NoThimbleCtrlInProd
            && !gpWPara->m_ThimblePulseNoAlarm && (f == SystemFunction::Standard || f == SystemFunction::AutoParts))
            gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
    }
    gpControlIO->IOFlashOut();
    m_DetectState = DetectState::Detecting;
    // Runs before the retrain flag is set, because CheckNG does not release ClampInterlock on a
    // pass with k == 1 while that flag is up.
    CheckNG();
    gisReTrain = true;
}

void DetectionCycle::TimerShow()
{
    // Stopping the timer in its own handler makes it fire once per start; the output timers below
    // do the same.
    m_ShowTimer->stop();
    if (m_PageState != PageState::AlarmStop) {
        LEDOnOff(6, 1);
        LEDOnOff(7, 1);
        // Steps to the next detection and wraps, 1 to 0 with gDNum 2. The check for zero avoids a
        // division by zero. During an alarm the current detection stays.
        m_CurDetect = gDNum > 0 ? (m_CurDetect + 1) % gDNum : 0;
        if (m_PageState == PageState::ResultShown) {
            m_PageState = PageState::Live;
            m_Host->RepaintWindow();
        }
    }
    // Outside the page test, so training also runs during an alarm stop. If both flags are set,
    // the reshape waits for the next timeout.
    if (gisReTrain) {
        gisReTrain = false;
        for (int c = 0; c < numCamera; ++c) {
            if (!IsEvaluated(c))
                continue;
            for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
                if (!gpWPara->m_DetectEnable[d])
                    continue;
                m_Views[c]->m_Recong->CreateShape(d);
                m_Views[c]->m_Recong->VarTrain(d);
            }
        }
    } else if (gisReShape) {
        gisReShape = false;
        for (int c = 0; c < numCamera; ++c) {
            if (!IsEvaluated(c))
                continue;
            // A reshape concerns detection 1 alone, whereas a retrain covers each enabled one.
            m_Views[c]->m_Recong->CreateShape(1);
            m_Views[c]->m_Recong->VarTrain(1);
        }
    }
}

void DetectionCycle::OutTimerOutNG()
{
    m_OutNGTimer->stop();
    // CheckNG raises this output under the same condition, so it is left alone when production
    // does not control it.
    if (!gpWPara->m_NoThimbleCtrlInProd)
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
    for (int i = OutputIndex::RegionNg1; i <= OutputIndex::RegionNg4; ++i)
        gpControlIO->IOSetOut(i, 0);
    gpControlIO->IOFlashOut();
}

void DetectionCycle::OutTimerNotAllowClose()
{
    m_NotAllowCloseTimer->stop();
    // In pulse mode this ends the pulse. Otherwise it ends a timed release: CheckNG let the clamp
    // go on a pass, and after m_MoldPulse x 100 ms, 1500 ms for 15, it is blocked again. A stopped
    // cycle keeps the outputs it was left with.
    if (Pulse()) {
        for (int i = 0; i < 3; ++i)
            gpControlIO->IOSetOut(i, 0);
        gpControlIO->IOFlashOut();
    } else if (m_DetectState != DetectState::Stopped) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
        gpControlIO->IOFlashOut();
    }
}

void DetectionCycle::OutTimerNotAllowThimble()
{
    m_NotAllowThimbleTimer->stop();
    if (Pulse()) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
        gpControlIO->IOFlashOut();
    } else if (m_DetectState != DetectState::Stopped) {
        // Same pattern for the ejector: the release given on a pass expires and the output returns
        // to 1.
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
        gpControlIO->IOFlashOut();
    }
}

void DetectionCycle::SlotFPS()
{
    if (m_DetectState == DetectState::Stopped) {
        // Steady while stopped; otherwise the level flips at each tick.
        LEDOnOff(5, 1);
    } else if (m_Heartbeat == 1) {
        m_Heartbeat = 0;
        LEDOnOff(5, 1);
    } else {
        m_Heartbeat = 1;
        LEDOnOff(5, 0);
    }
    for (int c = 0; c < numCamera; ++c) {
        const int p = m_LastFrameCount[c];
        // A view without a camera of its own has no frames to miss. While a
        // camera is lost all are closed: the count starts again at the
        // reopening, so a reopened camera gets its six seconds.
        if (!gpWPara->m_UseExternalTrigger && IsEvaluated(c)) {
            if (gisLost) {
                m_FrameStall[c] = 0;
            } else if (m_FrameCount[c] == p) {
                // The sixth tick in a row without a new frame asks for a camera check. The count
                // then restarts, so a camera that stays silent is checked again six ticks later.
                if (++m_FrameStall[c] > 5) {
                    m_Host->CheckCamera(c);
                    m_FrameStall[c] = 0;
                }
            } else {
                m_FrameStall[c] = 0;
            }
        }
        // Read once for both uses, so a frame counted in between falls into the next difference
        // instead of being lost. A count going from 105 to 130 gives 25.
        const int n = m_FrameCount[c];
        m_LastFrameCount[c] = n;
        m_FPS[c] = n - p;
    }
    WatchBoard();
}

void DetectionCycle::WatchBoard()
{
    // Without a board nothing interlocks the machine, and nothing on the
    // screen would show it. Off the device without a port named there is
    // no board to wait for.
    const qint64 last = IOLastAnswerMs();
    if (last == 0 || ComPortName().isEmpty())
        return;
    // Exactly 3000 ms still counts as answering.
    const bool silent = static_cast<qint64>(GetTickCount()) - last > kBoardSilentMs;
    // Only a change is reported, so a silence gives one notice when it starts and one when it
    // ends.
    if (silent == m_BoardSilent)
        return;
    m_BoardSilent = silent;
    Notice(Lan(silent ? 541 : 542));
}
