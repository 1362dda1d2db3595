#pragma once
// Rectangle region: two corners (x1, y1) and (x2, y2) in screen coordinates.

#include "platform/shapes/regionshape.h"

#include <opencv2/core.hpp>

class QPainter;

class ClustomRect : public RegionShape
{
public:
    ClustomRect() = default;
    ClustomRect(int x1, int y1, int x2, int y2) : m_Rect(QPoint(x1, y1), QPoint(x2, y2)) {}

    // Corners as stored; x1, y1 = left(), top(), x2, y2 = right(), bottom().
    QRect m_Rect;

    // Box from the corners (in whichever order they lie), in the area's image.
    void setImageRect(const ShapeArea& area);
    // A new mask of the box's size, 255 inside.
    cv::Mat UpdateMask() const;

    bool Contains(const QPoint& p) const;
    // One of the eight control points (corners and edge middles, 0..7).
    bool PtInCtrl(const QPoint& p, int* point) const;
    // Moves control point `index` by the finger's motion from `from` to `to`.
    void Resize(int index, const QPoint& from, const QPoint& to);
    void Draw(QPainter* painter) const;
    // Where the label goes: the top-left corner.
    QPoint Anchor() const;

    bool operator==(const ClustomRect& o) const { return m_Rect == o.m_Rect && SameBox(o); }
    bool operator!=(const ClustomRect& o) const { return !(*this == o); }
};
