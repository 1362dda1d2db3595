// The main window's access checks, the settings and area pages, the help
// page, the keypads' and focus' press handling and the layout of the camera
// views.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/alsatools.h"
#include "engine/engineglobals.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/passwordbox.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/iostatus.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

bool MoJuWizard::SettingsDialogsVisible() const
{
    return CameraOrderOrIONameVisible();
}

// Zero means refused. With passwords switched off the answer is 2 without a question, and an
// existing login is returned as it is. Otherwise the level found after the box closes decides, not
// the box's own result.
int MoJuWizard::CheckPassword()
{
    if (gpWPara->m_IsPswUsed == 0)
        return 2;
    if (m_LoginLevel != LoginLevel::None)
        return m_LoginLevel;
    gpPasswordBox->exec();
    return m_LoginLevel;
}

// Asks for the Advanced level even when m_IsPswUsed is 0, and a Primary login is not enough to
// skip the box.
int MoJuWizard::CheckRoot()
{
    if (m_LoginLevel == LoginLevel::Advanced)
        return 1;
    gpPasswordBox->exec();
    return m_LoginLevel == LoginLevel::Advanced ? 1 : 0;
}

// The argument is ignored. The settings are hidden before the login is asked for, so they stay
// hidden after a refusal, but the page state changes only once the login is accepted;
// OfferAreaAdjust depends on that.
void MoJuWizard::CheckArea(bool)
{
    HideSystemPara();
    if (CheckPassword() == 0)
        return;
    m_PageState = PageState::AreaAdjust;
    if (m_IndexButton)
        m_IndexButton->hide();
    if (m_DrawROIWidget)
        m_DrawROIWidget->Reset(false);
    // Set on this path only; SlotAdjustArea opens the area page without touching it.
    gFromTrain = 1;
}

// Lays out the views from m_CurCammer: an index below numCamera shows that view over the whole
// window and hides the others, while numCamera itself shows all of them in a grid. Set m_CurCammer
// before calling.
void MoJuWizard::ChangeCammer()
{
    const int W = gShowW, H = gShowH, n = numCamera;
    if (n <= 0)
        return;
    if (n == 1) {
        m_CurCammer = 0;
        m_CammerWidget[0]->setGeometry(0, 0, W, H);
        m_CammerWidget[0]->show();
        return;
    }
    int cw = W, ch = H;
    if (m_CurCammer != n) {
        for (int i = 0; i < n; ++i) {
            m_CammerWidget[i]->setGeometry(0, 0, W, H);
            m_CammerWidget[i]->setVisible(i == m_CurCammer);
        }
    } else {
        int cols;
        if (n == 2) {
            cw = W / 2; ch = H; cols = 2;
        } else if (n <= 4) {
            cw = W / 2; ch = H / 2; cols = 2;
        } else if (n <= 6) {
            // The extra pixel makes up for the integer division: at W = 1024 a third is 341, and
            // three cells of 342 cover the width where 341 would leave a gap at the right.
            cw = W / 3 + 1; ch = H / 2; cols = 3;
        } else {
            cw = W / 4; ch = H / 2; cols = 4;
        }
        for (int k = 0; k < n; ++k) {
            // Cells fill row by row: with three columns, k = 4 lands in column 1 of row 1.
            m_CammerWidget[k]->setGeometry((k % cols) * cw, (k / cols) * ch, cw, ch);
            m_CammerWidget[k]->show();
        }
    }
    // Screen pixels per image pixel: a 960 wide cell showing a 640 wide image gives 1.5. The casts
    // keep the division from being cut to whole numbers.
    m_ScaleX = static_cast<float>(cw) / static_cast<float>(gImageW);
    m_ScaleY = static_cast<float>(ch) / static_cast<float>(gImageH);
    // The cell's share of the window, 1 for a full view and 0.5 for a half; RepaintDelayLeft
    // places its rectangle with it.
    m_CellRatioX = static_cast<float>(cw) / static_cast<float>(W);
    m_CellRatioY = static_cast<float>(ch) / static_cast<float>(H);
}

void MoJuWizard::SlotReturn()
{
    if (SettingsVisible() || (m_DrawROIWidget && m_DrawROIWidget->isVisible()))
        return;
    if (numCamera == 1) {
        m_CurCammer = 0;
        return;
    }
    m_CurCammer = numCamera;
    ChangeCammer();
}

