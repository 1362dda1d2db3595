// Region editing operations of the camera view: hit tests, "Next Area",
// control points and steps, moves, finishing a polygon, placing a copy, and
// the mould-cavity check boxes. All of it works on the editing copy.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/checkbox.h"
#include "kit/choosebox.h"
#include "kit/colorbutton.h"
#include "kit/kitglobals.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>

#include <algorithm>

namespace {

// Least width and height of a rectangle, in screen pixels (what a drawn one has).
constexpr int kMinRectSide = 10;

// A rectangle after a step or resize: a side that got shorter than the least
// keeps its old ends, so the corners never change roles.
QRect KeepSides(const QRect& before, QRect after)
{
    // The old rectangle is normalised so that its left and top are really the smaller ends when
    // they are put back.
    const QRect b = ShapeGeom::Normalised(before);
    // Both conditions are needed: a rectangle that is already too small may still grow. From
    // 100..110, moving the left end to 101 leaves 9, so 100 and 110 return. From a distance of 6,
    // growth to 7 is kept. Ends that have crossed give a negative distance and are put back too.
    if (after.right() - after.left() < kMinRectSide && after.right() - after.left() < b.right() - b.left()) {
        after.setLeft(b.left());
        after.setRight(b.right());
    }
    // Height is judged apart from width, so a step refused on one axis does not undo the other.
    if (after.bottom() - after.top() < kMinRectSide && after.bottom() - after.top() < b.bottom() - b.top()) {
        after.setTop(b.top());
        after.setBottom(b.bottom());
    }
    return after;
}

}  // namespace

// A dragged control point of a rectangle stops where a side would get
// shorter than the least; the finger's motion is cut to that.
QPoint LimitRectResize(const QRect& rect, int index, const QPoint& from, const QPoint& to)
{
    const QRect n = ShapeGeom::Normalised(rect);
    int dx = to.x() - from.x(), dy = to.y() - from.y();
    // How far a side may travel inwards. It is 0 for a rectangle already at or below the least,
    // which can then only grow.
    const int roomX = std::max(0, n.right() - n.left() - kMinRectSide);
    const int roomY = std::max(0, n.bottom() - n.top() - kMinRectSide);
    // Points 0, 3 and 5 carry the left side, 2, 4 and 7 the right, 0 to 2 the top and 5 to 7 the
    // bottom. Motion outwards is not cut. With left 100 and right 150 there is room for 40, so
    // dragging point 0 by 70 moves it by 40.
    if (index == 0 || index == 3 || index == 5)
        dx = std::min(dx, roomX);
    if (index == 2 || index == 4 || index == 7)
        dx = std::max(dx, -roomX);
    if (index == 0 || index == 1 || index == 2)
        dy = std::min(dy, roomY);
    if (index == 5 || index == 6 || index == 7)
        dy = std::max(dy, -roomY);
    // Returned as a position, so the caller can use it in place of the finger's own.
    return from + QPoint(dx, dy);
}

// A press counts when it is inside the shape or on one of its control points, which makes a handle
// reaching past the outline usable. The index of the control point is dropped. Callers must have a
// valid group from EditGroup, as m_EditSet is not checked here.
bool CammerWidget::RegionHit(int g, int r, QPoint p) const
{
    int ctrl = -1;
    const CammerSingleton& s = *m_EditSet;
    switch (s.m_Shape[g][r]) {
    case RoiShape::Rect: return s.m_Rect[g][r].Contains(p) || s.m_Rect[g][r].PtInCtrl(p, &ctrl);
    case RoiShape::Circle: return s.m_Circle[g][r].Contains(p) || s.m_Circle[g][r].PtInCtrl(p, &ctrl);
    case RoiShape::Polygon: return s.m_Polygon[g][r].Contains(p) || s.m_Polygon[g][r].PtInCtrl(p, &ctrl);
    default: return false;
    }
}

