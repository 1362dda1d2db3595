// Evaluation of one detection on one camera: position correction, the
// region algorithms, the outputs of an NG camera, the counters, the recent NG
// frames, raw test frames, and the templates taken during resampling; and of
// one detection on every camera, the cameras recognised side by side.

#include "engine/detectioncycle.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cammerdata.h"
#include "engine/cammerrecongnize.h"
#include "engine/engineglobals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>

#include <cstring>
#include <exception>

namespace {

// Workers for the views of one detection; the cycle's thread takes a view itself.
// Ends with the application, which waits for its idle threads.
QThreadPool& EvalPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        // Made on the cycle's thread; a child lives on its parent's thread.
        pool = new QThreadPool;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            pool->moveToThread(app->thread());
            pool->setParent(app);
        }
        pool->setMaxThreadCount(7);
        pool->setExpiryTimeout(-1);   // kept warm: a cycle never waits for a thread to start
    }
    return *pool;
}

// Position correction and the regions of one view; the evaluated frame is
// what the view shows.
void Recognise(CammerData* v, int slot)
{
    v->m_Recong->ShapeMatch();
    std::memcpy(v->m_ShowFrame, v->m_WorkFrame, static_cast<size_t>(gColorLen));
    v->m_Recong->Run(slot);
}

}  // namespace

void DetectionCycle::RunAlgorithm(int c, int d)
{
    int slot = 0, k = 0;
    if (!EvalBegin(c, d, slot, k))
        return;
    if (!m_NoPicture[c])
        Recognise(m_Views[c], slot);
    EvalEnd(c, slot, k);
}

void DetectionCycle::RunDetection(int d)
{
    // Resampling may end part way through the views and change what the
    // later ones do: in view order, one after the other.
    if (!m_ParallelEval || m_DetectState == DetectState::Resampling || numCamera < 2) {
        for (int c = 0; c < numCamera; ++c)
            RunAlgorithm(c, d);
        return;
    }
    // Nothing a view's recognition touches is read or written by the steps
    // around another view's, so the steps before run for every view first,
    // the recognitions side by side, and the steps after in view order; the
    // records and log lines of the recognition wait and follow in view order.
    int slot[8] = {}, kind[8] = {};
    bool run[8] = {};
    for (int c = 0; c < numCamera && c < 8; ++c)
        run[c] = EvalBegin(c, d, slot[c], kind[c]);
    std::exception_ptr failed[8];
    auto recognise = [&](int c) {
        try {
            Recognise(m_Views[c], slot[c]);
        } catch (...) {
            failed[c] = std::current_exception();
        }
    };
    QSemaphore done;
    int posted = 0, own = -1;
    bool recognised[8] = {};
    for (int c = 0; c < numCamera && c < 8; ++c) {
        recognised[c] = run[c] && !m_NoPicture[c];
        if (!recognised[c])
            continue;
        m_Views[c]->m_Recong->SetDeferred(true);
        if (own < 0) {
            own = c;   // on this thread, once the others are posted
            continue;
        }
        ++posted;
        EvalPool().start([&, c] {
            recognise(c);
            done.release();
        });
    }
    if (own >= 0)
        recognise(own);
    done.acquire(posted);
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (recognised[c])
            m_Views[c]->m_Recong->SetDeferred(false);
    for (int c = 0; c < numCamera && c < 8; ++c) {
        if (!run[c])
            continue;
        if (recognised[c])
            m_Views[c]->m_Recong->Flush();
        if (failed[c])
            std::rethrow_exception(failed[c]);
        EvalEnd(c, slot[c], kind[c]);
    }
}

