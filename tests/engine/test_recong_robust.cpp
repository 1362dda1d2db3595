// The recogniser against what it meets outside the editor: a foreign part
// that fills a whole region, the light of a shift, stored filter sizes far
// beyond the editor's, and regions that the image library cannot take.

#include "recong_rig.h"

#include <stdexcept>

namespace {

using rig::View;

class RecongRobust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig::Reset();
        gpWPara->m_EnableCorrect = -1;
        gpWPara->m_DetectEnable[0] = 1;
        gpWPara->m_EnableDisplayDetail = 1;
        gpWPara->m_MinSpot = 1;
    }
    static void Evaluate(View& v, int d = 0)
    {
        v.rec->ShapeMatch();
        v.rec->Run(d);
    }
    static void Add(cv::Mat img, int level)
    {
        cv::Mat f;
        img.convertTo(f, CV_16S);
        f += level;
        f.convertTo(img, CV_8U);
    }
    static void Noise(cv::Mat img, double sigma, unsigned seed)
    {
        cv::RNG rng(seed);
        cv::Mat n(img.size(), CV_16S), f;
        rng.fill(n, cv::RNG::NORMAL, 0, sigma);
        img.convertTo(f, CV_16S);
        f += n;
        f.convertTo(img, CV_8U);
    }
};

TEST_F(RecongRobust, AFilledDefectRegionFailsWhileOnlyTheScenesLightIsTakenOut)
{
    // A part of gentle grey levels, three templates with sensor noise, four
    // Defect regions of 60 x 60 (A 3, B 25, C 100).
    cv::Mat pic = rig::Textured(320, 240, 11);
    cv::GaussianBlur(pic, pic, cv::Size(0, 0), 4.0);
    const cv::Rect boxes[] = {{20, 20, 60, 60}, {140, 20, 60, 60}, {20, 140, 60, 60}, {140, 140, 60, 60}};
    struct Case {
        const char* name;
        int multiplier;
        int scene;   // light change of the whole frame
        int fill;    // change of region 1 as a whole, 0 none
        int blob;    // contrast of a 12 x 12 blob in region 2, 0 none
    };
    // Tolerances 25, 38, 50, 63 for the multipliers 0..3.
    const Case cases[] = {
        {"as trained", 0, 0, 0, 0},
        {"scene +10", 0, 10, 0, 0},
        {"scene -10", 0, -10, 0, 0},
        {"scene +10, multiplier 3", 3, 10, 0, 0},
        {"region filled +28, multiplier 0", 0, 0, 28, 0},
        {"region filled -28, multiplier 0", 0, 0, -28, 0},
        {"region filled +41, multiplier 1", 1, 0, 41, 0},
        {"region filled +53, multiplier 2", 2, 0, 53, 0},
        {"region filled -53, multiplier 2", 2, 0, -53, 0},
        {"region filled +66, multiplier 3", 3, 0, 66, 0},
        {"region filled +28 in a scene +10", 0, 10, 28, 0},
        {"region filled -28 in a scene -10", 0, -10, -28, 0},
        {"12 x 12 blob +40", 0, 0, 0, 40},
        {"12 x 12 blob -40 in a scene +10", 0, 10, 0, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(320, 240, 3);
        gpWPara->m_DifferenceMultiplier = c.multiplier;
        for (int t = 0; t < 3; ++t) {
            cv::Mat img = pic.clone();
            Noise(img, 1.0, 20 + t);
            v.SetTemp(0, t, img);
        }
        for (const cv::Rect& b : boxes)
            v.AddRect(0, RoiAlgorithm::Defect, b, 3, 25, 100);
        v.Train();

        cv::Mat frame = pic.clone();
        Add(frame, c.scene);
        if (c.fill)
            Add(frame(boxes[1]), c.fill);
        if (c.blob)
            Add(frame(cv::Rect(boxes[2].x + 30, boxes[2].y + 20, 12, 12)), c.blob);
        Noise(frame, 1.0, 99);
        v.SetFrame(frame);
        Evaluate(v);

        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const bool ng = (r == 1 && c.fill) || (r == 2 && c.blob);
            EXPECT_EQ(v.v->m_RoiOk[0][r], !ng) << v.v->m_RoiValue[0][r];
            if (!ng) {
                EXPECT_EQ(v.v->m_RoiValue[0][r], 0);
            }
        }
        if (c.fill) {
            EXPECT_GT(v.v->m_RoiValue[0][1], 60 * 60 / 2);
        }
        if (c.blob) {
            EXPECT_GE(v.v->m_RoiValue[0][2], 120);
        }
        EXPECT_EQ(v.v->m_CameraOk, !c.fill && !c.blob);
    }
}

