#include "platform/vision/lightreference.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Grid point (i, j) is pixel (step / 2 + j * step, step / 2 + i * step): the
// reference keeps one byte of mask, of mean and of band per point, not per
// pixel. A point's band is chosen by the level of the pixels beside it, not
// by its own: chosen by its own, the templates' noise would sort the points
// whose noise ran high into the brighter bands and tilt the measured gain.

bool LightReference::Create(int width, int height, const cv::Mat& mask, int step)
{
    Clear();
    if (width < 1 || height < 1 || mask.type() != CV_8UC1 || mask.cols != width || mask.rows != height)
        return false;
    m_Step = step > 0 ? std::min(step, 64) : std::clamp(int(std::lround(std::sqrt(double(width) * height / 20000.0))), 1, 8);
    m_W = width;
    m_H = height;
    const int off = m_Step / 2;
    const int rows = (height - off + m_Step - 1) / m_Step, cols = (width - off + m_Step - 1) / m_Step;
    m_Grid.create(std::max(rows, 0), std::max(cols, 0), CV_8UC1);
    for (int i = 0; i < m_Grid.rows; ++i) {
        const unsigned char* m = mask.ptr<unsigned char>(off + i * m_Step);
        unsigned char* g = m_Grid.ptr<unsigned char>(i);
        for (int j = 0; j < m_Grid.cols; ++j) {
            g[j] = m[off + j * m_Step] ? 1 : 0;
            m_Count += g[j];
        }
    }
    m_Sum = cv::Mat::zeros(m_Grid.size(), CV_32SC1);
    m_SumNear = cv::Mat::zeros(m_Grid.size(), CV_32SC1);
    return true;
}

bool LightReference::AddTemp(const cv::Mat& image)
{
    if (m_W < 1 || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H || m_Sum.empty())
        return false;
    const int off = m_Step / 2;
    for (int i = 0; i < m_Sum.rows; ++i) {
        const int y = off + i * m_Step;
        const unsigned char* p = image.ptr<unsigned char>(y);
        const unsigned char* below = image.ptr<unsigned char>(y + 1 < m_H ? y + 1 : std::max(y - 1, 0));
        int* s = m_Sum.ptr<int>(i);
        int* near = m_SumNear.ptr<int>(i);
        for (int j = 0; j < m_Sum.cols; ++j) {
            const int x = off + j * m_Step;
            s[j] += p[x];
            near[j] += p[x + 1 < m_W ? x + 1 : std::max(x - 1, 0)] + below[x];
        }
    }
    ++m_Temps;
    return true;
}

bool LightReference::Train()
{
    m_Valid = false;
    if (m_Temps < 1 || m_Count < 1)
        return false;
    m_Sum.convertTo(m_Mean, CV_8U, 1.0 / m_Temps);
    cv::Mat near;
    m_SumNear.convertTo(near, CV_8U, 0.5 / m_Temps);
    m_Sum.release();
    m_SumNear.release();

    // Bands of about equal numbers of points by the level beside them; a
    // level lies in one band only. Saturated points tell nothing of the light.
    int hist[256] = {};
    auto counts = [&](int i, int j) {
        const unsigned char m = m_Mean.at<unsigned char>(i, j);
        return m_Grid.at<unsigned char>(i, j) && m > 1 && m < 254;
    };
    for (int i = 0; i < m_Grid.rows; ++i)
        for (int j = 0; j < m_Grid.cols; ++j)
            if (counts(i, j))
                ++hist[near.at<unsigned char>(i, j)];
    int total = 0;
    for (int h : hist)
        total += h;
    unsigned char bandOf[256];
    for (int v = 0, below = 0; v < 256; ++v) {
        bandOf[v] = static_cast<unsigned char>(
            total > 0 ? std::min<long long>(kBands - 1, (2LL * below + hist[v]) * kBands / (2LL * total)) : kBands);
        below += hist[v];
    }
    // Each band's level: the median of its points' own reference levels.
    int bandHist[kBands][256] = {};
    m_Band.create(m_Grid.size(), CV_8UC1);
    for (int i = 0; i < m_Grid.rows; ++i)
        for (int j = 0; j < m_Grid.cols; ++j) {
            const unsigned char b = counts(i, j) ? bandOf[near.at<unsigned char>(i, j)] : static_cast<unsigned char>(kBands);
            m_Band.at<unsigned char>(i, j) = b;
            if (b < kBands)
                ++bandHist[b][m_Mean.at<unsigned char>(i, j)];
        }
    for (int b = 0; b < kBands; ++b) {
        m_BandCount[b] = 0;
        for (int v = 0; v < 256; ++v)
            m_BandCount[b] += bandHist[b][v];
        m_Level[b] = 0.0;
        for (int v = 0, acc = 0; v < 256 && m_BandCount[b] > 0; ++v) {
            acc += bandHist[b][v];
            if (2 * acc >= m_BandCount[b]) {
                m_Level[b] = v;
                break;
            }
        }
    }
    m_Valid = total > 0;
    return m_Valid;
}

