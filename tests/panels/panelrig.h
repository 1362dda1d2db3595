#pragma once
// The main window's panels as the operator meets them: one running window
// per test program (no camera: view 0 complete, view 1 bare), the cycle tick
// kept out of the way, boxes answered through the modal hook and the login
// box answered by typing into its field and accepting it.

#include "../kit/kittest.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/iostatus.h"

#include <QDateTime>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace PanelRig {

// The service code's ten-digit form while passwords are on.
inline QString ServiceEntry()
{
    if (gpWPara->m_IsPswUsed == 0)
        return QStringLiteral("7258");
    return QStringLiteral("7258") + QDateTime::currentDateTime().toString(QStringLiteral("MMddhh"));
}

class Panels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = gpWin;
        w->m_RunTimer->stop();   // the cycle's tick stays out of these tests
        saved = *gpWPara;
        savedCur = w->m_CurCammer;
        KitTest::InstallKit(0);
        bar = w->m_DrawROIWidget;
        v = w->m_CammerWidget[0];
        panel = w->m_IndexButton;
        status = w->m_IOStatusWidget;
        w->m_LoginLevel = LoginLevel::None;
        Answer(QDialog::Rejected);
    }
    void TearDown() override
    {
        ModalHook::set({});
        if (w->m_PageState == PageState::AlarmStop || w->m_PageState == PageState::AreaAdjust || bar->isVisible()) {
            bar->Restart();
            gSource = ImageSource::None;
        }
        gpPasswordBox->hide();
        *gpWPara = saved;
        if (w->m_DetectState != DetectState::Detecting)
            w->StartDetect();
        w->m_PageState = PageState::Live;
        w->m_LoginLevel = LoginLevel::None;
        w->m_CurCammer = savedCur;
        w->ChangeCammer();
        panel->SlotShowHideTimeout();
        panel->ShowHide(0);
        status->show();
        for (int c = 0; c < numCamera; ++c)
            w->m_CammerWidget[c]->ShowHideCheckBox(false);
        KitTest::ReclaimKeypads();
        gLan = 0;
    }

    // Question and notice boxes answer `answer` (after `meanwhile`); the
    // login box gets `login` typed and accepted (Cancel when it is empty or
    // refused). Every box's text is kept in `asked`, the login as "<login>".
    void Answer(int answer, std::function<void()> meanwhile = {})
    {
        ModalHook::set([this, answer, meanwhile](QDialog* d, const QString& text) {
            if (auto* box = dynamic_cast<PasswordBox*>(d)) {
                asked << QStringLiteral("<login>");
                if (login.isEmpty())
                    return int(QDialog::Rejected);
                box->m_Edit->setText(login);
                box->accept();
                return box->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            asked << text;
            if (meanwhile)
                meanwhile();
            return answer;
        });
    }

    MoJuWizard* w = nullptr;
    DrawROIWidget* bar = nullptr;
    CammerWidget* v = nullptr;
    IndexButton* panel = nullptr;
    IOStatusWidget* status = nullptr;
    WizardPara saved;
    int savedCur = 0;
    QStringList asked;
    QString login;
};

}  // namespace PanelRig
