#pragma once
// Range checks and coordinate conversion shared by the region shapes.
// Shapes keep screen coordinates (a camera view filling the screen); their
// boxes and masks are in image pixels.

#include <QRect>

class QPainter;

// The screen and image a shape lives on, as the program has them: the drawing
// area in pixels, screen pixels per image pixel, and the image size.
struct ShapeArea {
    int screenW = 1;
    int screenH = 1;
    float aw = 1.0f;
    float ah = 1.0f;
    int imageW = 0;
    int imageH = 0;
};

// Keeps one screen coordinate inside the drawing area: axis 1 for x, 0 for y.
void CheckInRange(int* value, int axis, const ShapeArea& area);

// Keeps a screen rectangle inside the drawing area. After a move (move true)
// the rectangle is shifted back whole, keeping its size where it fits; after a
// resize each edge is clamped on its own. The result is normalised.
void CheckInRange(QRect* rect, bool move, const ShapeArea& area);

namespace ShapeGeom {

// Width and height of the drawing area (at least 1).
int AreaW(const ShapeArea& area);
int AreaH(const ShapeArea& area);

// Image pixel of a screen coordinate (rounded down).
int ImageX(double screenX, float aw);
int ImageY(double screenY, float ah);

// The image box of the inclusive screen bounds [l, r] x [t, b], clipped to the
// area's image; a null QRect when nothing of it lies in the image.
QRect ImageBox(double l, double t, double r, double b, const ShapeArea& area);

// Control points of a rectangle: 0..7 row by row, corners and edge middles
// (0 top-left, 1 top, 2 top-right, 3 left, 4 right, 5 bottom-left, 6 bottom, 7 bottom-right).
QPoint RectCtrlPoint(const QRect& normalised, int index);

// The control point of a rectangle under p, written to `point`.
bool RectCtrlHit(const QRect& normalised, const QPoint& p, int* point);

// Half the side of the square around a control point that counts as a hit.
constexpr int kCtrlHit = 10;

inline bool NearPoint(const QPoint& p, const QPoint& c)
{
    return qAbs(p.x() - c.x()) <= kCtrlHit && qAbs(p.y() - c.y()) <= kCtrlHit;
}

// left <= right and top <= bottom, corners taken as given (no Qt +1 rule).
QRect Normalised(const QRect& r);

// A rectangle whose control point `index` moved by to - from, normalised.
QRect ResizeRect(const QRect& r, int index, const QPoint& from, const QPoint& to);

// Small squares on the eight control points of a selected rectangle or ring.
void DrawHandles(QPainter* painter, const QRect& normalised);

}  // namespace ShapeGeom
