#pragma once
// Shared set-up of the settings screen tests: the main window of the kit rig,
// a settings screen rebuilt in the language of each test (its captions are
// fixed when it is built), the reporting service's card inventory, and logins
// answered like the login box.

#include "kit/edit.h"

#include "../kit/kittest.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "settings/wizardparawidget.h"

#include <QDialog>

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

}  // namespace SettingsTest
