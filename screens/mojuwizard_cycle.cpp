// The window's side of the detection cycle: the operator's commands that
// start, stop, resample and trigger it, and what the cycle asks of the
// screens (repaints, result images, pages, notices).

#include "screens/mojuwizard.h"

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/cameraglobals.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/kitglobals.h"
#include "kit/modalbox.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/iostatus.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

namespace {

// The bar may not exist yet, so a null m_DrawROIWidget counts as not visible and callers need no
// check of their own.
bool SideBarVisible(const MoJuWizard* w)
{
    return w->m_DrawROIWidget && w->m_DrawROIWidget->isVisible();
}

}  // namespace

// Runs `work` at once when the caller is already on the window's thread. Otherwise it is queued to
// the window's event loop and the caller goes on without waiting. Lambdas passed in must therefore
// capture by value and check again any state that may change before they run.
template <typename F>
void MoJuWizard::OnGui(F work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Toggles detection. Starting needs no login, while stopping needs a password level and a
// confirmation. Each refusal returns before the record, the LED and NetStartStop, so these follow
// only a change that was carried out.
void MoJuWizard::SlotStartStop()
{
    if (SettingsVisible() || SideBarVisible(this))
        return;
    if (m_DetectState == DetectState::Stopped) {
        StartDetect();
        InsertRecord(Lan(142));
        LEDOnOff(4, 1);
    } else {
        if (CheckPassword() == 0)
            return;
        gpChooseBox->setText(Lan(140));
        if (gpChooseBox->exec() != QDialog::Accepted)
            return;
        // Both boxes run their own event loops, so settings or the side bar may have opened since
        // the first check.
        if (SettingsVisible() || SideBarVisible(this))
            return;
        StopDetect();
        InsertRecord(Lan(141));
        LEDOnOff(4, 0);
    }
    update();
    NetStartStop();
}

void MoJuWizard::SlotReTrain()
{
    if (SettingsVisible() || SideBarVisible(this) || SettingsDialogsVisible())
        return;
    if (CheckPassword() == 0)
        return;
    gpChooseBox->setText(Lan(137));
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    // The same conditions are tested again after the two boxes, now with the alarm page added: an
    // alarm raised while they were open must not be followed by a resample.
    if (SettingsVisible() || SideBarVisible(this) || SettingsDialogsVisible() || m_PageState == PageState::AlarmStop)
        return;
    m_Cycle->Resample();
    InsertRecord(Lan(139));
    SaveSN(0);
    update();
}

void MoJuWizard::SlotManualTrig(int d)
{
    if (SettingsVisible() || SideBarVisible(this))
        return;
    // Only detection 0 depends on m_EnableProdDetect; any other number goes straight to the cycle.
    if (d == 0 && !gpWPara->m_EnableProdDetect) {
        gpWarnBox->setText(Lan(145));
        gpWarnBox->exec();
        return;
    }
    m_Cycle->ManualTrig(d);
}

void MoJuWizard::SlotMuliManualTrig()
{
    // The command panel's combo chooses the detection.
    if (m_IndexButton)
        SlotManualTrig(m_IndexButton->CurChooseTrig());
}

// The range is tested before the array is indexed, and a view that was not created gives false.
bool MoJuWizard::ViewOpenedAtStart(int c) const
{
    return c >= 0 && c < 8 && m_CammerWidget[c] && m_CammerWidget[c]->m_OpenedAtStart;
}

void MoJuWizard::SetWhiteBalance(int c)
{
    m_CammerWidget[c]->SetWB();
}

void MoJuWizard::RepaintView(int c)
{
    // One repaint waits per view, however many ticks ask for it.
    const int bit = 1 << c;
    // fetch_or returns the mask as it was before. For c = 2 the bit is 4: the first caller sees it
    // clear and posts, later callers see it set and leave.
    if (m_RepaintsPosted.fetch_or(bit) & bit)
        return;
    OnGui([this, c, bit] {
        // Cleared before update(), so a request arriving from here on posts a new repaint.
        // Clearing it afterwards could swallow a request made in between.
        m_RepaintsPosted.fetch_and(~bit);
        m_CammerWidget[c]->update();
    });
}

// Repaints only a small rectangle of each view. Its position follows the cell's share of the
// screen but its size does not: on a 1920 wide screen with four views the ratios are 0.5, so x is
// 260, y is 2 and the size stays 130 x 36.
void MoJuWizard::RepaintDelayLeft()
{
    OnGui([this] {
        const bool small = gShowW <= 1023;
        const int x = static_cast<int>((small ? 270 : 520) * m_CellRatioX);
        const int y = static_cast<int>(5 * m_CellRatioY);
        const int w = small ? 40 : 130, h = small ? 18 : 36;
        for (int c = 0; c < numCamera; ++c)
            m_CammerWidget[c]->update(x, y, w, h);
    });
}

void MoJuWizard::RepaintWindow()
{
    OnGui([this] { update(); });
}

void MoJuWizard::RepaintStatus()
{
    // Bit 8 lies above the bits of views 0 to 7, so the status window can share m_RepaintsPosted
    // with them.
    constexpr int bit = 1 << 8;
    if (m_RepaintsPosted.fetch_or(bit) & bit)
        return;
    OnGui([this] {
        m_RepaintsPosted.fetch_and(~bit);
        if (m_IOStatusWidget)
            m_IOStatusWidget->update();
    });
}

// Starting a timer that already runs begins its 1000 ms afresh, so repeated calls push the next
// tick back.
void MoJuWizard::BlinkView(int c)
{
    OnGui([this, c] {
        if (m_CammerWidget[c]->m_BlinkTimer)
            m_CammerWidget[c]->m_BlinkTimer->start(1000);
    });
}

// Goes to the view directly on the caller's thread, not through OnGui as the repaints do.
void MoJuWizard::SaveFailImage(int c, int detect, int ok)
{
    m_CammerWidget[c]->SaveFailImage(detect, ok);
}

void MoJuWizard::UpdateFailImage(int c, int detect, int k)
{
    m_CammerWidget[c]->UpdateFailImage(detect, k);
}

void MoJuWizard::SaveReTrainImage(int c, int detect)
{
    m_CammerWidget[c]->SaveReTrainImage(detect);
}

void MoJuWizard::SaveIgnorePoint(int c, int d)
{
    m_CammerWidget[c]->SaveIgnorePoint(d);
}

// Camera and slot are counted from 1 in the path, the index is used as given: c = 0, slot = 1,
// index = 3 gives cammer12//template3.bmp.
void MoJuWizard::SaveOriginalFrame(int c, int slot, int index)
{
    SaveFrameImage(QStringLiteral("./originalimage//cammer%1%2//template%3.bmp").arg(c + 1).arg(slot + 1).arg(index),
                   m_CammerWidget[c]->m_WorkFrame, gisColor != 0);
}

bool MoJuWizard::BoxOpen() const
{
    // A box of a release action or commit runs its own event loop. The
    // window list is the GUI thread's to read.
    if (m_ModalDepth > 0 || ModalBox::Running() > 0)
        return true;
    // Off the GUI thread the answer rests on the two counters above alone; the thread test comes
    // first so that activeModalWidget() is not reached there.
    return QThread::currentThread() == thread() && QApplication::activeModalWidget();
}

void MoJuWizard::CheckCamera(int c)
{
    OnGui([this, c] { m_Recovery->Check(c); });
}

void MoJuWizard::RestartCameras()
{
    OnGui([this] { m_Recovery->Restart(); });
}

void MoJuWizard::RunSideBarReCheck()
{
    OnGui([this] {
        // Asked on the alarm page: the page may have gone by the time it runs.
        if (m_DrawROIWidget && m_PageState == PageState::AlarmStop)
            m_DrawROIWidget->m_ReCheckButton->click();
    });
}

// The page state must already be AlarmStop when this is called. It is tested again inside the
// work, since the alarm may have been left before a queued call runs.
void MoJuWizard::ShowAlarmPage()
{
    OnGui([this] {
        if (m_PageState != PageState::AlarmStop)
            return;
        // An index equal to numCamera stands for all views together; ChangeCammer turns it into
        // the grid, or back into 0 with a single camera.
        m_CurCammer = numCamera;
        ChangeCammer();
        // The alarm page must be what the operator sees: nothing stays over it.
        HideHelp();
        HideSystemPara();
        if (m_IndexButton)
            m_IndexButton->hide();
        if (m_DrawROIWidget)
            m_DrawROIWidget->ResetAfterCommit();
    });
}

// Returns false and leaves the page state alone when there is no side bar. Otherwise the state
// turns Live at once on the caller's thread, while the bar restarts when the window gets to it.
bool MoJuWizard::LeaveAlarmPage()
{
    if (!m_DrawROIWidget)
        return false;
    m_PageState = PageState::Live;
    OnGui([this] {
        // A new alarm may have set AlarmStop again before this runs; its page must then stay.
        if (m_PageState != PageState::AlarmStop)
            m_DrawROIWidget->Restart();
    });
    return true;
}

void MoJuWizard::OfferAreaAdjust()
{
    OnGui([this] {
        CheckArea(false);
        // CheckArea leaves the page state as it was when the login is refused, and that is how the
        // refusal is recognised here. The cycle is told so.
        if (m_PageState != PageState::AreaAdjust)
            m_Cycle->AreaAdjustRefused();
    });
}

void MoJuWizard::DeleteTemplates()
{
    OnGui([this] {
        if (m_DrawROIWidget)
            m_DrawROIWidget->SlotTempDeleteAll();
    });
}

// Uses show() and not exec(), so nobody waits for the operator. The box is shared: a later notice
// replaces the text of an earlier one.
void MoJuWizard::ShowNotice(const QString& text)
{
    OnGui([text] {
        if (!gpWarnBox)
            return;
        gpWarnBox->setText(text);
        gpWarnBox->show();
    });
}

void MoJuWizard::HideNotice()
{
    OnGui([] {
        if (gpWarnBox)
            gpWarnBox->setVisible(false);
    });
}

// The state is read when the work runs, not when it is posted, so the button shows the newest
// state even if several changes were queued.
void MoJuWizard::DetectStateChanged()
{
    OnGui([this] {
        if (m_IndexButton)
            m_IndexButton->m_StartStopButton->setText(Lan(m_DetectState == DetectState::Stopped ? 136 : 127));
    });
}

void MoJuWizard::WakeScreen()
{
    OnGui([this] {
        if (!m_LCDOff)
            return;
        LCDOnOff(1);
        // The setting is in seconds and the timer takes milliseconds: 60 becomes 60000. With zero
        // or less the timer is not started here.
        if (gpWPara->m_ScreenSaveTime > 0)
            m_LCDTimer->start(gpWPara->m_ScreenSaveTime * 1000);
    });
}
