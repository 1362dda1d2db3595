#pragma once
// Shared set-up of the settings screen tests: the main window of the kit rig,
// a settings screen rebuilt in the language of each test (its captions are
// fixed when it is built), the reporting service's card inventory, and logins
// answered like the login box.

#include "kit/edit.h"

#include "../kit/kittest.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "settings/wizardparawidget.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

namespace SettingsTest {

// The screen of the window, built anew in language `lan`, hidden.
inline WizardParaWidget* Rebuild(int lan)
{
    KitTest::InstallKit(lan);
    delete gpWin->m_WizardParaWidget;
    gpWin->m_WizardParaWidget = nullptr;
    gpWin->MakeSystemPara();
    gpWin->HideSystemPara();
    return gpWin->m_WizardParaWidget;
}

// How the login box is answered.
enum class Login { Refused, Granted };

struct LoginCounter {
    int asked = 0;
    Login answer = Login::Refused;
    QStringList texts;   // questions and messages of the other boxes
    int yes = QDialog::Rejected;
    void Install()
    {
        ModalHook::set([this](QDialog* box, const QString& text) {
            if (box == gpPasswordBox) {
                ++asked;
                if (answer == Login::Granted)
                    gpWin->m_LoginLevel = LoginLevel::Advanced;
                return answer == Login::Granted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            texts << text;
            return yes;
        });
    }
};

// The reporting service with a known card inventory in force.
inline void Cards(const QMap<QString, QStringList>& cards, const QMap<QString, QString>& macs = {})
{
    if (!gpNet)
        gpNet = new CNT_Net();
    NetCard c;
    c.m_CardInfo = cards;
    c.m_Mac = macs;
    c.m_HostName = QStringLiteral("mould-07");
    gpNet->CNT_SetNetCard(c);
}

// Opens the screen as the window's settings entry does once the login passed.
inline void Open()
{
    *gpWParaBak = *gpWPara;
    gpWin->ShowSystemPara();
}

inline bool Shown(QWidget* w)
{
    return w && w->isVisible();
}

// The main window on three simulated MindVision cameras (folders cam0..cam2
// under the installation folder, distinct grey frames), made once per test
// program; `extra` adds to the camera folders before the window opens.
inline QString SimCamRoot()
{
    return TestEnv::installDir() + QStringLiteral("/simcams");
}

inline QString SimCamDir(int k)
{
    return QStringLiteral("%1/cam%2").arg(SimCamRoot()).arg(k);
}

inline void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class CameraWindow : public ::testing::Environment
{
public:
    explicit CameraWindow(std::function<void()> extra = {}) : m_Extra(std::move(extra)) {}
    void SetUp() override
    {
        for (int k = 0; k < 3; ++k) {
            QDir().mkpath(SimCamDir(k));
            WriteFile(SimCamDir(k) + "/serial", QStringLiteral("SIMCAM%1").arg(k).toLatin1());
            QImage frame(64, 48, QImage::Format_Grayscale8);
            frame.fill(90 + 20 * k);
            ASSERT_TRUE(frame.save(SimCamDir(k) + "/frame.png"));
        }
        if (m_Extra)
            m_Extra();
        qputenv("MOULD_CAMERAS", ("mindvision:" + SimCamRoot()).toLocal8Bit());
        for (int i = 0; i < 8; ++i) {
            gCamNO[i] = i;
            std::strcpy(gSerialNB[i], "0");
        }
        SysAction::setEndProcessOnShutdown(false);
        ModalHook::set([](QDialog*, const QString&) { return QDialog::Rejected; });
        new MoJuWizard(nullptr);
        ModalHook::set({});
        // The detection cycle and its frame watchdog stay out of these tests.
        gpWin->m_RunTimer->stop();
        gpWin->m_FPSTimer->stop();
        gpWin->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gpWin));
    }
    void TearDown() override
    {
        TestEnv::resetGlobals();
        qunsetenv("MOULD_CAMERAS");
    }

private:
    std::function<void()> m_Extra;
};

}  // namespace SettingsTest
