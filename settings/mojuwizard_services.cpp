// The main window's help, camera-order and I/O-name pages: made at start-up
// (step 20), hidden (step 21), and the help shown on request.
#include "screens/mojuwizard.h"
#include "settings/customionamewidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"

void MoJuWizard::MakeHelpWidget()
{
    m_HelpWidget = new HelpWidget(this);
}

void MoJuWizard::MakeWidgetChangeCamera()
{
    m_WidgetChangeCamera = new WidgetChangeCamera(this);
    // A new camera order takes effect at the next start.
    if (m_WizardParaWidget)
        connect(m_WidgetChangeCamera, &WidgetChangeCamera::SigShutDown, m_WizardParaWidget,
                &WizardParaWidget::SlotShutDown);
}

void MoJuWizard::MakeCustomIONameWidget()
{
    m_CustomIONameWidget = new CustomIONameWidget(this);
    m_CustomIONameWidget->init();
    m_CustomIONameWidget->hide();
}

void MoJuWizard::HideHelpAndCameraOrder()
{
    if (m_HelpWidget)
        m_HelpWidget->hide();
    if (m_WidgetChangeCamera)
        m_WidgetChangeCamera->hide();
}

void MoJuWizard::HideHelp()
{
    if (m_HelpWidget)
        m_HelpWidget->hide();
}

void MoJuWizard::ShowHelp()
{
    if (!m_HelpWidget)
        return;
    m_HelpWidget->show();
    m_HelpWidget->raise();
    m_HelpWidget->update();
}

bool MoJuWizard::CameraOrderOrIONameVisible() const
{
    return (m_WidgetChangeCamera && m_WidgetChangeCamera->isVisible())
        || (m_CustomIONameWidget && m_CustomIONameWidget->isVisible());
}