// The order matters: an Advanced login is lowered before CheckPassword, so it passes there as
// Primary without a new question, and the record is copied just before the settings open so that
// they start from current values.
void MoJuWizard::SlotSystemPara()
{
    // 1. The alarm sound stops whatever follows.
    if (m_ALSATools && m_ALSATools->isRunning())
        m_ALSATools->m_StopRequested = true;
    // 2.
    if (SettingsVisible() || (m_DrawROIWidget && m_DrawROIWidget->isVisible()) || SettingsDialogsVisible())
        return;
    // 3. A service login opens the settings once: the advanced pages ask again.
    if (m_LoginLevel == LoginLevel::Advanced)
        m_LoginLevel = gpWPara->m_IsPswUsed ? LoginLevel::Primary : LoginLevel::None;
    // 4, 5.
    if (CheckPassword() == 0)
        return;
    // Tested after the login box, which runs an event loop in which an alarm can be raised.
    if (m_PageState == PageState::AlarmStop)
        return;
    // 6. The settings screen edits a copy of the record in force.
    *gpWParaBak = *gpWPara;
    // 7, 8.
    ShowSystemPara();
}

void MoJuWizard::SlotAdjustArea()
{
    // 1.
    auto blocked = [this]() {
        // A lambda because it is evaluated twice, before and after the login box, each time on the
        // state of that moment.
        return SettingsVisible() || (m_DrawROIWidget && m_DrawROIWidget->isVisible())
               || m_PageState == PageState::AlarmStop || SettingsDialogsVisible();
    };
    if (blocked())
        return;
    if (CheckPassword() == 0)
        return;
    // The login box runs its own event loop: an alarm raised meanwhile has
    // opened the bar on its alarm page, which the area page must not replace.
    if (blocked())
        return;
    // 2.
    m_PageState = PageState::AreaAdjust;
    if (m_IndexButton)
        m_IndexButton->hide();
    if (m_IOStatusWidget)
        m_IOStatusWidget->hide();
    // 3.
    m_DrawROIWidget->Reset(false);
    // 4. The shown view, when it is one that can be edited.
    auto shown = [this]() -> CammerWidget* {
        // Also refuses the grid, where m_CurCammer equals numCamera and no single view is meant;
        // the range test keeps the array index valid.
        if (m_CurCammer < 0 || m_CurCammer >= numCamera || !m_CammerWidget[m_CurCammer]->IsComplete())
            return nullptr;
        return m_CammerWidget[m_CurCammer];
    };
    CammerWidget* v = shown();
    const int e = m_EditDetect;
    // Generation is offered only while this detection has no region at all, so existing ones are
    // never added to from here.
    if (v && e >= 0 && e < kRoiDetects && v->m_EditSet->m_RoiCount[e] == 0 && gpWPara->m_AutoGenerateArea) {
        gpChooseBox->setText(Lan(354));
        // The question box lets other events through. AutogenerationRegion works on whichever view
        // is current, so that must still be the view the operator was asked about.
        if (gpChooseBox->exec() == QDialog::Accepted && !SettingsVisible()
            && m_PageState != PageState::AlarmStop && shown() == v)
            AutogenerationRegion(e);
    }
    // 5.
    if (gpWPara->m_ShowMoldNo && (v = shown()) != nullptr) {
        v->SetCheckBoxState(1);
        v->ShowHideCheckBox(true);
    }
}

// A press that reaches the window itself closes any open keypad. The event is then passed on and
// not consumed, so the press still has its usual effect.
bool MoJuWizard::eventFilter(QObject* object, QEvent* event)
{
    if (object == this && event->type() == QEvent::MouseButtonPress) {
        if (gpNumPad && gpNumPad->isVisible() && object != gpNumPad)
            gpNumPad->hide();
        if (gpNumCharPad && gpNumCharPad->isVisible() && object != gpNumCharPad)
            gpNumCharPad->hide();
    }
    return QWidget::eventFilter(object, event);
}

void MoJuWizard::mouseReleaseEvent(QMouseEvent* event)
{
    // Takes the focus from the edit box being typed into.
    setFocus(Qt::OtherFocusReason);
    QWidget::mouseReleaseEvent(event);
}

void MoJuWizard::SlotHelp()
{
    ShowHelp();
}

// Ends the drawing hint: the timer is stopped so it does not fire again, and the repaint follows
// the cleared flag.
void MoJuWizard::SlotDrawHint()
{
    m_DrawHintTimer->stop();
    gDrawHint = 0;
    update();
}
