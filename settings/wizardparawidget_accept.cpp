// "Confirm" of the settings screen: every control into the working copy, the
// checks, the question, then declining, or logging, deriving, committing,
// saving and applying; it ends by closing the screen unless it refuses.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "core/wizardpara_sql.h"
#include "engine/alsatools.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/editip.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "screens/cammerwidget.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"
#include "settings/settingschanges.h"

#include <QDialog>
#include <QSqlQuery>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

bool InForceMulti()
{
    return gpWPara->m_SystemFunction == SystemFunction::MultiDetect;
}

void Warn(int entry)
{
    gpWarnBox->setText(Lan(entry));
    gpWarnBox->exec();
}

// Whether the file's write lock can be had within a save's wait, waited
// for without the cycle lock.
bool FileTakesWrites(QSqlQuery& query)
{
    CycleUnlocker unlocked;
    const ParamSql::Transaction probe(query);
    return probe.IsOpen();
}

}  // namespace

void WizardParaWidget::WireConfirmation()
{
    connect(m_BtnConfirm, &QPushButton::clicked, this, &WizardParaWidget::accept);
    connect(m_ComboCard, &ComboBox::clicked, this, &WizardParaWidget::SlotClickCmbCard);
    connect(m_IpAddress, &EditIP::textchange, this, &WizardParaWidget::SlotIpTimelyModify);
    connect(m_IpMask, &EditIP::textchange, this, &WizardParaWidget::SlotMaskTimelyModify);
    connect(m_IpGateway, &EditIP::textchange, this, &WizardParaWidget::SlotWayTimelyModify);
    connect(m_ChkUseCard, &QAbstractButton::pressed, this, &WizardParaWidget::SlotCntClick);
    connect(m_ChkUseCard, &QCheckBox::stateChanged, this, &WizardParaWidget::SlotCntName);
    connect(m_BtnOtherNet, &QAbstractButton::clicked, this, &WizardParaWidget::SlotNetOthers);
    connect(m_BtnTestConnection, &QAbstractButton::clicked, this, &WizardParaWidget::SlotCheckPing);
}

bool WizardParaWidget::ValidHostName(const QString& name)
{
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    return kName.match(name).hasMatch();
}

