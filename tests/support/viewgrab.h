#pragma once
// A camera view's picture as the screen shows it, once the view's preparer
// has made the picture of what the view holds now (it is made off the GUI
// thread: the first paint after a change still shows the one before).

#include "screens/cammerwidget.h"

#include <QImage>

inline QImage ViewGrab(CammerWidget* v)
{
    v->grab();   // hands what the view holds to its preparer
    v->WaitPrepared(5000);
    return v->grab().toImage();
}
