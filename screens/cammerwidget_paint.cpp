// Painting of a camera view: the canvas with its pixel overlays, region
// outlines and labels, titles and status texts; the blink of an NG camera.

#include "core/coreglobals.h"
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

QString RoiLabel(const CammerSingleton* set, int d, int r, int value)
{
    const int alg = set->m_Algorithm[d][r];
    QString limit;
    if (!gpWPara->m_EnableDisplayDetail && alg == RoiAlgorithm::Defect)
        limit = QString::number(gpWPara->m_MinimumArea);
    else if (alg == RoiAlgorithm::Similarity)
        limit = QString::number(set->m_ParamB[d][r]);
    else if (alg == RoiAlgorithm::SpotDet)
        limit = QStringLiteral("%1--%2").arg(set->m_ParamB[d][r]).arg(set->m_ParamC[d][r]);
    else
        limit = QString::number(set->m_ParamC[d][r]);
    if (set->m_RoiCount[d] < 11)
        return QStringLiteral("%1: %2 / %3 ").arg(r + 1).arg(limit).arg(value);
    return QStringLiteral("%1: %2").arg(r + 1).arg(value);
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
    const cv::Mat grey(1, gImageLen, CV_8UC1, const_cast<unsigned char*>(frame));
    cv::Mat bgra(1, gImageLen, CV_8UC4, m_ShowRgb);
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
}

void CammerWidget::TimerShowAlarm()
{
    if (m_CameraOk) {
        m_AlarmShow = AlarmShow::Off;
        if (m_BlinkTimer)
            m_BlinkTimer->stop();
    } else {
        m_AlarmShow = m_AlarmShow == AlarmShow::Off ? AlarmShow::Defects : AlarmShow::Off;
    }
    update();
}

QImage CammerWidget::PreparedImage() const
{
    return m_Preparer ? m_Preparer->Picture() : QImage();
}

bool CammerWidget::WaitPrepared(int ms) const
{
    return !m_Preparer || m_Preparer->WaitIdle(ms);
}

