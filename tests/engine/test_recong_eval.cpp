// The recogniser's region evaluation: values, decisions, defect rectangles,
// the defect map, error reports and the records for the network service.

#include "recong_rig.h"

namespace {

using rig::View;

// The tests build a View, add regions, train, call Evaluate, then read values, verdicts and
// rectangles back from the View. Parameters sit in the shared gpWPara and are set before training.
// Regions are numbered from 0 in the order they are added.
class RecongEval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig::Reset();
        // With correction off, ShapeMatch copies the frame unmoved, so boxes and painted blobs
        // share one coordinate system and the expected pixel counts are exact.
        gpWPara->m_EnableCorrect = -1;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_MinSpot = 1;
    }
    // A flat template and a frame of the same grey, trained and corrected.
    static void Flat(View& v, int grey = 100)
    {
        v.SetTemp(0, 0, cv::Mat(gImageH, gImageW, CV_8UC1, cv::Scalar(grey)));
        v.Work().setTo(grey);
    }
    static void Evaluate(View& v, int d = 0)
    {
        // ShapeMatch goes first because it writes the corrected picture from the current frame;
        // later changes to Work() would not reach that picture.
        v.rec->ShapeMatch();
        v.rec->Run(d);
    }
};

// For SpotDet the two bytes of A are the ends of an inclusive grey range, in either order, and the
// value must lie from B to C, both included. 0x1E00 spans 0 to 30 and gives 400 + 300 + 5 = 705
// pixels. BlackSpotArea counts greys up to B, WhiteSpotArea greys from B upwards, and both pass
// while the count is no more than C.
TEST_F(RecongEval, SpotAlgorithmsSelectTheirGreyRangesAndDecide)
{
    // With minSpot 3 the 5 single pixels and the 4 corners of the block of 30 are lost, so 305
    // becomes 296. B = 0x1FF counts as 255; taken whole, no grey could reach it and the value
    // would be 0 instead of 100.
    struct Case {
        const char* name;
        int alg, a, b, c, minSpot;
        int value;
        bool ok;
    };
    // The region holds 400 pixels of 0, 300 of 30, 200 of 100, 100 of 255
    // (one block each), and single pixels of 30 scattered in the 100 block.
    const Case cases[] = {
        {"spot det, bounds in one order", RoiAlgorithm::SpotDet, 0x1E00, 100, 800, 1, 705, true},
        {"spot det, bounds in the other order", RoiAlgorithm::SpotDet, 0x001E, 100, 800, 1, 705, true},
        {"spot det, one grey level", RoiAlgorithm::SpotDet, 0x6464, 0, 1000, 1, 200 - 5, true},
        {"spot det below the minimum", RoiAlgorithm::SpotDet, 0x1E00, 706, 800, 1, 705, false},
        {"spot det above the maximum", RoiAlgorithm::SpotDet, 0x1E00, 100, 704, 1, 705, false},
        {"spot det at both limits", RoiAlgorithm::SpotDet, 0x1E00, 705, 705, 1, 705, true},
        {"spot det, the opening removes single pixels (and the block's corners)", RoiAlgorithm::SpotDet, 0x1E1E, 0, 1000, 3, 296, true},
        {"spot det without the opening", RoiAlgorithm::SpotDet, 0x1E1E, 0, 1000, 1, 305, true},
        {"black spot area, B 0", RoiAlgorithm::BlackSpotArea, 0, 0, 400, 1, 400, true},
        {"black spot area above C", RoiAlgorithm::BlackSpotArea, 0, 30, 699, 1, 705, false},
        {"white spot area, B 255", RoiAlgorithm::WhiteSpotArea, 0, 255, 100, 1, 100, true},
        {"white spot area above C", RoiAlgorithm::WhiteSpotArea, 0, 200, 99, 1, 100, false},
        {"white spot area, B in bits 0-7 only", RoiAlgorithm::WhiteSpotArea, 0, 0x1FF, 100, 1, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(200, 100, 1);
        gpWPara->m_MinSpot = c.minSpot;
        // Grey 180 lies outside the ranges tested, so the background adds nothing to the counts.
        Flat(v, 180);
        cv::Mat w = v.Work();
        w(cv::Rect(10, 10, 20, 20)).setTo(0);
        w(cv::Rect(40, 10, 15, 20)).setTo(30);
        w(cv::Rect(60, 10, 10, 20)).setTo(100);
        w(cv::Rect(80, 10, 10, 10)).setTo(255);
        // The dots step 2 across and 3 down, so no two touch and an opening of 3 removes them.
        // They replace 5 pixels of the 100 block, which leaves 195 there.
        for (int k = 0; k < 5; ++k)
            w.at<uchar>(12 + 3 * k, 61 + 2 * k) = 30;
        const int r = v.AddRect(0, c.alg, {5, 5, 100, 40}, c.a, c.b, c.c);
        v.Train();
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.value);
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        EXPECT_EQ(v.v->m_CameraOk, c.ok);
        // The map marks the pixels that were counted, after the opening, so its total equals the
        // value.
        EXPECT_EQ(cv::countNonZero(v.Defects()), c.value);
    }
}

