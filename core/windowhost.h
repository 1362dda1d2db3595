#pragma once
// What the layers below the screens ask of the main window, which lives above
// them. The screens install these calls (screens/windowparts.cpp); each tests
// whether a window is there, and with nothing installed every call does
// nothing and every question answers no.

class QMouseEvent;
class QWidget;

namespace WindowHost {

// What the password box granted: the service entry, the user's password, or
// nothing (the window keeps it as its login level).
enum class Login { None, User, Service };

struct Hooks {
    bool (*present)();
    void (*setLogin)(Login login);
    // The field the keypads type into (an Edit of kit/).
    QWidget* (*currentEdit)();
    void (*setCurrentEdit)(QWidget* edit);
    void (*update)();
    // The backlight as the front panel last switched it.
    bool (*screenOff)();
    void (*setScreenOff)(bool off);
    // The screen saver counts its time anew.
    void (*restartScreenSaver)();
    // A touch (press, release or move) on one of the program's windows, before
    // any widget sees it; true when it is taken.
    bool (*touch)(const QMouseEvent& event);
};

// Null removes the hooks.
void Install(const Hooks* hooks);

bool Present();
void SetLogin(Login login);
QWidget* CurrentEdit();
void SetCurrentEdit(QWidget* edit);
void Update();
bool ScreenOff();
void SetScreenOff(bool off);
void RestartScreenSaver();
bool Touch(const QMouseEvent& event);

}  // namespace WindowHost
