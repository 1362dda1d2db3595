#pragma once
// The detection cycle: the tick with its frame hand-over, trigger inputs,
// debounce, delays and dispatch; the evaluation of each camera with its
// recogniser; the decision, alarm state, re-checks and release; counters and
// the outputs through the machine I/O. It works on the camera slots' engine
// data and tells the screens what to show through its host.

#include "engine/cyclehost.h"
#include "engine/cycletimer.h"

#include <QObject>

#include <atomic>

class ALSATools;
class CammerData;
class QThread;

// Enumerations are scoped by name but convert to the int words that hold them.
struct DetectState { enum : int { Detecting = 1, Resampling = 2, Stopped = 3 }; };
struct PageState { enum : int { Live = 0, ResultShown = 1, AlarmStop = 2, AreaAdjust = 3 }; };
// What happens with the result image of one camera and detection in this cycle.
struct FailImageState { enum : int { Idle = 0, Armed = 1, OkPending = 2, NgHeld = 3, ReleasedNoCheck = 4,
                                     ReleasedAddTemplate = 5, Redetecting = 7, RedetectOk = 8, NgToSave = 9,
                                     BothToSave = 10 }; };
// Inputs the tick polls: the eight trigger inputs and the ninth of a
// multi-detection step.
constexpr int kPolledInputs = 9;

class DetectionCycle : public QObject
{
    Q_OBJECT
public:
    explicit DetectionCycle(CycleHost* host);
    ~DetectionCycle() override;

    // The camera slots' data, once the views exist.
    void SetViews(CammerData* const views[8]);
    CycleHost* Host() const { return m_Host; }

    // The cycle moves onto a thread of its own with its timers; stopped, it
    // comes back to the thread that stops it. Whoever else calls the
    // operations below holds the cycle lock (core/cyclelock.h).
    void StartThread();
    void StopThread();
    bool OnOwnThread() const { return m_Thread != nullptr; }

    // Whether view c takes part in evaluations (complete, and its camera
    // opened at start or the no-camera kind's view 0).
    bool IsEvaluated(int c) const;

    // The tick and the delay steps.
    void Run();
    void TimerUp(int d);
    // The debounce time of input j is over: it counts if it still stands.
    void InputSettled(int j);
    void CheckInput(int j);
    void InCheck();
    // Asks for detection d at the next tick (the manual trigger); without
    // cameras the shown view gets the next demonstration frame.
    void ManualTrig(int d);

    // Evaluation and decision.
    void RunAlgorithm(int c, int d);
    // RunAlgorithm(c, d) for c = 0 .. numCamera-1; the views' recognition runs
    // side by side when m_ParallelEval is set, reporting in view order.
    void RunDetection(int d);
    void CheckNG();
    void ReCheck();

    // Detection control and output timers.
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void ResetRun();
    // Every camera's templates are taken again from the next detections.
    void Resample();
    // The area page was offered at the end of a resampling and the login
    // refused: back to detecting, the new templates trained at the end of the
    // next result display, as leaving the area page would.
    void AreaAdjustRefused();
    void BackTrain();
    void TimerShow();
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void SlotFPS();
    // Tells when the I/O board stops and starts answering again (each second).
    void WatchBoard();

