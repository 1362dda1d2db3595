// The cameras of one detection recognised side by side give what the same
// detection gives view after view: results, frames, counters, recent NG
// frames, outputs, operation-log records and region results in view order.

#include "cycle_rig.h"

#include <QSet>

#include <vector>

using namespace cycle;

namespace {

// Everything one evaluation of detection 1 leaves behind.
struct Outcome {
    // One entry per camera, each gColorLen bytes of raw frame, so a single differing pixel fails
    // the comparison. The recentNg bytes are taken from passing cameras too, whose buffer has to
    // stay the same from run to run.
    std::vector<QByteArray> corrected, shown, recentNg;
    // roiOk and values hold two entries per camera, for regions 0 and 1. defects is a flat list in
    // which each region's count comes before its rectangles. camMask has a single entry.
    std::vector<int> ok, roiOk, values, defects, allNum, failNum, ngCount, camMask;
    std::vector<std::vector<int>> params;
    QStringList records;
    int outBits = 0;
    int dataOut = 0;
};

}  // namespace

class ParallelCycleTest : public CycleTest
{
protected:
    static constexpr int kCams = 4;

    void SetUpViews()
    {
        Start(kCams);
        ASSERT_FALSE(HasFatalFailure());
        // Cameras 1 and 3 see a foreign part; 1 and 2 have a region without
        // a mask, which fails with a record.
        Show(1, true);
        ASSERT_FALSE(HasFatalFailure());
        Show(3, true, 6);
        ASSERT_FALSE(HasFatalFailure());
        Show(2, false, 4);
        ASSERT_FALSE(HasFatalFailure());
        for (int c = 1; c <= 2; ++c) {
            CammerSingleton* s = w->m_CammerWidget[c]->m_LiveSet;
            // Region 1 takes over the rectangle of region 0, so the empty mask is what sets it
            // apart.
            s->m_RoiCount[1] = 2;
            s->m_Algorithm[1][1] = RoiAlgorithm::Defect;
            s->m_Shape[1][1] = RoiShape::Rect;
            s->m_Rect[1][1] = s->m_Rect[1][0];
            w->m_CammerWidget[c]->m_LiveMask[1][1] = cv::Mat();
        }
        gpWPara->m_UseCntNet = 1;   // the region results are collected
        gpWPara->m_EnableCorrect = 1;
        gpWPara->m_RotateAngle = 10;
        w->m_RunTimer->stop();      // the frames stay as shown
    }

    // Puts back the state an earlier evaluation changed, runs detection 1 once and copies out the
    // results. Totals that keep growing, such as the counters and the operation log, are taken as
    // differences from their state before the run.
    Outcome Evaluate(bool parallel)
    {
        Outcome o;
        const int rows = Records().size();
        g_listParamROI.clear();
        unsigned all[kCams], fail[kCams];
        for (int c = 0; c < kCams; ++c) {
            w->m_CountAll[c] = w->m_CountFail[c] = true;
            w->m_FailImageState[c][1] = FailImageState::Armed;
            all[c] = gAllNum[c];
            fail[c] = gFailNum[c];
            w->m_CammerWidget[c]->m_RecentNgCount[1] = 0;
        }
        // One bit per camera: (1 << 4) - 1 = 15 marks all four views as pending, and the run is
        // expected to bring the mask down to 0.
        w->m_CamMask[1] = (1 << kCams) - 1;
        w->m_ReCheckLeft[0] = w->m_ReCheckLeft[1] = 0;
        w->m_TrigSource = 1;
        // Both outputs start at 0, so a 1 read afterwards was set by this run and not left over
        // from the one before.
        gpControlIO->IOSetOut(OutputIndex::ClampInterlock, 0);
        gpControlIO->IOSetOut(OutputIndex::Alarm, 0);
        gpControlIO->IOFlashOut();

        // The only setting that differs between the two kinds of run. The results are read as soon
        // as RunDetection returns, so every view must be finished by then.
        w->m_ParallelEval = parallel;
        w->RunDetection(1);

        for (int c = 0; c < kCams; ++c) {
            CammerWidget* v = w->m_CammerWidget[c];
            // QByteArray copies the bytes here, which keeps the reference frames intact when the
            // next run overwrites the buffers.
            o.corrected.emplace_back(reinterpret_cast<const char*>(v->m_CorrectedFrame), gColorLen);
            o.shown.emplace_back(reinterpret_cast<const char*>(v->m_ShowFrame), gColorLen);
            o.recentNg.emplace_back(reinterpret_cast<const char*>(v->m_RecentNg[1][0]), gColorLen);
            o.ok.push_back(v->m_CameraOk);
            for (int r = 0; r < 2; ++r) {
                o.roiOk.push_back(v->m_RoiOk[1][r]);
                o.values.push_back(v->m_RoiValue[1][r]);
                // Entry 0 carries the count and the rectangles start at entry 1, four numbers
                // each: a count of 2 appends 2 and then eight numbers. The loop stops at entry 99
                // even if the count is larger.
                const int n = v->m_DefectRects[1][r][0][0];
                o.defects.push_back(n);
                for (int i = 1; i <= n && i < 100; ++i)
                    o.defects.insert(o.defects.end(), v->m_DefectRects[1][r][i], v->m_DefectRects[1][r][i] + 4);
            }
            o.allNum.push_back(static_cast<int>(gAllNum[c] - all[c]));
            o.failNum.push_back(static_cast<int>(gFailNum[c] - fail[c]));
            o.ngCount.push_back(v->m_RecentNgCount[1]);
        }
        o.camMask.push_back(w->m_CamMask[1]);
        for (const param_roi& p : g_listParamROI)
            o.params.push_back({p.m_Camera, p.m_Detect, p.m_Roi, p.m_AlgorithmType, p.m_AlgorithmResult, p.m_PreMin,
                                p.m_PreMax, p.m_CameraOk});
        o.records = Records().mid(rows);
        o.outBits = gpControlIO->m_OutBits;
        {
            // gDataOut is read under pMutexIO, and the inner scope releases the lock before the
            // return.
            QMutexLocker lock(pMutexIO);
            o.dataOut = gDataOut;
        }
        return o;
    }
};