// Renews the image rectangle and the mask of a region from its screen shape. It has to run after
// each change of geometry, or m_EditMask would still describe the old outline. Callers that also
// refresh the panel run this first, because the panel is placed from ImageRect().
void CammerWidget::UpdateRegionMask(int g, int r)
{
    CammerSingleton& s = *m_EditSet;
    const ShapeArea area = ScreenShapeArea();
    switch (s.m_Shape[g][r]) {
    case RoiShape::Rect:
        // The image rectangle is set before UpdateMask is called, and the other shapes keep the
        // same order.
        s.m_Rect[g][r].setImageRect(area);
        m_EditMask[g][r] = s.m_Rect[g][r].UpdateMask();
        break;
    case RoiShape::Circle:
        s.m_Circle[g][r].setImageRect(area);
        m_EditMask[g][r] = s.m_Circle[g][r].UpdateMask();
        break;
    case RoiShape::Polygon:
        s.m_Polygon[g][r].setImageRect(area);
        m_EditMask[g][r] = s.m_Polygon[g][r].UpdateMask();
        break;
    default:
        break;
    }
}

namespace {

// The mark lives in the shape object, apart from m_SelRoi, so code that changes the selection has
// to keep both in step.
void MarkSelected(CammerSingleton& s, int g, int r, bool on)
{
    switch (s.m_Shape[g][r]) {
    case RoiShape::Rect: s.m_Rect[g][r].SetSelected(on); break;
    case RoiShape::Circle: s.m_Circle[g][r].SetSelected(on); break;
    case RoiShape::Polygon: s.m_Polygon[g][r].SetSelected(on); break;
    default: break;
    }
}

bool IsMarked(const CammerSingleton& s, int g, int r)
{
    switch (s.m_Shape[g][r]) {
    case RoiShape::Rect: return s.m_Rect[g][r].IsSelected();
    case RoiShape::Circle: return s.m_Circle[g][r].IsSelected();
    case RoiShape::Polygon: return s.m_Polygon[g][r].IsSelected();
    default: return false;
    }
}

}  // namespace

// Fills algorithm and parameters of new region n. A later region takes over those of the one
// before it; the first gets the first enabled algorithm in the order tested below, with Defect as
// the fallback. Parameters the chosen algorithm has no slider for are left untouched.
void CammerWidget::NewRegionParams(int g, int n)
{
    CammerSingleton& s = *m_EditSet;
    if (n > 0) {
        s.m_Algorithm[g][n] = s.m_Algorithm[g][n - 1];
        s.m_ParamA[g][n] = s.m_ParamA[g][n - 1];
        s.m_ParamB[g][n] = s.m_ParamB[g][n - 1];
        s.m_ParamC[g][n] = s.m_ParamC[g][n - 1];
        return;
    }
    const WizardPara& w = *gpWPara;
    int* A = &s.m_ParamA[g][n];
    int* B = &s.m_ParamB[g][n];
    int* C = &s.m_ParamC[g][n];
    int& alg = s.m_Algorithm[g][n];
    if (w.m_EnableSpotDetect) {
        // 0x3200 holds two bytes, 0 in the low one and 50 in the high one, as SlotMinWH edits
        // them.
        alg = RoiAlgorithm::SpotDet; *A = 0x3200; *B = 80; *C = 500;
    } else if (w.m_EnableBlackSpotArea) {
        alg = RoiAlgorithm::BlackSpotArea; *B = 50; *C = 100;
    } else if (w.m_EnableWhiteSpotArea) {
        alg = RoiAlgorithm::WhiteSpotArea; *B = 200; *C = 100;
    } else if (w.m_EnableSimilarity) {
        alg = RoiAlgorithm::Similarity; *B = 80;
    } else if (w.m_EnableWhiteSpotNum) {
        alg = RoiAlgorithm::WhiteSpotCount; *A = 5; *B = 128; *C = 1;
    } else {
        alg = RoiAlgorithm::Defect; *A = w.m_MinimumSize; *B = 25; *C = w.m_MinimumArea;
    }
}

bool CammerWidget::PtInRegion(QPoint p)
{
    const int g = EditGroup();
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g] || m_SelRoi >= kMaxRoi)
        return false;
    return RegionHit(g, m_SelRoi, p);
}

