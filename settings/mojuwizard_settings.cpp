// The main window's side of the settings screen: building it, whether it is
// shown, and the last steps of opening it.

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"
#include "settings/wizardparawidget.h"


void MoJuWizard::MakeSystemPara()
{
    m_WizardParaWidget = new WizardParaWidget(this);
}

void MoJuWizard::HideSystemPara()
{
    if (!m_WizardParaWidget)
        return;
    // Closed, not left for a service page: that page's return does not reopen it.
    m_WizardParaWidget->m_OnPage = false;
    m_WizardParaWidget->hide();
}

bool MoJuWizard::SettingsVisible() const
{
    return m_WizardParaWidget && m_WizardParaWidget->isVisible();
}

void MoJuWizard::ShowSystemPara()
{
    // The record's working copy is refilled by the caller first; the cards' here.
    if (gpNet)
        gpNet->m_NetCardEdit = gpNet->m_NetCard;
    if (m_IndexButton)
        m_IndexButton->SlotShowHideTimeout();
    m_WizardParaWidget->m_OnPage = false;   // a new opening fills from the working copy
    m_WizardParaWidget->show();
    m_WizardParaWidget->raise();
}
