// Filling the settings screen from the working copy, the visibility rules of
// its pages and their painted headings and labels.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/alsatools.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "kit/editip.h"
#include "kit/kitfont.h"
#include "screens/mojuwizard.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QTableView>

namespace {

// Moves the settings record into the screen's controls, decides which controls each page shows,
// and paints headings and labels. WizardParaInit fills everything from the working copy gpWParaBak
// and ends with DoChangePage. Fill writes a number to its box, reads back what the box accepted
// and, through KeepInRange, may adjust the record in force, gpWPara, as well. The show and paint
// functions read ticks such as m_ChkFactoryParam from the controls, so filling has to come first.
// Where a box and its label depend on the same condition, both functions test it and must be
// changed together.
bool InForceMulti()
{
    return gpWPara && gpWPara->m_SystemFunction == SystemFunction::MultiDetect;
}

// A stored value outside the control's range shows as the nearest bound.
// That is no edit of the operator's: while the working copy still holds the
// stored value, the record in force takes the shown one too, so Confirm
// neither asks about it nor logs it.
void KeepInRange(int shown, int stored, int32_t& working, int32_t& inForce)
{
    // With 500 in both records and a box that stops at 300, both become 300 and no difference
    // remains. With 500 working and 400 in force the edit is still pending, so neither is changed
    // here.
    if (shown != stored && inForce == stored) {
        working = shown;
        inForce = shown;
    }
}

void Fill(EditBox* box, int32_t& working, int32_t& inForce)
{
    // Copied first because working is a reference that the box's setter may already have
    // overwritten by the time the shown value is compared.
    const int stored = working;
    box->setValue(stored);   // a camera box hands the clamped value to its setter
    KeepInRange(box->value(), stored, working, inForce);
}

}  // namespace

// --- filling ---

void WizardParaWidget::WizardParaInit()
{
    // 1.
    m_CurCamera = 0;
    m_SimpleDisplay = false;
    m_BtnSimpleDisplay->setText(Lan(300));
    // 2, 3.
    FillSystemPage();
    // 4.
    FillCameraPage();
    // 5.
    const WizardPara& b = *gpWParaBak;
    m_ChkUseCntNet->setValue(b.m_UseCntNet);
    m_ComboSerialPort->setCurrentIndex(b.m_SerialPort);
    // Goes through SlotCmbCard, which handles waiting events, so paints and timers can run here
    // before the pages below are filled.
    InitCntNetWidget();
    // 6.
    FillIOPage();
    // 7.
    FillAdvancedPage();
    // 8. Choosing the first group may name it in the edit (the list's own signal).
    m_EditGroupName->clear();
    // Must follow the clear above, which would otherwise wipe the name that choosing the group
    // puts there.
    m_ComboGroup->setCurrentIndex(0);
    m_ChkIsPswUsed->setValue(b.m_IsPswUsed);
    m_EditNewPassword->clear();
    m_EditCheckPassword->clear();
    // 9.
    DoChangePage();
}

void WizardParaWidget::FillSystemPage()
{
    WizardPara& b = *gpWParaBak;
    WizardPara& f = *gpWPara;
    // Delay boxes 2 to 7 are touched only when m_MultiBuilt is set and the function in force is
    // MultiDetect; otherwise just boxes 0 and 1 are filled. ShowSystemPage applies the same test.
    const bool multi = m_MultiBuilt && InForceMulti();
    for (int k = 0; k < (multi ? 8 : 2); ++k)
        Fill(m_EditTrigDelay[k], b.m_TrigInDelay[k], f.m_TrigInDelay[k]);
    Fill(m_EditReCheck, b.m_FrontAutoCheckTime, f.m_FrontAutoCheckTime);
    Fill(m_EditMinimumSize, b.m_MinimumSize, f.m_MinimumSize);
    Fill(m_EditMinimumArea, b.m_MinimumArea, f.m_MinimumArea);

    m_ChkEnableProdDetect->setValue(b.m_EnableProdDetect);
    m_ChkSemiAuto->setValue(b.m_SemiAuto);
    m_ChkTwoSameParam->setValue(b.m_TwoSameParam);
    m_ChkEnableCorrect->setValue(b.m_EnableCorrect + 1);   // 0 is correction on, -1 off
    m_ChkIsPswUsed->setValue(b.m_IsPswUsed);
    m_ChkTemplateAutoUpdate->setValue(b.m_TemplateAutoUpdate);
}

