#include "platform/vision/blobresult.h"

#include <opencv2/imgproc.hpp>

CBlobResult::CBlobResult(const cv::Mat& source, const cv::Mat& mask, unsigned char background)
{
    if (source.empty() || source.type() != CV_8UC1)
        return;
    cv::Mat fg;
    if (background == 0 && mask.empty()) {
        fg = source;  // non-zero is foreground as it is
    } else {
        cv::compare(source, cv::Scalar(background), fg, cv::CMP_NE);
        if (!mask.empty() && mask.size() == source.size())
            fg.setTo(0, mask == 0);
    }
    if (cv::countNonZero(fg) == 0)
        return;  // the common case of a clean region costs next to nothing
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(fg, labels, stats, centroids, 8, CV_32S);
    m_Blobs.reserve(n > 1 ? std::size_t(n - 1) : 0);
    for (int i = 1; i < n; ++i) {
        const int* s = stats.ptr<int>(i);
        m_Blobs.emplace_back(double(s[cv::CC_STAT_AREA]),
                             cv::Rect(s[cv::CC_STAT_LEFT], s[cv::CC_STAT_TOP], s[cv::CC_STAT_WIDTH], s[cv::CC_STAT_HEIGHT]));
    }
}

CBlob* CBlobResult::GetBlob(int index)
{
    return index >= 0 && index < GetNumBlobs() ? &m_Blobs[std::size_t(index)] : nullptr;
}

const CBlob* CBlobResult::GetBlob(int index) const
{
    return index >= 0 && index < GetNumBlobs() ? &m_Blobs[std::size_t(index)] : nullptr;
}