TEST_F(ParallelCycleTest, SideBySideEqualsViewAfterView)
{
    SetUpViews();
    ASSERT_FALSE(HasFatalFailure());
    const Outcome seq = Evaluate(false);

    // The case is one that tells orders apart.
    EXPECT_EQ(seq.ok, (std::vector<int>{1, 0, 0, 0}));
    // Fatal, because the next lines index both records. Their first number is the camera, so views
    // logged in the wrong order would show up here.
    ASSERT_EQ(seq.records.size(), 2);
    EXPECT_EQ(seq.records[0], QStringLiteral("REG RUN ERROR = 1, 1, -1"));
    EXPECT_EQ(seq.records[1], QStringLiteral("REG RUN ERROR = 2, 1, -1"));
    ASSERT_EQ(seq.params.size(), 4u);   // region 0 of every camera; a region that cannot run reports none
    EXPECT_EQ(seq.camMask[0], 0);
    EXPECT_EQ(seq.allNum, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(seq.failNum, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_TRUE(Bit(seq.outBits, OutputIndex::ClampInterlock));
    EXPECT_TRUE(Bit(seq.outBits, OutputIndex::Alarm));
    EXPECT_EQ(seq.dataOut, seq.outBits) << "published";
    // If both frames were equal, a correction skipped in the parallel run would go unnoticed.
    EXPECT_NE(seq.corrected[3], seq.shown[3]) << "camera 3 shifted: its frame corrected";

    // Threads may finish in a different order each time, so one matching run would prove little.
    for (int round = 0; round < 5; ++round) {
        const Outcome par = Evaluate(true);
        EXPECT_EQ(par.corrected, seq.corrected) << round;
        EXPECT_EQ(par.shown, seq.shown) << round;
        EXPECT_EQ(par.recentNg, seq.recentNg) << round;
        EXPECT_EQ(par.ok, seq.ok) << round;
        EXPECT_EQ(par.roiOk, seq.roiOk) << round;
        EXPECT_EQ(par.values, seq.values) << round;
        EXPECT_EQ(par.defects, seq.defects) << round;
        EXPECT_EQ(par.allNum, seq.allNum) << round;
        EXPECT_EQ(par.failNum, seq.failNum) << round;
        EXPECT_EQ(par.ngCount, seq.ngCount) << round;
        EXPECT_EQ(par.camMask, seq.camMask) << round;
        EXPECT_EQ(par.params, seq.params) << round;
        EXPECT_EQ(par.records, seq.records) << round;
        EXPECT_EQ(par.outBits, seq.outBits) << round;
        EXPECT_EQ(par.dataOut, seq.dataOut) << round;
    }
    EXPECT_EQ(w->m_CurDetect, 1);
}
