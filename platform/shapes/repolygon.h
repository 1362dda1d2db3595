#pragma once
// Polygon region: its vertices in order, in screen coordinates. The vertices
// live in growable storage, so an unused region slot costs next to nothing.

#include "platform/shapes/regionshape.h"

#include <QPoint>
#include <opencv2/core.hpp>

#include <vector>

class QPainter;

constexpr int kMaxPolygonPoints = 8096;

class RePolygon : public RegionShape
{
public:
    RePolygon() = default;
    // The first n points (at most kMaxPolygonPoints).
    RePolygon(int n, const QPoint* points);

    std::vector<QPoint> m_Points;

    int Count() const { return static_cast<int>(m_Points.size()); }
    void SetPoints(int n, const QPoint* points);

    // Box of the vertices in the area's image.
    void setImageRect(const ShapeArea& area);
    // A new box-sized mask, with the factors of the last setImageRect.
    cv::Mat UpdateMask() const;

    bool Contains(const QPoint& p) const;
    // A vertex near p; its index goes to `point`.
    bool PtInCtrl(const QPoint& p, int* point) const;
    // Moves vertex `index` by the finger's motion, keeps it on the area's
    // screen and recomputes the box.
    void Resize(int index, const QPoint& from, const QPoint& to, const ShapeArea& area);
    void Draw(QPainter* painter) const;
    // The first vertex.
    QPoint Anchor() const;

    bool operator==(const RePolygon& o) const { return m_Points == o.m_Points && SameBox(o); }
    bool operator!=(const RePolygon& o) const { return !(*this == o); }
};
