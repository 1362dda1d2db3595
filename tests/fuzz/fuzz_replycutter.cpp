// libFuzzer target of the reporting service's reply cutter. The input is the
// byte stream a local client might send, preceded by one seed for how it is
// cut into reads.
//
// However the stream is cut, the cutter must hold no more than its bound and
// give the replies a whole read gives, up to the first reply whose body is
// not one JSON value (such a body runs to the end of the data held, which
// depends on the reads). A read is never cut just after a separator: a reply
// there is taken without a body, as the client sends body and header together.

#include "network/replycutter.h"

#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool IsOneValue(const QString& body)
{
    const QByteArray b = body.toUtf8();
    const char* end = nullptr;
    cJSON* v = cJSON_ParseWithLengthOpts(b.constData(), static_cast<size_t>(b.size()), &end, 0);
    const bool one = v && end == b.constData() + b.size();
    cJSON_Delete(v);
    return one;
}

QList<NetReply> Feed(const QByteArray& stream, uint32_t seed, int maxRead)
{
    ReplyCutter cut;
    QList<NetReply> all;
    int pos = 0;
    while (pos < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        int chunk = 1 + static_cast<int>((seed >> 16) % static_cast<uint32_t>(maxRead));
        chunk = std::min(chunk, static_cast<int>(stream.size()) - pos);
        while (pos + chunk < stream.size() && pos + chunk >= 4 && stream.mid(pos + chunk - 4, 4) == "\r\n\r\n")
            ++chunk;
        bool dropped = true;
        const QList<NetReply> got = cut.feed(stream.mid(pos, chunk), &dropped);
        Check(cut.held() <= ReplyCutter::kMaxHeld);
        Check(cut.held() <= pos + chunk);
        Check(!dropped);
        for (const NetReply& r : got)
            Check(!r.header.isEmpty());
        all += got;
        pos += chunk;
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > static_cast<size_t>(ReplyCutter::kMaxHeld))
        return 0;
    const uint32_t seed = data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    const QList<NetReply> whole = Feed(stream, 0, std::max<int>(1, stream.size()));
    for (int maxRead : {1, 7, 64}) {
        const QList<NetReply> cut = Feed(stream, seed, maxRead);
        for (int i = 0; i < whole.size(); ++i) {
            const bool runsToEnd = !whole[i].body.isEmpty() && !IsOneValue(whole[i].body);
            Check(i < cut.size());
            Check(cut[i].header == whole[i].header);
            if (runsToEnd)
                break;
            Check(cut[i].body == whole[i].body);
            if (i == whole.size() - 1)
                Check(cut.size() == whole.size());
        }
        if (whole.isEmpty())
            Check(cut.isEmpty());
    }
    return 0;
}
