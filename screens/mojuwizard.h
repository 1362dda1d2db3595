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

#include "engine/camerarecovery.h"
#include "engine/detectioncycle.h"
#include "screens/screensglobals.h"

#include <atomic>
#include <memory>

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
struct LoginLevel { enum : int { None = 0, Primary = 1, Advanced = 2 }; };
struct DrawMode { enum : int { None = 0, Rect = 1, Polygon = 2, Circle = 4 }; };

// The window shows the detection cycle and asks it; the cycle's state words
// keep their names here, as references to the engine's.
class MoJuWizard : public QWidget, public CycleHost
{
    Q_OBJECT
public:
    explicit MoJuWizard(QWidget* parent = nullptr);
    ~MoJuWizard() override;

    // The detection cycle this window shows (made first: the names below refer to it).
    const std::unique_ptr<DetectionCycle> m_Cycle = std::make_unique<DetectionCycle>(this);
    // Camera loss and recovery on the views' cameras (after the cycle it reads).
    const std::unique_ptr<CameraRecovery> m_Recovery = std::make_unique<CameraRecovery>(*m_Cycle);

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
    bool& m_InCheckShown = m_Cycle->m_InCheckShown;
    bool m_CammerOpen[8] = {};
    QDir m_AlarmImageDir[8][8][2];
    QDir m_RecordDir;
    QString m_CurrentDate;
    CycleTimer*& m_RunTimer = m_Cycle->m_RunTimer;
    QTimer* m_TSCTimer = nullptr;
    CycleTimer*& m_ShowTimer = m_Cycle->m_ShowTimer;
    CycleTimer*& m_InCheckTimer = m_Cycle->m_InCheckTimer;
    QTimer* m_DrawHintTimer = nullptr;
    CycleTimer* (&m_CheckInputTimer)[kPolledInputs] = m_Cycle->m_CheckInputTimer;
    int (&m_FrameStall)[8] = m_Cycle->m_FrameStall;
    CycleTimer* (&m_DelayTimer)[8] = m_Cycle->m_DelayTimer;
    float (&m_DelayLeft)[8] = m_Cycle->m_DelayLeft;
    CycleTimer*& m_OutNGTimer = m_Cycle->m_OutNGTimer;
    CycleTimer*& m_NotAllowCloseTimer = m_Cycle->m_NotAllowCloseTimer;
    CycleTimer*& m_NotAllowThimbleTimer = m_Cycle->m_NotAllowThimbleTimer;
    QTimer* m_LogoutTimer = nullptr;
    QTimer* m_DateTimer = nullptr;
    QTimer*& m_ChecSNTimer = m_Recovery->m_SerialTimer;
    int& m_ChecSNCount = m_Recovery->m_SerialChecks;
    CycleTimer*& m_FPSTimer = m_Cycle->m_FPSTimer;
    int (&m_FrameCount)[8] = m_Cycle->m_FrameCount;
    int (&m_LastFrameCount)[8] = m_Cycle->m_LastFrameCount;
    int (&m_FPS)[8] = m_Cycle->m_FPS;
    QTimer* m_LCDTimer = nullptr;
    int m_LCDOff = 0;
    int& m_ManualTrigDetect = m_Cycle->m_ManualTrigDetect;
    int (&m_CamMask)[8] = m_Cycle->m_CamMask;
    bool (&m_CountAll)[8] = m_Cycle->m_CountAll;
    bool (&m_CountFail)[8] = m_Cycle->m_CountFail;
    int (&m_FailImageState)[8][8] = m_Cycle->m_FailImageState;
    QVector<QRgb>* m_GrayTable = nullptr;
    int& m_CurDetect = m_Cycle->m_CurDetect;
    int m_EditDetect = 0;
    int m_DrawMode = 0;
    QPointer<Edit> m_CurEdit;   // clears itself when the field goes
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_CellRatioX = 1.0f;
    float m_CellRatioY = 1.0f;
    int& m_DetectState = m_Cycle->m_DetectState;
    int& m_PageState = m_Cycle->m_PageState;
    int m_LoginLevel = LoginLevel::None;
    int& m_MouldSide = m_Cycle->m_MouldSide;
    int& m_SkipDelayDetect = m_Cycle->m_SkipDelayDetect;
    int& m_SafeDoorDetect = m_Cycle->m_SafeDoorDetect;
    bool& m_SaveOriginal = m_Cycle->m_SaveOriginal;
    bool m_CopyArea = false;
    bool m_HandDraw = false;
    bool (&m_NGOut)[4] = m_Cycle->m_NGOut;
    int (&m_ReCheckLeft)[8] = m_Cycle->m_ReCheckLeft;
    int& m_ReCheckPending = m_Cycle->m_ReCheckPending;
    QSqlDatabase m_DbRecord;
    QSqlDatabase m_DbIn;
    QSqlQuery m_QueryIn;
    QSqlDatabase m_DbT;
    QSqlQuery m_QueryT;
    int& m_CycleTime = m_Cycle->m_CycleTime;
    int& m_CycleStart = m_Cycle->m_CycleStart;
    int m_TSCalibrate = 0;
    qint64& m_AlarmStartMs = m_Cycle->m_AlarmStartMs;
    OtherNetWidget* m_OtherNetWidget = nullptr;
    int& m_TrigSource = m_Cycle->m_TrigSource;
    int& m_SoftTrigInput = m_Cycle->m_SoftTrigInput;
    int& m_NextTrigInput = m_Cycle->m_NextTrigInput;
    int& m_SeqDetect = m_Cycle->m_SeqDetect;
    bool& m_ManualTrig = m_Cycle->m_ManualTrig;
    bool (&m_InputConfirmed)[kPolledInputs] = m_Cycle->m_InputConfirmed;
    bool m_CammerEval[8] = {};        // the view takes part in evaluations and the frame watchdog
    bool& m_DoorReCheckWaiting = m_Cycle->m_DoorReCheckWaiting;
    int m_ModalDepth = 0;             // release actions and commits in progress
    qint64 (&m_FreshSince)[8] = m_Cycle->m_FreshSince;
    int (&m_FreshWaitMs)[8] = m_Cycle->m_FreshWaitMs;
    int (&m_NoPictureTold)[8] = m_Cycle->m_NoPictureTold;
    bool (&m_NoPicture)[8] = m_Cycle->m_NoPicture;
    bool& m_BoardSilent = m_Cycle->m_BoardSilent;

public slots:
    // Operation log and counters.
    void InsertRecord(QString text) override;
    void ClearRecord();
    void FLushAll();
    void SlotCheckDate();
    void CountRead();
    void CountWrite() override;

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
    void NetResult(bool ng) override;
    void NetFinalNg(const bool camNg[8], int slot, int k) override;
    void NetAlarmReleased() override;
    void NetStatistics() override;
    void NetStartStop();
    // Serial re-check of the cameras after a MindVision recovery.
    void ChecSN() { m_Recovery->CheckSerials(); }

