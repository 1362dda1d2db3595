#pragma once
// Grey-level template model of one region (the Defect comparison): learns
// from one or more templates the range each pixel may take and marks the
// pixels of an image that leave it.
//
// Each pixel's range is the lowest and highest value that the templates take
// there when shifted by up to half a pixel in any direction (so edges tolerate
// the sub-pixel shift that position correction leaves; several templates
// widen the range for light flicker or a part that sits slightly
// differently), widened by the sensitivity. Before comparing, the light change
// of the whole scene, measured by the caller over the whole inspected image
// (LightReference) as a gain and an offset, is taken out up to what a drift of
// the light gives; never a change measured in the region itself, which a
// foreign part filling the region would cancel. A saturated pixel only tells
// that the light there is at least (at most) what it shows.

#include "platform/vision/lightreference.h"

#include <opencv2/core.hpp>

#include <vector>

class GrayMatch
{
public:
    // Starts a model for a box of width x height; mask is box-sized, 8-bit,
    // non-zero where the region is compared (copied). shiftTolerance is the
    // shift tolerated, in half pixels (0: 1, half a pixel). False on a bad
    // size or mask.
    bool Create(int width, int height, const cv::Mat& mask, int shiftTolerance);

    // Adds one box-sized 8-bit template (copied; the source may be reused).
    bool AddTemp(const cv::Mat& image);

    // Builds the model from the templates added. A pixel differs when it lies
    // more than the tolerance, sensitivity * (1 + multiplier / 2) grey levels,
    // outside its range, or more than half of it while it touches a pixel
    // that differs (so that a defect's blurred rim counts with it).
    // lightPercent is the share of the scene's light change that is taken out
    // (0 none, 100 all of it), within kMinLightGain..kMaxLightGain and
    // kMaxLightOffset (the rest counts as a change of the part). Valid
    // afterwards when at least one template was added.
    bool Train(int sensitivity, int multiplier, int lightPercent);

    bool IsValid() const { return m_Valid; }
    void Clear();

    // Writes output (box-sized, 8-bit; made when it is not) 255 where image
    // differs from the model inside the mask, 0 elsewhere. sceneLight is the
    // light of the whole inspected image against its templates (the default:
    // none taken out). Returns the number of differing pixels, -1 when the
    // model is not valid or the size differs.
    int Match(const cv::Mat& image, cv::Mat& output, LightChange sceneLight = {}) const;

    // The most that a plant's light changes over a shift (daylight, a lamp,
    // a camera warming up): its gain and its offset at grey level 0. What
    // lies beyond is kept as a difference.
    static constexpr double kMinLightGain = 0.8;
    static constexpr double kMaxLightGain = 1.25;
    static constexpr int kMaxLightOffset = 40;

    int Width() const { return m_W; }
    int Height() const { return m_H; }

private:
    int m_W = 0;
    int m_H = 0;
    int m_HalfPixels = 1;          // shift tolerance
    bool m_Valid = false;
    cv::Mat m_Mask;                 // 0 / 255
    std::vector<cv::Mat> m_Temps;   // until trained
    cv::Mat m_Lo;                   // CV_16S, lower bound incl. tolerance
    cv::Mat m_Hi;                   // CV_16S, upper bound incl. tolerance
    int m_LightPercent = 0;
    int m_HalfTol = 0;              // how far a defect's rim may stay inside the tolerance
};
