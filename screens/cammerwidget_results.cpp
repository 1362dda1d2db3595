// Result images for the archiver (the inspected frame with its title, region
// outlines, defects and labels), the release stamp, and template 0 taken from
// the work frame. The cycle only takes what an image is drawn from; the
// drawing and the writing are done by the archive's writer, in order.

#include "core/archivewriter.h"
#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "engine/savefialimagethread.h"
#include "kit/kitfont.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

// Baseline of the verdict line. SaveFailImage writes OK or NG at x 5 and UpdateFailImage puts its
// stamp at x 55, both on this height, so they must share the value or the two texts no longer
// stand in one line.
int TitleY() { return gShowW > 1024 ? 80 : 70; }

// What a result image is drawn from, taken from the view when the cycle asks.
struct ResultRegion {
    bool good = true;
    // Decides which one of polygon, circle and box is filled. The other two keep their defaults,
    // so Draw has to branch on the same value.
    int shape = RoiShape::Rect;
    // Filled only for a region that failed; a good one shows just its outline and label.
    std::vector<QRect> defects;
    QPolygon polygon;   // image pixels
    Circle circle;      // screen units
    QRect box;          // image pixels
    // Where the label hangs, in image pixels: the first point of a polygon, or (0,0) if it has
    // none, else the top left corner.
    QPoint anchor;
    QString label;
};

// Shared by SaveFailImage and the job it posts. It holds copies of the frame, regions and scale,
// so the job draws the result as it was when taken, even if the view has moved on.
struct ResultPicture {
    int camera = 0, detect = 0, ok = 0;
    int width = 0, height = 0;
    bool color = false;
    QByteArray frame;   // gColorLen bytes
    QString doorText;   // empty: no safe-door line
    // Screen units per image pixel. Only the circle needs them while drawing, since polygon and
    // box are converted when the picture is taken.
    float aw = 1.0f, ah = 1.0f;
    int titleY = 70;
    std::vector<ResultRegion> regions;
};

// The frame as RGB32 pixels from malloc (the slots' own allocator); this is
// the archive's conversion, apart from the views' canvas.
unsigned char* ToRgb32(const ResultPicture& pic)
{
    const size_t pixels = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixels * 4));
    if (!rgb)
        return nullptr;
    if (pic.color) {
        // A colour frame is taken to have four bytes per pixel already. The smaller of the two
        // sizes keeps the copy inside both buffers.
        std::memcpy(rgb, pic.frame.constData(), std::min(pixels * 4, static_cast<size_t>(pic.frame.size())));
    } else if (static_cast<size_t>(pic.frame.size()) >= pixels) {
        const cv::Mat grey(1, static_cast<int>(pixels), CV_8UC1, const_cast<char*>(pic.frame.constData()));
        // This header wraps the malloc block, and cvtColor writes into it only because size and
        // type already match the result. With any other shape or type OpenCV would allocate its
        // own output and leave rgb unfilled.
        cv::Mat bgra(1, static_cast<int>(pixels), CV_8UC4, rgb);
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    } else {
        // A grey frame with fewer bytes than pixels is not read at all; the picture becomes black
        // beneath its marks.
        std::memset(rgb, 0, pixels * 4);
    }
    return rgb;
}

void Draw(const ResultPicture& pic, QImage& img)
{
    QPainter p(&img);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), 26));
    p.setPen(pic.ok ? Qt::green : Qt::red);
    p.drawText(5, pic.titleY, pic.ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    if (!pic.doorText.isEmpty())
        p.drawText(5, pic.titleY + 30, pic.doorText);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), 16));
    for (const ResultRegion& r : pic.regions) {
        p.setPen(r.good ? Qt::green : Qt::red);
        for (const QRect& q : r.defects)
            p.drawRect(q);
        if (r.shape == RoiShape::Polygon) {
            p.drawPolygon(r.polygon);
        } else if (r.shape == RoiShape::Circle) {
            p.save();
            // The circle is kept in screen units, so the painter is scaled instead: with aw 0.5,
            // screen x 100 lands on image x 200. The save and restore keep this scale off the
            // label and the regions that follow.
            p.scale(1.0 / pic.aw, 1.0 / pic.ah);
            r.circle.Draw(&p);
            p.restore();
        } else {
            // With a one pixel pen drawRect covers one pixel more than the width and height, so
            // the rectangle is shrunk by one to keep the outline on the box's own edge pixels.
            p.drawRect(QRect(r.box.topLeft(), r.box.bottomRight()).adjusted(0, 0, -1, -1));
        }
        // A strip 400 wide and 25 high that ends 2 pixels above the anchor: anchor (100,200) gives
        // x 100 to 499 and y 174 to 198.
        p.drawText(QRect(QPoint(r.anchor.x(), r.anchor.y() - 26), QPoint(r.anchor.x() + 399, r.anchor.y() - 2)),
                   Qt::AlignLeft | Qt::AlignVCenter, r.label);
    }
}

}  // namespace

