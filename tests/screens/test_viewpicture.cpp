// A camera view paints a picture made off the GUI thread at its own size:
// the picture matches the frame the view holds (real image files, a real
// view on the offscreen platform), follows a changed frame, carries the
// pixel overlays, fills the network share's full-size canvas, and never
// shows a result the cycle is half-way through writing.

#include "testenv.h"
#include "viewgrab.h"

#include "core/coreglobals.h"
#include "core/cyclelock.h"
#include "core/wizardpara.h"
#include "engine/engineglobals.h"
#include "kit/modalhook.h"
#include "screens/cammerwidget.h"
#include "screens/mojuwizard.h"

#include <QDialog>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

class ViewPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::freshInstall();
        ModalHook::set([](QDialog*, const QString&) { return int(QDialog::Rejected); });
        w = new MoJuWizard(nullptr);
        w->m_RunTimer->stop();   // the cycle stays out of these tests
        v = w->m_CammerWidget[0];
        gSource = ImageSource::Live;
        w->m_PageState = PageState::Live;
        gpWPara->m_ShowRoiRealtime = 0;
        v->show();
    }
    void TearDown() override
    {
        ModalHook::set({});
        gSource = ImageSource::None;
        TestEnv::resetGlobals();
    }
    // A grey picture file of the image size: a smooth ramp (`up` or down)
    // with a black square at image (400, 300), 100 pixels wide.
    QString Picture(const QString& name, bool up)
    {
        QImage img(gImageW, gImageH, QImage::Format_Grayscale8);
        for (int y = 0; y < gImageH; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < gImageW; ++x) {
                const int g = 20 + (x / 9 + y / 9) % 200;
                row[x] = static_cast<uchar>(up ? g : 240 - g);
            }
        }
        for (int y = 300; y < 400; ++y)
            std::memset(img.scanLine(y) + 400, 0, 100);
        const QString path = name + QStringLiteral(".png");
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The largest difference of grey between `got` and the file scaled to its size.
    int Worst(const QImage& got, const QString& path)
    {
        const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32).scaled(got.size(), Qt::IgnoreAspectRatio,
                                                                                      Qt::FastTransformation);
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        return worst;
    }

    // A Defect region of detection kDetect round image (100, 100)-(180, 160),
    // in both stores.
    static constexpr int kDetect = 1;
    void DefectRegion()
    {
        CammerSingleton* s = v->m_LiveSet;
        const int d = kDetect;
        s->m_RoiCount[d] = 1;
        s->m_Algorithm[d][0] = RoiAlgorithm::Defect;
        s->m_Shape[d][0] = RoiShape::Rect;
        s->m_Rect[d][0] = ClustomRect(qRound(100 * gShowAW), qRound(100 * gShowAH), qRound(179 * gShowAW), qRound(159 * gShowAH));
        s->m_Rect[d][0].setImageRect(ScreenShapeArea());
        *v->m_EditSet = *s;
        v->RestorMask();
    }

    MoJuWizard* w = nullptr;
    CammerWidget* v = nullptr;
};

