// The cycle's options on their main paths, one row each, through the board
// simulator: semi-automatic mode, debounce, the hardware trigger, the
// safety-door trigger, the product's pulse without alarm, template
// auto-update, a timed pre-cut and the manual trigger without a camera.

#include "cycle_rig.h"

#include <QFileInfo>

using namespace cycle;

namespace {

// Simulator time of the first status frame at or after `from` that carries
// physical input n as active.
double InputAt(const Board& b, double from, int n)
{
    QFile f(b.m_Log);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n')) {
        const QList<QByteArray> p = l.split(' ');
        if (p.size() >= 6 && p[1] == "tx" && p[2] == "5F" && p[3] == "00" && p[0].toDouble() >= from
            && (((p[4].toInt(nullptr, 16) | (p[5].toInt(nullptr, 16) << 8)) >> (n - 1)) & 1))
            return p[0].toDouble();
    }
    return -1;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(CycleTest, EachOptionRunsItsMainPath)
{
    using Row = std::pair<const char*, std::function<void()>>;
    const int clamp = OutputIndex::ClampInterlock, ejector = OutputIndex::EjectorInterlock;
    const Row rows[] = {
        {"semi-automatic", [&] {
             // The mould-open edge runs the product detection only; the
             // ejector-back input re-arms and runs the mould detection.
             gpWPara->m_SemiAuto = 1;
             Mode(SystemFunction::Standard, true);
             ASSERT_EQ(gpWPara->m_DetectTrigIn[1], 2);
             const unsigned all = gAllNum[0];
             m_Board.Pulse(1);
             ASSERT_TRUE(WaitFor([&] { return gAllNum[0] == all + 1; }, 3000)) << "the product is inspected";
             EXPECT_TRUE(m_Board.WaitBit(ejector, 0, 2000)) << "and passed";
             Pump(300);
             EXPECT_TRUE(Bit(m_Board.Word(), clamp)) << "the mould is not inspected yet";
             EXPECT_EQ(w->m_CamMask[1], 1);
             m_Board.Pulse(3);
             EXPECT_TRUE(m_Board.WaitBit(clamp, 0, 3000));
             EXPECT_EQ(w->m_CamMask[1], 0);
             EXPECT_EQ(gAllNum[0], all + 1) << "one machine cycle";
         }},
        {"debounce", [&] {
             // 0.3 s: a shorter pulse starts nothing, a held input starts the
             // cycle once confirmed.
             gpWPara->m_DebounceTime = 3;
             gpWPara->m_TrigInDelay[1] = 2;
             const unsigned all = gAllNum[0];
             m_Board.Pulse(1, 100);
             Pump(600);
             EXPECT_EQ(gAllNum[0], all);
             EXPECT_FALSE(w->m_DelayTimer[1]->isActive());
             const double t0 = m_Board.Outputs().back().t;
             m_Board.In(1, 1);
             ASSERT_TRUE(m_Board.WaitBit(clamp, 1, 3000));
             const double edge = InputAt(m_Board, t0, 1);
             const double start = FirstAt(m_Board.Outputs(), edge, clamp, 1);
             EXPECT_TRUE(m_Board.WaitBit(clamp, 0, 3000));
             m_Board.In(1, 0);
             EXPECT_EQ(gAllNum[0], all + 1);
             ASSERT_GE(edge, 0);
             EXPECT_GE(start - edge, 0.3 - 0.05) << "never before the debounce time";
         }},
        {"hardware trigger", [&] {
             gpWPara->m_UseExternalTrigger = 1;
             w->m_CammerWidget[0]->CameraChangeTrig(true);
             gpWPara->m_UseExternalTrigger = 0;
             Pump(300);   // the free-running frames are through
             gpWPara->m_UseExternalTrigger = 1;
             const unsigned all = gAllNum[0];
             QFile(m_Root + "/cam0/trigger").open(QIODevice::WriteOnly);
             ASSERT_TRUE(WaitFor([&] { return gAllNum[0] == all + 1; }, 3000)) << "the trigger frame starts the cycle";
             EXPECT_NE(w->m_PageState, PageState::AlarmStop);
             EXPECT_TRUE(m_Board.WaitBit(clamp, 0, 2000));
             Pump(300);
             EXPECT_EQ(gAllNum[0], all + 1) << "no frame, no cycle";
         }},
        {"safety-door trigger", [&] {
             // Closing the door evaluates the mould detection at once.
             gpWPara->m_EnableTriggerSafety = 1;
             gPicNumNG = 2;
             Show(0, true);
             ASSERT_FALSE(HasFatalFailure());
             m_Board.In(2, 1);
             ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::AlarmStop; }, 3000));
             EXPECT_TRUE(m_Board.WaitBit(clamp, 1, 2000));
             EXPECT_TRUE(Records().contains(Lan(151).arg(1).chopped(1) + Lan(152)));
             m_Board.In(2, 0);
         }},
        {"product pulse, no alarm", [&] {
             // A failing product pulses its region output and the ejector; no
             // alarm. The mould detection follows on a clean mould.
             gpWPara->m_ThimblePulseNoAlarm = 1;
             gpWPara->m_ThimblePulse = 3;
             Mode(SystemFunction::Standard, true);
             w->StartDetect();   // the region outputs' idle levels of this mode
             gpWPara->m_TrigInDelay[1] = 12;
             const int point = w->m_CammerWidget[0]->m_LiveSet->m_OutputPoint[0];
             ASSERT_TRUE(point >= 0 && point < 4);
             const int region = OutputIndex::RegionNg1 + point;
             const int idle = gpWPara->m_OutputInitState[region] != 0 ? 1 : 0;
             Show(0, true);
             ASSERT_FALSE(HasFatalFailure());
             ASSERT_TRUE(m_Board.WaitBit(region, idle, 2000));
             const double t0 = m_Board.Outputs().back().t;
             m_Board.Pulse(1);
             ASSERT_TRUE(m_Board.WaitBit(region, 1 - idle, 2000));
             EXPECT_TRUE(Bit(m_Board.Word(), ejector));
             EXPECT_FALSE(Bit(m_Board.Word(), OutputIndex::Alarm));
             Camera(0, false);
             ASSERT_TRUE(m_Board.WaitBit(region, idle, 2000));
             const auto f = m_Board.Outputs();
             const double on = FirstAt(f, t0, region, 1 - idle);
             EXPECT_GE(FirstAt(f, on, region, idle) - on, 0.3 - 0.1);
             EXPECT_TRUE(m_Board.WaitBit(clamp, 0, 3000)) << "the mould passed";
             EXPECT_NE(w->m_PageState, PageState::AlarmStop);
             EXPECT_FALSE(Bit(m_Board.Word(), OutputIndex::Alarm));
         }},
        {"template auto-update", [&] {
             // AutoParts: a passing mould's frame becomes its template 0.
             gpWPara->m_TemplateAutoUpdate = 1;
             Mode(SystemFunction::AutoParts, false);
             const QString file = QStringLiteral("cammer12/template0.bmp");
             const QByteArray before = Bytes(file);
             ASSERT_FALSE(before.isEmpty());
             Show(0, false, 2);
             ASSERT_FALSE(HasFatalFailure());
             m_Board.Pulse(1);
             ASSERT_TRUE(WaitFor([&] { return Bytes(file) != before; }, 3000));
             EXPECT_NE(w->m_PageState, PageState::AlarmStop);
             EXPECT_TRUE(gisReShape);
             ASSERT_TRUE(WaitFor([] { return !gisReShape; }, 4000)) << "trained again after the result display";
         }},
        {"timed pre-cut", [&] {
             // Pre-cut 0.5 s before a 2 s mould delay: the clamp goes on 1.5 s
             // after the edge, not at the cycle start.
             gpWPara->m_PreCutTime = 5;
             gpWPara->m_TrigInDelay[1] = 20;
             const double t0 = m_Board.Outputs().back().t;
             m_Board.Pulse(1);
             ASSERT_TRUE(m_Board.WaitBit(clamp, 1, 4000));
             ASSERT_TRUE(m_Board.WaitBit(clamp, 0, 3000));
             const double edge = InputAt(m_Board, t0, 1);
             ASSERT_GE(edge, 0);
             const auto f = m_Board.Outputs();
             const double on = FirstAt(f, edge, clamp, 1), off = FirstAt(f, on, clamp, 0);
             // Never early; a loaded machine (sanitizers, ctest -j) may be late.
             EXPECT_GE(on - edge, 1.5 - 0.12);
             EXPECT_LT(on - edge, 2.7);
             // A late clamp-on shortens the held span, so only the order is firm.
             EXPECT_GE(off - edge, 2.0 - 0.12);
             EXPECT_GT(off, on);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        if (gpWin)
            TestEnv::resetGlobals();
        TestEnv::freshInstall();
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_Board.WaitBit(OutputIndex::ClampInterlock, 0, 3000));
        r.second();
        if (HasFatalFailure())
            return;
    }

    // Without a camera "Trigger 1" evaluates the demonstration frames (the
    // product templates of camera 1) in turn on view 0.
    SCOPED_TRACE("manual trigger, no camera");
    TestEnv::resetGlobals();
    TestEnv::freshInstall();
    Start(0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gCameraID, CameraKind::None);
    Mode(SystemFunction::Standard, true);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // A passing decision shows its result (a manual trigger counts no cycle).
        w->m_PageState = PageState::Live;
        w->SlotManualTrig(0);
        ASSERT_TRUE(WaitFor([&] { return w->m_PageState == PageState::ResultShown; }, 3000)) << "page " << w->m_PageState;
        const int bpp = gisColor ? 4 : 1;
        const QImage demo = QImage(QStringLiteral("cammer11/template%1.bmp").arg(i % 5))
                                .convertToFormat(gisColor ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        ASSERT_EQ(demo.size(), QSize(gImageW, gImageH));
        const unsigned char* work = w->m_CammerWidget[0]->m_WorkFrame;
        int differ = 0;
        for (int y = 0; y < gImageH; y += 7)
            differ += std::memcmp(work + size_t(y) * gImageW * bpp, demo.constScanLine(y), size_t(gImageW) * bpp) != 0;
        EXPECT_EQ(differ, 0) << "demonstration frame " << i % 5;
    }
}
