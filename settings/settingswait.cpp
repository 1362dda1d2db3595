#include "settings/settingswait.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace SettingsWait {

void Run(QObject*, const std::function<void()>& work)
{
    QEventLoop loop;
    QThread* worker = QThread::create([work] { work(); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Timers and painting go on; touches wait until the work is done.
    while (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
}

void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace SettingsWait
