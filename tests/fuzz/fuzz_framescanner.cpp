// libFuzzer target of the I/O board's frame scanner. The input is a byte
// stream as the port might deliver it, preceded by two bytes of wanted
// outputs and one seed for how the stream is cut into reads; with bit 7 of
// the seed set, every 5F..F5 window gets its right sum first, so that
// mutations inside frames keep them valid.
//
// Fed in reads small enough that nothing is dropped, the scanner must find
// exactly the frames a plain scan of the whole stream finds; fed in any reads,
// it must keep its accumulator in bounds.

#include "engine/framescanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kCap = 1024;

StatusScan Reference(const uint8_t* d, size_t n, int wanted)
{
    StatusScan r;
    size_t i = 0;
    while (n - i >= 8) {
        const uint8_t* f = d + i;
        unsigned sum = 0;
        for (int k = 0; k < 6; ++k)
            sum += f[k];
        if (f[0] == 0x5F && f[6] == (sum & 0xFF) && f[7] == 0xF5) {
            r.inputs = (f[3] & 3) << 8 | f[2];
            if (((f[5] & 3) << 8 | f[4]) != wanted)
                r.outputsDiffer = true;
            ++r.frames;
            i += 8;
        } else {
            ++i;
        }
    }
    return r;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Feeds the stream in reads of at most maxRead bytes; returns the scans merged.
StatusScan Feed(const uint8_t* d, size_t n, int wanted, uint32_t seed, int maxRead)
{
    unsigned char acc[kCap];
    int len = 0;
    StatusScan total;
    size_t pos = 0;
    while (pos < n) {
        seed = seed * 1103515245u + 12345u;
        size_t chunk = 1 + (seed >> 16) % static_cast<uint32_t>(maxRead);
        if (chunk > n - pos)
            chunk = n - pos;
        const int before = len;
        const int took = AppendBytes(acc, &len, kCap, d + pos, static_cast<int>(chunk));
        Check(took >= 0 && took <= static_cast<int>(chunk) && len == before + took && len <= kCap);
        pos += chunk;
        const StatusScan s = ScanStatusFrames(acc, &len, wanted);
        Check(len >= 0 && len < 8);
        Check(s.frames >= 0 && s.frames <= (before + took) / 8);
        Check(s.frames == 0 ? s.inputs == -1 : (s.inputs >= 0 && s.inputs <= 0x3FF));
        Check(s.frames > 0 || !s.outputsDiffer);
        if (s.frames > 0) {
            total.frames += s.frames;
            total.inputs = s.inputs;
        }
        total.outputsDiffer = total.outputsDiffer || s.outputsDiffer;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int wanted = (data[0] | data[1] << 8) & 0x3FF;
    const uint32_t seed = data[2];
    std::vector<uint8_t> bytes(data + 3, data + size);
    if (seed & 0x80) {
        for (size_t i = 0; i + 8 <= bytes.size(); ++i)
            if (bytes[i] == 0x5F && bytes[i + 7] == 0xF5)
                bytes[i + 6] = calcLRC(&bytes[i], 6);
    }
    const uint8_t* stream = bytes.data();
    const size_t n = bytes.size();

    // Reads of up to 1017 bytes: with fewer than 8 left over nothing is dropped.
    const StatusScan ref = Reference(stream, n, wanted);
    const StatusScan got = Feed(stream, n, wanted, seed, kCap - 7);
    Check(got.frames == ref.frames);
    Check(got.inputs == ref.inputs);
    Check(got.outputsDiffer == ref.outputsDiffer);

    // Reads larger than the accumulator: bytes are dropped, bounds must hold.
    Feed(stream, n, wanted, seed ^ 0x5Au, 3 * kCap);

    unsigned char frame[6];
    BuildCommandFrame(frame, data[0], data[1] | data[2] << 8);
    Check(frame[0] == 0x5F && frame[5] == 0xF5 && frame[4] == calcLRC(frame, 4));
    return 0;
}
