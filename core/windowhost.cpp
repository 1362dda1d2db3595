/*
 * Forwards each call to a function table that the window layer registers, reached through one
 * shared pointer.
 */
#include "core/windowhost.h"

namespace WindowHost {

namespace {
// Only this pointer is tested for null, not the members behind it, so an installed table must have
// every member set.
const Hooks* gHooks = nullptr;
}

void Install(const Hooks* hooks)
{
    // The address is kept, not a copy: the table must outlive its use here.
    gHooks = hooks;
}

bool Present()
{
    return gHooks && gHooks->present();
}

void SetLogin(Login login)
{
    if (gHooks)
        gHooks->setLogin(login);
}

QWidget* CurrentEdit()
{
    return gHooks ? gHooks->currentEdit() : nullptr;
}

void SetCurrentEdit(QWidget* edit)
{
    if (gHooks)
        gHooks->setCurrentEdit(edit);
}

void Update()
{
    if (gHooks)
        gHooks->update();
}

bool ScreenOff()
{
    return gHooks && gHooks->screenOff();
}

void SetScreenOff(bool off)
{
    if (gHooks)
        gHooks->setScreenOff(off);
}

void RestartScreenSaver()
{
    if (gHooks)
        gHooks->restartScreenSaver();
}

bool Touch(const QMouseEvent& event)
{
    return gHooks && gHooks->touch(event);
}

}  // namespace WindowHost
