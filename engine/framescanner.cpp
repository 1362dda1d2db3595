/*
 * Builds the command frames for the I/O board and picks its status frames out of a byte stream
 * that may arrive in pieces. AppendBytes adds to an accumulator that ScanStatusFrames then
 * consumes, leaving an incomplete tail for the next call, so both must be given the same buffer
 * and length.
 */
#include "engine/framescanner.h"

#include <cstring>

unsigned char calcLRC(const unsigned char* data, int n)
{
    unsigned int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += data[i];
    return static_cast<unsigned char>(sum & 0xFF);
}

void BuildCommandFrame(unsigned char* frame, int command, int value)
{
    frame[0] = kFrameStart;
    frame[1] = static_cast<unsigned char>(command);
    frame[2] = static_cast<unsigned char>(value & 0xFF);
    frame[3] = static_cast<unsigned char>((value >> 8) & 0xFF);
    frame[4] = calcLRC(frame, 4);
    frame[5] = kFrameEnd;
}

int AppendBytes(unsigned char* acc, int* len, int cap, const unsigned char* src, int n)
{
    int room = cap - *len;
    if (room < 0)
        room = 0;
    const int take = n < room ? (n > 0 ? n : 0) : room;
    if (take > 0)
        std::memcpy(acc + *len, src, static_cast<size_t>(take));
    *len += take;
    return take;
}

StatusScan ScanStatusFrames(unsigned char* acc, int* len, int wantedOut)
{
    StatusScan r;
    int i = 0;
    while (*len - i >= kStatusFrameLen) {
        const unsigned char* f = acc + i;
        if (f[0] == kFrameStart && f[6] == calcLRC(f, 6) && f[7] == kFrameEnd) {
            // Low byte first: f[2] = 0x05 and f[3] = 0x02 give 0x205.
            r.inputs = (f[3] & 3) << 8 | f[2];
            const int echo = (f[5] & 3) << 8 | f[4];
            if (echo != wantedOut)
                r.outputsDiffer = true;
            ++r.frames;
            i += kStatusFrameLen;
        } else {
            // Skipping just one byte matters, because a real frame may begin inside a rejected
            // candidate.
            ++i;
        }
    }
    const int rest = *len - i;
    if (i > 0 && rest > 0)
        std::memmove(acc, acc + i, static_cast<size_t>(rest));
    *len = rest;
    return r;
}