void CammerWidget::SaveFailImage(int detect, int ok)
{
    if (!IsComplete())
        return;
    {
        QMutexLocker lock(pMutexSaveFail);
        if (!gpFailImage[m_CamIndex][detect][ok])
            return;
    }
    // An image still waiting in its slot goes before this one is drawn there.
    SaveFialImageThread::TakeRequested(m_CamIndex, detect);

    auto pic = std::make_shared<ResultPicture>();
    pic->camera = m_CamIndex;
    pic->detect = detect;
    pic->ok = ok;
    pic->width = gImageW;
    pic->height = gImageH;
    pic->color = gisColor != 0;
    pic->frame = QByteArray(reinterpret_cast<const char*>(m_CorrectedFrame), gColorLen);
    if (m_Win && m_Win->m_SafeDoorDetect)
        pic->doorText = Lan(265);
    pic->aw = gShowAW;
    pic->ah = gShowAH;
    pic->titleY = TitleY();
    const CammerSingleton* set = m_LiveSet;
    for (int r = 0; r < set->m_RoiCount[detect] && r < kMaxRoi; ++r) {
        ResultRegion reg;
        reg.good = m_RoiOk[detect][r];
        if (!reg.good) {
            // Entry 0 holds the number of defects and the rectangles start at entry 1. A count of
            // 3 reads entries 1 to 3; a count of 150 stops at 99.
            const int n = m_DefectRects[detect][r][0][0];
            for (int k = 1; k <= n && k < 100; ++k) {
                const int* q = m_DefectRects[detect][r][k];
                // Right and bottom are stored one past the end, while QRect takes inclusive
                // corners: 10,20,30,40 becomes (10,20) to (29,39), 20 by 20 pixels.
                reg.defects.push_back(QRect(QPoint(q[0], q[1]), QPoint(q[2] - 1, q[3] - 1)));
            }
        }
        reg.shape = set->m_Shape[detect][r];
        if (reg.shape == RoiShape::Polygon) {
            for (const QPoint& s : set->m_Polygon[detect][r].m_Points)
                reg.polygon << QPoint(ShapeGeom::ImageX(s.x(), gShowAW), ShapeGeom::ImageY(s.y(), gShowAH));
            reg.anchor = reg.polygon.isEmpty() ? QPoint() : reg.polygon.first();
        } else if (reg.shape == RoiShape::Circle) {
            reg.circle = set->m_Circle[detect][r];
            reg.anchor = reg.circle.ImageRect().topLeft();
        } else {
            reg.box = set->m_Rect[detect][r].ImageRect();
            reg.anchor = reg.box.topLeft();
        }
        reg.label = RoiLabel(set, detect, r, m_RoiValue[detect][r]);
        pic->regions.push_back(std::move(reg));
    }

    ArchiveWriter::Job job;
    job.kind = ArchiveWriter::Kind::Image;
    job.tag = SaveFialImageThread::Tag(m_CamIndex, detect);
    job.bytes = pic->frame.size();   // what it holds while it waits
    job.what = QStringLiteral("the %1 image of camera %2 detection %3")
                   .arg(ok ? QStringLiteral("OK") : QStringLiteral("NG"))
                   .arg(m_CamIndex + 1)
                   .arg(detect + 1);
    job.run = [pic] {
        unsigned char* rgb = ToRgb32(*pic);
        if (!rgb)
            return;
        {
            // QImage uses the rgb block without copying or owning it. The inner scope ends the
            // image before StoreSlot is handed the pointer.
            QImage img(rgb, pic->width, pic->height, QImage::Format_RGB32);
            Draw(*pic, img);
        }
        SaveFialImageThread::StoreSlot(pic->camera, pic->detect, pic->ok, rgb);
    };
    // A refused job will never fill the slot, so the loss is recorded for this camera, detection
    // and verdict.
    if (!ArchiveWriter::Post(std::move(job)))
        SaveFialImageThread::MarkLost(m_CamIndex, detect, ok);
}

