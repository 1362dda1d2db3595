#include "network/replycutter.h"

#include <cjson/cJSON.h>

namespace {
const QByteArray kSep("\r\n\r\n");

// Length of the object or array that starts at `p`, or -1 when the data end
// before it closes (strings and escapes skipped).
int ValueLength(const char* p, int len)
{
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < len; ++i) {
        const char c = p[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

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
            const int len = m_Held.size() - restAt;
            const int valueLen = ValueLength(start, len);
            if (valueLen < 0)
                break;   // cut short: wait for the rest
            const char* end = nullptr;
            cJSON* v = cJSON_ParseWithLengthOpts(start, static_cast<size_t>(valueLen), &end, 0);
            if (v) {
                cJSON_Delete(v);
                body = QByteArray(start, static_cast<int>(end - start));
                consumed = restAt + body.size();
            } else {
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