// Loads the values kept per camera through LoadCameraBoxes, then those stored once for all
// cameras.
void WizardParaWidget::FillCameraPage()
{
    WizardPara& b = *gpWParaBak;
    WizardPara& f = *gpWPara;
    LoadCameraBoxes();
    Fill(m_EditCaptureSpeed, b.m_CaptureSpeed, f.m_CaptureSpeed);
    m_ChkAutoShading->setValue(b.m_AutoShading);
    m_ChkProhibitOptimize->setValue(b.m_ProhibitOptimize);
    m_ChkColorCamera->setValue(b.m_EnableColorCamera);
    m_ChkGrayChannel->setValue(b.m_EnableGrayChannel);
    m_ChkExternalTrigger->setValue(b.m_UseExternalTrigger);
    // ShowSystemPage and PaintSystemPage look at this tick, not at the record, to decide on the
    // minimum size and area boxes.
    m_ChkDisplayDetail->setValue(b.m_EnableDisplayDetail);
    m_ChkDefectDetect->setValue(b.m_EnableDefectDetect);
    m_ChkSpotDetect->setValue(b.m_EnableSpotDetect);
    m_ChkIgnoreArea->setValue(b.m_EnableIgnoreArea);
    m_ChkManualEdit->setValue(b.m_EnableManualEdit);
    m_ChkBlackSpotArea->setValue(b.m_EnableBlackSpotArea);
    m_ChkWhiteSpotArea->setValue(b.m_EnableWhiteSpotArea);
    m_ChkWhiteSpotNum->setValue(b.m_EnableWhiteSpotNum);
    m_ChkSimilarity->setValue(b.m_EnableSimilarity);
}

// Fills the five boxes whose values are arrays indexed by camera. m_CurCamera has to be set before
// the call: it selects the slot that is read and, when a value is out of range, the slot that is
// corrected in both records.
void WizardParaWidget::LoadCameraBoxes()
{
    WizardPara& b = *gpWParaBak;
    WizardPara& f = *gpWPara;
    const int c = m_CurCamera;
    // Each box hands its (clamped) value back through its setter to the camera.
    Fill(m_EditExposeTime, b.m_ExposeTime[c], f.m_ExposeTime[c]);
    Fill(m_EditAdjustPlus, b.m_AdjustPlus[c], f.m_AdjustPlus[c]);
    Fill(m_EditSharp, b.m_Sharp[c], f.m_Sharp[c]);
    Fill(m_EditContrast, b.m_Contrast[c], f.m_Contrast[c]);
    Fill(m_EditGamma, b.m_Gamma[c], f.m_Gamma[c]);
}

