#pragma once
// The one top-level window: owns every screen, panel, timer and database
// connection of the running system and the state words all subsystems read.

#include <QDir>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <QWidget>
#include <QRgb>

#include "engine/reconghost.h"
#include "screens/screensglobals.h"

class QTimer;
class CammerWidget;
class DrawROIWidget;
class WizardParaWidget;
class IOStatusWidget;
class IndexButton;
class HelpWidget;
class WidgetChangeCamera;
class ALSATools;
class CustomIONameWidget;
class OtherNetWidget;
class Edit;

// Enumerations are scoped by name but convert to the int words that hold them.
struct DetectState { enum : int { Detecting = 1, Resampling = 2, Stopped = 3 }; };
struct PageState { enum : int { Live = 0, ResultShown = 1, AlarmStop = 2, AreaAdjust = 3 }; };
struct LoginLevel { enum : int { None = 0, Primary = 1, Advanced = 2 }; };
// What happens with the result image of one camera and detection in this cycle.
struct FailImageState { enum : int { Idle = 0, Armed = 1, OkPending = 2, NgHeld = 3, ReleasedNoCheck = 4,
                                     ReleasedAddTemplate = 5, Redetecting = 7, RedetectOk = 8, NgToSave = 9,
                                     BothToSave = 10 }; };
struct DrawMode { enum : int { None = 0, Rect = 1, Polygon = 2, Circle = 4 }; };
// Inputs the tick polls: the eight trigger inputs and the ninth of a
// multi-detection step.
constexpr int kPolledInputs = 9;

class MoJuWizard : public QWidget, public RecongHost
{
    Q_OBJECT
public:
    explicit MoJuWizard(QWidget* parent = nullptr);
    ~MoJuWizard() override;

    // What the recogniser reads of the cycle.
    int CurrentDetect() const override { return m_CurDetect; }
    int TriggerSource() const override { return m_TrigSource; }

