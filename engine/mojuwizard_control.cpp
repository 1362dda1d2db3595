// Starting and stopping detection, resampling, the end of the result display,
// the output pulse timers and the one-second tick with the frame watchdog.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/kitglobals.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QTimer>

#include <cstring>

namespace {

// In pulse mode the clamp and ejector timers end a signal by clearing outputs; otherwise outputs
// are held levels and the same timers set the interlocks.
bool Pulse() { return gpWPara->m_OkNgPulse != 0; }

bool SideBarVisible()
{
    return gpWin && gpWin->m_DrawROIWidget && gpWin->m_DrawROIWidget->isVisible();
}

}  // namespace

void MoJuWizard::ResetRun()
{
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_CammerWidget[c];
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

// Clears the outputs, pending rechecks and old region results before the state becomes Detecting,
// so nothing of the previous run is carried into the new one.
void MoJuWizard::StartDetect()
{
    gpControlIO->IOResetAllOut();
    gpControlIO->IOFlashOut();
    m_PageState = PageState::Live;
    m_ReCheckPending = 0;
    for (int& r : m_ReCheckLeft)
        r = 0;
    ResetRun();
    m_DetectState = DetectState::Detecting;
    if (m_IndexButton)
        m_IndexButton->m_StartStopButton->setText(Lan(127));
}

void MoJuWizard::SetStopDetect()
{
    const int f = gpWPara->m_SystemFunction;
    if (f != SystemFunction::MultiDetect) {
        // Two-colour and turntable modes alternate between two masks: detection 2 gives k = 0 and
        // clears m_CamMask[0]. In the other modes handled here detection 2 clears m_CamMask[1],
        // which serves all detections but the first. Multi-detect is left out, as StopDetect
        // clears its masks itself.
        const int k = (f == SystemFunction::TwoColor || f == SystemFunction::Turntable) ? m_CurDetect % 2 : m_CurDetect;
        m_CamMask[k != 0 ? 1 : 0] = 0;
    }
    for (int d = 0; d < gDNum && d < 8; ++d) {
        // A delay timer left running would still fire after the stop, so it is stopped and its
        // remaining count dropped.
        if (m_DelayTimer[d]->isActive()) {
            m_DelayTimer[d]->stop();
            m_DelayLeft[d] = 0;
        }
    }
    m_DetectState = DetectState::Stopped;
}

void MoJuWizard::StopDetect()
{
    gpControlIO->IOResetAllOut();
    // Has to follow the reset of all outputs, so that the clamp interlock stays set while
    // detection is stopped.
    if (gpWPara->m_EnableStopMold == 1)
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
    gpControlIO->IOFlashOut();
    if (gpWPara->m_SystemFunction == SystemFunction::MultiDetect) {
        for (int& m : m_CamMask)
            m = 0;
        // Parks the index on the last detection, so that the next step wraps to the first: with
        // four detections, (3 + 1) % 4 = 0.
        m_CurDetect = m_SeqDetect = gDNum - 1;
    }
    SetStopDetect();
    if (m_IndexButton)
        m_IndexButton->m_StartStopButton->setText(Lan(136));
}

// Starting takes effect at once, while stopping needs the password and a confirmation.
void MoJuWizard::SlotStartStop()
{
    if (SettingsVisible() || SideBarVisible())
        return;
    if (m_DetectState == DetectState::Stopped) {
        StartDetect();
        InsertRecord(Lan(142));
        LEDOnOff(4, 1);
    } else {
        if (CheckPassword() == 0)
            return;
        gpChooseBox->setText(Lan(140));
        if (gpChooseBox->exec() != QDialog::Accepted)
            return;
        // Checked again because exec() runs its own event loop, during which the settings or the
        // side bar may have opened.
        if (SettingsVisible() || SideBarVisible())
            return;
        StopDetect();
        InsertRecord(Lan(141));
        LEDOnOff(4, 0);
    }
    update();
    NetStartStop();
}

// Puts the run into Resampling and marks the enabled detections of each evaluated view as pending.
// BackTrain later returns the state to Detecting and requests the training itself.
void MoJuWizard::SlotReTrain()
{
    if (SettingsVisible() || SideBarVisible() || SettingsDialogsVisible())
        return;
    if (CheckPassword() == 0)
        return;
    gpChooseBox->setText(Lan(137));
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    // The states may have changed while the box was open; an alarm stop also cancels here, since
    // the next step would overwrite it with Live.
    if (SettingsVisible() || SideBarVisible() || SettingsDialogsVisible() || m_PageState == PageState::AlarmStop)
        return;
    m_PageState = PageState::Live;
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = m_CammerWidget[c];
        v->m_CameraOk = true;
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
            for (int r = 0; r < kMaxRoi; ++r)
                v->m_RoiOk[d][r] = true;
    }
    if (m_DetectState == DetectState::Stopped) {
        StartDetect();
        LEDOnOff(4, 1);
    }
    // Must come after StartDetect, which sets the state to Detecting.
    m_DetectState = DetectState::Resampling;
    if (m_DrawROIWidget)
        m_DrawROIWidget->SlotTempDeleteAll();
    for (int c = 0; c < numCamera; ++c) {
        if (!IsEvaluated(c))
            continue;
        CammerWidget* v = m_CammerWidget[c];
        for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
            if (gpWPara->m_DetectEnable[d])
                v->m_ResamplePending[d] = true;
            // Ignore points are wiped and saved for disabled detections too; only the resampling
            // request depends on m_DetectEnable.
            std::memset(v->m_IgnorePoint[d], 0, static_cast<size_t>(gImageLen));
            v->SaveIgnorePoint(d);
        }
    }
    InsertRecord(Lan(139));
    SaveSN(0);
    update();
}