void WizardParaWidget::FillIOPage()
{
    WizardPara& b = *gpWParaBak;
    WizardPara& f = *gpWPara;
    Fill(m_EditInputTimeout, b.m_InputTimeoutLen, f.m_InputTimeoutLen);
    Fill(m_EditThimblePulse, b.m_ThimblePulse, f.m_ThimblePulse);
    Fill(m_EditMoldPulse, b.m_MoldPulse, f.m_MoldPulse);
    Fill(m_EditPreCutTime, b.m_PreCutTime, f.m_PreCutTime);
    Fill(m_EditDebounceTime, b.m_DebounceTime, f.m_DebounceTime);
    m_ComboInput4Use->setCurrentIndex(b.m_Input4Use);
    m_ComboOutput4Use->setCurrentIndex(b.m_Output4Use);
    const bool multi = m_MultiBuilt && InForceMulti();
    // Boxes 0 to 3 are filled in every function, 4 to 8 only with the multi condition and then
    // whatever m_DetectNum is; ShowIOPage later shows just those the number calls for.
    for (int k = 0; k < (multi ? 9 : 4); ++k)
        m_ComboOutputInitState[k]->setCurrentIndex(b.m_OutputInitState[k]);
    m_ChkEnableStopMold->setValue(b.m_EnableStopMold);
    m_ChkMoldCutoff->setValue(b.m_MoldCutoff);
    m_ChkNoThimbleCtrlInProd->setValue(b.m_NoThimbleCtrlInProd);
    m_ChkThimblePulseNoAlarm->setValue(b.m_ThimblePulseNoAlarm);
    m_ChkOkNgPulse->setValue(b.m_OkNgPulse);
    m_ChkIsCutOnTime->setValue(b.m_IsCutOnTime);
    m_ChkIsCutOnTimeThimble->setValue(b.m_IsCutOnTimeThimble);
    m_ChkTriggerSafety->setValue(b.m_EnableTriggerSafety);
    m_ChkDisarmBeforeOpen->setValue(b.m_EnableDisarmBeforeOpen);
    m_ChkCutThimbleOnProdAlarm->setValue(b.m_CutThimbleOnProdAlarm);
    // This is the chosen function, which can differ from m_SystemFunction in gpWPara. InForceMulti
    // goes by the latter, so a new choice here does not bring up the extra boxes.
    m_ComboSystemFunction->setCurrentIndex(b.m_NewSystemFunction);
    m_ComboMoldSide->setCurrentIndex(b.m_MoldSide);
}

void WizardParaWidget::FillAdvancedPage()
{
    WizardPara& b = *gpWParaBak;
    WizardPara& f = *gpWPara;
    Fill(m_EditMaxOffset, b.m_MaxOffset, f.m_MaxOffset);
    Fill(m_EditDifferenceMultiplier, b.m_DifferenceMultiplier, f.m_DifferenceMultiplier);
    Fill(m_EditMinSpot, b.m_MinSpot, f.m_MinSpot);
    Fill(m_EditRotateAngle, b.m_RotateAngle, f.m_RotateAngle);
    Fill(m_EditScreenSaveTime, b.m_ScreenSaveTime, f.m_ScreenSaveTime);
    Fill(m_EditAutoCancelTimeLen, b.m_AutoCancelTimeLen, f.m_AutoCancelTimeLen);
    Fill(m_EditMaxMoldNum, b.m_MaxMoldNum, f.m_MaxMoldNum);
    Fill(m_EditNgMaxNum, b.m_NgMaxNum, f.m_NgMaxNum);
    Fill(m_EditOkRecordMaxNum, b.m_OkRecordMaxNum, f.m_OkRecordMaxNum);
    // The camera, network and input output pages read this tick to decide whether their factory
    // controls appear, so it must be filled before DoChangePage.
    m_ChkFactoryParam->setValue(b.m_FactoryParam);
    m_ChkSnapShot->setValue(b.m_SnapShot);
    m_ChkAutoGenerateArea->setValue(b.m_AutoGenerateArea);
    m_ChkSaveProdOkRecord->setValue(b.m_SaveProdOkRecord);
    m_ChkPswProtectNoCheck->setValue(b.m_PswProtectNoCheck);
    m_ChkPswProtectAddTemp->setValue(b.m_PswProtectAddTemp);
    m_ChkPswProtectIgnorePoint->setValue(b.m_PswProtectIgnorePoint);
    // Held by m_Win rather than by the record, so there is no working copy to load it from.
    m_ChkSaveOriginal->setValue(m_Win->m_SaveOriginal ? 1 : 0);
    m_ChkTemplateIsNg->setValue(b.m_TemplateIsNg);
    m_ChkShowRoiRealtime->setValue(b.m_ShowRoiRealtime);
    m_ChkShowMoldNo->setValue(b.m_ShowMoldNo);
    m_ChkScreenAlert->setValue(b.m_EnableScreenAlert);
    // The stored volume goes to the slider and the mixer without the sample sound.
    if (m_Win->m_ALSATools)
        m_Win->m_ALSATools->m_PlaySampleOnVolume = false;
    // Kept apart because SlotChgVolume may change b.m_Volume; the slider's own value is then
    // compared with it, as Fill does for boxes.
    const int volume = b.m_Volume;
    SlotChgVolume(volume);
    KeepInRange(m_SliderVolume->value(), volume, b.m_Volume, f.m_Volume);
}

