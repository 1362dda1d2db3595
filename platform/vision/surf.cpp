/*
 * Scores a region by brute force: AddTemp keeps whole templates, Train only opens the model for
 * use, and Match runs Correlate for each template at each shift within the radius. The winning
 * pair's gain and offset then bring the image to the template's grey scale before pixels are
 * judged one by one. Nothing is computed ahead, so the time of a Match grows with templates times
 * shifts times pixels.
 */
#include "platform/vision/surf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool SURF::Create(int width, int height, const cv::Mat& mask)
{
    // Cleared before the checks, so a refused size or mask leaves an empty, invalid model and not
    // the former one.
    Clear();
    if (width < 1 || height < 1 || mask.type() != CV_8UC1 || mask.cols != width || mask.rows != height)
        return false;
    m_W = width;
    m_H = height;
    cv::compare(mask, 0, m_Mask, cv::CMP_NE);
    return true;
}

bool SURF::AddTemp(const cv::Mat& image, int shiftRadius, int diffLevel, int minScore)
{
    if (m_W < 1 || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return false;
    m_Temps.push_back(image.clone());
    // The cost grows with the square of the radius: 8 already means 17 x 17 = 289 comparisons per
    // template.
    m_Shift = std::clamp(shiftRadius, 0, 8);
    m_DiffLevel = std::max(0, diffLevel);
    m_MinScore = minScore;
    return true;
}

bool SURF::Train(int, int, int, int)
{
    m_Valid = m_W > 0 && !m_Temps.empty();
    return m_Valid;
}

void SURF::Clear()
{
    m_W = m_H = 0;
    m_Valid = false;
    m_Mask.release();
    m_Temps.clear();
}

namespace {

struct Corr {
    double score = 0.0;   // 0..100
    double gain = 1.0;    // image -> template
    double offset = 0.0;
};

// Normalised correlation of template t (at p) and image i (at p + shift) over
// the mask, exact integer sums so that an identical region scores 100.
Corr Correlate(const cv::Mat& t, const cv::Mat& i, const cv::Mat& mask, int sx, int sy, int diffLevel)
{
    const int w = t.cols, h = t.rows;
    std::int64_t n = 0, st = 0, si = 0, stt = 0, sii = 0, sti = 0;
    // Only the overlap is compared: with h = 10 and sy = 2, template rows 0 to 7 meet image rows 2
    // to 9.
    for (int y = std::max(0, -sy); y < std::min(h, h - sy); ++y) {
        const unsigned char* tp = t.ptr<unsigned char>(y);
        const unsigned char* ip = i.ptr<unsigned char>(y + sy);
        const unsigned char* mp = mask.ptr<unsigned char>(y);
        for (int x = std::max(0, -sx); x < std::min(w, w - sx); ++x) {
            if (!mp[x])
                continue;
            const int a = tp[x], b = ip[x + sx];
            ++n;
            st += a;
            si += b;
            stt += a * a;
            sii += b * b;
            sti += a * b;
        }
    }
    Corr c;
    if (n == 0)
        return c;
    // Variances and covariance scaled by n squared, which avoids division; 64 bits hold them up to
    // some 11 million masked pixels.
    const std::int64_t vt = n * stt - st * st;
    const std::int64_t vi = n * sii - si * si;
    const std::int64_t cv = n * sti - st * si;
    const double mt = double(st) / double(n), mi = double(si) / double(n);
    if (vt == 0 || vi == 0) {
        // A flat region matches a flat template of about the same grey level.
        const bool same = vt == 0 && vi == 0 && std::abs(mt - mi) <= diffLevel;
        c.score = same ? 100.0 : 0.0;
        return c;
    }
    // Both equalities hold only when the image is the template plus a constant; the square roots
    // could round that just below 1.
    double r = (cv == vt && cv == vi) ? 1.0 : double(cv) / (std::sqrt(double(vt)) * std::sqrt(double(vi)));
    r = std::clamp(r, 0.0, 1.0);
    c.score = 100.0 * r;
    // Ratio of the spreads: template levels 100 and 200 against image levels 50 and 100 give gain
    // 2 and offset 150 - 2 * 75 = 0.
    c.gain = std::sqrt(double(vt) / double(vi));
    c.offset = mt - c.gain * mi;
    return c;
}

}  // namespace

double SURF::Match(const cv::Mat& image, cv::Mat& output) const
{
    if (!m_Valid || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return 0.0;
    if (output.type() != CV_8UC1 || output.cols != m_W || output.rows != m_H)
        output.create(m_H, m_W, CV_8UC1);
    output.setTo(0);

    // The unshifted comparison first, so that a shift wins only when it is better.
    std::vector<cv::Point> shifts{cv::Point(0, 0)};
    for (int sy = -m_Shift; sy <= m_Shift; ++sy)
        for (int sx = -m_Shift; sx <= m_Shift; ++sx)
            if (sx || sy)
                shifts.emplace_back(sx, sy);
    Corr best;
    // Below any real score, so that even a score of 0 selects a template and shift for the
    // marking.
    best.score = -1.0;
    int bestT = 0, bestX = 0, bestY = 0;
    for (std::size_t k = 0; k < m_Temps.size(); ++k) {
        for (const cv::Point& s : shifts) {
            const Corr c = Correlate(m_Temps[k], image, m_Mask, s.x, s.y, m_DiffLevel);
            if (c.score > best.score + 1e-9) {
                best = c;
                bestT = int(k);
                bestX = s.x;
                bestY = s.y;
            }
        }
    }
    if (best.score < 0.0)
        return 0.0;

    if (best.score < m_MinScore) {
        const cv::Mat& t = m_Temps[std::size_t(bestT)];
        for (int y = 0; y < m_H; ++y) {
            const unsigned char* tp = t.ptr<unsigned char>(y);
            const unsigned char* mp = m_Mask.ptr<unsigned char>(y);
            unsigned char* op = output.ptr<unsigned char>(y);
            // Pixels shifted past the border took no part in the score; here they are judged
            // against the nearest edge pixel. Marks lie at template coordinates, not at shifted
            // ones.
            const int iy = std::clamp(y + bestY, 0, m_H - 1);
            const unsigned char* ip = image.ptr<unsigned char>(iy);
            for (int x = 0; x < m_W; ++x) {
                if (!mp[x])
                    continue;
                const int ix = std::clamp(x + bestX, 0, m_W - 1);
                const double v = best.gain * ip[ix] + best.offset;
                if (std::abs(v - tp[x]) > m_DiffLevel)
                    op[x] = 255;
            }
        }
    }
    return best.score;
}