    // Detection cycle (engine/detectioncycle*.cpp); the operator's commands
    // in screens/mojuwizard_cycle.cpp.
    void Run() { m_Cycle->Run(); }
    void TimerUp(int d) { m_Cycle->TimerUp(d); }
    void TimerUp0() { TimerUp(0); }
    void TimerUp1() { TimerUp(1); }
    void TimerUp2() { TimerUp(2); }
    void TimerUp3() { TimerUp(3); }
    void TimerUp4() { TimerUp(4); }
    void TimerUp5() { TimerUp(5); }
    void TimerUp6() { TimerUp(6); }
    void TimerUp7() { TimerUp(7); }
    void CheckInput(int j) { m_Cycle->CheckInput(j); }
    void TimerCheckInput0() { m_Cycle->InputSettled(0); }
    void TimerCheckInput1() { m_Cycle->InputSettled(1); }
    void TimerCheckInput2() { m_Cycle->InputSettled(2); }
    void TimerCheckInput3() { m_Cycle->InputSettled(3); }
    void TimerCheckInput4() { m_Cycle->InputSettled(4); }
    void TimerCheckInput5() { m_Cycle->InputSettled(5); }
    void TimerCheckInput6() { m_Cycle->InputSettled(6); }
    void TimerCheckInput7() { m_Cycle->InputSettled(7); }
    void TimerCheckInput8() { m_Cycle->InputSettled(8); }
    void InCheck() { m_Cycle->InCheck(); }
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