TEST_F(RecongRobust, TheScenesLightIsFollowedInOffsetAndGainWhileAPartStillFails)
{
    // The light of a shift: the whole frame brighter or darker by up to 30
    // grey levels and its contrast 0.85 to 1.15 times, at B 15. Two glints
    // saturate in regions 0 and 3, as a polished mould's do. The part is
    // changed in the picture, before the light falls on it.
    cv::Mat pic = rig::Textured(320, 240, 11);
    cv::GaussianBlur(pic, pic, cv::Size(0, 0), 4.0);
    cv::circle(pic, {40, 40}, 4, cv::Scalar(255), cv::FILLED);
    cv::circle(pic, {175, 170}, 3, cv::Scalar(255), cv::FILLED);
    const cv::Rect boxes[] = {{20, 20, 60, 60}, {140, 20, 60, 60}, {20, 140, 60, 60}, {140, 140, 60, 60}};
    struct Case {
        const char* name;
        double gain, offset;  // frame = gain * picture + offset
        int fill;             // change of region 1 as a whole, 0 none
        int blob;             // contrast of a 12 x 12 blob in region 2, 0 none
        bool allNg;           // beyond what a drift gives: every region fails
    };
    const Case cases[] = {
        {"scene +30", 1.0, 30, 0, 0, false},
        {"scene -30", 1.0, -30, 0, 0, false},
        {"gain 1.15", 1.15, 0, 0, 0, false},
        {"gain 0.85", 0.85, 0, 0, 0, false},
        {"gain 1.15, -30", 1.15, -30, 0, 0, false},
        {"gain 0.85, +30", 0.85, 30, 0, 0, false},
        {"gain 1.15, +30, bright parts saturate", 1.15, 30, 0, 0, false},
        {"gain 0.85, -30", 0.85, -30, 0, 0, false},
        {"region filled +18 in a scene +30", 1.0, 30, 18, 0, false},
        {"region filled -18 in a scene -30", 1.0, -30, -18, 0, false},
        {"region filled +18 at gain 0.85", 0.85, 0, 18, 0, false},
        {"region filled -18 at gain 1.15, -30", 1.15, -30, -18, 0, false},
        {"12 x 12 blob +40 at gain 1.15, -30", 1.15, -30, 0, 40, false},
        {"12 x 12 blob -40 at gain 0.85, +30", 0.85, 30, 0, -40, false},
        {"scene +80", 1.0, 80, 0, 0, true},
        {"scene -80", 1.0, -80, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(320, 240, 3);
        for (int t = 0; t < 3; ++t) {
            cv::Mat img = pic.clone();
            Noise(img, 1.0, 20 + t);
            v.SetTemp(0, t, img);
        }
        for (const cv::Rect& b : boxes)
            v.AddRect(0, RoiAlgorithm::Defect, b, 3, 15, 100);
        v.Train();

        cv::Mat frame = pic.clone();
        if (c.fill)
            Add(frame(boxes[1]), c.fill);
        if (c.blob)
            Add(frame(cv::Rect(boxes[2].x + 30, boxes[2].y + 20, 12, 12)), c.blob);
        // The sensor's noise comes before its saturation.
        cv::Mat lit, noise(frame.size(), CV_32F);
        frame.convertTo(lit, CV_32F, c.gain, c.offset);
        cv::RNG(99).fill(noise, cv::RNG::NORMAL, 0, 1.0);
        lit += noise;
        lit.convertTo(frame, CV_8U);
        v.SetFrame(frame);
        Evaluate(v);

        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const bool ng = c.allNg || (r == 1 && c.fill) || (r == 2 && c.blob);
            EXPECT_EQ(v.v->m_RoiOk[0][r], !ng) << v.v->m_RoiValue[0][r];
            if (!ng) {
                EXPECT_EQ(v.v->m_RoiValue[0][r], 0);
            }
        }
        if (c.fill) {
            EXPECT_GT(v.v->m_RoiValue[0][1], 60 * 60 / 2);
        }
        if (c.blob) {
            EXPECT_GE(v.v->m_RoiValue[0][2], 120);
        }
        EXPECT_EQ(v.v->m_CameraOk, !c.fill && !c.blob && !c.allNg);
    }
}

