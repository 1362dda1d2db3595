/*
 * Geometry the region shapes share. Screen rectangles are normalised first, then hit-tested,
 * resized, kept inside the drawing area or divided by the screen-per-pixel factors to give an
 * image box. All bounds are inclusive, so the last valid coordinate is size - 1. The functions
 * keep no state: the area is passed in where it is needed.
 */
#include "platform/shapes/checkinrange.h"


#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ShapeGeom {

// At least 1, so that the last coordinate is never negative and std::clamp gets a valid range.
int AreaW(const ShapeArea& area)
{
    return std::max(area.screenW, 1);
}

int AreaH(const ShapeArea& area)
{
    return std::max(area.screenH, 1);
}

int ImageX(double screenX, float aw)
{
    // Floor, not a plain cast: with a factor of 2, screen x -1 gives -1 (outside), where a cast
    // would give pixel 0. A factor that is not positive counts as 1.
    return static_cast<int>(std::floor(screenX / (aw > 0.0f ? aw : 1.0f)));
}

int ImageY(double screenY, float ah)
{
    return static_cast<int>(std::floor(screenY / (ah > 0.0f ? ah : 1.0f)));
}

QRect ImageBox(double l, double t, double r, double b, const ShapeArea& area)
{
    const float aw = area.aw, ah = area.ah;
    // Clipped here so that a box can always index the image (a ring may reach
    // far beyond it: radii are stored unchecked).
    const int x1 = std::max(ImageX(l, aw), 0);
    const int y1 = std::max(ImageY(t, ah), 0);
    const int x2 = std::min(ImageX(r, aw), area.imageW - 1);
    const int y2 = std::min(ImageY(b, ah), area.imageH - 1);
    // Also catches an empty image: with imageW 0, x2 is at most -1 while x1 is at least 0.
    if (x1 > x2 || y1 > y2)
        return QRect();
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

QRect Normalised(const QRect& r)
{
    return QRect(QPoint(std::min(r.left(), r.right()), std::min(r.top(), r.bottom())),
                 QPoint(std::max(r.left(), r.right()), std::max(r.top(), r.bottom())));
}

QPoint RectCtrlPoint(const QRect& n, int index)
{
    const int cx = (n.left() + n.right()) / 2;
    const int cy = (n.top() + n.bottom()) / 2;
    switch (index) {
    case 0: return {n.left(), n.top()};
    case 1: return {cx, n.top()};
    case 2: return {n.right(), n.top()};
    case 3: return {n.left(), cy};
    case 4: return {n.right(), cy};
    case 5: return {n.left(), n.bottom()};
    case 6: return {cx, n.bottom()};
    default: return {n.right(), n.bottom()};
    }
}

bool RectCtrlHit(const QRect& n, const QPoint& p, int* point)
{
    // The lowest index wins where hit squares overlap: on a rectangle from (0, 0) to (10, 10) the
    // point (5, 5) gives 0.
    for (int i = 0; i < 8; ++i) {
        if (NearPoint(p, RectCtrlPoint(n, i))) {
            if (point)
                *point = i;
            return true;
        }
    }
    return false;
}

QRect ResizeRect(const QRect& r, int index, const QPoint& from, const QPoint& to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const QRect n = Normalised(r);
    int l = n.left(), t = n.top(), rr = n.right(), b = n.bottom();
    if (index == 0 || index == 3 || index == 5)
        l += dx;
    if (index == 2 || index == 4 || index == 7)
        rr += dx;
    if (index == 0 || index == 1 || index == 2)
        t += dy;
    if (index == 5 || index == 6 || index == 7)
        b += dy;
    // An edge may be dragged past its opposite: with left 0 and right 10, moving the right edge by
    // -15 gives -5 to 10.
    return Normalised(QRect(QPoint(l, t), QPoint(rr, b)));
}

void DrawHandles(QPainter* painter, const QRect& n)
{
    for (int i = 0; i < 8; ++i) {
        const QPoint c = RectCtrlPoint(n, i);
        painter->drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
    }
}

}  // namespace ShapeGeom

void CheckInRange(int* value, int axis, const ShapeArea& area)
{
    if (!value)
        return;
    const int last = (axis == 1 ? ShapeGeom::AreaW(area) : ShapeGeom::AreaH(area)) - 1;
    *value = std::clamp(*value, 0, last);
}

namespace {

// One axis of a rectangle: [lo, hi] brought into [0, last].
void FitAxis(int& lo, int& hi, int last, bool move)
{
    // With last 99, [-5, 15] shifts to [0, 20]. A range that is too long, [-5, 120], becomes [0,
    // 125], then [-26, 99], and the clamp below cuts it to [0, 99].
    if (move) {
        if (lo < 0) {
            hi -= lo;
            lo = 0;
        }
        if (hi > last) {
            lo -= hi - last;
            hi = last;
        }
    }
    lo = std::clamp(lo, 0, last);
    hi = std::clamp(hi, 0, last);
}

}  // namespace

void CheckInRange(QRect* rect, bool move, const ShapeArea& area)
{
    if (!rect)
        return;
    // FitAxis() needs lo <= hi, so the corners are ordered first.
    const QRect n = ShapeGeom::Normalised(*rect);
    int l = n.left(), r = n.right(), t = n.top(), b = n.bottom();
    FitAxis(l, r, ShapeGeom::AreaW(area) - 1, move);
    FitAxis(t, b, ShapeGeom::AreaH(area) - 1, move);
    *rect = QRect(QPoint(l, t), QPoint(r, b));
}
