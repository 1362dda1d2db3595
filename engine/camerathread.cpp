#include "engine/camerathread.h"

#include <utility>

CameraThread::CameraThread(QObject* parent, std::function<void()> pass)
    : QThread(parent)
    , m_Pass(std::move(pass))
{
}

void CameraThread::run()
{
    if (!m_Running)
        return;
    do {
        m_Pass();
        msleep(10);
    } while (m_Running);
}
