#include "engine/camerathread.h"

#include "screens/cammerwidget.h"

CameraThread::CameraThread(CammerWidget* widget)
    : QThread(widget)
    , m_Widget(widget)
{
}

void CameraThread::run()
{
    if (!m_Running)
        return;
    do {
        m_Widget->CapturePass();
        msleep(10);
    } while (m_Running);
}