    // Evaluation and decision.
    void RunAlgorithm(int c, int d) { m_Cycle->RunAlgorithm(c, d); }
    // RunAlgorithm(c, d) for c = 0 .. numCamera-1; the views' recognition runs
    // side by side when m_ParallelEval is set, reporting in view order.
    void RunDetection(int d) { m_Cycle->RunDetection(d); }
    void CheckNG() { m_Cycle->CheckNG(); }
    void ReCheck() { m_Cycle->ReCheck(); }

    // Detection control and output timers.
    void StartDetect() { m_Cycle->StartDetect(); }
    void StopDetect() { m_Cycle->StopDetect(); }
    void SetStopDetect() { m_Cycle->SetStopDetect(); }
    void ResetRun() { m_Cycle->ResetRun(); }
    void SlotStartStop();
    void SlotReTrain();
    void BackTrain() { m_Cycle->BackTrain(); }
    void TimerShow() { m_Cycle->TimerShow(); }
    void OutTimerOutNG() { m_Cycle->OutTimerOutNG(); }
    void OutTimerNotAllowClose() { m_Cycle->OutTimerNotAllowClose(); }
    void OutTimerNotAllowThimble() { m_Cycle->OutTimerNotAllowThimble(); }
    void SlotFPS() { m_Cycle->SlotFPS(); }
    // Tells when the I/O board stops and starts answering again (each second).
    void WatchBoard() { m_Cycle->WatchBoard(); }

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
    bool& m_ParallelEval = m_Cycle->m_ParallelEval;
    // Whether view c takes part in evaluations (complete, and its camera
    // opened at start or the no-camera kind's view 0).
    bool IsEvaluated(int c) const { return m_Cycle->IsEvaluated(c); }
    // The settings screen is shown (settings/mojuwizard_settings.cpp).
    bool SettingsVisible() const override;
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
    // "PARAM.db" could not be read at start: every detection fails until the
    // file is read again (tried every few seconds, RetryParamFile).
    bool m_ParamUnread = false;
    bool m_ParamUnreadTold = false;
    QTimer* m_ParamRetryTimer = nullptr;
    // Opens "PARAM.db" again once it can be read and takes over its record and
    // regions; true when it did.
    bool RetryParamFile();
    // Once per spell without the file: a record and a notice.
    void TellParamUnread() override;
    // The NG/OK image slots (`gpFailImage`) of the cameras in use, all zero;
    // released with free().
    void MakeImageSlots();

    // What the cycle asks of the screens (screens/mojuwizard_cycle.cpp).
    bool ViewOpenedAtStart(int c) const override;
    int ShownView() const override { return m_CurCammer; }
    void SetWhiteBalance(int c) override;
    void RepaintView(int c) override;
    void RepaintDelayLeft() override;
    void RepaintWindow() override;
    void RepaintStatus() override;
    void BlinkView(int c) override;
    void SaveFailImage(int c, int detect, int ok) override;
    void UpdateFailImage(int c, int detect, int k) override;
    void SaveReTrainImage(int c, int detect) override;
    void SaveIgnorePoint(int c, int d) override;
    void SaveOriginalFrame(int c, int slot, int index) override;
    bool BoxOpen() const override;
    void RunSideBarReCheck() override;
    void ShowAlarmPage() override;
    bool LeaveAlarmPage() override;
    void OfferAreaAdjust() override;
    void CheckCamera(int c) override;
    void RestartCameras() override;
    void DeleteTemplates() override;
    void ShowNotice(const QString& text) override;
    void HideNotice() override;
    void DetectStateChanged() override;
    void WakeScreen() override;
    bool ParamUnread() const override { return m_ParamUnread; }
    // Runs `work` on this window's thread: at once there, queued from the cycle's.
    template <typename F>
    void OnGui(F work);
    // Repaints asked and not yet run: bit c view c, bit 8 the status bar.
    std::atomic<int> m_RepaintsPosted{0};

private:
    void RunUpdateHook();
    void OpenDatabases();
    bool OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file,
                      const QString& table, const QString& replacement, int messageEntry, int waitMs);
    void MakeImageFolders();
};
