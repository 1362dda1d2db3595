#include "platform/vision/graymatch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>

namespace {

constexpr short kOutside = 4000;

// Bit 7: beyond half the tolerance; bits 0..6 too: beyond the tolerance.
inline unsigned char Classify(int v, int lo, int hi, int half)
{
    const int beyond = std::max(lo - v, v - hi);
    return static_cast<unsigned char>((beyond > -half ? 128 : 0) | (beyond > 0 ? 127 : 0));
}

}  // namespace

bool GrayMatch::Create(int width, int height, const cv::Mat& mask, int shiftTolerance)
{
    Clear();
    if (width < 1 || height < 1 || mask.type() != CV_8UC1 || mask.cols != width || mask.rows != height)
        return false;
    m_W = width;
    m_H = height;
    m_HalfPixels = shiftTolerance > 0 ? std::min(shiftTolerance, 16) : 1;
    cv::compare(mask, 0, m_Mask, cv::CMP_NE);
    return true;
}

bool GrayMatch::AddTemp(const cv::Mat& image)
{
    if (m_W < 1 || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return false;
    m_Temps.push_back(image.clone());
    return true;
}

bool GrayMatch::Train(int sensitivity, int multiplier, int lightPercent)
{
    m_Valid = false;
    if (m_W < 1 || m_Temps.empty())
        return false;
    const double tol = std::max(0, sensitivity) * (1.0 + std::clamp(multiplier, 0, 3) / 2.0);
    const int t = static_cast<int>(std::lround(tol));
    m_HalfTol = (t + 1) / 2;
    m_LightPercent = std::clamp(lightPercent, 0, 100);

    // The range a pixel reaches when the image lies up to the tolerance off:
    // towards the extremes of its neighbourhood by that share of a pixel.
    const int radius = (m_HalfPixels + 1) / 2;
    const double share = double(m_HalfPixels) / (2.0 * radius);
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * radius + 1, 2 * radius + 1));
    cv::Mat lo, hi, e, d, el, dh;
    for (const cv::Mat& tmp : m_Temps) {
        cv::erode(tmp, e, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        cv::dilate(tmp, d, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        cv::addWeighted(tmp, 1.0 - share, e, share, 0.0, el, CV_16S);
        cv::addWeighted(tmp, 1.0 - share, d, share, 0.0, dh, CV_16S);
        if (lo.empty()) {
            lo = el.clone();
            hi = dh.clone();
        } else {
            cv::min(lo, el, lo);
            cv::max(hi, dh, hi);
        }
    }
    lo.convertTo(m_Lo, CV_16S, 1.0, -t);
    hi.convertTo(m_Hi, CV_16S, 1.0, t);
    // Where the templates saturate, the part may be brighter (darker) than
    // they show: a lower gain must not make that a difference.
    m_Hi.setTo(kOutside, hi >= 255);
    m_Lo.setTo(-kOutside, lo <= 0);
    // Outside the mask a range that nothing leaves, so matching needs no mask test.
    m_Lo.setTo(-kOutside, m_Mask == 0);
    m_Hi.setTo(kOutside, m_Mask == 0);
    m_Temps.clear();
    m_Temps.shrink_to_fit();
    m_Valid = true;
    return true;
}

void GrayMatch::Clear()
{
    m_W = m_H = 0;
    m_Valid = false;
    m_Mask.release();
    m_Temps.clear();
    m_Lo.release();
    m_Hi.release();
}

int GrayMatch::Match(const cv::Mat& image, cv::Mat& output, LightChange sceneLight) const
{
    if (!m_Valid || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return -1;
    if (output.type() != CV_8UC1 || output.cols != m_W || output.rows != m_H)
        output.create(m_H, m_W, CV_8UC1);

    // The image in the templates' light: (v - offset) / gain.
    const double share = m_LightPercent / 100.0;
    const double gain = std::clamp(1.0 + share * (sceneLight.gain - 1.0), kMinLightGain, kMaxLightGain);
    const double offset = std::clamp(share * sceneLight.offset, double(-kMaxLightOffset), double(kMaxLightOffset));
    cv::Mat level;
    image.convertTo(level, CV_16S, 1.0 / gain, -offset / gain);

    // Pixels beyond the tolerance seed a defect (255); pixels beyond half of
    // it (128) join the defect they touch, so that its blurred rim counts.
    // A saturated pixel (255 or 0) lies at least (at most) where it shows.
    int strong = 0;
    const int half = m_HalfTol;
    // Rows holding a seed: the rim's walk starts from those only.
    std::vector<unsigned char> seeded(std::size_t(m_H), 0);
    for (int y = 0; y < m_H; ++y) {
        const int before = strong;
        const unsigned char* im = image.ptr<unsigned char>(y);
        const short* lv = level.ptr<short>(y);
        const short* lo = m_Lo.ptr<short>(y);
        const short* hi = m_Hi.ptr<short>(y);
        unsigned char* out = output.ptr<unsigned char>(y);
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(char(-1));
        const __m128i negHalf = _mm_set1_epi16(short(-half)), c128 = _mm_set1_epi16(128), c127 = _mm_set1_epi16(127);
        __m128i seeds = zero;  // minus one per seed pixel, per lane
        for (; x + 16 <= m_W; x += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(im + x));
            const __m128i top = _mm_cmpeq_epi8(p, full), bottom = _mm_cmpeq_epi8(p, zero);
            __m128i o[2];
            __m128i st[2];
            for (int k = 0; k < 2; ++k) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lv + x + 8 * k));
                const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + x + 8 * k));
                const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + x + 8 * k));
                const __m128i t = k ? _mm_unpackhi_epi8(top, top) : _mm_unpacklo_epi8(top, top);
                const __m128i b = k ? _mm_unpackhi_epi8(bottom, bottom) : _mm_unpacklo_epi8(bottom, bottom);
                v = _mm_or_si128(_mm_and_si128(t, _mm_max_epi16(v, l)), _mm_andnot_si128(t, v));
                v = _mm_or_si128(_mm_and_si128(b, _mm_min_epi16(v, h)), _mm_andnot_si128(b, v));
                const __m128i beyond = _mm_max_epi16(_mm_sub_epi16(l, v), _mm_sub_epi16(v, h));
                st[k] = _mm_cmpgt_epi16(beyond, zero);
                o[k] = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(beyond, negHalf), c128), _mm_and_si128(st[k], c127));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(o[0], o[1]));
            seeds = _mm_add_epi16(seeds, _mm_add_epi16(st[0], st[1]));
        }
        alignas(16) short lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), seeds);
        for (short l : lanes)
            strong -= l;
