// Network page edits: the address boxes into the shown card's entry, the
// card tick that names the reporting card, and the service settings box.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/combobox.h"
#include "network/cnt_net.h"
#include "network/networkglobals.h"
#include "network/othernetwidget.h"
#include "screens/mojuwizard.h"

#include <cstring>

void WizardParaWidget::SlotClickCmbCard()
{
}

void WizardParaWidget::StoreAddressPart(int part, const QString& text)
{
    if (!gpNet)
        return;
    const QString name = m_ComboCard->currentText();
    // Wi-Fi settings are not edited here.
    if (name.contains(QLatin1String("wlan")))
        return;
    auto it = gpNet->m_NetCardEdit.m_CardInfo.find(name);
    if (it == gpNet->m_NetCardEdit.m_CardInfo.end() || it->size() != 3)
        return;
    if (it->at(part) != text)
        (*it)[part] = text;
}

void WizardParaWidget::SlotIpTimelyModify(QString text)
{
    StoreAddressPart(0, text);
}

void WizardParaWidget::SlotMaskTimelyModify(QString text)
{
    StoreAddressPart(1, text);
}

void WizardParaWidget::SlotWayTimelyModify(QString text)
{
    StoreAddressPart(2, text);
}

void WizardParaWidget::SlotCntClick()
{
    m_CardTapped = true;
}

void WizardParaWidget::SlotCntName(int state)
{
    // A change made by the program names no card.
    if (!m_CardTapped)
        return;
    char* use = gpWParaBak->m_CntNetUseName;
    std::memset(use, 0, WizardPara::kTextSize);
    const QByteArray name = state != 0 ? m_ComboCard->currentText().toLatin1() : QByteArray("null");
    std::memcpy(use, name.constData(), static_cast<size_t>(qMin<qsizetype>(name.size(), WizardPara::kTextSize - 1)));
    m_CardTapped = false;
}

void WizardParaWidget::SlotNetOthers()
{
    if (m_Win->m_OtherNetWidget)
        m_Win->m_OtherNetWidget->RunOnRecord(gpWParaBak);
}
