// Templates, ignore maps and the hand-over of region masks of a view.

#include "screens/cammerwidget.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "screens/mojuwizard.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Slot and detection count from 1 in the folder name, the template from 0: slot 0, detection 1,
// template 2 gives ./cammer12/template2.bmp. The path is relative, so it depends on the working
// directory.
QString TemplatePath(int slot, int d, int t)
{
    return QStringLiteral("./cammer%1%2/template%3.bmp").arg(slot + 1).arg(d + 1).arg(t);
}

QString IgnorePath(int slot, int d)
{
    return QStringLiteral("./cammer%1%2/ignorepoint.bmp").arg(slot + 1).arg(d + 1);
}

// Index i maps to grey i, so the bytes of a grey frame serve directly as the indices of an
// Indexed8 image.
QVector<QRgb> GreyTable()
{
    QVector<QRgb> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = qRgb(i, i, i);
    return t;
}

}  // namespace

bool LoadFrameImage(const QString& path, unsigned char* frame, bool color)
{
    QImage img(path);
    // Size and depth must match exactly, since nothing is scaled or converted here. The test comes
    // before the first copy, so a refused file leaves the caller's buffer as it was.
    if (img.isNull() || img.width() != gImageW || img.height() != gImageH || img.depth() != (color ? 32 : 8))
        return false;
    const size_t row = static_cast<size_t>(gImageW) * (color ? 4 : 1);
    for (int y = 0; y < gImageH; ++y)
        std::memcpy(frame + row * y, img.constScanLine(y), row);
    return true;
}

bool SaveFrameImage(const QString& path, const unsigned char* frame, bool color)
{
    QImage img(gImageW, gImageH, color ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (img.isNull())
        return false;
    // An Indexed8 image starts without colours for its indices, so it needs a table before it is
    // saved. The window's table is preferred; the local one serves when there is no window or it
    // has none.
    if (!color)
        img.setColorTable(gpWin && gpWin->m_GrayTable ? *gpWin->m_GrayTable : GreyTable());
    const size_t row = static_cast<size_t>(gImageW) * (color ? 4 : 1);
    for (int y = 0; y < gImageH; ++y)
        std::memcpy(img.scanLine(y), frame + row * y, row);
    return img.save(path);
}

// A non-null m_TempImage[d] marks a detection as loaded. That lets this run again after gDNum has
// grown and fill in just the new detections.
void CammerWidget::LoadTemplates()
{
    const size_t len = gColorLen > 0 ? static_cast<size_t>(gColorLen) : 0;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        if (m_TempImage[d])
            continue;   // loaded before; a buffer is never replaced
        // The trailing () zeroes both arrays, so a template without a file keeps a null buffer and
        // counts as not valid.
        m_TempImage[d] = new unsigned char*[std::max(gTempNum, 1)]();
        m_TempValid[d] = new int[std::max(gTempNum, 1)]();
        m_TempCount[d] = 0;
        for (int t = 0; t < gTempNum; ++t) {
            // Only a template that is there keeps a buffer.
            auto* b = new unsigned char[len];
            if (LoadFrameImage(TemplatePath(m_CamIndex, d, t), b, gisColor != 0)) {
                m_TempImage[d][t] = b;
                m_TempValid[d][t] = 1;
                ++m_TempCount[d];
            } else {
                delete[] b;
                m_TempValid[d][t] = 0;
            }
        }
        // Every detection has a template 0: a white middle on black.
        unsigned char* b = gTempNum > 0 && !m_TempValid[d][0] ? TempBuffer(d, 0) : nullptr;
        if (b) {
            m_TempValid[d][0] = 1;
            ++m_TempCount[d];
            // In a 640 x 480 grey frame the quarters are 160 and 120, so columns 160 to 480 and
            // rows 120 to 360 become 255, both ends included.
            const int qw = gImageW / 4, qh = gImageH / 4;
            for (int y = 0; y < gImageH; ++y)
                for (int x = 0; x < gImageW; ++x)
                    b[x + static_cast<size_t>(y) * gImageW] = (x >= qw && x <= 3 * qw && y >= qh && y <= 3 * qh) ? 255 : 0;
        }
    }
}

// The map is allocated and zeroed before its file is looked at, so a missing or wrongly sized file
// still leaves a usable map. A map already in memory is kept and its file is not read again.
void CammerWidget::LoadIgnorePoint()
{
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        if (m_IgnorePoint[d])
            continue;
        m_IgnorePoint[d] = new unsigned char[static_cast<size_t>(std::max(gImageLen, 0))]();
        QImage img(IgnorePath(m_CamIndex, d));
        if (img.isNull() || img.width() != gImageW || img.height() != gImageH)
            continue;   // nothing ignored
        // Unlike LoadFrameImage, this accepts other depths: they are brought to one byte per
        // pixel, which the row copy below relies on.
        if (img.depth() != 8)
            img = img.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < gImageH; ++y)
            std::memcpy(m_IgnorePoint[d] + static_cast<size_t>(y) * gImageW, img.constScanLine(y), gImageW);
    }
}

// The buffers of a detection are made together, so the first one stands for all of them. The
// counter and flags are reset only along with that, which leaves the detections already running
// untouched on a later call.
void CammerWidget::MakeRecentNg()
{
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        if (m_RecentNg[d][0])
            continue;
        m_RecentNgCount[d] = 0;
        m_SkipDetect[d] = false;
        m_ResamplePending[d] = false;
        for (auto*& b : m_RecentNg[d])
            b = new unsigned char[static_cast<size_t>(std::max(0, gColorLen))]();
    }
}

void CammerWidget::LoadDetections()
{
    // A bare view has none of these; without a window (engine tests) the
    // caller provides templates and ignore maps.
    if (!IsComplete())
        return;
    if (m_Win)
        LoadTemplates();
    MakeRecentNg();
    if (m_Win)
        LoadIgnorePoint();
}

