#pragma once
// Ring region: centre and two radii in screen coordinates, plus the screen
// rectangle it is dragged and resized by. The first radius is the outer edge,
// the second the inner one (0 makes a full disc); the ring covers the points
// between the smaller and the larger of the two.

#include "platform/shapes/regionshape.h"

#include <opencv2/core.hpp>

class QPainter;

class Circle : public RegionShape
{
public:
    Circle() = default;
    Circle(int cx, int cy, int firstRadius, int secondRadius)
        : m_Center(cx, cy), m_Radius1(firstRadius), m_Radius2(secondRadius)
    {
        UpdateRect();
    }

    QRect m_Rect;        // bounding rectangle, screen
    QPoint m_Center;
    int m_Radius1 = 0;   // first (outer) radius
    int m_Radius2 = 0;   // second (inner) radius

    // Rectangle from centre and first radius.
    void UpdateRect();
    // Centre and first radius from the rectangle (after it was moved or
    // resized); the second radius is kept, but not beyond the first.
    void UpdateAll();

    // Box of the ring in the area's image.
    void setImageRect(const ShapeArea& area);
    // A new box-sized mask, with the factors of the last setImageRect.
    cv::Mat UpdateMask() const;

    bool Contains(const QPoint& p) const;
    bool PtInCtrl(const QPoint& p, int* point) const;
    // Moves control point `index` of the rectangle; UpdateAll() follows.
    void Resize(int index, const QPoint& from, const QPoint& to);
    void Draw(QPainter* painter) const;
    QPoint Anchor() const;

    bool operator==(const Circle& o) const
    {
        return m_Rect == o.m_Rect && m_Center == o.m_Center && m_Radius1 == o.m_Radius1
            && m_Radius2 == o.m_Radius2 && SameBox(o);
    }
    bool operator!=(const Circle& o) const { return !(*this == o); }

private:
    bool InRing(double sx, double sy) const;
};
