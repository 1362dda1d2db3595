/*
 * Keeps an ordered list of polygon vertices and derives from it a bounding box, a filled mask, hit
 * tests and a drawing. SetPoints replaces the vertices alone, so setImageRect has to follow it
 * before UpdateMask, which takes its size and scale from the stored box and factors. Resize does
 * both steps itself.
 */
#include "platform/shapes/repolygon.h"

#include "platform/shapes/checkinrange.h"

#include <QPainter>
#include <opencv2/imgproc.hpp>

#include <algorithm>

RePolygon::RePolygon(int n, const QPoint* points)
{
    SetPoints(n, points);
}

void RePolygon::SetPoints(int n, const QPoint* points)
{
    n = std::clamp(n, 0, kMaxPolygonPoints);
    // A null pointer counts as no points, so the polygon becomes empty whatever n says.
    if (!points)
        n = 0;
    m_Points.assign(points, points + n);
}

void RePolygon::setImageRect(const ShapeArea& area)
{
    if (m_Points.empty()) {
        SetBox(QRect(), area);
        return;
    }
    int l = m_Points[0].x(), r = l, t = m_Points[0].y(), b = t;
    for (const QPoint& p : m_Points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    SetBox(ShapeGeom::ImageBox(l, t, r, b, area), area);
}

cv::Mat RePolygon::UpdateMask() const
{
    if (m_ImageRect.isNull() || m_Points.empty())
        return cv::Mat();
    const float aw = m_AW, ah = m_AH;
    cv::Mat mask(m_ImageRect.height(), m_ImageRect.width(), CV_8UC1, cv::Scalar(0));

    // Vertices in image pixels relative to the box, with 4 fractional bits.
    constexpr int kShift = 4;
    // Sixteen steps to a pixel: a vertex at image x 12.5 in a box starting at 10 becomes (12.5 -
    // 10) * 16 = 40.
    constexpr double kOne = 1 << kShift;
    std::vector<cv::Point> pts;
    pts.reserve(m_Points.size());
    for (const QPoint& p : m_Points)
        pts.emplace_back(static_cast<int>((p.x() / aw - m_ImageRect.left()) * kOne),
                         static_cast<int>((p.y() / ah - m_ImageRect.top()) * kOne));
    if (pts.size() >= 3) {
        const cv::Point* poly = pts.data();
        const int n = static_cast<int>(pts.size());
        cv::fillPoly(mask, &poly, &n, 1, cv::Scalar(255), cv::LINE_8, kShift);
    } else {
        // One or two vertices: the point or the line itself.
        cv::line(mask, pts.front(), pts.back(), cv::Scalar(255), 1, cv::LINE_8, kShift);
    }
    return mask;
}

bool RePolygon::Contains(const QPoint& p) const
{
    // Even-odd rule, as the mask is filled.
    const size_t n = m_Points.size();
    if (n < 3)
        return false;
    // An edge crossed to the right of p flips the answer: for the square (0,0) to (10,10) and p
    // (5,5) only the side x = 10 does, so p is inside.
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPoint& a = m_Points[i];
        const QPoint& b = m_Points[j];
        // One end must lie strictly below p on the screen and the other not, so level edges are
        // skipped and the division cannot meet a zero height.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + static_cast<double>(p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

bool RePolygon::PtInCtrl(const QPoint& p, int* point) const
{
    for (size_t i = 0; i < m_Points.size(); ++i) {
        if (ShapeGeom::NearPoint(p, m_Points[i])) {
            if (point)
                *point = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void RePolygon::Resize(int index, const QPoint& from, const QPoint& to, const ShapeArea& area)
{
    if (index < 0 || index >= Count())
        return;
    QPoint& v = m_Points[static_cast<size_t>(index)];
    // Adding the motion keeps the grip: a vertex at x 100 seized at 103 and dragged to 113 goes to
    // 110.
    int x = v.x() + to.x() - from.x();
    int y = v.y() + to.y() - from.y();
    CheckInRange(&x, 1, area);
    CheckInRange(&y, 0, area);
    v = QPoint(x, y);
    setImageRect(area);
}

void RePolygon::Draw(QPainter* painter) const
{
    if (!painter || m_Points.empty())
        return;
    painter->drawPolygon(m_Points.data(), Count());
    if (m_Selected)
        for (const QPoint& c : m_Points)
            painter->drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
}

QPoint RePolygon::Anchor() const
{
    return m_Points.empty() ? QPoint() : m_Points.front();
}