void WizardParaWidget::TakeControls()
{
    WizardPara& b = *gpWParaBak;
    // The controls of MultiDetect exist only when the screen was built in it.
    const bool multi = m_MultiBuilt && InForceMulti();

    // System page.
    for (int k = 0; k < (multi ? 8 : 2); ++k)
        b.m_TrigInDelay[k] = m_EditTrigDelay[k]->value();
    b.m_FrontAutoCheckTime = m_EditReCheck->value();
    b.m_MinimumSize = m_EditMinimumSize->value();
    b.m_MinimumArea = m_EditMinimumArea->value();
    b.m_SemiAuto = m_ChkSemiAuto->value();
    b.m_TemplateAutoUpdate = m_ChkTemplateAutoUpdate->value();
    b.m_EnableProdDetect = m_ChkEnableProdDetect->value();
    b.m_TwoSameParam = m_ChkTwoSameParam->value();
    b.m_EnableCorrect = m_ChkEnableCorrect->value() - 1;   // ticked is 0, correction on

    // Camera page.
    b.m_CaptureSpeed = m_EditCaptureSpeed->value();
    b.m_EnableColorCamera = m_ChkColorCamera->value();
    b.m_EnableGrayChannel = m_ChkGrayChannel->value();
    b.m_AutoShading = m_ChkAutoShading->value();
    b.m_ProhibitOptimize = m_ChkProhibitOptimize->value();
    b.m_EnableDefectDetect = m_ChkDefectDetect->value();
    b.m_EnableSpotDetect = m_ChkSpotDetect->value();
    b.m_EnableIgnoreArea = m_ChkIgnoreArea->value();
    b.m_EnableManualEdit = m_ChkManualEdit->value();
    b.m_EnableWhiteSpotArea = m_ChkWhiteSpotArea->value();
    b.m_EnableBlackSpotArea = m_ChkBlackSpotArea->value();
    b.m_EnableWhiteSpotNum = m_ChkWhiteSpotNum->value();
    b.m_EnableSimilarity = m_ChkSimilarity->value();
    // The spot algorithms need their parameters shown.
    if (b.m_EnableSpotDetect || b.m_EnableWhiteSpotArea || b.m_EnableBlackSpotArea || b.m_EnableWhiteSpotNum)
        m_ChkDisplayDetail->setValue(1);
    b.m_EnableDisplayDetail = m_ChkDisplayDetail->value();
    b.m_UseExternalTrigger = m_ChkExternalTrigger->value();

    // Network page.
    b.m_UseCntNet = m_ChkUseCntNet->value();
    if (gpNet)
        gpNet->m_NetCardEdit.m_HostName = m_EditHostName->text();
    b.m_CntNetVideoType = m_ComboVideoType->currentIndex();
    b.m_CntNetVideoFps = m_ComboVideoFps->currentIndex();
    b.m_SerialPort = m_ComboSerialPort->currentIndex();

    // Input output page.
    b.m_InputTimeoutLen = m_EditInputTimeout->value();
    b.m_PreCutTime = m_EditPreCutTime->value();
    b.m_ThimblePulse = m_EditThimblePulse->value();
    b.m_MoldPulse = m_EditMoldPulse->value();
    b.m_DebounceTime = m_EditDebounceTime->value();
    b.m_Input4Use = m_ComboInput4Use->currentIndex();
    b.m_Output4Use = m_ComboOutput4Use->currentIndex();
    for (int k = 0; k < (multi ? 9 : 4); ++k)
        b.m_OutputInitState[k] = m_ComboOutputInitState[k]->currentIndex();
    b.m_MoldCutoff = m_ChkMoldCutoff->value();
    b.m_EnableStopMold = m_ChkEnableStopMold->value();
    b.m_NoThimbleCtrlInProd = m_ChkNoThimbleCtrlInProd->value();
    b.m_ThimblePulseNoAlarm = m_ChkThimblePulseNoAlarm->value();
    b.m_IsCutOnTime = m_ChkIsCutOnTime->value();
    b.m_IsCutOnTimeThimble = m_ChkIsCutOnTimeThimble->value();
    b.m_EnableDisarmBeforeOpen = m_ChkDisarmBeforeOpen->value();
    b.m_EnableTriggerSafety = m_ChkTriggerSafety->value();
    b.m_OkNgPulse = m_ChkOkNgPulse->value();
    b.m_NewSystemFunction = m_ComboSystemFunction->currentIndex();
    b.m_MoldSide = m_ComboMoldSide->currentIndex();
    b.m_CutThimbleOnProdAlarm = m_ChkCutThimbleOnProdAlarm->value();

    // Advanced page.
    b.m_MaxOffset = m_EditMaxOffset->value();
    b.m_MaxMoldNum = m_EditMaxMoldNum->value();
    b.m_NgMaxNum = m_EditNgMaxNum->value();
    b.m_OkRecordMaxNum = m_EditOkRecordMaxNum->value();
    b.m_ScreenSaveTime = m_EditScreenSaveTime->value();
    b.m_DifferenceMultiplier = m_EditDifferenceMultiplier->value();
    b.m_AutoCancelTimeLen = m_EditAutoCancelTimeLen->value();
    b.m_MinSpot = m_EditMinSpot->value();
    b.m_RotateAngle = m_EditRotateAngle->value();
    b.m_FactoryParam = m_ChkFactoryParam->value();
    b.m_SnapShot = m_ChkSnapShot->value();
    b.m_EnableScreenAlert = m_ChkScreenAlert->value();
    // In force at once; neither stored nor logged.
    m_Win->m_SaveOriginal = m_ChkSaveOriginal->value() != 0;
    b.m_PswProtectNoCheck = m_ChkPswProtectNoCheck->value();
    b.m_PswProtectAddTemp = m_ChkPswProtectAddTemp->value();
    b.m_PswProtectIgnorePoint = m_ChkPswProtectIgnorePoint->value();
    b.m_AutoGenerateArea = m_ChkAutoGenerateArea->value();
    b.m_SaveProdOkRecord = m_ChkSaveProdOkRecord->value();
    b.m_TemplateIsNg = m_ChkTemplateIsNg->value();
    b.m_ShowRoiRealtime = m_ChkShowRoiRealtime->value();
    b.m_ShowMoldNo = m_ChkShowMoldNo->value();
    b.m_IsPswUsed = m_ChkIsPswUsed->value();
    b.m_Volume = m_SliderVolume->value();
}

