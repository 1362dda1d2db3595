#pragma once
// The device's network cards: configured addresses of the wired cards, the
// hardware addresses and the host name.

#include <QMap>
#include <QString>
#include <QStringList>

struct NetCard {
    QMap<QString, QStringList> m_CardInfo;   // name -> [address, netmask, gateway]
    QMap<QString, QString> m_Mac;            // name -> hardware address
    QString m_HostName;
};

// Card map from "/etc/network/interfaces" and the kernel's card list.
QMap<QString, QStringList> getNewNetCardInfo();

// Hardware address of every card but the loopback one.
QMap<QString, QString> getNetMac();

// The local host name.
QString getNetHostName();
