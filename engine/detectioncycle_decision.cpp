// The decision for a detection over every camera: pass releases its
// interlock (and ends an alarm), a fail is re-detected or raises the alarm;
// result images move through their states and are handed to the archiver.

#include "engine/detectioncycle.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/alsatools.h"
#include "engine/cammerdata.h"
#include "engine/engineglobals.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QTimer>

namespace {

// Turns the per-camera results of one detection into machine outputs, page state, alarm and image
// records. CheckNG gathers the cameras into one verdict, sets the outputs, then walks the image
// states and hands finished ones to the archiver under its mutex. A final fail goes to RaiseAlarm,
// which stops detection, and a later pass goes to LeaveAlarm, which starts it again. ReCheck
// evaluates the current detection once more and ends in CheckNG. The re-checks left, the page
// state and the current detection are shared by all of them.
bool TwoSided()
{
    const int f = gpWPara->m_SystemFunction;
    return f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
}

}  // namespace

void DetectionCycle::CheckNG()
{
    // During training nothing is decided: no output, page or image state changes.
    if (gFromTrain)
        return;
    const int f = gpWPara->m_SystemFunction;
    const bool pulse = gpWPara->m_OkNgPulse != 0;
    const bool multi = f == SystemFunction::MultiDetect;

    bool ng = false;
    bool camNg[8] = {};
    for (int c = 0; c < numCamera; ++c) {
        CammerData* v = m_Views[c];
        if (!v->m_CameraOk) {
            m_Host->BlinkView(c);
            camNg[c] = true;
            ng = true;
        }
    }
    const int slot = m_CurDetect;
    // slot picks the images, k the outputs and re-check counts. On a two-sided machine slots 1 and
    // 3 share k 1, so both sides drive the same interlock.
    const int k = TwoSided() ? slot % 2 : slot;
    const int left = m_ReCheckLeft[k];

    // An outside trigger is answered only when no re-check is left, and clearing the source keeps
    // the next decision from answering it again.
    if (left == 0 && m_TrigSource != 0) {
        m_Host->NetResult(ng);
        m_TrigSource = 0;
        g_listParamROI.clear();
    }

    // In this mode a fail of the first detection raises no alarm; it drives the region outputs
    // further down instead.
    const bool thimbleNoAlarm = k == 0 && gpWPara->m_ThimblePulseNoAlarm;
    if (!ng) {
        if (pulse) {
            gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
            gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
            gpControlIO->IOSetOut(OutputIndex::Alarm, 0);
            gpControlIO->IOFlashOut();
            // With 0 no timer starts and the outputs stay as set; a timer of 0 ms would end the
            // pulse at once.
            if (gpWPara->m_MoldPulse > 0)
                m_NotAllowCloseTimer->start(gpWPara->m_MoldPulse * 100);
        } else {
            if (multi) {
                // OutputNo counts from 1, IOSetOut from 0. The last detection uses entry 7
                // whatever gDNum is: with gDNum 4, detection 3 takes OutputNo[7] and detection 1
                // takes OutputNo[1].
                gpControlIO->IOSetOut(OutputNo[m_SeqDetect == gDNum - 1 ? 7 : m_SeqDetect] - 1, 0);
                if (m_ManualTrig) {
                    m_ManualTrig = false;
                } else {
                    const int t = gpWPara->m_DetectTrigIn[m_SeqDetect];
                    // Looks for the next detection that has a trigger input. If it shares this
                    // one's input, that input is remembered, otherwise -1. With inputs 2, -1, 2, a
                    // pass of detection 0 skips 1, finds 2 and stores 2.
                    int n = m_SeqDetect + 1;
                    while (n <= 7 && gpWPara->m_DetectTrigIn[n] == -1)
                        ++n;
                    m_NextTrigInput = n <= 7 && gpWPara->m_DetectTrigIn[n] == t ? t : -1;
                }
            } else if (k == 0) {
                if (!gpWPara->m_NoThimbleCtrlInProd && !gpWPara->m_ThimblePulseNoAlarm)
                    gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
            } else if (k == 1 && !gisReTrain) {
                gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
            }
            m_ReCheckPending = 0;
            gpControlIO->IOFlashOut();
            // A pass is what ends an alarm. It also puts the page back to Live, so the result
            // display below can follow in the same call.
            if (m_PageState == PageState::AlarmStop)
                LeaveAlarm(k);
        }
    } else {
        // Reports and sound wait for the last attempt; a fail with re-checks left stays quiet.
        if (left == 0) {
            m_Host->NetFinalNg(camNg, slot, k);
            if (gpWPara->m_EnableScreenAlert && m_ALSATools) {
                // Looped until the release stops it; once in pulse mode.
                m_ALSATools->m_StopRequested = false;
                m_ALSATools->m_Loop = !pulse;
                m_ALSATools->RunAudio(QStringLiteral("alarm.wav"));
            }
        }
        if (pulse) {
            gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
            gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
            gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            gpControlIO->IOFlashOut();
            if (gpWPara->m_MoldPulse > 0)
                m_NotAllowCloseTimer->start(gpWPara->m_MoldPulse * 100);
        } else if (thimbleNoAlarm || m_PageState == PageState::AlarmStop) {
            // No alarm.
        } else if (left > 0) {
            // Asks for another attempt instead of an alarm.
            if (!multi)
                m_ReCheckPending = 1;
            m_AlarmStartMs = QDateTime::currentMSecsSinceEpoch();
        } else {
            RaiseAlarm(camNg);
        }
    }

    m_ManualTrig = false;

    // A fail that raises an alarm or awaits a re-check shows no result page. The display gives way
    // to an alarm, an area adjustment or open settings.
    if (!ng || thimbleNoAlarm || pulse) {
        if (m_PageState != PageState::AlarmStop && m_PageState != PageState::AreaAdjust && !m_Host->SettingsVisible()) {
            m_PageState = PageState::ResultShown;
            // After two seconds TimerShow closes the display and moves on to the next detection.
            m_ShowTimer->start(2000);
            m_Host->RepaintWindow();
            const bool pulseFail = pulse && ng;
            // Only a fail in pulse mode swaps the two levels; a no-alarm fail outside pulse mode
            // lights them like a pass.
            LEDOnOff(6, pulseFail ? 0 : 1);
            LEDOnOff(7, pulseFail ? 1 : 0);
        }
    }

    // After a k 1 pass the ejector is blocked until a k 0 pass clears it. This has to come after
    // LeaveAlarm, whose StartDetect resets all outputs.
    if (k == 1 && !ng && gpWPara->m_DetectEnable[0] && gpWPara->m_MoldCutoff && !gpWPara->m_NoThimbleCtrlInProd
        && !gpWPara->m_ThimblePulseNoAlarm) {
        gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
        gpControlIO->IOFlashOut();
    }

    if (thimbleNoAlarm) {
        if (ng) {
            // EvalEnd marked these channels from the output point of each failed region.
            for (int i = 0; i < 4; ++i)
                if (m_NGOut[i])
                    gpControlIO->IOSetOut(OutputIndex::RegionNg1 + i, 1);
            if (!gpWPara->m_NoThimbleCtrlInProd)
                gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
            gpControlIO->IOFlashOut();
            // OutTimerOutNG clears the region outputs and the ejector after this time. With
            // m_ThimblePulse 0 it is not started.
            if (gpWPara->m_ThimblePulse > 0)
                m_OutNGTimer->start(gpWPara->m_ThimblePulse * 100);
        } else if (gpWPara->m_IsCutOnTimeThimble && gpWPara->m_ThimblePulse > 0) {
            m_NotAllowThimbleTimer->start(gpWPara->m_ThimblePulse * 100);
        }
    } else if (!ng) {
        // The release is limited in time: OutTimerNotAllowClose blocks the clamp again when it
        // runs out.
        if (gpWPara->m_IsCutOnTime && k == 1 && gpWPara->m_MoldPulse > 0)
            m_NotAllowCloseTimer->start(gpWPara->m_MoldPulse * 100);
        if (gpWPara->m_IsCutOnTimeThimble && k == 0 && gpWPara->m_ThimblePulse > 0)
            m_NotAllowThimbleTimer->start(gpWPara->m_ThimblePulse * 100);
    }

    for (int c = 0; c < numCamera; ++c) {
        if (!IsEvaluated(c))
            continue;
        CammerData* v = m_Views[c];
        // A reference, so each assignment below changes the stored state.
        int& st = m_FailImageState[c][slot];
        switch (st) {
        case FailImageState::Armed:
            if (v->m_CameraOk) {
                // Pass images for k 0 are kept only when m_SaveProdOkRecord asks for them.
                if (gPicNumOK > 0 && (k > 0 || gpWPara->m_SaveProdOkRecord)) {
                    st = FailImageState::OkPending;
                    m_Host->SaveFailImage(c, slot, 1);
                } else {
                    st = FailImageState::Idle;
                }
            } else if (gPicNumNG > 0) {
                // With re-checks left the state stays Armed, so the last attempt decides which
                // image is kept.
                if (left == 0) {
                    // An image is held while an alarm awaits its release. Without an alarm there
                    // is nothing to wait for and it can go to the archiver.
                    st = pulse || thimbleNoAlarm ? FailImageState::NgToSave : FailImageState::NgHeld;
                    m_Host->SaveFailImage(c, slot, 0);
                }
            } else {
                st = FailImageState::Idle;
            }
            break;
        case FailImageState::ReleasedNoCheck:
        case FailImageState::ReleasedAddTemplate:
            m_Host->UpdateFailImage(c, slot, 0);
            break;
        case FailImageState::Redetecting:
            if (v->m_CameraOk) {
                m_Host->UpdateFailImage(c, slot, 0);
                m_Host->SaveFailImage(c, slot, 1);
                m_Host->UpdateFailImage(c, slot, 1);
            } else {
                // Failed again: the image goes back to waiting for a release.
                st = FailImageState::NgHeld;
            }
            break;
        default:
            break;
        }
    }

    if (!ng || pulse) {
        for (int c = 0; c < numCamera; ++c) {
            // Covers every detection, not just the current one, so images left ready by an earlier
            // fail go out with the next pass. Held ones stay.
            for (int d = 0; d < gDNum && d < 8; ++d) {
                int& st = m_FailImageState[c][d];
                if (st != FailImageState::OkPending && st != FailImageState::NgToSave && st != FailImageState::BothToSave)
                    continue;
                QMutexLocker lock(pMutexSaveFail);
                // Index 1 flags the pass image and index 0 the fail image; BothToSave sets both.
                if (st != FailImageState::NgToSave)
                    gisSaveFail[c][d][1] = true;
                if (st != FailImageState::OkPending)
                    gisSaveFail[c][d][0] = true;
                st = FailImageState::Idle;
            }
        }
        // Counters are written once per round, at its last detection: gDNum - 1 in MultiDetect,
        // otherwise k 1.
        if (k == (multi ? gDNum - 1 : 1)) {
            m_Host->CountWrite();
            m_Host->NetStatistics();
        }
    }
    if (gpWPara->m_UseCntNet)
        g_listParamROI.clear();
}

