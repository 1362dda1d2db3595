// Painting of a camera view: the canvas with its pixel overlays, region
// outlines and labels, titles and status texts; the blink of an NG camera.

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/kitfont.h"
#include "screens/cammerwidget.h"
#include "screens/drawroiwidget.h"
#include "screens/mojuwizard.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

// The bit masks keep the text number inside the block of the system function: 372 to 375, 477 to
// 484, or 263 and 264. With TwoColor, detection 5 gives 5 & 3 = 1 and so text 373. Without a
// record the function counts as 0.
QString DetectName(int d)
{
    switch (gpWPara ? gpWPara->m_SystemFunction : 0) {
    case SystemFunction::TwoColor:
    case SystemFunction::Turntable:
        return Lan(372 + (d & 3));
    case SystemFunction::MultiDetect:
        return Lan(477 + (d & 7));
    default:
        return Lan(263 + (d & 1));
    }
}

namespace {

// The limit shown is the one that fits the algorithm. A Defect region shows the record's common
// minimum area while the detail display is off, and its own paramC otherwise. It takes plain
// values, so paintEvent can call it on its copies without the lock.
QString Label(int alg, int paramB, int paramC, int count, int r, int value)
{
    QString limit;
    if (!gpWPara->m_EnableDisplayDetail && alg == RoiAlgorithm::Defect)
        limit = QString::number(gpWPara->m_MinimumArea);
    else if (alg == RoiAlgorithm::Similarity)
        limit = QString::number(paramB);
    else if (alg == RoiAlgorithm::SpotDet)
        limit = QStringLiteral("%1--%2").arg(paramB).arg(paramC);
    else
        limit = QString::number(paramC);
    // With up to 10 regions the limit is shown too: region 0 with limit 50 and value 12 reads "1:
    // 50 / 12 ". From 11 regions on it shortens to "1: 12".
    if (count < 11)
        return QStringLiteral("%1: %2 / %3 ").arg(r + 1).arg(limit).arg(value);
    return QStringLiteral("%1: %2").arg(r + 1).arg(value);
}

}  // namespace

QString RoiLabel(const CammerSingleton* set, int d, int r, int value)
{
    return Label(set->m_Algorithm[d][r], set->m_ParamB[d][r], set->m_ParamC[d][r], set->m_RoiCount[d], r, value);
}

void CammerWidget::FillCanvas(const unsigned char* frame)
{
    if (gisColor) {
        std::memcpy(m_ShowRgb, frame, static_cast<size_t>(gColorLen));
        return;
    }
    // Grey into opaque B = G = R = grey, the bytes of RGB32 0xFFgggggg; the
    // library's vector loop: a byte at a time, 8 views at 10 frames per
    // second held the GUI thread long enough to make delays late.
    if (gImageLen <= 0)
        return;
    // Both matrices are mere headers over the existing buffers. As the target already has the size
    // and type cvtColor asks for, the result lands directly in m_ShowRgb; a grey of 0x40 becomes
    // the bytes 40 40 40 FF. The const_cast is harmless because the source is only read.
    const cv::Mat grey(1, gImageLen, CV_8UC1, const_cast<unsigned char*>(frame));
    cv::Mat bgra(1, gImageLen, CV_8UC4, m_ShowRgb);
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
}

// Each call flips m_AlarmShow while the camera is NG, so paintEvent adds the defect overlay on
// every second call. Once the camera is OK the blink ends itself: the overlay goes off and the
// timer stops.
void CammerWidget::TimerShowAlarm()
{
    if (m_CameraOk) {
        m_AlarmShow = AlarmShow::Off;
        if (m_BlinkTimer)
            m_BlinkTimer->stop();
    } else {
        m_AlarmShow = m_AlarmShow == AlarmShow::Off ? AlarmShow::Defects : AlarmShow::Off;
    }
    // Needed in both cases, since the end of the blink must also wipe an overlay that is still on
    // the screen.
    update();
}

// A null image means that no frame has been posted yet or that the first picture is not finished,
// as the preparer is created by the first PostFrame.
QImage CammerWidget::PreparedImage() const
{
    return m_Preparer ? m_Preparer->Picture() : QImage();
}

// Without a preparer nothing can be pending, so the wait counts as done.
bool CammerWidget::WaitPrepared(int ms) const
{
    return !m_Preparer || m_Preparer->WaitIdle(ms);
}

