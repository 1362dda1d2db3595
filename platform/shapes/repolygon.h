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

    void setImageRect();
    cv::Mat UpdateMask() const;

    bool Contains(const QPoint& p) const;
    // A vertex near p; its index goes to `point`.
    bool PtInCtrl(const QPoint& p, int* point) const;
    // Moves vertex `index` by the finger's motion and recomputes the box with
    // the given screen-to-image factors.
    void Resize(int index, const QPoint& from, const QPoint& to, float aw, float ah);
    void Draw(QPainter* painter) const;
    // The first vertex.
    QPoint Anchor() const;

    bool operator==(const RePolygon& o) const { return m_Points == o.m_Points && SameBox(o); }
    bool operator!=(const RePolygon& o) const { return !(*this == o); }

private:
    void SetImageRect(float aw, float ah);
};
