/*
 * Keeps a ring in two forms, centre with radii and a draggable rectangle, and derives image box
 * and mask from the first. Resize() changes just the rectangle, so UpdateAll() must run before the
 * box, hit test or drawing follow it. setImageRect() comes before UpdateMask(), which uses the box
 * and factors it stored.
 */
#include "platform/shapes/circle.h"

#include "platform/shapes/checkinrange.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The radii may come in either order or negative; Outer() and Inner() sort them by size.
int Outer(const Circle& c)
{
    return std::max(std::abs(c.m_Radius1), std::abs(c.m_Radius2));
}

int Inner(const Circle& c)
{
    return std::min(std::abs(c.m_Radius1), std::abs(c.m_Radius2));
}

}  // namespace

void Circle::UpdateRect()
{
    const int r = m_Radius1;
    m_Rect = QRect(QPoint(m_Center.x() - r, m_Center.y() - r), QPoint(m_Center.x() + r, m_Center.y() + r));
}

void Circle::UpdateAll()
{
    const QRect n = ShapeGeom::Normalised(m_Rect);
    m_Center = QPoint((n.left() + n.right()) / 2, (n.top() + n.bottom()) / 2);
    // The shorter side decides: (0, 0) to (100, 60) gives centre (50, 30) and radius 30, and a
    // second radius of 40 drops to 30. The rectangle stays as it is until UpdateRect() makes it
    // square.
    m_Radius1 = std::min(n.right() - n.left(), n.bottom() - n.top()) / 2;
    if (m_Radius2 > m_Radius1)
        m_Radius2 = m_Radius1;
    if (m_Radius2 < 0)
        m_Radius2 = 0;
}

void Circle::setImageRect(const ShapeArea& area)
{
    // The ring, not the rectangle: the second radius may be the larger one.
    const int r = Outer(*this);
    SetBox(ShapeGeom::ImageBox(m_Center.x() - r, m_Center.y() - r, m_Center.x() + r, m_Center.y() + r, area), area);
}

bool Circle::InRing(double sx, double sy) const
{
    const double dx = sx - m_Center.x();
    const double dy = sy - m_Center.y();
    const double d2 = dx * dx + dy * dy;
    const double lo = Inner(*this);
    const double hi = Outer(*this);
    // Squared distances save the root; both edges belong to the ring, and an inner radius of 0
    // includes the centre.
    return d2 >= lo * lo && d2 <= hi * hi;
}

cv::Mat Circle::UpdateMask() const
{
    if (m_ImageRect.isNull())
        return cv::Mat();
    const float aw = m_AW, ah = m_AH;
    cv::Mat mask(m_ImageRect.height(), m_ImageRect.width(), CV_8UC1, cv::Scalar(0));
    for (int j = 0; j < mask.rows; ++j) {
        unsigned char* row = mask.ptr<unsigned char>(j);
        // Each image pixel is judged by its centre, in screen coordinates.
        const double sy = (m_ImageRect.top() + j + 0.5) * ah;
        for (int i = 0; i < mask.cols; ++i) {
            // With left 10 and a factor of 2, column 0 is tested at screen x 21.
            const double sx = (m_ImageRect.left() + i + 0.5) * aw;
            if (InRing(sx, sy))
                row[i] = 255;
        }
    }
    return mask;
}

bool Circle::Contains(const QPoint& p) const
{
    return InRing(p.x(), p.y());
}

bool Circle::PtInCtrl(const QPoint& p, int* point) const
{
    return ShapeGeom::RectCtrlHit(ShapeGeom::Normalised(m_Rect), p, point);
}

void Circle::Resize(int index, const QPoint& from, const QPoint& to)
{
    if (index < 0 || index > 7)
        return;
    m_Rect = ShapeGeom::ResizeRect(m_Rect, index, from, to);
}

void Circle::Draw(QPainter* painter) const
{
    if (!painter)
        return;
    const QPointF c(m_Center);
    painter->drawEllipse(c, Outer(*this), Outer(*this));
    // A full disc has no inner edge to draw.
    if (Inner(*this) > 0)
        painter->drawEllipse(c, Inner(*this), Inner(*this));
    if (m_Selected)
        ShapeGeom::DrawHandles(painter, ShapeGeom::Normalised(m_Rect));
}

QPoint Circle::Anchor() const
{
    return ShapeGeom::Normalised(m_Rect).topLeft();
}