void CammerWidget::PostFrame(std::vector<ViewPreparer::Overlay> overlays)
{
    // The notice of a finished picture is queued to this widget's thread, because a widget may be
    // updated only from the GUI thread. With the widget as context, Qt drops calls still queued
    // when it is destroyed.
    if (!m_Preparer)
        m_Preparer = std::make_unique<ViewPreparer>([this] {
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        });
    // The target is in device pixels so that the picture stays sharp on scaled displays: a view of
    // 800 x 600 at ratio 1.5 asks for 1200 x 900.
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    const size_t n = gColorLen > 0 ? static_cast<size_t>(gColorLen) : 0;
    const bool colour = gisColor != 0;
    // The canvas is handed over only when it has exactly 4 bytes per pixel. The test for gImageLen
    // above 0 keeps an empty canvas from matching an empty frame.
    unsigned char* canvas = m_NetCanvas.size() == static_cast<size_t>(gImageLen) * 4 && gImageLen > 0 ? m_NetCanvas.data() : nullptr;
    // A copy and a compare of the frame are all the GUI thread does of it.
    const bool same = m_PostedFrame && m_PostedFrame->size() == n && std::memcmp(m_PostedFrame->data(), m_ShowFrame, n) == 0
                      && target == m_PostedTarget && colour == m_PostedColour && canvas == m_PostedCanvas
                      && overlays == m_PostedOverlays;
    if (!same) {
        ViewPreparer::Job job;
        // One copy serves two ends: the preparer reads it while the cycle may already overwrite
        // m_ShowFrame, and the next call compares the new frame with it. Being shared and const,
        // it lives as long as either side holds it.
        m_PostedFrame = std::make_shared<const std::vector<unsigned char>>(m_ShowFrame, m_ShowFrame + n);
        job.frame = m_PostedFrame;
        job.width = gImageW;
        job.height = gImageH;
        job.colour = colour;
        // Copied, not moved, since the same list is kept below for the next comparison.
        job.overlays = overlays;
        job.target = target;
        job.ratio = ratio;
        job.canvas = canvas;
        m_Preparer->Post(std::move(job));
        m_PostedOverlays = std::move(overlays);
        m_PostedTarget = target;
        m_PostedColour = colour;
        m_PostedCanvas = canvas;
    } else if (canvas) {
        m_Preparer->RefreshCanvas();
    }
}

// The picture may be older than the frame just posted; the preparer's notice brings another paint
// once the newer one is done. Stretching it to the widget bridges the time after a resize, when
// the picture still has the former size.
void CammerWidget::DrawPicture(QPainter& p) const
{
    // Until the first picture is made the view shows the black a new frame holds.
    const QImage picture = m_Preparer ? m_Preparer->Picture() : QImage();
    if (picture.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), picture);
}

namespace {

ViewPreparer::Overlay Overlay(const unsigned char* map, const QRect& box, quint32 colour)
{
    return ViewPreparer::Cut(map, gImageW, gImageH, box, colour);
}

// Reads the store itself, so paintEvent uses it under the cycle lock; after that RegionShot::Box
// gives the same box from the copy. Codes other than Circle and Polygon count as a rectangle in
// both.
QRect BoxOf(const CammerSingleton* set, int d, int r)
{
    switch (set->m_Shape[d][r]) {
    case RoiShape::Circle: return set->m_Circle[d][r].ImageRect();
    case RoiShape::Polygon: return set->m_Polygon[d][r].ImageRect();
    default: return set->m_Rect[d][r].ImageRect();
    }
}

// A region of the shown detection as a paint draws it: its store entry and
// its last result.
struct RegionShot {
    // The shape code also tells which of the three geometries below was filled; the other two keep
    // their defaults.
    int alg = 0, paramA = 0, paramB = 0, paramC = 0, shape = 0;
    ClustomRect rect;
    Circle circle;
    RePolygon polygon;
    bool ok = true;
    int value = 0;
    std::vector<QRect> defects;   // drawn only where the alarm shows them

