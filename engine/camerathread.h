#pragma once
// The capture thread of one camera view: runs the view's capture pass every
// 10 ms, which hands new frames to the view's capture buffer.

#include <QThread>

#include <atomic>
#include <functional>

class CameraThread : public QThread
{
    Q_OBJECT
public:
    CameraThread(QObject* parent, std::function<void()> pass);
    // The thread of a view (owned by it) that polls its CapturePass().
    template <class View>
    explicit CameraThread(View* view)
        : CameraThread(view, [view] { view->CapturePass(); })
    {
    }

    std::atomic<bool> m_Running{false};

protected:
    void run() override;

private:
    std::function<void()> m_Pass;
};
