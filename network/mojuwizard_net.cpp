// The main window's steps that belong to the reporting service.
#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "network/othernetwidget.h"
#include "screens/cammerwidget.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"
#include "screens/windowparts.h"

#include <QDateTime>

#include <algorithm>

namespace {

void NetAnnounceShares(MoJuWizard&)
{
    if (gpNet && gpWPara && gpWPara->m_UseCntNet && gpNet->m_Started && gpNet->m_Connected)
        gpNet->CNT_SendMemoryInfo();
}

void RegisterNetShare(CammerWidget& v)
{
    if (!gpNet || !gpWPara || !gpWin)
        return;
    if (gpWPara->m_CntNetVideoType == CntNetVideoType::CameraImage && gpWin->m_CammerOpen[v.m_CamIndex]
        && gpWPara->m_UseCntNet && gpNet->m_Started) {
        // Filled by the view's preparer with each picture it makes.
        const size_t n = static_cast<size_t>(std::max(gImageLen, 0)) * 4;
        if (v.m_NetCanvas.size() != n) {
            v.WaitPrepared(1000);   // no picture is written into the old one
            v.m_NetCanvas.assign(n, 0);
        }
        gpNet->CNT_AddUseMemory(v.m_CamIndex, gImageW, gImageH, v.m_NetCanvas.data());
    }
}

// The cycle's reports. "On" is the switch with the service started, "connected"
// also the client there (CntNetOn, CntNetConnected).

void NetResult(MoJuWizard& w, bool ng)
{
    if (CntNetConnected())
        gpNet->CNT_SendStatistics_Once(g_listParamROI, ng, w.m_TrigSource);
}

void NetFinalNg(MoJuWizard& w, const bool camNg[8], int slot, int k)
{
    if (!CntNetConnected() || slot < 0 || slot >= kRoiDetects)
        return;
    if (gpWPara->m_CntNetNgVideo && gpWPara->m_CntNetVideoType != 0)
        gpNet->CNT_SendSaveNgVideo(1, 1);
    auto regions = [&](int c) {
        const CammerWidget* v = w.m_CammerWidget[c];
        return v && v->m_LiveSet ? std::min(v->m_LiveSet->m_RoiCount[slot], int(kMaxRoi)) : 0;
    };
    if (gpWPara->m_CntNetAlarmSms) {
        int n = 0;
        for (int c = 0; c < numCamera && c < 8; ++c)
            if (camNg[c])
                for (int r = 0; r < regions(c); ++r)
                    n += !w.m_CammerWidget[c]->m_RoiOk[slot][r];
        gpNet->CNT_SendTelInfo(k, n);
    }
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (camNg[c])
            for (int r = 0; r < regions(c); ++r)
                if (!w.m_CammerWidget[c]->m_RoiOk[slot][r])
                    gpNet->ChkandAddStaticticsItem(c, slot, r);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
}

void NetAlarmReleased(MoJuWizard& w)
{
    if (!CntNetOn())
        return;
    gpNet->CNT_AddNgTimes(static_cast<int>(QDateTime::currentMSecsSinceEpoch() - w.m_AlarmStartMs));
    if (CntNetConnected() && gpWPara->m_CntNetNgVideo && gpWPara->m_CntNetVideoType != 0)
        gpNet->CNT_SendSaveNgVideo(1, 0);
    gpNet->CNT_SendCancle();
}

void NetStatistics(MoJuWizard&)
{
    if (CntNetConnected())
        gpNet->CNT_SendStatistics(QStringLiteral("null"));
}

void NetStartStop(MoJuWizard&)
{
    if (!CntNetConnected())
        return;
    gpNet->CNT_SendManualStop();
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
}

// Step 20's service settings box.
void MakeOtherNetWidget(MoJuWizard& w)
{
    w.m_OtherNetWidget = new OtherNetWidget(&w);
}

const WindowParts::Net kParts{NetAnnounceShares, MakeOtherNetWidget, NetResult, NetFinalNg,
                              NetAlarmReleased, NetStatistics, NetStartStop, RegisterNetShare};

}  // namespace

// Every program links this file (see mm_window_net_parts in the top CMakeLists.txt),
// so the window has its reporting steps wherever it is made.
extern "C" const bool mm_window_net_parts = (WindowParts::InstallNet(&kParts), true);
