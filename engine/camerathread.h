#pragma once
// The capture thread of one camera source: polls the slot's camera every
// 10 ms and hands new frames to the slot's frame slot.

#include <QThread>

#include <atomic>

class CameraSource;

class CameraThread : public QThread
{
    Q_OBJECT
public:
    explicit CameraThread(CameraSource* source);

    std::atomic<bool> m_Running{false};
    CameraSource* m_Source = nullptr;

protected:
    void run() override;
};
