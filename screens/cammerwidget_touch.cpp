// Touch handling of the camera view: a press shows the command panel or
// enlarges a camera of the grid; in the full-screen Template view touches
// draw, select, move and resize regions and place copies.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "engine/engineglobals.h"
#include "kit/combobox.h"
#include "kit/kitglobals.h"
#include "kit/numberinput.h"
#include "kit/warnbox.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/indexbutton.h"
#include "screens/mojuwizard.h"

#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>

namespace {

// Less than 3 image pixels on both axes is no move.
bool TooSmall(const QPoint& p, const QPoint& from)
{
    // Both axes must be small. At a gShowAW of 0.5, one screen pixel is 2 image pixels and is
    // ignored, while two are 4 and count. Callers leave m_PressPoint alone on a refused move, so
    // slow drags add up until they pass.
    return std::abs(p.x() - from.x()) / gShowAW < 3.0f && std::abs(p.y() - from.y()) / gShowAH < 3.0f;
}

// Handles on opposite sides share a cursor. Used for rectangles and circles only; any number not
// listed gets the falling diagonal.
Qt::CursorShape CtrlCursor(int ctrl)
{
    switch (ctrl) {
    case 1: case 6: return Qt::SizeVerCursor;
    case 3: case 4: return Qt::SizeHorCursor;
    case 2: case 5: return Qt::SizeBDiagCursor;
    default: return Qt::SizeFDiagCursor;
    }
}

}  // namespace