// Selects the region under p and remembers the press for SlotNextROI. A miss leaves both the
// selection and the last press as they were. The marks in the shapes are not touched here.
int CammerWidget::PtInRect(QPoint p)
{
    const int g = EditGroup();
    if (g < 0)
        return 0;
    const int n = std::min(m_EditSet->m_RoiCount[g], kMaxRoi);
    const int s = m_SelRoi >= 0 && m_SelRoi < n ? m_SelRoi : 0;
    // The search begins at the selected region, so pressing where regions overlap does not take
    // the selection away. With four regions and number 2 selected the order is 2, 3, 0, 1. With no
    // regions the loop does not run and the remainder is not formed.
    for (int k = 0; k < n; ++k) {
        const int r = (s + k) % n;
        if (RegionHit(g, r, p)) {
            m_SelRoi = r;
            m_LastPress = p;
            return 1;
        }
    }
    return 0;
}

// The same test without side effects: it answers whether some region is under p and leaves
// selection and last press alone.
int CammerWidget::PtInRectMove(QPoint p)
{
    const int g = EditGroup();
    if (g < 0)
        return 0;
    for (int r = 0; r < m_EditSet->m_RoiCount[g] && r < kMaxRoi; ++r)
        if (RegionHit(g, r, p))
            return 1;
    return 0;
}

// Restores m_SelRoi from the marks in the shapes. The lowest marked index wins; without a mark
// m_SelRoi keeps its value.
bool CammerWidget::GetSelectedRect()
{
    const int g = EditGroup();
    if (g < 0)
        return false;
    for (int r = 0; r < m_EditSet->m_RoiCount[g] && r < kMaxRoi; ++r)
        if (IsMarked(*m_EditSet, g, r)) {
            m_SelRoi = r;
            return true;
        }
    return false;
}

// Steps through the regions lying on top of each other at the last press. With regions 0 and 2
// under it and 0 selected, the first click passes over 1 and takes 2, the next returns to 0.
void CammerWidget::SlotNextROI()
{
    const int g = EditGroup();
    if (g < 0)
        return;
    const int n = std::min(m_EditSet->m_RoiCount[g], kMaxRoi);
    if (n < 1)
        return;
    const int from = m_SelRoi >= 0 && m_SelRoi < n ? m_SelRoi : -1;
    // The last try is the selected region itself, so a region alone under the press stays
    // selected. Without a selection the search starts at 0.
    for (int k = 1; k <= n; ++k) {
        const int r = from < 0 ? k - 1 : (from + k) % n;
        if (RegionHit(g, r, m_LastPress)) {
            // Runs before the new index and mark are set, so that clearing the old selection
            // cannot undo them.
            DeselectROI();
            m_SelRoi = r;
            MarkSelected(*m_EditSet, g, r, true);
            ShowHideROIPara();
            update();
            return;
        }
    }
}

void CammerWidget::SlotChangeObject()
{
    const int g = EditGroup();
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    const int shape = m_EditSet->m_Shape[g][m_SelRoi];
    // Number of things the step buttons can act on: two corners, the two radii and the centre, or
    // the vertices of the polygon.
    const int N = shape == RoiShape::Rect ? 2 : shape == RoiShape::Circle ? 3 : m_EditSet->m_Polygon[g][m_SelRoi].Count();
    // A value left over from a shape with more points also falls back to 0 here.
    m_SizePoint = m_SizePoint + 1 < N ? m_SizePoint + 1 : 0;
    ShowHideROIPara();
    update();
}

