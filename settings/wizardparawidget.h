#pragma once
// The settings screen: six pages of controls over the working copy of the
// system-parameter record, a page bar along the bottom and a painted title
// bar. Built once with the main window and hidden; it fills its controls from
// the working copy every time it is shown.

#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>

class MoJuWizard;
class CheckBox;
class ColorButton;
class ComboBox;
class C_Slider;
class Edit;
class EditBox;
class EditIP;
class ModifyTimeWidget;
class ChooseCaliNumWidget;
class IOWidget;
class QListWidget;
class QListWidgetItem;
class QSqlTableModel;
class QTableView;
class QTimer;
class WizardPara;
struct SettingsChanges;

struct SettingsPage {
    enum : int { SystemParam = 0, CameraParam = 1, NetworkParam = 2, InputOutput = 3, AdvancedParam = 4, OpRecord = 5 };
};

class WizardParaWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WizardParaWidget(MoJuWizard* parent);
    // The two boxes have no parent: the screen takes them along.
    ~WizardParaWidget() override;

    // System page.
    EditBox* m_EditTrigDelay[8] = {};   // [2..7] only in MultiDetect
    EditBox* m_EditReCheck = nullptr;
    EditBox* m_EditMinimumSize = nullptr;
    EditBox* m_EditMinimumArea = nullptr;
    CheckBox* m_ChkEnableProdDetect = nullptr;
    CheckBox* m_ChkSemiAuto = nullptr;
    CheckBox* m_ChkTwoSameParam = nullptr;
    CheckBox* m_ChkEnableCorrect = nullptr;
    CheckBox* m_ChkIsPswUsed = nullptr;
    CheckBox* m_ChkTemplateAutoUpdate = nullptr;
    ColorButton* m_BtnResetCount = nullptr;
    ColorButton* m_BtnLanguage = nullptr;
    ColorButton* m_BtnShutDown = nullptr;

    // Camera page.
    ColorButton* m_BtnSimpleDisplay = nullptr;
    ColorButton* m_BtnSwitchCamera = nullptr;
    ColorButton* m_BtnAutoExpose = nullptr;
    ColorButton* m_BtnRestoreDefaults = nullptr;
    EditBox* m_EditExposeTime = nullptr;
    EditBox* m_EditAdjustPlus = nullptr;
    EditBox* m_EditSharp = nullptr;
    EditBox* m_EditContrast = nullptr;
    EditBox* m_EditGamma = nullptr;
    EditBox* m_EditCaptureSpeed = nullptr;
    ColorButton* m_BtnCameraOrder = nullptr;
    CheckBox* m_ChkAutoShading = nullptr;
    CheckBox* m_ChkProhibitOptimize = nullptr;
    CheckBox* m_ChkColorCamera = nullptr;
    CheckBox* m_ChkGrayChannel = nullptr;
    CheckBox* m_ChkExternalTrigger = nullptr;
    CheckBox* m_ChkDisplayDetail = nullptr;
    CheckBox* m_ChkDefectDetect = nullptr;
    CheckBox* m_ChkSpotDetect = nullptr;
    CheckBox* m_ChkIgnoreArea = nullptr;
    CheckBox* m_ChkManualEdit = nullptr;
    CheckBox* m_ChkBlackSpotArea = nullptr;
    CheckBox* m_ChkWhiteSpotArea = nullptr;
    CheckBox* m_ChkWhiteSpotNum = nullptr;
    CheckBox* m_ChkSimilarity = nullptr;

    // Network page.
    CheckBox* m_ChkUseCntNet = nullptr;
    ComboBox* m_ComboCard = nullptr;
    EditIP* m_IpAddress = nullptr;
    EditIP* m_IpMask = nullptr;
    EditIP* m_IpGateway = nullptr;
    Edit* m_EditHostName = nullptr;
    CheckBox* m_ChkUseCard = nullptr;
    ColorButton* m_BtnTestConnection = nullptr;
    ComboBox* m_ComboVideoType = nullptr;
    ComboBox* m_ComboVideoFps = nullptr;
    ColorButton* m_BtnOtherNet = nullptr;
    ComboBox* m_ComboSerialPort = nullptr;
    QString m_NetStatusText;
    bool m_CntNetShown = false;
    bool m_CardTapped = false;
    QStringList m_UsbCardNames;
    QString m_CardMac;

    // Input output page.
    EditBox* m_EditInputTimeout = nullptr;
    EditBox* m_EditThimblePulse = nullptr;
    EditBox* m_EditMoldPulse = nullptr;
    EditBox* m_EditPreCutTime = nullptr;
    EditBox* m_EditDebounceTime = nullptr;
    ComboBox* m_ComboInput4Use = nullptr;
    ComboBox* m_ComboOutput4Use = nullptr;
    ComboBox* m_ComboOutputInitState[9] = {};   // [4..8] only in MultiDetect
    CheckBox* m_ChkEnableStopMold = nullptr;
    CheckBox* m_ChkMoldCutoff = nullptr;
    CheckBox* m_ChkNoThimbleCtrlInProd = nullptr;
    CheckBox* m_ChkThimblePulseNoAlarm = nullptr;
    CheckBox* m_ChkOkNgPulse = nullptr;
    CheckBox* m_ChkIsCutOnTime = nullptr;
    CheckBox* m_ChkIsCutOnTimeThimble = nullptr;
    CheckBox* m_ChkTriggerSafety = nullptr;
    CheckBox* m_ChkDisarmBeforeOpen = nullptr;
    CheckBox* m_ChkCutThimbleOnProdAlarm = nullptr;
    ComboBox* m_ComboSystemFunction = nullptr;
    ComboBox* m_ComboMoldSide = nullptr;
    ColorButton* m_BtnCustomIO = nullptr;
    ColorButton* m_BtnIOName = nullptr;

    // Advanced page.
    ColorButton* m_BtnUpdateApp = nullptr;
    ColorButton* m_BtnExportData = nullptr;
    Edit* m_EditGroupName = nullptr;
    ColorButton* m_BtnGroupBackup = nullptr;
    ComboBox* m_ComboGroup = nullptr;
    ColorButton* m_BtnGroupRestore = nullptr;
    ColorButton* m_BtnGroupDelete = nullptr;
    EditBox* m_EditMaxOffset = nullptr;
    EditBox* m_EditDifferenceMultiplier = nullptr;
    EditBox* m_EditMinSpot = nullptr;
    EditBox* m_EditRotateAngle = nullptr;
    EditBox* m_EditScreenSaveTime = nullptr;
    EditBox* m_EditAutoCancelTimeLen = nullptr;
    EditBox* m_EditMaxMoldNum = nullptr;
    EditBox* m_EditNgMaxNum = nullptr;
    EditBox* m_EditOkRecordMaxNum = nullptr;
    Edit* m_EditNewPassword = nullptr;
    Edit* m_EditCheckPassword = nullptr;
    ColorButton* m_BtnChangePassword = nullptr;
    CheckBox* m_ChkFactoryParam = nullptr;
    CheckBox* m_ChkSnapShot = nullptr;
    CheckBox* m_ChkScreenAlert = nullptr;
    C_Slider* m_SliderVolume = nullptr;
    CheckBox* m_ChkAutoGenerateArea = nullptr;
    CheckBox* m_ChkSaveProdOkRecord = nullptr;
    CheckBox* m_ChkPswProtectNoCheck = nullptr;
    CheckBox* m_ChkPswProtectAddTemp = nullptr;
    CheckBox* m_ChkPswProtectIgnorePoint = nullptr;
    CheckBox* m_ChkSaveOriginal = nullptr;
    CheckBox* m_ChkTemplateIsNg = nullptr;
    CheckBox* m_ChkShowRoiRealtime = nullptr;
    CheckBox* m_ChkShowMoldNo = nullptr;
    ColorButton* m_BtnRecord = nullptr;
    ColorButton* m_BtnExit = nullptr;
    ColorButton* m_BtnModifyTime = nullptr;
    ColorButton* m_BtnCalibration = nullptr;

    // Parentless boxes of the Advanced page's clock and calibration actions.
    ModifyTimeWidget* m_ModifyTimeWidget = nullptr;
    ChooseCaliNumWidget* m_ChooseCaliNumWidget = nullptr;

    // Op-Record page.
    QTableView* m_RecordView = nullptr;
    QSqlTableModel* m_RecordModel = nullptr;
    QListWidget* m_RecordDates = nullptr;
    QSqlDatabase m_RecordDb;

    // Page bar.
    ColorButton* m_BtnPageSystem = nullptr;
    ColorButton* m_BtnPageCamera = nullptr;
    ColorButton* m_BtnPageNetwork = nullptr;
    ColorButton* m_BtnPageIO = nullptr;
    ColorButton* m_BtnPageAdvanced = nullptr;
    ColorButton* m_BtnConfirm = nullptr;

    // The multi-detection step dialog (Custom IO).
    IOWidget* m_IOWidget = nullptr;

    QDir m_ParaGroupDir;
    QTimer* m_AutoExposeTimer = nullptr;
    bool m_SimpleDisplay = false;
    int m_Page = SettingsPage::SystemParam;
    int m_CurCamera = 0;
    QString m_SerialText;

    // The camera the one-key exposure runs on; -1 when none runs.
    int m_AutoExposeCamera = -1;

    // Fills every control from the working copy, then switches the page.
    void WizardParaInit();
    // A service page (camera reordering, I/O names) takes the screen's place:
    // the screen hides with its controls and page as they are, and comes
    // back so (not during an alarm). A new opening (ShowSystemPara) refills.
    void LeaveForPage();
    void BackFromPage();
    bool m_OnPage = false;
    // Retitles the System page's re-detection box.
    void ResetReCheck1Text(const QString& text);
    // Places the re-detection, filter-size and area boxes below n delay rows.
    void ResetEBoxTrigDelayPos(int n);
    // Fills the Network page from the working copies.
    void InitCntNetWidget();
    // Writes the network staging files for the edits; the bits of what changed
    // (1 cards, 2 reporting switch, 4 host name, 8 reporting choices, 16 servers).
    int SaveNetParam();
    // Installs the staging files, merges "registermac.txt", restarts the client.
    void CommitNetFiles();
    // The confirmation's text for the operation log: what `now` changes of `old`.
    static QString ChangeLogText(const WizardPara& now, const WizardPara& old);
    // A host name of 1 to 63 letters, digits or '-', not first or last.
    static bool ValidHostName(const QString& name);
    // The Internet address of the connectivity test ("netcheck.conf").
    static QString NetCheckAddress();
    // Texts of the title bar: the page's title and the program version.
    QString PageTitle() const;
    QString VersionText() const;
    // The controls built only in MultiDetect exist.
    bool IsMultiBuilt() const { return m_MultiBuilt; }
    // Large screen class of the whole screen and of the Network page.
    bool Large() const { return m_Large; }
    bool NetLarge() const { return m_NetLarge; }