void CammerWidget::DrawFrame(QPainter& p, std::vector<ViewPreparer::Overlay> overlays)
{
    if (!m_Preparer)
        m_Preparer = std::make_unique<ViewPreparer>([this] {
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        });
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    const size_t n = gColorLen > 0 ? static_cast<size_t>(gColorLen) : 0;
    const bool colour = gisColor != 0;
    unsigned char* canvas = m_NetCanvas.size() == static_cast<size_t>(gImageLen) * 4 && gImageLen > 0 ? m_NetCanvas.data() : nullptr;
    // A copy and a compare of the frame are all the GUI thread does of it.
    const bool same = m_PostedFrame && m_PostedFrame->size() == n && std::memcmp(m_PostedFrame->data(), m_ShowFrame, n) == 0
                      && target == m_PostedTarget && colour == m_PostedColour && canvas == m_PostedCanvas
                      && overlays == m_PostedOverlays;
    if (!same) {
        ViewPreparer::Job job;
        m_PostedFrame = std::make_shared<const std::vector<unsigned char>>(m_ShowFrame, m_ShowFrame + n);
        job.frame = m_PostedFrame;
        job.width = gImageW;
        job.height = gImageH;
        job.colour = colour;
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
    // Until the first picture is made the view shows the black a new frame holds.
    const QImage picture = m_Preparer->Picture();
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

QRect BoxOf(const CammerSingleton* set, int d, int r)
{
    switch (set->m_Shape[d][r]) {
    case RoiShape::Circle: return set->m_Circle[d][r].ImageRect();
    case RoiShape::Polygon: return set->m_Polygon[d][r].ImageRect();
    default: return set->m_Rect[d][r].ImageRect();
    }
}

void DrawShape(QPainter& p, const CammerSingleton* set, int d, int r)
{
    switch (set->m_Shape[d][r]) {
    case RoiShape::Circle: set->m_Circle[d][r].Draw(&p); break;
    case RoiShape::Polygon: set->m_Polygon[d][r].Draw(&p); break;
    default: set->m_Rect[d][r].Draw(&p); break;
    }
}

QPoint AnchorOf(const CammerSingleton* set, int d, int r)
{
    switch (set->m_Shape[d][r]) {
    case RoiShape::Circle: return set->m_Circle[d][r].Anchor();
    case RoiShape::Polygon: return set->m_Polygon[d][r].Anchor();
    default: return set->m_Rect[d][r].Anchor();
    }
}

// Draws `text` with its baseline at (x, y) in a font of `px` pixels, made
// smaller until it ends before `right` (never below 10 pixels); gives where
// it ends, so that the next text can start after it.
int DrawFitted(QPainter& p, int x, int y, int right, const QString& text, int px)
{
    QFont f = KitFont(QStringLiteral("wqy-microhei"), px);
    while (px > 10 && QFontMetrics(f).horizontalAdvance(text) > right - x)
        f = KitFont(QStringLiteral("wqy-microhei"), --px);
    p.setFont(f);
    p.drawText(x, y, text);
    return x + QFontMetrics(f).horizontalAdvance(text);
}

}  // namespace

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
    auto statusPen = [&]() -> QPair<QColor, QString> {
        if (w->m_DetectState == DetectState::Resampling)
            return {Qt::cyan, Lan(310)};
        if (w->m_DetectState == DetectState::Stopped)
            return {Qt::red, Lan(311)};
        return {Qt::green, Lan(312)};
    };

    DrawROIWidget* bar = w->m_DrawROIWidget;
    // Texts end before the side bar where it stands over the view.
    int right = width() - 5;
    if (bar && bar->isVisible() && bar->geometry().intersects(geometry()))
        right = qMin(right, bar->x() - x() - 5);
    const int sizeL = small ? 20 : 45;
    if (gSource == ImageSource::OKRecord || gSource == ImageSource::NGRecord) {
        const QString T = gSource == ImageSource::OKRecord ? Lan(216) : Lan(217);
        setSize(20, 45);
        p.setPen(Qt::green);
        if (bar && bar->m_RecordCount > 0)
            p.drawImage(rect(), bar->m_RecordImage);
        if (bar)
            DrawFitted(p, 5, small ? 20 : 40, right, Lan(218).arg(bar->m_RecordCam + 1).arg(DetectName(E)).arg(T)
                                               .arg(bar->m_RecordCount).arg(bar->m_RecordIndex + 1).arg(bar->m_RecordName), sizeL);
        return;
    }
    if (gSource == ImageSource::RecentNG) {
        DrawFrame(p, {});
        const auto st = statusPen();
        p.setPen(st.first);
        const int end = DrawFitted(p, 5, small ? 20 : 40, right, Lan(313).arg(m_CamIndex + 1).arg(DetectName(E)).arg(st.second), sizeL);
        p.setPen(Qt::green);
        const int cnt = IsComplete() ? qMin(m_RecentNgCount[E], 3) : 0;
        // The count follows the title where a long title reaches its place.
        DrawFitted(p, qMax(small ? 320 : 600, end + 20), small ? 22 : 40, right,
                   Lan(314).arg(DetectName(E)).arg(m_RecentNgIndex + 1).arg(cnt), small ? 16 : 45);
        return;
    }
    if (m_CamIndex >= numCamera || !IsComplete())
        return;

    const bool tmpl = gSource == ImageSource::Template;
    const CammerSingleton* set = tmpl ? m_EditSet : m_LiveSet;
    const int d = tmpl ? E : w->m_CurDetect;
    const int page = w->m_PageState;
    const bool liveAlarm = page == PageState::AlarmStop && gSource == ImageSource::Live;

    // The pixel overlays go on the full frame, in this order, before it is scaled.
    std::vector<ViewPreparer::Overlay> overlays;
    if (liveAlarm && m_AlarmShow == AlarmShow::Defects)
        for (int r = 0; r < set->m_RoiCount[d] && r < kMaxRoi; ++r)
            if (!m_RoiOk[d][r] && m_DefectMap)
                overlays.push_back(Overlay(m_DefectMap, BoxOf(set, d, r), 0xFFFF0000u));
    if (tmpl && m_IgnorePoint[d])
        for (int r = 0; r < set->m_RoiCount[d] && r < kMaxRoi; ++r)
            overlays.push_back(Overlay(m_IgnorePoint[d], BoxOf(set, d, r), 0xFF00FFFFu));
    if (m_TestShown && m_SelRoi >= 0 && m_SelRoi < kMaxRoi && m_DefectMap)
        overlays.push_back(Overlay(m_DefectMap, BoxOf(set, d, m_SelRoi), 0xFF00FFFFu));
    DrawFrame(p, std::move(overlays));

    bool annotate;
    if (page == PageState::Live)
        annotate = gpWPara->m_ShowRoiRealtime || tmpl;
    else if (page == PageState::ResultShown)
        annotate = true;
    else
        annotate = tmpl || liveAlarm;

    if (annotate) {
        setSize(22, 45);
        if (page == PageState::ResultShown || gSource == ImageSource::Live) {
            p.setPen(m_CameraOk ? Qt::green : Qt::red);
            p.drawText(small ? 15 : 5, small ? 70 : 85, m_CameraOk ? QStringLiteral("OK") : QStringLiteral("NG"));
            p.drawText(small ? 620 : 1450, small ? 22 : 40, Lan(367).arg(m_Brightness));
        }
        setSize(14, 30);
        if (tmpl) {
            const int h = height();
            const int y0 = h - (small ? 50 : 80), g = small ? 10 : 15, s = small ? 20 : 25;
            // The squares stand after the longer caption, the captions' boxes as tall as the font.
            const QString filter = QStringLiteral("%1 :").arg(Lan(22)), area = QStringLiteral("%1 :").arg(Lan(24));
            const QFontMetrics fm = p.fontMetrics();
            const int tw = qMax(small ? 100 : 150, qMax(fm.horizontalAdvance(filter), fm.horizontalAdvance(area)) + 8);
            const int th = qMax(s, fm.height());
            p.setPen(Qt::blue);
            p.drawText(QRect(10, y0 + (s - th) / 2, tw, th), Qt::AlignLeft | Qt::AlignVCenter, filter);
            p.fillRect(tw + 10, y0, s, s, Qt::blue);
            const int y1 = y0 + s + g;
            const QColor salmon(QStringLiteral("#E9967A"));
            p.setPen(salmon);
            p.drawText(QRect(10, y1 + (s - th) / 2, tw, th), Qt::AlignLeft | Qt::AlignVCenter, area);
            p.fillRect(tw + 10, y1, s, s, salmon);
        }
        for (int r = 0; r < set->m_RoiCount[d] && r < kMaxRoi; ++r) {
            const int alg = set->m_Algorithm[d][r];
            if (alg == RoiAlgorithm::Position && !tmpl)
                continue;
            if (tmpl && m_SelRoi >= 0 && r != m_SelRoi && m_MoveMode != MoveMode::MoveAll)
                continue;
            if (tmpl && alg == RoiAlgorithm::Defect && gDrawHint && (m_SelRoi < 0 || r == m_SelRoi)) {
                const QRect b = BoxOf(set, d, r);
                const int cx = (b.left() + b.right()) / 2, cy = (b.top() + b.bottom()) / 2, q = (b.right() - b.left()) / 4;
                const int f = gpWPara->m_EnableDisplayDetail ? set->m_ParamA[d][r] : gpWPara->m_MinimumSize;
                const int a = static_cast<int>(std::sqrt(static_cast<double>(
                    qMax(0, gpWPara->m_EnableDisplayDetail ? set->m_ParamC[d][r] : gpWPara->m_MinimumArea))));
                p.setPen(Qt::blue);
                p.drawRect(static_cast<int>((cx - q) * gShowAW) - f / 2, static_cast<int>(cy * gShowAH) - f / 2, f, f);
                p.setPen(QColor(QStringLiteral("#E9967A")));
                p.drawRect(static_cast<int>((cx + q) * gShowAW) - a / 2, static_cast<int>(cy * gShowAH) - a / 2, a, a);
            }
            if (!m_CameraOk && !m_RoiOk[d][r] && liveAlarm) {
                p.save();
                p.scale(w->m_ScaleX, w->m_ScaleY);
                p.setPen(Qt::red);
                const int n = m_DefectRects[d][r][0][0];
                for (int k = 1; k <= n && k < 100; ++k) {
                    const int* q = m_DefectRects[d][r][k];
                    p.drawRect(QRect(QPoint(q[0], q[1]), QPoint(q[2] - 1, q[3] - 1)));
                }
                p.restore();
            }
            const QColor pen = page == PageState::Live ? QColor(Qt::darkBlue)
                               : (!m_CameraOk && !m_RoiOk[d][r]) ? QColor(Qt::red) : QColor(Qt::green);
            p.save();
            p.scale(w->m_CellRatioX, w->m_CellRatioY);
            p.setPen(pen);
            DrawShape(p, set, d, r);
            if (tmpl && r == m_SelRoi && set->m_Shape[d][r] == RoiShape::Polygon
                && m_SizePoint < set->m_Polygon[d][r].Count()) {
                const QPoint v = set->m_Polygon[d][r].m_Points[static_cast<size_t>(m_SizePoint)];
                p.setPen(QPen(Qt::cyan, 2));
                p.drawEllipse(QRect(QPoint(v.x() - 5, v.y() - 5), QPoint(v.x() + 4, v.y() + 4)));
            }
            p.setPen(pen);
            const QString label = RoiLabel(set, d, r, m_RoiValue[d][r]);
            if (tmpl && m_SelRoi >= 0) {
                S = label;
            } else {
                const QPoint a = AnchorOf(set, d, r);
                // The box as tall as the font, so no glyph loses its top.
                const int fh = qMax(24, p.fontMetrics().height());
                p.drawText(QRect(QPoint(a.x(), a.y() - fh - 2), QPoint(a.x() + 399, a.y() - 2)),
                           Qt::AlignLeft | Qt::AlignVCenter, label);
            }
            p.restore();
        }
    }

    // Status texts, in screen coordinates.
    p.save();
    p.scale(w->m_CellRatioX, w->m_CellRatioY);
    const int sright = w->m_CellRatioX > 0 ? static_cast<int>(right / w->m_CellRatioX) : right;
    const auto st = statusPen();
    p.setPen(st.first);
    // Each text keeps its place unless the one before reaches it.
    int end = DrawFitted(p, 5, small ? 20 : 40, sright, Lan(313).arg(m_CamIndex + 1).arg(DetectName(d)).arg(st.second),
                         sizeL);
    float t = 0;
    for (int k = 0; k < gDNum && k < 8; ++k)
        if (w->m_DelayTimer[k] && w->m_DelayTimer[k]->isActive()) {
            t = w->m_DelayLeft[k];
            break;
        }
    if (t > 0.02f)
        end = DrawFitted(p, qMax(small ? 270 : 525, end + 15), small ? 20 : 40, sright, QString::number(t, 'g', 3),
                         small ? 14 : 45);
    p.setPen(Qt::green);
    if (tmpl)
        DrawFitted(p, qMax(small ? 320 : 850, end + 20), small ? 22 : 40, sright,
                   Lan(315).arg(m_TempIndex + 1).arg(m_TempCount[d]).arg(S), small ? 16 : 40);
    else
        DrawFitted(p, qMax(small ? 320 : 750, end + 20), small ? 22 : 40, sright,
                   Lan(316).arg(gFailNum[m_CamIndex]).arg(gAllNum[m_CamIndex]).arg(w->m_FPS[m_CamIndex]), small ? 16 : 40);
    setSize(16, 40);
    if (!small && !tmpl && page != PageState::AreaAdjust && gpWPara->m_ShowMoldNo) {
        p.drawText(177, 85, QStringLiteral("%1").arg(Lan(468)));
        int x = 352;
        bool first = true;
        for (int k = 1; k <= 8; ++k) {
            if (m_LiveSet->m_CavityFlags[1][k - 1] != Qt::Checked)
                continue;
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
        p.drawText(5, small ? 43 : 85, gTempTime);
    if (m_EditState == EditState::Drawing) {
        p.setPen(Qt::green);
        if (w->m_DrawMode == DrawMode::Polygon) {
            p.setPen(QPen(Qt::green, 2));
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