// --- visibility ---

QList<QWidget*> WizardParaWidget::CameraFactoryControls() const
{
    // m_EditSharp, m_EditContrast and m_EditGamma depend on the same tick but are shown by
    // ShowCameraPage itself, so they are not in this list.
    return {m_EditCaptureSpeed, m_ChkColorCamera,   m_ChkGrayChannel,   m_ChkAutoShading,   m_ChkProhibitOptimize,
            m_ChkDefectDetect,  m_ChkSpotDetect,    m_ChkIgnoreArea,    m_ChkManualEdit,    m_ChkDisplayDetail,
            m_ChkWhiteSpotArea, m_ChkBlackSpotArea, m_ChkWhiteSpotNum,  m_ChkSimilarity,    m_ChkExternalTrigger};
}

// The controls that come and go with the reporting tick. ShowNetworkPage and SlotCBoxIsUseCntNet
// share the list, so a control added here follows both the page change and the tick.
QList<QWidget*> WizardParaWidget::ReportingControls() const
{
    return {m_EditHostName, m_ChkUseCard, m_BtnTestConnection, m_ComboVideoType, m_ComboVideoFps, m_BtnOtherNet};
}

void WizardParaWidget::ShowSystemPage()
{
    m_EditTrigDelay[0]->show();
    m_EditTrigDelay[1]->show();
    if (m_MultiBuilt && InForceMulti()) {
        // Boxes 0 and 1 are already on, so a number of 5 adds boxes 2, 3 and 4. The bound of 8
        // holds if m_DetectNum is larger, and 2 or less adds none.
        const int n = gpWParaBak->m_DetectNum;
        for (int k = 2; k < n && k < 8; ++k)
            m_EditTrigDelay[k]->show();
        ResetEBoxTrigDelayPos(n);
    }
    m_EditReCheck->show();
    const bool detail = m_ChkDisplayDetail->isChecked();
    m_EditMinimumSize->setVisible(!detail);
    m_EditMinimumArea->setVisible(!detail);
    // The casts give the braced list a single element type; a list of mixed widget classes would
    // not compile in a range for.
    for (QWidget* w : {static_cast<QWidget*>(m_BtnResetCount), static_cast<QWidget*>(m_BtnLanguage),
                       static_cast<QWidget*>(m_BtnShutDown), static_cast<QWidget*>(m_ChkEnableProdDetect),
                       static_cast<QWidget*>(m_ChkSemiAuto), static_cast<QWidget*>(m_ChkTwoSameParam),
                       static_cast<QWidget*>(m_ChkEnableCorrect), static_cast<QWidget*>(m_ChkIsPswUsed)})
        w->show();
    // Follows the function in force, not the one chosen on the Input output page.
    m_ChkTemplateAutoUpdate->setVisible(gpWPara->m_SystemFunction == SystemFunction::AutoParts);
}

void WizardParaWidget::ShowCameraPage()
{
    for (QWidget* w : {static_cast<QWidget*>(m_BtnSimpleDisplay), static_cast<QWidget*>(m_BtnSwitchCamera),
                       static_cast<QWidget*>(m_BtnAutoExpose), static_cast<QWidget*>(m_BtnRestoreDefaults),
                       static_cast<QWidget*>(m_EditExposeTime), static_cast<QWidget*>(m_EditAdjustPlus),
                       static_cast<QWidget*>(m_BtnCameraOrder)})
        w->show();
    // Returning here hides nothing: factory controls left visible from before would stay, so they
    // have to be hidden before this call.
    if (!m_ChkFactoryParam->isChecked())
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_EditSharp), static_cast<QWidget*>(m_EditContrast),
                       static_cast<QWidget*>(m_EditGamma)})
        w->show();
    for (QWidget* w : CameraFactoryControls())
        w->show();
}