    CammerWidget* m_CammerWidget[8] = {};
    DrawROIWidget* m_DrawROIWidget = nullptr;
    WizardParaWidget* m_WizardParaWidget = nullptr;
    IOStatusWidget* m_IOStatusWidget = nullptr;
    IndexButton* m_IndexButton = nullptr;
    HelpWidget* m_HelpWidget = nullptr;
    WidgetChangeCamera* m_WidgetChangeCamera = nullptr;
    ALSATools* m_ALSATools = nullptr;
    CustomIONameWidget* m_CustomIONameWidget = nullptr;
    int m_CurCammer = 0;
    bool m_InCheckShown = false;
    bool m_CammerOpen[8] = {};
    QDir m_AlarmImageDir[8][8][2];
    QDir m_RecordDir;
    QString m_CurrentDate;
    QTimer* m_RunTimer = nullptr;
    QTimer* m_TSCTimer = nullptr;
    QTimer* m_ShowTimer = nullptr;
    QTimer* m_InCheckTimer = nullptr;
    QTimer* m_DrawHintTimer = nullptr;
    QTimer* m_CheckInputTimer[kPolledInputs] = {};
    int m_FrameStall[8] = {};
    QTimer* m_DelayTimer[8] = {};
    float m_DelayLeft[8] = {};
    QTimer* m_OutNGTimer = nullptr;
    QTimer* m_NotAllowCloseTimer = nullptr;
    QTimer* m_NotAllowThimbleTimer = nullptr;
    QTimer* m_LogoutTimer = nullptr;
    QTimer* m_DateTimer = nullptr;
    QTimer* m_ChecSNTimer = nullptr;
    int m_ChecSNCount = 0;
    QTimer* m_FPSTimer = nullptr;
    int m_FrameCount[8] = {};
    int m_LastFrameCount[8] = {};
    int m_FPS[8] = {};
    QTimer* m_LCDTimer = nullptr;
    int m_LCDOff = 0;
    int m_ManualTrigDetect = 0;
    int m_CamMask[8] = {};
    bool m_CountAll[8] = {};
    bool m_CountFail[8] = {};
    int m_FailImageState[8][8] = {};
    QVector<QRgb>* m_GrayTable = nullptr;
    int m_CurDetect = 0;
    int m_EditDetect = 0;
    int m_DrawMode = 0;
    QPointer<Edit> m_CurEdit;   // clears itself when the field goes
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_CellRatioX = 1.0f;
    float m_CellRatioY = 1.0f;
    int m_DetectState = DetectState::Detecting;
    int m_PageState = PageState::Live;
    int m_LoginLevel = LoginLevel::None;
    int m_MouldSide = 0;
    int m_SkipDelayDetect = -1;
    int m_SafeDoorDetect = 0;
    bool m_SaveOriginal = false;
    bool m_CopyArea = false;
    bool m_HandDraw = false;
    bool m_NGOut[4] = {};
    int m_ReCheckLeft[8] = {};
    int m_ReCheckPending = 0;
    QSqlDatabase m_DbRecord;
    QSqlDatabase m_DbIn;
    QSqlQuery m_QueryIn;
    QSqlDatabase m_DbT;
    QSqlQuery m_QueryT;
    int m_CycleTime = 0;
    int m_CycleStart = 0;
    int m_TSCalibrate = 0;
    qint64 m_AlarmStartMs = 0;
    OtherNetWidget* m_OtherNetWidget = nullptr;
    int m_TrigSource = 0;
    int m_SoftTrigInput = -1;
    int m_NextTrigInput = -1;
    int m_SeqDetect = 0;
    bool m_ManualTrig = false;
    bool m_InputConfirmed[kPolledInputs] = {};
    bool m_CammerEval[8] = {};        // the view takes part in evaluations and the frame watchdog
    bool m_DoorReCheckWaiting = false;   // a door re-detection waits for the open box
    int m_ModalDepth = 0;             // release actions and commits in progress

public slots:
    // Operation log and counters.
    void InsertRecord(QString text) override;
    void ClearRecord();
    void FLushAll();
    void SlotCheckDate();
    void CountRead();
    void CountWrite();

    // Automatic logout, backlight and touch calibration.
    void TimerLogout();
    void TimerLCD();
    void TSClibrate();

    // Start-up step of the reporting service (network/).
    void NetAnnounceShares();
    // Step 20's service settings box (network/othernetwidget_window.cpp).
    void MakeOtherNetWidget();
    // The cycle's reports to the reporting service (network/); each tests the
    // reporting switch and the service's state itself.
    void NetResult(bool ng);
    void NetFinalNg(const bool camNg[8], int slot, int k);
    void NetAlarmReleased();
    void NetStatistics();
    void NetStartStop();
    // Serial re-check of the cameras after a MindVision recovery.
    void ChecSN();

    // Detection cycle (engine/mojuwizard_cycle.cpp).
    void Run();
    void TimerUp(int d);
    void TimerUp0() { TimerUp(0); }
    void TimerUp1() { TimerUp(1); }
    void TimerUp2() { TimerUp(2); }
    void TimerUp3() { TimerUp(3); }
    void TimerUp4() { TimerUp(4); }
    void TimerUp5() { TimerUp(5); }
    void TimerUp6() { TimerUp(6); }
    void TimerUp7() { TimerUp(7); }
    void CheckInput(int j);
    void TimerCheckInput0();
    void TimerCheckInput1();
    void TimerCheckInput2();
    void TimerCheckInput3();
    void TimerCheckInput4();
    void TimerCheckInput5();
    void TimerCheckInput6();
    void TimerCheckInput7();
    void TimerCheckInput8();
    void InCheck();
    void SlotManualTrig(int d);
    void SlotManualTrig0() { SlotManualTrig(0); }
    void SlotManualTrig1() { SlotManualTrig(1); }
    void SlotMuliManualTrig();
    void SlotSimulationTrigIn1() { m_SoftTrigInput = 0; }
    void SlotSimulationTrigIn2() { m_SoftTrigInput = 1; }
    void SlotSimulationTrigIn3() { m_SoftTrigInput = 2; }
    void SlotSimulationTrigIn4() { m_SoftTrigInput = 3; }
    void SlotSimulationTrigIn5() { m_SoftTrigInput = 4; }
    void SlotSimulationTrigIn6() { m_SoftTrigInput = 5; }
    void SlotSimulationTrigIn7() { m_SoftTrigInput = 6; }
    void SlotSimulationTrigIn8() { m_SoftTrigInput = 7; }