void LightReference::Clear()
{
    m_W = m_H = 0;
    m_Valid = false;
    m_Temps = 0;
    m_Count = 0;
    m_Grid.release();
    m_Sum.release();
    m_Mean.release();
    m_SumNear.release();
    m_Band.release();
}

namespace {

// Median of a histogram of differences (index + 255), between whole levels
// as the counts around it fall; n is its number of entries.
double Median(const int* hist, int n)
{
    int acc = 0;
    for (int i = 0; i < 511; ++i) {
        if (hist[i] > 0 && 2 * (acc + hist[i]) >= n)
            return i - 255 - 0.5 + (n / 2.0 - acc) / hist[i];
        acc += hist[i];
    }
    return 0.0;
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

LightChange LightReference::Measure(const cv::Mat& image) const
{
    LightChange light;
    if (!m_Valid || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return light;
    // Per band: the differences, and how many image points are saturated.
    std::vector<int> hist(std::size_t(kBands + 1) * 511, 0);
    int saturated[kBands + 1] = {};
    const int off = m_Step / 2;
    for (int i = 0; i < m_Band.rows; ++i) {
        const unsigned char* p = image.ptr<unsigned char>(off + i * m_Step) + off;
        const unsigned char* band = m_Band.ptr<unsigned char>(i);
        const unsigned char* m = m_Mean.ptr<unsigned char>(i);
        for (int j = 0; j < m_Band.cols; ++j) {
            const int v = p[j * m_Step], b = band[j];
            ++hist[std::size_t(b) * 511 + std::size_t(v - m[j] + 255)];
            saturated[b] += v == 0 || v == 255;
        }
    }
    // A band whose image is largely saturated has lost its median.
    std::vector<double> level, change;
    std::vector<int> all(511, 0);
    int used = 0;
    for (int b = 0; b < kBands; ++b) {
        const int n = m_BandCount[b];
        if (n < 8 || 5 * saturated[b] > 2 * n)
            continue;
        const int* h = &hist[std::size_t(b) * 511];
        level.push_back(m_Level[b]);
        change.push_back(Median(h, n));
        for (int i = 0; i < 511; ++i)
            all[std::size_t(i)] += h[i];
        used += n;
    }
    if (level.empty())
        return light;
    // The slope through the bands' changes: the median of the slopes between
    // bands apart enough to tell one (so that one odd band cannot tilt it).
    std::vector<double> slopes;
    for (std::size_t a = 0; a < level.size(); ++a)
        for (std::size_t b = a + 1; b < level.size(); ++b)
            if (std::abs(level[b] - level[a]) >= 12.0)
                slopes.push_back((change[b] - change[a]) / (level[b] - level[a]));
    if (slopes.empty()) {
        light.offset = Median(all.data(), used);
        return light;
    }
    const double slope = std::clamp(MedianOf(slopes), -0.75, 3.0);
    std::vector<double> at0;
    for (std::size_t k = 0; k < level.size(); ++k)
        at0.push_back(change[k] - slope * level[k]);
    light.gain = 1.0 + slope;
    light.offset = MedianOf(at0);
    return light;
}
