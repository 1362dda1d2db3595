#pragma once
// The system-parameter record: every setting of the monitor in one plain record
// of signed 32-bit words and six 100-byte text fields. It is copied and compared
// as a whole, so it holds no pointers and no padding.

#include <cstdint>
#include <cstring>

class QSqlQuery;
class QString;

// Value sets of the enumerated fields, scoped by name, converting to int.
struct SystemFunction { enum : int { Standard = 0, TwoColor = 1, Turntable = 2, AutoParts = 3, MultiDetect = 4 }; };
struct MoldSide { enum : int { LeftMold = 0, RightMold = 1, AllMolds = 2 }; };
struct Input4Use { enum : int { Reserved = 0, MouldOpen = 1, SafetyDoor = 2, EjectorBack = 3 }; };
struct Output4Use { enum : int { Reserved = 0, ClampInterlock = 1, EjectorInterlock = 2, Alarm = 3 }; };
struct OutputInitState { enum : int { Open = 0, Close = 1 }; };
struct StepCutMode { enum : int { CutAll = 0, CutSelf = 1, NotCut = 2 }; };
struct CntNetVideoType { enum : int { NoVideo = 0, ScreenImage = 1, CameraImage = 2 }; };
// Functions a custom input or output carries; their names are gInName and gOutName.
struct InputFunction {
    enum : int {
        MoldOpened = 0, SafetyDoorClosed, SafetyDoorOpened, ThimbleBack, ThimbleForward, MoldOpenValve,
        Manipulator, ResetButton, SliderBack, RobotUp, CoreAIn, CoreAOut, CoreBIn, CoreBOut, CoreCIn, CoreCOut,
        Count
    };
};
struct OutputFunction {
    enum : int {
        AllowClamp = 0, AllowThimble, CoreAIn, CoreAOut, CoreBIn, CoreBOut, CoreCIn, CoreCOut, AllowUnscrew,
        AllowRotate, AllowShiftLeft, AllowShiftRight, AllowMoveMold, RobotMove,
        Count
    };
};

class WizardPara
{
public:
    WizardPara();
    ~WizardPara() = default;

    WizardPara(const WizardPara&) = default;
    WizardPara& operator=(const WizardPara&) = default;

    // Whole-record comparison, every byte of every text field included.
    bool operator==(const WizardPara& o) const { return std::memcmp(this, &o, sizeof(WizardPara)) == 0; }
    bool operator!=(const WizardPara& o) const { return !(*this == o); }

    // Bytes of each text field, its terminating NUL included.
    static constexpr int kTextSize = 100;

    // Fill from / write to table `sysparam` of "PARAM.db" through the given
    // statement objects (parameters on "dbIn", camera serials on "dbT").
    // A load ends with the set-up below (which sets *mouldSide, the main
    // window's mould side, when given); a save is one transaction.
    void LoadDatafromFile(QSqlQuery& queryIn, QSqlQuery& queryT, int* mouldSide = nullptr);
    // False (and logged) when nothing was stored.
    bool SaveDatatoFile(QSqlQuery& queryIn);
    // Creates the row `key` with the value "0" when it is missing.
    void SaveChkDBItem(QSqlQuery& queryIn, const QString& key);

    // Set-up by the system function in force: the detection words and gDNum
    // (and the main window's mould side, when given), the signal names gaName,
    // the camera serials gSerialNB with m_SerialCount.
    void SetupDetections(int* mouldSide);
    void SetupNames();
    void LoadSerials(QSqlQuery& queryT);

    // The operator password: SetPassword stores the salted hash of `clear`
    // (an empty text stores the empty password, which lets no one in);
    // PasswordMatches checks an entry against what m_Password holds.
    void SetPassword(const QString& clear);
    bool PasswordMatches(const QString& entry) const;

    // Per-camera image settings.
    int32_t m_ExposeTime[8];
    int32_t m_AdjustPlus[8];
    int32_t m_Sharp[8];
    int32_t m_Contrast[8];
    int32_t m_Gamma[8];

    // Detection delays (0.1 s) and derived trigger inputs.
    int32_t m_TrigInDelay[8];
    int32_t m_DetectTrigIn[8];

    // Machine signals, physical 1..9.
    int32_t m_InputInvert[9];
    int32_t m_OutputInitState[9];