bool DetectionCycle::EvalBegin(int c, int d, int& slot, int& k)
{
    const int f = gpWPara->m_SystemFunction;
    const bool twoSided = f == SystemFunction::TwoColor || f == SystemFunction::Turntable;
    const bool pulse = gpWPara->m_OkNgPulse != 0;
    slot = d;
    if (twoSided) {
        slot = d >= 2 ? d - 2 : d;
        if (m_MouldSide == 0)
            slot += 2;
    }
    k = twoSided ? slot % 2 : slot;
    m_CurDetect = slot;
    m_CamMask[k] &= ~(1 << c);
    m_NoPicture[c] = false;

    // A bare view, or a view whose camera never opened, only leaves the mask.
    if (!IsEvaluated(c))
        return false;
    CammerData* v = m_Views[c];
    const bool live = gSource == ImageSource::Live || gSource == ImageSource::None;

    if (m_SaveOriginal && m_SaveIndex < 200) {
        m_Host->SaveOriginalFrame(c, slot, m_SaveIndex);
        ++m_SaveIndex;
    }

    if (m_DetectState == DetectState::Resampling) {
        if (v->m_ResamplePending[slot]) {
            if (gpWPara->m_DetectEnable[slot])
                m_Host->SaveReTrainImage(c, slot);
            v->m_ResamplePending[slot] = false;
            v->m_CameraOk = true;
            bool more = false;
            for (int cc = 0; cc < numCamera && !more; ++cc)
                if (IsEvaluated(cc))
                    for (int dd = 0; dd < gDNum && dd < kRoiDetects; ++dd)
                        more = more || (gpWPara->m_DetectEnable[dd] && m_Views[cc]->m_ResamplePending[dd]);
            if (!more) {
                StartDetect();
                if (!pulse) {
                    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                    gpControlIO->IOFlashOut();
                }
                m_DetectState = DetectState::Resampling;
                m_Host->OfferAreaAdjust();
            }
        }
        if (live)
            m_Host->RepaintView(c);
        return false;
    }

    // A camera without a frame from after the start of the detection fails
    // on it: its old frame may show a mould that has changed since.
    const int i = twoSided ? slot % 2 : slot;
    if (gCameraID != CameraKind::None && i < 8 && v->m_WorkMs < m_FreshSince[i]) {
        m_NoPicture[c] = true;
        std::memcpy(v->m_CorrectedFrame, v->m_WorkFrame, static_cast<size_t>(gColorLen));
        std::memcpy(v->m_ShowFrame, v->m_WorkFrame, static_cast<size_t>(gColorLen));
        v->m_CameraOk = false;
        for (int r = 0; r < v->m_LiveSet->m_RoiCount[slot] && r < kMaxRoi; ++r)
            v->m_RoiOk[slot][r] = false;
        if (!(m_NoPictureTold[i] & (1 << c))) {
            m_NoPictureTold[i] |= 1 << c;
            Notice(Lan(540).arg(c + 1));
        }
    }
    return true;
}

void DetectionCycle::EvalEnd(int c, int slot, int k)
{
    const int f = gpWPara->m_SystemFunction;
    const bool pulse = gpWPara->m_OkNgPulse != 0;
    CammerData* v = m_Views[c];
    const bool live = gSource == ImageSource::Live || gSource == ImageSource::None;

    // Without its parameter file nothing the detection was to check is known: it never passes.
    if (m_Host->ParamUnread()) {
        v->m_CameraOk = false;
        m_Host->TellParamUnread();
    }
    if (!v->m_CameraOk) {
        if (!pulse) {
            if (f == SystemFunction::MultiDetect) {
                if (!(slot == 0 && gpWPara->m_ThimblePulseNoAlarm))
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            } else if (k == 0) {
                if (!gpWPara->m_NoThimbleCtrlInProd && !gpWPara->m_ThimblePulseNoAlarm) {
                    gpControlIO->IOSetOut(OutputIndex::EjectorInterlock, 1);
                    if (gpWPara->m_PreCutTime == 0)
                        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                }
                if (!gpWPara->m_ThimblePulseNoAlarm && m_ReCheckLeft[0] == 0)
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            } else {
                if (gpWPara->m_PreCutTime == 0 || m_ReCheckLeft[1] == 0)
                    gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 1);
                if (m_ReCheckLeft[1] == 0)
                    gpControlIO->IOSetOut(OutputIndex::Alarm, 1);
            }
        }
        if (m_CountFail[c] && m_ReCheckLeft[k] == 0) {
            gFailNum[c] += 1;
            m_CountFail[c] = false;
        }
        if (gpWPara->m_ThimblePulseNoAlarm && k == 0) {
            for (int r = 0; r < v->m_LiveSet->m_RoiCount[slot] && r < kMaxRoi; ++r) {
                const int ch = v->m_LiveSet->m_OutputPoint[r];
                if (!v->m_RoiOk[slot][r] && ch >= 0 && ch < 4)
                    m_NGOut[ch] = true;
            }
        }
        if (m_FailImageState[c][slot] == FailImageState::Armed && m_ReCheckLeft[k] == 0) {
            const int n = v->m_RecentNgCount[slot];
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
        m_Host->RepaintView(c);
}
