// A view's camera: its engine source, reached through the view's names.

#include "screens/cammerwidget.h"

#include "engine/camerasource.h"

bool CammerWidget::CameraIsOpen() const { return m_Source->IsOpen(); }
// A view without a window has no operation log and no open flags: it opens nothing.
void CammerWidget::CameraOpen() { if (m_Win) m_Source->Open(CameraSettingsRecord()); }
int CammerWidget::CameraStart() { return m_Source->Start(); }
void CammerWidget::CameraStop() { m_Source->Stop(); }
void CammerWidget::CameraClose() { m_Source->Close(); }
void CammerWidget::CapturePass() { m_Source->CapturePass(); }
QString CammerWidget::CameraSerial() const { return m_Source->Serial(); }
