// Small page operations of the settings screen: the alarm volume, the system
// function's choices, the boxes below the delay rows and the group list.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "engine/alsatools.h"
#include "kit/checkbox.h"
#include "kit/colorbutton.h"
#include "kit/combobox.h"
#include "kit/cslider.h"
#include "kit/edit.h"
#include "kit/editbox.h"
#include "screens/mojuwizard.h"

#include <QSignalBlocker>

// Reached from the slider and from SlotShowVolumeCom. The slider is moved only when it shows
// another value. While m_MixerReady is false, every call tries InitVolume again, and a failed try
// ends here without setting a volume.
void WizardParaWidget::SlotChgVolume(int v)
{
    if (m_SliderVolume->value() != v)
        m_SliderVolume->setValue(v);
    ALSATools* sound = m_Win->m_ALSATools;
    if (!sound)
        return;
    if (!sound->m_MixerReady)
        sound->InitVolume();
    if (!sound->m_MixerReady)
        return;
    sound->setVolume(v);
}

// isVisible() is also false while a parent is hidden, so a state change made before the page is
// shown hides the slider.
void WizardParaWidget::SlotShowVolumeCom(int)
{
    if (!m_ChkScreenAlert->isVisible() || !m_ChkScreenAlert->isChecked()) {
        m_SliderVolume->hide();
        return;
    }
    m_SliderVolume->show();
    // Only the operator's tick plays the volume back, not the page being shown.
    if (m_ChkScreenAlert->m_Touched) {
        SlotChgVolume(gpWParaBak->m_Volume);
        m_ChkScreenAlert->m_Touched = false;
    }
}

void WizardParaWidget::SlotChangeSysFun(int i)
{
    // Hiding comes first, so a change to a function without side controls leaves none of the three
    // behind.
    m_ComboMoldSide->hide();
    m_BtnCustomIO->hide();
    m_BtnIOName->hide();
    if (i == SystemFunction::TwoColor || i == SystemFunction::Turntable)
        m_ComboMoldSide->show();
    else if (i == SystemFunction::MultiDetect) {
        m_BtnCustomIO->show();
        m_BtnIOName->show();
    }
}

// For n = 2 the large screen outside MultiDetect gives y 275, 395 and 455, the small one 168, 238
// and 273.
void WizardParaWidget::ResetEBoxTrigDelayPos(int n)
{
    int y0, y1, y2;
    if (gShowW > 1024) {
        const int p = gpWPara && gpWPara->m_SystemFunction == SystemFunction::MultiDetect ? 53 : 60;
        y0 = n * p + 155;
        y1 = y0 + p + 60;
        y2 = y0 + p + 120;
    } else {
        y0 = n * 35 + 98;
        y1 = y0 + 70;
        y2 = y0 + 105;
    }
    m_EditReCheck->move(30, y0);
    m_EditMinimumSize->move(30, y1);
    m_EditMinimumArea->move(30, y2);
}

// Without the blocker, clear() and the first addItem() would run SlotParaGroupChange and overwrite
// the group name being typed.
void WizardParaWidget::ParaGroupUpdateList()
{
    const QSignalBlocker block(m_ComboGroup);
    m_ComboGroup->clear();
    const QStringList groups =
        QDir(QStringLiteral("./paraGroup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    int i = 0;
    for (const QString& g : groups)
        m_ComboGroup->addItem(g, i++);
}

// An index of -1, as from an emptied list, clears the name.
void WizardParaWidget::SlotParaGroupChange(int index)
{
    m_EditGroupName->setText(index >= 0 ? m_ComboGroup->itemText(index) : QString());
}
