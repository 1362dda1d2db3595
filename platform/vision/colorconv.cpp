/*
 * Converts tightly packed images in one run of w * h pixels, so neither buffer may have padding
 * between rows. A null buffer or a size of zero or less leaves the destination untouched.
 */
#include "platform/vision/colorconv.h"

#include <algorithm>
#include <cstddef>

void RGB2RGBA(unsigned char* dst, const unsigned char* src, int w, int h)
{
    if (!dst || !src || w <= 0 || h <= 0)
        return;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i, src += 3, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
    }
}

void RGBA2Gray(unsigned char* dst, const unsigned char* src, int w, int h)
{
    if (!dst || !src || w <= 0 || h <= 0)
        return;
    // White gives (256 * 255 + 128) >> 8 = 255, so the sum cannot overflow a byte; pure red gives
    // 77.
    const std::size_t n = std::size_t(w) * std::size_t(h);
    // Fixed-point weights summing to 256, rounded.
    for (std::size_t i = 0; i < n; ++i, src += 4)
        dst[i] = static_cast<unsigned char>((29 * src[0] + 150 * src[1] + 77 * src[2] + 128) >> 8);
}

void RGBA2Hue(unsigned char* dst, const unsigned char* src, int w, int h)
{
    if (!dst || !src || w <= 0 || h <= 0)
        return;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i, src += 4) {
        const int b = src[0], g = src[1], r = src[2];
        const int mx = std::max(r, std::max(g, b));
        const int mn = std::min(r, std::min(g, b));
        const int c = mx - mn;
        if (c == 0) {
            dst[i] = 0;
            continue;
        }
        // Hue in sixths of the circle, scaled so that a full turn is 256, rounded.
        float h6;
        if (mx == r)
            h6 = float(g - b) / float(c);
        else if (mx == g)
            h6 = 2.0f + float(b - r) / float(c);
        else
            h6 = 4.0f + float(r - g) / float(c);
        // Reds leaning to blue come out negative: -0.5 becomes 5.5, the same place on the circle.
        if (h6 < 0.0f)
            h6 += 6.0f;
        // Blue has h6 = 4, giving 171. Values just under 6 round to 256, which the mask below
        // wraps to 0, the red they are next to.
        const int hue = int(h6 * (256.0f / 6.0f) + 0.5f);
        dst[i] = static_cast<unsigned char>(hue & 255);
    }
}

void Gray2RGBA(unsigned char* dst, const unsigned char* src, int w, int h)
{
    if (!dst || !src || w <= 0 || h <= 0)
        return;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n; ++i, dst += 4) {
        dst[0] = dst[1] = dst[2] = src[i];
        dst[3] = 255;
    }
}
