#include "platform/vision/lightreference.h"

#include <algorithm>
#include <cmath>

// Grid point (i, j) is pixel (step / 2 + j * step, step / 2 + i * step): the
// reference keeps one byte of mask and one of mean per point, not per pixel.

bool LightReference::Create(int width, int height, const cv::Mat& mask, int step)
{
    Clear();
    if (width < 1 || height < 1 || mask.type() != CV_8UC1 || mask.cols != width || mask.rows != height)
        return false;
    m_Step = std::clamp(step, 1, 64);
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
    return true;
}

bool LightReference::AddTemp(const cv::Mat& image)
{
    if (m_W < 1 || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H || m_Sum.empty())
        return false;
    const int off = m_Step / 2;
    for (int i = 0; i < m_Sum.rows; ++i) {
        const unsigned char* p = image.ptr<unsigned char>(off + i * m_Step) + off;
        int* s = m_Sum.ptr<int>(i);
        for (int j = 0; j < m_Sum.cols; ++j)
            s[j] += p[j * m_Step];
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
    m_Sum.release();
    m_Valid = true;
    return true;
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
}

int LightReference::Measure(const cv::Mat& image) const
{
    if (!m_Valid || image.type() != CV_8UC1 || image.cols != m_W || image.rows != m_H)
        return 0;
    int hist[511] = {};
    const int off = m_Step / 2;
    for (int i = 0; i < m_Grid.rows; ++i) {
        const unsigned char* p = image.ptr<unsigned char>(off + i * m_Step) + off;
        const unsigned char* g = m_Grid.ptr<unsigned char>(i);
        const unsigned char* m = m_Mean.ptr<unsigned char>(i);
        for (int j = 0; j < m_Grid.cols; ++j)
            if (g[j])
                ++hist[int(p[j * m_Step]) - int(m[j]) + 255];
    }
    int acc = 0, i = 0;
    for (; i < 510; ++i) {
        acc += hist[i];
        if (2 * acc >= m_Count)
            break;
    }
    return i - 255;
}
