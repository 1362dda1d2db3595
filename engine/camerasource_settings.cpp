// Image settings of a slot's camera: the system's scales mapped onto the
// ranges the camera reports.

#include "engine/camerasource.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"

// Takes the setting in milliseconds. The uEye call uses it as it is, while the MindVision and MVS
// calls want microseconds, so 30 is sent as 30000. A camera kind outside the switch returns
// without the white balance at the end.
void CameraSource::SetExposeTime(const WizardPara* p)
{
    if (!IsOpen() || !p)
        return;
    const int s = m_Slot;
    const int v = p->m_ExposeTime[s];
    switch (gCameraID) {
    case CameraKind::UEye: {
        double ms = v;
        is_Exposure(m_UEyeCam, IS_EXPOSURE_CMD_SET_EXPOSURE, &ms, sizeof ms);
        break;
    }
    case CameraKind::MindVision:
        // With automatic exposure on, the stored time is not sent; otherwise the automatic goes
        // off first, so that it can't override the fixed time.
        if (p->m_AutoExposure) {
            CameraSetAeState(m_MindCam, 1);
        } else {
            CameraSetAeState(m_MindCam, 0);
            CameraSetExposureTime(m_MindCam, v * 1000.0);
        }
        CameraCommonCall(m_MindCam, p->m_AutoShading ? "set_awdr_enable(true)" : "set_awdr_enable(false)", nullptr, 0);
        break;
    case CameraKind::Mvs:
        MV_CC_SetEnumValue(m_MvsHandle, "ExposureMode", 0);
        MV_CC_SetEnumValue(m_MvsHandle, "ExposureAuto", 0);
        MV_CC_SetFloatValue(m_MvsHandle, "ExposureTime", static_cast<float>(v * 1000.0));
        break;
    default:
        return;
    }
    SetWB();
}

// The setting counts 64ths of the camera's gain range (0.015625 is 1/64): with a range of 16 to
// 80, setting 32 gives 48. The uEye takes the number unscaled, for the master and the three colour
// gains alike.
void CameraSource::SetAdjustPlus(const WizardPara* p)
{
    if (!IsOpen() || !p)
        return;
    const int v = p->m_AdjustPlus[m_Slot];
    switch (gCameraID) {
    case CameraKind::UEye:
        is_SetHardwareGain(m_UEyeCam, v, v, v, v);
        break;
    case CameraKind::MindVision: {
        int min = 0, max = 0;
        CameraGetAeAnalogGainRange(m_MindCam, &min, &max);
        CameraSetAnalogGain(m_MindCam, static_cast<int>((max - min) * 0.015625 * v + min));
        break;
    }
    case CameraKind::Mvs: {
        MvsFloatValue r{};
        MV_CC_GetGain(m_MvsHandle, &r);
        const float step = (r.max - r.min) * 0.015625f;
        MV_CC_SetEnumValue(m_MvsHandle, "GainAuto", 0);
        MV_CC_SetFloatValue(m_MvsHandle, "Gain", step * v + r.min);
        break;
    }
    default:
        return;
    }
    SetWB();
}

// Maps a scale of 100 steps onto the camera's range. The MindVision step is a whole number: a
// range of 0 to 200 gives step 2, so setting 50 sends 100.
void CameraSource::SetSharp(const WizardPara* p)
{
    if (!IsOpen() || !p)
        return;
    const int v = p->m_Sharp[m_Slot];
    if (gCameraID == CameraKind::MindVision) {
        const MindIntRange& r = m_MindCap.sharpness;
        const int step = (r.iMax - r.iMin) / 100;
        CameraSetSharpness(m_MindCam, v * step + r.iMin);
    } else if (gCameraID == CameraKind::Mvs) {
        MvsIntValue r{};
        MV_CC_GetSharpness(m_MvsHandle, &r);
        // A float step keeps its fraction: a range of 0 to 50 gives 0.5, so setting 30 sends 15.
        const float step = static_cast<float>(r.max - r.min) / 100.0f;
        MV_CC_SetIntValue(m_MvsHandle, "Sharpness", static_cast<std::int64_t>(v * step + r.min));
    }
}

// The scale has 200 steps here: a range of 0 to 400 gives step 2, so setting 100 sends 200.
void CameraSource::SetContrast(const WizardPara* p)
{
    if (!IsOpen() || !p || gCameraID != CameraKind::MindVision)
        return;
    const MindIntRange& r = m_MindCap.contrast;
    const int step = (r.iMax - r.iMin) / 200;
    CameraSetContrast(m_MindCam, p->m_Contrast[m_Slot] * step + r.iMin);
}

// The scale has 250 steps. MindVision again uses a whole step; MVS works in floats, so a range of
// 0 to 4 turns setting 125 into about 2.
void CameraSource::SetGamma(const WizardPara* p)
{
    if (!IsOpen() || !p)
        return;
    const int v = p->m_Gamma[m_Slot];
    if (gCameraID == CameraKind::MindVision) {
        const MindIntRange& r = m_MindCap.gamma;
        const int step = (r.iMax - r.iMin) / 250;
        CameraSetGamma(m_MindCam, v * step + r.iMin);
    } else if (gCameraID == CameraKind::Mvs) {
        MvsFloatValue r{};
        MV_CC_GetGamma(m_MvsHandle, &r);
        MV_CC_SetFloatValue(m_MvsHandle, "Gamma", (r.max - r.min) / 250 * v + r.min);
    }
}

