#include "core/mapplication.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"

#include <QMouseEvent>
#include <QThread>
#include <QTimer>

MApplication::MApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool MApplication::notify(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
        return QApplication::notify(receiver, event);
    default:
        break;
    }
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    CycleLocker lock;
    return QApplication::notify(receiver, event);
}

bool MApplication::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QApplication::eventFilter(object, event);
    // A touch reaches the window first and then its widgets: act on it once.
    if (!object || !object->isWindowType() || !gpWin)
        return QApplication::eventFilter(object, event);

    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool pressed = mouse->buttons() == Qt::LeftButton;

    if (gCameraID != CameraKind::None) {
        if (!pressed)
            return false;
    } else {
        if (!pressed) {
            if (gpWin->m_TSCalibrate) {
                SysAction::run(QStringLiteral("./tsc"));
                QThread::msleep(500);
                gpWin->FLushAll();
                SysAction::run(QStringLiteral("reboot"));
                gpWin->m_TSCalibrate = 0;
            } else if (gpWin->m_TSCTimer && gpWin->m_TSCTimer->isActive()) {
                gpWin->m_TSCTimer->stop();
            }
            return false;
        }
        if (gpWin->m_TSCTimer && !gpWin->m_TSCTimer->isActive() && !gpWin->m_TSCalibrate)
            gpWin->m_TSCTimer->start(3000);
    }

    if (gpWPara) {
        if (gpWin->m_LogoutTimer && gpWPara->m_AutoCancelTimeLen > 0)
            gpWin->m_LogoutTimer->start(gpWPara->m_AutoCancelTimeLen * 1000);
        if (gpWin->m_LCDTimer && gpWPara->m_ScreenSaveTime > 0)
            gpWin->m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);
    }

    if (gpWin->m_LCDOff) {
        LCDOnOff(1);
        return true;
    }
    return false;
}