// The 2 x 2 spots lie 9 apart in 5 rows of 30, so none merge: 150 spots, 600 pixels. The area is
// summed in full, while the count stops at 100 and the stored rectangles at 99. A count of 100
// passes C = 100 and fails C = 99.
TEST_F(RecongEval, ManySpotsRecordNinetyNineRectanglesAndCountToAHundred)
{
    struct Case {
        int alg, a, b, c;
        int value;
        bool ok;
    };
    const Case cases[] = {
        {RoiAlgorithm::WhiteSpotArea, 0, 200, 10000, 150 * 4, true},
        {RoiAlgorithm::WhiteSpotCount, 1, 200, 100, 100, true},
        {RoiAlgorithm::WhiteSpotCount, 0, 200, 99, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alg);
        View v(300, 100, 1);
        Flat(v, 50);
        for (int k = 0; k < 150; ++k)
            v.Work()(cv::Rect(5 + (k % 30) * 9, 5 + (k / 30) * 9, 2, 2)).setTo(250);
        const int r = v.AddRect(0, c.alg, {0, 0, 300, 100}, c.a, c.b, c.c);
        v.Train();
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.value);
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        // The first element of entry 0 holds the number of rectangles; they follow from entry 1 as
        // left, top, right, bottom.
        const auto& rects = v.v->m_DefectRects[0][r];
        ASSERT_EQ(rects[0][0], 99);
        // Each rectangle is one 2 x 2 spot: right = left + width, bottom = top + height.
        for (int i = 1; i <= 99; ++i) {
            EXPECT_EQ(rects[i][2] - rects[i][0], 2);
            EXPECT_EQ(rects[i][3] - rects[i][1], 2);
            EXPECT_EQ(v.Work().at<uchar>(rects[i][1], rects[i][0]), 250);
        }
    }
}

// The first pair covers columns 10 to 13 and 15 to 18, and the next starts at 25. Closing by 3
// bridges the single empty column but not the 6 between pairs, so 20 dots become 10 spots. A of 0
// or 1 joins nothing.
TEST_F(RecongEval, WhiteSpotCountClosesAndOpensWithA)
{
    // Pairs of dots a pixel apart: a closing of 3 joins each pair.
    struct Case {
        int a;
        int value;
    };
    const Case cases[] = {{0, 20}, {1, 20}, {3, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        View v(200, 60, 1);
        // An opening of 9 would erase the 4 x 4 dots, so the expected counts hold only while the
        // algorithm ignores m_MinSpot.
        gpWPara->m_MinSpot = 9;  // not used by this algorithm
        Flat(v, 20);
        for (int k = 0; k < 10; ++k) {
            v.Work()(cv::Rect(10 + 15 * k, 20, 4, 4)).setTo(200);
            v.Work()(cv::Rect(15 + 15 * k, 20, 4, 4)).setTo(200);
        }
        const int r = v.AddRect(0, RoiAlgorithm::WhiteSpotCount, {0, 0, 200, 60}, c.a, 128, 50);
        v.Train();
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.value);
    }
}

// With m_EnableDisplayDetail on, the region's C is the limit; with it off, m_MinimumArea is. The
// normal verdict passes an area up to the limit, the inverted one an area from the limit upwards.
// The unused limit is set to mislead: with detail off, 100 pixels pass the general limit of 100
// although C is 5.
TEST_F(RecongEval, DefectAreaAgainstItsLimitAndTheInvertedDecision)
{
    struct Case {
        const char* name;
        int detail, c, minimumArea, templateIsNg;
        int side;  // side of the square that differs
        bool ok;
    };
    const Case cases[] = {
        {"area equal to C", 1, 100, 5, 0, 10, true},
        {"area above C", 1, 99, 5, 0, 10, false},
        {"detail off: the general limit", 0, 5, 100, 0, 10, true},
        {"detail off, above the general limit", 0, 5000, 99, 0, 10, false},
        {"inverted, equal", 1, 100, 5, 1, 10, true},
        {"inverted, below", 1, 101, 5, 1, 10, false},
        {"inverted, nothing differs", 1, 1, 5, 1, 0, false},
        {"nothing differs", 1, 0, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(160, 120, 1);
        gpWPara->m_EnableDisplayDetail = c.detail;
        gpWPara->m_MinimumArea = c.minimumArea;
        gpWPara->m_MinimumSize = 1;
        gpWPara->m_TemplateIsNg = c.templateIsNg;
        Flat(v);
        // A side of 0 leaves the frame equal to the template. The area of 0 passes the normal
        // verdict even at C = 0 and fails the inverted one at C = 1.
        if (c.side)
            v.Work()(cv::Rect(50, 40, c.side, c.side)).setTo(220);
        const int r = v.AddRect(0, RoiAlgorithm::Defect, {20, 20, 100, 80}, 1, 25, c.c);
        v.Train();
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiValue[0][r], c.side * c.side);
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        EXPECT_EQ(v.v->m_CameraOk, c.ok);
    }
}

