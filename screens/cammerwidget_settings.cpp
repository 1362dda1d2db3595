// Image settings of a view's camera, from the record the screen in front edits.

#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

// The working copy while the settings screen is shown (it sets gpWParaBak's
// values and calls the setters), else the record in force.
const WizardPara* CameraSettingsRecord()
{
    return gpWin && gpWin->SettingsVisible() && gpWParaBak ? gpWParaBak : gpWPara;
}

void CammerWidget::SetExposeTime() { m_Source->SetExposeTime(CameraSettingsRecord()); }
void CammerWidget::SetAdjustPlus() { m_Source->SetAdjustPlus(CameraSettingsRecord()); }
void CammerWidget::SetSharp() { m_Source->SetSharp(CameraSettingsRecord()); }
void CammerWidget::SetContrast() { m_Source->SetContrast(CameraSettingsRecord()); }
void CammerWidget::SetGamma() { m_Source->SetGamma(CameraSettingsRecord()); }
void CammerWidget::SetWB() { m_Source->SetWB(); }
void CammerWidget::CameraChangeTrig(bool) { m_Source->ChangeTrig(); }
void CammerWidget::RestoreDefaultSettings() { m_Source->RestoreDefaultSettings(); }
