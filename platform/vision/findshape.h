#pragma once
// Position template: finds a learned part of a template image in a search
// image, with shift and optionally rotation, coarse to fine on an image
// pyramid: an exhaustive normalised-correlation search over the positions (and
// angles) of the coarsest level, then a least-squares refinement of shift and
// angle down to full resolution (sub-pixel, a few hundredths of a degree on a
// large template). Brightness and contrast changes do not matter. A part that
// has moved partly out of the search image is still found from the part that
// overlaps.

#include <opencv2/core.hpp>

#include <vector>

class FindShape
{
public:
    // Builds the template from templ (8-bit; a sub-image header of the template
    // image or a standalone image) with:
    //   minContrast  least grey-level gradient per pixel of the edge points the
    //                refinement uses (0: chosen from the template);
    //   levels       pyramid levels above full resolution (0: chosen from the size);
    //   angleRange   the part may be turned by up to this many degrees either
    //                way (0: shift only; at most 180);
    //   centreX, centreY  the reference point, in the coordinates of the image
    //                templ was cut from (of templ itself when it is standalone);
    //                Find reports the shift of this point and turns about it;
    //   anyPolarity  also accept the part with inverted contrast;
    //   maxGrey      template pixels brighter than this are not used (255: all);
    //   mask         templ-sized, 8-bit, non-zero where the template is matched;
    //   minScore     least match score in percent for Find to report the part;
    //   reserved     0.
    // Returns 1 when a usable template was built, else 0 (see IsValid).
    int CreateShape(const cv::Mat& templ, double minContrast, int levels, int angleRange, int centreX, int centreY,
                    bool anyPolarity, int maxGrey, cv::Mat mask, int minScore, int reserved);

    bool IsValid() const { return m_Valid; }
    void Clear();

    // Searches search (8-bit) for the template. minScore overrides the built
    // minimum when above 0. On success returns true with
    //   x = centreX - u, y = centreY - v, where (u, v) is the position of the
    //   reference point found in the search image (rounded), so that
    //   (x - search rectangle x, y - search rectangle y) is the shift that moves
    //   the part back to where it lay on the template image;
    //   score the match score in percent (normalised correlation x 100);
    //   angle the part's turn in degrees against the template, the angle that
    //   TransformImage takes (0 when built without rotation).
    bool Find(const cv::Mat& search, int minScore, int& x, int& y, double& score, double& angle);

    // The reference point's position in the search image found by the last
    // successful Find, before rounding (for callers that want sub-pixel).
    cv::Point2d LastPosition() const { return m_LastPos; }
    int AngleRange() const { return m_AngleRange; }
    int Levels() const { return int(m_Levels.size()) - 1; }

private:
    struct Sample {
        float x, y;     // relative to the reference point, in pixels of the level
        float t;        // template value
        float gx, gy;   // template gradient
    };
    struct Level {
        std::vector<Sample> points;  // edge points of the refinement
    };
    struct Pose {
        double cx = 0, cy = 0;  // reference point in the search level's pixels
        double theta = 0;       // radians
        double key = -1.0;      // candidate ranking: correlation weighted by overlap
        double ncc = 0.0;
        double overlap = 0.0;
    };

    bool Refine(int level, const cv::Mat& img, Pose& pose) const;
    void Score(const cv::Mat& img, Pose& pose) const;
    void CoarseSearch(const cv::Mat& top, bool extended, std::vector<Pose>& out);

    bool m_Valid = false;
    bool m_AnyPolarity = false;
    int m_AngleRange = 0;
    int m_MinScore = 0;
    cv::Size m_Size;
    cv::Point2d m_Ref;          // reference point in template pixels (full resolution)
    cv::Point2d m_RefImage;     // the reference point as given
    std::vector<Level> m_Levels;

    // Coarsest level: template points and their offsets at each trial angle.
    std::vector<cv::Point2f> m_CoarsePts;
    std::vector<int> m_CoarseVal;
    long long m_CoarseSum = 0, m_CoarseSum2 = 0;
    std::vector<double> m_Angles;             // radians
    std::vector<std::vector<cv::Point>> m_Offsets;
    std::vector<cv::Rect> m_OffsetBox;        // bounds of each angle's offsets

    std::vector<Sample> m_ScorePts;           // full resolution grid for the score

    // Scratch kept between searches.
    std::vector<cv::Mat> m_Pyr;
    std::vector<int> m_Lin;
    std::vector<float> m_Scores;
    cv::Point2d m_LastPos;
};