public slots:
    void DoChangePage();
    void SlotToCommon();
    void SlotToCamera();
    void SlotToNetwork();
    void SlotToIO();
    void SlotToAdvance();

    // Camera page live settings.
    void SetExposeTime(int v);
    void SetAdjust(int v);
    void SetSharp(int v);
    void SetContrast(int v);
    void SetGamma(int v);
    void SetAutoWDR(int state);
    void SlotChangeCamera();
    void SlotRestoreDefaultSettings();
    void SlotAutoExposeTime();
    void SlotAutoExposeTimeTimeout();
    void SlotChangeShowMode();

    // Network page.
    void SlotCmbCard(int index);
    void SlotCBoxIsUseCntNet(int state);

    // Confirmation of the settings (wizardparawidget_accept.cpp and the
    // _changelog, _apply, _netfiles, _netpage, _nettest files).
    void accept();
    void SlotClickCmbCard();
    void SlotIpTimelyModify(QString text);
    void SlotMaskTimelyModify(QString text);
    void SlotWayTimelyModify(QString text);
    void SlotCntClick();
    void SlotCntName(int state);
    void SlotNetOthers();
    void SlotCheckPing();

    // Page operations of the system actions.
    void SlotChgVolume(int v);
    void SlotShowVolumeCom(int);
    void SlotChangeSysFun(int i);

    // Parameter groups.
    void ParaGroupUpdateList();
    void SlotParaGroupChange(int index);

    // Service pages and system actions.
    void SlotTuneCamera();
    void SlotShowIOWidget();
    void SlotShowCustomIONameWidget();
    void SlotToRecord();
    void UpdateRecord(QListWidgetItem* item);
    void ChangePwd();
    void ResetTotal();
    void SlotChangeLan();
    void SlotShutDown();
    void SlotExit();
    void SlotModifyTime();
    void SlotCalibration();
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();
    void SlotExportData();
    void SlotUpdateApp();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildSystemPage();
    void BuildCameraPage();
    void BuildNetworkPage();
    void BuildIOPage();
    void BuildAdvancedPage();
    void BuildRecordPage();
    void BuildPageBar();
    void ReadUsbCardNames();
    void FitCheckBoxes();
    void ConnectServices();
    // The ordinary confirmation of pending edits; the record in force saved.
    void ConfirmPending();
    void SaveInForce();
    // Waits for the stick on "/opt"; false when the operator gives up.
    bool WaitForStick();

    void FillSystemPage();
    void FillCameraPage();
    void FillIOPage();
    void FillAdvancedPage();

    void HideAllControls();
    void ShowSystemPage();
    void ShowCameraPage();
    void ShowNetworkPage();
    void ShowIOPage();
    void ShowAdvancedPage();
    void ShowPageBar(bool show);
    // The five camera boxes from the working copy of m_CurCamera.
    void LoadCameraBoxes();
    // Ends a running one-key exposure on its own camera.
    void EndAutoExpose();
    QList<QWidget*> CameraFactoryControls() const;
    QList<QWidget*> ReportingControls() const;

    void PaintHeading(QPainter& p, int x, int y, const QString& text);
    void PaintLabel(QPainter& p, int x, int y, int w, const QString& text, int points, const QColor& color);
    void PaintSystemPage(QPainter& p);
    void PaintCameraHeading(QPainter& p);
    void PaintNetworkPage(QPainter& p);
    void PaintIOPage(QPainter& p);
    void PaintAdvancedPage(QPainter& p);
    void PaintTitleBar(QPainter& p);

    // Confirmation steps (wizardparawidget_accept.cpp, _apply.cpp).
    void WireConfirmation();
    void TakeControls();
    void SetupSystemFunction();
    void ApplyFollowUps(const SettingsChanges& c);
    void StoreAddressPart(int part, const QString& text);
    void RunPingTest();
    bool m_PingRunning = false;
    int m_PingQueued = 0;

    MoJuWizard* m_Win;
    bool m_Large;
    bool m_NetLarge;
    bool m_MultiBuilt;
    int m_RowH;
    int m_Pitch;
    QFont m_CommonFont;
    QList<QWidget*> m_PageControls;   // every control of every page, MultiDetect ones included when built
};
