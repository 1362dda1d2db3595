// The network settings files of a confirmation: the three staging files of
// the local client's folder, and their installation into the system with the
// table of addresses by hardware address.

#include "settings/wizardparawidget.h"

#include "core/coreglobals.h"
#include "core/wizardpara.h"
#include "network/cnt_net.h"
#include "network/netcard.h"
#include "network/networkglobals.h"
#include "platform/sysaction.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMap>

#include <glog/logging.h>

#include <cstring>

namespace {

const QString kInterfaces = QStringLiteral("./cnt_net/ls_interfaces");
const QString kHostname = QStringLiteral("./cnt_net/ls_hostname");
const QString kHosts = QStringLiteral("./cnt_net/ls_hosts");
const QString kRegisterMac = QStringLiteral("./cnt_net/registermac.txt");

// A staging file is replaced whole or not at all; one that cannot be written
// is removed, so that the system's file stays as it is at the installation.
void WriteStaging(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QStringLiteral("./cnt_net"));
    if (SysAction::writeFileAtomic(path, bytes, 0644))
        return;
    QFile::remove(path);
    LOG(ERROR) << "settings: cannot write " << path.toStdString() << "; the system file stays as it is";
}

QString Part(const QStringList& entry, int i)
{
    return i < entry.size() ? entry.at(i) : QString();
}

QByteArray InterfacesText(const QMap<QString, QStringList>& cards)
{
    QString text = QStringLiteral("auto lo\niface lo inet loopback\r\n\r\n");
    for (auto it = cards.constBegin(); it != cards.constEnd(); ++it) {
        const QString& name = it.key();
        // Wireless cards are configured elsewhere.
        if (name == QLatin1String("lo") || name.contains(QLatin1String("wlan")))
            continue;
        text += QStringLiteral("auto %1\n").arg(name);
        text += QStringLiteral("iface %1 inet static\n").arg(name);
        text += QStringLiteral("address %1\n").arg(Part(it.value(), 0));
        text += QStringLiteral("netmask %1\n").arg(Part(it.value(), 1));
        text += QStringLiteral("gateway %1\n").arg(Part(it.value(), 2));
        text += QLatin1Char('\n');
    }
    return text.toLatin1();
}

// The system's hosts file from its first comment line on, behind the lines of
// the new name and the loopback name.
QByteArray HostsText(const QString& host)
{
    QByteArray current;
    QFile f(SysAction::sysPath(QStringLiteral("/etc/hosts")));
    if (f.open(QIODevice::ReadOnly))
        current = f.readAll();
    QStringList lines = QString::fromLatin1(current).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1Char('#'))) {
            if (i > 0)
                lines = lines.mid(i);
            break;
        }
    }
    QStringList out{QStringLiteral("127.0.1.1\t%1").arg(host), QStringLiteral("127.0.0.1\t%1").arg(host),
                    QStringLiteral("127.0.0.1\tlocalhost"), QStringLiteral("\n")};
    out << lines;
    QByteArray bytes;
    for (const QString& l : out)
        bytes += l.toLatin1() + '\n';
    return bytes;
}

bool Differs(const char* a, const char* b)
{
    return std::strncmp(a, b, WizardPara::kTextSize) != 0;
}

}  // namespace

int WizardParaWidget::SaveNetParam()
{
    if (!gpNet)
        return 0;
    NetCard& edit = gpNet->m_NetCardEdit;
    const NetCard& now = gpNet->m_NetCard;
    const WizardPara& b = *gpWParaBak;
    const WizardPara& p = *gpWPara;
    int bits = 0;
    // 1.
    if (edit.m_CardInfo != now.m_CardInfo) {
        WriteStaging(kInterfaces, InterfacesText(edit.m_CardInfo));
        bits |= 1;
    }
    // 2.
    if (b.m_UseCntNet != p.m_UseCntNet)
        bits |= 2;
    // 3. The whole hosts file, from the system itself.
    if (edit.m_HostName != now.m_HostName) {
        WriteStaging(kHostname, edit.m_HostName.toLatin1());
        WriteStaging(kHosts, HostsText(edit.m_HostName));
        bits |= 4;
    }
    // 4.
    if (b.m_UseCntNet == 0) {
        edit.m_HostName = now.m_HostName;
    } else {
        if (Differs(b.m_CntNetUseName, p.m_CntNetUseName) || b.m_CntNetVideoType != p.m_CntNetVideoType ||
            b.m_CntNetVideoFps != p.m_CntNetVideoFps || b.m_CntNetNgVideo != p.m_CntNetNgVideo)
            bits |= 8;
        if (gpNet->m_ServerChanged)
            bits |= 16;
    }
    return bits;
}

void WizardParaWidget::CommitNetFiles()
{
    if (!gpNet)
        return;
    // 1.
    SysAction::copy(kInterfaces, QStringLiteral("/etc/network/interfaces"));

    // 2. Hardware address -> "address;netmask;gateway\n".
    QMap<QString, QString> table;
    QFile in(kRegisterMac);
    if (in.open(QIODevice::ReadOnly)) {
        while (!in.atEnd()) {
            const QStringList parts = QString::fromUtf8(in.readLine()).split(QLatin1Char('='));
            if (parts.size() == 2)
                table.insert(parts.at(0), parts.at(1));
        }
        in.close();
    }
    const QMap<QString, QStringList>& cards = gpNet->m_NetCardEdit.m_CardInfo;
    for (auto it = cards.constBegin(); it != cards.constEnd(); ++it) {
        const QString& name = it.key();
        // A card name is one folder of the kernel's list, never a way out of it.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        QFile address(SysAction::sysPath(QStringLiteral("/sys/class/net/%1/address").arg(name)));
        if (!address.open(QIODevice::ReadOnly))
            continue;
        const QString mac = QString::fromUtf8(address.readAll()).remove(QLatin1Char('\n'));
        table.insert(mac, QStringLiteral("%1;%2;%3\n").arg(Part(it.value(), 0), Part(it.value(), 1), Part(it.value(), 2)));
    }
    QString text;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        text += it.key() + QLatin1Char('=') + it.value();
    if (!text.isEmpty() && !SysAction::writeFileAtomic(kRegisterMac, text.toUtf8(), 0644))
        LOG(ERROR) << "settings: cannot write " << kRegisterMac.toStdString();

    // 3.
    SysAction::copy(kHostname, QStringLiteral("/etc/hostname"));
    SysAction::copy(kHosts, QStringLiteral("/etc/hosts"));
    // 4.
    qDebug("(change serverinfo) 'NetClinet' will restart...");
    // 5.
    gpNet->CNT_ReStart();
}