TEST_F(ViewPicture, PictureMatchesTheFrameAtTheViewsSizeAndFollowsANewFrame)
{
    ASSERT_TRUE(v->IsComplete());
    ASSERT_EQ(gisColor, 0);
    const QString a = Picture(QStringLiteral("ramp-up"), true);
    const QString b = Picture(QStringLiteral("ramp-down"), false);
    struct Row {
        QSize size;
        QString file;
    };
    // Halved, scaled by odd factors, and the same frame at another size.
    const Row rows[] = {{QSize(960, 540), a}, {QSize(1000, 700), a}, {QSize(1000, 700), b}, {QSize(640, 480), b}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file.toStdString() + " " + std::to_string(r.size.width()));
        ASSERT_TRUE(LoadFrameImage(r.file, v->m_ShowFrame, false));
        v->resize(r.size);
        const QImage shown = ViewGrab(v).convertToFormat(QImage::Format_RGB32);
        const QImage picture = v->PreparedImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), r.size);
        // Nearest pixels of a ramp 1/9 grey per pixel: one pixel off is one level off.
        EXPECT_LE(Worst(picture, r.file), 1);
        // The black square where the frame has it.
        EXPECT_EQ(picture.pixel(450 * r.size.width() / gImageW, 350 * r.size.height() / gImageH), qRgb(0, 0, 0));
        // The view shows the picture itself below its status texts.
        int differ = 0;
        for (int y = r.size.height() / 3; y < r.size.height(); ++y)
            for (int x = 0; x < r.size.width(); ++x)
                differ += shown.pixel(x, y) != picture.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(ViewPicture, OverlaysOnThePictureAndTheFullSizeShareCanvas)
{
    const QString b = Picture(QStringLiteral("ramp-down"), false);
    ASSERT_TRUE(LoadFrameImage(b, v->m_ShowFrame, false));
    const int d = kDetect;
    DefectRegion();
    std::memset(v->m_DefectMap, 0, size_t(gImageLen));
    for (int y = 120; y < 130; ++y)
        std::memset(v->m_DefectMap + y * gImageW + 120, 255, 10);
    w->m_CurDetect = d;
    w->m_PageState = PageState::AlarmStop;
    v->m_CameraOk = false;
    v->m_RoiOk[d][0] = false;
    v->m_NetCanvas.assign(size_t(gImageLen) * 4, 0);
    v->resize(960, 540);
    const QImage file = QImage(b).convertToFormat(QImage::Format_RGB32);
    const auto* canvas = reinterpret_cast<const quint32*>(v->m_NetCanvas.data());
    auto canvasAt = [&](int x, int y) { return canvas[y * gImageW + x]; };
    const QPoint defect(125 * 960 / gImageW, 125 * 540 / gImageH);

    for (const int show : {AlarmShow::Defects, AlarmShow::Off, AlarmShow::Defects}) {
        SCOPED_TRACE(show);
        v->m_AlarmShow = show;
        ViewGrab(v);
        ASSERT_TRUE(v->WaitPrepared(5000));   // the last paint refills the canvas
        const QImage picture = v->PreparedImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(960, 540));
        EXPECT_EQ(picture.pixel(defect) == qRgb(255, 0, 0), show == AlarmShow::Defects);
        // The share gets the whole frame at full size, with the same overlay.
        long wrong = 0;
        for (int y = 0; y < gImageH; y += 3)
            for (int x = 0; x < gImageW; x += 3) {
                const bool red = show == AlarmShow::Defects && x >= 120 && x < 130 && y >= 120 && y < 130;
                wrong += canvasAt(x, y) != (red ? 0xFFFF0000u : (file.pixel(x, y) | 0xFF000000u));
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(canvasAt(125, 125) == 0xFFFF0000u, show == AlarmShow::Defects);
    }

    // What the share draws over the canvas between frames (its time stamp)
    // goes at the next paint, though the frame stays the same.
    std::memset(v->m_NetCanvas.data() + (size_t(gImageH - 50) * gImageW + 600) * 4, 0x55, 400 * 4);
    ASSERT_NE(canvasAt(700, gImageH - 50), file.pixel(700, gImageH - 50) | 0xFF000000u);
    ViewGrab(v);
    ASSERT_TRUE(v->WaitPrepared(5000));
    EXPECT_EQ(canvasAt(700, gImageH - 50), file.pixel(700, gImageH - 50) | 0xFF000000u);
    EXPECT_EQ(canvasAt(125, 125), 0xFFFF0000u);
}

TEST_F(ViewPicture, APaintWaitsForAResultBeingWrittenAndShowsItWhole)
{
    const QString b = Picture(QStringLiteral("ramp-down"), false);
    ASSERT_TRUE(LoadFrameImage(b, v->m_ShowFrame, false));
    const int d = kDetect;
    DefectRegion();
    v->m_AlarmShow = AlarmShow::Defects;
    v->resize(960, 540);
    {
        CycleLocker lock;
        w->m_CurDetect = d;
        w->m_PageState = PageState::AlarmStop;
    }
    // An evaluation's result as the cycle writes it, in two halves: the
    // decision, then what it found (value, rectangles, defect pixels, brightness).
    auto decision = [&](bool ng) {
        v->m_CameraOk = !ng;
        v->m_RoiOk[d][0] = !ng;
    };
    auto found = [&](bool ng) {
        v->m_RoiValue[d][0] = ng ? 57 : 0;
        v->m_DefectRects[d][0][0][0] = ng ? 1 : 0;
        const int rect[4] = {120, 120, 130, 130};
        std::memcpy(v->m_DefectRects[d][0][1], rect, sizeof rect);
        std::memset(v->m_DefectMap, 0, size_t(gImageLen));
        if (ng)
            for (int y = 120; y < 130; ++y)
                std::memset(v->m_DefectMap + y * gImageW + 120, 255, 10);
        v->m_Brightness = ng ? 77 : 12;
    };
    auto write = [&](bool ng) {
        CycleLocker lock;
        decision(ng);
        found(ng);
    };
    write(true);
    const QImage whole = ViewGrab(v).convertToFormat(QImage::Format_RGB32);
    write(false);
    const QImage before = ViewGrab(v).convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(whole, before) << "the NG result shows";

    // The cycle's thread is between the halves while the screen paints.
    std::atomic<bool> halfway{false};
    std::thread cycle([&] {
        CycleLocker lock;
        decision(true);
        halfway = true;
        QThread::msleep(400);
        found(true);
    });
    while (!halfway)
        QThread::msleep(1);
    // Painted the way a repaint paints, with no other event on the way; the
    // second paint shows the picture the first one handed over.
    QImage shown(v->size(), QImage::Format_RGB32);
    v->render(&shown);
    ASSERT_TRUE(v->WaitPrepared(5000));
    v->render(&shown);
    cycle.join();
    EXPECT_TRUE(shown == whole) << "a paint shows the result whole, never half of it";
}

}  // namespace
