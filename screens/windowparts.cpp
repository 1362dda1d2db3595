// Both ways across the screens: the window's members whose work lies above
// them, forwarded to the part that its layer installed, and what the layers
// below ask of the window (core/windowhost.h).
#include "screens/windowparts.h"

#include "core/coreglobals.h"
#include "core/windowhost.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/edit.h"
#include "platform/sysaction.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"
#include "screens/screensglobals.h"

#include <QMouseEvent>
#include <QThread>
#include <QTimer>

namespace {
// These start as constant nulls, set before any constructor of a global runs, so a part installed
// before main() is not overwritten.
const WindowParts::Net* gNet = nullptr;
const WindowParts::Settings* gSettings = nullptr;
const WindowParts::ServicePages* gPages = nullptr;

// A touch keeps the login and the screen awake and wakes a dark screen; on a
// system without cameras a 3 s press arms the touch calibration, and the
// release after it runs it.
bool Touch(const QMouseEvent& mouse)
{
    // Moves with the left button held count as pressed too; a release has no button left and does
    // not.
    const bool pressed = mouse.buttons() == Qt::LeftButton;

    // With cameras a release has nothing to do. Without them it either runs the armed calibration
    // or cancels the 3 s timer of a press that was too short.
    if (gCameraID != CameraKind::None) {
        if (!pressed)
            return false;
    } else {
        if (!pressed) {
            if (gpWin->m_TSCalibrate) {
                SysAction::run(QStringLiteral("./tsc"));
                QThread::msleep(500);
                // FLushAll() has to come before the reboot command, which takes the program down.
                gpWin->FLushAll();
                SysAction::run(QStringLiteral("reboot"));
                gpWin->m_TSCalibrate = 0;
            } else if (gpWin->m_TSCTimer && gpWin->m_TSCTimer->isActive()) {
                gpWin->m_TSCTimer->stop();
            }
            return false;
        }
        // Not restarted while it runs, so moves during one long press do not push the 3 s back.
        if (gpWin->m_TSCTimer && !gpWin->m_TSCTimer->isActive() && !gpWin->m_TSCalibrate)
            gpWin->m_TSCTimer->start(3000);
    }

    // Starting a running QTimer begins its interval anew, so each press postpones both timeouts.
    // The settings are in seconds: 60 gives 60000 ms. With 0 or less the timer is left alone.
    if (gpWPara) {
        if (gpWin->m_LogoutTimer && gpWPara->m_AutoCancelTimeLen > 0)
            gpWin->m_LogoutTimer->start(gpWPara->m_AutoCancelTimeLen * 1000);
        if (gpWin->m_LCDTimer && gpWPara->m_ScreenSaveTime > 0)
            gpWin->m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);
    }

    // True is returned when the press found the screen dark, so the caller can tell a waking touch
    // from an ordinary one.
    if (gpWin->m_LCDOff) {
        LCDOnOff(1);
        return true;
    }
    return false;
}

// The entries are matched by position and must keep the order of the fields in WindowHost::Hooks.
// Those that use gpWin test it first, as the lower layers may call before the window exists. The
// table must stay above gHostInstalled, since globals of one file are initialised from top to
// bottom.
const WindowHost::Hooks kHost{
    [] { return gpWin != nullptr; },
    [](WindowHost::Login login) {
        // Any login other than Service or User ends as None.
        if (gpWin)
            gpWin->m_LoginLevel = login == WindowHost::Login::Service ? LoginLevel::Advanced
                                : login == WindowHost::Login::User  ? LoginLevel::Primary
                                                                    : LoginLevel::None;
    },
    []() -> QWidget* { return gpWin ? gpWin->m_CurEdit.data() : nullptr; },
    [](QWidget* edit) {
        // A widget that is not an Edit, or null, casts to null and so clears the current edit.
        if (gpWin)
            gpWin->m_CurEdit = qobject_cast<Edit*>(edit);
    },
    [] {
        if (gpWin)
            gpWin->update();
    },
    [] { return gpWin && gpWin->m_LCDOff; },
    [](bool off) {
        if (gpWin)
            gpWin->m_LCDOff = off ? 1 : 0;
    },
    [] {
        // Restarts the countdown to the dark screen, unless the screen saver time is 0 or less.
        if (gpWin && gpWPara && gpWPara->m_ScreenSaveTime > 0 && gpWin->m_LCDTimer)
            gpWin->m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);
    },
    [](const QMouseEvent& mouse) { return gpWin && Touch(mouse); },
};

}  // namespace