void WizardParaWidget::ShowNetworkPage()
{
    for (QWidget* w : {static_cast<QWidget*>(m_ChkUseCntNet), static_cast<QWidget*>(m_IpAddress),
                       static_cast<QWidget*>(m_IpMask), static_cast<QWidget*>(m_IpGateway),
                       static_cast<QWidget*>(m_ComboCard)})
        w->show();
    // m_CntNetShown is kept by SlotCBoxIsUseCntNet; while it is off, the card choice and the
    // address boxes still appear.
    if (m_CntNetShown)
        for (QWidget* w : ReportingControls())
            w->show();
    update();
    if (m_ChkFactoryParam->isChecked())
        m_ComboSerialPort->show();
}

void WizardParaWidget::ShowIOPage()
{
    for (QWidget* w : {static_cast<QWidget*>(m_EditInputTimeout), static_cast<QWidget*>(m_EditThimblePulse),
                       static_cast<QWidget*>(m_EditMoldPulse), static_cast<QWidget*>(m_EditPreCutTime),
                       static_cast<QWidget*>(m_EditDebounceTime), static_cast<QWidget*>(m_ComboInput4Use),
                       static_cast<QWidget*>(m_ComboOutput4Use)})
        w->show();
    if (m_ChkFactoryParam->isChecked()) {
        for (int k = 0; k < 4; ++k)
            m_ComboOutputInitState[k]->show();
        // The function comes from the record in force, the number from the working copy. With
        // m_DetectNum 6, boxes 4, 5 and 6 are shown (6 > 5) and 7 is not (6 > 6 fails); box 4
        // needs at least 4.
        if (m_MultiBuilt && InForceMulti())
            for (int k = 4; k < 9; ++k)
                m_ComboOutputInitState[k]->setVisible(gpWParaBak->m_DetectNum > k - 1);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_ChkEnableStopMold), static_cast<QWidget*>(m_ChkMoldCutoff),
                       static_cast<QWidget*>(m_ChkNoThimbleCtrlInProd), static_cast<QWidget*>(m_ChkThimblePulseNoAlarm),
                       static_cast<QWidget*>(m_ChkOkNgPulse), static_cast<QWidget*>(m_ChkIsCutOnTime),
                       static_cast<QWidget*>(m_ChkIsCutOnTimeThimble), static_cast<QWidget*>(m_ChkTriggerSafety),
                       static_cast<QWidget*>(m_ChkDisarmBeforeOpen), static_cast<QWidget*>(m_ChkCutThimbleOnProdAlarm),
                       static_cast<QWidget*>(m_ComboSystemFunction)})
        w->show();
    // Here the operator's current choice counts, not the function in force. The index is compared
    // with SystemFunction values directly, so the combo's items must stay in the order of those
    // values.
    const int f = m_ComboSystemFunction->currentIndex();
    if (f == SystemFunction::TwoColor || f == SystemFunction::Turntable)
        m_ComboMoldSide->show();
    else if (f == SystemFunction::MultiDetect) {
        m_BtnCustomIO->show();
        m_BtnIOName->show();
    }
}

