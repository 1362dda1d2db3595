// Camera page live settings: each value goes into the working copy and at
// once into the camera of the slot being edited.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/editbox.h"
#include "kit/kitglobals.h"
#include "platform/camera/mindvision.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QTimer>

#include <cmath>

namespace {

// Returns null when there is no main window, when the index is outside 0 to 7, or when the slot
// itself holds null, so callers need to test only the one pointer.
CammerWidget* View(int c)
{
    return gpWin && c >= 0 && c < 8 ? gpWin->m_CammerWidget[c] : nullptr;
}

}  // namespace

void WizardParaWidget::SetExposeTime(int v)
{
    // The value is stored before the view is called because the view's setter takes no argument
    // and cannot receive it any other way. The array is indexed before View checks the range, so
    // m_CurCamera must already be 0 to 7. The four setters that follow keep the same order and
    // rule.
    gpWParaBak->m_ExposeTime[m_CurCamera] = v;
    if (CammerWidget* w = View(m_CurCamera))
        w->SetExposeTime();
}

void WizardParaWidget::SetAdjust(int v)
{
    gpWParaBak->m_AdjustPlus[m_CurCamera] = v;
    if (CammerWidget* w = View(m_CurCamera))
        w->SetAdjustPlus();
}

void WizardParaWidget::SetSharp(int v)
{
    gpWParaBak->m_Sharp[m_CurCamera] = v;
    if (CammerWidget* w = View(m_CurCamera))
        w->SetSharp();
}

void WizardParaWidget::SetContrast(int v)
{
    gpWParaBak->m_Contrast[m_CurCamera] = v;
    if (CammerWidget* w = View(m_CurCamera))
        w->SetContrast();
}

void WizardParaWidget::SetGamma(int v)
{
    gpWParaBak->m_Gamma[m_CurCamera] = v;
    if (CammerWidget* w = View(m_CurCamera))
        w->SetGamma();
}

void WizardParaWidget::SetAutoWDR(int state)
{
    // This is one setting for all slots, not an entry per camera, so the exposure is applied again
    // on each existing view and not just on the current one.
    gpWParaBak->m_AutoShading = state;
    for (int c = 0; c < 8; ++c)
        if (CammerWidget* w = View(c))
            w->SetExposeTime();
}

void WizardParaWidget::SlotChangeCamera()
{
    if (numCamera <= 1)
        return;
    // An exposure still running belongs to the camera it started on.
    EndAutoExpose();
    // A bare view can lie below the count: step over slots without an open camera.
    int next = m_CurCamera;
    // Takes at most numCamera steps, wrapping to 0 after the last slot. With four cameras, slot 2
    // current and slot 3 closed, it tries 3, then 0, and stops there if 0 is open. If none is
    // open, the full circle ends on the starting slot and the camera stays the same.
    for (int i = 0; i < numCamera; ++i) {
        next = next + 1 >= numCamera ? 0 : next + 1;
        CammerWidget* w = View(next);
        if (w && w->CameraIsOpen())
            break;
    }
    m_CurCamera = next;
    // The main window gets the index before ChangeCammer, which takes no argument. The boxes are
    // loaded last, once m_CurCamera names the new slot.
    m_Win->m_CurCammer = m_CurCamera;
    m_Win->ChangeCammer();
    LoadCameraBoxes();
    update();
}

void WizardParaWidget::SlotRestoreDefaultSettings()
{
    gpChooseBox->setText(Lan(527));
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    if (CammerWidget* w = View(m_CurCamera))
        w->RestoreDefaultSettings();
    LoadCameraBoxes();
    // The capture speed is a single value and not a per-camera entry, so its box is refreshed
    // separately from the camera boxes.
    m_EditCaptureSpeed->setValue(gpWParaBak->m_CaptureSpeed);
}

