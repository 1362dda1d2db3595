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
    // bytes held without a whole reply are dropped (`*dropped` set). Each byte
    // is looked at about once however the data are cut into reads.
    QList<NetReply> feed(const QByteArray& bytes, bool* dropped = nullptr);
    void clear();
    int held() const { return m_Held.size(); }

private:
    QByteArray m_Held;
    // Where the search for the head reply's separator goes on.
    int m_SepFrom = 0;
    // The head reply's separator once found, and how far its JSON value has
    // been scanned (offset after the separator, nesting, inside a string).
    int m_Sep = -1;
    int m_Scanned = 0;
    int m_Depth = 0;
    bool m_InString = false;
    bool m_Escaped = false;
};
