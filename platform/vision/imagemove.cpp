#include "platform/vision/imagemove.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MM_HAVE_SIMD_PATH 1
#endif

namespace {

// The caller's buffer is written in place; a missing one is made.
bool PrepareDestination(const cv::Mat& src, cv::Mat& dst)
{
    if (src.empty() || src.type() != CV_8UC1)
        return false;
    if (dst.size() != src.size() || dst.type() != src.type())
        dst.create(src.size(), src.type());
    return true;
}

inline unsigned char Bilinear(const unsigned char* base, std::size_t step, int X, int Y)
{
    const unsigned char* p = base + std::size_t(Y >> 16) * step + std::size_t(X >> 16);
    const int fx = (X >> 8) & 255, fy = (Y >> 8) & 255;
    const int top = p[0] * 256 + (p[1] - p[0]) * fx;
    const int bot = p[step] * 256 + (p[step + 1] - p[step]) * fx;
    return static_cast<unsigned char>((top * 256 + (bot - top) * fy + 32768) >> 16);
}

// The columns x in [first, last) of a row where v0 + x * dv lies in [0, vmax).
std::pair<int, int> InsideRange(int v0, int dv, int vmax, int w)
{
    auto in = [&](int x) {
        const long long v = (long long)v0 + (long long)x * dv;
        return v >= 0 && v < vmax;
    };
    if (dv == 0)
        return in(0) ? std::pair<int, int>(0, w) : std::pair<int, int>(0, 0);
    // Estimate by floating point, then settle the ends exactly.
    double a = -double(v0) / dv, b = (double(vmax) - v0) / dv;
    if (a > b)
        std::swap(a, b);
    int lo = std::clamp(int(std::floor(a)) - 1, 0, w), hi = std::clamp(int(std::ceil(b)) + 1, 0, w);
    while (lo < hi && !in(lo))
        ++lo;
    while (hi > lo && !in(hi - 1))
        --hi;
    return {lo, hi};
}


#ifdef MM_HAVE_SIMD_PATH
// The row pair of each lane: row first + (0, 1 or 2 as the lane says).
__attribute__((target("sse4.1"))) inline __m128i Pick(const __m128i* r, const __m128i& c, const __m128i& is1, const __m128i& is2)
{
    const __m128i a = _mm_shuffle_epi8(r[0], c), b = _mm_shuffle_epi8(r[1], c), e = _mm_shuffle_epi8(r[2], c);
    return _mm_blendv_epi8(_mm_blendv_epi8(a, b, is1), e, is2);
}

// Eight pixels a step without gathers: while the eight source positions lie
// within four consecutive rows and sixteen consecutive columns (turns up to
// about 16 degrees), the four rows are loaded whole and each pixel's pair
// is picked by a byte shuffle. Returns the pixels done; the rest of the row
// (and steps that do not fit) go the scalar way.
__attribute__((target("sse4.1"))) int BilinearRowSse41(const unsigned char* base, std::size_t step, int w, int h,
                                                        int X, int Y, int sx, int sy, int n, unsigned char* d)
{
    const __m128i k03 = _mm_setr_epi32(0, 1, 2, 3), k47 = _mm_setr_epi32(4, 5, 6, 7);
    const __m128i vsx = _mm_set1_epi32(sx), vsy = _mm_set1_epi32(sy);
    const __m128i m255 = _mm_set1_epi32(255), c256 = _mm_set1_epi32(256), zero = _mm_setzero_si128();
    const __m128i one8 = _mm_set1_epi8(1), two8 = _mm_set1_epi8(2), round = _mm_set1_epi32(1 << 14);
    int done = 0;
    for (; done + 8 <= n; done += 8) {
        const int Xs = X + done * sx, Ys = Y + done * sy;
        const int ix0 = Xs >> 16, ix7 = (Xs + 7 * sx) >> 16;
        const int iy0 = Ys >> 16, iy7 = (Ys + 7 * sy) >> 16;
        const int r0 = std::min(iy0, iy7), span = std::abs(iy7 - iy0);
        if (span > 2 || ix7 < ix0 || ix7 - ix0 > 13 || r0 < 0 || r0 + 3 > h - 1 || ix0 < 0 || ix0 + 16 > w)
            break;
        const __m128i xl = _mm_add_epi32(_mm_set1_epi32(Xs), _mm_mullo_epi32(k03, vsx));
        const __m128i xh = _mm_add_epi32(_mm_set1_epi32(Xs), _mm_mullo_epi32(k47, vsx));
        const __m128i yl = _mm_add_epi32(_mm_set1_epi32(Ys), _mm_mullo_epi32(k03, vsy));
        const __m128i yh = _mm_add_epi32(_mm_set1_epi32(Ys), _mm_mullo_epi32(k47, vsy));
        const __m128i ixv = _mm_set1_epi32(ix0), ryv = _mm_set1_epi32(r0);
        const __m128i col16 = _mm_packs_epi32(_mm_sub_epi32(_mm_srai_epi32(xl, 16), ixv), _mm_sub_epi32(_mm_srai_epi32(xh, 16), ixv));
        const __m128i row16 = _mm_packs_epi32(_mm_sub_epi32(_mm_srai_epi32(yl, 16), ryv), _mm_sub_epi32(_mm_srai_epi32(yh, 16), ryv));
        const __m128i col = _mm_packus_epi16(col16, col16), col1 = _mm_add_epi8(col, one8);
        const __m128i row = _mm_packus_epi16(row16, row16);
        const __m128i is1 = _mm_cmpeq_epi8(row, one8), is2 = _mm_cmpeq_epi8(row, two8);
        const unsigned char* p = base + std::size_t(r0) * step + std::size_t(ix0);
        __m128i r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t(k) * step));
        const __m128i p00 = _mm_unpacklo_epi8(Pick(r, col, is1, is2), zero), p01 = _mm_unpacklo_epi8(Pick(r, col1, is1, is2), zero);
        const __m128i p10 = _mm_unpacklo_epi8(Pick(r + 1, col, is1, is2), zero), p11 = _mm_unpacklo_epi8(Pick(r + 1, col1, is1, is2), zero);
        // Weights (256 - f, f) as 16-bit pairs, one pair per 32-bit lane.
        const __m128i fxl = _mm_and_si128(_mm_srai_epi32(xl, 8), m255), fxh = _mm_and_si128(_mm_srai_epi32(xh, 8), m255);
        const __m128i fyl = _mm_and_si128(_mm_srai_epi32(yl, 8), m255), fyh = _mm_and_si128(_mm_srai_epi32(yh, 8), m255);
        const __m128i wxl = _mm_or_si128(_mm_sub_epi32(c256, fxl), _mm_slli_epi32(fxl, 16));
        const __m128i wxh = _mm_or_si128(_mm_sub_epi32(c256, fxh), _mm_slli_epi32(fxh, 16));
        const __m128i wyl = _mm_or_si128(_mm_sub_epi32(c256, fyl), _mm_slli_epi32(fyl, 16));
        const __m128i wyh = _mm_or_si128(_mm_sub_epi32(c256, fyh), _mm_slli_epi32(fyh, 16));
        // Along x, halved to fit 16 bits, then along y.
        const __m128i tl = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(p00, p01), wxl), 1);
        const __m128i th = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(p00, p01), wxh), 1);
        const __m128i bl = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(p10, p11), wxl), 1);
        const __m128i bh = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(p10, p11), wxh), 1);
        const __m128i vl = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_or_si128(tl, _mm_slli_epi32(bl, 16)), wyl), round), 15);
        const __m128i vh = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_or_si128(th, _mm_slli_epi32(bh, 16)), wyh), round), 15);
        const __m128i v16 = _mm_packus_epi32(vl, vh);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + done), _mm_packus_epi16(v16, v16));
    }
    return done;
}