// Applies one step button to the current control point. step indexes the tables below, which share
// their order with the captions set in ShowHideROIPara.
void CammerWidget::SlotSize(int step)
{
    const int g = EditGroup();
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g] || step < 0 || step > 3)
        return;
    const int r = m_SelRoi;
    CammerSingleton& s = *m_EditSet;
    const ShapeArea area = ScreenShapeArea();
    static const QPoint axis[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    switch (s.m_Shape[g][r]) {
    case RoiShape::Rect: {
        QRect& rc = s.m_Rect[g][r].m_Rect;
        // Normalised first, so that topLeft and bottomRight are the corners their names say.
        const QRect before = ShapeGeom::Normalised(rc);
        QRect after = before;
        if (m_SizePoint == 0)
            after.setTopLeft(after.topLeft() + axis[step]);
        else
            after.setBottomRight(after.bottomRight() + axis[step]);
        rc = KeepSides(before, after);
        // Size changes pass false here, whereas SlotMove and SlotCopyArea pass true for a
        // rectangle that moves as a whole.
        CheckInRange(&rc, false, area);
        break;
    }
    case RoiShape::Circle: {
        Circle& c = s.m_Circle[g][r];
        // Kept for the way back: the range check and UpdateAll may leave m_Radius1 below 1, and
        // then the whole circle is restored, not the radius alone.
        const Circle before = c;
        static const int radius[4] = {10, 1, -1, -10};
        if (m_SizePoint == 0) {
            c.m_Radius2 += radius[step];
        } else if (m_SizePoint == 1) {
            // A ring of radius 0 would have a mask without a pixel.
            c.m_Radius1 = std::max(1, c.m_Radius1 + radius[step]);
            c.UpdateRect();
        } else {
            c.m_Center += axis[step];
            c.UpdateRect();
        }
        CheckInRange(&c.m_Rect, false, area);
        // Follows the range check because that works on m_Rect, and the other fields have to be
        // brought into line with it.
        c.UpdateAll();
        if (c.m_Radius1 < 1)
            c = before;
        break;
    }
    case RoiShape::Polygon: {
        RePolygon& poly = s.m_Polygon[g][r];
        // The control point may not exist in this polygon. Returning here leaves the mask as it
        // is, since nothing has changed.
        if (m_SizePoint < 0 || m_SizePoint >= poly.Count())
            return;
        QPoint& v = poly.m_Points[static_cast<size_t>(m_SizePoint)];
        int x = v.x() + axis[step].x(), y = v.y() + axis[step].y();
        // The second argument tells the axis: 1 for x, 0 for y.
        CheckInRange(&x, 1, area);
        CheckInRange(&y, 0, area);
        v = QPoint(x, y);
        break;
    }
    default:
        return;
    }
    UpdateRegionMask(g, r);
    update();
}

// Moves the selected region, or the whole layout in MoveAll mode. A single rectangle or circle is
// held at the edge by the range check, while a polygon that would leave the range does not move at
// all, since holding back single vertices would bend it.
void CammerWidget::SlotMove(int dx, int dy)
{
    const int g = EditGroup();
    if (g < 0 || m_SelRoi < 0 || m_SelRoi >= m_EditSet->m_RoiCount[g])
        return;
    CammerSingleton& s = *m_EditSet;
    const ShapeArea area = ScreenShapeArea();
    const QPoint d(dx, dy);
    const int W = width(), H = height();
    auto polygonMayMove = [&](const RePolygon& poly) {
        for (const QPoint& v : poly.m_Points) {
            const int x = v.x() + dx, y = v.y() + dy;
            // The bounds are strict: in a view 800 wide x may run from 3 to 796.
            if (!(2 < x && x < W - 3 && 2 < y && y < H - 3))
                return false;
        }
        return true;
    };
    // Whether the range check would hold the rectangle back.
    auto rectMayMove = [&](const QRect& rc) {
        // Normalised before the comparison, so swapped corners alone do not look like a correction
        // by the range check.
        const QRect moved = ShapeGeom::Normalised(rc.translated(d));
        QRect held = moved;
        CheckInRange(&held, true, area);
        return held == moved;
    };
    const int n = std::min(s.m_RoiCount[g], kMaxRoi);
    const bool all = m_MoveMode == MoveMode::MoveAll;
    const int first = all ? 0 : m_SelRoi, last = all ? n - 1 : m_SelRoi;
    // The whole layout moves or none of it does.
    if (all)
        for (int r = first; r <= last; ++r) {
            const int shape = s.m_Shape[g][r];
            if ((shape == RoiShape::Polygon && !polygonMayMove(s.m_Polygon[g][r]))
                || (shape == RoiShape::Rect && !rectMayMove(s.m_Rect[g][r].m_Rect))
                || (shape == RoiShape::Circle && !rectMayMove(s.m_Circle[g][r].m_Rect)))
                return;
        }
    for (int r = first; r <= last; ++r) {
        switch (s.m_Shape[g][r]) {
        case RoiShape::Rect:
            s.m_Rect[g][r].m_Rect.translate(d);
            CheckInRange(&s.m_Rect[g][r].m_Rect, true, area);
            break;
        case RoiShape::Circle:
            s.m_Circle[g][r].m_Rect.translate(d);
            CheckInRange(&s.m_Circle[g][r].m_Rect, true, area);
            s.m_Circle[g][r].UpdateAll();
            break;
        case RoiShape::Polygon:
            if (!polygonMayMove(s.m_Polygon[g][r]))
                return;
            for (QPoint& v : s.m_Polygon[g][r].m_Points)
                v += d;
            break;
        default:
            // Skips the mask update, as an unknown shape has not moved.
            continue;
        }
        UpdateRegionMask(g, r);
    }
    // The panel is placed relative to the region, so it has to follow the move.
    ShowHideROIPara();
    update();
}

