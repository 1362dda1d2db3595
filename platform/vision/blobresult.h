#pragma once
// Blob analysis with the interface of cvBlobsLib: the connected regions
// (8-connected) of the pixels of an 8-bit image that differ from the
// background value.

#include <opencv2/core.hpp>

#include <vector>

class CBlob
{
public:
    CBlob() = default;
    CBlob(double area, const cv::Rect& box) : m_Area(area), m_Box(box) {}

    // Number of pixels of the blob.
    double Area() const { return m_Area; }
    // Bounding box {x, y, width, height} in the coordinates of the analysed image.
    cv::Rect GetBoundingBox() const { return m_Box; }

private:
    double m_Area = 0.0;
    cv::Rect m_Box;
};

class CBlobResult
{
public:
    CBlobResult() = default;
    // Pixels equal to the background value are background; where a mask is
    // given, its zero pixels are background too. Blobs come in the order of
    // their first pixel, row by row.
    CBlobResult(const cv::Mat& source, const cv::Mat& mask = cv::Mat(), unsigned char background = 0);

    int GetNumBlobs() const { return static_cast<int>(m_Blobs.size()); }
    // The blob of that index, or nullptr outside 0 .. GetNumBlobs() - 1.
    CBlob* GetBlob(int index);
    const CBlob* GetBlob(int index) const;

private:
    std::vector<CBlob> m_Blobs;
};