    bool m_InCheckShown = false;
    CycleTimer* m_RunTimer = nullptr;
    CycleTimer* m_ShowTimer = nullptr;
    CycleTimer* m_InCheckTimer = nullptr;
    CycleTimer* m_CheckInputTimer[kPolledInputs] = {};
    int m_FrameStall[8] = {};
    CycleTimer* m_DelayTimer[8] = {};
    float m_DelayLeft[8] = {};
    CycleTimer* m_OutNGTimer = nullptr;
    CycleTimer* m_NotAllowCloseTimer = nullptr;
    CycleTimer* m_NotAllowThimbleTimer = nullptr;
    CycleTimer* m_FPSTimer = nullptr;
    int m_FrameCount[8] = {};
    int m_LastFrameCount[8] = {};
    int m_FPS[8] = {};
    int m_ManualTrigDetect = 0;
    int m_CamMask[8] = {};
    bool m_CountAll[8] = {};
    bool m_CountFail[8] = {};
    int m_FailImageState[8][8] = {};
    int m_CurDetect = 0;
    int m_DetectState = DetectState::Detecting;
    int m_PageState = PageState::Live;
    int m_MouldSide = 0;
    int m_SkipDelayDetect = -1;
    int m_SafeDoorDetect = 0;
    bool m_SaveOriginal = false;
    bool m_NGOut[4] = {};
    int m_ReCheckLeft[8] = {};
    int m_ReCheckPending = 0;
    int m_CycleTime = 0;
    int m_CycleStart = 0;
    qint64 m_AlarmStartMs = 0;
    int m_TrigSource = 0;
    int m_SoftTrigInput = -1;
    int m_NextTrigInput = -1;
    int m_SeqDetect = 0;
    bool m_ManualTrig = false;
    bool m_InputConfirmed[kPolledInputs] = {};
    bool m_DoorReCheckWaiting = false;   // a door re-detection waits for the open box
    // A detection evaluates only frames that arrived after the edge or trigger
    // that started it. Per detection as dispatched: frames from before
    // m_FreshSince are stale, and it waits for fresh ones until m_FreshWaitMs
    // after it; bit c of m_NoPictureTold: camera c's missing picture was told.
    qint64 m_FreshSince[8] = {};
    int m_FreshWaitMs[8] = {};
    int m_NoPictureTold[8] = {};
    bool m_NoPicture[8] = {};         // per view: evaluated without a picture of its own
    bool m_BoardSilent = false;       // the I/O board's silence was told
    // The cameras of one detection recognised side by side (results, records
    // and outputs as in view order).
    bool m_ParallelEval = true;
    // The alarm sound's player (none: the alarm is silent).
    ALSATools* m_ALSATools = nullptr;

private:
    // Parts of the tick.
    bool StartsCycle(int j) const;
    void CycleStart(int j);
    // false: polling stops for this tick.
    bool FollowOn(int j, bool newFrame[8]);
    bool Dispatch(int j, bool newFrame[8]);
    void StoppedInputs();
    void RaiseAlarm(bool ng[8]);
    void LeaveAlarm(int k);
    // RunAlgorithm before and after the recognition of view c: false when
    // view c is not recognised (bare, or resampling).
    bool EvalBegin(int c, int d, int& slot, int& k);
    void EvalEnd(int c, int slot, int k);
    // The frame hand-over of view j: false when no new frame waited.
    bool TakeFrame(int j);
    // Detection d (as dispatched) needs frames that arrive from `since` on,
    // waiting for them at least `waitMs` (its delay) or two frame periods.
    void ExpectFrames(int d, qint64 since, int waitMs);
    // Every view evaluated for d holds a fresh frame, or its wait is over.
    bool FramesReady(int d);
    // Writes `text` to the operation log and shows it without waiting.
    void Notice(const QString& text);

    // The timer's timeouts run `work` under the cycle lock.
    template <typename F>
    void Connect(CycleTimer* t, F work);

    CycleHost* m_Host;
    QThread* m_Thread = nullptr;
    std::atomic<bool> m_Stopping{false};   // stopped for good: nothing more runs
    CammerData* m_Views[8] = {};
    bool m_WaitDoor[8] = {};          // the safety door started the wait of d
    qint64 m_TrigFirstMs = 0;         // first trigger frame since the last start
    qint64 m_TrigRefMs = 0;           // the trigger of the cycle being started
    int m_LastDelay = 0;
    int m_TickCount = 0;
    int m_TrigImage = 0;
    int m_DemoImage = 0;
    int m_SaveIndex = 0;
    int m_Heartbeat = 0;
};

// Time of the cycle in tenths of a second (wrapping; only differences count).
int TenthsNow();
