// The main window's start-up steps that belong to the reporting service.
#include "core/cammersingleton.h"
#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "screens/cammerwidget.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

#include <QDateTime>

#include <algorithm>

void MoJuWizard::NetAnnounceShares()
{
    if (gpNet && gpWPara && gpWPara->m_UseCntNet && gpNet->m_Started && gpNet->m_Connected)
        gpNet->CNT_SendMemoryInfo();
}

void CammerWidget::RegisterNetShare()
{
    if (!gpNet || !gpWPara || !gpWin)
        return;
    if (gpWPara->m_CntNetVideoType == CntNetVideoType::CameraImage && gpWin->m_CammerOpen[m_CamIndex]
        && gpWPara->m_UseCntNet && gpNet->m_Started) {
        // Filled by the view's preparer with each picture it makes.
        const size_t n = static_cast<size_t>(std::max(gImageLen, 0)) * 4;
        if (m_NetCanvas.size() != n) {
            WaitPrepared(1000);   // no picture is written into the old one
            m_NetCanvas.assign(n, 0);
        }
        gpNet->CNT_AddUseMemory(m_CamIndex, gImageW, gImageH, m_NetCanvas.data());
    }
}

// The cycle's reports. "On" is the switch with the service started, "connected"
// also the client there (CntNetOn, CntNetConnected).

void MoJuWizard::NetResult(bool ng)
{
    if (CntNetConnected())
        gpNet->CNT_SendStatistics_Once(g_listParamROI, ng, m_TrigSource);
}

void MoJuWizard::NetFinalNg(const bool camNg[8], int slot, int k)
{
    if (!CntNetConnected() || slot < 0 || slot >= kRoiDetects)
        return;
    if (gpWPara->m_CntNetNgVideo && gpWPara->m_CntNetVideoType != 0)
        gpNet->CNT_SendSaveNgVideo(1, 1);
    auto regions = [&](int c) {
        const CammerWidget* v = m_CammerWidget[c];
        return v && v->m_LiveSet ? std::min(v->m_LiveSet->m_RoiCount[slot], int(kMaxRoi)) : 0;
    };
    if (gpWPara->m_CntNetAlarmSms) {
        int n = 0;
        for (int c = 0; c < numCamera && c < 8; ++c)
            if (camNg[c])
                for (int r = 0; r < regions(c); ++r)
                    n += !m_CammerWidget[c]->m_RoiOk[slot][r];
        gpNet->CNT_SendTelInfo(k, n);
    }
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (camNg[c])
            for (int r = 0; r < regions(c); ++r)
                if (!m_CammerWidget[c]->m_RoiOk[slot][r])
                    gpNet->ChkandAddStaticticsItem(c, slot, r);
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
}

void MoJuWizard::NetAlarmReleased()
{
    if (!CntNetOn())
        return;
    gpNet->CNT_AddNgTimes(static_cast<int>(QDateTime::currentMSecsSinceEpoch() - m_AlarmStartMs));
    if (CntNetConnected() && gpWPara->m_CntNetNgVideo && gpWPara->m_CntNetVideoType != 0)
        gpNet->CNT_SendSaveNgVideo(1, 0);
    gpNet->CNT_SendCancle();
}

void MoJuWizard::NetStatistics()
{
    if (CntNetConnected())
        gpNet->CNT_SendStatistics(QStringLiteral("null"));
}

void MoJuWizard::NetStartStop()
{
    if (!CntNetConnected())
        return;
    gpNet->CNT_SendManualStop();
    gpNet->CNT_SendStatistics(QStringLiteral("null"));
}
