/*
 * Rectangle region whose corners may be stored in any order: each method that needs ordered edges
 * normalises a copy first. Resize() stores an ordered result but leaves the image box alone, so
 * setImageRect() must follow before UpdateMask() fits the new size.
 */
#include "platform/shapes/clustomrect.h"

#include "platform/shapes/checkinrange.h"

#include <QPainter>

void ClustomRect::setImageRect(const ShapeArea& area)
{
    const QRect n = ShapeGeom::Normalised(m_Rect);
    SetBox(ShapeGeom::ImageBox(n.left(), n.top(), n.right(), n.bottom(), area), area);
}

cv::Mat ClustomRect::UpdateMask() const
{
    if (m_ImageRect.isNull())
        return cv::Mat();
    return cv::Mat(m_ImageRect.height(), m_ImageRect.width(), CV_8UC1, cv::Scalar(255));
}

bool ClustomRect::Contains(const QPoint& p) const
{
    const QRect n = ShapeGeom::Normalised(m_Rect);
    // Points on the edges count as inside.
    return p.x() >= n.left() && p.x() <= n.right() && p.y() >= n.top() && p.y() <= n.bottom();
}

bool ClustomRect::PtInCtrl(const QPoint& p, int* point) const
{
    return ShapeGeom::RectCtrlHit(ShapeGeom::Normalised(m_Rect), p, point);
}

void ClustomRect::Resize(int index, const QPoint& from, const QPoint& to)
{
    if (index < 0 || index > 7)
        return;
    m_Rect = ShapeGeom::ResizeRect(m_Rect, index, from, to);
}

void ClustomRect::Draw(QPainter* painter) const
{
    if (!painter)
        return;
    const QRect n = ShapeGeom::Normalised(m_Rect);
    // Width is right - left, without the extra 1 of QRect::width(): corners at 10 and 20 give 10,
    // so the outline meets both.
    painter->drawRect(QRectF(n.left(), n.top(), n.right() - n.left(), n.bottom() - n.top()));
    if (m_Selected)
        ShapeGeom::DrawHandles(painter, n);
}

QPoint ClustomRect::Anchor() const
{
    return ShapeGeom::Normalised(m_Rect).topLeft();
}
