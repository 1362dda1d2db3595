#pragma once
// Brightness of a whole scene against its templates: the templates' mean grey
// level on a sparse grid of the inspected pixels, and the median difference
// of an image to it. A change of light moves the whole scene; a foreign part
// that covers one region hardly moves the median of all of it, so the light
// measured here is what the region models may take out (see GrayMatch::Match).

#include <opencv2/core.hpp>

class LightReference
{
public:
    // Starts a reference for images of width x height; mask is image-sized,
    // 8-bit, non-zero where pixels count (copied as grid points); step is the
    // grid's spacing in pixels (1..64). False on a bad size or mask.
    bool Create(int width, int height, const cv::Mat& mask, int step = 8);

    // Adds one image-sized 8-bit template.
    bool AddTemp(const cv::Mat& image);

    // Fixes the mean of the templates added; valid afterwards when at least
    // one template was added and the mask left a grid point.
    bool Train();

    bool IsValid() const { return m_Valid; }
    void Clear();

    // Median of image minus the reference over the grid, in grey levels
    // (-255..255); 0 when not valid or the size or type differs.
    int Measure(const cv::Mat& image) const;

private:
    int m_W = 0;
    int m_H = 0;
    bool m_Valid = false;
    int m_Step = 8;
    int m_Temps = 0;
    int m_Count = 0;    // grid points in the mask
    cv::Mat m_Grid;     // CV_8U, one per grid point: non-zero where it counts
    cv::Mat m_Sum;      // CV_32S, until trained
    cv::Mat m_Mean;     // CV_8U
};