// Steps through the three move modes while a region is selected. Without one the mode is left to
// ShowHideROIPara, which resets it.
void CammerWidget::SlotMoveAll()
{
    const int g = EditGroup();
    if (g < 0)
        return;
    if (m_SelRoi >= 0 && m_SelRoi < m_EditSet->m_RoiCount[g]) {
        m_MoveMode = (m_MoveMode + 1) % 3;
        static const int caption[3] = {12, 32, 34};
        m_MoveModeButton->setText(Lan(caption[m_MoveMode]));
    }
    ShowHideROIPara();
}

// Turns the points collected while drawing into a new region at the end of the list, selects it
// and ends the drawing.
void CammerWidget::SavePolygon()
{
    const int g = EditGroup();
    if (g < 0 || m_EditState != EditState::Drawing || m_Win->m_DrawMode != DrawMode::Polygon)
        return;
    CammerSingleton& s = *m_EditSet;
    // When the list is full the drawing state is left as it is and nothing is stored.
    if (s.m_RoiCount[g] >= kMaxRoi) {
        gpWarnBox->setText(Lan(36));
        gpWarnBox->exec();
        return;
    }
    // Fewer than three points enclose no area; the drawing simply goes on.
    if (m_PolyCount < 3)
        return;
    if (m_PolyCount > kMaxPolygonPoints - 1)
        m_PolyCount = kMaxPolygonPoints - 1;
    const int i = s.m_RoiCount[g];
    s.m_Polygon[g][i] = RePolygon(m_PolyCount, m_PolyPoints);
    s.m_Shape[g][i] = RoiShape::Polygon;
    // Needs m_Shape from the line before, because it picks the shape object by it.
    UpdateRegionMask(g, i);
    s.m_Polygon[g][i].SetSelected(true);
    NewRegionParams(g, i);
    if (g == 0)
        s.m_OutputPoint[i] = 0;
    m_RoiValue[g][i] = 0;
    // Raised after the new entry is filled, so index i does not count as a region before its data
    // are there.
    s.m_RoiCount[g] = i + 1;
    m_SelRoi = i;
    m_PolyActive = false;
    m_EditState = EditState::Idle;
    m_Win->m_DrawMode = DrawMode::None;
    m_PolyCount = 0;
    // Has to come after the new count and m_SelRoi, or the panel would be filled for another
    // region or hidden.
    ShowHideROIPara();
    update();
}