#endif
        for (; x < m_W; ++x) {
            int v = lv[x];
            if (im[x] == 255)
                v = std::max(v, int(lo[x]));
            else if (im[x] == 0)
                v = std::min(v, int(hi[x]));
            out[x] = Classify(v, lo[x], hi[x], half);
            strong += out[x] == 255;
        }
        seeded[std::size_t(y)] = strong != before;
    }
    if (strong == 0) {
        output.setTo(0);
        return 0;
    }
    std::vector<cv::Point> stack;
    for (int y = 0; y < m_H; ++y) {
        if (!seeded[std::size_t(y)])
            continue;
        const unsigned char* out = output.ptr<unsigned char>(y);
        for (int x = 0; x < m_W; ++x)
            if (out[x] == 255)
                stack.emplace_back(x, y);
    }
    int count = strong;
    while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            const int y = p.y + dy;
            if (y < 0 || y >= m_H)
                continue;
            unsigned char* out = output.ptr<unsigned char>(y);
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx;
                if (x >= 0 && x < m_W && out[x] == 128) {
                    out[x] = 255;
                    ++count;
                    stack.emplace_back(x, y);
                }
            }
        }
    }
    // What the walk did not reach (128) is no difference.
    cv::threshold(output, output, 254, 255, cv::THRESH_BINARY);
    return count;
}