void WizardParaWidget::ShowAdvancedPage()
{
    // A screen exactly 1024 wide does not get this box.
    m_EditMaxOffset->setVisible(gShowW > 1024);
    for (QWidget* w :
         {static_cast<QWidget*>(m_BtnUpdateApp), static_cast<QWidget*>(m_BtnExportData),
          static_cast<QWidget*>(m_EditGroupName), static_cast<QWidget*>(m_BtnGroupBackup),
          static_cast<QWidget*>(m_ComboGroup), static_cast<QWidget*>(m_BtnGroupRestore),
          static_cast<QWidget*>(m_BtnGroupDelete), static_cast<QWidget*>(m_EditDifferenceMultiplier),
          static_cast<QWidget*>(m_EditMinSpot), static_cast<QWidget*>(m_EditRotateAngle),
          static_cast<QWidget*>(m_EditScreenSaveTime), static_cast<QWidget*>(m_EditAutoCancelTimeLen),
          static_cast<QWidget*>(m_EditMaxMoldNum), static_cast<QWidget*>(m_EditNgMaxNum),
          static_cast<QWidget*>(m_EditOkRecordMaxNum), static_cast<QWidget*>(m_EditNewPassword),
          static_cast<QWidget*>(m_EditCheckPassword), static_cast<QWidget*>(m_BtnChangePassword),
          static_cast<QWidget*>(m_ChkFactoryParam), static_cast<QWidget*>(m_ChkSnapShot),
          static_cast<QWidget*>(m_ChkScreenAlert), static_cast<QWidget*>(m_ChkAutoGenerateArea),
          static_cast<QWidget*>(m_ChkSaveProdOkRecord), static_cast<QWidget*>(m_ChkPswProtectNoCheck),
          static_cast<QWidget*>(m_ChkPswProtectAddTemp), static_cast<QWidget*>(m_ChkPswProtectIgnorePoint),
          static_cast<QWidget*>(m_ChkSaveOriginal), static_cast<QWidget*>(m_ChkTemplateIsNg),
          static_cast<QWidget*>(m_ChkShowRoiRealtime), static_cast<QWidget*>(m_ChkShowMoldNo),
          static_cast<QWidget*>(m_BtnRecord), static_cast<QWidget*>(m_BtnExit),
          static_cast<QWidget*>(m_BtnModifyTime), static_cast<QWidget*>(m_BtnCalibration)})
        w->show();
    SlotShowVolumeCom(0);
    update();
}

// --- painting ---

void WizardParaWidget::PaintLabel(QPainter& p, int x, int y, int w, const QString& text, int points,
                                  const QColor& color)
{
    p.setPen(color);
    // A label wider than its room is drawn smaller rather than cut.
    QFont f = KitFont(QStringLiteral("wqy-microhei"), points);
    // Goes down one point at a time; at 8 points it stops, fitting or not. The 4 keeps a small
    // margin inside w.
    while (points > 8 && QFontMetrics(f).horizontalAdvance(text) > w - 4)
        f = KitFont(QStringLiteral("wqy-microhei"), --points);
    // The painter keeps this font after the call, so a caller that measures text has to set its
    // own font first.
    p.setFont(f);
    p.drawText(QRect(x, y, w, m_RowH), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void WizardParaWidget::PaintHeading(QPainter& p, int x, int y, const QString& text)
{
    PaintLabel(p, x, y, width() / 2 - 30, text, m_Large ? 30 : 18, Qt::white);
    if (gpPixmapLine)
        p.drawPixmap(QRect(x, y + m_RowH, width() / 2 - 30, 5), *gpPixmapLine);
}

void WizardParaWidget::PaintSystemPage(QPainter& p)
{
    // The place is taken from the box, one pitch above it, so the heading follows when the layout
    // moves the box.
    const int top = m_EditTrigDelay[0]->y() - m_Pitch + (m_Large ? 5 : 0);
    PaintHeading(p, 30, top, Lan(219));
    // Measured at full heading size, since PaintHeading may have left a smaller font. On a width
    // of 1024 with a heading 200 wide, the green text starts at 30 + 200 + 10 = 240 and has 512 -
    // 240 = 272 of room.
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 30 : 18));
    const int after = 30 + QFontMetrics(p.font()).horizontalAdvance(Lan(219)) + 10;
    PaintLabel(p, after, top, width() / 2 - after, Lan(220), m_Large ? 25 : 12, Qt::green);
    PaintHeading(p, 30, m_EditReCheck->y() - m_Pitch, Lan(222));
    // Same condition as in ShowSystemPage, otherwise a heading would stand over hidden boxes.
    if (!m_ChkDisplayDetail->isChecked())
        PaintHeading(p, 30, m_EditMinimumSize->y() - m_Pitch, Lan(333));
    PaintHeading(p, width() / 2 + 30, top, Lan(228));
}