TEST_F(RecongRobust, FilterSizesBeyondTheEditorsAreBoundedByTheBox)
{
    // A 30 x 30 square differs (Defect) and is white (spot count) in a box of
    // 100 x 80. The kernel is at most the editor's largest filter (10 for a
    // Defect region's A, 100 otherwise) and the box's smaller side, 80; a
    // stored size beyond measures as that bound does, at once.
    struct Case {
        const char* name;
        int alg;
        int a;           // the region's A
        int minimumSize; // the general filter size (detail off)
        int bound;       // the size that measures the same: the region's A, or with -1 the general one
        bool found;      // the square survives the opening
    };
    const Case cases[] = {
        {"Defect, A 4000", RoiAlgorithm::Defect, 4000, 3, 10, true},
        {"Defect, A 100000", RoiAlgorithm::Defect, 100000, 3, 10, true},
        {"Defect, A negative", RoiAlgorithm::Defect, -7, 3, 1, true},
        {"Defect, general filter size 100000", RoiAlgorithm::Defect, 3, 100000, -80, false},
        {"white spot count, A 4000", RoiAlgorithm::WhiteSpotCount, 4000, 3, 80, false},
        {"white spot count, A 100000", RoiAlgorithm::WhiteSpotCount, 100000, 3, 80, false},
        {"white spot count, A 25", RoiAlgorithm::WhiteSpotCount, 25, 3, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(200, 160, 1);
        gpWPara->m_EnableDisplayDetail = c.bound < 0 ? 0 : 1;
        gpWPara->m_MinimumSize = c.minimumSize;
        gpWPara->m_MinimumArea = 100;
        v.SetTemp(0, 0, cv::Mat(160, 200, CV_8UC1, cv::Scalar(60)));
        cv::Mat frame(160, 200, CV_8UC1, cv::Scalar(60));
        frame(cv::Rect(50, 50, 30, 30)).setTo(220);
        v.SetFrame(frame);
        const cv::Rect box(20, 30, 100, 80);
        const int r = v.AddRect(0, c.alg, box, c.a, c.alg == RoiAlgorithm::Defect ? 25 : 128, 0);
        v.Train();
        Evaluate(v);
        const int value = v.v->m_RoiValue[0][r];
        EXPECT_EQ(v.v->m_RoiOk[0][r], !c.found);
        EXPECT_EQ(value > 0, c.found);
        EXPECT_EQ(cv::countNonZero(v.Defects()) > 0, c.found);

        // The same region with the bounded size measures the same.
        if (c.bound < 0)
            gpWPara->m_MinimumSize = -c.bound;
        else
            v.Live().m_ParamA[0][r] = c.bound;
        Evaluate(v);
        EXPECT_EQ(v.v->m_RoiValue[0][r], value);

        // The preview of a spot count with that A completes too.
        if (c.alg == RoiAlgorithm::WhiteSpotCount) {
            v.Edit().m_ParamA[0][r] = c.a;
            v.v->m_TempIndex = 0;
            v.Temp(0, 0).setTo(60);
            v.Temp(0, 0)(cv::Rect(50, 50, 30, 30)).setTo(220);
            v.rec->RunTest(0, r);
            EXPECT_TRUE(v.v->m_TestShown);
            EXPECT_EQ(v.v->m_RoiValue[0][r], value);
        }
    }
}

TEST_F(RecongRobust, ARegionTheLibraryCannotTakeIsReportedAsItsErrorValue)
{
    // A mask of another pixel type (a store written by something else) makes
    // the image library throw inside the region's evaluation.
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {{"three-channel mask", CV_8UC3}, {"16-bit mask", CV_16UC1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::host.m_Records.clear();
        View v(160, 120, 1);
        gpWPara->m_UseCntNet = 1;
        rig::host.m_TrigSource = 1;
        v.v->m_CamIndex = 3;
        v.SetTemp(0, 0, cv::Mat(120, 160, CV_8UC1, cv::Scalar(100)));
        v.Work().setTo(100);
        v.Work()(cv::Rect(100, 70, 10, 10)).setTo(250);
        v.AddRect(0, RoiAlgorithm::SpotDet, {0, 0, 20, 20}, 0xFFFF, 0, 1000);
        const int bad = v.AddRect(0, RoiAlgorithm::SpotDet, {30, 30, 30, 30}, 0xFFFF, 0, 1000);
        const int badModel = v.AddRect(0, RoiAlgorithm::Defect, {10, 60, 30, 30}, 1, 25, 5);
        const int defect = v.AddRect(0, RoiAlgorithm::Defect, {90, 60, 30, 30}, 1, 25, 5);
        for (int r : {bad, badModel}) {
            v.v->m_LiveMask[0][r] = cv::Mat(30, 30, c.type, cv::Scalar::all(255));
            v.v->m_EditMask[0][r] = cv::Mat(30, 30, c.type, cv::Scalar::all(255));
        }
        ASSERT_NO_THROW(v.Train());
        EXPECT_FALSE(v.rec->m_GrayMatch[0][badModel].IsValid());
        EXPECT_TRUE(v.rec->m_GrayMatch[0][defect].IsValid());

        v.v->m_RoiValue[0][bad] = 1234;
        v.v->m_DefectRects[0][bad][0][0] = 7;
        g_listParamROI.clear();
        ASSERT_NO_THROW(Evaluate(v));
        EXPECT_FALSE(v.v->m_CameraOk);
        EXPECT_TRUE(v.v->m_RoiOk[0][bad]);
        EXPECT_EQ(v.v->m_RoiValue[0][bad], 1234);
        EXPECT_EQ(v.v->m_DefectRects[0][bad][0][0], 7);
        EXPECT_EQ(cv::countNonZero(v.Defects()(cv::Rect(30, 30, 30, 30))), 0);
        EXPECT_EQ(rig::LogLines(), QStringList{QStringLiteral("REG RUN ERROR = 3, 0, -4")});
        // The regions after it are evaluated as usual: the blob fails the Defect region.
        EXPECT_FALSE(v.v->m_RoiOk[0][defect]);
        EXPECT_EQ(v.v->m_RoiValue[0][defect], 100);
        ASSERT_EQ(g_listParamROI.size(), 3);
        EXPECT_EQ(g_listParamROI[0].m_Roi, 0);
        EXPECT_EQ(g_listParamROI[0].m_CameraOk, 1);
        EXPECT_EQ(g_listParamROI[1].m_Roi, badModel);
        EXPECT_EQ(g_listParamROI[1].m_CameraOk, 0);
        EXPECT_EQ(g_listParamROI[2].m_Roi, defect);

        // The preview of that region reports the error value and stays in the editor.
        v.v->m_TempIndex = 0;
        v.v->m_TestShown = false;
        ASSERT_NO_THROW(v.rec->RunTest(0, bad));
        EXPECT_EQ(v.v->m_RoiValue[0][bad], -4);
        EXPECT_FALSE(v.v->m_TestShown);
    }
}

}  // namespace