    QRect Box() const
    {
        switch (shape) {
        case RoiShape::Circle: return circle.ImageRect();
        case RoiShape::Polygon: return polygon.ImageRect();
        default: return rect.ImageRect();
        }
    }
    void Draw(QPainter& p) const
    {
        switch (shape) {
        case RoiShape::Circle: circle.Draw(&p); break;
        case RoiShape::Polygon: polygon.Draw(&p); break;
        default: rect.Draw(&p); break;
        }
    }
    QPoint Anchor() const
    {
        switch (shape) {
        case RoiShape::Circle: return circle.Anchor();
        case RoiShape::Polygon: return polygon.Anchor();
        default: return rect.Anchor();
        }
    }
};

// What a paint draws of the cycle's state and of the views' results, copied
// under the cycle lock so that the drawing, outside it, never sees a result
// half-written and never holds the cycle up.
struct ViewShot {
    // The detection d is the edited one in the template view and the current one otherwise.
    int page = 0, detectState = 0, d = 0;
    bool tmpl = false, liveAlarm = false;
    bool cameraOk = true;
    int brightness = 0;
    // Stays 0 when no delay timer runs, and paintEvent then shows no time.
    float delayLeft = 0;
    unsigned fail = 0, all = 0;
    int fps = 0;
    // The scale pair places the defect boxes, the cell pair the region shapes, their labels and
    // the status texts. They must not be mixed up or stacked.
    float scaleX = 1, scaleY = 1, cellX = 1, cellY = 1;
    std::vector<RegionShot> regions;
    int cavity[kCavities] = {};
    int tempIndex = 0, tempCount = 0;
    QString tempTime;
};

// Draws `text` with its baseline at (x, y) in a font of `px` pixels, made
// smaller until it ends before `right` (never below 10 pixels); gives where
// it ends, so that the next text can start after it.
int DrawFitted(QPainter& p, int x, int y, int right, const QString& text, int px)
{
    QFont f = KitFont(QStringLiteral("wqy-microhei"), px);
    // The room is what lies between x and right: starting at 5 with right at 275, the text must
    // fit 270 pixels. At 10 pixels the loop gives up and the text may run past the end.
    while (px > 10 && QFontMetrics(f).horizontalAdvance(text) > right - x)
        f = KitFont(QStringLiteral("wqy-microhei"), --px);
    p.setFont(f);
    p.drawText(x, y, text);
    // Measured with the font actually used, so a shrunken text also moves the following one
    // closer.
    return x + QFontMetrics(f).horizontalAdvance(text);
}

}  // namespace

