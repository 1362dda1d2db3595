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
    QTimer* m_CheckInputTimer[8] = {};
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
    bool m_InputConfirmed[8] = {};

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
    // Serial re-check of the cameras after a MindVision recovery.
    void ChecSN();

public:
    // How long start-up waits for a database another process holds (30 s).
    static void SetDatabaseWait(int ms);
    // The NG/OK image slots (`gpFailImage`) of the cameras in use, all zero;
    // released with free().
    void MakeImageSlots();

private:
    void RunUpdateHook();
    void OpenDatabases();
    bool OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file,
                      const QString& table, const QString& replacement, int messageEntry, int waitMs);
    void MakeImageFolders();
};

// Time of the cycle in tenths of a second (wrapping; only differences count).
int TenthsNow();
