/*
 * Learns a grey template and finds its position and turn in other 8-bit images by normalised
 * correlation. CreateShape prepares edge points for each pyramid level, a rotated point set for
 * each trial angle on the coarsest level, and a grid of points for the final score. Find builds
 * the same pyramid of the search image, lets CoarseSearch propose poses, follows them down with
 * Refine and rates them with Score. A Pose holds where the template's reference point lies, in
 * pixels of the current level. Find also uses members as scratch space, so one object must not
 * serve two searches at once.
 */
#include "platform/vision/findshape.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Counts halvings: at 6 the coarsest image is 64 times smaller a side than the full one.
constexpr int kMaxLevels = 6;
constexpr int kMaxEdgePoints = 3000;    // per level
constexpr int kMaxCoarsePoints = 1600;
constexpr int kScorePoints = 8000;
constexpr int kCandidates = 3;
constexpr double kSureNcc = 0.8;        // below this the search widens past the search image

// Reads the pixel and its right, lower and diagonal neighbours without a bounds test, so callers
// must have passed the position through Inside. Truncation equals rounding down only because x and
// y are not negative.
inline float Bilinear(const cv::Mat& img, double x, double y)
{
    const int ix = int(x), iy = int(y);
    const float fx = float(x - ix), fy = float(y - iy);
    const unsigned char* r0 = img.ptr<unsigned char>(iy) + ix;
    const unsigned char* r1 = r0 + img.step[0];
    const float a = r0[0] + fx * (float(r0[1]) - float(r0[0]));
    const float b = r1[0] + fx * (float(r1[1]) - float(r1[0]));
    return a + fy * (b - a);
}

// The strict upper limit leaves room for Bilinear's extra column and row: in an image 100 wide,
// 98.9 uses columns 98 and 99, while 99.0 is refused.
inline bool Inside(const cv::Mat& img, double x, double y)
{
    return x >= 0.0 && y >= 0.0 && x < img.cols - 1 && y < img.rows - 1;
}

// Normalised correlation from sums; NaN-free.
inline double Ncc(double n, double st, double st2, double si, double si2, double sti, bool anyPolarity)
{
    // These are variances times n squared, and the numerator below carries the same factor, so it
    // cancels. A flat template or image part has no variance and scores 0 instead of dividing by
    // zero.
    const double vt = n * st2 - st * st;
    const double vi = n * si2 - si * si;
    if (vt <= 0.0 || vi <= 0.0)
        return 0.0;
    const double r = (n * sti - st * si) / std::sqrt(vt * vi);
    return anyPolarity ? std::abs(r) : r;
}

}  // namespace

// CreateShape starts with this and sets m_Valid only as its last step, so a failed teach leaves an
// object that Find refuses.
void FindShape::Clear()
{
    m_Valid = false;
    m_AngleRange = 0;
    m_Levels.clear();
    m_CoarsePts.clear();
    m_CoarseVal.clear();
    // The sums belong to the coarse points: a rebuild on stale sums saw a flat template.
    m_CoarseSum = 0;
    m_CoarseSum2 = 0;
    m_Angles.clear();
    m_Offsets.clear();
    m_OffsetBox.clear();
    m_ScorePts.clear();
}