    // Evaluation and decision (engine/mojuwizard_eval.cpp, engine/mojuwizard_decision.cpp).
    void RunAlgorithm(int c, int d);
    // RunAlgorithm(c, d) for c = 0 .. numCamera-1; the views' recognition runs
    // side by side when m_ParallelEval is set, reporting in view order.
    void RunDetection(int d);
    void CheckNG();
    void ReCheck();

    // Detection control and output timers (engine/mojuwizard_control.cpp).
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void ResetRun();
    void SlotStartStop();
    void SlotReTrain();
    void BackTrain();
    void TimerShow();
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void SlotFPS();

    // Pages, access and layout (screens/mojuwizard_pages.cpp).
    int CheckPassword();
    int CheckRoot();
    void CheckArea(bool);
    void ChangeCammer();
    void SlotReturn();
    void SlotHelp();
    void SlotDrawHint();
    void SlotSystemPara();
    void SlotAdjustArea();

    // One region from where the resample templates of the product and the
    // mould differ (screens/mojuwizard_autoregion.cpp).
    void AutogenerationRegion(int detection);

public:
    // The cameras of one detection recognised side by side (results, records
    // and outputs as in view order).
    bool m_ParallelEval = true;
    // Whether view c takes part in evaluations (complete, and its camera
    // opened at start or the no-camera kind's view 0).
    bool IsEvaluated(int c) const;
    // The settings screen is shown (settings/mojuwizard_settings.cpp).
    bool SettingsVisible() const;
    // The camera-reordering or the I/O function-name page is shown.
    bool SettingsDialogsVisible() const;

protected:
    // A press on the window hides the keypads; a release takes the focus.
    bool eventFilter(QObject* object, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:

    // Help, camera-order and I/O-name pages (settings/mojuwizard_services.cpp).
    void MakeHelpWidget();
    void MakeWidgetChangeCamera();
    // Made after the settings screen, loaded from the I/O assignment, hidden.
    void MakeCustomIONameWidget();
    void HideHelpAndCameraOrder();
    void HideHelp();
    // The help page on top, on page gHelpC.
    void ShowHelp();
    // The camera reordering or the I/O-name page is open.
    bool CameraOrderOrIONameVisible() const;
    // The last steps of opening the settings (after the record's working copy
    // was refilled): the cards' working copy refilled from those in force, the
    // command panel hidden, the screen shown.
    void ShowSystemPara();
    // Builds the settings screen (start-up) and hides it.
    void MakeSystemPara();
    void HideSystemPara();

    // How long start-up waits for a database another process holds (30 s).
    static void SetDatabaseWait(int ms);
    // The NG/OK image slots (`gpFailImage`) of the cameras in use, all zero;
    // released with free().
    void MakeImageSlots();

private:
    void RunUpdateHook();
    // Parts of the tick (engine/mojuwizard_cycle.cpp).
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
    int m_LastDelay = 0;
    int m_TickCount = 0;
    int m_TrigImage = 0;
    int m_DemoImage = 0;
    int m_SaveIndex = 0;
    int m_Heartbeat = 0;
    void OpenDatabases();
    bool OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file,
                      const QString& table, const QString& replacement, int messageEntry, int waitMs);
    void MakeImageFolders();
};

// Time of the cycle in tenths of a second (wrapping; only differences count).
int TenthsNow();
