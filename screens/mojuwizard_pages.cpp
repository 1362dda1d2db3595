// The main window's access checks, the area page after resampling, the help
// page and the layout of the camera views.

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/kitglobals.h"
#include "kit/passwordbox.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"

#include <QTimer>

int MoJuWizard::CheckPassword()
{
    if (gpWPara->m_IsPswUsed == 0)
        return 2;
    if (m_LoginLevel != LoginLevel::None)
        return m_LoginLevel;
    gpPasswordBox->exec();
    return m_LoginLevel;
}

int MoJuWizard::CheckRoot()
{
    if (m_LoginLevel == LoginLevel::Advanced)
        return 1;
    gpPasswordBox->exec();
    return m_LoginLevel == LoginLevel::Advanced ? 1 : 0;
}

void MoJuWizard::CheckArea(bool)
{
    // A visible settings screen is hidden here once it exists.
    if (CheckPassword() == 0)
        return;
    m_PageState = PageState::AreaAdjust;
    if (m_IndexButton)
        m_IndexButton->hide();
    if (m_DrawROIWidget)
        m_DrawROIWidget->Reset(false);
    gFromTrain = 1;
}

void MoJuWizard::ChangeCammer()
{
    const int W = gShowW, H = gShowH, n = numCamera;
    if (n <= 0)
        return;
    if (n == 1) {
        m_CurCammer = 0;
        m_CammerWidget[0]->setGeometry(0, 0, W, H);
        m_CammerWidget[0]->show();
        return;
    }
    int cw = W, ch = H;
    if (m_CurCammer != n) {
        for (int i = 0; i < n; ++i) {
            m_CammerWidget[i]->setGeometry(0, 0, W, H);
            m_CammerWidget[i]->setVisible(i == m_CurCammer);
        }
    } else {
        int cols;
        if (n == 2) {
            cw = W / 2; ch = H; cols = 2;
        } else if (n <= 4) {
            cw = W / 2; ch = H / 2; cols = 2;
        } else if (n <= 6) {
            cw = W / 3 + 1; ch = H / 2; cols = 3;
        } else {
            cw = W / 4; ch = H / 2; cols = 4;
        }
        for (int k = 0; k < n; ++k) {
            m_CammerWidget[k]->setGeometry((k % cols) * cw, (k / cols) * ch, cw, ch);
            m_CammerWidget[k]->show();
        }
    }
    m_ScaleX = static_cast<float>(cw) / static_cast<float>(gImageW);
    m_ScaleY = static_cast<float>(ch) / static_cast<float>(gImageH);
    m_CellRatioX = static_cast<float>(cw) / static_cast<float>(W);
    m_CellRatioY = static_cast<float>(ch) / static_cast<float>(H);
}

void MoJuWizard::SlotReturn()
{
    if (SettingsVisible() || (m_DrawROIWidget && m_DrawROIWidget->isVisible()))
        return;
    if (numCamera == 1) {
        m_CurCammer = 0;
        return;
    }
    m_CurCammer = numCamera;
    ChangeCammer();
}

void MoJuWizard::SlotHelp()
{
    // Shows the help page once it exists.
}

void MoJuWizard::SlotDrawHint()
{
    m_DrawHintTimer->stop();
    gDrawHint = 0;
    update();
}