// Asks first, then puts a copy of a region at p. A polygon lands with its first vertex on p, a
// rectangle or circle with its centre. Algorithm, parameters and, for detection 0, the output
// channel come along.
void CammerWidget::SlotCopyArea(QPoint p)
{
    const int g = EditGroup();
    if (g < 0 || m_EditSet->m_RoiCount[g] < 1)
        return;
    gpChooseBox->setText(Lan(38));
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    // The question ran its own event loop: the view must still show this detection's templates.
    if (EditGroup() != g || gSource != ImageSource::Template || m_Win->m_CurCammer != m_CamIndex)
        return;
    CammerSingleton& s = *m_EditSet;
    // Counted again after the question, since the number of regions may have changed while it was
    // open.
    const int n = std::min(s.m_RoiCount[g], kMaxRoi);
    if (n < 1)
        return;
    if (n >= kMaxRoi) {
        gpWarnBox->setText(Lan(36));
        gpWarnBox->exec();
        return;
    }
    // Source of the copy: the selected region, else the one selected last, else the last in the
    // list.
    int src = m_SelRoi;
    if (src < 0 || src >= n)
        src = m_LastSelRoi >= 0 && m_LastSelRoi < n ? m_LastSelRoi : n - 1;
    m_SelRoi = src;
    const int i = n;
    const ShapeArea area = ScreenShapeArea();
    switch (s.m_Shape[g][src]) {
    case RoiShape::Polygon: {
        RePolygon copy = s.m_Polygon[g][src];
        if (!copy.m_Points.empty()) {
            // Taken by value, because the loop overwrites the first vertex while the others still
            // need its old position.
            const QPoint w = copy.m_Points.front();
            for (QPoint& v : copy.m_Points) {
                // With the first vertex at (10, 10), another at (30, 20) and p at (100, 100), the
                // other one goes to (120, 110).
                int x = p.x() + v.x() - w.x(), y = p.y() + v.y() - w.y();
                CheckInRange(&x, 1, area);
                CheckInRange(&y, 0, area);
                v = QPoint(x, y);
            }
        }
        s.m_Polygon[g][i] = copy;
        break;
    }
    case RoiShape::Rect: {
        ClustomRect copy = s.m_Rect[g][src];
        const QRect& rc = copy.m_Rect;
        // The shift is worked out before translate changes the rectangle rc refers to. A rectangle
        // from (100, 50) to (200, 90) has its centre at (150, 70), so p at (300, 200) shifts it by
        // (150, 130).
        copy.m_Rect.translate(p - QPoint((rc.left() + rc.right()) / 2, (rc.top() + rc.bottom()) / 2));
        CheckInRange(&copy.m_Rect, true, area);
        s.m_Rect[g][i] = copy;
        break;
    }
    case RoiShape::Circle: {
        Circle copy = s.m_Circle[g][src];
        const QRect& rc = copy.m_Rect;
        copy.m_Rect.translate(p - QPoint((rc.left() + rc.right()) / 2, (rc.top() + rc.bottom()) / 2));
        CheckInRange(&copy.m_Rect, true, area);
        copy.UpdateAll();
        s.m_Circle[g][i] = copy;
        break;
    }
    default:
        break;
    }
    // Set before the mask and the marks below, which both choose the shape object by m_Shape.
    s.m_Shape[g][i] = s.m_Shape[g][src];
    s.m_ParamA[g][i] = s.m_ParamA[g][src];
    s.m_ParamB[g][i] = s.m_ParamB[g][src];
    s.m_ParamC[g][i] = s.m_ParamC[g][src];
    s.m_Algorithm[g][i] = s.m_Algorithm[g][src];
    UpdateRegionMask(g, i);
    MarkSelected(s, g, i, true);
    // The copy takes over the selection, so the source loses its mark; otherwise GetSelectedRect
    // would find the source first.
    MarkSelected(s, g, src, false);
    m_RoiValue[g][i] = 0;
    if (g == 0)
        s.m_OutputPoint[i] = s.m_OutputPoint[src];
    s.m_RoiCount[g] = i + 1;
    m_SelRoi = i;
    ShowHideROIPara();
    update();
}

// Shows one row of the cavity flags in the boxes. Box 0 stands for all of them, as MakePanel
// creates them together.
void CammerWidget::SetCheckBoxState(int row)
{
    if (EditGroup() < 0 || !m_CavityBox[0] || row < 0 || row >= kRoiDetects)
        return;
    for (int k = 0; k < kCavities; ++k)
        m_CavityBox[k]->setChecked(m_EditSet->m_CavityFlags[row][k] != 0);
}

void CammerWidget::SlotClickCheckBox(int k)
{
    if (EditGroup() < 0 || k < 0 || k >= kCavities || !m_CavityBox[k])
        return;
    // Clicks are stored in row 1, whichever row was shown. The check state itself is stored and
    // not a bool, which fits the comparison with zero in SetCheckBoxState.
    m_EditSet->m_CavityFlags[1][k] = m_CavityBox[k]->checkState();
}

// Changes visibility alone; the flags and the ticks stay as they are. Without a detection being
// edited the call has no effect, not even for hiding.
void CammerWidget::ShowHideCheckBox(bool show)
{
    if (EditGroup() < 0 || !m_CavityBox[0])
        return;
    for (CheckBox* b : m_CavityBox)
        b->setVisible(show);
}