// The template's own picture scores 100, and a score passes when it is at least B, so B = 101
// cannot be met. Without a trained template the score is 0 rather than an error: B = 0 passes and
// B = 1 fails.
TEST_F(RecongEval, SimilarityFailsBelowB)
{
    struct Case {
        const char* name;
        int b;
        bool sameFrame;
        bool trained;
        bool ok;
    };
    const Case cases[] = {
        {"the template itself, B 100", 100, true, true, true},
        {"the template itself, B 101", 101, true, true, false},
        {"another picture, B 80", 80, false, true, false},
        {"another picture, B 0", 0, false, true, true},
        {"no template in use", 1, true, false, false},
        {"no template in use, B 0", 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(200, 150, 1);
        gpWPara->m_UseCntNet = 1;
        rig::host.m_TrigSource = 1;
        const cv::Mat pic = rig::Textured(200, 150, 6);
        if (c.trained)
            v.SetTemp(0, 0, pic);
        v.SetFrame(c.sameFrame ? pic : rig::Textured(200, 150, 7));
        const int r = v.AddRect(0, RoiAlgorithm::Similarity, {40, 30, 90, 70}, 0, c.b, 0);
        v.Train();
        g_listParamROI.clear();
        Evaluate(v);
        const int score = v.v->m_RoiValue[0][r];
        if (!c.trained) {
            EXPECT_EQ(score, 0);
        } else if (c.sameFrame) {
            EXPECT_EQ(score, 100);
        } else {
            EXPECT_LT(score, 80);
        }
        EXPECT_EQ(v.v->m_RoiOk[0][r], c.ok);
        ASSERT_EQ(g_listParamROI.size(), 1);
        const param_roi& p = g_listParamROI.first();
        EXPECT_EQ(p.m_AlgorithmType, RoiAlgorithm::Similarity);
        EXPECT_EQ(p.m_AlgorithmResult, score);
        EXPECT_EQ(p.m_PreMin, c.b);
        // Similarity has no upper limit, so the record carries -1 here.
        EXPECT_EQ(p.m_PreMax, -1);
        EXPECT_EQ(p.m_CameraOk, c.ok ? 1 : 0);
    }
}

// A region that cannot be evaluated fails the camera and logs camera, detection and error code,
// but keeps its old value, verdict and rectangles. With no mask or a box outside the image, the
// regions around it still run: region 0 is recorded while the camera passes, region 2 after it has
// failed, although region 2 itself passes.
TEST_F(RecongEval, ErrorsFailTheCameraLogALineAndLeaveTheRegionAlone)
{
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {{"no mask", -1}, {"never trained", -2}, {"box outside the image", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::host.m_Records.clear();
        View v(160, 120, 1);
        gpWPara->m_UseCntNet = 1;
        rig::host.m_TrigSource = 2;
        v.v->m_CamIndex = 3;
        Flat(v);
        const int d = c.error == -2 ? 1 : 0;  // detection 1 is not enabled: never trained
        v.AddRect(d, RoiAlgorithm::SpotDet, {0, 0, 20, 20}, 0xFFFF, 0, 1000);  // passes
        int bad;
        if (c.error == -3) {
            // A box made for a larger image: nothing of it lies in this one.
            gImageW = 400;
            bad = v.AddRect(d, RoiAlgorithm::Defect, {200, 10, 40, 40});
            // Put back before Train and Evaluate, which must see the real width of 160; the box
            // starting at column 200 then has no pixel in the image.
            gImageW = 160;
        } else {
            bad = v.AddRect(d, RoiAlgorithm::Defect, {40, 40, 40, 40});
        }
        v.AddRect(d, RoiAlgorithm::WhiteSpotArea, {100, 60, 20, 20}, 0, 0, 1000);  // passes
        if (c.error == -1)
            v.v->m_LiveMask[d][bad] = cv::Mat();
        v.Train();
        if (c.error == -2) {
            ASSERT_TRUE(v.rec->m_InspectMask[1].empty());
        }
        // Planted after training, so finding 1234 and 7 again shows that the run wrote nothing to
        // this region.
        v.v->m_RoiValue[d][bad] = 1234;
        v.v->m_DefectRects[d][bad][0][0] = 7;
        g_listParamROI.clear();
        // ShapeMatch follows m_CurDetect while Run takes d, so both must name the same detection.
        rig::host.m_CurDetect = d;
        Evaluate(v, d);
        EXPECT_FALSE(v.v->m_CameraOk);
        EXPECT_TRUE(v.v->m_RoiOk[d][bad]);
        EXPECT_EQ(v.v->m_RoiValue[d][bad], 1234);
        EXPECT_EQ(v.v->m_DefectRects[d][bad][0][0], 7);
        if (c.error == -2) {
            // Every region of an untrained detection reports it.
            EXPECT_EQ(rig::LogLines(), QStringList(3, QStringLiteral("REG RUN ERROR = 3, 1, -2")));
            EXPECT_TRUE(g_listParamROI.isEmpty());
        } else {
            EXPECT_EQ(rig::LogLines(), QStringList{QStringLiteral("REG RUN ERROR = 3, 0, %1").arg(c.error)});
            ASSERT_EQ(g_listParamROI.size(), 2);
            EXPECT_EQ(g_listParamROI[0].m_Roi, 0);
            EXPECT_EQ(g_listParamROI[0].m_CameraOk, 1);
            EXPECT_EQ(g_listParamROI[1].m_Roi, 2);
            EXPECT_EQ(g_listParamROI[1].m_CameraOk, 0);  // after the error
            EXPECT_EQ(g_listParamROI[1].m_Camera, 3);
            EXPECT_EQ(g_listParamROI[1].m_PreMax, 1000);
        }
    }
}

// Position and IgnoreArea regions take no part in the decision: the run resets their results to 0
// and passed and writes no record, so 4 regions give 2 records.
TEST_F(RecongEval, RecordsAreCollectedOnlyWhenTriggeredAndReportingIsOn)
{
    struct Case {
        int trig, useNet;
        int records;
    };
    const Case cases[] = {{1, 1, 2}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trig << c.useNet);
        View v(160, 120, 1);
        gpWPara->m_UseCntNet = c.useNet;
        rig::host.m_TrigSource = c.trig;
        Flat(v);
        v.Work()(cv::Rect(60, 60, 10, 10)).setTo(0);
        v.AddRect(0, RoiAlgorithm::Position, {0, 0, 160, 120});
        v.AddRect(0, RoiAlgorithm::IgnoreArea, {0, 0, 10, 10});
        // 0x0A00 spans greys 0 to 10. The black square's 100 pixels lie within 50 to 120 here but
        // exceed the limit of 99 in the next region.
        const int spot = v.AddRect(0, RoiAlgorithm::SpotDet, {50, 50, 30, 30}, 0x0A00, 50, 120);
        const int black = v.AddRect(0, RoiAlgorithm::BlackSpotArea, {50, 50, 30, 30}, 0, 10, 99);
        v.Train();
        for (int r = 0; r < 2; ++r) {
            v.v->m_RoiValue[0][r] = 5;
            v.v->m_DefectRects[0][r][0][0] = 5;
            v.v->m_RoiOk[0][r] = false;
        }
        Evaluate(v);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(v.v->m_RoiValue[0][r], 0);
            EXPECT_EQ(v.v->m_DefectRects[0][r][0][0], 0);
            EXPECT_TRUE(v.v->m_RoiOk[0][r]);
        }
        EXPECT_EQ(v.v->m_RoiValue[0][spot], 100);
        EXPECT_TRUE(v.v->m_RoiOk[0][spot]);
        EXPECT_EQ(v.v->m_RoiValue[0][black], 100);
        EXPECT_FALSE(v.v->m_RoiOk[0][black]);
        ASSERT_EQ(g_listParamROI.size(), c.records);
        if (c.records) {
            const param_roi a = g_listParamROI[0], b = g_listParamROI[1];
            EXPECT_EQ(a.m_Roi, spot);
            EXPECT_EQ(a.m_AlgorithmType, RoiAlgorithm::SpotDet);
            EXPECT_EQ(a.m_AlgorithmResult, 100);
            EXPECT_EQ(a.m_PreMin, 50);
            EXPECT_EQ(a.m_PreMax, 120);
            EXPECT_EQ(a.m_CameraOk, 1);
            EXPECT_EQ(b.m_Roi, black);
            EXPECT_EQ(b.m_PreMin, 0);
            EXPECT_EQ(b.m_PreMax, 99);
            EXPECT_EQ(b.m_CameraOk, 0);
            EXPECT_EQ(b.m_Detect, 0);
        }
        g_listParamROI.clear();
    }
}

