#pragma once
// Cuts the local client's replies out of the bytes read from its connection.
// A reply is header lines, "\r\n\r\n", then a body; acknowledgements,
// heartbeats and restart requests end at the separator; any other reply has a
// body only when a JSON value follows the separator.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct NetReply {
    QStringList header;   // header lines, the first names the kind
    QString body;
};

class ReplyCutter {
public:
    static constexpr int kMaxHeld = 1024 * 1024;

    // Adds bytes read and returns the replies now whole. More than kMaxHeld
    // bytes held without a whole reply are dropped (`*dropped` set).
    QList<NetReply> feed(const QByteArray& bytes, bool* dropped = nullptr);
    void clear() { m_Held.clear(); }
    int held() const { return m_Held.size(); }

private:
    QByteArray m_Held;
};