// Works as a chain in which the first match consumes the press: bring back the panel, enlarge a
// camera, place a copy, draw, then handle a selected region, and last pick an unselected one.
// Moving a step changes which action wins when several could apply.
void CammerWidget::mousePressEvent(QMouseEvent* event)
{
    MoJuWizard* w = m_Win;
    if (!w) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    IndexButton* panel = w->m_IndexButton;
    // Starting a running timer restarts it, so each press gives the panel a fresh 120000 ms, or
    // two minutes.
    if (panel)
        panel->m_HideTimer->start(120000);
    // The press that brings the panel back does nothing else, so it cannot also enlarge a camera
    // by accident.
    if ((w->m_PageState == PageState::Live || w->m_PageState == PageState::ResultShown) && panel
        && !panel->GetShowFlag()) {
        panel->SetShowFlag(true);
        panel->ShowHide(1);
        if (gpNumPad)
            gpNumPad->HideUpdate();
        return;
    }
    if (m_CamIndex >= numCamera || EditGroup() < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A current camera equal to numCamera stands for the grid. With 4 cameras, 0 to 3 are single
    // views and 4 is the grid.
    if (w->m_CurCammer == numCamera) {
        w->m_CurCammer = m_CamIndex;
        w->ChangeCammer();
        if (w->m_PageState == PageState::AlarmStop && gSource == ImageSource::Live && w->m_DrawROIWidget
            && w->m_DrawROIWidget->m_CameraCombo)
            w->m_DrawROIWidget->m_CameraCombo->setCurrentIndex(m_CamIndex);
        QWidget::mousePressEvent(event);
        return;
    }
    if (gSource != ImageSource::Template) {
        setCursor(Qt::ArrowCursor);
        QWidget::mousePressEvent(event);
        return;
    }
    const int d = EditGroup();
    CammerSingleton& s = *m_EditSet;
    // Clears what an earlier gesture left behind. The branches below set the new state, and
    // mouseMoveEvent moves or resizes a polygon only while m_MouseDown is set.
    m_EditState = EditState::Idle;
    m_MouseDown = true;
    if (w->m_CopyArea) {
        // Cleared before the copy is placed, so one request places one copy.
        w->m_CopyArea = false;
        SlotCopyArea(p);
        return;
    }
    // Checked before any hit test, so a new shape can be started on top of an existing region.
    if (w->m_DrawMode != DrawMode::None) {
        setCursor(Qt::CrossCursor);
        m_CurPoint = m_PressPoint = p;
        if (w->m_DrawMode == DrawMode::Rect) {
            // Starts as a single point. Pressed turns into Drawing on the first move, which lets
            // the release tell a plain click from a drag.
            m_NewRect.m_Rect = QRect(p, p);
            m_EditState = EditState::Pressed;
            m_RubberBand = true;
        } else if (w->m_DrawMode == DrawMode::Circle) {
            m_NewCircle.m_Rect = QRect(p, p);
            m_EditState = EditState::Pressed;
            m_RubberBand = true;
        } else if (w->m_DrawMode == DrawMode::Polygon) {
            // A polygon has no Pressed step. m_PolyActive with m_RubberBand unset sends the moves
            // to the polygon part of mouseMoveEvent.
            m_EditState = EditState::Drawing;
            m_PolyActive = true;
            // Without hand drawing each press adds one corner; with it, the points are gathered in
            // mouseMoveEvent.
            if (!w->m_HandDraw) {
                const QPoint first = m_PolyPoints[0];
                if (m_PolyCount >= kMaxPolygonPoints) {
                    // Gives up the last corner and does not add the new one, so the next press can
                    // still close the polygon or set that corner again.
                    m_PolyCount = kMaxPolygonPoints - 1;
                    gpWarnBox->setText(Lan(35));
                    gpWarnBox->exec();
                } else if (m_PolyCount >= 1 && std::abs(p.x() - first.x()) <= 9 && std::abs(p.y() - first.y()) <= 9) {
                    if (w->m_DrawROIWidget)
                        w->m_DrawROIWidget->SlotDrawPloygn();
                } else {
                    m_PolyPoints[m_PolyCount++] = p;
                }
            }
        }
        QWidget::mousePressEvent(event);
        return;
    }
    if (GetSelectedRect()) {
        const int r = m_SelRoi;
        const int shape = s.m_Shape[d][r];
        // The handles are tried before the body, so a press on a handle resizes and one elsewhere
        // in the region moves it.
        if (PtInRegion(p)) {
            int ctrl = -1;
            const bool onCtrl = shape == RoiShape::Polygon ? s.m_Polygon[d][r].PtInCtrl(p, &ctrl)
                                : shape == RoiShape::Circle ? s.m_Circle[d][r].PtInCtrl(p, &ctrl)
                                                            : s.m_Rect[d][r].PtInCtrl(p, &ctrl);
            if (onCtrl) {
                m_CtrlPoint = ctrl;
                m_EditState = EditState::Resizing;
            } else {
                setCursor(Qt::SizeAllCursor);
                m_EditState = EditState::Moving;
            }
            m_PressPoint = p;
            if (shape == RoiShape::Polygon)
                m_PolyActive = true;
            else
                m_RubberBand = true;
        } else {
            // A press outside the selected region only deselects it. The state stays Idle, so
            // picking another region takes a second press.
            m_LastSelRoi = m_SelRoi;
            switch (shape) {
            case RoiShape::Rect: s.m_Rect[d][r].SetSelected(false); break;
            case RoiShape::Circle: s.m_Circle[d][r].SetSelected(false); break;
            default: s.m_Polygon[d][r].SetSelected(false); break;
            }
            m_SelRoi = -1;
            setCursor(Qt::CrossCursor);
            m_CurPoint = m_PressPoint = p;
        }
    } else if (PtInRect(p)) {
        // m_SelRoi is read after PtInRect, which has to leave the region it hit there. The same
        // press selects and starts the move, so one drag does both.
        const int r = m_SelRoi;
        const int shape = s.m_Shape[d][r];
        switch (shape) {
        case RoiShape::Rect: s.m_Rect[d][r].SetSelected(true); break;
        case RoiShape::Circle: s.m_Circle[d][r].SetSelected(true); break;
        default: s.m_Polygon[d][r].SetSelected(true); break;
        }
        m_SizePoint = 0;
        setCursor(Qt::SizeAllCursor);
        m_EditState = EditState::Moving;
        m_PressPoint = p;
        if (shape == RoiShape::Polygon)
            m_PolyActive = true;
        else
            m_RubberBand = true;
    }
    update();
    QWidget::mousePressEvent(event);
}

// Three paths: with no gesture running only the cursor follows the pointer, a rubber band handles
// rectangles and circles, and the rest is for polygons.
void CammerWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int d = EditGroup();
    if (d < 0 || gSource != ImageSource::Template) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const ShapeArea area = ScreenShapeArea();
    CammerSingleton& s = *m_EditSet;
    const bool sel = GetSelectedRect();
    const int r = m_SelRoi;
    // Without a selection r may be no valid index, so shape falls back to 0 and each use of r
    // below has to check sel first.
    const int shape = sel ? s.m_Shape[d][r] : 0;

    if (!m_RubberBand && !m_PolyActive) {
        int ctrl = -1;
        bool onCtrl = false;
        if (sel)
            onCtrl = shape == RoiShape::Polygon ? s.m_Polygon[d][r].PtInCtrl(p, &ctrl)
                     : shape == RoiShape::Circle ? s.m_Circle[d][r].PtInCtrl(p, &ctrl)
                                                 : s.m_Rect[d][r].PtInCtrl(p, &ctrl);
        if (onCtrl) {
            m_CtrlPoint = ctrl;
            setCursor(shape == RoiShape::Polygon ? Qt::SizeFDiagCursor : CtrlCursor(ctrl));
        } else if (PtInRectMove(p)) {
            setCursor(Qt::SizeAllCursor);
        } else {
            setCursor(Qt::ArrowCursor);
        }
        QWidget::mouseMoveEvent(event);
        return;
    }

    if (m_RubberBand) {
        const bool circle = m_Win->m_DrawMode == DrawMode::Circle;
        switch (m_EditState) {
        case EditState::Moving:
            // Polygons are moved further down, as all their points must be tested first.
            if (!sel || shape == RoiShape::Polygon || TooSmall(p, m_PressPoint))
                break;
            m_CurPoint = p;
            if (shape == RoiShape::Circle) {
                s.m_Circle[d][r].m_Rect.translate(p - m_PressPoint);
                CheckInRange(&s.m_Circle[d][r].m_Rect, true, area);
                // The circle's other values, such as its radius, follow from m_Rect, so this must
                // come after each change to it, range check included.
                s.m_Circle[d][r].UpdateAll();
            } else {
                s.m_Rect[d][r].m_Rect.translate(p - m_PressPoint);
                CheckInRange(&s.m_Rect[d][r].m_Rect, true, area);
            }
            // The next step is measured from here. Leaving the old point would add the whole
            // distance again on every move.
            m_PressPoint = p;
            update();
            break;
        case EditState::Drawing: {
            update();
            int x = p.x(), y = p.y();
            CheckInRange(&x, 1, area);
            CheckInRange(&y, 0, area);
            if (circle) {
                m_NewCircle.m_Rect.setBottomRight(QPoint(x, y));
                m_NewCircle.UpdateAll();
            } else {
                m_NewRect.m_Rect.setBottomRight(QPoint(x, y));
            }
            update();
            break;
        }
        case EditState::Resizing:
            if (!sel || shape == RoiShape::Polygon)
                break;
            m_CurPoint = p;
            if (shape == RoiShape::Circle) {
                Circle& c = s.m_Circle[d][r];
                // Kept because the radius is known only after UpdateAll; if it falls below 1, the
                // circle goes back to its last usable size.
                const Circle before = c;
                c.Resize(m_CtrlPoint, m_PressPoint, m_CurPoint);
                CheckInRange(&c.m_Rect, false, area);
                c.UpdateAll();
                if (c.m_Radius1 < 1)
                    c = before;
            } else {
                ClustomRect& rc = s.m_Rect[d][r];
                // The pointer is limited before the resize and the result checked after it, as the
                // first looks at the handle being dragged and the second at the whole rectangle.
                rc.Resize(m_CtrlPoint, m_PressPoint, LimitRectResize(rc.m_Rect, m_CtrlPoint, m_PressPoint, m_CurPoint));
                CheckInRange(&rc.m_Rect, false, area);
            }
            m_PressPoint = p;
            update();
            break;
        case EditState::Pressed:
            m_EditState = EditState::Drawing;
            if (circle) {
                m_NewCircle.m_Rect.setBottomRight(p);
                m_NewCircle.UpdateAll();
            } else {
                m_NewRect.m_Rect.setBottomRight(p);
            }
            break;
        default:
            break;
        }
        QWidget::mouseMoveEvent(event);
        return;
    }

    // A polygon: moved, resized or drawn.
    if (m_EditState == EditState::Moving && m_MouseDown && sel && shape == RoiShape::Polygon) {
        if (!TooSmall(p, m_PressPoint)) {
            m_CurPoint = p;
            const QPoint delta = p - m_PressPoint;
            RePolygon& poly = s.m_Polygon[d][r];
            // All points are tested before any is changed, so the polygon moves as a whole or not
            // at all and keeps its shape. In a view 640 wide, x may run from 3 to 636.
            bool inside = true;
            for (const QPoint& v : poly.m_Points) {
                const QPoint q = v + delta;
                if (q.x() < 3 || q.x() > width() - 4 || q.y() < 3 || q.y() > height() - 4) {
                    inside = false;
                    break;
                }
            }
            if (inside) {
                for (QPoint& v : poly.m_Points)
                    v += delta;
                UpdateRegionMask(d, r);
                // Set only for an accepted step, so after a refused one the offset still counts
                // from where the polygon really is.
                m_PressPoint = p;
            }
            update();
        }
    } else if (m_EditState == EditState::Resizing && m_MouseDown && sel && shape == RoiShape::Polygon) {
        m_CurPoint = p;
        s.m_Polygon[d][r].Resize(m_CtrlPoint, m_PressPoint, m_CurPoint, area);
        m_PressPoint = p;
        update();
    } else if (m_EditState == EditState::Drawing) {
        // Hand drawing adds a point per move and stops once kMaxPolygonPoints - 1 are stored;
        // later moves just repaint.
        if (m_Win->m_HandDraw && m_PolyCount < kMaxPolygonPoints - 1)
            m_PolyPoints[m_PolyCount++] = p;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

// Finishes what the press began: stores a drawn rectangle or circle, renews the mask of a moved or
// resized region, or saves a hand-drawn polygon. One set by single presses stays active across
// releases until it is closed.
void CammerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const int d = EditGroup();
    if (d < 0 || gSource != ImageSource::Template) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    MoJuWizard* w = m_Win;
    CammerSingleton& s = *m_EditSet;
    if (m_RubberBand) {
        if (m_EditState == EditState::Drawing) {
            const bool circle = w->m_DrawMode == DrawMode::Circle;
            const QRect rc = circle ? m_NewCircle.m_Rect : m_NewRect.m_Rect;
            // Both sides must exceed 9 screen pixels: a drag from (100,100) to (110,110) counts,
            // one to (109,110) does not.
            const bool big = rc.right() - rc.left() > 9 && rc.bottom() - rc.top() > 9;
            const int n = s.m_RoiCount[d];
            if (big && n >= kMaxRoi) {
                gpWarnBox->setText(Lan(36));
                gpWarnBox->exec();
                m_RubberBand = false;
            } else {
                // The entry at n is filled completely, with shape, mask and parameters, before
                // m_RoiCount is raised to include it, since loops over the regions run up to that
                // count.
                if (big && (w->m_DrawMode == DrawMode::Rect || circle)) {
                    if (circle) {
                        s.m_Circle[d][n] = m_NewCircle;
                        s.m_Shape[d][n] = RoiShape::Circle;
                    } else {
                        s.m_Rect[d][n] = m_NewRect;
                        s.m_Shape[d][n] = RoiShape::Rect;
                    }
                    UpdateRegionMask(d, n);
                    if (circle)
                        s.m_Circle[d][n].SetSelected(true);
                    else
                        s.m_Rect[d][n].SetSelected(true);
                    NewRegionParams(d, n);
                    m_RoiValue[d][n] = 0;
                    // The output points have no detection index; only regions of detection 0 reset
                    // theirs.
                    if (d == 0)
                        s.m_OutputPoint[n] = 0;
                    s.m_RoiCount[d] = n + 1;
                    m_SelRoi = n;
                }
                // Reached for a shape that was too small as well: nothing is stored, but draw mode
                // ends all the same.
                w->m_DrawMode = DrawMode::None;
                m_EditState = EditState::Idle;
                m_RubberBand = false;
            }
        } else if (m_EditState == EditState::Pressed) {
            w->m_DrawMode = DrawMode::None;
            m_EditState = EditState::Idle;
            m_RubberBand = false;
        } else if (m_EditState == EditState::Moving || m_EditState == EditState::Resizing) {
            // Only the band ends here. The state must survive to the next test, which renews the
            // mask and then sets Idle.
            m_RubberBand = false;
        }
    }
    // Outside the rubber band branch because polygons are moved without one. For rectangles and
    // circles the mask is renewed here, not on every step of the drag.
    if (m_EditState == EditState::Moving || m_EditState == EditState::Resizing) {
        if (m_SelRoi >= 0 && m_SelRoi < s.m_RoiCount[d])
            UpdateRegionMask(d, m_SelRoi);
        m_PolyActive = false;
        m_EditState = EditState::Idle;
    }
    if (m_PolyActive && m_EditState == EditState::Drawing && w->m_HandDraw) {
        // Fewer than 6 points are thrown away as an accidental stroke, and draw mode ends: 5
        // points leave nothing, 6 go to SavePolygon.
        if (m_PolyCount < 6) {
            m_PolyActive = false;
            m_EditState = EditState::Idle;
            w->m_DrawMode = DrawMode::None;
            m_PolyCount = 0;
            ShowHideROIPara();
            update();
        } else {
            SavePolygon();
        }
    }
    ShowHideROIPara();
    m_MouseDown = false;
    update();
    QWidget::mouseReleaseEvent(event);
}
