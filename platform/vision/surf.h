#pragma once
// Similarity model of one region: a score from 0 to 100 of how well a region
// matches its templates (100 for an identical region), by normalised
// correlation over the region's mask, the best over the templates and over
// small shifts. Brightness and contrast changes do not lower the score.

#include <opencv2/core.hpp>

#include <vector>

class SURF
{
public:
    // Starts a model for a box of width x height; mask box-sized, 8-bit,
    // non-zero where the region is compared (copied).
    bool Create(int width, int height, const cv::Mat& mask);

    // Adds one box-sized 8-bit template (copied). shiftRadius: pixels the
    // region may lie off its template in each direction; diffLevel: grey levels
    // (after brightness and contrast are matched) beyond which a pixel is
    // marked as not matching; minScore: the score below which Match marks the
    // non-matching pixels (the last added template's values count).
    bool AddTemp(const cv::Mat& image, int shiftRadius, int diffLevel, int minScore);

    // Builds the model; the arguments are reserved. Valid afterwards when at
    // least one template was added.
    bool Train(int, int, int, int);

    bool IsValid() const { return m_Valid; }
    void Clear();

    // The score of image (box-sized, 8-bit). When it is below the minimum
    // score, output (box-sized, 8-bit, made when it is not) gets 255 at the
    // pixels that do not match the best template, else output is all 0.
    // Returns 0 when the model is not valid or the size differs.
    double Match(const cv::Mat& image, cv::Mat& output) const;

private:
    int m_W = 0;
    int m_H = 0;
    bool m_Valid = false;
    cv::Mat m_Mask;
    std::vector<cv::Mat> m_Temps;
    int m_Shift = 1;
    int m_DiffLevel = 50;
    int m_MinScore = 0;
};
