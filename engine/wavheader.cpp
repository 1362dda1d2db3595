/*
 * Walks the chunks of a RIFF file until it reaches the sample data, and accepts only plain PCM
 * layouts. The format chunk has to come before the data chunk, because the walk ends at the data.
 * Numbers are put together byte by byte, so the result does not depend on the byte order of the
 * machine.
 */
#include "engine/wavheader.h"

#include <cstring>

namespace {

std::uint32_t le32(const unsigned char* p)
{
    // Lowest byte first: 44 AC 00 00 (hex) gives 68 + 172 * 256 = 44100.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool CheckWav(std::FILE* f, WavFormat& out, std::string& why)
{
    // Reset first, so nothing from an earlier file survives. After a refusal some fields may
    // already be filled; use them only when the result is true.
    out = WavFormat();
    if (std::fseek(f, 0, SEEK_END) != 0) {
        why = "cannot seek";
        return false;
    }
    const long fileSize = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);

    unsigned char riff[12];
    if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }

    bool haveFmt = false;
    long pos = 12;
    while (pos + 8 <= fileSize) {
        unsigned char head[8];
        // Seeks for each chunk, since a format chunk may be longer than the 16 bytes read from it
        // and unknown chunks are not read at all.
        std::fseek(f, pos, SEEK_SET);
        if (std::fread(head, 1, 8, f) != 8)
            break;
        const long size = static_cast<long>(le32(head + 4));
        const long body = pos + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || std::fread(fmt, 1, 16, f) != 16) {
                why = "fmt chunk too short";
                return false;
            }
            const int format = le16(fmt);
            out.channels = le16(fmt + 2);
            out.rate = le32(fmt + 4);
            out.blockAlign = le16(fmt + 12);
            out.bits = le16(fmt + 14);
            if (format != 1) {
                why = "audio format " + std::to_string(format) + " is not PCM";
                return false;
            }
            if (out.bits != 8 && out.bits != 16 && out.bits != 24) {
                why = std::to_string(out.bits) + " bits per sample (8, 16 or 24 only)";
                return false;
            }
            if (out.channels < 1 || out.rate == 0) {
                why = "no channels or no sample rate";
                return false;
            }
            // For example, 2 channels of 16 bits need a block align of 4.
            if (out.blockAlign != out.channels * out.bits / 8) {
                why = "block align " + std::to_string(out.blockAlign) + " is not channels x bits / 8";
                return false;
            }
            haveFmt = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFmt) {
                why = "data chunk before the fmt chunk";
                return false;
            }
            out.dataOffset = body;
            // A header may promise more than the file holds: with 1000 bytes announced and 600
            // left after the chunk head, the size becomes 600.
            out.dataSize = size < fileSize - body ? size : fileSize - body;
            return true;
        }
        // A chunk of 5 bytes takes up 6, so the next head starts at body + 6; an even size adds
        // nothing.
        pos = body + size + (size & 1);   // chunks are padded to even sizes
    }
    why = haveFmt ? "no data chunk" : "no fmt chunk";
    return false;
}
