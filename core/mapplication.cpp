#include "core/mapplication.h"

#include "core/windowhost.h"

#include <QMouseEvent>

MApplication::MApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool MApplication::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QApplication::eventFilter(object, event);
    // A touch reaches the window first and then its widgets: act on it once.
    if (!object || !object->isWindowType() || !WindowHost::Present())
        return QApplication::eventFilter(object, event);

    return WindowHost::Touch(*static_cast<QMouseEvent*>(event));
}