void CammerWidget::UpdateFailImage(int detect, int k)
{
    if (!m_Win)
        return;
    {
        QMutexLocker lock(pMutexSaveFail);
        if (!gpFailImage[m_CamIndex][detect][k])
            return;
    }
    // A reference, so the switch below moves the state on as it picks the text. A redetection
    // takes two calls: Redetecting becomes RedetectOk with texts 120 and 61, then RedetectOk
    // becomes BothToSave with text 143.
    int& st = m_Win->m_FailImageState[m_CamIndex][detect];
    QString first, second;
    switch (st) {
    case FailImageState::ReleasedNoCheck:
        first = Lan(120); second = Lan(47); st = FailImageState::NgToSave;
        break;
    case FailImageState::ReleasedAddTemplate:
        first = Lan(120); second = Lan(48); st = FailImageState::NgToSave;
        break;
    case FailImageState::Redetecting:
        first = Lan(120); second = Lan(61); st = FailImageState::RedetectOk;
        break;
    case FailImageState::RedetectOk:
        first = Lan(143); st = FailImageState::BothToSave;
        break;
    default:
        break;
    }
    // States without a stamp end here, unchanged and with no job posted.
    if (first.isEmpty())
        return;
    SaveFialImageThread::TakeRequested(m_CamIndex, detect);
    const int c = m_CamIndex;
    const int y0 = TitleY();
    const QString text = first + second;
    ArchiveWriter::Job job;
    job.kind = ArchiveWriter::Kind::Small;
    job.tag = SaveFialImageThread::Tag(c, detect);
    job.what = QStringLiteral("the release stamp of camera %1 detection %2").arg(c + 1).arg(detect + 1);
    // Everything is captured by value, so the job needs neither the view nor the state, which may
    // have changed by then. It paints on the picture already in the slot, so it must run after the
    // job that stores it.
    job.run = [c, detect, k, y0, text] {
        SaveFialImageThread::PaintSlot(c, detect, k, [&](QImage& img) {
            QPainter p(&img);
            p.setFont(KitFont(QStringLiteral("times"), 26, 2));
            p.setPen(Qt::red);
            p.drawText(55, y0, text);
        });
    };
    if (!ArchiveWriter::Post(std::move(job)))
        SaveFialImageThread::MarkLost(c, detect, k);
}

bool SaveFrameImageLater(const QString& path, const unsigned char* frame, bool color, std::function<void()> then)
{
    // The frame is copied before returning, so the caller may overwrite its buffer at once. It
    // must hold at least gColorLen bytes.
    auto copy = std::make_shared<QByteArray>(reinterpret_cast<const char*>(frame), gColorLen);
    ArchiveWriter::Job job;
    job.kind = ArchiveWriter::Kind::Image;
    job.bytes = copy->size();
    job.what = path;
    job.run = [path, copy, color, then = std::move(then)] {
        SaveFrameImage(path, reinterpret_cast<const unsigned char*>(copy->constData()), color);
        // Called only after SaveFrameImage has returned, so a follow-up such as a report comes
        // after the write; it may be empty.
        if (then)
            then();
    };
    return ArchiveWriter::Post(std::move(job));
}

void CammerWidget::SaveReTrainImage(int detect)
{
    if (!IsComplete())
        return;
    const size_t n = static_cast<size_t>(gColorLen);
    // The work frame becomes the corrected frame first, and the shown frame and template 0 are
    // copied from that, so all of them hold the same picture.
    std::memcpy(m_CorrectedFrame, m_WorkFrame, n);
    std::memcpy(m_ShowFrame, m_CorrectedFrame, n);
    std::memcpy(m_TempImage[detect][0], m_CorrectedFrame, n);
    const QString path = QStringLiteral("./cammer%1%2/template0.bmp").arg(m_CamIndex + 1).arg(detect + 1);
    // Resolved now, because a relative path depends on the current directory at the time it is
    // used, and the report is made later from the job.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    SaveFrameImageLater(path, m_TempImage[detect][0], gisColor != 0, [absolute] { NetReport::TempPic(absolute); });
}