void CammerWidget::SaveIgnorePoint(int d)
{
    if (!IsComplete() || d < 0 || d >= gDNum || !m_IgnorePoint[d])
        return;
    SaveFrameImage(IgnorePath(m_CamIndex, d), m_IgnorePoint[d], false);
    // The absolute form is needed because the relative path has a meaning only from this process's
    // working directory.
    NetReport::TempPic(QFileInfo(IgnorePath(m_CamIndex, d)).absoluteFilePath());
}

// The region is removed from the edited store and the edited masks, while the live ones stay as
// they are. The ignore map has no edited twin: it is cleared under the region and written to its
// file at once.
void CammerWidget::DeleteROI(int r)
{
    if (!IsComplete() || !m_Win || !m_EditSet)
        return;
    const int g = m_Win->m_EditDetect;
    if (g < 0 || g >= gDNum || r < 0 || r >= kMaxRoi || !m_IgnorePoint[g])
        return;
    CammerSingleton& set = *m_EditSet;
    const int kind = set.m_Shape[g][r];
    QRect box;
    if (kind == RoiShape::Rect)
        box = set.m_Rect[g][r].ImageRect();
    else if (kind == RoiShape::Circle)
        box = set.m_Circle[g][r].ImageRect();
    else if (kind == RoiShape::Polygon)
        box = set.m_Polygon[g][r].ImageRect();
    if (kind == RoiShape::Rect || kind == RoiShape::Circle || kind == RoiShape::Polygon) {
        // The box may lie partly outside the image: clear only what is inside.
        const int x1 = std::max(box.left(), 0), x2 = std::min(box.right(), gImageW - 1);
        // QRect's bottom is the last row inside, hence the <= in the loops. A box with top -5 and
        // height 20 has bottom 14, so rows 0 to 14 are cleared; a box wholly outside gives an
        // empty loop.
        const int y1 = std::max(box.top(), 0), y2 = std::min(box.bottom(), gImageH - 1);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                m_IgnorePoint[g][static_cast<size_t>(y) * gImageW + x] = 0;
    }
    SaveIgnorePoint(g);

    const int n = set.m_RoiCount[g];
    if (r >= n)
        return;
    // Going upwards, each entry is read before the next step overwrites it. With 4 regions and r =
    // 1, entry 2 moves to 1 and entry 3 to 2; the old entry 3 stays behind, beyond the new count
    // of 3.
    for (int s = r; s <= n - 2; ++s) {
        // The shape code tells which of the three geometry arrays holds the region, so just that
        // one is moved along with the code.
        const int next = set.m_Shape[g][s + 1];
        if (next == RoiShape::Rect)
            set.m_Rect[g][s] = set.m_Rect[g][s + 1];
        else if (next == RoiShape::Circle)
            set.m_Circle[g][s] = set.m_Circle[g][s + 1];
        else if (next == RoiShape::Polygon)
            set.m_Polygon[g][s] = set.m_Polygon[g][s + 1];
        m_EditMask[g][s] = m_EditMask[g][s + 1];
        set.m_Shape[g][s] = next;
        set.m_ParamA[g][s] = set.m_ParamA[g][s + 1];
        set.m_ParamB[g][s] = set.m_ParamB[g][s + 1];
        set.m_ParamC[g][s] = set.m_ParamC[g][s + 1];
        set.m_Algorithm[g][s] = set.m_Algorithm[g][s + 1];
        // The output points have no detection index; they follow the regions of detection 0.
        if (g == 0)
            set.m_OutputPoint[s] = set.m_OutputPoint[s + 1];
    }
    set.m_RoiCount[g] = n - 1;
}

bool CammerWidget::CommitRegions(QSqlQuery& query, const std::function<void()>& change)
{
    // The caller must hold the cycle lock. The change is made, captured and taken back before the
    // lock is let go, so the cycle does not get to see regions that are not stored yet.
    const auto kept = KeepRegions();
    change();
    const auto made = KeepRegions();
    PutBackRegions(*kept);
    bool saved;
    {
        // Writing from a private copy keeps the save independent of the store in force, which the
        // cycle may use meanwhile. The inner block ends the unlocking before the regions are put
        // back.
        CammerSingleton stored = made->live;
        CycleUnlocker unlocked;
        saved = stored.SaveDatatoFile(query);
    }
    if (saved)
        PutBackRegions(*made);
    return saved;
}

void CammerWidget::BackMask()
{
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d)
        for (int r = 0; r < kMaxRoi; ++r)
            m_EditMask[d][r] = m_LiveMask[d][r];
}

// The reverse of BackMask, with exceptions for paired detections. CopyPara writes their live masks
// itself, and copying the edited masks over them would undo that.
void CammerWidget::RestorMask()
{
    const WizardPara* p = gpWPara;
    for (int d = 0; d < gDNum && d < kRoiDetects; ++d) {
        if (p && p->m_TwoSameParam) {
            // Detections that the commit fills from their pair keep that copy.
            const int f = p->m_SystemFunction;
            // CopyPara fills detection 1 from 0 here, so the odd detections are left out.
            if ((f == SystemFunction::Standard || f == SystemFunction::AutoParts) && p->m_DetectEnable[0] && (d & 1))
                continue;
            // Here CopyPara fills 2 from 0 and 3 from 1, so only detections 0 and 1 take their
            // edited masks.
            if ((f == SystemFunction::TwoColor || f == SystemFunction::Turntable) && d > 1)
                continue;
        }
        for (int r = 0; r < kMaxRoi; ++r)
            m_LiveMask[d][r] = m_EditMask[d][r];
    }
}