int FindShape::CreateShape(const cv::Mat& templ, double minContrast, int levels, int angleRange, int centreX, int centreY,
                           bool anyPolarity, int maxGrey, cv::Mat mask, int minScore, int /*reserved*/)
{
    Clear();
    if (templ.empty() || templ.type() != CV_8UC1 || templ.cols < 8 || templ.rows < 8)
        return 0;
    if (mask.empty())
        mask = cv::Mat(templ.size(), CV_8UC1, cv::Scalar(255));
    if (mask.type() != CV_8UC1 || mask.size() != templ.size())
        return 0;

    // The centre is given in the coordinates of the image that templ was cut from. With centre
    // (320,240) and a cut starting at (300,200), m_Ref is (20,40) inside the template, while
    // m_RefImage keeps (320,240) for the result of Find.
    cv::Size whole;
    cv::Point ofs;
    templ.locateROI(whole, ofs);
    m_RefImage = cv::Point2d(centreX, centreY);
    m_Ref = cv::Point2d(centreX - ofs.x, centreY - ofs.y);
    m_Size = templ.size();
    m_AngleRange = std::clamp(angleRange, 0, 180);
    m_AnyPolarity = anyPolarity;
    m_MinScore = minScore;

    // Usable pixels: inside the mask and not brighter than maxGrey.
    cv::Mat use;
    cv::compare(mask, 0, use, cv::CMP_NE);
    if (maxGrey < 255)
        use.setTo(0, templ > maxGrey);

    // Levels: the coarsest keeps at least 16 pixels a side and 400 in all.
    int top = 0;
    // A given count is only capped, without the size test. Counted automatically, 100 x 80 allows
    // 50 x 40 and 25 x 20 but not 12 x 10, so top is 2.
    if (levels > 0) {
        top = std::min(levels, kMaxLevels);
    } else {
        while (top < kMaxLevels) {
            const int w = templ.cols >> (top + 1), h = templ.rows >> (top + 1);
            if (w < 16 || h < 16 || w * h < 400)
                break;
            ++top;
        }
    }

    std::vector<cv::Mat> timg{templ.clone()}, tuse{use};
    for (int l = 1; l <= top; ++l) {
        cv::Mat t, u;
        cv::pyrDown(timg.back(), t);
        // A coarse pixel is usable only when every full pixel under it is.
        cv::resize(tuse.back(), u, t.size(), 0, 0, cv::INTER_AREA);
        // The averaged mask is 255 only for fully usable blocks; one unusable pixel in four gives
        // about 191 and drops the coarse pixel.
        cv::compare(u, 254, u, cv::CMP_GT);
        timg.push_back(t);
        tuse.push_back(u);
    }

    // Edge points of each level, spread over the template by a grid of cells.
    m_Levels.resize(std::size_t(top) + 1);
    for (int l = 0; l <= top; ++l) {
        const cv::Mat& t = timg[std::size_t(l)];
        cv::Mat u;
        // Shrinking the mask by one pixel keeps the gradients below from reading an unusable
        // neighbour, which would make the mask's outline look like an edge.
        cv::erode(tuse[std::size_t(l)], u, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        const double scale = 1.0 / double(1 << l);
        const double rx = m_Ref.x * scale, ry = m_Ref.y * scale;
        const double minMag = minContrast > 0.0 ? minContrast : 2.0;
        const int area = std::max(1, cv::countNonZero(u));
        // Two points are kept per cell, so the cell size follows from the wanted total: 60000
        // usable pixels give 7 x 7 cells and about 2450 points.
        const int cell = std::max(2, int(std::sqrt(2.0 * area / kMaxEdgePoints) + 0.999));
        const int cellsX = (t.cols + cell - 1) / cell;
        struct Best { float m = -1.f; Sample s; };
        std::vector<Best> best(std::size_t(cellsX) * std::size_t((t.rows + cell - 1) / cell) * 2);
        for (int y = 1; y < t.rows - 1; ++y) {
            const unsigned char* p = t.ptr<unsigned char>(y);
            const unsigned char* pu = p - t.step[0];
            const unsigned char* pd = p + t.step[0];
            const unsigned char* mu = u.ptr<unsigned char>(y);
            for (int x = 1; x < t.cols - 1; ++x) {
                if (!mu[x])
                    continue;
                const float gx = 0.5f * (float(p[x + 1]) - float(p[x - 1]));
                const float gy = 0.5f * (float(pd[x]) - float(pu[x]));
                const float m = gx * gx + gy * gy;
                if (m < minMag * minMag)
                    continue;
                // Each cell has two slots, strongest first. Limiting the choice per cell stops one
                // strong edge from taking all the points and leaving the rest of the template
                // without a say.
                Best* b = &best[(std::size_t(y / cell) * std::size_t(cellsX) + std::size_t(x / cell)) * 2];
                const Sample s{float(x - rx), float(y - ry), float(p[x]), gx, gy};
                if (m > b[0].m) {
                    b[1] = b[0];
                    b[0] = {m, s};
                } else if (m > b[1].m) {
                    b[1] = {m, s};
                }
            }
        }
        for (const Best& b : best)
            if (b.m >= 0.f)
                m_Levels[std::size_t(l)].points.push_back(b.s);
        // Refine runs on every level, so too few edge points on a single one fails the whole
        // teach.
        if (m_Levels[std::size_t(l)].points.size() < 12)
            return 0;
    }

    // Coarsest level: all usable pixels (thinned to a bounded count).
    {
        // Flat areas take part here too, unlike in the edge points, as the coarse search compares
        // the grey pattern as a whole.
        const cv::Mat& t = timg[std::size_t(top)];
        const cv::Mat& u = tuse[std::size_t(top)];
        const double scale = 1.0 / double(1 << top);
        const double rx = m_Ref.x * scale, ry = m_Ref.y * scale;
        const int n = cv::countNonZero(u);
        // The stride applies in both directions: 3000 usable pixels give ceil(sqrt(1.875)) = 2 and
        // leave about 750 points.
        const int stride = n > kMaxCoarsePoints ? int(std::ceil(std::sqrt(double(n) / kMaxCoarsePoints))) : 1;
        for (int y = 0; y < t.rows; y += stride)
            for (int x = 0; x < t.cols; x += stride)
                if (u.at<unsigned char>(y, x)) {
                    m_CoarsePts.emplace_back(float(x - rx), float(y - ry));
                    const int v = t.at<unsigned char>(y, x);
                    m_CoarseVal.push_back(v);
                    m_CoarseSum += v;
                    m_CoarseSum2 += v * v;
                }
        if (m_CoarsePts.size() < 16)
            return 0;
        const double n2 = double(m_CoarsePts.size());
        if (n2 * double(m_CoarseSum2) - double(m_CoarseSum) * double(m_CoarseSum) <= 0.0)
            return 0;  // a flat template cannot be placed

        // Trial angles: about one coarse pixel of turn at the template's corners.
        double r = 1.0;
        for (const cv::Point2f& p : m_CoarsePts)
            r = std::max(r, std::hypot(double(p.x), double(p.y)));
        m_Angles.push_back(0.0);
        if (m_AngleRange > 0) {
            const double range = m_AngleRange * CV_PI / 180.0;
            // A turn by 1.2 / r moves the farthest point by about 1.2 coarse pixels. With r = 20
            // and a range of 10 degrees the step is 0.06 rad and k = 3, which makes seven angles
            // 3.3 degrees apart, with 0 and both limits among them.
            const double step = std::min(range, 1.2 / r);
            const int k = int(std::ceil(range / step));
            m_Angles.clear();
            for (int i = -k; i <= k; ++i)
                m_Angles.push_back(range * double(i) / double(k));
        }
        for (double a : m_Angles) {
            const double c = std::cos(a), s = std::sin(a);
            std::vector<cv::Point> off;
            off.reserve(m_CoarsePts.size());
            int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
            for (const cv::Point2f& p : m_CoarsePts) {
                // Offsets are rounded to whole pixels so that the coarse search can read grey
                // values directly, without interpolating. Their order matches m_CoarseVal, which
                // is shared by all angles.
                const cv::Point q(int(std::lround(c * p.x - s * p.y)), int(std::lround(s * p.x + c * p.y)));
                off.push_back(q);
                x0 = std::min(x0, q.x);
                y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x);
                y1 = std::max(y1, q.y);
            }
            m_Offsets.push_back(std::move(off));
            m_OffsetBox.emplace_back(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    }

    // Score points: a regular grid of the usable full-resolution pixels.
    {
        // This grid covers flat areas as well as edges, so the final score judges the whole usable
        // template. The gradients stay 0 because Score does not use them.
        const int n = std::max(1, cv::countNonZero(use));
        const int stride = n > kScorePoints ? int(std::ceil(std::sqrt(double(n) / kScorePoints))) : 1;
        for (int y = 0; y < templ.rows; y += stride)
            for (int x = 0; x < templ.cols; x += stride)
                if (use.at<unsigned char>(y, x))
                    m_ScorePts.push_back({float(x - m_Ref.x), float(y - m_Ref.y), float(templ.at<unsigned char>(y, x)), 0.f, 0.f});
    }

    m_Valid = true;
    return 1;
}

// Tries every trial angle at every whole-pixel position of the coarsest image and returns at most
// kCandidates separate poses, best first, in coarse pixels.
void FindShape::CoarseSearch(const cv::Mat& top, bool extended, std::vector<Pose>& out)
{
    out.clear();
    const int L = Levels();
    const double scale = 1.0 / double(1 << L);
    const int n = int(m_CoarsePts.size());
    const int W = top.cols, H = top.rows;
    const int stride = int(top.step[0]);

    // Reference positions: where the whole template fits, or, extended, where it
    // may hang out of the search image by a share of its size.
    int hangX = 0, hangY = 0;
    // The permitted overhang is the size difference between search image and template, but at
    // least an eighth and at most half of the template. A width of 200 in an image of 240 gives
    // 40, which is 10 + 1 = 11 coarse pixels at level 2.
    if (extended) {
        const int fullW = W << L, fullH = H << L;
        const int sx = std::abs(fullW - m_Size.width), sy = std::abs(fullH - m_Size.height);
        hangX = int(std::min(m_Size.width / 2, std::max(m_Size.width / 8, sx)) * scale) + 1;
        hangY = int(std::min(m_Size.height / 2, std::max(m_Size.height / 8, sy)) * scale) + 1;
    }

    struct Entry { float key; int a, x, y; };
    std::vector<Entry> entries;
    const double nt = double(n);
    for (std::size_t a = 0; a < m_Angles.size(); ++a) {
        const std::vector<cv::Point>& off = m_Offsets[a];
        const cv::Rect& box = m_OffsetBox[a];
        // Reference positions that keep every offset inside: offsets from -10 to 10 in an image
        // 100 wide allow x from 10 to 89. A template larger than the image leaves this range
        // empty.
        const int fx0 = -box.x, fx1 = W - 1 - (box.x + box.width - 1);
        const int fy0 = -box.y, fy1 = H - 1 - (box.y + box.height - 1);
        const int ux0 = fx0 - hangX, ux1 = fx1 + hangX, uy0 = fy0 - hangY, uy1 = fy1 + hangY;
        // Each offset becomes a single distance in bytes, which depends on this image's row step,
        // so the table is refilled for each angle of each search.
        m_Lin.resize(std::size_t(n));
        for (int k = 0; k < n; ++k)
            m_Lin[std::size_t(k)] = off[std::size_t(k)].y * stride + off[std::size_t(k)].x;
        for (int y = uy0; y <= uy1; ++y) {
            for (int x = ux0; x <= ux1; ++x) {
                const bool full = x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1;
                if (!extended && !full)
                    continue;
                double key;
                if (full) {
                    // Only a full position may use these distances unchecked, as all its points
                    // are known to lie in the image. The template sums are the stored ones for the
                    // same reason.
                    const unsigned char* base = top.ptr<unsigned char>(y) + x;
                    long long si = 0, si2 = 0, sti = 0;
                    for (int k = 0; k < n; ++k) {
                        const int v = base[m_Lin[std::size_t(k)]];
                        si += v;
                        si2 += v * v;
                        sti += v * m_CoarseVal[std::size_t(k)];
                    }
                    key = Ncc(nt, double(m_CoarseSum), double(m_CoarseSum2), double(si), double(si2), double(sti), m_AnyPolarity);
                } else {
                    // With part of the template outside, its sums must be taken again over the
                    // visible points alone, or the correlation would mix two different sets.
                    long long cnt = 0, st = 0, st2 = 0, si = 0, si2 = 0, sti = 0;
                    for (int k = 0; k < n; ++k) {
                        const int px = x + off[std::size_t(k)].x, py = y + off[std::size_t(k)].y;
                        if (px < 0 || py < 0 || px >= W || py >= H)
                            continue;
                        const int v = top.ptr<unsigned char>(py)[px];
                        const int t = m_CoarseVal[std::size_t(k)];
                        ++cnt;
                        st += t;
                        st2 += t * t;
                        si += v;
                        si2 += v * v;
                        sti += v * t;
                    }
                    // Less than half visible is not considered. Above that the root lowers the
                    // key, so that a chance match on few points does not win: 0.9 with 64 %
                    // visible counts as 0.72.
                    const double frac = double(cnt) / nt;
                    if (frac < 0.5)
                        continue;
                    key = Ncc(double(cnt), double(st), double(st2), double(si), double(si2), double(sti), m_AnyPolarity) * std::sqrt(frac);
                }
                entries.push_back({float(key), int(a), x, y});
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& p, const Entry& q) { return p.key > q.key; });
    std::vector<Entry> picked;
    for (const Entry& e : entries) {
        if (int(picked.size()) >= kCandidates || e.key <= 0.f)
            break;
        // Neighbours of a good position score nearly as well. Skipping those within 2 pixels and
        // one angle step leaves the few places for really different starts.
        bool near = false;
        for (const Entry& p : picked)
            near = near || (std::abs(p.x - e.x) <= 2 && std::abs(p.y - e.y) <= 2 && std::abs(p.a - e.a) <= 1);
        if (!near)
            picked.push_back(e);
    }
    for (const Entry& e : picked) {
        Pose p;
        p.cx = e.x;
        p.cy = e.y;
        p.theta = m_Angles[std::size_t(e.a)];
        p.key = e.key;
        out.push_back(p);
    }
}

// Improves the pose in place by repeated least-squares steps on the edge points of one level. The
// pose is changed even when it returns false, so callers pass a copy they can drop. On return ncc
// was measured before the last step, which is why Find rates the final pose with Score.
bool FindShape::Refine(int level, const cv::Mat& img, Pose& pose) const
{
    const std::vector<Sample>& pts = m_Levels[std::size_t(level)].points;
    const bool rotate = m_AngleRange > 0;
    const int maxIt = level == 0 ? 20 : 10;
    std::vector<float> iv(pts.size());
    std::vector<unsigned char> ok(pts.size());
    for (int it = 0; it < maxIt; ++it) {
        const double c = std::cos(pose.theta), s = std::sin(pose.theta);
        double n = 0, st = 0, st2 = 0, si = 0, si2 = 0, sti = 0;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const Sample& p = pts[k];
            const double qx = c * p.x - s * p.y + pose.cx;
            const double qy = s * p.x + c * p.y + pose.cy;
            ok[k] = Inside(img, qx, qy);
            if (!ok[k])
                continue;
            const float v = Bilinear(img, qx, qy);
            iv[k] = v;
            n += 1;
            st += p.t;
            st2 += double(p.t) * p.t;
            si += v;
            si2 += double(v) * v;
            sti += double(v) * p.t;
        }
        // Of 2000 points at least 600 must lie in the image, and never fewer than 10, or the fit
        // would rest on too little.
        if (n < std::max(10.0, 0.3 * double(pts.size())))
            return false;
        const double mt = st / n, mi = si / n;
        const double vt = st2 / n - mt * mt, vi = si2 / n - mi * mi;
        if (vt <= 1e-9 || vi <= 1e-9)
            return false;
        pose.ncc = (sti / n - mt * mi) / std::sqrt(vt * vi);
        if (m_AnyPolarity)
            pose.ncc = std::abs(pose.ncc);
        // The ratio of the spreads matches the image's contrast to the template's. For an inverted
        // image the sign flips too, or the error would push the pose away from the match.
        double gain = std::sqrt(vt / vi);
        if (m_AnyPolarity && (sti / n - mt * mi) < 0.0)
            gain = -gain;

        // Least squares for the template-side increment (shift, turn) with the
        // image brought to the template's brightness and contrast.
        double h[3][3] = {}, b[3] = {}, m[3] = {};
        for (std::size_t k = 0; k < pts.size(); ++k) {
            if (!ok[k])
                continue;
            const Sample& p = pts[k];
            const double e = (iv[k] - mi) * gain + mt - p.t;
            // The third term is the change of grey with a small turn: the gradient times the
            // direction (-y, x) in which the point moves about the reference.
            const double sd[3] = {p.gx, p.gy, p.gy * p.x - p.gx * p.y};
            for (int i = 0; i < 3; ++i) {
                m[i] += sd[i];
                b[i] += sd[i] * e;
                for (int j = i; j < 3; ++j)
                    h[i][j] += sd[i] * sd[j];
            }
        }
        // The error has zero mean, so the steepest-descent terms are centred.
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) {
                h[i][j] -= m[i] * m[j] / n;
                h[j][i] = h[i][j];
            }
        double d[3] = {0, 0, 0};
        // Either solve fails when the edges do not fix the pose, for instance when all gradients
        // point the same way and a shift along the edge changes nothing. Without rotation d[2]
        // stays 0 and so the angle is kept.
        if (rotate) {
            cv::Matx33d hm(h[0][0], h[0][1], h[0][2], h[1][0], h[1][1], h[1][2], h[2][0], h[2][1], h[2][2]);
            cv::Vec3d sol;
            if (!cv::solve(hm, cv::Vec3d(b[0], b[1], b[2]), sol, cv::DECOMP_CHOLESKY))
                return false;
            d[0] = sol[0];
            d[1] = sol[1];
            d[2] = sol[2];
        } else {
            const double det = h[0][0] * h[1][1] - h[0][1] * h[1][0];
            if (std::abs(det) < 1e-12)
                return false;
            d[0] = (h[1][1] * b[0] - h[0][1] * b[1]) / det;
            d[1] = (h[0][0] * b[1] - h[1][0] * b[0]) / det;
        }
        // Compose with the inverse increment.
        pose.theta -= d[2];
        // The step was found along the template's axes and is turned into image axes with the
        // angle already updated; undoing a turn and shift together needs this order.
        const double c2 = std::cos(pose.theta), s2 = std::sin(pose.theta);
        pose.cx -= c2 * d[0] - s2 * d[1];
        pose.cy -= s2 * d[0] + c2 * d[1];
        if (!std::isfinite(pose.cx) || !std::isfinite(pose.cy) || !std::isfinite(pose.theta))
            return false;
        // Steps under a hundredth of a pixel end the loop early. Running out of rounds is no
        // failure: the last pose is returned as usable.
        if (std::abs(d[0]) < 0.01 && std::abs(d[1]) < 0.01 && std::abs(d[2]) < 1e-5)
            break;
    }
    return true;
}

void FindShape::Score(const cv::Mat& img, Pose& pose) const
{
    const double c = std::cos(pose.theta), s = std::sin(pose.theta);
    double n = 0, st = 0, st2 = 0, si = 0, si2 = 0, sti = 0;
    for (const Sample& p : m_ScorePts) {
        const double qx = c * p.x - s * p.y + pose.cx;
        const double qy = s * p.x + c * p.y + pose.cy;
        if (!Inside(img, qx, qy))
            continue;
        const double v = Bilinear(img, qx, qy);
        n += 1;
        st += p.t;
        st2 += double(p.t) * p.t;
        si += v;
        si2 += v * v;
        sti += v * p.t;
    }
    // Points outside the image lower the overlap but do not enter the correlation.
    pose.overlap = m_ScorePts.empty() ? 0.0 : n / double(m_ScorePts.size());
    pose.ncc = n > 0 ? Ncc(n, st, st2, si, si2, sti, m_AnyPolarity) : 0.0;
    // A pose seen by less than half gets -1 and is refused by Find. An ncc of 0.8 at overlap 0.81
    // gives a key of 0.72, which still counts as unsure.
    pose.key = pose.overlap >= 0.5 ? pose.ncc * std::sqrt(pose.overlap) : -1.0;
}

// Returns false without touching the outputs when the shape is not taught, the image is unsuitable
// or the match is too weak.
bool FindShape::Find(const cv::Mat& search, int minScore, int& x, int& y, double& score, double& angle)
{
    if (!m_Valid || search.empty() || search.type() != CV_8UC1)
        return false;
    const int L = Levels();
    m_Pyr.resize(std::size_t(L) + 1);
    // Shares the caller's pixels without copying them; the coarser levels are images of their own.
    m_Pyr[0] = search;
    for (int l = 1; l <= L; ++l) {
        if (m_Pyr[std::size_t(l) - 1].cols < 4 || m_Pyr[std::size_t(l) - 1].rows < 4)
            return false;
        cv::pyrDown(m_Pyr[std::size_t(l) - 1], m_Pyr[std::size_t(l)]);
    }

    // Every candidate is refined on the coarsest level; the rest of the way
    // down only the best, and the others only while the result is unsure.
    auto refineAll = [&](std::vector<Pose>& poses) {
        std::vector<Pose> top;
        for (Pose p : poses)
            if (Refine(L, m_Pyr[std::size_t(L)], p))
                top.push_back(p);
        std::sort(top.begin(), top.end(), [](const Pose& a, const Pose& b) { return a.ncc > b.ncc; });
        Pose best;
        std::vector<Pose> done;
        for (Pose p : top) {
            // Different starts often settle on the same pose after the coarse refinement;
            // following it down twice would only cost time.
            bool seen = false;
            for (const Pose& q : done)
                seen = seen || (std::abs(q.cx - p.cx) < 1.0 && std::abs(q.cy - p.cy) < 1.0 && std::abs(q.theta - p.theta) < 0.01);
            if (seen)
                continue;
            done.push_back(p);
            bool ok = true;
            for (int l = L - 1; l >= 0 && ok; --l) {
                // Each finer level has twice the pixels a side, so 40.3 becomes 80.6. The angle
                // does not depend on the scale.
                p.cx *= 2.0;
                p.cy *= 2.0;
                ok = Refine(l, m_Pyr[std::size_t(l)], p);
            }
            if (ok) {
                Score(search, p);
                if (p.key > best.key)
                    best = p;
            }
            if (best.key >= kSureNcc)
                break;
        }
        return best;
    };

    std::vector<Pose> cands;
    CoarseSearch(m_Pyr[std::size_t(L)], false, cands);
    Pose best = refineAll(cands);
    // The wider search tries many more positions, so it runs only after an unsure result, and its
    // pose is taken only when its key is higher.
    if (best.key < kSureNcc) {
        CoarseSearch(m_Pyr[std::size_t(L)], true, cands);
        const Pose wide = refineAll(cands);
        if (wide.key > best.key)
            best = wide;
    }
    if (best.key < 0.0)
        return false;
    // The reported score is the plain correlation; the reduction for overlap in the key serves to
    // rank poses. A positive minScore replaces the taught limit, and both are percentages.
    const double pct = 100.0 * std::max(0.0, best.ncc);
    const int need = minScore > 0 ? minScore : m_MinScore;
    if (pct < need)
        return false;
    m_LastPos = cv::Point2d(best.cx, best.cy);
    // The result is the taught reference minus the found one, the shift that leads back to the
    // taught place: 100 taught and 90.4 found give 10.
    x = int(std::lround(m_RefImage.x - best.cx));
    y = int(std::lround(m_RefImage.y - best.cy));
    score = pct;
    angle = best.theta * 180.0 / CV_PI;
    return true;
}