void WizardParaWidget::SlotAutoExposeTime()
{
    // A second press on another camera first ends the one running.
    if (m_AutoExposeCamera >= 0 && m_AutoExposeCamera != m_CurCamera)
        EndAutoExpose();
    // Starting a running timer restarts it, so a second press on the same camera gives it a fresh
    // two seconds.
    m_AutoExposeTimer->start(2000);
    // Set before the checks below, so a run counts as pending even when the camera is of another
    // kind or closed. EndAutoExpose clears it in those cases too.
    m_AutoExposeCamera = m_CurCamera;
    if (gCameraID != CameraKind::MindVision)
        return;
    CammerWidget* w = View(m_CurCamera);
    if (!w || !w->CameraIsOpen())
        return;
    const CameraHandle h = w->m_MindCam;
    CameraSetAeState(h, 1);
    CameraSetAeTarget(h, 120);
    // The range is in microseconds, so automatic exposure may go up to 100 ms.
    CameraSetAeExposureRange(h, 0.0, 100000.0);
    CameraSetAntiFlick(h, 1);
}

void WizardParaWidget::SlotAutoExposeTimeTimeout()
{
    EndAutoExpose();
}

// Ends a pending run and takes over the exposure and gain the camera settled on. It is reached
// from the timeout, from a camera change and from a press on another camera; with no run pending
// it does nothing.
void WizardParaWidget::EndAutoExpose()
{
    const int c = m_AutoExposeCamera;
    if (c < 0)
        return;
    m_AutoExposeTimer->stop();
    // Cleared before the early returns, so a camera closed in the meantime cannot leave a run
    // pending. The local copy c still names the slot for the rest.
    m_AutoExposeCamera = -1;
    if (gCameraID != CameraKind::MindVision)
        return;
    CammerWidget* w = View(c);
    if (!w || !w->CameraIsOpen())
        return;
    const CameraHandle h = w->m_MindCam;
    // Automatic mode goes off before the values are read, so they no longer move while being
    // fetched.
    CameraSetAeState(h, 0);
    double us = 0.0;
    int gain = 0, g = 0, G = 0;
    CameraGetExposureTime(h, &us);
    CameraGetAnalogGain(h, &gain);
    CameraGetAeAnalogGainRange(h, &g, &G);
    // Microseconds become whole milliseconds, with the fraction cut off: 12700 gives 12.
    gpWParaBak->m_ExposeTime[c] = static_cast<int>(us / 1000.0);
    // An empty gain range cannot be scaled onto 0..64: the gain is kept then.
    const double scaled = G != g ? (gain - g) / ((G - g) / 64.0) : NAN;
    // With a gain of 40 in a range of 8 to 136, one step is 128 / 64 = 2, so the stored value is
    // (40 - 8) / 2 = 16. NAN fails this test and leaves the old value.
    if (std::isfinite(scaled))
        gpWParaBak->m_AdjustPlus[c] = static_cast<int>(scaled);
    // The edit boxes show the current camera, so they may take the values only if that is still
    // the camera that was exposed.
    if (c == m_CurCamera) {
        m_EditExposeTime->setValue(gpWParaBak->m_ExposeTime[c]);
        m_EditAdjustPlus->setValue(gpWParaBak->m_AdjustPlus[c]);
    } else {
        // Switched away meanwhile: the values go back into their own camera.
        w->SetExposeTime();
        w->SetAdjustPlus();
    }
    update();
}

void WizardParaWidget::SlotChangeShowMode()
{
    // The flag flips first, so the branches below act on the new mode.
    m_SimpleDisplay = !m_SimpleDisplay;
    const QList<QWidget*> factory = CameraFactoryControls();
    if (m_SimpleDisplay) {
        m_BtnSimpleDisplay->setText(Lan(299));
        ShowPageBar(false);
        m_BtnCameraOrder->hide();
        for (QWidget* w : factory)
            w->hide();
        m_Win->m_CurCammer = m_CurCamera;
        m_Win->ChangeCammer();
    } else {
        m_BtnSimpleDisplay->setText(Lan(300));
        ShowPageBar(true);
        m_BtnCameraOrder->show();
        // Leaving the simple display brings the factory controls back only if their check box is
        // ticked.
        const bool shown = m_ChkFactoryParam->isChecked();
        for (QWidget* w : factory)
            w->setVisible(shown);
    }
    update();
    m_Win->update();
}