void WizardParaWidget::PaintCameraHeading(QPainter& p)
{
    const int top = m_EditExposeTime->y() - m_Pitch;
    const QString heading = Lan(221).arg(m_CurCamera + 1);
    PaintHeading(p, 30, top, heading);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 30 : 18));
    const int after = 30 + QFontMetrics(p.font()).horizontalAdvance(heading) + 10;
    PaintLabel(p, after, top, width() / 2 - after, Lan(214), m_Large ? 25 : 12, Qt::green);
}

void WizardParaWidget::PaintNetworkPage(QPainter& p)
{
    // A green dot marks a card listed in m_UsbCardNames. Its place is fixed for each of the two
    // layouts, unlike the labels, which are placed from their controls.
    if (m_UsbCardNames.contains(m_ComboCard->currentText())) {
        p.setPen(QPen(Qt::green, 4));
        p.setBrush(Qt::green);
        p.drawEllipse(m_Large ? QRect(700, 75, 20, 20) : QRect(400, 40, 20, 20));
        p.setBrush(Qt::NoBrush);
    }
    const int points = m_Large ? 30 : 18;
    PaintLabel(p, 30, m_IpAddress->y() - m_Pitch, width() / 2, QStringLiteral("MAC:         %1").arg(m_CardMac), points,
               Qt::yellow);
    if (!m_CntNetShown)
        return;
    const int hostY = m_EditHostName->y();
    PaintLabel(p, 30, hostY, m_EditHostName->x() - 30, Lan(363), points, Qt::yellow);
    const int statusX = m_EditHostName->x() + m_EditHostName->width() + 10;
    // The room runs from the host name box to the right edge; PaintLabel draws a long test result
    // smaller to fit.
    PaintLabel(p, statusX, hostY, width() - statusX, m_NetStatusText, points, Qt::yellow);
    PaintLabel(p, 30, m_ComboVideoType->y(), m_ComboVideoType->x() - 30, Lan(416), points, Qt::yellow);
    PaintLabel(p, 30, m_ComboVideoFps->y(), m_ComboVideoFps->x() - 30, Lan(417), points, Qt::yellow);
}

void WizardParaWidget::PaintIOPage(QPainter& p)
{
    const int points = m_Large ? 28 : 14;
    // Unlike PaintLabel, this centres the text on the control's own height and keeps one font
    // size; the room ends at the control's left edge.
    auto label = [&](QWidget* row, const QString& text) {
        p.setPen(Qt::yellow);
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), points));
        p.drawText(QRect(30, row->y(), row->x() - 30, row->height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    label(m_ComboInput4Use, Lan(203));
    label(m_ComboOutput4Use, Lan(334));
    if (!m_ChkFactoryParam->isChecked())
        return;
    // Text entries for outputs 0 to 3, in a table because the numbers are not consecutive.
    static const int kEntry[4] = {273, 274, 275, 281};
    for (int k = 0; k < 4; ++k)
        label(m_ComboOutputInitState[k], Lan(kEntry[k]));
    // Must match the test in ShowIOPage, or labels would appear without their boxes. Box 4 is
    // labelled with the number 5.
    if (m_MultiBuilt && InForceMulti())
        for (int k = 4; k < 9; ++k)
            if (gpWParaBak->m_DetectNum > k - 1)
                label(m_ComboOutputInitState[k], Lan(496).arg(k + 1));
}

void WizardParaWidget::PaintAdvancedPage(QPainter& p)
{
    const int gy = m_EditGroupName->y();
    PaintHeading(p, 30, gy - m_Pitch, Lan(261));
    const int px = width() / 2 + 30;
    PaintHeading(p, px, gy - m_Pitch, Lan(225));
    const int points = m_Large ? 28 : 14;
    PaintLabel(p, px, gy, m_EditNewPassword->x() - px, Lan(226), points, Qt::yellow);
    const int cx = m_EditNewPassword->x() + m_EditNewPassword->width() + 5;
    PaintLabel(p, cx, gy, m_EditCheckPassword->x() - cx, Lan(227), points, Qt::yellow);
    // A second rule, under the password row; PaintHeading has already drawn the one above it.
    if (gpPixmapLine)
        p.drawPixmap(QRect(px, gy + m_RowH + 2, width() / 2 - 30, 5), *gpPixmapLine);
}