    int32_t m_SemiAuto;
    int32_t m_DetectEnable[8];
    int32_t m_TwoSameParam;
    int32_t m_EnableStopMold;
    int32_t m_EnableCorrect;
    int32_t m_MoldCutoff;
    int32_t m_IsPswUsed;
    int32_t m_EnableScreenAlert;
    int32_t m_TemplateAutoUpdate;
    int32_t m_EnableProdDetect;
    int32_t m_SerialCount;
    int32_t m_MaxMoldNum;
    int32_t m_NgMaxNum;
    int32_t m_OkRecordMaxNum;
    int32_t m_ScreenSaveTime;
    int32_t m_CaptureSpeed;
    int32_t m_DifferenceMultiplier;
    int32_t m_AutoCancelTimeLen;
    int32_t m_FrontMoldTimeLen;
    int32_t m_FrontAutoCheckTime;
    int32_t m_ThimblePulse;
    int32_t m_MoldPulse;
    int32_t m_InputTimeoutLen;
    int32_t m_DebounceTime;
    int32_t m_MinimumSize;
    int32_t m_MinimumArea;
    int32_t m_NoThimbleCtrlInProd;
    int32_t m_ThimblePulseNoAlarm;
    int32_t m_Input4Use;
    int32_t m_IsCutOnTime;
    int32_t m_IsCutOnTimeThimble;
    int32_t m_OkNgPulse;
    int32_t m_CutThimbleOnProdAlarm;
    int32_t m_PswProtectNoCheck;
    int32_t m_PswProtectAddTemp;
    int32_t m_PswProtectIgnorePoint;
    int32_t m_EnableDisarmBeforeOpen;
    int32_t m_EnableDefectDetect;
    int32_t m_EnableSpotDetect;
    int32_t m_EnableIgnoreArea;
    int32_t m_EnableManualEdit;
    int32_t m_EnableDisplayDetail;
    int32_t m_EnableTriggerSafety;
    int32_t m_EnableOneNotMold;
    int32_t m_AutoGenerateArea;
    int32_t m_Output4Use;
    int32_t m_MaxOffset;
    int32_t m_TemplateIsNg;
    int32_t m_ShowRoiRealtime;
    int32_t m_ShowMoldNo;
    int32_t m_SerialPort;
    int32_t m_EnableColorCamera;
    int32_t m_EnableGrayChannel;
    int32_t m_ProhibitOptimize;
    int32_t m_MinSpot;
    int32_t m_SnapShot;
    int32_t m_FactoryParam;
    int32_t m_SystemFunction;
    int32_t m_NewSystemFunction;
    int32_t m_MoldSide;
    int32_t m_PreCutTime;
    int32_t m_AutoExposure;
    int32_t m_AutoShading;
    int32_t m_SaveProdOkRecord;
    int32_t m_EnableBlackSpotArea;
    int32_t m_EnableWhiteSpotArea;
    int32_t m_EnableWhiteSpotNum;
    int32_t m_EnableSimilarity;
    int32_t m_RotateAngle;
    int32_t m_Spare;
    char m_Password[100];        // Latin-1; the stored form of core/password.h

    // Plant network reporting.
    int32_t m_EnableNetwork;
    int32_t m_LocalAddr[4];
    int32_t m_NetMask[4];
    int32_t m_Gateway[4];
    int32_t m_UseCntNet;
    char m_CntNetUseName[100];   // Latin-1
    int32_t m_CntNetVideoType;
    int32_t m_CntNetVideoFps;
    int32_t m_CntNetNgVideo;
    int32_t m_CntNetAlarmSms;
    char m_CntNetMsgTechName[100];  // Latin-1
    char m_CntNetMsgTechNum[100];   // Latin-1
    char m_CntNetProName[100];      // UTF-8
    int32_t m_CntNetProBatch;
    int32_t m_CntNetProCavity;
    int32_t m_CntNetProCapacity;
    char m_CntNetOperator[100];

    // Volume, multi-detection tables, custom I/O functions.
    int32_t m_Volume;
    int32_t m_DetectNum;
    int32_t m_DetectStep[8];
    int32_t m_StepTrigIn[8];
    int32_t m_StepCutMode[8];
    int32_t m_ActiveDetectStep[8];
    int32_t m_InputFunc[8];
    int32_t m_OutputFunc[8];
    int32_t m_DetectSlotNum;
    int32_t m_UseExternalTrigger;
};
