#include "network/replycutter.h"

#include <cjson/cJSON.h>

namespace {
const QByteArray kSep("\r\n\r\n");

bool EndsAtSeparator(const QByteArray& firstLine)
{
    return firstLine.contains("/back/") || firstLine.contains("/heart/") || firstLine.contains("/reline/");
}
}  // namespace

QList<NetReply> ReplyCutter::feed(const QByteArray& bytes, bool* dropped)
{
    if (dropped)
        *dropped = false;
    m_Held += bytes;
    QList<NetReply> out;
    for (;;) {
        const int sep = m_Held.indexOf(kSep);
        if (sep < 0)
            break;
        const QByteArray header = m_Held.left(sep);
        const int restAt = sep + kSep.size();
        const int lineEnd = header.indexOf("\r\n");
        const QByteArray first = lineEnd < 0 ? header : header.left(lineEnd);
        int consumed = restAt;
        QByteArray body;
        if (!EndsAtSeparator(first) && restAt < m_Held.size()
            && (m_Held.at(restAt) == '{' || m_Held.at(restAt) == '[')) {
            const char* start = m_Held.constData() + restAt;
            const size_t len = static_cast<size_t>(m_Held.size() - restAt);
            const char* end = nullptr;
            cJSON* v = cJSON_ParseWithLengthOpts(start, len, &end, 0);
            if (v) {
                cJSON_Delete(v);
                body = QByteArray(start, static_cast<int>(end - start));
                consumed = restAt + body.size();
            } else {
                // An error at the last byte held means the value is cut short.
                const char* err = cJSON_GetErrorPtr();
                if (err && err >= start + len - 1)
                    break;
                body = m_Held.mid(restAt);
                consumed = m_Held.size();
            }
        }
        NetReply r;
        r.header = QString::fromUtf8(header).split(QStringLiteral("\r\n"));
        r.body = QString::fromUtf8(body);
        out << r;
        m_Held.remove(0, consumed);
    }
    if (m_Held.size() > kMaxHeld) {
        m_Held.clear();
        if (dropped)
            *dropped = true;
    }
    return out;
}
