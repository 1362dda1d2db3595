#pragma once

#include <QApplication>

// The application object. It sees every touch before any widget does and hands
// it to the main window first (core/windowhost.h): touches keep the login and
// the screen awake, wake a dark screen, and on a system without cameras a 3 s
// press arms the touch calibration.
class MApplication : public QApplication
{
public:
    MApplication(int& argc, char** argv);

    // Input, timer and queued events of the GUI thread are handled under
    // the cycle lock; painting is not.
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
