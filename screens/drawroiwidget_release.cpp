// The alarm release actions of the side bar: "Re-detected" and "Don't Detect This".

#include "screens/drawroiwidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/combobox.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>

namespace {

// Release actions and the commit can run inside each other's boxes: the
// cycle's door re-detection waits while any of them is open.
struct ModalGuard {
    // The depth is a counter and not a flag because guards nest: SlotNoCheckCur holds one while it
    // calls SlotReCheck, which takes a second, so the end of the inner action must not clear the
    // outer one.
    explicit ModalGuard(MoJuWizard* w) : m_W(w) { ++m_W->m_ModalDepth; }
    // Runs on every early return as well, so no exit path leaves the depth raised.
    ~ModalGuard() { --m_W->m_ModalDepth; }
    MoJuWizard* m_W;
};

}  // namespace

void DrawROIWidget::SlotReCheck()
{
    // While a camera is lost its frame is stale: nothing is evaluated.
    if (gisLost)
        return;
    ModalGuard guard(m_Win);
    MoJuWizard* w = m_Win;
    // Both are read before the save and the reset, so the mask, the runs and the camera search
    // below keep to one detection and one starting camera.
    const int d = w->m_CurDetect;
    const int b = w->m_CurCammer;
    SlotSaveData();
    w->ResetRun();

    // k is the camera mask this detection uses, n the mask that goes with the clamp output.
    // Two-colour and turntable fold the detections onto two masks, so d = 3 gives k = 1.
    // Multi-detection keeps a mask per detection: with gDNum = 4 only detection 3 sets the clamp
    // output, and 1 and 2 set neither output.
    int k = d, n = 1;
    switch (gpWPara->m_SystemFunction) {
    case SystemFunction::TwoColor:
    case SystemFunction::Turntable:
        k = d & 1;
        break;
    case SystemFunction::MultiDetect:
        n = gDNum - 1;
        break;
    default:
        break;
    }
    w->m_CamMask[k] = 0;
    if (k == n)
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
    else if (k == 0 && !gpWPara->m_NoThimbleCtrlInProd && !gpWPara->m_ThimblePulseNoAlarm
             && !gpWPara->m_CutThimbleOnProdAlarm)
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
    gpControlIO->IOFlashOut();

    QList<int> cams;
    for (int c = 0; c < numCamera; ++c) {
        if (w->m_CammerWidget[c]->m_SkipDetect[d] || !gpWPara->m_DetectEnable[d])
            continue;
        // One bit per camera: with cameras 0 and 2 taking part the mask becomes 1 | 4 = 5.
        w->m_CamMask[k] |= 1 << c;
        if (w->m_FailImageState[c][d] == FailImageState::NgHeld)
            w->m_FailImageState[c][d] = FailImageState::Redetecting;
        cams << c;
    }
    // A second loop, so that the mask is complete before the first algorithm runs.
    for (int c : cams)
        w->RunAlgorithm(c, d);
    w->CheckNG();

    if (w->m_PageState != PageState::AlarmStop) {
        gSource = ImageSource::None;
        return;
    }
    if (b < numCamera && gSource == ImageSource::Live) {
        // The search starts at the camera shown before and wraps: from 1 with three cameras it
        // tries 1, 2, 0. If none has failed, the view stays where it was.
        int shown = b;
        for (int i = 0; i < numCamera; ++i) {
            const int c = (b + i) % numCamera;
            if (!w->m_CammerWidget[c]->m_CameraOk) {
                shown = c;
                break;
            }
        }
        w->m_CurCammer = shown;
        w->ChangeCammer();
        // Keeps the combo from reporting this index as a choice by the user.
        const QSignalBlocker block(m_CameraCombo);
        m_CameraCombo->setCurrentIndex(shown);
    }
}

void DrawROIWidget::SlotNoCheckCur()
{
    if (gisLost)
        return;
    ModalGuard guard(m_Win);
    MoJuWizard* w = m_Win;
    const int d = w->m_CurDetect;
    if (gpWPara->m_PswProtectNoCheck && w->CheckPassword() == 0)
        return;
    // The login box ran an event loop: the alarm may have ended meanwhile.
    if (w->m_PageState != PageState::AlarmStop)
        return;
    if (gpWPara->m_EnableDisarmBeforeOpen && !gisSafeDoorOpen) {
        gpWarnBox->setText(Lan(195));
        gpWarnBox->exec();
        return;
    }
    // The index one past the last camera stands for all of them. Only held images change state
    // here; no skip flag is set and SlotReCheck is not called.
    if (w->m_CurCammer == numCamera) {
        gpChooseBox->setText(Lan(102));
        if (gpChooseBox->exec() != QDialog::Accepted || w->m_PageState != PageState::AlarmStop)
            return;
        SlotSaveData();
        gSource = ImageSource::None;
        w->ResetRun();
        for (int c = 0; c < numCamera; ++c)
            if (w->m_FailImageState[c][d] == FailImageState::NgHeld)
                w->m_FailImageState[c][d] = FailImageState::ReleasedNoCheck;
        w->CheckNG();
        w->InsertRecord(Lan(103));
        return;
    }
    const int c = w->m_CurCammer;
    if (c < 0 || c >= numCamera)
        return;
    CammerWidget* v = w->m_CammerWidget[c];
    if (v->m_CameraOk) {
        gpWarnBox->setText(Lan(107));
        gpWarnBox->exec();
        return;
    }
    gpChooseBox->setText(Lan(105).arg(c + 1));
    if (gpChooseBox->exec() != QDialog::Accepted || w->m_PageState != PageState::AlarmStop)
        return;
    // Must be set before SlotReCheck, which leaves out flagged cameras: this one keeps its
    // released state while the others are evaluated again.
    v->m_SkipDetect[d] = true;
    if (w->m_FailImageState[c][d] == FailImageState::NgHeld)
        w->m_FailImageState[c][d] = FailImageState::ReleasedNoCheck;
    w->InsertRecord(Lan(106).arg(c + 1));
    SlotReCheck();
}
