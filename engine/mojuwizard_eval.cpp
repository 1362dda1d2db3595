// Evaluation of one detection on one camera: position correction, the
// region algorithms, the outputs of an NG camera, the counters, the recent NG
// frames, raw test frames, and the templates taken during resampling.

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QString>

#include <cstring>

// Evaluates detection d on camera c. When both sides share the detections, d is folded to 0 or 1
// and moved up by 2 while m_MouldSide is 0: d = 3 gives slot 3 with side 0, but slot 1 otherwise.
// The slot selects regions, frames and templates, while k (slot % 2 there, otherwise the slot
// itself) selects the camera mask and the recheck counter, which both sides share.
void MoJuWizard::RunAlgorithm(int c, int d)
{
    const int f = gpWPara->m_SystemFunction;
    const bool twoSided = f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
    const bool pulse = gpWPara->m_OkNgPulse != 0;
    int slot = d;
    if (twoSided) {
        slot = d >= 2 ? d - 2 : d;
        if (m_MouldSide == 0)
            slot += 2;
    }
    const int k = twoSided ? slot % 2 : slot;
    m_CurDetect = slot;
    // Cleared ahead of every return, so a camera that is not evaluated cannot keep its bit set in
    // the mask.
    m_CamMask[k] &= ~(1 << c);

    // A bare view, or a view whose camera never opened, only leaves the mask.
    if (!IsEvaluated(c))
        return;
    CammerWidget* v = m_CammerWidget[c];
    const bool live = gSource == ImageSource::Live || gSource == ImageSource::None;

    // The index runs on across cameras and slots, so the limit of 200 holds for all saved frames
    // together, not for each camera.
    if (m_SaveOriginal && m_SaveIndex < 200) {
        SaveFrameImage(QStringLiteral("./originalimage//cammer%1%2//template%3.bmp").arg(c + 1).arg(slot + 1).arg(m_SaveIndex),
                       v->m_WorkFrame, gisColor != 0);
        ++m_SaveIndex;
    }

    // Resampling takes templates instead of judging: this branch returns before the algorithms,
    // the NG outputs and the counters.
    if (m_DetectState == DetectState::Resampling) {
        if (v->m_ResamplePending[slot]) {
            if (gpWPara->m_DetectEnable[slot])
                v->SaveReTrainImage(slot);
            // Cleared for a disabled detection too. The search below likewise skips disabled
            // detections and cameras that are not evaluated, so neither holds up the end of
            // resampling.
            v->m_ResamplePending[slot] = false;
            v->m_CameraOk = true;
            bool more = false;
            for (int cc = 0; cc < numCamera && !more; ++cc)
                if (IsEvaluated(cc))
                    for (int dd = 0; dd < gDNum && dd < kRoiDetects; ++dd)
                        more = more || (gpWPara->m_DetectEnable[dd] && m_CammerWidget[cc]->m_ResamplePending[dd]);
            if (!more) {
                StartDetect();
                if (!pulse) {
                    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                    gpControlIO->IOFlashOut();
                }
                // Set after StartDetect, so CheckArea runs in the resampling state whatever state
                // StartDetect leaves.
                m_DetectState = DetectState::Resampling;
                CheckArea(false);
                if (m_PageState != PageState::AreaAdjust) {
                    // The login was refused: back to detecting with the new
                    // templates trained at the end of the next result display,
                    // as leaving the area page would. The caller decides.
                    if (!pulse) {
                        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
                        gpControlIO->IOFlashOut();
                    }
                    m_DetectState = DetectState::Detecting;
                    gisReTrain = true;
                }
            }
        }
        if (live)
            v->update();
        return;
    }

    v->m_Recong->ShapeMatch();
    // Copied between the two steps: the shown frame has whatever the position correction did to
    // the work frame, but nothing that Run does to it.
    std::memcpy(v->m_ShowFrame, v->m_WorkFrame, static_cast<size_t>(gColorLen));
    v->m_Recong->Run(slot);

    if (!v->m_CameraOk) {
        if (!pulse) {
            if (f == SystemFunction::MultiDetect) {
                if (!(slot == 0 && gpWPara->m_ThimblePulseNoAlarm))
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            } else if (k == 0) {
                // A failure at k 0 sets the ejector interlock at once, even with rechecks left;
                // the alarm waits until they are used up.
                if (!gpWPara->m_NoThimbleCtrlInProd && !gpWPara->m_ThimblePulseNoAlarm) {
                    gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
                    if (gpWPara->m_PreCutTime == 0)
                        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                }
                if (!gpWPara->m_ThimblePulseNoAlarm && m_ReCheckLeft[0] == 0)
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            } else {
                // With a pre-cut time set, the clamp interlock waits for the last recheck; without
                // one it is set on the first failure.
                if (gpWPara->m_PreCutTime == 0 || m_ReCheckLeft[1] == 0)
                    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                if (m_ReCheckLeft[1] == 0)
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            }
        }
        // The flag stays set while rechecks remain, so a recheck that passes leaves the fail count
        // alone. Clearing it here keeps a second failing slot from counting again until the flag
        // is next set.
        if (m_CountFail[c] && m_ReCheckLeft[k] == 0) {
            gFailNum[c] += 1;
            m_CountFail[c] = false;
        }
        // Failed regions mark their own output channel, 0 to 3; a region with a channel outside
        // that range is ignored. Flags are only set here, so results of several cameras add up.
        if (gpWPara->m_ThimblePulseNoAlarm && k == 0) {
            for (int r = 0; r < v->m_LiveSet->m_RoiCount[slot] && r < kMaxRoi; ++r) {
                const int ch = v->m_LiveSet->m_OutputPoint[r];
                if (!v->m_RoiOk[slot][r] && ch >= 0 && ch < 4)
                    m_NGOut[ch] = true;
            }
        }
        if (m_FailImageState[c][slot] == FailImageState::Armed && m_ReCheckLeft[k] == 0) {
            const int n = v->m_RecentNgCount[slot];
            // A ring of three frames: the count keeps growing and n % 3 picks the place, so the
            // fourth NG (n = 3) overwrites place 0. The newest frame is at (count - 1) % 3.
            std::memcpy(v->m_RecentNg[slot][n % 3], v->m_CorrectedFrame, static_cast<size_t>(gColorLen));
            v->m_RecentNgCount[slot] += 1;
        }
    }
    if (m_CountAll[c]) {
        gAllNum[c] += 1;
        m_CountAll[c] = false;
    }
    gpControlIO->IOFlashOut();
    if (live)
        v->update();
}