bool HasSse41()
{
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

}  // namespace

void MoveImage(const cv::Mat& src0, cv::Mat& dst, int dx, int dy)
{
    if (!PrepareDestination(src0, dst))
        return;
    cv::Mat src = src0;
    if (src.data == dst.data)
        src = src0.clone();
    const int w = src.cols, h = src.rows;
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - dy, 0, h - 1);
        const unsigned char* s = src.ptr<unsigned char>(sy);
        unsigned char* d = dst.ptr<unsigned char>(y);
        // Columns that read inside the source, and the edges repeated around them.
        const int x0 = std::clamp(dx, 0, w);
        const int x1 = std::clamp(w + dx, 0, w);
        if (x1 > x0)
            std::memcpy(d + x0, s + (x0 - dx), std::size_t(x1 - x0));
        if (x0 > 0)
            std::memset(d, s[0], std::size_t(x0));
        if (x1 < w)
            std::memset(d + x1, s[w - 1], std::size_t(w - x1));
    }
}

void TransformImage(const cv::Mat& src0, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle)
{
    if (!PrepareDestination(src0, dst))
        return;
    cv::Mat src = src0;
    if (src.data == dst.data)
        src = src0.clone();
    const double a = angle * CV_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Map from destination to source: q = R p + (centre - shift - R centre).
    const double tx = centre.x - shift.x - (c * centre.x - s * centre.y);
    const double ty = centre.y - shift.y - (s * centre.x + c * centre.y);

    // Bilinear in 16.16 fixed point, row by row; the columns whose four source
    // pixels all lie inside take the fast path, the others clamp to the edge.
    const int w = src.cols, h = src.rows;
    const int maxX = (w - 1) << 16, maxY = (h - 1) << 16;
    const int sx = int(std::lround(c * 65536.0)), sy = int(std::lround(s * 65536.0));
    const std::size_t step = src.step[0];
    const unsigned char* base = src.data;
    auto edge = [&](int X, int Y) {
        const int cx = std::clamp(X, 0, maxX), cy = std::clamp(Y, 0, maxY);
        const int ix = cx >> 16, iy = cy >> 16;
        const int jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
        const int fx = (cx >> 8) & 255, fy = (cy >> 8) & 255;
        const unsigned char* r0 = src.ptr<unsigned char>(iy);
        const unsigned char* r1 = src.ptr<unsigned char>(jy);
        const int top = r0[ix] * 256 + (r0[jx] - r0[ix]) * fx;
        const int bot = r1[ix] * 256 + (r1[jx] - r1[ix]) * fx;
        return static_cast<unsigned char>((top * 256 + (bot - top) * fy + 32768) >> 16);
    };
    for (int y = 0; y < h; ++y) {
        const int X0 = int(std::lround((-s * y + tx) * 65536.0));
        const int Y0 = int(std::lround((c * y + ty) * 65536.0));
        unsigned char* d = dst.ptr<unsigned char>(y);
        const auto [ax, bx] = InsideRange(X0, sx, maxX, w);
        const auto [ay, by] = InsideRange(Y0, sy, maxY, w);
        const int lo = std::max(ax, ay), hi = std::max(lo, std::min(bx, by));
        for (int x = 0; x < lo; ++x)
            d[x] = edge(X0 + x * sx, Y0 + x * sy);
        int X = X0 + lo * sx, Y = Y0 + lo * sy;
        int x = lo;
#ifdef MM_HAVE_SIMD_PATH
        if (HasSse41()) {
            // Steps that do not fit are done one by one, then the fast way resumes.
            while (x < hi) {
                const int k = BilinearRowSse41(base, step, w, h, X, Y, sx, sy, hi - x, d + x);
                x += k;
                X += k * sx;
                Y += k * sy;
                if (hi - x < 8)
                    break;
                for (const int stop = std::min(hi, x + 8); x < stop; ++x, X += sx, Y += sy)
                    d[x] = Bilinear(base, step, X, Y);
            }
        }
#endif
        for (; x < hi; ++x, X += sx, Y += sy)
            d[x] = Bilinear(base, step, X, Y);
        for (int x = hi; x < w; ++x)
            d[x] = edge(X0 + x * sx, Y0 + x * sy);
    }
}
