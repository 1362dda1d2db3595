/*
 * Turns plain text files of the system into maps keyed by card name. getNewNetCardInfo merges two
 * sources: the configuration file gives the addresses, and the kernel's list then decides which
 * cards stay. getNetMac walks the same kernel list and opens one small file per card it finds. The
 * file reads go through ReadToZero on a path mapped by SysAction::sysPath, and nothing is kept
 * between calls.
 */
#include "network/netcard.h"

#include "platform/sysaction.h"

#include <QFile>
#include <QHostInfo>

namespace {

// The order is address, netmask, gateway; the parser below overwrites these places by index.
const QStringList kDefaults{QStringLiteral("192.168.0.5"), QStringLiteral("255.255.255.0"),
                            QStringLiteral("192.168.0.1")};

// The file's text up to its first zero byte; empty when it cannot be read.
QByteArray ReadToZero(const QString& path, bool* opened = nullptr)
{
    QFile f(path);
    if (opened)
        *opened = false;
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return {};
    if (opened)
        *opened = true;
    QByteArray data = f.readAll();
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return data;
}

}  // namespace

QMap<QString, QStringList> getNewNetCardInfo()
{
    QMap<QString, QStringList> cards;
    const QByteArray conf = ReadToZero(SysAction::sysPath(QStringLiteral("/etc/network/interfaces")));
    if (conf.isEmpty())
        return cards;

    const QStringList stanzas = QString::fromLatin1(conf).split(QStringLiteral("\n\n"));
    for (const QString& stanza : stanzas) {
        const QStringList lines = stanza.split(QLatin1Char('\n'));
        bool wanted = false;
        for (const QString& l : lines) {
            if (l.contains(QLatin1String("auto"))) {
                // Loopback and commented-out lines do not qualify a stanza, but a later "auto"
                // line in the same stanza still can.
                wanted = !l.contains(QLatin1String("lo")) && !l.contains(QLatin1Char('#'));
                if (wanted)
                    break;
            }
        }
        if (!wanted)
            continue;
        QString name;
        QStringList v = kDefaults;
        for (const QString& l : lines) {
            if (l.contains(QLatin1String("auto")))
                name = l.mid(5);
            else if (l.contains(QLatin1String("address")))
                v[0] = l.mid(8);
            else if (l.contains(QLatin1String("netmask")))
                v[1] = l.mid(8);
            else if (l.contains(QLatin1String("gateway")))
                v[2] = l.mid(8);
        }
        cards[name] = v;
    }

    const QString dev = QString::fromLatin1(ReadToZero(SysAction::sysPath(QStringLiteral("/proc/net/dev"))));
    QStringList present;
    QStringList wireless;
    for (const QString& piece : dev.split(QLatin1Char(' '))) {
        if (!piece.contains(QLatin1Char(':')))
            continue;
        // The cut at the colon turns "eth0:" into "eth0".
        const QString name = piece.left(piece.indexOf(QLatin1Char(':')));
        present << name;
        if (name.contains(QLatin1String("wlan")))
            wireless << name;
    }
    // Wireless cards get the defaults even when the file configured them.
    for (const QString& w : wireless)
        cards[w] = kDefaults;
    // Configured cards the kernel does not list are dropped. Those that match are taken out of
    // `present`, which leaves the cards without a configuration for the last loop. If the kernel's
    // list cannot be read, `present` is empty and every card goes.
    for (auto it = cards.begin(); it != cards.end();) {
        if (!present.contains(it.key())) {
            it = cards.erase(it);
        } else {
            present.removeAll(it.key());
            ++it;
        }
    }
    for (const QString& name : present)
        if (!name.contains(QLatin1String("lo")) && !name.contains(QLatin1String("wlan")))
            cards[name] = kDefaults;
    return cards;
}

QMap<QString, QString> getNetMac()
{
    QMap<QString, QString> macs;
    const QByteArray dev = ReadToZero(SysAction::sysPath(QStringLiteral("/proc/net/dev")));
    if (dev.isEmpty())
        return macs;
    for (QString line : QString::fromLatin1(dev).split(QLatin1Char('\n'))) {
        // Names are padded with blanks, so "  eth0: 12 3" has to become "eth0:123" before the cut
        // at the colon.
        line.remove(QLatin1Char(' '));
        if (!line.contains(QLatin1Char(':')) || line.contains(QLatin1String("lo")))
            continue;
        const QString name = line.left(line.indexOf(QLatin1Char(':')));
        bool opened = false;
        QByteArray mac = ReadToZero(SysAction::sysPath(QStringLiteral("/sys/class/net/%1/address").arg(name)), &opened);
        // `opened` tells a missing address file, which skips the card, from an empty one, which
        // still makes an entry.
        if (!opened)
            continue;
        macs[name] = QString::fromLatin1(mac).remove(QLatin1Char('\n'));
    }
    return macs;
}

QString getNetHostName()
{
    return QHostInfo::localHostName();
}
