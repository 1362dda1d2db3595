// Result images for the archiver (the inspected frame with its title, region
// outlines, defects and labels), the release stamp, and template 0 taken from
// the work frame.

#include "core/coreglobals.h"
#include "core/lanstr.h"
#include "core/netreport.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/kitfont.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>

#include <cstring>

namespace {

int TitleY() { return gShowW > 1024 ? 80 : 70; }

}  // namespace

void CammerWidget::SaveFailImage(int detect, int ok)
{
    if (!IsComplete() || !gpFailImage[m_CamIndex][detect][ok])
        return;
    const int y0 = TitleY();
    FillCanvas(m_CorrectedFrame);
    QImage img(m_ShowRgb, gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), 26));
        p.setPen(ok ? Qt::green : Qt::red);
        p.drawText(5, y0, ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        if (m_Win && m_Win->m_SafeDoorDetect)
            p.drawText(5, y0 + 30, Lan(265));
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), 16));
        const CammerSingleton* set = m_LiveSet;
        for (int r = 0; r < set->m_RoiCount[detect] && r < kMaxRoi; ++r) {
            const bool good = m_RoiOk[detect][r];
            p.setPen(good ? Qt::green : Qt::red);
            if (!good) {
                const int n = m_DefectRects[detect][r][0][0];
                for (int k = 1; k <= n && k < 100; ++k) {
                    const int* q = m_DefectRects[detect][r][k];
                    p.drawRect(QRect(QPoint(q[0], q[1]), QPoint(q[2] - 1, q[3] - 1)));
                }
            }
            QPoint anchor;
            const int shape = set->m_Shape[detect][r];
            if (shape == RoiShape::Polygon) {
                const RePolygon& poly = set->m_Polygon[detect][r];
                QPolygon pts;
                for (const QPoint& s : poly.m_Points)
                    pts << QPoint(ShapeGeom::ImageX(s.x(), gShowAW), ShapeGeom::ImageY(s.y(), gShowAH));
                p.drawPolygon(pts);
                anchor = pts.isEmpty() ? QPoint() : pts.first();
            } else if (shape == RoiShape::Circle) {
                p.save();
                p.scale(1.0 / gShowAW, 1.0 / gShowAH);
                set->m_Circle[detect][r].Draw(&p);
                p.restore();
                anchor = set->m_Circle[detect][r].ImageRect().topLeft();
            } else {
                const QRect box = set->m_Rect[detect][r].ImageRect();
                p.drawRect(QRect(box.topLeft(), box.bottomRight()).adjusted(0, 0, -1, -1));
                anchor = box.topLeft();
            }
            p.drawText(QRect(QPoint(anchor.x(), anchor.y() - 26), QPoint(anchor.x() + 399, anchor.y() - 2)),
                       Qt::AlignLeft | Qt::AlignVCenter, RoiLabel(set, detect, r, m_RoiValue[detect][r]));
        }
    }
    QMutexLocker lock(pMutexSaveFail);
    std::memcpy(gpFailImage[m_CamIndex][detect][ok], img.constBits(), static_cast<size_t>(gImageLen) * 4);
}

void CammerWidget::UpdateFailImage(int detect, int k)
{
    if (!m_Win || !gpFailImage[m_CamIndex][detect][k])
        return;
    const int y0 = TitleY();
    QImage img(gImageW, gImageH, QImage::Format_RGB32);
    {
        QMutexLocker lock(pMutexSaveFail);
        std::memcpy(img.bits(), gpFailImage[m_CamIndex][detect][k], static_cast<size_t>(gImageLen) * 4);
    }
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
    if (!first.isEmpty()) {
        QPainter p(&img);
        p.setFont(KitFont(QStringLiteral("times"), 26, 2));
        p.setPen(Qt::red);
        p.drawText(55, y0, first + second);
    }
    QMutexLocker lock(pMutexSaveFail);
    std::memcpy(gpFailImage[m_CamIndex][detect][k], img.constBits(), static_cast<size_t>(gImageLen) * 4);
}

void CammerWidget::SaveReTrainImage(int detect)
{
    if (!IsComplete())
        return;
    const size_t n = static_cast<size_t>(gColorLen);
    std::memcpy(m_CorrectedFrame, m_WorkFrame, n);
    std::memcpy(m_ShowFrame, m_CorrectedFrame, n);
    std::memcpy(m_TempImage[detect][0], m_CorrectedFrame, n);
    SaveFrameImage(QStringLiteral("./cammer%1%2/template0.bmp").arg(m_CamIndex + 1).arg(detect + 1),
                   m_TempImage[detect][0], gisColor != 0);
    NetReport::TempPic(QFileInfo(QStringLiteral("./cammer%1%2/template0.bmp").arg(m_CamIndex + 1).arg(detect + 1)).absoluteFilePath());
}
