// The main window's side of the settings screen: building it, whether it is
// shown, and the last steps of opening it.

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"
#include "screens/windowparts.h"
#include "settings/wizardparawidget.h"

namespace {

void MakeSystemPara(MoJuWizard& w)
{
    w.m_WizardParaWidget = new WizardParaWidget(&w);
}

void HideSystemPara(MoJuWizard& w)
{
    if (!w.m_WizardParaWidget)
        return;
    // Closed, not left for a service page: that page's return does not reopen it.
    w.m_WizardParaWidget->m_OnPage = false;
    w.m_WizardParaWidget->hide();
}

bool SettingsVisible(const MoJuWizard& w)
{
    return w.m_WizardParaWidget && w.m_WizardParaWidget->isVisible();
}

void ShowSystemPara(MoJuWizard& w)
{
    // The record's working copy is refilled by the caller first; the cards' here.
    if (gpNet)
        gpNet->m_NetCardEdit = gpNet->m_NetCard;
    if (w.m_IndexButton)
        w.m_IndexButton->SlotShowHideTimeout();
    w.m_WizardParaWidget->m_OnPage = false;   // a new opening fills from the working copy
    w.m_WizardParaWidget->show();
    w.m_WizardParaWidget->raise();
}

const WindowParts::Settings kParts{MakeSystemPara, HideSystemPara, SettingsVisible, ShowSystemPara};

}  // namespace

// Every program links this file (see mm_window_settings in the top
// CMakeLists.txt), so the window has its settings screen wherever it is made.
extern "C" const bool mm_window_settings = (WindowParts::InstallSettings(&kParts), true);
