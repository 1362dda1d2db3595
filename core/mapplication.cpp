/*
 * Serialises the GUI thread's event handling with the cycle through CycleLocker and offers mouse
 * events to WindowHost before widgets get them. The application filters its own events, and that
 * filter runs inside QApplication::notify, so WindowHost::Touch is called with the lock held.
 */
#include "core/mapplication.h"

#include "core/cyclelock.h"
#include "core/windowhost.h"

#include <QMouseEvent>
#include <QThread>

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
    // Held until the event is fully handled. An event sent from within a handler comes through
    // here again on the same thread, so the lock must allow re-entry.
    CycleLocker lock;
    return QApplication::notify(receiver, event);
}

bool MApplication::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QApplication::eventFilter(object, event);
    // A touch reaches the window first and then its widgets: act on it once.
    if (!object || !object->isWindowType() || !WindowHost::Present())
        return QApplication::eventFilter(object, event);

    // True swallows the event, and no widget receives it.
    return WindowHost::Touch(*static_cast<QMouseEvent*>(event));
}
