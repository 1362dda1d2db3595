/*
 * Runs capture passes on its own thread while m_Running, which must be set before start(), stays
 * true.
 */
#include "engine/camerathread.h"

#include "engine/camerasource.h"

CameraThread::CameraThread(CameraSource* source)
    : m_Source(source)
{
}

void CameraThread::run()
{
    if (!m_Running)
        return;
    do {
        m_Source->CapturePass();
        msleep(10);
    } while (m_Running);
}