// The black square meets the first box in rows and columns 30 to 59, 900 pixels. The second box
// writes its whole result, zeros included, over the shared part from 40 to 59, which clears 400 of
// them. The map therefore depends on the order of the regions.
TEST_F(RecongEval, TheDefectMapHoldsTheLastRunAndOverlapsTheLaterRegion)
{
    View v(160, 120, 1);
    Flat(v, 200);
    v.Work()(cv::Rect(30, 30, 40, 40)).setTo(0);
    v.AddRect(0, RoiAlgorithm::BlackSpotArea, {20, 20, 40, 40}, 0, 10, 10000);
    v.AddRect(0, RoiAlgorithm::WhiteSpotArea, {40, 40, 40, 40}, 0, 250, 10000);  // finds nothing
    v.Train();
    // The run writes 0 or 255, so a 9 left outside the regions would show in the comparison.
    v.Defects().setTo(9);
    Evaluate(v);
    cv::Mat expect(120, 160, CV_8UC1, cv::Scalar(0));
    expect(cv::Rect(30, 30, 30, 30)).setTo(255);
    expect(cv::Rect(40, 40, 40, 40)).setTo(0);  // the later region's zeros
    EXPECT_EQ(cv::countNonZero(v.Defects() != expect), 0);

    // A detection without regions: the camera passes, the map is cleared.
    gpWPara->m_DetectEnable[4] = 1;
    v.rec->VarTrain(4);
    v.rec->Run(4);
    EXPECT_TRUE(v.v->m_CameraOk);
    EXPECT_EQ(cv::countNonZero(v.Defects()), 0);
}