void DetectionCycle::RaiseAlarm(bool ng[8])
{
    if (m_SafeDoorDetect && gpWPara->m_SystemFunction != SystemFunction::MultiDetect) {
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
        gpControlIO->IOFlashOut();
    }
    m_Host->WakeScreen();
    // Unlike StopDetect this keeps the outputs, so the interlocks and the alarm output stay on.
    SetStopDetect();
    m_PageState = PageState::AlarmStop;
    m_Host->ShowAlarmPage();
    m_ReCheckPending = 0;
    LEDOnOff(6, 0);
    LEDOnOff(7, 1);

    QString text;
    for (int c = 0; c < numCamera; ++c)
        if (ng[c])
            text += Lan(151).arg(c + 1);
    // Drops the final character of the joined camera texts; on an empty text chop does nothing.
    text.chop(1);
    m_Host->InsertRecord(text + Lan(152));
    m_AlarmStartMs = QDateTime::currentMSecsSinceEpoch();
}

void DetectionCycle::LeaveAlarm(int k)
{
    const int f = gpWPara->m_SystemFunction;
    // This detection raises no alarm of its own, so its pass does not end one either.
    if (k == 0 && gpWPara->m_ThimblePulseNoAlarm)
        return;
    if (!m_Host->LeaveAlarmPage())
        m_PageState = PageState::Live;
    auto product = [&](bool soft) {
        gpControlIO->IOSetOut(OutputIndex::Alarm, 0);
        if (f != SystemFunction::MultiDetect)
            gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 0);
        gpControlIO->IOFlashOut();
        m_PageState = PageState::Live;
        ResetRun();
        m_DetectState = DetectState::Detecting;
        // Outside semi-automatic mode the cycle goes on through a software trigger.
        if (soft && !gpWPara->m_SemiAuto) {
            m_SoftTrigInput = 1;
            m_SkipDelayDetect = 1;
        }
    };
    if (f == SystemFunction::MultiDetect)
        product(false);
    else if (k == 1)
        StartDetect();
    else
        product(f == SystemFunction::Standard || f == SystemFunction::AutoParts);
    m_Host->NetAlarmReleased();
    if (gpWPara->m_EnableScreenAlert && m_ALSATools) {
        if (m_ALSATools->isRunning())
            m_ALSATools->m_StopRequested = true;
        m_ALSATools->quit();
    }
}

void DetectionCycle::ReCheck()
{
    const int i = TwoSided() ? m_CurDetect % 2 : m_CurDetect;
    const int b = gpWPara->m_SystemFunction == SystemFunction::MultiDetect ? gDNum - 1 : 1;
    m_CamMask[i] = 0;
    // The last detection blocks the clamp while it is repeated, unless m_PreCutTime is set and
    // attempts remain.
    if (i == b && (gpWPara->m_PreCutTime == 0 || m_ReCheckLeft[i] == 0))
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
    gpControlIO->IOFlashOut();
    // Copied because EvalBegin writes m_CurDetect for each camera.
    const int d = m_CurDetect;
    if (gpWPara->m_DetectEnable[d]) {
        for (int c = 0; c < numCamera; ++c)
            m_CamMask[i] |= 1 << c;
        for (int c = 0; c < numCamera; ++c)
            RunAlgorithm(c, d);
    }
    // Reached for a disabled detection too, which is then decided on the results already stored.
    CheckNG();
}