// Balances once per call, so the exposure and gain setters call it last, when the image already
// has its new brightness. Monochrome mode and uEye cameras are left alone.
void CameraSource::SetWB()
{
    if (!IsOpen() || !gisColor)
        return;
    if (gCameraID == CameraKind::MindVision)
        CameraSetOnceWB(m_MindCam);
    else if (gCameraID == CameraKind::Mvs)
        MV_CC_SetBalanceWhiteAuto(m_MvsHandle, 2);
}

// Works from gpWPara rather than a passed record, and leaves a uEye camera as it is.
void CameraSource::ChangeTrig()
{
    if (!IsOpen() || !gpWPara)
        return;
    const bool external = gpWPara->m_UseExternalTrigger != 0;
    if (gCameraID == CameraKind::MindVision) {
        CameraSetTriggerMode(m_MindCam, external ? 2 : 0);
    } else if (gCameraID == CameraKind::Mvs) {
        MV_CC_SetEnumValue(m_MvsHandle, "TriggerMode", external ? 1 : 0);
        if (external)
            MV_CC_SetEnumValue(m_MvsHandle, "TriggerSource", 0);
    }
}

// Loads the camera's factory values, then runs the setters' scaling backwards and stores the
// results for this slot in gpWParaBak; gpWPara is not written here. Nothing happens for a uEye
// camera.
void CameraSource::RestoreDefaultSettings()
{
    if (!IsOpen() || !gpWParaBak)
        return;
    const int s = m_Slot;
    WizardPara& bak = *gpWParaBak;
    // A range without width (or narrower than its scale) cannot be scaled
    // back: that setting is kept as it is.
    auto backInt = [](int x, int min, int divisor, int32_t& setting) {
        // The divisor is the setter's own whole step: for a range of 0 to 200 it is 2, which turns
        // 100 back into 50. A zero step would be an integer division by zero.
        if (divisor != 0)
            setting = (x - min) / divisor;
    };
    if (gCameraID == CameraKind::MindVision) {
        CameraLoadParameter(m_MindCam, kMindFactoryGroup);
        // Has to follow the load, which can replace the format set at opening.
        MindFormat(true);
        // Exposure is a fixed 30 ms here, not read from the camera.
        bak.m_ExposeTime[s] = 30;
        int g = 0, min = 0, max = 0;
        CameraGetAnalogGain(m_MindCam, &g);
        CameraGetAeAnalogGainRange(m_MindCam, &min, &max);
        // Inverse of SetAdjustPlus: with a range of 16 to 80, gain 48 gives 32.
        if (max != min)
            bak.m_AdjustPlus[s] = static_cast<int>((g - min) / ((max - min) * 0.015625));
        int x = 0;
        CameraGetSharpness(m_MindCam, &x);
        backInt(x, m_MindCap.sharpness.iMin, (m_MindCap.sharpness.iMax - m_MindCap.sharpness.iMin) / 100, bak.m_Sharp[s]);
        CameraGetContrast(m_MindCam, &x);
        backInt(x, m_MindCap.contrast.iMin, (m_MindCap.contrast.iMax - m_MindCap.contrast.iMin) / 200, bak.m_Contrast[s]);
        CameraGetGamma(m_MindCam, &x);
        backInt(x, m_MindCap.gamma.iMin, (m_MindCap.gamma.iMax - m_MindCap.gamma.iMin) / 250, bak.m_Gamma[s]);
    } else if (gCameraID == CameraKind::Mvs) {
        // The pixel format can't be changed while the camera is grabbing, so the capture stops
        // first. The format is written after the user set is loaded, because loading would
        // overwrite it.
        Stop();
        MV_CC_SetEnumValue(m_MvsHandle, "UserSetSelector", 0);
        MV_CC_SetCommandValue(m_MvsHandle, "UserSetLoad");
        MV_CC_SetEnumValue(m_MvsHandle, "PixelFormat",
                           gSensorColor && gisColor ? PixelType_Gvsp_BayerRG8 : PixelType_Gvsp_Mono8);
        Start();
        MvsFloatValue e{}, g{}, gm{};
        MvsIntValue sh{};
        MV_CC_GetExposureTime(m_MvsHandle, &e);
        MV_CC_GetGain(m_MvsHandle, &g);
        MV_CC_GetSharpness(m_MvsHandle, &sh);
        MV_CC_GetGamma(m_MvsHandle, &gm);
        // Microseconds back to whole milliseconds: 30500 becomes 30.
        bak.m_ExposeTime[s] = static_cast<int>(e.cur / 1000);
        if (g.max != g.min)
            bak.m_AdjustPlus[s] = static_cast<int>((g.cur - g.min) / ((g.max - g.min) * 0.015625));
        if (sh.max != sh.min)
            bak.m_Sharp[s] = static_cast<int>((sh.cur - sh.min) / ((sh.max - sh.min) / 100.0));
        if (gm.max != gm.min)
            bak.m_Gamma[s] = static_cast<int>((gm.cur - gm.min) / ((gm.max - gm.min) / 250));
    }
}

// The capture is stopped around the change and started again whether or not it was running before.
// An MVS camera is only restarted.
void CameraSource::SetSpeed()
{
    if (!IsOpen() || !gpWPara)
        return;
    Stop();
    if (gCameraID == CameraKind::UEye) {
        unsigned clock = static_cast<unsigned>(gpWPara->m_CaptureSpeed);
        is_PixelClock(m_UEyeCam, IS_PIXELCLOCK_CMD_SET, &clock, sizeof clock);
    } else if (gCameraID == CameraKind::MindVision) {
        // Colour mode uses the next higher speed index: a setting of 1 sends 2 in colour and 1 in
        // monochrome.
        CameraSetFrameSpeed(m_MindCam, gpWPara->m_CaptureSpeed + (gisColor ? 1 : 0));
    }
    Start();
}