// A circle of radius 40 about 190, 50 has an 81 x 81 box over columns 150 to 230. The image ends
// at column 199, so 50 columns remain and the model is 50 x 81. The mask loses its right-hand
// columns to match.
TEST_F(RecongEval, ABoxLeavingTheImageIsClippedForTrainingAndMatching)
{
    // A circle made for a larger image reaches past the right edge: the part
    // inside is trained and inspected, with the mask cropped alike.
    View v(200, 100, 1);
    gpWPara->m_EnableDisplayDetail = 1;
    const cv::Mat pic = rig::Textured(200, 100, 8);
    v.SetTemp(0, 0, pic);
    // Raised just while the circles are made, so that their masks keep all 81 columns; restored
    // before Train.
    gImageW = 400;
    const int defect = v.AddCircle(0, RoiAlgorithm::Defect, {190, 50}, 40, 1, 25, 50);
    // 0xFF00 spans all greys, so this value is the number of mask pixels inside the image, with or
    // without a blob.
    const int spots = v.AddCircle(0, RoiAlgorithm::SpotDet, {190, 50}, 40, 0xFF00, 0, 100000);
    gImageW = 200;
    ASSERT_EQ(v.v->m_LiveMask[0][defect].cols, 81);
    v.Train();
    ASSERT_TRUE(v.rec->m_GrayMatch[0][defect].IsValid());
    EXPECT_EQ(v.rec->m_GrayMatch[0][defect].Width(), 50);
    EXPECT_EQ(v.rec->m_GrayMatch[0][defect].Height(), 81);
    cv::Mat mask = v.v->m_LiveMask[0][defect](cv::Rect(0, 0, 50, 81));
    struct Case {
        const char* name;
        cv::Rect blob;
        bool ok;
    };
    // The first blob's 100 pixels exceed the limit of 50. The second lies in the box but outside
    // the circle: its nearest pixel, 157, 15, is 33 across and 35 up from the centre, about 48
    // against a radius of 40.
    const Case cases[] = {{"clean", {}, true}, {"a blob inside the ring", {180, 45, 10, 10}, false}, {"a blob outside the ring", {152, 10, 6, 6}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.SetFrame(pic);
        if (c.blob.width)
            v.Work()(c.blob).setTo(255);
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiOk[0][defect], c.ok);
        EXPECT_EQ(v.v->m_RoiValue[0][defect], c.blob.width && !c.ok ? 100 : 0);
        EXPECT_EQ(v.v->m_RoiValue[0][spots], cv::countNonZero(mask));
    }
}

}  // namespace
