#pragma once
// Checks a PCM WAV file before it reaches the sound device.

#include <cstdint>
#include <cstdio>
#include <string>

struct WavFormat {
    int channels = 0;
    unsigned int rate = 0;
    int bits = 0;
    int blockAlign = 0;       // bytes per frame
    long dataOffset = 0;      // first sample byte
    long dataSize = 0;        // sample bytes, cut to what the file holds

    // Same device set-up (the data position does not matter).
    bool sameDevice(const WavFormat& o) const
    {
        return channels == o.channels && rate == o.rate && bits == o.bits && blockAlign == o.blockAlign;
    }
};

// Reads the RIFF chunks of `f` from its start: "RIFF"/"WAVE", a "fmt " chunk
// of audio format 1 (PCM) with 8, 16 or 24 bits per sample, at least one
// channel, a rate above 0 and block align = channels x bits / 8, and a "data"
// chunk. True with `out` filled; false with the reason in `why`.
bool CheckWav(std::FILE* f, WavFormat& out, std::string& why);
