// Automatic region generation: one Defect polygon over where the resample
// template of the product differs from that of the empty mould.

#include "screens/mojuwizard.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "platform/vision/colorconv.h"
#include "screens/cammerwidget.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

namespace {

// A template as one 8-bit channel of gImageW x gImageH: colour templates
// are reduced as the recogniser reduces them.
cv::Mat OneChannel(const unsigned char* temp)
{
    cv::Mat out(gImageH, gImageW, CV_8UC1);
    if (!gisColor) {
        cv::Mat(gImageH, gImageW, CV_8UC1, const_cast<unsigned char*>(temp)).copyTo(out);
    } else if (gisGrayHue) {
        RGBA2Gray(out.data, temp, gImageW, gImageH);
    } else {
        RGBA2Hue(out.data, temp, gImageW, gImageH);
    }
    return out;
}

}  // namespace

void MoJuWizard::AutogenerationRegion(int d)
{
    if (m_CurCammer < 0 || m_CurCammer >= numCamera)
        return;
    CammerWidget* v = m_CammerWidget[m_CurCammer];
    // Templates of detections 0 and 1 exist only in a complete view of a
    // configuration with both.
    if (!v->IsComplete() || d < 0 || d >= kRoiDetects || gDNum < 2 || !v->m_TempImage[0] || !v->m_TempImage[1]
        || gImageW <= 0 || gImageH <= 0)
        return;
    CammerSingleton& s = *v->m_EditSet;
    const int k = s.m_RoiCount[d];
    if (k < 0 || k >= kMaxRoi)
        return;

    // 1-3.
    const cv::Mat t0 = OneChannel(v->m_TempImage[0][0]);
    const cv::Mat t1 = OneChannel(v->m_TempImage[1][0]);
    cv::Mat diff;
    cv::absdiff(t0, t1, diff);
    cv::Mat bin;
    cv::threshold(diff, bin, 50, 255, cv::THRESH_BINARY);
    // 4.
    cv::morphologyEx(bin, bin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::morphologyEx(bin, bin, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(30, 30)));
    cv::morphologyEx(bin, bin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(30, 30)));
    cv::dilate(bin, bin, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(50, 50)));
    // 5.
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(bin, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return;
    // 6-8.
    std::vector<cv::Point> all;
    for (const auto& c : contours)
        all.insert(all.end(), c.begin(), c.end());
    std::vector<cv::Point> hull;
    cv::convexHull(all, hull, false, true);
    std::vector<cv::Point> q;
    cv::approxPolyDP(hull, q, 10.0, true);
    if (q.empty())
        return;
    if (q.size() > static_cast<size_t>(kMaxPolygonPoints))
        q.resize(kMaxPolygonPoints);

    // 9. A polygon's vertices are screen pixels: the hull's image pixels are
    // scaled up as a drawn one's would be.
    std::vector<QPoint> pts;
    pts.reserve(q.size());
    for (const cv::Point& p : q)
        pts.emplace_back(static_cast<int>(p.x * gShowAW), static_cast<int>(p.y * gShowAH));
    s.m_Polygon[d][k] = RePolygon(static_cast<int>(pts.size()), pts.data());
    s.m_Polygon[d][k].setImageRect(ScreenShapeArea());
    v->m_EditMask[d][k] = s.m_Polygon[d][k].UpdateMask();
    s.m_Shape[d][k] = RoiShape::Polygon;
    s.m_Polygon[d][k].SetSelected(true);
    s.m_Algorithm[d][k] = RoiAlgorithm::Defect;

    // 10, 11. One fifth of the mean difference of the differing pixels; the
    // product is taken in 64 bits (large sensors overflow 32).
    const cv::Rect r = cv::boundingRect(q) & cv::Rect(0, 0, gImageW, gImageH);
    const cv::Mat inside = diff(r);
    const int64_t n = cv::countNonZero(inside);
    const int64_t m = static_cast<int64_t>(cv::mean(inside)[0]);
    int sensitivity = 0;
    if (n > 0) {
        const int64_t quotient = m * r.width * r.height / n;
        sensitivity = static_cast<int>(0.2 * static_cast<double>(quotient));
    }
    s.m_ParamA[d][k] = gpWPara->m_MinimumSize;
    s.m_ParamB[d][k] = sensitivity;
    s.m_ParamC[d][k] = gpWPara->m_MinimumArea;

    // 12.
    s.m_RoiCount[d] = k + 1;
    m_DrawMode = DrawMode::None;
    v->m_SelRoi = -1;
    update();
    v->update();
}
