#pragma once
// The capture thread of one camera view: polls the slot's camera every 10 ms
// and hands new frames to the view's capture buffer.

#include <QThread>

#include <atomic>

class CammerWidget;

class CameraThread : public QThread
{
    Q_OBJECT
public:
    explicit CameraThread(CammerWidget* widget);

    std::atomic<bool> m_Running{false};
    CammerWidget* m_Widget = nullptr;

protected:
    void run() override;
};
