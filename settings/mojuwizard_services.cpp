// The main window's help, camera-order and I/O-name pages: made at start-up
// (step 20), hidden (step 21), and the help shown on request.
#include "screens/mojuwizard.h"
#include "screens/windowparts.h"
#include "settings/customionamewidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"

namespace {

void MakeHelpWidget(MoJuWizard& w)
{
    w.m_HelpWidget = new HelpWidget(&w);
}

void MakeWidgetChangeCamera(MoJuWizard& w)
{
    w.m_WidgetChangeCamera = new WidgetChangeCamera(&w);
    // A new camera order takes effect at the next start.
    if (w.m_WizardParaWidget)
        QObject::connect(w.m_WidgetChangeCamera, &WidgetChangeCamera::SigShutDown, w.m_WizardParaWidget,
                         &WizardParaWidget::SlotShutDown);
}

void MakeCustomIONameWidget(MoJuWizard& w)
{
    w.m_CustomIONameWidget = new CustomIONameWidget(&w);
    w.m_CustomIONameWidget->init();
    w.m_CustomIONameWidget->hide();
}

void HideHelpAndCameraOrder(MoJuWizard& w)
{
    if (w.m_HelpWidget)
        w.m_HelpWidget->hide();
    if (w.m_WidgetChangeCamera)
        w.m_WidgetChangeCamera->hide();
}

void HideHelp(MoJuWizard& w)
{
    if (w.m_HelpWidget)
        w.m_HelpWidget->hide();
}

void ShowHelp(MoJuWizard& w)
{
    if (!w.m_HelpWidget)
        return;
    w.m_HelpWidget->show();
    w.m_HelpWidget->raise();
    w.m_HelpWidget->update();
}

bool CameraOrderOrIONameVisible(const MoJuWizard& w)
{
    return (w.m_WidgetChangeCamera && w.m_WidgetChangeCamera->isVisible())
        || (w.m_CustomIONameWidget && w.m_CustomIONameWidget->isVisible());
}

const WindowParts::ServicePages kParts{MakeHelpWidget,         MakeWidgetChangeCamera, MakeCustomIONameWidget,
                                       HideHelpAndCameraOrder, HideHelp,               ShowHelp,
                                       CameraOrderOrIONameVisible};

}  // namespace

// Every program links this file (see mm_window_service_pages in the top
// CMakeLists.txt), so the window has these pages wherever it is made.
extern "C" const bool mm_window_service_pages = (WindowParts::InstallServicePages(&kParts), true);
