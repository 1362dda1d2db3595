#pragma once
// Brightness of a whole scene against its templates: the templates' mean grey
// level on a sparse grid of the inspected pixels, and how an image's light
// differs from it as a gain and an offset (image = gain * reference + offset).
// A change of light moves the whole scene, the more so the brighter a surface
// is when the lamp or the camera's gain changes; a foreign part that covers one
// region hardly moves the medians of all of it, so the light measured here is
// what the region models may take out (see GrayMatch::Match).

#include <opencv2/core.hpp>

// How the light of an image differs from the templates': a reference grey
// level r appears as gain * r + offset.
struct LightChange
{
    double gain = 1.0;
    double offset = 0.0;
};

class LightReference
{
public:
    // Starts a reference for images of width x height; mask is image-sized,
    // 8-bit, non-zero where pixels count (copied as grid points); step is the
    // grid's spacing in pixels (1..64; 0 chooses one that leaves some 20000
    // points, at most 8). False on a bad size or mask.
    bool Create(int width, int height, const cv::Mat& mask, int step = 0);

    // Adds one image-sized 8-bit template.
    bool AddTemp(const cv::Mat& image);

    // Fixes the mean of the templates added; valid afterwards when at least
    // one template was added and the mask left a grid point.
    bool Train();

    bool IsValid() const { return m_Valid; }
    void Clear();

    // The light of image against the reference over the grid: the median
    // change of each band of reference grey levels, and the line through
    // them (gain 1 when the scene has too few grey levels to tell a gain).
    // Unbounded here; the models bound what they take out. Gain 1, offset 0
    // when not valid or the size or type differs.
    LightChange Measure(const cv::Mat& image) const;

    static constexpr int kBands = 8;

private:
    int m_W = 0;
    int m_H = 0;
    bool m_Valid = false;
    int m_Step = 8;
    int m_Temps = 0;
    int m_Count = 0;            // grid points in the mask
    cv::Mat m_Grid;             // CV_8U, one per grid point: non-zero where it counts
    cv::Mat m_Sum;              // CV_32S, until trained
    cv::Mat m_SumNear;          // CV_32S, the pixels right of and below each point, until trained
    cv::Mat m_Mean;             // CV_8U
    cv::Mat m_Band;             // CV_8U, band of each grid point, kBands where it does not count
    double m_Level[kBands] = {};  // median reference grey level of each band
    int m_BandCount[kBands] = {};
};