void WizardParaWidget::accept()
{
    MoJuWizard* w = m_Win;
    WizardPara& b = *gpWParaBak;

    // 1.
    if (w->m_ALSATools && w->m_ALSATools->isRunning())
        w->m_ALSATools->m_StopRequested = true;
    // 2.
    if (w->m_LoginLevel == LoginLevel::Advanced)
        w->m_LoginLevel = gpWPara->m_IsPswUsed != 0 ? LoginLevel::Primary : LoginLevel::None;
    // 3.
    TakeControls();
    // 4.
    if (!b.m_EnableDefectDetect && !b.m_EnableSpotDetect && !b.m_EnableBlackSpotArea && !b.m_EnableWhiteSpotArea &&
        !b.m_EnableWhiteSpotNum && !b.m_EnableSimilarity) {
        Warn(232);
        return;
    }
    // A blank, a line break or an empty name would break "/etc/hostname" and "/etc/hosts".
    if (gpNet && gpNet->m_NetCardEdit.m_HostName != gpNet->m_NetCard.m_HostName &&
        !ValidHostName(gpNet->m_NetCardEdit.m_HostName)) {
        Warn(529);
        return;
    }
    // 5.
    const SettingsChanges changes = SettingsChanges::Of(b, *gpWPara);
    // 6.
    if (gpNet && gpNet->m_ServerChanged) {
        gpNet->CNT_ReStart();
        gpNet->m_ServerChanged = false;
    }
    // 7.
    const bool cardsSame = !gpNet || (gpNet->m_NetCardEdit.m_HostName == gpNet->m_NetCard.m_HostName &&
                                      gpNet->m_NetCardEdit.m_CardInfo == gpNet->m_NetCard.m_CardInfo);
    if (!(b == *gpWPara) || !cardsSame) {
        // 8.
        gpChooseBox->setText(Lan(234));
        if (gpChooseBox->exec() != QDialog::Accepted) {
            b = *gpWPara;
            if (gpNet)
                gpNet->m_NetCardEdit = gpNet->m_NetCard;
            // The setters read the working copy while the screen is shown: now the values in force.
            for (int i = 0; i < 8; ++i) {
                CammerWidget* v = w->m_CammerWidget[i];
                if (!v)
                    continue;
                const int k = v->m_CamIndex;
                if (k < 0 || k > 7)
                    continue;
                if (changes.exposure[k] || changes.autoExposeOrShading)
                    v->SetExposeTime();
                if (changes.gain[k])
                    v->SetAdjustPlus();
                if (changes.sharp[k])
                    v->SetSharp();
                if (changes.contrast[k])
                    v->SetContrast();
                if (changes.gamma[k])
                    v->SetGamma();
            }
        } else {
            // A file another process holds is waited for with the cycle let
            // go, as the question just was: a save's wait never holds the
            // cycle's tick. What the file would not take is not set up at all.
            if (!FileTakesWrites(w->m_QueryIn)) {
                Warn(552);
                return;
            }
            // 9. What the set-up changes outside the record, kept for a save that fails.
            const WizardPara inForce = *gpWPara;
            const int mouldSide = w->m_MouldSide, detections = gDNum;
            QString names[std::size(gaName)];
            std::copy(std::begin(gaName), std::end(gaName), names);
            const QString text = ChangeLogText(b, *gpWPara);
            SetupSystemFunction();
            // 10. Staged only; told and committed once the record is stored.
            const int net = gpNet ? SaveNetParam() : 0;
            // 11. A record the file does not take is neither put in force nor
            // logged, and the working copy stays for another Confirm.
            *gpWPara = b;
            if (!gpWPara->SaveDatatoFile(w->m_QueryIn)) {
                *gpWPara = inForce;
                w->m_MouldSide = mouldSide;
                gDNum = detections;
                std::copy(std::begin(names), std::end(names), gaName);
                Warn(552);
                return;
            }
            w->InsertRecord(text);
            if (net != 0) {
                Warn(418);
                gpNet->m_ServerChanged = false;
            }
            if (gpNet)
                gpNet->CNT_SetNetCard(gpNet->m_NetCardEdit);
            if (net != 0)
                CommitNetFiles();
            ApplyFollowUps(changes);
        }
    }
    // 12.
    hide();
    if (w->m_IndexButton)
        w->m_IndexButton->ResetComboChooseManualTrig();
    for (int i = 0; i < numCamera && i < 8; ++i)
        if (w->m_CammerWidget[i])
            w->m_CammerWidget[i]->update();
}
