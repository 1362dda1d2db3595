// Network page: entering it, filling it from the card inventory being edited,
// showing a card (with the live address of a Wi-Fi card) and the reporting tick.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "kit/checkbox.h"
#include "kit/combobox.h"
#include "kit/edit.h"
#include "kit/editip.h"
#include "network/cnt_net.h"
#include "network/netcard.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"
#include "screens/mojuwizard.h"
#include "settings/settingswait.h"

#include <QCoreApplication>

namespace {

// Waits at most this long for the route table.
constexpr int kRouteWaitMs = 30000;

NetCard* Edited()
{
    return gpNet ? &gpNet->m_NetCardEdit : nullptr;
}

// The gateway of the first "via" with two pieces after it; "0.0.0.0" without one.
QString GatewayOf(const QString& routes)
{
    const QStringList pieces = routes.split(QLatin1Char(' '));
    for (int i = 0; i + 2 < pieces.size(); ++i)
        if (pieces.at(i).contains(QLatin1String("via")))
            return pieces.at(i + 1);
    return QStringLiteral("0.0.0.0");
}

}  // namespace

void WizardParaWidget::SlotToNetwork()
{
    if (m_Page == SettingsPage::NetworkParam || !m_Win->CheckRoot())
        return;
    m_Page = SettingsPage::NetworkParam;
    DoChangePage();
    // What the system holds now; the page goes on showing the working copy.
    if (gpNet) {
        NetCard now = gpNet->m_NetCard;
        now.m_CardInfo = getNewNetCardInfo();
        now.m_HostName = getNetHostName();
        gpNet->CNT_SetNetCard(now);
    }
}

void WizardParaWidget::InitCntNetWidget()
{
    const NetCard* card = Edited();
    m_ComboCard->clear();
    // The first item shows its card, whose boxes write back into the map.
    const QStringList names = card ? card->m_CardInfo.keys() : QStringList();
    for (const QString& name : names)
        m_ComboCard->addItem(name);
    SlotCmbCard(m_ComboCard->currentIndex());
    m_EditHostName->setText(card ? card->m_HostName : QString());
    m_ComboVideoType->setCurrentIndex(gpWParaBak->m_CntNetVideoType);
    m_ComboVideoFps->setCurrentIndex(gpWParaBak->m_CntNetVideoFps);
}

void WizardParaWidget::SlotCmbCard(int index)
{
    const NetCard* card = Edited();
    const QString name = index >= 0 ? m_ComboCard->itemText(index) : QString();
    m_CardMac = card ? card->m_Mac.value(name) : QString();
    // Painted before a Wi-Fi card's route query.
    update();
    QCoreApplication::processEvents();

    if (card && card->m_CardInfo.contains(name) && card->m_CardInfo.value(name).size() == 3) {
        const QStringList t = card->m_CardInfo.value(name);
        m_IpAddress->setTextIP(t.at(0));
        m_IpMask->setTextIP(t.at(1));
        m_IpGateway->setTextIP(t.at(2));
        // A press that changed nothing must not make this tick move the reporting card.
        m_CardTapped = false;
        m_ChkUseCard->setValue(name == QString::fromLatin1(gpWParaBak->m_CntNetUseName) ? 1 : 0);
    }

    if (!name.contains(QLatin1String("wlan")))
        return;
    QMap<QString, QString> addresses;
    if (!SysAction::ipv4Addresses(addresses))
        return;
    SysAction::QueryResult routes;
    SettingsWait::Run(this, [&routes] {
        routes = SysAction::query(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("show")}, kRouteWaitMs);
    });
    const QString gateway = GatewayOf(QString::fromLocal8Bit(routes.output));
    if (name == QString::fromLatin1(gpWPara->m_CntNetUseName) && addresses.contains(name) && gateway.count(QLatin1Char('.')) == 3) {
        m_IpAddress->setTextIP(addresses.value(name));
        m_IpGateway->setTextIP(gateway);
    }
    update();
}

void WizardParaWidget::SlotCBoxIsUseCntNet(int state)
{
    m_CntNetShown = state != 0;
    const bool show = m_CntNetShown && m_Page == SettingsPage::NetworkParam;
    for (QWidget* w : ReportingControls())
        if (show || !m_CntNetShown)
            w->setVisible(show);
    update();
}
