/*
 * Cuts replies off the front of a buffer that carries an unfinished one over to the next read.
 * feed() finds the separator, counts brackets to the end of a JSON value if one follows, and takes
 * the finished reply off before it starts on the next. The search position, nesting and string
 * state describe the reply at the front, so they must start anew for each reply.
 */
#include "network/replycutter.h"

#include <cjson/cJSON.h>

#include <algorithm>

namespace {
const QByteArray kSep("\r\n\r\n");

// After these kinds a bracket behind the separator is not taken as a body; it stays in the buffer.
bool EndsAtSeparator(const QByteArray& firstLine)
{
    return firstLine.contains("/back/") || firstLine.contains("/heart/") || firstLine.contains("/reline/");
}
}  // namespace

void ReplyCutter::clear()
{
    m_Held.clear();
    m_SepFrom = 0;
    m_Sep = -1;
    m_Scanned = m_Depth = 0;
    m_InString = m_Escaped = false;
}

QList<NetReply> ReplyCutter::feed(const QByteArray& bytes, bool* dropped)
{
    if (dropped)
        *dropped = false;
    m_Held += bytes;
    QList<NetReply> out;
    for (;;) {
        if (m_Sep < 0) {
            m_Sep = m_Held.indexOf(kSep, m_SepFrom);
            if (m_Sep < 0) {
                // The last three bytes may be the start of a separator: with 10 bytes held, the
                // next search starts at 7.
                m_SepFrom = std::max(0, static_cast<int>(m_Held.size() - kSep.size()) + 1);
                break;
            }
            m_Scanned = m_Depth = 0;
            m_InString = m_Escaped = false;
        }
        const int sep = m_Sep;
        const QByteArray header = m_Held.left(sep);
        const int restAt = sep + kSep.size();
        const int lineEnd = header.indexOf("\r\n");
        const QByteArray first = lineEnd < 0 ? header : header.left(lineEnd);
        int consumed = restAt;
        QByteArray body;
        if (!EndsAtSeparator(first) && restAt < m_Held.size()
            && (m_Held.at(restAt) == '{' || m_Held.at(restAt) == '[')) {
            // The object or array to its closing bracket, strings and escapes
            // skipped; scanned on from where the last read ended.
            const char* start = m_Held.constData() + restAt;
            const int len = m_Held.size() - restAt;
            int valueLen = -1;
            // Brackets inside strings must not count: {"a":"}"} ends at its ninth byte, not at the
            // quoted bracket.
            for (int i = m_Scanned; i < len; ++i) {
                const char c = start[i];
                if (m_InString) {
                    if (m_Escaped)
                        m_Escaped = false;
                    else if (c == '\\')
                        m_Escaped = true;
                    else if (c == '"')
                        m_InString = false;
                } else if (c == '"') {
                    m_InString = true;
                } else if (c == '{' || c == '[') {
                    // Both bracket kinds share one count; whether they pair up is left to cJSON.
                    ++m_Depth;
                } else if ((c == '}' || c == ']') && --m_Depth == 0) {
                    valueLen = i + 1;
                    break;
                }
            }
            if (valueLen < 0) {
                m_Scanned = len;
                break;   // cut short: wait for the rest
            }
            const char* end = nullptr;
            cJSON* v = cJSON_ParseWithLengthOpts(start, static_cast<size_t>(valueLen), &end, 0);
            if (v) {
                cJSON_Delete(v);
                body = QByteArray(start, static_cast<int>(end - start));
                consumed = restAt + body.size();
            } else {
                // A value cJSON rejects has no known end, so all bytes still held go out as this
                // body.
                body = m_Held.mid(restAt);
                consumed = m_Held.size();
            }
        }
        NetReply r;
        r.header = QString::fromUtf8(header).split(QStringLiteral("\r\n"));
        r.body = QString::fromUtf8(body);
        out << r;
        m_Held.remove(0, consumed);
        m_SepFrom = 0;
        m_Sep = -1;
    }
    // Checked after the cutting, so only an unfinished reply counts against the limit.
    if (m_Held.size() > kMaxHeld) {
        clear();
        if (dropped)
            *dropped = true;
    }
    return out;
}