// There are three ways through: stored records come from the side bar, recent NG pictures are
// posted without overlays, and the normal view copies a ViewShot under the lock and draws from it
// afterwards. Without a window nothing is painted.
void CammerWidget::paintEvent(QPaintEvent*)
{
    MoJuWizard* w = m_Win;
    if (!w)
        return;
    const bool small = gShowW <= 1024;
    QPainter p(this);
    const int E = w->m_EditDetect;
    QString S;
    auto setSize = [&](int s, int l) {
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), small ? s : l));
    };
    auto statusPen = [](int state) -> QPair<QColor, QString> {
        if (state == DetectState::Resampling)
            return {Qt::cyan, Lan(310)};
        if (state == DetectState::Stopped)
            return {Qt::red, Lan(311)};
        return {Qt::green, Lan(312)};
    };

    DrawROIWidget* bar = w->m_DrawROIWidget;
    // Texts end before the side bar where it stands over the view.
    int right = width() - 5;
    // Both geometries are taken as relative to the same parent, and subtracting x() turns the
    // bar's place into view coordinates. For a view at 0 of width 800 and a bar at 600, right
    // becomes min(795, 595) = 595.
    if (bar && bar->isVisible() && bar->geometry().intersects(geometry()))
        right = qMin(right, bar->x() - x() - 5);
    const int sizeL = small ? 20 : 45;
    // Record pictures belong to the side bar and not to the cycle, so this branch needs neither
    // the lock nor the preparer.
    if (gSource == ImageSource::OKRecord || gSource == ImageSource::NGRecord) {
        const QString T = gSource == ImageSource::OKRecord ? Lan(216) : Lan(217);
        setSize(20, 45);
        p.setPen(Qt::green);
        // With no records the picture is left out, but the title below still appears and tells the
        // count.
        if (bar && bar->m_RecordCount > 0)
            p.drawImage(rect(), bar->m_RecordImage);
        if (bar)
            DrawFitted(p, 5, small ? 20 : 40, right, Lan(218).arg(bar->m_RecordCam + 1).arg(DetectName(E)).arg(T)
                                               .arg(bar->m_RecordCount).arg(bar->m_RecordIndex + 1).arg(bar->m_RecordName), sizeL);
        return;
    }
    if (gSource == ImageSource::RecentNG) {
        int state, cnt, index;
        {
            CycleLocker lock;
            PostFrame({});
            state = w->m_DetectState;
            // At most 3 pictures are announced, however far the counter has run: a count of 7
            // shows as 3.
            cnt = IsComplete() ? qMin(m_RecentNgCount[E], 3) : 0;
            index = m_RecentNgIndex;
        }
        DrawPicture(p);
        const auto st = statusPen(state);
        p.setPen(st.first);
        const int end = DrawFitted(p, 5, small ? 20 : 40, right, Lan(313).arg(m_CamIndex + 1).arg(DetectName(E)).arg(st.second), sizeL);
        p.setPen(Qt::green);
        // The count follows the title where a long title reaches its place.
        DrawFitted(p, qMax(small ? 320 : 600, end + 20), small ? 22 : 40, right,
                   Lan(314).arg(DetectName(E)).arg(index + 1).arg(cnt), small ? 16 : 45);
        return;
    }
    // A slot beyond the cameras in use, or a view without its full data, has no results to copy,
    // so it must leave before the lock and the store accesses below.
    if (m_CamIndex >= numCamera || !IsComplete())
        return;

    ViewShot v;
    v.tmpl = gSource == ImageSource::Template;
    {
        CycleLocker lock;
        // The template view shows what is being edited, the other views what the cycle works with.
        // Store and detection must be chosen together, because every region index below refers to
        // this pair.
        const CammerSingleton* set = v.tmpl ? m_EditSet : m_LiveSet;
        const int d = v.d = v.tmpl ? E : w->m_CurDetect;
        v.page = w->m_PageState;
        v.detectState = w->m_DetectState;
        // Defect boxes and the blinking overlay belong to a stop on an alarm with the live picture
        // showing; this flag gates both.
        v.liveAlarm = v.page == PageState::AlarmStop && gSource == ImageSource::Live;
        v.cameraOk = m_CameraOk;
        v.brightness = m_Brightness;
        // Clamped because the count indexes arrays of kMaxRoi entries: a negative count draws
        // nothing and one too large is cut.
        const int count = qBound(0, set->m_RoiCount[d], kMaxRoi);
        v.regions.resize(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            RegionShot& g = v.regions[static_cast<size_t>(r)];
            g.alg = set->m_Algorithm[d][r];
            g.paramA = set->m_ParamA[d][r];
            g.paramB = set->m_ParamB[d][r];
            g.paramC = set->m_ParamC[d][r];
            g.shape = set->m_Shape[d][r];
            // Copying just the geometry in use keeps the time under the lock short. The default
            // case must agree with those in RegionShot, or a region would be copied as one shape
            // and drawn as another.
            switch (g.shape) {
            case RoiShape::Circle: g.circle = set->m_Circle[d][r]; break;
            case RoiShape::Polygon: g.polygon = set->m_Polygon[d][r]; break;
            default: g.rect = set->m_Rect[d][r]; break;
            }
            g.ok = m_RoiOk[d][r];
            g.value = m_RoiValue[d][r];
            if (!v.cameraOk && !g.ok && v.liveAlarm) {
                // Entry 0 holds the number of boxes, so the boxes themselves start at 1, and at
                // most 99 are taken.
                const int n = m_DefectRects[d][r][0][0];
                for (int k = 1; k <= n && k < 100; ++k) {
                    // The stored right and bottom lie one past the box, while QRect takes its last
                    // pixel, hence the - 1. An entry of 10, 20, 30, 40 gives corners (10, 20) and
                    // (29, 39), a box of 20 x 20.
                    const int* q = m_DefectRects[d][r][k];
                    g.defects.push_back(QRect(QPoint(q[0], q[1]), QPoint(q[2] - 1, q[3] - 1)));
                }
            }
        }
        // The first running timer supplies the time shown, even if several detections are waiting.
        for (int k = 0; k < gDNum && k < 8; ++k)
            if (w->m_DelayTimer[k] && w->m_DelayTimer[k]->isActive()) {
                v.delayLeft = w->m_DelayLeft[k];
                break;
            }
        if (m_CamIndex >= 0 && m_CamIndex < 8) {
            v.fail = gFailNum[m_CamIndex];
            v.all = gAllNum[m_CamIndex];
            v.fps = w->m_FPS[m_CamIndex];
        }
        v.scaleX = w->m_ScaleX;
        v.scaleY = w->m_ScaleY;
        v.cellX = w->m_CellRatioX;
        v.cellY = w->m_CellRatioY;
        // The cavity flags come from the live store even when the template view shows the edited
        // one.
        for (int k = 0; k < kCavities; ++k)
            v.cavity[k] = m_LiveSet->m_CavityFlags[1][k];
        v.tempIndex = m_TempIndex;
        v.tempCount = m_TempCount[d];
        v.tempTime = gTempTime;

        // The pixel overlays go on the full frame, in this order, before it
        // is scaled; cut from the maps now, the preparer gets a copy.
        std::vector<ViewPreparer::Overlay> overlays;
        // Only in the lit half of the blink, and only over failed regions. The overlay is cut to
        // the region's box, so marks of the map elsewhere stay hidden.
        if (v.liveAlarm && m_AlarmShow == AlarmShow::Defects)
            for (int r = 0; r < count; ++r)
                if (!m_RoiOk[d][r] && m_DefectMap)
                    overlays.push_back(Overlay(m_DefectMap, BoxOf(set, d, r), 0xFFFF0000u));
        // The template view lays the ignored pixels over each region of the edited detection,
        // whatever its result.
        if (v.tmpl && m_IgnorePoint[d])
            for (int r = 0; r < count; ++r)
                overlays.push_back(Overlay(m_IgnorePoint[d], BoxOf(set, d, r), 0xFF00FFFFu));
        // A test's defects appear for the selected region alone. Added last, they come after the
        // ignored pixels of the same place.
        if (m_TestShown && m_SelRoi >= 0 && m_SelRoi < kMaxRoi && m_DefectMap)
            overlays.push_back(Overlay(m_DefectMap, BoxOf(set, d, m_SelRoi), 0xFF00FFFFu));
        PostFrame(std::move(overlays));
    }
    // The lock is free from here on, so the drawing below has to take the cycle's values from v
    // and not from the stores.
    DrawPicture(p);

    const bool tmpl = v.tmpl;
    const int d = v.d;
    const int page = v.page;
    bool annotate;
    // The live page shows regions when the record asks for it or in the template view; a shown
    // result has them in any case. The other pages show them for a template or a live alarm.
    if (page == PageState::Live)
        annotate = gpWPara->m_ShowRoiRealtime || tmpl;
    else if (page == PageState::ResultShown)
        annotate = true;
    else
        annotate = tmpl || v.liveAlarm;

    if (annotate) {
        setSize(22, 45);
        if (page == PageState::ResultShown || gSource == ImageSource::Live) {
            p.setPen(v.cameraOk ? Qt::green : Qt::red);
            p.drawText(small ? 15 : 5, small ? 70 : 85, v.cameraOk ? QStringLiteral("OK") : QStringLiteral("NG"));
            p.drawText(small ? 620 : 1450, small ? 22 : 40, Lan(367).arg(v.brightness));
        }
        setSize(14, 30);
        if (tmpl) {
            const int h = height();
            const int y0 = h - (small ? 50 : 80), g = small ? 10 : 15, s = small ? 20 : 25;
            // The squares stand after the longer caption, the captions' boxes as tall as the font.
            const QString filter = QStringLiteral("%1 :").arg(Lan(22)), area = QStringLiteral("%1 :").arg(Lan(24));
            const QFontMetrics fm = p.fontMetrics();
            // The width is shared by both captions, so that the two squares line up. The 8 pixels
            // separate the longer caption from its square.
            const int tw = qMax(small ? 100 : 150, qMax(fm.horizontalAdvance(filter), fm.horizontalAdvance(area)) + 8);
            const int th = qMax(s, fm.height());
            p.setPen(Qt::blue);
            // Centres the caption on its square even when the font is taller: with s = 20 and th =
            // 26 the box starts 3 pixels above the square.
            p.drawText(QRect(10, y0 + (s - th) / 2, tw, th), Qt::AlignLeft | Qt::AlignVCenter, filter);
            p.fillRect(tw + 10, y0, s, s, Qt::blue);
            const int y1 = y0 + s + g;
            const QColor salmon(QStringLiteral("#E9967A"));
            p.setPen(salmon);
            p.drawText(QRect(10, y1 + (s - th) / 2, tw, th), Qt::AlignLeft | Qt::AlignVCenter, area);
            p.fillRect(tw + 10, y1, s, s, salmon);
        }
        const int count = static_cast<int>(v.regions.size());
        for (int r = 0; r < count; ++r) {
            const RegionShot& g = v.regions[static_cast<size_t>(r)];
            const int alg = g.alg;
            // Position regions get neither outline nor label outside the template view.
            if (alg == RoiAlgorithm::Position && !tmpl)
                continue;
            // While one region is being edited the others are hidden, except when all of them are
            // to be moved together.
            if (tmpl && m_SelRoi >= 0 && r != m_SelRoi && m_MoveMode != MoveMode::MoveAll)
                continue;
            if (tmpl && alg == RoiAlgorithm::Defect && gDrawHint && (m_SelRoi < 0 || r == m_SelRoi)) {
                const QRect b = g.Box();
                // The two sample squares stand a quarter of the width left and right of the
                // middle. A box from 100 to 300 has cx = 200 and q = 50, so they are centred at
                // 150 and 250 before the scaling to the view.
                const int cx = (b.left() + b.right()) / 2, cy = (b.top() + b.bottom()) / 2, q = (b.right() - b.left()) / 4;
                // The same choice as in Label: the record's common values while the detail display
                // is off, the region's own otherwise.
                const int f = gpWPara->m_EnableDisplayDetail ? g.paramA : gpWPara->m_MinimumSize;
                // The area is shown as a square of equal size, so its side is the root: 400 gives
                // 20. A negative area is raised to 0 first, as its root would not be a number that
                // can be cast.
                const int a = static_cast<int>(std::sqrt(static_cast<double>(
                    qMax(0, gpWPara->m_EnableDisplayDetail ? g.paramC : gpWPara->m_MinimumArea))));
                p.setPen(Qt::blue);
                p.drawRect(static_cast<int>((cx - q) * gShowAW) - f / 2, static_cast<int>(cy * gShowAH) - f / 2, f, f);
                p.setPen(QColor(QStringLiteral("#E9967A")));
                p.drawRect(static_cast<int>((cx + q) * gShowAW) - a / 2, static_cast<int>(cy * gShowAH) - a / 2, a, a);
            }
            if (!v.cameraOk && !g.ok && v.liveAlarm) {
                // Saved and restored around the scaling so that it does not multiply with the cell
                // scale set for the outline further down.
                p.save();
                p.scale(v.scaleX, v.scaleY);
                p.setPen(Qt::red);
                for (const QRect& q : g.defects)
                    p.drawRect(q);
                p.restore();
            }
            // On the live page the colour says nothing about the result. Elsewhere red needs both
            // an NG camera and a failed region, so a leftover region result does not show red on
            // an OK camera.
            const QColor pen = page == PageState::Live ? QColor(Qt::darkBlue)
                               : (!v.cameraOk && !g.ok) ? QColor(Qt::red) : QColor(Qt::green);
            p.save();
            p.scale(v.cellX, v.cellY);
            p.setPen(pen);
            g.Draw(p);
            // Marks the corner that m_SizePoint selects. The comparison with Count matters because
            // the index may come from a polygon with more points than this one.
            if (tmpl && r == m_SelRoi && g.shape == RoiShape::Polygon && m_SizePoint < g.polygon.Count()) {
                const QPoint pt = g.polygon.m_Points[static_cast<size_t>(m_SizePoint)];
                p.setPen(QPen(Qt::cyan, 2));
                p.drawEllipse(QRect(QPoint(pt.x() - 5, pt.y() - 5), QPoint(pt.x() + 4, pt.y() + 4)));
            }
            // Set again because the corner mark may have left the cyan pen in place.
            p.setPen(pen);
            const QString label = Label(alg, g.paramB, g.paramC, count, r, g.value);
            if (tmpl && m_SelRoi >= 0) {
                // With a selection the label moves into the title line at the top, where S is
                // inserted, instead of standing over the region.
                S = label;
            } else {
                const QPoint a = g.Anchor();
                // The box as tall as the font, so no glyph loses its top.
                const int fh = qMax(24, p.fontMetrics().height());
                // The box ends 2 pixels above the anchor and is 400 wide. With a font height of 30
                // and an anchor at y = 100 it reaches from 68 to 98.
                p.drawText(QRect(QPoint(a.x(), a.y() - fh - 2), QPoint(a.x() + 399, a.y() - 2)),
                           Qt::AlignLeft | Qt::AlignVCenter, label);
            }
            p.restore();
        }
    }

    // Status texts, in screen coordinates.
    p.save();
    p.scale(v.cellX, v.cellY);
    // The painter is scaled now, so the limit has to be converted too: 595 view pixels at a cell
    // ratio of 0.5 are 1190 units. The test avoids dividing by a ratio of zero.
    const int sright = v.cellX > 0 ? static_cast<int>(right / v.cellX) : right;
    const auto st = statusPen(v.detectState);
    p.setPen(st.first);
    // Each text keeps its place unless the one before reaches it.
    int end = DrawFitted(p, 5, small ? 20 : 40, sright, Lan(313).arg(m_CamIndex + 1).arg(DetectName(d)).arg(st.second),
                         sizeL);
    const float t = v.delayLeft;
    // A remainder of 0.02 or less is not shown. Otherwise three significant digits appear, 1.234
    // as 1.23, and end moves on so that the counters keep clear of it.
    if (t > 0.02f)
        end = DrawFitted(p, qMax(small ? 270 : 525, end + 15), small ? 20 : 40, sright, QString::number(t, 'g', 3),
                         small ? 14 : 45);
    p.setPen(Qt::green);
    if (tmpl)
        DrawFitted(p, qMax(small ? 320 : 850, end + 20), small ? 22 : 40, sright,
                   Lan(315).arg(v.tempIndex + 1).arg(v.tempCount).arg(S), small ? 16 : 40);
    else
        DrawFitted(p, qMax(small ? 320 : 750, end + 20), small ? 22 : 40, sright,
                   Lan(316).arg(v.fail).arg(v.all).arg(v.fps), small ? 16 : 40);
    setSize(16, 40);
    // The checked cavities are listed on large screens only, outside the template view and the
    // area adjustment, and when the record enables it.
    if (!small && !tmpl && page != PageState::AreaAdjust && gpWPara->m_ShowMoldNo) {
        p.drawText(177, 85, QStringLiteral("%1").arg(Lan(468)));
        int x = 352;
        bool first = true;
        for (int k = 1; k <= 8; ++k) {
            if (v.cavity[k - 1] != Qt::Checked)
                continue;
            // A comma goes before each number but the first, so unchecked cavities leave no gap.
            // The first number stands at 352, the comma after it at 412 and the second number at
            // 422.
            if (!first) {
                p.drawText(x, 85, QStringLiteral(","));
                x += 10;
            }
            first = false;
            p.drawText(x, 85, Lan(469).arg(k));
            x += 60;
        }
    }
    if (tmpl)
        p.drawText(5, small ? 43 : 85, v.tempTime);
    // The shape being drawn is not in any store yet, so it comes from the editing members. It is
    // painted while the cell scale is still set, which means its points are in cell coordinates
    // like those of the finished regions.
    if (m_EditState == EditState::Drawing) {
        p.setPen(Qt::green);
        if (w->m_DrawMode == DrawMode::Polygon) {
            p.setPen(QPen(Qt::green, 2));
            // Joins the points set so far and leaves the outline open: 3 points give 2 lines. One
            // point alone gives no line, but the ring around the first point below still shows it.
            for (int i = 1; i < m_PolyCount; ++i)
                p.drawLine(m_PolyPoints[i - 1], m_PolyPoints[i]);
            if (m_PolyCount > 0) {
                p.setPen(Qt::cyan);
                const QPoint f = m_PolyPoints[0];
                p.drawEllipse(QRect(QPoint(f.x() - 5, f.y() - 5), QPoint(f.x() + 4, f.y() + 4)));
            }
        } else if (w->m_DrawMode == DrawMode::Circle) {
            m_NewCircle.Draw(&p);
        } else if (w->m_DrawMode == DrawMode::Rect) {
            m_NewRect.Draw(&p);
        }
    }
    p.restore();
}