// Leaves Resampling: in level mode it sets the interlocks for normal running, then evaluates
// through CheckNG and requests training.
void MoJuWizard::BackTrain()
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
    CheckNG();
    // Only a request: TimerShow does the training when the result display ends.
    gisReTrain = true;
}

// Ends one result display. An alarm stop keeps the page and the current detection as they are, but
// pending training requests are still carried out.
void MoJuWizard::TimerShow()
{
    m_ShowTimer->stop();
    if (m_PageState != PageState::AlarmStop) {
        LEDOnOff(6, 1);
        LEDOnOff(7, 1);
        // Steps round the detections, 0, 1, 2, 0 with three of them; the test avoids a modulo by
        // zero when there are none.
        m_CurDetect = gDNum > 0 ? (m_CurDetect + 1) % gDNum : 0;
        if (m_PageState == PageState::ResultShown) {
            m_PageState = PageState::Live;
            update();
        }
    }
    if (gisReTrain) {
        gisReTrain = false;
        for (int c = 0; c < numCamera; ++c) {
            if (!IsEvaluated(c))
                continue;
            for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
                if (!gpWPara->m_DetectEnable[d])
                    continue;
                m_CammerWidget[c]->m_Recong->CreateShape(d);
                m_CammerWidget[c]->m_Recong->VarTrain(d);
            }
        }
    } else if (gisReShape) {
        // If both requests are set, only the full retrain runs now, and gisReShape stays set for
        // the next call.
        gisReShape = false;
        for (int c = 0; c < numCamera; ++c) {
            if (!IsEvaluated(c))
                continue;
            m_CammerWidget[c]->m_Recong->CreateShape(1);
            m_CammerWidget[c]->m_Recong->VarTrain(1);
        }
    }
}

// Ends the NG outputs in both output modes. The ejector interlock is left alone when
// m_NoThimbleCtrlInProd is set.
void MoJuWizard::OutTimerOutNG()
{
    m_OutNGTimer->stop();
    if (!gpWPara->m_NoThimbleCtrlInProd)
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
    for (int i = OutputIndex::RegionNg1; i <= OutputIndex::RegionNg4; ++i)
        gpControlIO->IOSetOut(i, 0);
    gpControlIO->IOFlashOut();
}

// At the end of a pulse this clears outputs 0 to 2. In level mode it sets the clamp interlock
// instead, but not once detection is stopped, so a late timer does not alter the outputs
// StopDetect left.
void MoJuWizard::OutTimerNotAllowClose()
{
    m_NotAllowCloseTimer->stop();
    if (Pulse()) {
        for (int i = 0; i < 3; ++i)
            gpControlIO->IOSetOut(i, 0);
        gpControlIO->IOFlashOut();
    } else if (m_DetectState != DetectState::Stopped) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
        gpControlIO->IOFlashOut();
    }
}

// Counterpart of OutTimerNotAllowClose for the ejector: a pulse end clears both interlocks, while
// level mode sets the ejector interlock if detection is running.
void MoJuWizard::OutTimerNotAllowThimble()
{
    m_NotAllowThimbleTimer->stop();
    if (Pulse()) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
        gpControlIO->IOFlashOut();
    } else if (m_DetectState != DetectState::Stopped) {
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
        gpControlIO->IOFlashOut();
    }
}

// Blinks the heartbeat lamp, derives each view's frame rate from its frame counter and watches for
// cameras that stopped delivering. While detection is stopped the lamp bit stays 1; otherwise it
// flips on each tick, so a full blink takes two.
void MoJuWizard::SlotFPS()
{
    if (m_DetectState == DetectState::Stopped) {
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
                // The sixth tick in a row without a new frame calls CameraCheck. The count then
                // restarts, so a camera that stays silent is checked again six ticks later, not on
                // each tick.
                if (++m_FrameStall[c] > 5) {
                    CameraCheck(c);
                    m_FrameStall[c] = 0;
                }
            } else {
                m_FrameStall[c] = 0;
            }
        }
        // Read once, so the saved count and the rate agree even if the counter moves on meanwhile:
        // 130 now and 100 at the last tick give 30, and the next tick counts from 130.
        const int n = m_FrameCount[c];
        m_LastFrameCount[c] = n;
        m_FPS[c] = n - p;
    }
}
