// The main window's start-up steps that belong to the reporting service.
#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "screens/cammerwidget.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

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
        && gpWPara->m_UseCntNet && gpNet->m_Started)
        gpNet->CNT_AddUseMemory(m_CamIndex, gImageW, gImageH, m_ShowRgb);
}