// Linked wherever the window is (its members below are called from its own
// files), so the lower layers reach it wherever it is made.
[[maybe_unused]] static const bool gHostInstalled = (WindowHost::Install(&kHost), true);

namespace WindowParts {

// Keeps the pointer and copies nothing, so the table must live as long as it is installed. A later
// call replaces the earlier table.
void InstallNet(const Net* part)
{
    gNet = part;
}

// The table is kept by pointer here too and must outlive its use.
void InstallSettings(const Settings* part)
{
    gSettings = part;
}

void InstallServicePages(const ServicePages* part)
{
    gPages = part;
}

}  // namespace WindowParts

// The forwarders below test the table but not its entries, so an installed part has to fill every
// one.
void MoJuWizard::NetAnnounceShares()
{
    if (gNet)
        gNet->announceShares(*this);
}

void MoJuWizard::MakeOtherNetWidget()
{
    if (gNet)
        gNet->makeOtherNetWidget(*this);
}

void MoJuWizard::NetResult(bool ng)
{
    if (gNet)
        gNet->result(*this, ng);
}

// camNg is passed on as a pointer to the caller's array, so a part that needs the values after the
// call must copy them.
void MoJuWizard::NetFinalNg(const bool camNg[8], int slot, int k)
{
    if (gNet)
        gNet->finalNg(*this, camNg, slot, k);
}

void MoJuWizard::NetAlarmReleased()
{
    if (gNet)
        gNet->alarmReleased(*this);
}

void MoJuWizard::NetStatistics()
{
    if (gNet)
        gNet->statistics(*this);
}

void MoJuWizard::NetStartStop()
{
    if (gNet)
        gNet->startStop(*this);
}

// Hands over the view itself, where the window's members hand over the window.
void CammerWidget::RegisterNetShare()
{
    if (gNet)
        gNet->registerShare(*this);
}

void MoJuWizard::MakeSystemPara()
{
    if (gSettings)
        gSettings->makeSystemPara(*this);
}

void MoJuWizard::HideSystemPara()
{
    if (gSettings)
        gSettings->hideSystemPara(*this);
}

// Without a settings part the test stops at the null pointer and the answer is false.
bool MoJuWizard::SettingsVisible() const
{
    return gSettings && gSettings->settingsVisible(*this);
}

void MoJuWizard::ShowSystemPara()
{
    if (gSettings)
        gSettings->showSystemPara(*this);
}

void MoJuWizard::MakeHelpWidget()
{
    if (gPages)
        gPages->makeHelpWidget(*this);
}

void MoJuWizard::MakeWidgetChangeCamera()
{
    if (gPages)
        gPages->makeWidgetChangeCamera(*this);
}

void MoJuWizard::MakeCustomIONameWidget()
{
    if (gPages)
        gPages->makeCustomIONameWidget(*this);
}

void MoJuWizard::HideHelpAndCameraOrder()
{
    if (gPages)
        gPages->hideHelpAndCameraOrder(*this);
}

void MoJuWizard::HideHelp()
{
    if (gPages)
        gPages->hideHelp(*this);
}

void MoJuWizard::ShowHelp()
{
    if (gPages)
        gPages->showHelp(*this);
}

// One answer for both pages, false when no service part is installed.
bool MoJuWizard::CameraOrderOrIONameVisible() const
{
    return gPages && gPages->cameraOrderOrIONameVisible(*this);
}
